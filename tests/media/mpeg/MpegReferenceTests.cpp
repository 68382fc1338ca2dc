// The decoder against libmpg123 on streams that lame and twolame make at test time from
// synthetic signals: MPEG-1 and the low sampling frequencies, mono, stereo and joint stereo, a
// signal of sharp bursts that forces short blocks, and Layer II. Same tolerance as the ISO
// streams. Skipped when an encoder or the library is missing.
#include "MpegTestSupport.h"

#include "fixtures/TempDir.h"
#include "media/Mp3StreamReader.h"

#include <gtest/gtest.h>

#include <cstdio>

#ifdef VELMORA_HAVE_MPG123
#include <mpg123.h>
#endif

namespace {

enum class Signal { Tones, Bursts };

// The input rate and channels describe the WAV handed to the encoder; the expected rate is what
// both decoders must report for the encoded stream. The options are pasted into a shell command as
// they stand.
struct ReferenceCase {
    const char* name;
    const char* encoder;
    const char* options;
    int32_t inputRate;
    int32_t channels;
    Signal signal;
    int32_t expectedRate;
    int32_t layer;
};

// Returns interleaved samples: two seconds of stereo at 44100 Hz are 88200 frames and 176400
// values. The noise has a fixed seed, so the encoder gets the same input on each run.
std::vector<int16_t> MakeSignal(Signal kind, int32_t rate, int32_t channels, double seconds)
{
    const auto frames = static_cast<size_t>(rate * seconds);
    std::vector<int16_t> out(frames * size_t(channels));
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / rate;
        for (int32_t ch = 0; ch < channels; ++ch) {
            // The generator advances once per channel, so the channels carry different noise and
            // joint stereo has a real difference to code.
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits are scaled to the range from -0.5 up to, but not including, 0.5.
            double n = (double(noise >> 8) / double(1 << 24) - 0.5);
            double v;
            if (kind == Signal::Tones) {
                // The second channel sounds an octave higher. The wobble scales a frequency that
                // is then multiplied by t, so the pitch swing widens as the signal goes on.
                double f = 220.0 * (1 + ch) * (1.0 + 0.01 * std::sin(2 * M_PI * 5 * t));
                v = 0.3 * std::sin(2 * M_PI * f * t) + 0.15 * std::sin(2 * M_PI * 3 * f * t + ch) + 0.05 * n;
            } else {
                // 5 ms bursts of noise four times a second over near silence.
                double phase = std::fmod(t, 0.25);
                v = phase < 0.005 ? 0.8 * n * 2 : 0.002 * n;
            }
            // The peaks leave headroom in 16 bits: tones reach at most 0.475 * 30000 = 14250 and
            // bursts 24000, so the cast cannot overflow.
            out[i * size_t(channels) + size_t(ch)] = static_cast<int16_t>(std::lround(v * 30000));
        }
    }
    return out;
}

#ifdef VELMORA_HAVE_MPG123
// Returns an empty vector and leaves rate and channels untouched if the handle or the file cannot
// be opened; the caller's zeros then fail its rate check.
std::vector<int16_t> DecodeWithMpg123(const std::filesystem::path& path, long& rate, int& channels)
{
    std::vector<int16_t> pcm;
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (h == nullptr) {
        return pcm;
    }
    // Gapless mode can trim samples at the start and end, which would upset the fixed drop used to
    // align the two outputs.
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clearing the formats and allowing only signed 16-bit ones makes it sound to read the buffer
    // as int16_t below.
    mpg123_format_none(h);
    for (long r : {16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(h, &rate, &channels, &encoding);
        std::vector<unsigned char> buffer(32768);
        for (;;) {
            size_t done = 0;
            int result = mpg123_read(h, buffer.data(), buffer.size(), &done);
            const auto* s = reinterpret_cast<const int16_t*>(buffer.data());
            // The samples are taken before the result is checked, because the read that reports
            // the end may still deliver data. The count is in bytes, hence the halving.
            pcm.insert(pcm.end(), s, s + done / 2);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                break;
            }
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return pcm;
}
#endif

class MpegReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(MpegReference, MatchesLibmpg123)
{
#ifndef VELMORA_HAVE_MPG123
    GTEST_SKIP() << "libmpg123 is not installed";
#else
    const ReferenceCase& c = GetParam();
    if (!mpegtest::HaveProgram(c.encoder)) {
        GTEST_SKIP() << c.encoder << " is not installed";
    }
    fixtures::TempDir dir;
    const auto wav = dir / "in.wav";
    const auto encoded = dir / "out.mp3";
    mpegtest::WriteWav(wav, MakeSignal(c.signal, c.inputRate, c.channels, 2.0), c.inputRate, c.channels);
    std::string command = std::string(c.encoder) + " " + c.options + " '" + wav.string() + "' '" + encoded.string() +
                          "' >/dev/null 2>&1";
    // The shell returns the encoder's exit status, so a failed encoding stops here instead of
    // showing up as a decoder error.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    MappedFileReader reader;
    ASSERT_TRUE(reader.Open(encoded.c_str()));
    EXPECT_EQ(reader.SampleRate(), c.expectedRate);
    EXPECT_EQ(reader.Decoder().Layer(), c.layer);
    std::vector<int16_t> ours;
    std::vector<int16_t> chunk(4096);
    // Read takes and returns bytes: 8192 fills the 4096 samples of the chunk, and n / 2 of them
    // are kept.
    for (int32_t n; (n = reader.Read(chunk.data(), 8192)) > 0;) {
        ours.insert(ours.end(), chunk.begin(), chunk.begin() + n / 2);
    }

    long rate = 0;
    int channels = 0;
    const std::vector<int16_t> reference = DecodeWithMpg123(encoded, rate, channels);
    ASSERT_EQ(rate, c.expectedRate);
    // Compared with the reader, not with the case, so that both decoders agree on the layout
    // before the interleaved samples are lined up.
    ASSERT_EQ(channels, reader.ChannelCount());
    static constexpr int32_t kDrop[3] = {545, 481, 1105};
    const auto d = mpegtest::Compare(ours, reference, size_t(kDrop[c.layer - 1] * channels));
    std::printf("[ reference ] %s: RMS %.3f LSB, max %d LSB over %zu samples\n", c.name, d.rms, d.max, d.compared);
    // At least one second of the two must overlap, or the RMS below would rest on too little.
    EXPECT_GT(d.compared, size_t(c.expectedRate) * size_t(channels));
    EXPECT_LT(d.rms, mpegtest::kLimitedAccuracyLsb);
#endif
}

// The -t option keeps lame from writing its info frame, so the stream starts with audio. The names
// hold only letters and digits and can be used as test names unchanged. Without libmpg123 the
// cases still exist and are reported as skipped.
INSTANTIATE_TEST_SUITE_P(
    EncodedAtTestTime, MpegReference,
    ::testing::Values(
        ReferenceCase{"Mpeg1Stereo", "lame", "-t --quiet -m s -b 128 --resample 44.1", 44100, 2, Signal::Tones, 44100, 3},
        ReferenceCase{"Mpeg1JointStereo", "lame", "-t --quiet -m j -b 96 --resample 44.1", 44100, 2, Signal::Tones, 44100, 3},
        ReferenceCase{"Mpeg1Mono48k", "lame", "-t --quiet -m m -b 64 --resample 48", 48000, 1, Signal::Tones, 48000, 3},
        ReferenceCase{"Mpeg1ShortBlocks", "lame", "-t --quiet -m s -b 160 --resample 44.1", 44100, 2, Signal::Bursts, 44100, 3},
        ReferenceCase{"LsfJointStereo", "lame", "-t --quiet -m j -b 64 --resample 22.05", 22050, 2, Signal::Tones, 22050, 3},
        ReferenceCase{"LsfMono16k", "lame", "-t --quiet -m m -b 32 --resample 16", 16000, 1, Signal::Bursts, 16000, 3},
        ReferenceCase{"Layer2Stereo", "twolame", "--quiet -m s -b 192", 44100, 2, Signal::Tones, 44100, 2},
        ReferenceCase{"Layer2JointStereo32k", "twolame", "--quiet -m j -b 64", 32000, 2, Signal::Bursts, 32000, 2},
        ReferenceCase{"Layer2MonoLsf", "twolame", "--quiet -m m -b 48", 24000, 1, Signal::Tones, 24000, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
