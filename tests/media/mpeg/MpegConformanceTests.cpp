// The ISO compliance streams (tests/data/mpeg-audio, see its README) against the reference
// decoder's output. Each must reach the limited accuracy of ISO/IEC 11172-4.
#include "MpegTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// The name serves as the stem of both data files and, with dashes replaced, as the test's name.
// The other fields are what the decoder must report after Open.
struct ConformanceCase {
    const char* name;
    int32_t layer;
    int32_t rate;
    int32_t channels;
};

class MpegConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(MpegConformance, StreamReachesLimitedAccuracy)
{
    const ConformanceCase& c = GetParam();
    const auto dir = mpegtest::TestDataDir();
    const std::vector<uint8_t> stream = mpegtest::ReadBytes(dir / (std::string(c.name) + ".bit"));
    const std::vector<uint8_t> pcmBytes = mpegtest::ReadBytes(dir / (std::string(c.name) + ".pcm"));
    ASSERT_FALSE(stream.empty()) << "missing " << c.name;
    // The reference file is raw 16-bit samples without a header, copied in the host's byte order.
    std::vector<int16_t> reference(pcmBytes.size() / 2);
    std::memcpy(reference.data(), pcmBytes.data(), reference.size() * 2);

    MpegAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(stream.data(), static_cast<uint32_t>(stream.size())), 0);
    EXPECT_EQ(decoder.Layer(), c.layer);
    EXPECT_EQ(decoder.SampleRate(), c.rate);
    EXPECT_EQ(decoder.ChannelCount(), c.channels);
    const std::vector<int16_t> ours = mpegtest::DecodeAll(decoder);

    // The reference starts at the first sample of the first frame; ours after the drop.
    static constexpr int32_t kDrop[3] = {545, 481, 1105};
    // The drop is per channel and the samples are interleaved, so it is scaled by the channel
    // count: a stereo Layer II stream skips 481 * 2 = 962 reference values. Without this shift the
    // two signals would be compared out of step.
    const auto d = mpegtest::Compare(ours, reference, size_t(kDrop[c.layer - 1] * c.channels));
    std::printf("[ conformance ] %s: RMS %.3f LSB, max %d LSB over %zu samples\n", c.name, d.rms, d.max, d.compared);
    RecordProperty("rms_lsb", std::to_string(d.rms));
    // The figures also go into the test report, so a drift within the limit can be seen. The
    // maximum is recorded but not asserted; the RMS decides.
    RecordProperty("max_lsb", d.max);
    // A low RMS over a short overlap would prove little, so more than nine tenths of our output
    // must have been compared.
    EXPECT_GT(d.compared, ours.size() * 9 / 10);
    EXPECT_LT(d.rms, mpegtest::kLimitedAccuracyLsb);
}

INSTANTIATE_TEST_SUITE_P(IsoStreams, MpegConformance,
                         ::testing::Values(ConformanceCase{"l1-fl1", 1, 32000, 2}, ConformanceCase{"l1-fl2", 1, 44100, 2},
                                           ConformanceCase{"l2-fl10", 2, 32000, 2}, ConformanceCase{"l2-fl13", 2, 32000, 1},
                                           ConformanceCase{"l3-compl", 3, 48000, 1},
                                           ConformanceCase{"M2L3_compl24", 3, 24000, 1}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "l1-fl1" becomes "l1_fl1". The change is made on a copy,
                             // since the case's own name must still match the files.
                             std::string n = info.param.name;
                             for (char& ch : n) {
                                 if (ch == '-') {
                                     ch = '_';
                                 }
                             }
                             return n;
                         });

} // namespace
