// The DCT half of the in-house video codec: two entropy decoders of 8 x 8 coefficient blocks,
// the two-pass inverse DCT, 16 x 16 macroblocks (four luma blocks, then Cb and Cr at half
// resolution) and the YUV-to-RGB row converters.
//
// All of it works on one `BlockDecoder`, which holds the bit readers, the coefficient block and
// the scratch buffers; one decode runs on it at a time. The caller fills the dequantization
// table and the colour-conversion tables; nothing here builds them from a stream.
//
// Bit orders: the 3-bit-code decoder reads bytes least significant bit first; the run/level
// decoder reads little-endian 32-bit words, each from its most significant bit down. Both
// readers know where their bytes end: bits past the end read as zero and set the reader's
// overrun flag, and a decode that overran reports failure.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace codec {

// Blocks are stored column-major: coefficient (row r, column c) is at index 8 x c + r.
using CoefficientBlock = std::array<int32_t, 64>;

// The zigzag scan of the JPEG and MPEG standards in the column-major block index.
extern const std::array<uint8_t, 64> kTransposedZigzag;

// The 3-bit flavour's reader: least significant bit first.
class LsbBitReader {
public:
    void Reset(std::span<const uint8_t> bytes);
    // The next n bits (up to 24), the first one as the lowest bit; nothing is consumed.
    uint32_t Peek(int32_t n) const;
    void Skip(int32_t n);
    uint32_t Read(int32_t n);
    bool Overran() const { return m_bit > m_bytes.size() * 8; }

private:
    std::span<const uint8_t> m_bytes;
    uint64_t m_bit = 0;
};

// The run/level flavour's reader: 32-bit little-endian words, most significant bit first.
// A trailing partial word reads as if padded with zero bytes.
class WordBitReader {
public:
    void Reset(std::span<const uint8_t> bytes);
    // The next n bits (1 to 32), the first one as the highest bit; nothing is consumed.
    uint32_t Peek(int32_t n) const;
    void Skip(int32_t n);
    uint32_t Read(int32_t n);
    bool Overran() const { return m_bit > m_bytes.size() * 8; }

private:
    uint32_t Word(uint64_t index) const;
    std::span<const uint8_t> m_bytes;
    uint64_t m_bit = 0;
};

// The fast converters' tables: the sum of the three entries picked by the low 7 bits of Y, Cb
// and Cr is the output pixel.
struct FastConversionTables {
    std::array<int32_t, 128> y{};
    std::array<int32_t, 128> cb{};
    std::array<int32_t, 128> cr{};
};

// The full converters' tables: per chroma pair, Cr selects a row of the first component
// (`crRow`), Cb a row of the second (`cbRow`), and the difference crMix - cbMix a row of the
// third; each row is 256 entries indexed by luma, all rows live in `rows`, and a row value is
// the index of the row's first entry. The pixel is the sum of the three entries. A pair whose
// rows fall outside `rows` is written as 0.
struct FullConversionTables {
    std::array<int32_t, 256> crRow{};
    std::array<int32_t, 256> cbRow{};
    std::array<int32_t, 256> crMix{};
    std::array<int32_t, 256> cbMix{};
    std::vector<uint32_t> rows;
};

struct BlockDecoder {
    LsbBitReader bits;
    WordBitReader words;
    CoefficientBlock block{};
    // Multipliers per block index, carrying the scale the second IDCT pass removes (see
    // AanDequantScale).
    CoefficientBlock dequant{};
    // After the first IDCT pass: 8 rows of 9 values (the ninth unused).
    std::array<int32_t, 72> intermediate{};
    std::array<int32_t, 256> luma{};       // 16 x 16, 16 values per row
    std::array<int32_t, 64> chromaB{};     // 8 x 8
    std::array<int32_t, 64> chromaR{};
    FastConversionTables fast;
    FullConversionTables full;
};

// --- Entropy decoding

// Starts the least-significant-bit-first reader at the bytes, no bits held.
void SetCoefficientReader(BlockDecoder& d, std::span<const uint8_t> bytes);

// Decodes one block of the 3-bit flavour into d.block: an 8-bit signed DC level, then codes
// covering scan positions 1 to 63 (see the source for the codes). A code that would run past
// position 63 is cut there. False when the reader overran.
bool DecodeBlockCoefficients(BlockDecoder& d);

// Starts the word reader at the bytes.
// tests only: a test sets up the state directly.
void SetWordReader(BlockDecoder& d, std::span<const uint8_t> bytes);

// Decodes the MPEG-1 luminance DC size code and its extra bits: the DC difference. False when
// the reader overran.
bool DecodeDcDifference(BlockDecoder& d, int32_t& difference);

// Clears d.block, stores dc x dequant[0], then decodes the AC coefficients with the MPEG-1
// run/level code (end of block and escape included). False on a code that is not in the table,
// a coefficient past scan position 63, or an overrun.
bool DecodeBlockCoefficientsVlc(BlockDecoder& d, int32_t dc);

// Reads one bit; when it is 1, reads one more bit (not used) and two 4-bit values into a and b
// and answers true. Uses the least-significant-bit-first reader.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
[[nodiscard]] bool ReadBlockFlags(BlockDecoder& d, int32_t& a, int32_t& b);

// --- Inverse DCT (Arai-Agui-Nakajima)
//
// One pass maps x[0..7] to y[n] = sum over k of x[k] A(k) cos((2n + 1) k pi / 16), with A(0) = 1
// and A(k) = 2 cos(k pi / 16), in fixed point with single-precision multipliers; the AAN scale
// factors belong in the dequantization table.

// Dequantization multiplier that makes the two passes and the final shift of 17 bits produce
// the orthonormal 2-D inverse DCT of quantized level x q at coefficient (row u, column v). The
// final shift floors; adding 2^16 to the DC coefficient makes it round.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
double AanDequantScale(int32_t u, int32_t v);

// First pass: writes its results to out[0], out[9], ..., out[63] (one column of the
// intermediate buffer). out must hold 64 values.
void IdctRowPass(std::span<const int32_t, 8> in, std::span<int32_t> out);
// Second pass: writes out[0..7] shifted right by 17 bits.
void IdctColumnPass(std::span<const int32_t, 8> in, std::span<int32_t, 8> out);
// The pass without a shift, results in order.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void IdctPassPlain(std::span<const int32_t, 8> in, std::span<int32_t, 8> out);

// Both passes over d.block into an 8 x 8 area of `out` with the given row stride.
void InverseDct(BlockDecoder& d, std::span<int32_t> out, int32_t stride);

// --- Macroblocks and row conversion

// One row of 16 pixels: luma[0..15], chroma pair i / 2 for pixel i.
void ConvertRowFast32(const FastConversionTables& t, std::span<const int32_t, 16> luma,
                      std::span<const int32_t, 8> cb, std::span<const int32_t, 8> cr, std::span<uint32_t, 16> out);
void ConvertRowFast16(const FastConversionTables& t, std::span<const int32_t, 16> luma,
                      std::span<const int32_t, 8> cb, std::span<const int32_t, 8> cr, std::span<uint16_t, 16> out);
// Luma and chroma values outside 0..255 are clamped into it.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void ConvertRowFull32(const FullConversionTables& t, std::span<const int32_t, 16> luma,
                      std::span<const int32_t, 8> cb, std::span<const int32_t, 8> cr, std::span<uint32_t, 16> out);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void ConvertRowFull16(const FullConversionTables& t, std::span<const int32_t, 16> luma,
                      std::span<const int32_t, 8> cb, std::span<const int32_t, 8> cr, std::span<uint16_t, 16> out);

// Decodes one 3-bit-flavour macroblock starting at the first byte of `source` and writes its
// 16 rows through the fast tables, `pitch` pixels apart. False (nothing written) when the
// destination cannot hold 16 rows or the source ran out.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
bool DecodeMacroblock32(BlockDecoder& d, std::span<const uint8_t> source, std::span<uint32_t> destination,
                        int32_t pitch);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
bool DecodeMacroblock16(BlockDecoder& d, std::span<const uint8_t> source, std::span<uint16_t> destination,
                        int32_t pitch);

// Decodes the six blocks of one run/level macroblock from the word reader into d.luma,
// d.chromaB and d.chromaR; every block's DC level is dcPredictor plus its own difference.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
bool DecodeMacroblockVlc(BlockDecoder& d, int32_t dcPredictor);

} // namespace codec
