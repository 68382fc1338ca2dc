/*
 * Expands 4-bit IMA ADPCM codes into 16-bit samples, for one channel or two interleaved ones. Both
 * decoders normalize the caller's step, run DecodeNibble once per sample and write predictor and
 * step back, so a later call can continue the stream. DecodeNibble looks up the difference in a
 * table built at compile time from the step sizes.
 */
#include "media/codec/ImaAdpcm.h"

#include <algorithm>
#include <array>

namespace codec {

namespace {

// The 89 step sizes of the IMA ADPCM standard.
constexpr std::array<int32_t, 89> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step changes for the code's magnitude bits, in table rows.
constexpr std::array<int32_t, 8> kStepAdjust = {-64, -64, -64, -64, 128, 256, 384, 512};

// Each division truncates separately, which a single multiplication would not reproduce: step size
// 7 with code 7 gives 0 + 7 + 3 + 1 = 11, not 7 * 15 / 8 = 13.
constexpr int32_t DifferenceFor(int32_t s, int32_t code)
{
    int32_t d = s / 8;
    if (code & 4)
        d += s;
    if (code & 2)
        d += s / 2;
    if (code & 1)
        d += s / 4;
    return (code & 8) ? -d : d;
}

// Rows of 16 differences, one row per step size, as the decoder indexes them.
constexpr std::array<int32_t, 89 * 16> kDifferences = [] {
    std::array<int32_t, 89 * 16> table{};
    for (int32_t s = 0; s < 89; ++s)
        for (int32_t c = 0; c < 16; ++c)
            table[s * 16 + c] = DifferenceFor(kStepSizes[s], c);
    return table;
}();

// Clamps a caller's step and rounds it down to the start of a row. Without the rounding, step / 4
// + code could run into the next row.
int32_t NormalizeStep(int32_t step)
{
    return std::clamp(step, 0, kAdpcmMaxStep) & ~(kAdpcmStepRow - 1);
}

inline int16_t DecodeNibble(int32_t code, int32_t& predictor, int32_t& step)
{
    // The old step is used before it is updated. A step counts 64 per row, so step / 4 is the
    // row's first entry: step 128 with code 5 reads entry 37, step size 9, difference 1 + 9 + 2 =
    // 12, and then moves up 256, four rows.
    predictor = std::clamp(predictor + kDifferences[step / 4 + code], -32768, 32767);
    step = std::clamp(step + kStepAdjust[code & 7], 0, kAdpcmMaxStep);
    return static_cast<int16_t>(predictor);
}

} // namespace

int32_t DecodeImaAdpcmMono(int32_t firstNibble, std::span<const uint8_t> source,
                           std::span<int16_t> destination, int32_t count, int16_t& predictor,
                           int32_t& step)
{
    if (firstNibble < 0 || count <= 0)
        return 0;
    // Negative when firstNibble lies past the source; the loop then does not run and 0 is
    // returned.
    const int64_t nibblesHeld = static_cast<int64_t>(source.size()) * 2 - firstNibble;
    const int64_t limit = std::min<int64_t>({count, nibblesHeld, static_cast<int64_t>(destination.size())});
    int32_t p = predictor;
    int32_t s = NormalizeStep(step);
    int32_t written = 0;
    for (int64_t i = 0; i < limit; ++i) {
        const int64_t nibble = firstNibble + i;
        const uint8_t byte = source[static_cast<size_t>(nibble >> 1)];
        // The high half of a byte comes first: nibble 3 is the low half of byte 1.
        const int32_t code = (nibble & 1) ? (byte & 0x0F) : (byte >> 4);
        destination[written++] = DecodeNibble(code, p, s);
    }
    predictor = static_cast<int16_t>(p);
    step = s;
    return written;
}

// Each byte gives one sample pair, left from the high half and right from the low. Both state
// words keep left in the low 16 bits and right in the high 16.
int32_t DecodeImaAdpcmStereo(std::span<const uint8_t> source, std::span<int16_t> destination,
                             int32_t byteCount, uint32_t& predictors, uint32_t& steps)
{
    if (byteCount <= 0)
        return 0;
    const size_t limit = std::min({static_cast<size_t>(byteCount), source.size(), destination.size() / 2});
    int32_t left = static_cast<int16_t>(predictors & 0xFFFF);
    int32_t right = static_cast<int16_t>(predictors >> 16);
    int32_t leftStep = NormalizeStep(static_cast<int32_t>(steps & 0xFFFF));
    int32_t rightStep = NormalizeStep(static_cast<int32_t>(steps >> 16));
    for (size_t i = 0; i < limit; ++i) {
        destination[2 * i] = DecodeNibble(source[i] >> 4, left, leftStep);
        destination[2 * i + 1] = DecodeNibble(source[i] & 0x0F, right, rightStep);
    }
    // The mask stops a negative left value from filling the right half: left -1 and right 2 pack
    // to 0x0002FFFF.
    predictors = (static_cast<uint32_t>(right) << 16) | (static_cast<uint32_t>(left) & 0xFFFF);
    steps = (static_cast<uint32_t>(rightStep) << 16) | static_cast<uint32_t>(leftStep);
    return static_cast<int32_t>(limit);
}

} // namespace codec
