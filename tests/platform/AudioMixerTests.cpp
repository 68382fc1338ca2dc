/*
 * Checks the software audio mixer through a headless device, where time moves by Advance calls
 * instead of real playback, so positions and samples can be compared exactly. A typical test
 * creates a voice, fills its ring buffer through Lock and Unlock, starts it, advances the device
 * by a number of frames, then reads the cursors, the status or the captured mix. The capture is
 * interleaved 16-bit stereo. The last test replaces the process-wide device factory and has to put
 * it back.
 */
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using platform::AudioFormat;
using platform::AudioSpans;
using platform::AudioVoice;

// Writes one constant value, so the peak of the mix shows the gain directly. Only the first span
// is written: a lock from offset 0 has nothing to wrap around. The length of 0 must yield the
// buffer's contents and not an empty span, or the peaks expected below would be 0.
void Fill(AudioVoice& voice, int16_t value)
{
    AudioSpans spans;
    ASSERT_TRUE(voice.Lock(0, 0, spans));
    auto* samples = reinterpret_cast<int16_t*>(spans.first);
    std::fill(samples, samples + spans.firstBytes / 2, value);
    voice.Unlock(spans);
}

// Start and step pick the channel in the interleaved mix: (0, 2) is left, (1, 2) is right and (0,
// 1) is both. No samples give 0.
int16_t MaxAbs(const std::vector<int16_t>& samples, size_t from, size_t step)
{
    int16_t best = 0;
    for (size_t i = from; i < samples.size(); i += step)
        best = std::max<int16_t>(best, static_cast<int16_t>(std::abs(samples[i])));
    return best;
}

TEST(AudioMixer, SettersReadBackExactlyAndRefuseOutOfRange)
{
    auto device = platform::CreateHeadlessAudioDevice();
    auto voice = device->CreateVoice({22048, 1}, 65536);
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->SetVolume(-1234));
    EXPECT_FALSE(voice->SetVolume(1));
    EXPECT_FALSE(voice->SetVolume(-10001));
    // The two refused calls must leave the last accepted value in place, not clamp it to the
    // limit.
    EXPECT_EQ(voice->GetVolume(), -1234);
    EXPECT_TRUE(voice->SetPan(-2500));
    EXPECT_FALSE(voice->SetPan(10001));
    EXPECT_EQ(voice->GetPan(), -2500);
    EXPECT_TRUE(voice->SetFrequency(19182));
    EXPECT_FALSE(voice->SetFrequency(50));
    EXPECT_EQ(voice->GetFrequency(), 19182u);
    // Zero is accepted although 50 is too low, and it reads back as 0, not as the voice's creation
    // rate.
    EXPECT_TRUE(voice->SetFrequency(0));
    EXPECT_EQ(voice->GetFrequency(), 0u);
    // Odd sizes and bad formats are refused.
    EXPECT_FALSE(device->CreateVoice({22048, 2}, 65534));
    EXPECT_FALSE(device->CreateVoice({22048, 3}, 65536));
    EXPECT_FALSE(device->CreateVoice({22048, 1}, 0));
}

TEST(AudioMixer, LockAcrossTheEndOfTheRingGivesTwoSpans)
{
    auto device = platform::CreateHeadlessAudioDevice();
    auto voice = device->CreateVoice({22048, 1}, 1000);
    AudioSpans spans;
    ASSERT_TRUE(voice->Lock(900, 300, spans));
    // 900 + 300 runs 200 bytes past the 1000-byte ring: 100 bytes lie before the end and 200 at
    // its start.
    EXPECT_EQ(spans.firstBytes, 100u);
    EXPECT_EQ(spans.secondBytes, 200u);
    EXPECT_NE(spans.second, nullptr);
    ASSERT_TRUE(voice->Lock(1100, 100, spans)); // offsets wrap
    EXPECT_EQ(spans.firstBytes, 100u);
    EXPECT_EQ(spans.second, nullptr);
}

TEST(AudioMixer, VoiceIsResampledToTheDeviceRateAndWrapsOrStops)
{
    auto device = platform::CreateHeadlessAudioDevice(44100);
    auto looping = device->CreateVoice({22050, 1}, 22050 * 2); // one second
    auto once = device->CreateVoice({22050, 1}, 22050); // half a second
    Fill(*looping, 100);
    Fill(*once, 100);
    looping->Play(true);
    once->Play(false);
    device->Advance(44100 * 3 / 4); // three quarters of a second
    uint32_t play = 0, write = 0;
    looping->GetCursors(play, write);
    // 33075 device frames at half the rate are 16537.5 voice frames; the cursor counts whole
    // frames of 2 bytes, so 33074.
    EXPECT_EQ(play, 22050u * 3 / 4 * 2);
    EXPECT_GT(write, play);
    EXPECT_EQ(looping->Status(), platform::kAudioStatusPlaying | platform::kAudioStatusLooping);
    EXPECT_EQ(once->Status(), 0u);
    device->Advance(44100 / 2);
    looping->GetCursors(play, write);
    // The half frame left over still counts: 16537.5 + 11025 - 22050 = 5512.5, which reads as 5512
    // frames or 11024 bytes.
    EXPECT_EQ(play, 22050u / 4 * 2); // went round
    // Doubling the frequency doubles the speed.
    looping->SetPlayCursor(0);
    looping->SetFrequency(44100);
    device->Advance(1000);
    looping->GetCursors(play, write);
    EXPECT_EQ(play, 2000u);
}

TEST(AudioMixer, GainsPanAndClipping)
{
    auto device = platform::CreateHeadlessAudioDevice();
    auto a = device->CreateVoice({44100, 1}, 8820);
    Fill(*a, 10000);
    a->SetPan(2000); // left 20 dB down
    a->Play(true);
    device->Advance(441);
    // Taking the capture must also empty it, otherwise the clipped samples further down would
    // still be there when the last peak is expected to be 10000.
    auto mix = device->TakeCapture();
    EXPECT_EQ(MaxAbs(mix, 1, 2), 10000);
    EXPECT_EQ(MaxAbs(mix, 0, 2), 1000);

    a->SetPan(0);
    // Volume is in hundredths of a decibel: -600 is -6 dB, a factor of 10^(-6/20) = 0.5012, so
    // 10000 becomes about 5012. The tolerance of 2 allows for rounding.
    a->SetVolume(-600); // about half
    device->Advance(441);
    mix = device->TakeCapture();
    EXPECT_NEAR(MaxAbs(mix, 0, 2), 5012, 2);

    a->SetVolume(0);
    auto b = device->CreateVoice({44100, 2}, 8820);
    Fill(*b, 30000);
    b->Play(true);
    device->Advance(441);
    mix = device->TakeCapture();
    // 10000 + 30000 = 40000 does not fit in 16 bits; the sum must stop at 32767, since wrapping
    // would turn it into -25536.
    EXPECT_EQ(*std::max_element(mix.begin(), mix.end()), 32767);
    b.reset(); // a released voice leaves the mix at once
    device->Advance(441);
    mix = device->TakeCapture();
    EXPECT_EQ(MaxAbs(mix, 0, 1), 10000);
}

// Counts the frames it is asked for and writes a constant to both channels, hence two samples per
// frame.
class CountingStream : public platform::AudioStream {
public:
    void Render(int16_t* out, uint32_t frames) override
    {
        rendered += frames;
        for (uint32_t i = 0; i < frames * 2; ++i)
            out[i] = 7;
    }
    uint64_t rendered = 0;
};

TEST(AudioMixer, StreamsArePulledForExactlyTheFramesMixed)
{
    auto device = platform::CreateHeadlessAudioDevice();
    CountingStream stream;
    device->AttachStream(&stream);
    device->AttachStream(&stream);
    device->AdvanceMilliseconds(10);
    device->AdvanceMilliseconds(10);
    device->AdvanceMilliseconds(5);
    // The three steps give 441, 441 and 220.5 frames. A stream attached twice would have counted
    // 2204.
    EXPECT_EQ(stream.rendered, 1102u); // 25 ms of 44,100 with the fraction carried
    EXPECT_EQ(device->FramesMixed(), 1102u);
    auto mix = device->TakeCapture();
    EXPECT_EQ(mix.front(), 7); // attached once, not twice
    // Detaching also matters for lifetime: the stream is declared after the device and so is
    // destroyed first.
    device->DetachStream(&stream);
    device->Advance(100);
    EXPECT_EQ(stream.rendered, 1102u);
}

TEST(AudioMixer, LostVoicesRefuseUntilRestored)
{
    auto device = platform::CreateHeadlessAudioDevice();
    auto voice = device->CreateVoice({22048, 1}, 1024);
    device->LoseVoices();
    AudioSpans spans;
    EXPECT_EQ(voice->Status(), platform::kAudioStatusLost);
    EXPECT_FALSE(voice->Lock(0, 0, spans));
    EXPECT_FALSE(voice->Play(true));
    EXPECT_TRUE(voice->Restore());
    EXPECT_TRUE(voice->Play(true));
}

TEST(AudioMixer, NullBackendOpensNoDevice)
{
    platform::SetAudioDeviceFactory(nullptr);
    EXPECT_EQ(platform::OpenAudioDevice(), nullptr);
    platform::HeadlessAudioDevice* opened = nullptr;
    platform::UseHeadlessAudio([&](platform::HeadlessAudioDevice* d) { opened = d; });
    auto device = platform::OpenAudioDevice();
    EXPECT_EQ(device.get(), opened);
    // The installed callback refers to the local variable above, so it must not outlive this test.
    platform::SetAudioDeviceFactory(nullptr);
}

} // namespace
