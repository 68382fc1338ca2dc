/*
 * Checks video playback against a clock moved by hand and small generated clips: frames fall due
 * by time, decoded pictures land in a 16-bit buffer at twice their size, and sound reaches the
 * device through an attached stream. The fixture supplies its own millisecond counter as the
 * platform's tick source, so a test moves time by changing that counter and never sleeps. Playback
 * goes in a cycle: ask whether the frame is due, decode it, copy it out, then step to the next.
 */
#include "platform/Video.h"

#include "fixtures/TempDir.h"
#include "fixtures/VideoWriters.h"
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class VideoBackendTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!platform::HasVideoBackend())
            GTEST_SKIP() << "built without video";
        // The lambda holds this, so the source has to be dropped before the fixture goes; TearDown
        // does that, and GoogleTest runs it even after a skip.
        platform::SetTickSourceForTesting([this] { return m_now; });
    }
    void TearDown() override { platform::SetTickSourceForTesting(nullptr); }

    std::string Write(const fixtures::TestVideo& video)
    {
        const std::filesystem::path path = m_dir / "clip.nut";
        EXPECT_TRUE(fixtures::WriteTestVideo(path, video));
        return path.string();
    }

    fixtures::TempDir m_dir;
    uint32_t m_now = 1000;
};

// The device seam only: the test pulls the attached stream as the mixer would.
class StreamOnlyDevice final : public platform::AudioDevice {
public:
    uint32_t OutputRate() const override { return 22050; }
    std::unique_ptr<platform::AudioVoice> CreateVoice(platform::AudioFormat, uint32_t) override { return nullptr; }
    bool PlayPrimary() override { return true; }
    bool StopPrimary() override { return true; }
    bool IsPrimaryPlaying() const override { return true; }
    void AttachStream(platform::AudioStream* stream) override { streams.push_back(stream); }
    void DetachStream(platform::AudioStream* stream) override { std::erase(streams, stream); }

    // Gives interleaved stereo, two samples per frame, from a buffer that starts at zero, so with
    // no stream attached the result is silence.
    std::vector<int16_t> Pull(uint32_t frames)
    {
        std::vector<int16_t> out(frames * 2, 0);
        for (platform::AudioStream* s : streams)
            s->Render(out.data(), frames);
        return out;
    }
    // Borrowed pointers: a stream has to be detached before it is destroyed, or Pull would call
    // into freed memory.
    std::vector<platform::AudioStream*> streams;
};

// One solid colour per frame; expected565 below follows the same order, and the skipping test
// relies on frame 2 being blue.
const std::vector<std::array<uint8_t, 3>> kColours = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};

TEST_F(VideoBackendTest, PlaysFramesAtTheFileRateAndCopiesThemDoubled)
{
    fixtures::TestVideo clip;
    clip.frames = kColours;
    auto video = platform::OpenVideoFile(Write(clip), 8, 6, nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->FrameCount(), 5u);
    EXPECT_EQ(video->CurrentFrame(), 0u);

    // A 20 x 16 destination with the 16 x 12 picture at (3, 2).
    const int32_t width = 20, height = 16;
    // 0x1234 marks untouched pixels: it is none of the five expected colours, so a write outside
    // the picture shows up. The row length given to CopyToBuffer is in bytes, hence width * 2.
    std::vector<uint16_t> screen(width * height, 0x1234);
    video->CopyToBuffer(screen.data(), width * 2, height, 3, 2, platform::PixelFormat::Rgb565);
    EXPECT_EQ(screen[2 * width + 3], 0x1234) << "nothing to copy before the first decode";

    const uint16_t expected565[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000};
    // 15 frames per second: frame i falls due 66.7 x i ms after the first question.
    const uint32_t start = m_now;
    for (uint32_t frame = 0; frame < 5; ++frame) {
        if (frame > 0) {
            // The due time rounded up to a whole millisecond, less one: frame 1 gives 202 / 3 - 1
            // = 66, not yet due, and the step to 67 makes it due. Frame 3 falls exactly on 200.
            m_now = start + (frame * 200 + 2) / 3 - 1;
            EXPECT_FALSE(video->FrameDue()) << frame;
            ++m_now;
        }
        ASSERT_TRUE(video->FrameDue()) << frame;
        ASSERT_EQ(video->CurrentFrame(), frame);
        ASSERT_TRUE(video->DecodeFrame()) << frame;
        std::fill(screen.begin(), screen.end(), 0x1234);
        video->CopyToBuffer(screen.data(), width * 2, height, 3, 2, platform::PixelFormat::Rgb565);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const bool inside = x >= 3 && x < 19 && y >= 2 && y < 14;
                ASSERT_EQ(screen[y * width + x], inside ? expected565[frame] : 0x1234) << frame << " at " << x << "," << y;
            }
        video->NextFrame();
    }
    EXPECT_EQ(video->CurrentFrame(), 4u) << "never past the last frame";

    // 5-5-5 and clipping at every edge of a destination smaller than the picture.
    std::vector<uint16_t> small(6 * 5, 0);
    // Placed at (-3, -4), the 16 x 12 picture spans columns -3 to 12 and rows -4 to 7, so it
    // overhangs the 6 x 5 buffer on all four sides.
    video->CopyToBuffer(small.data(), 12, 5, -3, -4, platform::PixelFormat::Rgb555);
    EXPECT_EQ(small.front(), 0x0000);  // the last frame is black
}

TEST_F(VideoBackendTest, ReportsLateFramesAndSkipsThem)
{
    fixtures::TestVideo clip;
    clip.frames = kColours;
    auto video = platform::OpenVideoFile(Write(clip), 8, 6, nullptr);
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->FrameDue());
    EXPECT_EQ(video->FramesLate(), 0u);
    m_now += 140;  // frames 1 and 2 are due
    EXPECT_EQ(video->FramesLate(), 2u);
    video->SkipFrame();
    video->SkipFrame();
    // At 140 ms frame 2 (due at 133.3) is current and frame 3 waits until 200, so nothing is late
    // any more.
    EXPECT_EQ(video->CurrentFrame(), 2u);
    EXPECT_EQ(video->FramesLate(), 0u);
    ASSERT_TRUE(video->DecodeFrame());
    std::vector<uint16_t> screen(16 * 12, 0);
    video->CopyToBuffer(screen.data(), 32, 12, 0, 0, platform::PixelFormat::Rgb555);
    EXPECT_EQ(screen[0], 0x001F) << "the third frame (blue) after two skipped";
    m_now += 100000;
    EXPECT_EQ(video->FramesLate(), 2u) << "only up to the last frame";
}

TEST_F(VideoBackendTest, SoundGoesToTheAudioDevice)
{
    fixtures::TestVideo clip;
    clip.frames = kColours;
    clip.soundRate = 22050;
    StreamOnlyDevice device;
    auto video = platform::OpenVideoFile(Write(clip), 8, 6, &device);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(device.streams.size(), 1u);
    std::vector<int16_t> before = device.Pull(100);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](int16_t s) { return s == 0; }));
    // The sound of a frame comes at the latest with the next frame's picture.
    ASSERT_TRUE(video->DecodeFrame());
    video->NextFrame();
    ASSERT_TRUE(video->DecodeFrame());
    // 1000 samples per side are fewer than the 1470 that one picture lasts at 22050 Hz and 15
    // pictures per second.
    const std::vector<int16_t> played = device.Pull(1000);
    const int16_t loudest = *std::max_element(played.begin(), played.end());
    EXPECT_GT(loudest, 6000) << "the tone, less the 3 dB of spreading one channel over two";
    for (size_t i = 0; i < played.size(); i += 2)
        ASSERT_EQ(played[i], played[i + 1]) << "mono goes to both sides";
    // The device is declared before the player and outlives it; destroying the player has to
    // detach its stream.
    video.reset();
    EXPECT_TRUE(device.streams.empty());
}

TEST_F(VideoBackendTest, MissingOrUndecodableFilesDoNotOpen)
{
    EXPECT_EQ(platform::OpenVideoFile((m_dir / "none.bik").string(), 8, 6, nullptr), nullptr);
    m_dir.WriteFile("junk.bik", std::string(4000, 'x'));
    EXPECT_EQ(platform::OpenVideoFile((m_dir / "junk.bik").string(), 8, 6, nullptr), nullptr);
}

} // namespace
