// The decoder's stream layer on hand-built streams: headers and frame lengths, the drop of the
// first samples, rewind, damaged headers, reads past the data; and the synthesis filters.
#include "MpegTestSupport.h"

#include "fixtures/MpegWriters.h"
#include "media/mpeg/MpegLocal.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using fixtures::MpegFrameSpec;

struct HeaderCase {
    const char* name;
    uint32_t header;
    bool valid;
    int32_t frameLength; // after the header
    int32_t pcmBytesPerFrame;
};

class MpegHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MpegHeader, ParsesOrRefuses)
{
    const HeaderCase& c = GetParam();
    std::vector<uint8_t> data(4096, 0);
    data[0] = uint8_t(c.header >> 24);
    data[1] = uint8_t(c.header >> 16);
    data[2] = uint8_t(c.header >> 8);
    data[3] = uint8_t(c.header);
    MpegAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(data.data(), uint32_t(data.size())), c.valid ? 0 : -1);
    if (c.valid) {
        EXPECT_EQ(decoder.FrameLength(), c.frameLength);
        EXPECT_EQ(decoder.PcmBytesPerFrame(), c.pcmBytesPerFrame);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, MpegHeader,
    ::testing::Values(HeaderCase{"Mpeg1Layer3_128k_44k", 0xFFFB9000, true, 413, 4608},
                      HeaderCase{"Mpeg1Layer3_Padded", 0xFFFB9200, true, 414, 4608},
                      HeaderCase{"Mpeg1Layer3_Mono", 0xFFFB90C0, true, 413, 2304},
                      HeaderCase{"Mpeg1Layer1_384k_32k", 0xFFFFC800, true, 572, 1536},
                      HeaderCase{"Mpeg1Layer2_192k_48k", 0xFFFDA400, true, 572, 4608},
                      HeaderCase{"LsfLayer3_64k_22k", 0xFFF38000, true, 204, 2304},
                      HeaderCase{"LsfLayer2_64k_22k", 0xFFF58000, true, 413, 4608},
                      HeaderCase{"FreeFormat", 0xFFFB0000, false, 0, 0},
                      HeaderCase{"BitrateIndex15", 0xFFFBF000, false, 0, 0},
                      HeaderCase{"SampleRateIndex3", 0xFFFB9C00, false, 0, 0},
                      HeaderCase{"LayerCode0", 0xFFF99000, false, 0, 0},
                      HeaderCase{"Mpeg25", 0xFFE39000, false, 0, 0},
                      HeaderCase{"NoSync", 0x7FFB9000, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Every frame decoded, without the drop.
std::vector<int16_t> DecodeFrames(const std::vector<uint8_t>& stream, int32_t* frames = nullptr)
{
    MpegAudioDecoder decoder;
    EXPECT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    std::vector<int16_t> out;
    std::vector<int16_t> frame(MpegAudioDecoder::kMaxPcmBytesPerFrame / 2);
    int32_t n = 0;
    while (decoder.DecodeFrame(frame.data()) == 0) {
        out.insert(out.end(), frame.begin(), frame.begin() + decoder.PcmBytesPerFrame() / 2);
        ++n;
    }
    if (frames) {
        *frames = n;
    }
    return out;
}

const std::vector<int32_t> kNotes = {20, 31, 44};

TEST(MpegStream, FirstReadStartsAfterTheDroppedSamples)
{
    // 1,105 samples per channel: byte 4,420 of the first stereo Layer III frame.
    const auto stream = fixtures::MelodyMp3(kNotes, 3, true);
    const auto frames = DecodeFrames(stream);
    MpegAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    const auto delivered = mpegtest::DecodeAll(decoder);
    ASSERT_EQ(delivered.size() * 2, frames.size() * 2 - 4420);
    EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), frames.begin() + 4420 / 2));
    EXPECT_NE(*std::max_element(delivered.begin(), delivered.end()), 0);
}

struct DropCase {
    const char* name;
    MpegFrameSpec spec;
    int32_t bytesPerFrame;
    int32_t dropBytes;
};

class MpegDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(MpegDrop, DeliversAllButTheDrop)
{
    const DropCase& c = GetParam();
    const auto stream = fixtures::SilentMpegStream(c.spec, 6);
    MpegAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    EXPECT_EQ(decoder.PcmBytesPerFrame(), c.bytesPerFrame);
    EXPECT_EQ(mpegtest::DecodeAll(decoder).size() * 2, size_t(6 * c.bytesPerFrame - c.dropBytes));
    // After a rewind the stream starts with its first sample: nothing is dropped again.
    decoder.Rewind();
    EXPECT_EQ(mpegtest::DecodeAll(decoder).size() * 2, size_t(6 * c.bytesPerFrame));
}

INSTANTIATE_TEST_SUITE_P(
    Layers, MpegDrop,
    ::testing::Values(DropCase{"Layer3Stereo44k", {false, 3, 9, 0, 0, false}, 4608, 4420},
                      DropCase{"Layer3Stereo22k", {true, 3, 8, 0, 0, false}, 2304, 4420},
                      DropCase{"Layer3Mono", {false, 3, 9, 0, 3, false}, 2304, 2210},
                      DropCase{"Layer2Stereo", {false, 2, 9, 0, 0, false}, 4608, 1924},
                      DropCase{"Layer1StereoWithCrc", {false, 1, 9, 0, 1, true}, 1536, 2180}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MpegStream, StreamShorterThanTheDropEndsWithoutOutput)
{
    const auto stream = fixtures::SilentMpegStream({true, 3, 8, 0, 0, false}, 1); // 2,304 < 4,420
    MpegAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    int16_t buffer[64];
    EXPECT_EQ(decoder.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(decoder.Read(buffer, sizeof buffer), 0);
}

TEST(MpegStream, DamagedHeaderIsSkippedToTheNextAgreeingFrame)
{
    auto stream = fixtures::MelodyMp3(kNotes, 3, true);
    const size_t frame = size_t(fixtures::MpegFrameBytes({false, 3, 5, 0, 0, false}));
    const auto intact = DecodeFrames(stream);
    // Frame 2 loses its sync; frame 5 claims another sample rate (and a length that would
    // carry decoding off its frames).
    stream[2 * frame] = 0;
    stream[5 * frame + 2] = uint8_t((stream[5 * frame + 2] & ~0x0C) | 0x04);
    int32_t frames = 0;
    const auto damaged = DecodeFrames(stream, &frames);
    EXPECT_EQ(frames, 7);
    // Frames before the damage decode as before.
    EXPECT_TRUE(std::equal(damaged.begin(), damaged.begin() + 2 * 2304, intact.begin()));
}

TEST(MpegStream, ReadBitsPastTheDataReadsZeros)
{
    auto stream = fixtures::SilentMpegStream({false, 1, 1, 0, 3, false}, 1);
    std::fill(stream.begin() + 4, stream.end(), 0xFF);
    MpegAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    ASSERT_EQ(decoder.NextFrame(), 0);
    uint32_t ones = 0;
    for (size_t i = 0; i < stream.size(); ++i) {
        ones += uint32_t(__builtin_popcount(decoder.ReadBits(32)));
    }
    EXPECT_EQ(ones, (stream.size() - 4) * 8);
}

// A Layer I or II frame whose allocations, scalefactors and samples are all at their widest reads
// far past its own bytes and the end of the data, which read as zeros; decoding goes on to the
// frame's end with the stream's reader past the data.
TEST(MpegStream, WidestLayerOneAndTwoFramesReadPastTheData)
{
    for (const int32_t layer : {1, 2}) {
        // The highest bit rate at 32 kHz: a frame of 672 or 1,728 bytes that its widest reads
        // (16-bit samples in every subband of both channels) overrun.
        auto stream = fixtures::SilentMpegStream({false, layer, 14, 2, 0, false}, 1);
        std::fill(stream.begin() + 4, stream.end(), 0xFF);
        MpegAudioDecoder decoder;
        ASSERT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
        std::vector<int16_t> pcm(size_t(decoder.PcmBytesPerFrame()) / 2);
        ASSERT_EQ(decoder.NextFrame(), 0);
        ASSERT_EQ(decoder.DecodeLayer(pcm.data()), 0) << "layer " << layer;
        EXPECT_EQ(decoder.ReadBits(32), 0u) << "layer " << layer;
    }
}

// --- Synthesis

// The standard's synthesis, directly: the 1,024-value history, matrixing with the cosine matrix
// and windowing with D, in double precision, scaled to 16-bit samples.
class DirectSynthesis {
public:
    void Slot(const double* s, double* out)
    {
        for (int i = 1023; i >= 64; --i) {
            m_v[i] = m_v[i - 64];
        }
        for (int i = 0; i < 64; ++i) {
            double v = 0;
            for (int k = 0; k < 32; ++k) {
                v += std::cos((16 + i) * (2 * k + 1) * M_PI / 64) * s[k];
            }
            m_v[i] = v;
        }
        for (int j = 0; j < 32; ++j) {
            double sum = 0;
            for (int i = 0; i < 16; ++i) {
                int u = (i / 2) * 128 + (i % 2) * 96 + j;
                sum += m_v[u] * mpeg::SynthesisWindowCoefficient(32 * i + j) / 65536.0;
            }
            out[j] = sum * 32768;
        }
    }

private:
    double m_v[1024] = {};
};

MpegAudioDecoder& MonoDecoder(MpegAudioDecoder& decoder, std::vector<uint8_t>& stream)
{
    stream = fixtures::SilentMpegStream({false, 3, 9, 0, 3, false}, 1);
    EXPECT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    return decoder;
}

TEST(MpegSynthesis, FloatFilterTruncatesTowardZeroAndClamps)
{
    std::vector<uint8_t> stream;
    MpegAudioDecoder decoder;
    MonoDecoder(decoder, stream);
    DirectSynthesis direct;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-0.6, 0.6);
    // The single-precision fast transform is off the exact value by a few tenths of an LSB at
    // most, so a sample is judged by its residual |exact| - |ours|: truncation toward zero
    // leaves residuals spread over 0..1, rounding would leave them within -0.5..0.5.
    int32_t compared = 0;
    int32_t beyondRounding = 0;
    for (int slot = 0; slot < 64; ++slot) {
        float s[32];
        double sd[32];
        for (int k = 0; k < 32; ++k) {
            sd[k] = s[k] = float(dist(rng));
        }
        double expected[32];
        int16_t ours[32];
        direct.Slot(sd, expected);
        decoder.SynthesizeFloat(ours, s);
        for (int j = 0; j < 32; ++j) {
            const double e = std::clamp(expected[j], -32768.0, 32767.0);
            if (std::abs(e) < 2 || std::abs(e) >= 32767) {
                continue; // too close to zero for the sign of the residual to tell, or clamped
            }
            const double residual = std::abs(e) - std::abs(double(ours[j]));
            EXPECT_GT(residual, -0.45) << "slot " << slot << " sample " << j;
            EXPECT_LT(residual, 1.45) << "slot " << slot << " sample " << j;
            EXPECT_EQ(ours[j] < 0, e < 0) << "slot " << slot << " sample " << j;
            ++compared;
            beyondRounding += residual > 0.55;
        }
    }
    EXPECT_GT(beyondRounding, compared / 4) << "of " << compared;

    // A full-scale tone in the lowest subband filters to beyond the 16-bit range: clamped.
    MpegAudioDecoder loud;
    std::vector<uint8_t> loudStream;
    MonoDecoder(loud, loudStream);
    DirectSynthesis loudDirect;
    int32_t clamped = 0;
    for (int slot = 0; slot < 32; ++slot) {
        float s[32] = {1.9f};
        double sd[32] = {1.9f};
        double expected[32];
        int16_t ours[32];
        loudDirect.Slot(sd, expected);
        loud.SynthesizeFloat(ours, s);
        for (int j = 0; j < 32; ++j) {
            if (expected[j] > 32768.5) {
                EXPECT_EQ(ours[j], 32767);
                ++clamped;
            } else if (expected[j] < -32769.5) {
                EXPECT_EQ(ours[j], -32768);
                ++clamped;
            }
        }
    }
    EXPECT_GT(clamped, 32);
}

TEST(MpegSynthesis, FixedFilterSaturatesInsteadOfWrapping)
{
    std::vector<uint8_t> stream;
    MpegAudioDecoder decoder;
    MonoDecoder(decoder, stream);
    DirectSynthesis direct;
    // 1.9 in the lowest subband: every matrixed value stays within 16 bits (at most 1.9 with 14
    // fraction bits), while the windowed sums reach about 2.6 times full scale.
    int32_t saturated = 0;
    for (int slot = 0; slot < 48; ++slot) {
        int16_t s[32] = {31130};
        double sd[32] = {31130 / 16384.0};
        double expected[32];
        int16_t ours[32];
        direct.Slot(sd, expected);
        decoder.SynthesizeFixed(ours, s);
        for (int j = 0; j < 32; ++j) {
            if (expected[j] > 33500) {
                EXPECT_EQ(ours[j], 32767) << "slot " << slot << " sample " << j;
                ++saturated;
            } else if (expected[j] < -33500) {
                EXPECT_EQ(ours[j], -32768) << "slot " << slot << " sample " << j;
                ++saturated;
            } else {
                // Window coefficients truncated to 14 fraction bits cost some LSB, no more.
                EXPECT_NEAR(ours[j], expected[j], 64) << "slot " << slot << " sample " << j;
            }
        }
    }
    EXPECT_GT(saturated, 100);
}

TEST(MpegSynthesis, SilenceGivesSilence)
{
    const auto stream = fixtures::SilentMpegStream({false, 3, 9, 0, 0, false}, 8);
    MpegAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    for (int16_t v : mpegtest::DecodeAll(decoder)) {
        ASSERT_EQ(v, 0);
    }
}

TEST(MpegSynthesis, WindowKernelsMatchThePortableLoop)
{
    InitSynthesisTables();
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> value(-32768, 32767);
    alignas(32) int16_t rows[17][32];
    for (int round = 0; round < 200; ++round) {
        const bool extreme = round % 4 == 0; // all -32768: the 32-bit sums wrap
        for (auto& row : rows) {
            for (int16_t& v : row) {
                v = extreme ? int16_t(-32768) : int16_t(value(rng));
            }
        }
        const int32_t counter = round % 16;
        int16_t portable[32], sse2[32], avx2[32];
        mpeg::WindowFixedPortable(rows, counter, portable);
        mpeg::WindowFixedSse2(rows, counter, sse2);
        EXPECT_EQ(0, std::memcmp(portable, sse2, sizeof portable)) << "round " << round;
        if (mpeg::MachineHasAvx2()) {
            mpeg::WindowFixedAvx2(rows, counter, avx2);
            EXPECT_EQ(0, std::memcmp(portable, avx2, sizeof portable)) << "round " << round;
        }
    }
}

TEST(MpegLayer3, RequantizationKernelMatchesThePortableLoop)
{
    if (!mpeg::MachineHasAvx2()) {
        GTEST_SKIP() << "no AVX2 on this machine";
    }
    InitSynthesisTables();
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> small(-15, 15);
    std::uniform_int_distribution<int32_t> large(-8206, 8206);
    std::uniform_int_distribution<int32_t> exponent(-400, 63);
    for (int32_t count : {0, 3, 8, 13, 576}) {
        std::vector<int32_t> values(size_t(count) + 1);
        std::vector<float> gain(size_t(count) + 1);
        for (int32_t i = 0; i < count; ++i) {
            values[size_t(i)] = i % 5 == 0 ? large(rng) : small(rng);
            gain[size_t(i)] = mpeg::GainPow2(exponent(rng));
        }
        values[0] = count > 0 ? -8206 : 0;
        std::vector<float> portable(size_t(count) + 1, 7.0f), avx2(size_t(count) + 1, 7.0f);
        mpeg::ScaleLinesPortable(values.data(), gain.data(), portable.data(), count);
        mpeg::ScaleLinesAvx2(values.data(), gain.data(), avx2.data(), count);
        EXPECT_EQ(0, std::memcmp(portable.data(), avx2.data(), portable.size() * sizeof(float))) << count;
    }
}

TEST(MpegSynthesis, GranuleSynthesisEqualsOneSlotAtATime)
{
    std::vector<uint8_t> s1, s2;
    MpegAudioDecoder bySlot, byGranule;
    MonoDecoder(bySlot, s1);
    MonoDecoder(byGranule, s2);
    std::mt19937 rng(11);
    // Within the 16-bit range of the matrixed values: a louder granule takes the floating-point
    // filter instead.
    std::uniform_real_distribution<float> dist(-0.2f, 0.2f);
    for (int granule = 0; granule < 6; ++granule) {
        alignas(32) float subbands[600] = {};
        for (int i = 0; i < 576; ++i) {
            subbands[i] = dist(rng) * (i % 7 == 0 ? 1.0f : 0.1f);
        }
        int16_t expected[576], ours[576];
        for (int t = 0; t < 18; ++t) {
            int16_t slot[32];
            for (int sb = 0; sb < 32; ++sb) {
                float v = std::clamp(subbands[18 * sb + t] * 16384.0f, -32768.0f, 32767.0f);
                slot[sb] = int16_t(std::nearbyint(v));
            }
            bySlot.SynthesizeFixed(expected + 32 * t, slot);
        }
        byGranule.SynthesizeFixedGranule(ours, subbands, 576, 18);
        ASSERT_EQ(0, std::memcmp(expected, ours, sizeof ours)) << "granule " << granule;
    }
}

} // namespace
