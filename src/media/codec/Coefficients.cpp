// The two entropy codes of coefficient blocks.
#include "media/codec/BlockDecoder.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

namespace codec {

namespace {

// Scan position to raster index (row * 8 + column); kTransposedZigzag is derived from it.
constexpr std::array<uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Reads the low `bits` bits as two's complement; higher bits of value must be clear. Flipping the
// sign bit and subtracting it does the work: 0xFF at 8 bits becomes 0x7F - 0x80 = -1.
int32_t SignExtend(uint32_t value, int32_t bits)
{
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

// Levels times multipliers wrap rather than overflow: a hostile multiplier table gives noise,
// never undefined arithmetic.
int32_t Scale(int32_t level, int32_t multiplier)
{
    return static_cast<int32_t>(static_cast<uint32_t>(level) * static_cast<uint32_t>(multiplier));
}

// Puts a level at its place in the block, scaled by the multiplier for that same place, so the
// dequant table must be in the transposed order too. The position is not checked: callers must
// keep it within 0 to 63.
void Store(BlockDecoder& d, int32_t position, int32_t level)
{
    const uint8_t index = kTransposedZigzag[position];
    d.block[index] = Scale(level, d.dequant[index]);
}

// --- The MPEG-1 codes

// The luminance DC size code: code text and size.
struct DcSizeCode {
    std::string_view code;
    int32_t size;
};
// No code is the start of another and the longest has 7 bits, so a 7-bit window settles the size
// in one lookup.
constexpr DcSizeCode kDcSizeCodes[] = {{"100", 0}, {"00", 1},     {"01", 2},      {"101", 3},     {"110", 4},
                                       {"1110", 5}, {"11110", 6}, {"111110", 7}, {"1111110", 8}};

struct DcEntry {
    uint8_t size = 0;
    uint8_t length = 0;  // 0: not a code
};

// Indexed by the next 7 bits; built on the first call and shared afterwards. Each code fills every
// index that begins with it: "101" has value 5 and length 3, so it fills 5 << 4 = 80 to 95. Index
// 127 matches no code and keeps length 0.
const std::array<DcEntry, 128>& DcTable()
{
    static const std::array<DcEntry, 128> table = [] {
        std::array<DcEntry, 128> t{};
        for (const DcSizeCode& c : kDcSizeCodes) {
            uint32_t value = 0;
            for (char bit : c.code)
                value = value * 2 + static_cast<uint32_t>(bit - '0');
            const int32_t len = static_cast<int32_t>(c.code.size());
            const uint32_t first = value << (7 - len);
            for (uint32_t k = 0; k < (1u << (7 - len)); ++k)
                t[first + k] = DcEntry{static_cast<uint8_t>(c.size), static_cast<uint8_t>(len)};
        }
        return t;
    }();
    return table;
}

// The table of AC coefficients ("next coefficient" form), without the sign bit that follows
// every run/level code.
struct AcCode {
    std::string_view code;
    int8_t run;   // -1 end of block, -2 escape
    int8_t level;
};
// Each code must contain a 1, because AcTable splits it there into leading zeros and a tail.
constexpr AcCode kAcCodes[] = {
    {"10", -1, 0},          {"11", 0, 1},           {"011", 1, 1},          {"0100", 0, 2},
    {"0101", 2, 1},         {"00101", 0, 3},        {"00111", 3, 1},        {"00110", 4, 1},
    {"000110", 1, 2},       {"000111", 5, 1},       {"000101", 6, 1},       {"000100", 7, 1},
    {"0000110", 0, 4},      {"0000100", 2, 2},      {"0000111", 8, 1},      {"0000101", 9, 1},
    {"000001", -2, 0},      {"00100110", 0, 5},     {"00100001", 0, 6},     {"00100101", 1, 3},
    {"00100100", 3, 2},     {"00100111", 10, 1},    {"00100011", 11, 1},    {"00100010", 12, 1},
    {"00100000", 13, 1},    {"0000001010", 0, 7},   {"0000001100", 1, 4},   {"0000001011", 2, 3},
    {"0000001111", 4, 2},   {"0000001001", 5, 2},   {"0000001110", 14, 1},  {"0000001101", 15, 1},
    {"0000001000", 16, 1},  {"000000011101", 0, 8}, {"000000011000", 0, 9}, {"000000010011", 0, 10},
    {"000000010000", 0, 11}, {"000000011011", 1, 5}, {"000000010100", 2, 4}, {"000000011100", 3, 3},
    {"000000010010", 4, 3}, {"000000011110", 6, 2}, {"000000010101", 7, 2}, {"000000010001", 8, 2},
    {"000000011111", 17, 1}, {"000000011010", 18, 1}, {"000000011001", 19, 1}, {"000000010111", 20, 1},
    {"000000010110", 21, 1}, {"0000000011010", 0, 12}, {"0000000011001", 0, 13}, {"0000000011000", 0, 14},
    {"0000000010111", 0, 15}, {"0000000010110", 1, 6}, {"0000000010101", 1, 7}, {"0000000010100", 2, 5},
    {"0000000010011", 3, 4}, {"0000000010010", 5, 3}, {"0000000010001", 9, 2}, {"0000000010000", 10, 2},
    {"0000000011111", 22, 1}, {"0000000011110", 23, 1}, {"0000000011101", 24, 1}, {"0000000011100", 25, 1},
    {"0000000011011", 26, 1}, {"00000000011111", 0, 16}, {"00000000011110", 0, 17}, {"00000000011101", 0, 18},
    {"00000000011100", 0, 19}, {"00000000011011", 0, 20}, {"00000000011010", 0, 21}, {"00000000011001", 0, 22},
    {"00000000011000", 0, 23}, {"00000000010111", 0, 24}, {"00000000010110", 0, 25}, {"00000000010101", 0, 26},
    {"00000000010100", 0, 27}, {"00000000010011", 0, 28}, {"00000000010010", 0, 29}, {"00000000010001", 0, 30},
    {"00000000010000", 0, 31}, {"000000000011000", 0, 32}, {"000000000010111", 0, 33}, {"000000000010110", 0, 34},
    {"000000000010101", 0, 35}, {"000000000010100", 0, 36}, {"000000000010011", 0, 37}, {"000000000010010", 0, 38},
    {"000000000010001", 0, 39}, {"000000000010000", 0, 40}, {"000000000011111", 1, 8}, {"000000000011110", 1, 9},
    {"000000000011101", 1, 10}, {"000000000011100", 1, 11}, {"000000000011011", 1, 12}, {"000000000011010", 1, 13},
    {"000000000011001", 1, 14}, {"0000000000010011", 1, 15}, {"0000000000010010", 1, 16}, {"0000000000010001", 1, 17},
    {"0000000000010000", 1, 18}, {"0000000000010100", 6, 3}, {"0000000000011010", 11, 2}, {"0000000000011001", 12, 2},
    {"0000000000011000", 13, 2}, {"0000000000010111", 14, 2}, {"0000000000010110", 15, 2}, {"0000000000010101", 16, 2},
    {"0000000000011111", 27, 1}, {"0000000000011110", 28, 1}, {"0000000000011101", 29, 1}, {"0000000000011100", 30, 1},
    {"0000000000011011", 31, 1},
};

// Also the width of the window the decoder peeks at, and enough groups for the 0 to 15 zeros that
// can precede a 1 in it.
constexpr int32_t kLongestAcCode = 16;

// The length covers the whole code, leading zeros included, but not the sign bit.
struct AcEntry {
    int8_t run = -3;   // -3: not a code
    int8_t level = 0;
    uint8_t length = 0;
};

// One table per number of leading zeros, indexed by the bits after the first 1.
struct AcTables {
    std::array<int32_t, kLongestAcCode> tailBits{};
    std::array<std::vector<AcEntry>, kLongestAcCode> entries;
};

// Groups the codes by leading zeros so that each table needs to be only as large as its longest
// tail. The first pass finds those tail lengths, the second fills the tables, which are built once
// on first use.
const AcTables& AcTable()
{
    static const AcTables tables = [] {
        AcTables t;
        for (const AcCode& c : kAcCodes) {
            const int32_t zeros = static_cast<int32_t>(c.code.find('1'));
            const int32_t tail = static_cast<int32_t>(c.code.size()) - zeros - 1;
            t.tailBits[zeros] = std::max(t.tailBits[zeros], tail);
        }
        // A zero count that no code has keeps tailBits 0 and gets a single entry still marked -3,
        // so looking it up is refused.
        for (int32_t z = 0; z < kLongestAcCode; ++z)
            t.entries[z].resize(size_t{1} << t.tailBits[z]);
        for (const AcCode& c : kAcCodes) {
            const int32_t zeros = static_cast<int32_t>(c.code.find('1'));
            const int32_t tail = static_cast<int32_t>(c.code.size()) - zeros - 1;
            uint32_t value = 0;
            for (size_t i = static_cast<size_t>(zeros) + 1; i < c.code.size(); ++i)
                value = value * 2 + static_cast<uint32_t>(c.code[i] - '0');
            // A short tail fills every index that starts with it. With two zeros the longest tail
            // has 5 bits, so "00101" (tail 01, value 1) has 3 spare bits and fills entries 8 to
            // 15.
            const int32_t spare = t.tailBits[zeros] - tail;
            for (uint32_t k = 0; k < (1u << spare); ++k)
                t.entries[zeros][(value << spare) + k] =
                    AcEntry{c.run, c.level, static_cast<uint8_t>(c.code.size())};
        }
        return t;
    }();
    return tables;
}

} // namespace

// Swaps row and column: scan position 1, raster index 1, becomes 8, and position 2, raster index
// 8, becomes 1. Eight consecutive block entries thus form one column of coefficients, as
// InverseDct reads them.
const std::array<uint8_t, 64> kTransposedZigzag = [] {
    std::array<uint8_t, 64> scan{};
    for (size_t i = 0; i < 64; ++i)
        scan[i] = static_cast<uint8_t>((kZigzag[i] % 8) * 8 + kZigzag[i] / 8);
    return scan;
}();

// Supplies d.bits, which DecodeBlockCoefficients and ReadBlockFlags read; the VLC functions use
// d.words instead.
void SetCoefficientReader(BlockDecoder& d, std::span<const uint8_t> bytes)
{
    d.bits.Reset(bytes);
}

// Decodes a signed 8-bit DC level, then codes whose lowest bits choose the form, until the
// position passes 63. There is no end code: the stream has to account for the trailing zeros with
// runs. On false the block may be partly filled.
bool DecodeBlockCoefficients(BlockDecoder& d)
{
    d.block.fill(0);
    d.block[0] = Scale(SignExtend(d.bits.Read(8), 8), d.dequant[0]);
    int32_t position = 1;
    while (position <= 63) {
        const uint32_t v = d.bits.Peek(16);
        // Three-bit codes: 0 and 4 skip one or two zeros, 2 stores level 1 and 6 stores level -1.
        if ((v & 1) == 0) {
            d.bits.Skip(3);
            switch (v & 7) {
            case 0: position += 1; break;
            case 4: position += 2; break;
            case 2: Store(d, position++, 1); break;
            default: Store(d, position++, -1); break;
            }
        } else if ((v & 3) == 1) {
            // A run of up to 63 zeros: low byte 0xFD gives 63, which takes position 1 to 64 and
            // ends the block. A run of 0 uses bits without moving the position, so the overrun
            // test below, not the position, bounds the loop.
            d.bits.Skip(8);
            position += static_cast<int32_t>((v >> 2) & 63);
        } else if (((v >> 2) & 63) == 63) {
            // The 6-bit value 63 would mean -1, which has a three-bit code already, so it marks a
            // full 8-bit level in the next byte.
            d.bits.Skip(16);
            Store(d, position++, SignExtend((v >> 8) & 0xFF, 8));
        } else {
            d.bits.Skip(8);
            // Low byte 0x17 holds 5 above its two form bits, so it stores level 5.
            Store(d, position++, SignExtend((v >> 2) & 63, 6));
        }
        if (d.bits.Overran())
            return false;
    }
    return !d.bits.Overran();
}

// Supplies d.words, to be set before DecodeDcDifference and DecodeBlockCoefficientsVlc.
void SetWordReader(BlockDecoder& d, std::span<const uint8_t> bytes)
{
    d.words.Reset(bytes);
}

// Reads a size code and then that many bits. The difference is not added to anything here:
// DecodeBlockCoefficientsVlc expects the finished DC level from its caller. An invalid code leaves
// `difference` untouched, while an overrun returns false after setting it.
bool DecodeDcDifference(BlockDecoder& d, int32_t& difference)
{
    const DcEntry e = DcTable()[d.words.Peek(7)];
    if (e.length == 0)
        return false;
    d.words.Skip(e.length);
    difference = 0;
    if (e.size > 0) {
        const int32_t bits = static_cast<int32_t>(d.words.Read(e.size));
        // A leading 0 bit marks a negative value: at size 3, bits 101 give 5 and bits 010 give 2 -
        // 7 = -5.
        difference = (bits >> (e.size - 1)) == 0 ? bits - ((1 << e.size) - 1) : bits;
    }
    return !d.words.Overran();
}

// Decodes run/level codes until the end-of-block code, the one way to return true. A false result
// can leave the block partly filled.
bool DecodeBlockCoefficientsVlc(BlockDecoder& d, int32_t dc)
{
    d.block.fill(0);
    d.block[0] = Scale(dc, d.dequant[0]);
    const AcTables& tables = AcTable();
    // Starts on the DC place, so that adding run + 1 puts a first coefficient with run 0 at
    // position 1.
    int32_t position = 0;
    for (;;) {
        const uint32_t next = d.words.Peek(kLongestAcCode);
        // The window sits in the low 16 bits of a 32-bit value, hence the subtraction. For 0x2800
        // the count is 18 - 16 = 2 zeros; the index is then (0x2800 >> 8) & 31 = 8, which is
        // "00101", run 0 and level 3.
        const int32_t zeros = std::countl_zero(next) - (32 - kLongestAcCode);
        // An all-zero window gives 16, which would index past the tables.
        if (zeros >= kLongestAcCode)
            return false;
        const int32_t tail = tables.tailBits[zeros];
        const int32_t afterOne = kLongestAcCode - zeros - 1;
        if (tables.entries[zeros].empty() || afterOne < tail)
            return false;
        const uint32_t index = (next >> (afterOne - tail)) & ((1u << tail) - 1);
        const AcEntry e = tables.entries[zeros][index];
        if (e.run == -3)
            return false;
        // Only the code's own bits are consumed, not the whole window; the sign or escape fields
        // come next.
        d.words.Skip(e.length);
        if (e.run == -1)
            return !d.words.Overran();
        int32_t run = 0;
        int32_t level = 0;
        if (e.run == -2) {
            // An escape holds a 6-bit run and an 8-bit level. First bytes 0 and 0x80 announce a
            // second byte for larger levels: 0x00 0xC8 gives 200, and 0x80 0x38 gives 56 - 256 =
            // -200.
            const uint32_t bits = d.words.Read(14);
            run = static_cast<int32_t>(bits >> 8);
            const uint32_t first = bits & 0xFF;
            if (first == 0)
                level = static_cast<int32_t>(d.words.Read(8));
            else if (first == 0x80)
                level = static_cast<int32_t>(d.words.Read(8)) - 256;
            else
                level = SignExtend(first, 8);
        } else {
            run = e.run;
            level = d.words.Read(1) ? -e.level : e.level;
        }
        position += run + 1;
        // Must come before Store, which does not check the position; an escape run alone can reach
        // 63.
        if (position > 63 || d.words.Overran())
            return false;
        Store(d, position, level);
    }
}

// Returns the leading flag bit. When it is 0, one bit is used and a and b keep their values;
// otherwise ten bits are used, the second ignored, and a and b each get 0 to 15.
bool ReadBlockFlags(BlockDecoder& d, int32_t& a, int32_t& b)
{
    if (d.bits.Read(1) == 0)
        return false;
    d.bits.Skip(1);
    a = static_cast<int32_t>(d.bits.Read(4));
    b = static_cast<int32_t>(d.bits.Read(4));
    return true;
}

} // namespace codec
