// Declarations shared by the decoder's own files: the Layer III state, the synthesis state and
// window kernels, and a bit reader over the Layer III reservoir.
#pragma once

#include "media/mpeg/MpegTables.h"

#include <cstdint>
#include <cstring>

namespace mpeg {

// Side information of one granule and channel.
struct GranuleInfo {
    int32_t part23Length = 0;
    int32_t bigValues = 0;
    int32_t globalGain = 0;
    int32_t scalefacCompress = 0;
    int32_t windowSwitching = 0;
    int32_t blockType = 0;
    int32_t mixedBlock = 0;
    int32_t tableSelect[3] = {};
    int32_t subblockGain[3] = {};
    int32_t region0Count = 0;
    int32_t region1Count = 0;
    int32_t preflag = 0;
    int32_t scalefacScale = 0;
    int32_t count1Table = 0;
};

// Reads the reservoir most significant bit first; past the bytes appended it reads zeros.
struct MainDataReader {
    const uint8_t* data = nullptr;
    uint32_t sizeBytes = 0; // valid bytes; 16 zero bytes follow them in the buffer
    uint32_t pos = 0;       // bit position

    uint32_t Peek32() const
    {
        uint32_t byte = pos >> 3;
        if (byte + 8 > sizeBytes + 16) {
            return 0;
        }
        uint64_t w = 0;
        std::memcpy(&w, data + byte, 8);
        w = __builtin_bswap64(w);
        return static_cast<uint32_t>((w << (pos & 7)) >> 32);
    }
    // The next 57 bits or more, left-aligned.
    uint64_t Peek64() const
    {
        uint32_t byte = pos >> 3;
        if (byte + 8 > sizeBytes + 16) {
            return 0;
        }
        uint64_t w = 0;
        std::memcpy(&w, data + byte, 8);
        return __builtin_bswap64(w) << (pos & 7);
    }
    // count 0..24
    uint32_t Read(int32_t count)
    {
        if (count == 0) {
            return 0;
        }
        uint32_t v = Peek32() >> (32 - count);
        pos += static_cast<uint32_t>(count);
        return v;
    }
};

// The bits of a Layer I or II frame from where its allocation starts, copied once per frame with
// zeros past the end of the data, so that a read needs no test of where it lies. A frame reads at
// most 4,800 bytes (every allocation, scalefactor and sample at its widest), frames that are not
// damaged far fewer; reads past the frame see the data after it, as the stream's own reader does.
struct FrameBits {
    static constexpr uint32_t kBytes = 4816;

    uint32_t pos = 0; // bit position from the first byte copied
    // Last, so that a read past them would meet the sanitizer's guard after the object.
    alignas(8) uint8_t bytes[kBytes + 8];

    // Copies the data from bit `bitPos` on; pos is left at that bit within the first byte.
    void Load(const uint8_t* data, uint64_t length, uint64_t bitPos)
    {
        const uint64_t first = bitPos >> 3;
        const uint64_t available = first < length ? length - first : 0;
        const auto copied = static_cast<uint32_t>(available < kBytes ? available : kBytes);
        if (copied != 0) {
            std::memcpy(bytes, data + first, copied);
        }
        std::memset(bytes + copied, 0, sizeof bytes - copied);
        pos = static_cast<uint32_t>(bitPos & 7);
    }
    // count 0..24; a frame's reads stay inside the copy.
    uint32_t Read(int32_t count)
    {
        uint64_t w = 0;
        std::memcpy(&w, bytes + (pos >> 3), 8);
        w = __builtin_bswap64(w) << (pos & 7);
        pos += static_cast<uint32_t>(count);
        // Two shifts, so that a count of 0 reads 0 without a test.
        return static_cast<uint32_t>((w >> 1) >> (63 - count));
    }
};

struct Layer3State {
    static constexpr int32_t kReservoirSize = 4096;
    static constexpr int32_t kReservoirPadding = 16;

    alignas(16) uint8_t reservoir[kReservoirSize + kReservoirPadding] = {};
    int32_t reservoirBytes = 0;
    MainDataReader reader;

    int32_t mainDataBegin = 0;
    int32_t privateBits = 0;
    int32_t scfsi[2][4] = {};
    GranuleInfo info[2][2];

    uint8_t scalefacLong[2][23] = {};
    uint8_t scalefacShort[2][13][3] = {};
    // Low sampling frequencies: the largest value each band's intensity position can take,
    // which marks the position as illegal (right channel).
    uint8_t intensityMaxLong[23] = {};
    uint8_t intensityMaxShort[13] = {};
    int32_t intensityScale = 0;

    alignas(32) float overlap[2][576] = {};
    int32_t nonzero[2] = {576, 576};
    alignas(32) int32_t values[576] = {};
    // Each channel's 576 lines, then room that the batch matrixing may read past the end.
    static constexpr int32_t kSpectrumStride = 592;
    alignas(32) float spectrum[2][kSpectrumStride] = {};
};

struct SynthesisState {
    // Ring of matrixed values per channel, in the two parities of the slot counter, 17 rows of
    // 16 positions written twice, so that 16 consecutive positions from the counter on are the
    // history in age order.
    alignas(32) int16_t fixedRing[2][2][17][32] = {};
    // The floating-point filter's ring, laid the other way round: 32 positions (16 written
    // twice) of the 17 rows, padded to 24, so that the windowing reads one age's rows as
    // vectors.
    alignas(32) float floatRing[2][2][32][24] = {};
    int32_t slot = 0;
};

// The window rows: out[r] = sum over ages a of window[r][a] * ring row (r <= 16 ? r : 32 - r)
// at age a. Fixed: coefficients with 14 fraction bits; float: times 32,768.
extern int16_t g_fixedWindow[32][16];
extern float g_floatWindow[32][16];

// The 32-point DCT-II (X[k] = sum x[n] cos(pi (2n + 1) k / 64)) used by both matrixings.
void Dct32(const float* in, float* out);

// Windowing of one channel's slot: rows is fixedRing[channel][counter parity], the 16 positions
// from `counter` on are read; 32 samples are written to out (stride 1).
using FixedWindowKernel = void (*)(const int16_t (*rows)[32], int32_t counter, int16_t* out);
void WindowFixedPortable(const int16_t (*rows)[32], int32_t counter, int16_t* out);
void WindowFixedSse2(const int16_t (*rows)[32], int32_t counter, int16_t* out);
void WindowFixedAvx2(const int16_t (*rows)[32], int32_t counter, int16_t* out);
// The kernel chosen for this machine by InitSynthesisTables.
FixedWindowKernel SelectedFixedWindowKernel();
bool MachineHasAvx2();

// Tables computed at start-up.
extern float g_pow43[8207];
// 2^(e/4) for e = -400..63, at index e + 400.
extern float g_gainPow2[464];
float GainPow2(int32_t quarterSteps);

void InitLayer3Tables();
// Requantization of one channel's lines: out[i] = sign(v) |v|^(4/3) gain[i] for the quantized
// values v (|v| at most 8,206). The AVX2 kernel gives the portable loop's result bit for bit;
// the decoder takes it where the machine has AVX2.
void ScaleLinesPortable(const int32_t* values, const float* gain, float* out, int32_t count);
void ScaleLinesAvx2(const int32_t* values, const float* gain, float* out, int32_t count);
// False when a subband sample or a matrixed value did not fit 16 bits (the values written are
// then saturated, and the slots are better synthesized in floating point).
bool MatrixSlots(const float* x, int32_t slots, int16_t (*matrixed)[34]);

} // namespace mpeg
