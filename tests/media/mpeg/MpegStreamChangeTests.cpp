// Layer III streams the usual encoders rarely make, written line by line: mixed blocks of the
// start and stop types, main data that reaches back before the stream, frames that change
// channel mode, bit rate and padding, and granules loud enough to overload the 16-bit filter.
// Each against a stream whose decoding is known, and against libmpg123 where it is present.
#include "MpegTestSupport.h"

#include "fixtures/MpegWriters.h"

#include <gtest/gtest.h>

#include <algorithm>

#ifdef VELMORA_HAVE_MPG123
#include <mpg123.h>
#endif

namespace {

using fixtures::Mp3LineFrame;

std::vector<int16_t> Decode(const std::vector<uint8_t>& stream, int32_t* channels = nullptr)
{
    MpegAudioDecoder decoder;
    EXPECT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    if (channels) {
        *channels = decoder.ChannelCount();
    }
    return mpegtest::DecodeAll(decoder);
}

std::vector<Mp3LineFrame> Frames(int32_t count, const Mp3LineFrame& each)
{
    return std::vector<Mp3LineFrame>(size_t(count), each);
}

int32_t Peak(const std::vector<int16_t>& pcm, size_t from = 0, size_t to = SIZE_MAX)
{
    int32_t peak = 0;
    for (size_t i = from; i < std::min(to, pcm.size()); ++i) {
        peak = std::max(peak, std::abs(int32_t{pcm[i]}));
    }
    return peak;
}

// libmpg123's decoding of the stream in the first frame's channel layout, with nothing dropped
// at the start; empty when the library is missing.
std::vector<int16_t> ReferenceDecode(const std::vector<uint8_t>& stream, int32_t channels)
{
    std::vector<int16_t> out;
#ifdef VELMORA_HAVE_MPG123
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (h == nullptr) {
        return out;
    }
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (channels == 1) {
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_MONO_MIX | MPG123_FORCE_MONO, 0.0);
    } else {
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO, 0.0);
    }
    mpg123_format_none(h);
    mpg123_format(h, 44100, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h) == MPG123_OK) {
        mpg123_feed(h, stream.data(), stream.size());
        std::vector<unsigned char> buffer(65536);
        for (;;) {
            size_t done = 0;
            int r = mpg123_read(h, buffer.data(), buffer.size(), &done);
            const auto* s = reinterpret_cast<const int16_t*>(buffer.data());
            out.insert(out.end(), s, s + done / 2);
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
                break;
            }
        }
    }
    mpg123_delete(h);
#else
    (void)stream;
    (void)channels;
#endif
    return out;
}

// Our PCM starts 1,105 samples per channel into the decoding; the reference keeps them. The
// result is printed so that the figures can be quoted.
void ExpectNearReference(const char* name, const std::vector<int16_t>& ours, const std::vector<uint8_t>& stream,
                         int32_t channels, double rmsLimit, int32_t maxLimit,
                         const std::vector<std::pair<size_t, size_t>>& leftOut = {})
{
    auto reference = ReferenceDecode(stream, channels);
    if (reference.empty()) {
        return; // no libmpg123 here: the properties checked by the caller stand alone
    }
    const size_t offset = size_t(1105 * channels);
    for (const auto& [from, to] : leftOut) {
        for (size_t i = from; i < to && i < ours.size() && i + offset < reference.size(); ++i) {
            reference[i + offset] = ours[i];
        }
    }
    const auto d = mpegtest::Compare(ours, reference, offset);
    std::printf("%s against libmpg123: RMS %.2f LSB, max %d, over %zu samples\n", name, d.rms, d.max, d.compared);
    EXPECT_GT(d.compared, ours.size() * 9 / 10) << name;
    EXPECT_LT(d.rms, rmsLimit) << name;
    EXPECT_LE(d.max, maxLimit) << name;
}

struct MixedCase {
    const char* name;
    int32_t blockType;
};

class MpegMixedBlocks : public ::testing::TestWithParam<MixedCase> {};

// With all energy in the two lowest subbands, a mixed block of a long block type filters exactly
// as plain long blocks: those subbands take the normal window whatever the block type.
TEST_P(MpegMixedBlocks, LowSubbandsTakeTheNormalWindow)
{
    Mp3LineFrame plain;
    plain.line = 5;
    Mp3LineFrame mixed = plain;
    mixed.blockType = GetParam().blockType;
    mixed.mixed = true;
    std::vector<Mp3LineFrame> plainFrames = Frames(20, plain), mixedFrames = Frames(20, mixed);
    // A second note in subband 1, so that the overlap of a changing signal shows too.
    for (size_t i = 10; i < 20; ++i) {
        plainFrames[i].line = mixedFrames[i].line = 27;
    }
    const auto stream = fixtures::LineMp3(mixedFrames);
    const auto ours = Decode(stream);
    const auto expected = Decode(fixtures::LineMp3(plainFrames));
    ASSERT_EQ(ours.size(), expected.size());
    ASSERT_GT(Peak(expected), 1000);
    const auto d = mpegtest::Compare(ours, expected, 0);
    EXPECT_LE(d.max, 0) << "RMS " << d.rms;
    ExpectNearReference(GetParam().name, ours, stream, 1, mpegtest::kLimitedAccuracyLsb, 8);
}

INSTANTIATE_TEST_SUITE_P(Layer3, MpegMixedBlocks,
                         ::testing::Values(MixedCase{"MixedStart", 1}, MixedCase{"MixedStop", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MpegReservoir, MainDataBeforeTheStreamIsSilentUntilTheReservoirHoldsIt)
{
    // Every frame's data sits in the last 40 bytes of the frame before; the first frame's lies
    // before the stream (its own main data area holds a loud line that is not its data).
    Mp3LineFrame reaching;
    reaching.line = 9;
    reaching.mainDataBegin = 40;
    auto frames = Frames(12, reaching);
    const auto stream = fixtures::LineMp3(frames);
    const auto ours = Decode(stream);

    // The same notes with the data in each frame, the first frame silent.
    Mp3LineFrame inPlace;
    inPlace.line = 9;
    auto expectedFrames = Frames(12, inPlace);
    expectedFrames[0].line = 0;
    const auto expected = Decode(fixtures::LineMp3(expectedFrames));
    ASSERT_EQ(ours.size(), expected.size());
    // The first frame's 1,152 samples (47 after the drop) are silent; the rest decode as if
    // nothing had reached back.
    EXPECT_EQ(Peak(ours, 0, 1152 - 1105), 0);
    EXPECT_GT(Peak(ours), 1000);
    const auto d = mpegtest::Compare(ours, expected, 0);
    EXPECT_EQ(d.max, 0) << "RMS " << d.rms;
    ExpectNearReference("ReservoirBeforeTheStream", ours, stream, 1, mpegtest::kLimitedAccuracyLsb, 8);
}

struct ModeChangeCase {
    const char* name;
    bool firstStereo;
};

class MpegModeChange : public ::testing::TestWithParam<ModeChangeCase> {};

// Thirty frames in the first channel mode, thirty in the other at twice the bit rate with padding,
// thirty in the first again: nothing is skipped, and the PCM keeps the first frame's channels
// (the other mode mixed down, or copied to both). Both channels carry the same line, and a
// second channel that comes in starts from the first one's filter history, so the output is the
// decoding of the stream in one mode throughout.
TEST_P(MpegModeChange, ChangedFramesDecodeInTheFirstLayout)
{
    const bool firstStereo = GetParam().firstStereo;
    Mp3LineFrame first;
    first.line = 14;
    first.stereo = firstStereo;
    Mp3LineFrame other = first;
    other.stereo = !firstStereo;
    other.bitrateIndex = 9; // 128 kbit/s
    other.padding = true;
    std::vector<Mp3LineFrame> frames = Frames(90, first);
    std::fill(frames.begin() + 30, frames.begin() + 60, other);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].line = 14 + int32_t(i / 10); // a new note every ten frames
    }
    const auto stream = fixtures::LineMp3(frames);
    int32_t channels = 0;
    const auto ours = Decode(stream, &channels);

    std::vector<Mp3LineFrame> sameFrames = frames;
    for (auto& f : sameFrames) {
        f.stereo = firstStereo;
        f.bitrateIndex = 5;
        f.padding = false;
    }
    const auto expected = Decode(fixtures::LineMp3(sameFrames));
    EXPECT_EQ(channels, firstStereo ? 2 : 1);
    ASSERT_EQ(ours.size(), expected.size());
    const size_t perFrame = 1152 * size_t(channels);
    const size_t drop = 1105 * size_t(channels);
    // The stereo frames of a mono stream are heard.
    EXPECT_GT(Peak(ours, 35 * perFrame - drop, 55 * perFrame - drop), 1000);
    for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_NEAR(ours[i], expected[i], 1) << "frame " << (i + drop) / perFrame << " sample " << i;
    }
    // libmpg123 starts the filters anew at a change (a click of a few thousand LSB in the first
    // frame of each): those two frames are left out of the comparison with it.
    std::vector<std::pair<size_t, size_t>> changes;
    for (size_t frame : {30, 60}) {
        changes.emplace_back(frame * perFrame - drop, (frame + 1) * perFrame - drop);
    }
    ExpectNearReference(GetParam().name, ours, stream, channels, mpegtest::kLimitedAccuracyLsb, 8, changes);
}

INSTANTIATE_TEST_SUITE_P(Layer3, MpegModeChange,
                         ::testing::Values(ModeChangeCase{"MonoStereoMono", false},
                                           ModeChangeCase{"StereoMonoStereo", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A note at four times the amplitude of one that peaks above half of full scale: the output is the
// quieter decoding times four, clipped at 16 bits, never a wrapped or early-clipped sample.
TEST(MpegOverload, LoudGranulesClipAtTheOutputOnly)
{
    Mp3LineFrame quiet;
    quiet.line = 4;
    auto frames = Frames(16, quiet);
    int32_t gain = 198;
    std::vector<int16_t> quietPcm;
    // The gain at which the note peaks between half and full scale.
    for (; gain < 255; ++gain) {
        for (auto& f : frames) {
            f.globalGain = gain;
        }
        quietPcm = Decode(fixtures::LineMp3(frames));
        if (Peak(quietPcm) > 16384) {
            break;
        }
    }
    ASSERT_LT(gain, 247);
    for (auto& f : frames) {
        f.globalGain = gain + 8; // four times the amplitude
    }
    const auto stream = fixtures::LineMp3(frames);
    const auto loud = Decode(stream);
    ASSERT_EQ(loud.size(), quietPcm.size());
    int32_t clipped = 0;
    for (size_t i = 0; i < loud.size(); ++i) {
        const int32_t scaled = std::clamp(4 * int32_t{quietPcm[i]}, -32768, 32767);
        clipped += scaled != 4 * int32_t{quietPcm[i]};
        // Truncated window coefficients cost the quieter decoding up to 0.1 %, times four here.
        ASSERT_NEAR(loud[i], scaled, 8 + std::abs(scaled) / 200) << "sample " << i;
    }
    EXPECT_GT(clipped, 100);
    ExpectNearReference("Overload", loud, stream, 1, mpegtest::kLimitedAccuracyLsb, 8);
}

} // namespace
