/*
 * Checks a block-based video decoder stage by stage, from bits to pixels. Two small writers build
 * streams by hand for the two bitstream flavours, a least-significant-bit-first one with 3-bit
 * codes and a run-level one read from 32-bit words. The coefficient tests decode single blocks
 * with a different dequantiser at each index, the transform tests compare with a floating-point
 * reference, and the macroblock and row tests use made-up colour tables that show which sample
 * reached which pixel. A reader must be set on the decoder before each stream, and it keeps its
 * place between calls, which several tests use to check where decoding stopped.
 */
#include "media/codec/BlockDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using codec::BlockDecoder;

// Least-significant-bit-first writer for the 3-bit flavour.
struct LsbWriter {
    std::vector<uint8_t> bytes;
    uint32_t bit = 0;
    void Put(uint32_t value, int32_t n)
    {
        // The lowest bit of the value goes out first and bytes are added as needed. Put(2, 3)
        // followed by Put(6, 3) fills bits 0 to 2 with 2 and bits 3 to 5 with 6, giving the byte
        // 0x32.
        for (int32_t i = 0; i < n; ++i, ++bit) {
            if (bit / 8 >= bytes.size())
                bytes.push_back(0);
            bytes[bit / 8] |= static_cast<uint8_t>(((value >> i) & 1) << (bit % 8));
        }
    }
};

// Most-significant-bit-first writer into little-endian 32-bit words.
struct WordWriter {
    // Kept as text, one character per bit, so that tests can write codes as they appear in a code
    // table; Bytes does the packing.
    std::string bits;
    void Put(const std::string& b) { bits += b; }
    void Put(uint32_t value, int32_t n)
    {
        // The highest of the n bits goes first, the opposite of LsbWriter.
        for (int32_t i = n - 1; i >= 0; --i)
            bits += ((value >> i) & 1) ? '1' : '0';
    }
    std::vector<uint8_t> Bytes() const
    {
        // Rounds up to whole 32-bit words and leaves the rest zero: 7 bits give 4 bytes, 33 bits
        // give 8.
        std::vector<uint8_t> out((bits.size() + 31) / 32 * 4);
        // Stream bit 0 is the top bit of the word, which in little-endian order sits in byte 3 as
        // 0x80; bit 8 is the top of byte 2, and bit 31 is the lowest bit of byte 0.
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i] == '1')
                out[i / 32 * 4 + (31 - i % 32) / 8] |= static_cast<uint8_t>(1u << ((31 - i % 32) % 8));
        return out;
    }
};

std::unique_ptr<BlockDecoder> DecoderWithDistinctDequant()
{
    auto d = std::make_unique<BlockDecoder>();
    // Each index gets its own factor, so a level scaled with the factor of a neighbouring index
    // gives a wrong product and is noticed.
    for (size_t i = 0; i < 64; ++i)
        d->dequant[i] = static_cast<int32_t>(i) + 1;
    return d;
}

int32_t Coefficient(const BlockDecoder& d, int32_t scanPosition)
{
    // Streams count positions along the scan while the block is stored by index: position 1 is
    // index 8.
    return d.block[codec::kTransposedZigzag[scanPosition]];
}

TEST(ZigzagScan, IsTheStandardOrderTransposed)
{
    // The usual zigzag begins 0, 1, 8, 16, 9, 2; swapping row and column in each entry gives the
    // list here.
    const uint8_t first[] = {0, 8, 1, 2, 9, 16, 24, 17, 10, 3};
    for (size_t i = 0; i < std::size(first); ++i)
        EXPECT_EQ(codec::kTransposedZigzag[i], first[i]) << i;
    EXPECT_EQ(codec::kTransposedZigzag[63], 63);
}

// The low two bits of a code choose its shape. 00 and 10 make 3-bit codes for one or two zeros and
// for +1 or -1; 01 makes an 8-bit code with a run of zeros in its upper six bits; 11 makes an
// 8-bit code with a signed level there. The level -1 has a short code already, so its long form
// 0xFF serves as the escape before a full signed byte.
TEST(ThreeBitCoefficients, DecodesEveryCodeShape)
{
    auto d = DecoderWithDistinctDequant();
    LsbWriter w;
    w.Put(static_cast<uint32_t>(-5) & 0xFF, 8);  // DC -5
    w.Put(2, 3);                                   // position 1: +1
    w.Put(6, 3);                                   // 2: -1
    w.Put(4, 3);                                   // 3, 4: zero
    w.Put(0, 3);                                   // 5: zero
    w.Put((10 << 2) | 1, 8);                       // 6..15: zero
    // -7 in six bits is 57, so the byte is 57 x 4 + 3 = 231.
    w.Put(((static_cast<uint32_t>(-7) & 63) << 2) | 3, 8);  // 16: -7
    w.Put(0xFF, 8), w.Put(static_cast<uint32_t>(-100) & 0xFF, 8);  // 17: escape -100
    w.Put(0xFF, 8), w.Put(120, 8);                 // 18: escape 120
    w.Put((45 << 2) | 1, 8);                       // 19..63: zero
    w.Put(0x5A, 8);                                // the next block's first byte
    codec::SetCoefficientReader(*d, w.bytes);
    ASSERT_TRUE(codec::DecodeBlockCoefficients(*d));
    EXPECT_EQ(d->block[0], -5 * 1);
    const std::pair<int32_t, int32_t> expected[] = {{1, 1}, {2, -1}, {16, -7}, {17, -100}, {18, 120}};
    int32_t nonZero = 0;
    // Counting the non-zero positions catches values written to places that the list of expected
    // ones does not look at.
    for (int32_t pos = 1; pos < 64; ++pos)
        nonZero += Coefficient(*d, pos) != 0;
    EXPECT_EQ(nonZero, 5);
    for (auto [pos, level] : expected) {
        const int32_t index = codec::kTransposedZigzag[pos];
        // The factor follows the block index and not the scan position: +1 at position 1 lands on
        // index 8 and becomes 9.
        EXPECT_EQ(Coefficient(*d, pos), level * (index + 1)) << pos;
    }
    EXPECT_EQ(d->bits.Read(8), 0x5Au) << "the block ends exactly after its codes";
}

TEST(ThreeBitCoefficients, LongRunsStopAtTheLastPositionAndTruncationFails)
{
    auto d = DecoderWithDistinctDequant();
    LsbWriter w;
    w.Put(3, 8);
    w.Put(2, 3);               // 1: +1
    // Only 62 positions are left from position 2 on. The run is shortened and the block still
    // counts as good, unlike in the run-level flavour, which refuses a position past the end.
    w.Put((63 << 2) | 1, 8);   // a run of 63 from position 2 is cut at 63
    w.Put(0x33, 8);
    codec::SetCoefficientReader(*d, w.bytes);
    ASSERT_TRUE(codec::DecodeBlockCoefficients(*d));
    EXPECT_EQ(Coefficient(*d, 1), 1 * (codec::kTransposedZigzag[1] + 1));
    EXPECT_EQ(d->bits.Read(8), 0x33u);

    // A block of single zeros needs 8 + 63 x 3 bits; one byte less fails.
    std::vector<uint8_t> zeros((8 + 63 * 3) / 8, 0);
    codec::SetCoefficientReader(*d, zeros);
    EXPECT_FALSE(codec::DecodeBlockCoefficients(*d));
    // The block takes 197 bits. 24 bytes hold 192 of them and fail, 25 bytes hold 200. The reader
    // is set again so that the second attempt starts from the first bit.
    zeros.push_back(0);
    codec::SetCoefficientReader(*d, zeros);
    EXPECT_TRUE(codec::DecodeBlockCoefficients(*d));
}

TEST(RunLevelCoefficients, DcSizesAndDifferences)
{
    auto d = DecoderWithDistinctDequant();
    // Each string is a size code followed by that many value bits. A value starting with 1 stands
    // for itself; one starting with 0 has 2^size - 1 taken off. With size 3, "110" is 6 and "010"
    // is 2 - 7 = -5.
    struct Case {
        std::string bits;
        int32_t difference;
    } cases[] = {
        {"100", 0}, {"00" "0", -1}, {"00" "1", 1}, {"01" "01", -2}, {"101" "010", -5}, {"101" "110", 6},
        {"1111110" "00000000", -255}, {"1111110" "11111111", 255}, {"111110" "1000000", 64},
    };
    for (const Case& c : cases) {
        WordWriter w;
        w.Put(c.bits);
        const std::vector<uint8_t> bytes = w.Bytes();
        codec::SetWordReader(*d, bytes);
        // Starts at a value none of the cases expects, so a result that was never written would
        // show.
        int32_t difference = 1000;
        ASSERT_TRUE(codec::DecodeDcDifference(*d, difference)) << c.bits;
        EXPECT_EQ(difference, c.difference) << c.bits;
    }
    WordWriter bad;
    // The writer pads this to a full word, so there are enough bits and it is the code itself that
    // is refused.
    bad.Put("1111111");
    const std::vector<uint8_t> bytes = bad.Bytes();
    codec::SetWordReader(*d, bytes);
    int32_t difference = 0;
    EXPECT_FALSE(codec::DecodeDcDifference(*d, difference));
}

TEST(RunLevelCoefficients, TableCodesEscapesAndEndOfBlock)
{
    auto d = DecoderWithDistinctDequant();
    WordWriter w;
    // Each code moves the position on by its run plus one, and its last bit is the sign. The
    // positions add up as 0 + 1 = 1, then 1 + 3 = 4, 4 + 4 = 8, and so on to 40 + 5 = 45.
    w.Put("11" "0");                    // run 0, +1: position 1
    w.Put("0101" "1");                  // run 2, -1: 4
    // An escape carries a 6-bit run and a signed level byte. The bytes 0x80 and 0x00 announce a
    // second byte for larger levels: after 0x80 it counts from -256, so 0x10 gives 16 - 256 =
    // -240, and after 0x00 it is taken as it is.
    w.Put("000001"), w.Put(3, 6), w.Put(0x80, 8), w.Put(0x10, 8);  // escape run 3, -240: 8
    w.Put("000001"), w.Put(0, 6), w.Put(0x00, 8), w.Put(200, 8);   // escape 200: 9
    w.Put("000001"), w.Put(1, 6), w.Put(0xF0, 8);                  // escape -16: 11
    w.Put("0000000000011111" "0");      // run 27, +1: 39
    w.Put("000000000011000" "1");       // run 0, -32: 40
    w.Put("0000001111" "0");            // run 4, +2: 45
    w.Put("10");                        // end of block
    w.Put("1011");
    const std::vector<uint8_t> bytes = w.Bytes();
    codec::SetWordReader(*d, bytes);
    ASSERT_TRUE(codec::DecodeBlockCoefficientsVlc(*d, 9));
    // The DC is handed in by the caller and not read from this stream; its factor is 1 here, so it
    // comes back as 9.
    EXPECT_EQ(d->block[0], 9);
    const std::pair<int32_t, int32_t> expected[] = {{1, 1},  {4, -1}, {8, -240}, {9, 200},
                                                    {11, -16}, {39, 1}, {40, -32}, {45, 2}};
    int32_t nonZero = 0;
    for (int32_t pos = 1; pos < 64; ++pos)
        nonZero += Coefficient(*d, pos) != 0;
    EXPECT_EQ(nonZero, 8);
    for (auto [pos, level] : expected)
        EXPECT_EQ(Coefficient(*d, pos), level * (codec::kTransposedZigzag[pos] + 1)) << pos;
    // These four bits follow the end-of-block code, so reading them back shows that decoding
    // stopped right after it.
    EXPECT_EQ(d->words.Read(4), 0b1011u);
}

TEST(RunLevelCoefficients, RefusesPositionsPastTheBlockAndBadCodes)
{
    auto d = DecoderWithDistinctDequant();
    // In the third stream every code moves on by 27 + 1, reaching 28, then 56, then 84, which is
    // outside the block.
    const std::string streams[] = {
        "000001" "111111" "00000001" "10",     // escape run 63 from position 0 reaches 64
        "0000000000000001" "0",                // no code starts with twelve zeros
        "0000000000011111" "0" "0000000000011111" "0" "0000000000011111" "0",  // 3 x 28 positions
        "11" "0",                              // no end of block before the data ends
    };
    for (const std::string& bits : streams) {
        WordWriter w;
        w.Put(bits);
        const std::vector<uint8_t> bytes = w.Bytes();
        codec::SetWordReader(*d, bytes);
        EXPECT_FALSE(codec::DecodeBlockCoefficientsVlc(*d, 0)) << bits;
    }
}

TEST(ReadBlockFlags, ReadsTwoNibblesAfterASetBit)
{
    BlockDecoder d;
    LsbWriter w;
    // Two set bits come before the nibbles. The second call meets the clear bit and returns false
    // after using up that bit alone, which is why the last read finds the 1 behind it.
    w.Put(1, 1), w.Put(1, 1), w.Put(0xA, 4), w.Put(0x3, 4), w.Put(0, 1), w.Put(1, 1);
    codec::SetCoefficientReader(d, w.bytes);
    int32_t a = 0, b = 0;
    ASSERT_TRUE(codec::ReadBlockFlags(d, a, b));
    EXPECT_EQ(a, 0xA);
    EXPECT_EQ(b, 0x3);
    EXPECT_FALSE(codec::ReadBlockFlags(d, a, b));
    EXPECT_EQ(d.bits.Read(1), 1u);
}

// The orthonormal 2-D inverse DCT in double precision.
double ReferenceIdct(const double (&f)[8][8], int32_t x, int32_t y)
{
    double sum = 0;
    for (int32_t u = 0; u < 8; ++u)
        for (int32_t v = 0; v < 8; ++v) {
            const double cu = u == 0 ? std::numbers::sqrt2 / 2 : 1.0;
            const double cv = v == 0 ? std::numbers::sqrt2 / 2 : 1.0;
            sum += cu * cv * f[u][v] * std::cos((2 * x + 1) * u * std::numbers::pi / 16) *
                   std::cos((2 * y + 1) * v * std::numbers::pi / 16);
        }
    // With only the DC set, both factors of sqrt(2)/2 and this division leave an eighth of it: 80
    // gives a flat block of 10.
    return sum / 4;
}

TEST(InverseDct, MatchesDoublePrecisionWithinOneUnit)
{
    BlockDecoder d;
    uint32_t seed = 12345;
    // A fixed seed gives the same blocks on every run, so a failing trial can be repeated. The low
    // eight bits are dropped because they vary least in this kind of generator, and the result
    // lies between -range and range inclusive.
    auto next = [&seed](int32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(2 * range + 1)) - range;
    };
    for (int32_t trial = 0; trial < 300; ++trial) {
        // Sparse blocks as well as dense ones, so that the all-zero shortcut is crossed.
        const int32_t density = trial % 3;
        double f[8][8] = {};
        for (int32_t u = 0; u < 8; ++u)
            for (int32_t v = 0; v < 8; ++v) {
                const int32_t q = 1 + (u + v) % 4;
                // The decoder's factors already include the scaling its fast transform expects,
                // while the reference gets the plain product level x q. The block is stored
                // transposed, hence index 8 * v + u here against f[u][v] below.
                d.dequant[8 * v + u] = static_cast<int32_t>(std::lround(codec::AanDequantScale(u, v) * q));
                // Density 0 keeps only the u = 0 coefficients, density 1 those with u + v up to 3,
                // and density 2 all of them.
                int32_t level = (density == 0 && (u > 0)) || (density == 1 && u + v > 3) ? 0 : next(64);
                if (u == 0 && v == 0)
                    level = next(255);
                d.block[8 * v + u] = level * d.dequant[8 * v + u];
                f[u][v] = level * q;
            }
        // The final shift floors; half a unit on the DC (it reaches every sample alike) rounds.
        d.block[0] += 1 << 16;
        std::array<int32_t, 64> out{};
        codec::InverseDct(d, out, 8);
        for (int32_t x = 0; x < 8; ++x)
            for (int32_t y = 0; y < 8; ++y) {
                const double expected = ReferenceIdct(f, x, y);
                ASSERT_LE(std::abs(out[x * 8 + y] - expected), 1.0)
                    << "trial " << trial << " at " << x << "," << y << " expected " << expected;
            }
    }
}

TEST(InverseDct, DcOnlyColumnsAreFlatAndThePlainPassIsUnshifted)
{
    std::array<int32_t, 8> in = {1 << 17, 0, 0, 0, 0, 0, 0, 0};
    std::array<int32_t, 72> column{};
    codec::IdctRowPass(in, column);
    // This pass writes its eight results nine entries apart, from 0 to 63, and does not scale them
    // down.
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_EQ(column[k * 9], 1 << 17);
    std::array<int32_t, 8> row{}, plain{};
    in = {1000, 300, 0, 0, 0, 0, 0, 0};
    codec::IdctColumnPass(in, row);
    codec::IdctPassPlain(in, plain);
    for (int32_t k = 0; k < 8; ++k) {
        // Frequency 1 comes in without the transform's prescaling, so its weight 2 cos(pi/16)
        // appears in the expected value; for k = 0 the sum is about 1577.
        const double expected = 1000 + 300 * 2 * std::cos(std::numbers::pi / 16) * std::cos((2 * k + 1) * std::numbers::pi / 16);
        EXPECT_NEAR(plain[k], expected, 1.0) << k;
        // The final pass does the same sums as the plain one and then drops the 17 fraction bits.
        EXPECT_EQ(row[k], plain[k] >> 17) << k;
    }
}

// Six DC-only blocks: with dequant[0] = 2^17 each block is flat at its level.
void PutFlatBlock(LsbWriter& w, int32_t level)
{
    w.Put(static_cast<uint32_t>(level) & 0xFF, 8);
    // One run covers positions 1 to 63, so the block ends exactly here. A level of 10 is scaled to
    // 10 x 2^17, and the transform's last shift by 17 brings it back to 10 in every sample.
    w.Put((63 << 2) | 1, 8);
}

TEST(Macroblocks, ThreeBitFlavourPlacesBlocksAndConvertsRows)
{
    auto d = std::make_unique<BlockDecoder>();
    d->dequant[0] = 1 << 17;
    // Y, Cb and Cr each land in a byte of their own, so a converted pixel shows directly which
    // three samples it was made from.
    for (int32_t i = 0; i < 128; ++i) {
        d->fast.y[i] = i;
        d->fast.cb[i] = i << 8;
        d->fast.cr[i] = i << 16;
    }
    LsbWriter w;
    // The order in the stream is four luma blocks, left to right and top to bottom, then Cb, then
    // Cr.
    for (int32_t level : {10, 20, 30, 40, 50, 60})
        PutFlatBlock(w, level);
    // Wider than the 16 pixels of a macroblock, so that the four columns on the right show any
    // write past its edge.
    const int32_t pitch = 20;
    std::vector<uint32_t> out(pitch * 16, 0xFFFFFFFF);
    ASSERT_TRUE(codec::DecodeMacroblock32(*d, w.bytes, out, pitch));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const uint32_t luma = 10 + 10 * ((y / 8) * 2 + x / 8);
            const uint32_t expected = x < 16 ? luma | (50u << 8) | (60u << 16) : 0xFFFFFFFF;
            ASSERT_EQ(out[y * pitch + x], expected) << x << "," << y;
        }

    std::vector<uint16_t> out16(16 * 16);
    ASSERT_TRUE(codec::DecodeMacroblock16(*d, w.bytes, out16, 16));
    // The last pixel belongs to the fourth luma block. Cr sits above bit 15 in these tables and
    // drops out of a 16-bit pixel, leaving 0x3228.
    EXPECT_EQ(out16[255], static_cast<uint16_t>(40 | (50 << 8)));
    // A destination one pixel short, or a source one byte short, is refused.
    EXPECT_FALSE(codec::DecodeMacroblock16(*d, w.bytes, std::span(out16).first(255), 16));
    EXPECT_FALSE(codec::DecodeMacroblock16(*d, std::span(w.bytes).first(w.bytes.size() - 1), out16, 16));
}

TEST(Macroblocks, RunLevelFlavourSharesOneDcPredictor)
{
    auto d = std::make_unique<BlockDecoder>();
    d->dequant[0] = 1 << 17;
    WordWriter w;
    const std::string differences[] = {"100", "00" "1", "01" "01", "100", "100", "101" "110"};
    // Each block is a DC difference followed at once by the end-of-block code.
    for (const std::string& dc : differences)
        w.Put(dc), w.Put("10");
    const std::vector<uint8_t> bytes = w.Bytes();
    codec::SetWordReader(*d, bytes);
    // Every difference is added to the 7 passed in and not to the block before, so the six levels
    // are 7, 8, 5, 7, 7 and 13. A predictor carried from block to block would give 6 for the
    // third.
    ASSERT_TRUE(codec::DecodeMacroblockVlc(*d, 7));
    EXPECT_EQ(d->luma[0], 7);
    EXPECT_EQ(d->luma[8], 8);
    EXPECT_EQ(d->luma[16 * 8], 5);
    EXPECT_EQ(d->luma[255], 7);
    EXPECT_EQ(d->chromaB[63], 7);
    EXPECT_EQ(d->chromaR[0], 13);
}

TEST(RowConverters, FullTablesSumThreeRowsAndRefuseRowsOutsideTheTable)
{
    codec::FullConversionTables t;
    t.rows.assign(256 * 4, 0);
    for (int32_t y = 0; y < 256; ++y) {
        t.rows[y] = 0xDEAD;                                 // row 0: unused
        t.rows[256 + y] = 0x100 + static_cast<uint32_t>(y); // row 1
        t.rows[512 + y] = 0x10000;                          // row 2
        t.rows[768 + y] = 0x1000000;                        // row 3
    }
    // These entries are offsets into rows, each a multiple of 256 that selects a row, and the
    // clamped luma is the column. The sum of rows 1, 2 and 3 is 0x1010100 plus the luma.
    t.crRow.fill(256);
    t.cbRow.fill(512);
    t.crMix.fill(768);
    t.cbMix.fill(0);
    t.cbMix[9] = 800;  // pairs with Cb 9 reach before the table's start
    std::array<int32_t, 16> luma{};
    for (int32_t i = 0; i < 16; ++i)
        luma[i] = i * 20 - 30;  // below 0 and above 255 are clamped
    std::array<int32_t, 8> cb = {0, 1, 9, 3, 4, 5, 6, 7}, cr = {};
    std::array<uint32_t, 16> out32{};
    codec::ConvertRowFull32(t, luma, cb, cr, out32);
    std::array<uint16_t, 16> out16{};
    codec::ConvertRowFull16(t, luma, cb, cr, out16);
    for (int32_t i = 0; i < 16; ++i) {
        // Two neighbouring pixels share one chroma pair, so the Cb value 9 at index 2 affects
        // pixels 4 and 5. Its offset falls outside the table, and those pixels become 0 while the
        // rest of the row is converted as usual.
        const uint32_t expected = i / 2 == 2 ? 0 : 0x1010100u + static_cast<uint32_t>(std::clamp(luma[i], 0, 255));
        EXPECT_EQ(out32[i], expected) << i;
        EXPECT_EQ(out16[i], static_cast<uint16_t>(expected)) << i;
    }
}

} // namespace
