/*
 * Holds the constant data that turns header and side-information fields into rates, band edges,
 * bit widths and filter coefficients. Most of it is plain lookup, indexed directly by decoded
 * fields, so an index must be in range before it gets here. The Layer II allocation tables are
 * assembled from ranges of subbands that share a class row, and each class leads on to an entry of
 * kQuantClasses. The synthesis window is stored as half a curve, and SynthesisWindowCoefficient
 * rebuilds all 512 signed values from it for BuildTables.
 */
#include "media/mpeg/MpegTables.h"

#include <initializer_list>

namespace mpeg {

// Bitrate indices 0 (free format) and 15 (forbidden) both hold 0, so a frame length cannot be
// worked out from those entries.
const uint16_t kBitrates[2][3][16] = {
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    },
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    },
};

// A header's two-bit index can also be 3, which is reserved and has no entry here.
const int32_t kSampleRates[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};

const uint16_t kLongBands[2][3][23] = {
    {
        {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
        {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
        {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    },
    {
        {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
        {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
        {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    },
};

// Boundaries end at 192 because three windows share the 576 lines; a band's width counts once per
// window.
const uint16_t kShortBands[2][3][14] = {
    {
        {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
        {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
        {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    },
    {
        {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
        {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
        {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    },
};

// One entry per long band, added to its scalefactor when preflag is set.
const uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

const uint8_t kSlen[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 0}, {1, 1}, {1, 2}, {1, 3},
                              {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 2}, {4, 3}};

// Each row sums to the scalefactors of its block kind: 21 for long, 36 for short (12 bands by 3
// windows), 33 for mixed (6 long, then 9 bands by 3).
const uint8_t kLsfPartitions[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// A grouped code packs three samples as base-`levels` digits: 3 levels need 27 codes, hence 5
// bits; 9 levels need 729, hence 10. Ungrouped classes have 2^bits - 1 levels. The class rows
// below store positions in this array, so its order matters.
const QuantClass kQuantClasses[17] = {
    {3, 5, true},     {5, 7, true},     {7, 3, false},     {9, 10, true},    {15, 4, false},
    {31, 5, false},   {63, 6, false},   {127, 7, false},   {255, 8, false},  {511, 9, false},
    {1023, 10, false}, {2047, 11, false}, {4095, 12, false}, {8191, 13, false},
    {16383, 14, false}, {32767, 15, false}, {65535, 16, false},
};

namespace {

// Class indices into kQuantClasses, per allocation value (index 0 = no allocation).
#define NONE -1
constexpr int8_t kClassesA[16] = {NONE, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int8_t kClassesB[16] = {NONE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16};
// With a 3-bit allocation field only the first 8 entries can be reached; the highest value jumps
// straight to the 16-bit class.
constexpr int8_t kClassesC[16] = {NONE, 0, 1, 2, 3, 4, 5, 16, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE};
constexpr int8_t kClassesD[16] = {NONE, 0, 1, 16, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE};
constexpr int8_t kClassesLowRateWide[16] = {NONE, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int8_t kClassesLowRateNarrow[16] = {NONE, 0, 1, 3, 4, 5, 6, 7, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE};
constexpr int8_t kClassesLsfWide[16] = {NONE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr int8_t kClassesLsfMiddle[16] = {NONE, 0, 1, 3, 4, 5, 6, 7, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE};
constexpr int8_t kClassesLsfNarrow[16] = {NONE, 0, 1, 3, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE};
#undef NONE

// Subbands `first` to `last`, both inclusive; `classes` must point to 16 entries.
struct Range {
    int first, last, nbal;
    const int8_t* classes;
};

// Expands the ranges into per-subband rows, copying the classes by value. Subbands outside the
// ranges keep nbal 0 and class 0, which is a real class rather than -1, so sblimit must bound any
// walk over the rows.
constexpr AllocationTable MakeTable(int sblimit, std::initializer_list<Range> ranges)
{
    AllocationTable t{};
    t.sblimit = static_cast<uint8_t>(sblimit);
    for (const Range& r : ranges) {
        for (int sb = r.first; sb <= r.last; ++sb) {
            t.nbal[sb] = static_cast<uint8_t>(r.nbal);
            for (int i = 0; i < 16; ++i) {
                t.classes[sb][i] = r.classes[i];
            }
        }
    }
    return t;
}

} // namespace

// In each table the ranges adjoin and the last ends at sblimit - 1. The first table spends 3 x 4 +
// 8 x 4 + 12 x 3 + 4 x 2 = 88 allocation bits per channel.
const AllocationTable kAllocationTables[5] = {
    MakeTable(27, {{0, 2, 4, kClassesA}, {3, 10, 4, kClassesB}, {11, 22, 3, kClassesC}, {23, 26, 2, kClassesD}}),
    MakeTable(30, {{0, 2, 4, kClassesA}, {3, 10, 4, kClassesB}, {11, 22, 3, kClassesC}, {23, 29, 2, kClassesD}}),
    MakeTable(8, {{0, 1, 4, kClassesLowRateWide}, {2, 7, 3, kClassesLowRateNarrow}}),
    MakeTable(12, {{0, 1, 4, kClassesLowRateWide}, {2, 11, 3, kClassesLowRateNarrow}}),
    MakeTable(30, {{0, 3, 4, kClassesLsfWide}, {4, 10, 3, kClassesLsfMiddle}, {11, 29, 2, kClassesLsfNarrow}}),
};

// The peak, 75,038, exceeds 16 bits, hence int32_t; BuildTables divides by 4, giving 18,759, which
// fits.
const int32_t kSynthesisWindowHalf[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3, -3, -4, -4, -5,
    -5, -6, -7, -7, -8, -9, -10, -11, -13, -14, -16, -17, -19, -21, -24, -26,
    -29, -31, -35, -38, -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183, -190, -196, -202, -208,
    -213, -218, -222, -225, -227, -228, -228, -227, -224, -221, -215, -208, -200, -189, -177, -163,
    -146, -127, -106, -83, -57, -29, 2, 36, 72, 111, 153, 197, 244, 294, 347, 401,
    459, 519, 581, 645, 711, 779, 848, 919, 991, 1064, 1137, 1210, 1283, 1356, 1428, 1498,
    1567, 1634, 1698, 1759, 1817, 1870, 1919, 1962, 2001, 2032, 2057, 2075, 2085, 2087, 2080, 2063,
    2037, 2000, 1952, 1893, 1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788,
    -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585,
    -9727, -9838, -9916, -9959, -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    -6574, -5959, -5288, -4561, -3776, -2935, -2037, -1082, -70, 998, 2122, 3300, 4533, 5818, 7154, 8540,
    9975, 11455, 12980, 14548, 16155, 17799, 19478, 21189, 22929, 24694, 26482, 28289, 30112, 31947, 33791, 35640,
    37489, 39336, 41176, 43006, 44821, 46617, 48390, 50137, 51853, 53534, 55178, 56778, 58333, 59838, 61289, 62684,
    64019, 65290, 66494, 67629, 68692, 69679, 70590, 71420, 72169, 72835, 73415, 73908, 74313, 74630, 74856, 74992,
    75038,
};

// Indices past 256 are folded back onto the stored half, but the sign follows the unfolded index.
// Indices 252 and 260 both read entry 252 (74,313): 252 lies in block 3 and gives -74,313, while
// 260 lies in block 4 and gives +74,313.
int32_t SynthesisWindowCoefficient(int32_t index)
{
    int32_t mirrored = index <= 256 ? index : 512 - index;
    // The standard's coefficients change sign from one block of 64 to the next.
    return ((index / 64) & 1) ? -kSynthesisWindowHalf[mirrored] : kSynthesisWindowHalf[mirrored];
}

const float kAliasCoefficients[8] = {-0.6f, -0.535f, -0.33f, -0.185f, -0.095f, -0.041f, -0.0142f, -0.0037f};

} // namespace mpeg
