/*
 * Decodes pseudo-random nibbles with the ADPCM kernels and with a plain reference decoder, and
 * demands equal samples. Both sides start from the same state, and the kernels update predictor
 * and step in place, so a later call can continue the stream. The kernels' step is the table index
 * times 64, which is why the tests multiply before comparing. Stereo state packs the left channel
 * in the low 16 bits and the right in the high 16. The last test checks counts and limits instead
 * of sample values.
 */
#include "media/codec/ImaAdpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The published IMA (DVI) ADPCM decoder, written from the standard's description with a plain
// step index, as the reference for the table-driven kernels.
struct ImaReference {
    // Wider than a sample, so that a sum beyond 16 bits survives until the clamp.
    int32_t predictor = 0;
    int32_t index = 0;
    int16_t Decode(int32_t code)
    {
        static const int32_t steps[89] = {
            7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
            31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
            130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
            544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
            2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
            9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
        static const int32_t indexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        const int32_t step = steps[index];
        // Each term is shifted on its own, and the lost fractions matter: step 7 with code 5 gives
        // 0 + 7 + 1 = 8, while 11 * 7 / 8 in one go would give 9.
        int32_t diff = step >> 3;
        if (code & 4)
            diff += step;
        if (code & 2)
            diff += step >> 1;
        if (code & 1)
            diff += step >> 2;
        // Bit 3 is a sign and not part of a two's complement number: code 8 subtracts step >> 3.
        predictor += (code & 8) ? -diff : diff;
        predictor = std::clamp(predictor, -32768, 32767);
        // The index moves after the sample is made, so a code affects the step of the next sample
        // only. From index 20 (step 50), code 7 adds 93 and leaves index 28.
        index = std::clamp(index + indexChange[code & 7], 0, 88);
        return static_cast<int16_t>(predictor);
    }
};

std::vector<uint8_t> Bytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) {
        // The byte comes from bits 16 to 23 because the low bits of such a generator repeat after
        // short periods. A fixed seed gives the same bytes on each run.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

TEST(ImaAdpcm, MonoMatchesPublishedAlgorithmAcrossCallsAndOddStart)
{
    // Saturating runs (all 7s, then all 15s) drive the predictor and the step to both ends.
    std::vector<uint8_t> source = Bytes(300, 7);
    source.insert(source.end(), 40, 0x77);
    source.insert(source.end(), 80, 0xFF);
    // Random codes after the runs show that decoding leaves the clamped state correctly.
    const std::vector<uint8_t> tail = Bytes(100, 9);
    source.insert(source.end(), tail.begin(), tail.end());
    for (int32_t first : {0, 1}) {
        ImaReference ref{1000, 20};
        int16_t predictor = 1000;
        int32_t step = 20 * 64;
        std::vector<int16_t> out(source.size() * 2);
        const int32_t total = static_cast<int32_t>(source.size()) * 2 - first;
        // Two calls: the state carried between them must continue the same stream.
        const int32_t half = 301;
        int32_t n = codec::DecodeImaAdpcmMono(first, source, out, half, predictor, step);
        // The start is a nibble index into the whole source, so it advances by half, while the
        // output span is cut to begin at the next free sample.
        n += codec::DecodeImaAdpcmMono(first + half, source, std::span(out).subspan(half), total - half,
                                       predictor, step);
        ASSERT_EQ(n, total);
        for (int32_t i = 0; i < total; ++i) {
            const int32_t nibble = first + i;
            const uint8_t byte = source[nibble / 2];
            ASSERT_EQ(out[i], ref.Decode(nibble % 2 ? byte & 15 : byte >> 4)) << "sample " << i << " first " << first;
        }
        EXPECT_EQ(predictor, ref.predictor);
        EXPECT_EQ(step, ref.index * 64);
    }
}

TEST(ImaAdpcm, StereoMatchesPublishedAlgorithmPerChannel)
{
    const std::vector<uint8_t> source = Bytes(500, 3);
    ImaReference left{-300, 5}, right{12000, 60};
    // The cast to 16 bits keeps the sign of -300 out of the right channel's half: the word is
    // 0x2EE0FED4.
    uint32_t predictors = (static_cast<uint32_t>(12000) << 16) | static_cast<uint16_t>(-300);
    uint32_t steps = (60u * 64 << 16) | (5u * 64);
    std::vector<int16_t> out(1000);
    ASSERT_EQ(codec::DecodeImaAdpcmStereo(source, out, 500, predictors, steps), 500);
    for (size_t i = 0; i < 500; ++i) {
        ASSERT_EQ(out[2 * i], left.Decode(source[i] >> 4)) << i;
        ASSERT_EQ(out[2 * i + 1], right.Decode(source[i] & 15)) << i;
    }
    EXPECT_EQ(static_cast<int16_t>(predictors & 0xFFFF), left.predictor);
    EXPECT_EQ(static_cast<int16_t>(predictors >> 16), right.predictor);
    EXPECT_EQ(steps, (static_cast<uint32_t>(right.index * 64) << 16) | static_cast<uint32_t>(left.index * 64));
}

TEST(ImaAdpcm, StopsAtTheShorterBuffer)
{
    const std::vector<uint8_t> source = Bytes(10, 1);
    // The first call is given six of the seven elements, and the seventh shows any write past the
    // span.
    std::vector<int16_t> out(7, 0x5555);
    int16_t predictor = 0;
    int32_t step = 0;
    // 20 nibbles held from index 0, 19 from index 1; the destination holds 7.
    EXPECT_EQ(codec::DecodeImaAdpcmMono(1, source, std::span(out).first(6), 100, predictor, step), 6);
    EXPECT_EQ(out[6], 0x5555);
    std::vector<int16_t> big(100);
    EXPECT_EQ(codec::DecodeImaAdpcmMono(1, source, big, 100, predictor, step), 19);
    // Nibble 25 lies past the 20 held, so nothing is decoded.
    EXPECT_EQ(codec::DecodeImaAdpcmMono(25, source, big, 100, predictor, step), 0);
    uint32_t p = 0, s = 0;
    // Nine elements hold four whole left and right pairs, and the count is in pairs.
    EXPECT_EQ(codec::DecodeImaAdpcmStereo(source, std::span(big).first(9), 10, p, s), 4);
    // A step outside the table is brought back into it rather than indexing past it.
    step = 1 << 30;
    EXPECT_EQ(codec::DecodeImaAdpcmMono(0, source, big, 2, predictor, step), 2);
    EXPECT_LE(step, codec::kAdpcmMaxStep);
}

} // namespace
