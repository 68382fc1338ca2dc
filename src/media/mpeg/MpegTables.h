// The constant tables of MPEG audio decoding (ISO/IEC 11172-3 and, for the low sampling
// frequencies, ISO/IEC 13818-3), private to the decoder. Values are the standard's; where a table
// is a formula of the standard (scalefactors, IMDCT windows, 4/3 powers) it is computed once.
#pragma once

#include <cstdint>

namespace mpeg {

// Row x of a pair table holds `size` entries; entry x * size + y has the codeword `codes` of
// `lengths` bits. Null codes: the table has no codewords and every pair is (0, 0).
struct HuffmanCodeTable {
    const uint16_t* codes;
    const uint8_t* lengths;
    uint8_t size;
    uint8_t linbits;
};

extern const HuffmanCodeTable kHuffmanCodeTables[32];
extern const HuffmanCodeTable kCount1CodeTables[2];

// [version: 0 MPEG-1, 1 low sampling frequencies][layer - 1][bitrate index], kbit/s.
extern const uint16_t kBitrates[2][3][16];
// [version][sample-rate index], Hz.
extern const int32_t kSampleRates[2][3];

// Scalefactor band boundaries, [version][sample-rate index]: 23 long-block boundaries (line
// numbers) and 14 short-block boundaries (lines of one window).
extern const uint16_t kLongBands[2][3][23];
extern const uint16_t kShortBands[2][3][14];

extern const uint8_t kPretab[22];
// MPEG-1 scalefac_compress -> (slen1, slen2).
extern const uint8_t kSlen[16][2];
// Low sampling frequencies: scalefactors per partition, [table][block kind: long, short,
// mixed][partition].
extern const uint8_t kLsfPartitions[6][3][4];

// Layer II: quantization classes of Table B.4.
struct QuantClass {
    uint16_t levels;   // steps of the quantizer
    uint8_t bits;      // bits of one sample, or of one grouped code of three samples
    bool grouped;
};
extern const QuantClass kQuantClasses[17];

// One Layer II allocation table: per subband the width of its allocation field and the class of
// each allocation value (-1: no class, i.e. 0 means "no samples").
struct AllocationTable {
    uint8_t sblimit;
    uint8_t nbal[32];
    int8_t classes[32][16];
};
// 0..3: Tables B.2a to B.2d of ISO/IEC 11172-3; 4: Table B.1 of ISO/IEC 13818-3.
extern const AllocationTable kAllocationTables[5];

// The synthesis window of Table B.3, times 65,536 (exact): its first 257 coefficients with the
// sign of every other block of 64 (64-127, 192-255) turned, which makes the table one smooth
// half of a window symmetric about coefficient 256.
extern const int32_t kSynthesisWindowHalf[257];
// Coefficient D[index] of the standard, index 0..511, times 65,536.
int32_t SynthesisWindowCoefficient(int32_t index);

// Alias-reduction butterfly coefficients c[i] of Table B.9.
extern const float kAliasCoefficients[8];

} // namespace mpeg
