// IMA (DVI) ADPCM decoding for the in-house video codec's sound track.
//
// The step index is carried multiplied by 64, the byte size of one row of the codec's
// difference table (16 differences of 32 bits per step size), and stays within 0..5632
// (step sizes 0 to 88). Callers may keep that value between calls; a value outside the range
// or between rows is clamped and rounded down to a row on entry.
#pragma once

#include <cstdint>
#include <span>

namespace codec {

inline constexpr int32_t kAdpcmStepRow = 64;
inline constexpr int32_t kAdpcmMaxStep = 88 * kAdpcmStepRow;

// Decodes `count` nibbles, starting at nibble `firstNibble` of `source` (the high nibble of a
// byte comes first). Stops early at the end of the source or of the destination; returns the
// number of samples written.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t DecodeImaAdpcmMono(int32_t firstNibble, std::span<const uint8_t> source,
                           std::span<int16_t> destination, int32_t count, int16_t& predictor,
                           int32_t& step);

// Decodes `byteCount` bytes, each one left sample (high nibble) and one right sample (low
// nibble), into interleaved left, right pairs. Predictors and steps are packed left in the low
// 16 bits, right in the high 16 bits. Stops early at the end of either buffer; returns the
// number of sample pairs written.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t DecodeImaAdpcmStereo(std::span<const uint8_t> source, std::span<int16_t> destination,
                             int32_t byteCount, uint32_t& predictors, uint32_t& steps);

} // namespace codec
