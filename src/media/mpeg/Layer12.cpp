// Layers I and II: allocation, scalefactors and samples read from the frame's bits, requantized
// in floating point and handed slot by slot to the floating-point synthesis filter.
#include "media/mpeg/MpegAudioDecoder.h"

#include "media/mpeg/MpegLocal.h"

#include <cmath>
#include <cstring>

using namespace mpeg;

namespace {

// Scalefactor index i stands for 2^(1 - i/3) (Table B.1). Index 63 is not defined; it is read
// as 62, the smallest factor, so that a damaged frame stays quiet.
float ScalefactorValue(uint32_t index)
{
    // Built on the first call and kept. Index 0 gives 2, index 3 gives 1 and index 6 gives 0.5.
    static const auto table = [] {
        struct T {
            float v[63];
        } t{};
        for (int i = 0; i < 63; ++i) {
            t.v[i] = static_cast<float>(std::pow(2.0, 1.0 - i / 3.0));
        }
        return t;
    }();
    return table.v[index > 62 ? 62 : index];
}

// A quantized value of a quantizer with `levels` steps as a fraction in (-1, 1).
inline float Dequantize(uint32_t value, uint32_t levels)
{
    // With 3 levels the values 0, 1 and 2 become -2/3, 0 and 2/3. The casts to signed let the
    // lower half come out negative.
    return static_cast<float>(2 * static_cast<int32_t>(value) - static_cast<int32_t>(levels - 1)) /
           static_cast<float>(levels);
}

// Gives the first subband whose samples both channels share. Outside joint stereo (mode 1) it is
// the limit itself, so no subband is shared.
int32_t JointBound(int32_t mode, int32_t modeExtension, int32_t limit)
{
    if (mode != 1) {
        return limit;
    }
    // Extensions 0 to 3 give 4, 8, 12 and 16; with a limit of 8, extension 3 is cut to 8.
    int32_t bound = 4 * (modeExtension + 1);
    return bound < limit ? bound : limit;
}

} // namespace

// Writes 12 blocks of 32 samples per channel, 384 in all, and moves m_bitPos past the bits read.
// The fields have no markers between them, so each pass must consume exactly the bits the
// allocations call for.
int32_t MpegAudioDecoder::DecodeLayer1(int16_t* output)
{
    const int32_t nch = m_channels;
    FrameBits frame;
    frame.Load(m_data, m_length, m_bitPos);
    // The stream position of the loaded bits' origin, so that frame.pos can be turned back into a
    // stream position at the end.
    const uint64_t start = m_bitPos - frame.pos;
    const int32_t bound = JointBound(m_mode, m_modeExtension, 32);
    uint32_t alloc[2][32] = {};
    float scale[2][32] = {};
    for (int32_t sb = 0; sb < 32; ++sb) {
        if (sb < bound) {
            for (int32_t ch = 0; ch < nch; ++ch) {
                alloc[ch][sb] = frame.Read(4);
            }
        } else {
            // A shared subband has one allocation for both channels, but each still gets its own
            // scalefactor below.
            alloc[0][sb] = alloc[1][sb] = frame.Read(4);
        }
    }
    for (int32_t sb = 0; sb < 32; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            // A subband without an allocation has no scalefactor in the stream; reading one would
            // shift everything after it.
            if (alloc[ch][sb] != 0) {
                scale[ch][sb] = ScalefactorValue(frame.Read(6));
            }
        }
    }
    alignas(32) float samples[2][32];
    for (int32_t block = 0; block < 12; ++block) {
        for (int32_t sb = 0; sb < 32; ++sb) {
            if (sb < bound) {
                for (int32_t ch = 0; ch < nch; ++ch) {
                    uint32_t a = alloc[ch][sb];
                    samples[ch][sb] = 0.0f;
                    if (a != 0) {
                        // Allocation 15 is forbidden; it reads 16-bit samples like any other.
                        uint32_t bits = a + 1;
                        // Allocation 3 reads 4 bits against 15 levels, so code 7 gives 0 and code
                        // 14 gives 14/15 before scaling.
                        samples[ch][sb] = Dequantize(frame.Read(static_cast<int32_t>(bits)), (1u << bits) - 1) * scale[ch][sb];
                    }
                }
            } else {
                uint32_t a = alloc[0][sb];
                float x = 0.0f;
                if (a != 0) {
                    uint32_t bits = a + 1;
                    x = Dequantize(frame.Read(static_cast<int32_t>(bits)), (1u << bits) - 1);
                }
                // The shared sample is read once and scaled separately, which is how the two
                // channels can differ in loudness here.
                for (int32_t ch = 0; ch < nch; ++ch) {
                    samples[ch][sb] = x * scale[ch][sb];
                }
            }
        }
        // The synthesis filter carries history from slot to slot, so blocks must be passed on in
        // time order.
        SynthesizeFloat(output + block * 32 * nch, &samples[0][0]);
    }
    m_bitPos = start + frame.pos;
    return 0;
}

// Writes 12 granules of three slots, 1152 samples per channel. The allocation table must be chosen
// first, since it sets both the number of subbands and the width of each allocation field.
int32_t MpegAudioDecoder::DecodeLayer2(int16_t* output)
{
    const int32_t nch = m_channels;
    int32_t tableIndex;
    if (m_lsf) {
        tableIndex = 4;
    } else {
        // The choice rests on the rate per channel: 192 in stereo is 96 each, which at 44100 Hz
        // selects table 1 and at 48000 Hz table 0.
        int32_t perChannel = m_bitrate / nch;
        if (perChannel <= 48) {
            tableIndex = m_sampleRate == 32000 ? 3 : 2;
        } else if (perChannel <= 80) {
            tableIndex = 0;
        } else {
            tableIndex = m_sampleRate == 48000 ? 0 : 1;
        }
    }
    const AllocationTable& table = kAllocationTables[tableIndex];
    FrameBits frame;
    frame.Load(m_data, m_length, m_bitPos);
    const uint64_t start = m_bitPos - frame.pos;
    const int32_t sblimit = table.sblimit;
    const int32_t bound = JointBound(m_mode, m_modeExtension, sblimit);

    uint32_t alloc[2][32] = {};
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        if (sb < bound) {
            for (int32_t ch = 0; ch < nch; ++ch) {
                alloc[ch][sb] = frame.Read(table.nbal[sb]);
            }
        } else {
            alloc[0][sb] = alloc[1][sb] = frame.Read(table.nbal[sb]);
        }
    }
    // The selectors for all subbands come before the first scalefactor, hence a pass of their own.
    uint32_t scfsi[2][32] = {};
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            if (alloc[ch][sb] != 0) {
                scfsi[ch][sb] = frame.Read(2);
            }
        }
    }
    float scale[2][32][3] = {};
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            if (alloc[ch][sb] == 0) {
                continue;
            }
            float* s = scale[ch][sb];
            // A frame has three parts of four granules. The selector tells which parts share a
            // scalefactor, so three, two, one or two of them are read.
            switch (scfsi[ch][sb]) {
            case 0:
                s[0] = ScalefactorValue(frame.Read(6));
                s[1] = ScalefactorValue(frame.Read(6));
                s[2] = ScalefactorValue(frame.Read(6));
                break;
            case 1:
                s[0] = s[1] = ScalefactorValue(frame.Read(6));
                s[2] = ScalefactorValue(frame.Read(6));
                break;
            case 2:
                s[0] = s[1] = s[2] = ScalefactorValue(frame.Read(6));
                break;
            default:
                s[0] = ScalefactorValue(frame.Read(6));
                s[1] = s[2] = ScalefactorValue(frame.Read(6));
                break;
            }
        }
    }

    // The subbands that carry samples, in the order the frame holds them, worked out once for
    // the frame's twelve granules; the others stay silent.
    struct Coded {
        int32_t sb;
        int32_t ch;      // the channel read; a joint subband's value serves both channels
        bool joint;
        const QuantClass* quant;
    };
    // Room for the largest case, 32 subbands in each of two channels.
    Coded coded[64];
    int32_t codedCount = 0;
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        const int32_t readChannels = sb < bound ? nch : 1;
        for (int32_t ch = 0; ch < readChannels; ++ch) {
            const uint32_t a = alloc[ch][sb];
            // A negative class, like allocation 0, means no samples are stored, so the subband
            // gets no entry.
            const int32_t cls = a != 0 ? table.classes[sb][a] : -1;
            if (cls >= 0) {
                coded[codedCount++] = {sb, ch, sb >= bound, &kQuantClasses[cls]};
            }
        }
    }

    alignas(32) float samples[3][2][32];
    for (int32_t granule = 0; granule < 12; ++granule) {
        const int32_t part = granule / 4;
        // The loop below writes only coded subbands; without clearing, the others would repeat
        // stale or undefined values.
        std::memset(samples, 0, sizeof samples);
        for (int32_t k = 0; k < codedCount; ++k) {
            const Coded& c = coded[k];
            const QuantClass& q = *c.quant;
            float x[3];
            // A grouped code packs three samples as digits in base `levels`, the first one lowest.
            // With 3 levels, code 5 splits into 2, 1, 0 and gives 2/3, 0, -2/3.
            if (q.grouped) {
                uint32_t code = frame.Read(q.bits);
                // A code past the last group of three values is taken as that group.
                uint32_t maxCode = uint32_t{q.levels} * q.levels * q.levels - 1;
                if (code > maxCode) {
                    code = maxCode;
                }
                for (int i = 0; i < 3; ++i) {
                    x[i] = Dequantize(code % q.levels, q.levels);
                    code /= q.levels;
                }
            } else {
                for (int i = 0; i < 3; ++i) {
                    x[i] = Dequantize(frame.Read(q.bits), q.levels);
                }
            }
            // The three values are successive in time, so each goes to the same subband of a
            // different slot.
            for (int i = 0; i < 3; ++i) {
                samples[i][c.ch][c.sb] = x[i] * scale[c.ch][c.sb][part];
            }
            if (c.joint) {
                for (int i = 0; i < 3; ++i) {
                    samples[i][1][c.sb] = x[i] * scale[1][c.sb][part];
                }
            }
        }
        for (int i = 0; i < 3; ++i) {
            // Granule 2, slot 1 is slot 7 of the frame and starts at 7 * 32 * nch in the
            // interleaved output.
            SynthesizeFloat(output + (granule * 3 + i) * 32 * nch, &samples[i][0][0]);
        }
    }
    m_bitPos = start + frame.pos;
    return 0;
}
