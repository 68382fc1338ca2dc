#include "core/MulFiles.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Random.h"
#include "fixtures/AudioWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/MulWriters.h"
#include "media/Sound.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr int32_t kShort = 1;    // 0.1 s of a constant level
constexpr int32_t kLong = 2;     // 3 s
constexpr int32_t kLongB = 3;    // 3 s
constexpr int32_t kHeaderOnly = 4;
constexpr int32_t kOutside = 5;  // index entry reaching past the end of "sound.mul"
constexpr int32_t kLevel = 8000;

// A client folder with a few sounds, the data-file table open and a headless audio device.
class SoundTest : public testing::Test, public AudioWorldSource {
protected:
    void SetUp() override
    {
        auto backend = platform::CreateHeadlessBackend();
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        ResetOptionTablesForTesting();
        using fixtures::SoundRecord;
        fixtures::WriteSoundFiles(m_folder.Path(), 1386,
                                  {{kShort, SoundRecord(fixtures::ConstantSamples(2205, kLevel))},
                                   {kLong, SoundRecord(fixtures::ConstantSamples(66144, kLevel))},
                                   {kLongB, SoundRecord(fixtures::ConstantSamples(66144, kLevel))},
                                   {kHeaderOnly, SoundRecord({})}});
        // Entry 5 points past the end of the data file.
        std::vector<uint8_t> index = ReadAll("soundidx.mul");
        const int32_t outside[3] = {1, 1 << 20, 0};
        std::memcpy(index.data() + kOutside * 12, outside, sizeof outside);
        fixtures::WriteFileBytes(m_folder / "soundidx.mul", std::string(index.begin(), index.end()));
        fixtures::WriteDemoDataFiles(m_folder.Path());
        PrepareDataFileTable();
        OpenMulFiles();
        platform::UseHeadlessAudio([this](platform::HeadlessAudioDevice* d) { m_device = d; });
        SetAudioWorldSource(this);
        RandomSeed(1);
    }

    void TearDown() override
    {
        ShutdownSound();
        platform::SetAudioDeviceFactory(nullptr);
        SetAudioWorldSource(nullptr);
        CloseDataFileTable();
        SetProgramEnding(false);
        platform::SetBackend(nullptr);
    }

    std::vector<uint8_t> ReadAll(const char* name)
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void Start(bool enabled = true, int32_t volume = 255)
    {
        SetBoolOption(u"Sound", enabled);
        SetIntOption(u"SoundVol", volume);
        InitSoundState();
        InitDirectSound();
    }

    // Advances the device in steps of the game tick, servicing the channels after each.
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 76) {
            m_device->AdvanceMilliseconds(76);
            UpdateSoundFades();
        }
    }

    int32_t Volume(int32_t channel) { return GetSoundChannelVoice(channel)->GetVolume(); }

    fixtures::ClientFolder m_folder;
    platform::HeadlessBackend* m_backend = nullptr;
    platform::HeadlessAudioDevice* m_device = nullptr;
    AudioWorldState world{true, 1000, 1000, false, 0};
    // The world the sounds and the music hear: the test moves it.
    AudioWorldState GetState() override { return world; }
};

struct LevelCase {
    int32_t level;
    int32_t effectsVolume;
    int32_t volume;
};

TEST(SoundRules, LevelRuleOnTheDefinedExamples)
{
    const LevelCase cases[] = {
        {0, 255, 0},          // full volume, full level
        {0, 0, -2500},        // effects volume 0 plays at the floor
        {-1200, 0, -2500},
        {-2500, 100, -2500},  // the floor whatever the effects volume
        {-2500, 255, -2500},
        {0, 128, -1245},      // L = 0 gives -2500 x (1 - s)
        {-1250, 255, -1250},  // s = 1 gives the level itself
        {-2200, 255, -2200},
        {-1000, 255, -999},   // ... within the single-precision truncation
    };
    for (const LevelCase& c : cases)
        EXPECT_EQ(SoundVolumeForLevel(c.level, c.effectsVolume), c.volume) << c.level << " at " << c.effectsVolume;
}

TEST(SoundRules, PlacementFromThePlayer)
{
    struct Case {
        int16_t dx, dy;
        bool reverse;
        int32_t level, pan;
    } cases[] = {
        {0, 0, false, 0, 0},          // at the player's tile
        {9, 9, false, -1250, 0},      // 9 tiles straight down the screen
        {18, 0, false, -2500, 1250},  // 18 tiles: the floor
        {40, 40, false, -2500, 0},
        {5, -5, false, -694, 694},    // 10 columns to the right
        {5, -5, true, -694, -694},    // ... with the speakers reversed
        {-30, 30, false, -2500, -2500}, // fully left from 36 columns on
    };
    for (const Case& c : cases) {
        SoundPlacement p = PlaceSound(static_cast<int16_t>(100 + c.dx), static_cast<int16_t>(100 + c.dy), 100, 100, 1.0f,
                                      c.reverse);
        EXPECT_EQ(p.level, c.level) << c.dx << "," << c.dy;
        EXPECT_EQ(p.pan, c.pan) << c.dx << "," << c.dy;
    }
}

// Inside a wrap area of 5120 x 4096 the short way across the edge counts; across the area's
// boundary a sound is as far as can be, whatever the cells between.
TEST(SoundRules, PlacementAcrossTheWrapArea)
{
    struct Case {
        int16_t x, y, px, py;
        int32_t level;
    } cases[] = {
        {5118, 100, 2, 100, -555},   // 4 cells the short way around
        {100, 4094, 100, 2, -555},
        {5119, 100, 5121, 100, -2500}, // two cells apart, one inside the area and one beyond
        {5200, 100, 5209, 100, -1250}, // both beyond: measured directly
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceSound(c.x, c.y, c.px, c.py, 1.0f, false, 5120, 4096).level, c.level) << c.x << "," << c.y;
    EXPECT_EQ(PlaceSound(5118, 100, 2, 100, 1.0f, false).level, -2500) << "no wrap area";
}

TEST_F(SoundTest, PitchPercentGivesARandomRateAroundTheChannelRate)
{
    Start();
    int32_t channel = PlaySoundEffect(kLong, 0, 0, 0, 1, 1);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(GetSoundChannelVoice(channel)->GetFrequency(), 22048u); // rand() % 1 is 0
    uint32_t low = 99999, high = 0;
    for (int i = 0; i < 200; ++i) {
        channel = PlaySoundEffect(kLong, 0, 0, 0, 14, 1);
        const uint32_t f = GetSoundChannelVoice(channel)->GetFrequency();
        low = std::min(low, f);
        high = std::max(high, f);
    }
    EXPECT_GE(low, 22048u - 2866u);
    EXPECT_LE(high, 22048u + 2866u);
    EXPECT_LT(low, 22048u - 1500u);
    EXPECT_GT(high, 22048u + 1500u);
    EXPECT_EQ(GetSoundChannelVoice(PlaySoundEffect(kShort, 0, 0, 0, 0, 1))->GetFrequency(), 0u);
}

TEST_F(SoundTest, SameSoundWithoutForceKeepsItsChannelWithForceTakesAnother)
{
    Start();
    const int32_t first = PlaySoundEffect(kLong, 0, 0, 0, 0, 0);
    EXPECT_EQ(first, 0);
    Run(300);
    uint32_t before = 0, write = 0;
    GetSoundChannelVoice(first)->GetCursors(before, write);
    EXPECT_EQ(PlaySoundEffect(kLong, 0, -2000, 0, 0, 0), first);
    EXPECT_EQ(Volume(first), 0); // not restarted, not changed
    EXPECT_EQ(PlaySoundEffect(kLong, 0, 0, 0, 0, 1), 1);
    EXPECT_EQ(GetSoundChannelId(1), kLong);
}

TEST_F(SoundTest, SoundHoldsItsChannelUntilARingOfSilenceFollowedIt)
{
    Start();
    const int32_t channel = PlaySoundEffect(kShort, 0, 0, 0, 0, 0);
    // The ring is written a whole length ahead, so the silence after the 0.1 s sound is counted
    // from the start; the channel frees once the end has played.
    Run(76);
    EXPECT_EQ(GetSoundChannelId(channel), kShort);
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 0), channel);
    Run(300);
    EXPECT_EQ(GetSoundChannelId(channel), kNoSound);
    EXPECT_EQ(GetSoundChannelVoice(channel)->GetFrequency(), 0u);
    // A looping sound never frees its channel.
    const int32_t looping = PlaySoundEffect(kShort, 0, 0, 1, 0, 0);
    Run(2000);
    EXPECT_EQ(GetSoundChannelId(looping), kShort);
}

TEST_F(SoundTest, NinthSoundReplacesTheQuietestChannelButNeverTheBackgroundSound)
{
    Start();
    SetRepeatingSound(kLongB); // channel 0, at the floor: the quietest of all
    ASSERT_EQ(GetRepeatingSoundState().currentChannel, 0);
    const int32_t levels[] = {0, -1000, 0, -1000, 0, 0, 0};
    for (int32_t level : levels)
        ASSERT_GE(PlaySoundEffect(kLong, 0, level, 0, 0, 1), 1);
    // Channels 2 and 4 are the quietest; the higher-numbered wins.
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 1), 4);
    EXPECT_EQ(GetSoundChannelId(4), kShort);
    EXPECT_EQ(GetSoundChannelId(0), kLongB);
    // Among equals, the highest-numbered channel.
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 1), 2);
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 1), 7);
}

TEST_F(SoundTest, RepeatingSoundCrossFadesAndReturns)
{
    Start();
    SetRepeatingSound(kLong);
    RepeatingSoundState r = GetRepeatingSoundState();
    EXPECT_EQ(r.currentId, kLong);
    EXPECT_EQ(r.currentLevel, -2500);
    const int32_t a = r.currentChannel;
    for (int i = 0; i < 5; ++i)
        UpdateSoundFades();
    EXPECT_EQ(GetRepeatingSoundState().currentLevel, -2400);

    SetRepeatingSound(kLongB);
    for (int i = 0; i < 3; ++i)
        UpdateSoundFades();
    r = GetRepeatingSoundState();
    EXPECT_EQ(r.fadingId, kLong);
    EXPECT_EQ(r.fadingChannel, a);
    EXPECT_EQ(r.fadingLevel, -2460);
    EXPECT_EQ(r.currentLevel, -2440);
    const int32_t b = r.currentChannel;
    EXPECT_NE(a, b);

    // A again while it still fades out: it fades in from where it is, B fades out.
    SetRepeatingSound(kLong);
    UpdateSoundFades();
    r = GetRepeatingSoundState();
    EXPECT_EQ(r.currentId, kLong);
    EXPECT_EQ(r.currentChannel, a);
    EXPECT_EQ(r.currentLevel, -2440);
    EXPECT_EQ(r.fadingId, kLongB);
    EXPECT_EQ(r.fadingLevel, -2460);
    EXPECT_EQ(Volume(a), SoundVolumeForLevel(-2440, 255));

    // The fading one stops at the floor and frees its channel; the current one stops at -2200.
    for (int i = 0; i < 40; ++i)
        UpdateSoundFades();
    r = GetRepeatingSoundState();
    EXPECT_EQ(r.fadingChannel, -1);
    EXPECT_EQ(r.fadingLevel, -10000);
    EXPECT_EQ(GetSoundChannelId(b), kNoSound);
    EXPECT_EQ(r.currentLevel, -2200);

    SetRepeatingSound(0);
    r = GetRepeatingSoundState();
    EXPECT_EQ(r.currentChannel, -1);
    EXPECT_EQ(r.fadingChannel, a);
}

TEST_F(SoundTest, VolumeChangesRescaleFromTheRequestedLevel)
{
    Start();
    const int32_t channel = PlaySoundEffect(kLong, 0, -1000, 0, 0, 0);
    EXPECT_EQ(Volume(channel), -999);
    SetSoundVolume(128);
    EXPECT_EQ(Volume(channel), SoundVolumeForLevel(-1000, 128));
    SetSoundVolume(128);
    SetSoundVolume(255);
    // Back where it was: repeated changes do not fade the sound further.
    EXPECT_EQ(Volume(channel), -999);
}

TEST_F(SoundTest, DisableStopsEverythingAndEnableResumes)
{
    Start();
    const int32_t channel = PlaySoundEffect(kLong, 0, 0, 0, 0, 0);
    SetRepeatingSound(kLongB);
    SetSoundEnabled(false);
    EXPECT_FALSE(m_device->IsPrimaryPlaying());
    EXPECT_EQ(GetSoundChannelVoice(channel)->Status() & platform::kAudioStatusPlaying, 0u);
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(GetRepeatingSoundState().currentLevel, -2500);
    m_device->TakeCapture();
    m_device->AdvanceMilliseconds(100);
    auto mix = m_device->TakeCapture();
    EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](int16_t s) { return s == 0; }));

    SetSoundEnabled(true);
    EXPECT_TRUE(m_device->IsPrimaryPlaying());
    UpdateSoundFades();
    EXPECT_NE(GetSoundChannelVoice(channel)->Status() & platform::kAudioStatusPlaying, 0u);
    EXPECT_EQ(GetSoundChannelId(channel), kLong);
}

TEST_F(SoundTest, SoundOffAtStartUpLeavesThePrimaryStopped)
{
    Start(false);
    EXPECT_FALSE(m_device->IsPrimaryPlaying());
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 0), -1);
    SetSoundEnabled(true);
    EXPECT_TRUE(m_device->IsPrimaryPlaying());
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 0), 0);
}

TEST_F(SoundTest, RequestsWithoutDataChangeNothing)
{
    Start();
    SetRepeatingSound(kLong);
    const RepeatingSoundState before = GetRepeatingSoundState();
    for (int32_t id : {-1, 1386, kHeaderOnly, kOutside, 100 /* absent */})
        EXPECT_EQ(PlaySoundEffect(id, 0, 0, 0, 0, 1), -1) << id;
    for (int32_t i = 1; i < kSoundChannelCount; ++i)
        EXPECT_EQ(GetSoundChannelId(i), kNoSound);
    EXPECT_EQ(GetRepeatingSoundState().currentChannel, before.currentChannel);
}

TEST_F(SoundTest, PositionedSoundWithoutPlayerPlaysUnpositioned)
{
    Start();
    world = {true, 100, 100, false, 0};
    int32_t channel = PlaySoundAt(kLong, 105, 95, 1.0f, 0, 0, 1);
    EXPECT_EQ(GetSoundChannelVoice(channel)->GetPan(), 694);
    EXPECT_EQ(GetSoundChannelVoice(channel)->GetVolume(), SoundVolumeForLevel(-694, 255));
    SetBoolOption(u"ReverseSpeakers$", true);
    channel = PlaySoundAt(kLong, 105, 95, 1.0f, 0, 0, 1);
    EXPECT_EQ(GetSoundChannelVoice(channel)->GetPan(), -694);
    world.hasPlayer = false;
    channel = PlaySoundAt(kLong, 105, 95, 1.0f, 0, 0, 1);
    EXPECT_EQ(GetSoundChannelVoice(channel)->GetPan(), 0);
    EXPECT_EQ(GetSoundChannelVoice(channel)->GetVolume(), 0);
}

TEST_F(SoundTest, CapturedMixHoldsTheSoundAtItsLevelAndPan)
{
    Start();
    m_device->TakeCapture();
    PlaySoundEffect(kLong, -2000, 0, 0, 0, 0); // right 20 dB down
    Run(228);
    auto mix = m_device->TakeCapture();
    // After the write cursor's lead the constant level sounds, at double the channel rate.
    size_t firstLoud = 0;
    while (firstLoud < mix.size() && mix[firstLoud] == 0)
        ++firstLoud;
    ASSERT_LT(firstLoud, mix.size());
    EXPECT_LT(firstLoud / 2, 44100u * 20 / 1000); // within 20 ms
    EXPECT_EQ(mix[mix.size() - 2], kLevel);
    EXPECT_EQ(mix[mix.size() - 1], kLevel / 10);
}

TEST_F(SoundTest, NoDeviceIsSilentWithoutABox)
{
    platform::SetAudioDeviceFactory(nullptr);
    Start();
    EXPECT_EQ(GetSoundDevice(), nullptr);
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 0), -1);
    SetRepeatingSound(kLong);
    UpdateSoundFades();
    SetSoundVolume(10);
    SetSoundEnabled(false);
    SetSoundEnabled(true);
    EXPECT_TRUE(m_backend->MessageBoxes().empty());
}

TEST_F(SoundTest, DeviceFailuresShowTheirBoxes)
{
    platform::SetAudioDeviceFactory([] {
        auto device = platform::CreateHeadlessAudioDevice();
        device->FailVoiceCreation(true);
        device->FailPrimary(true);
        return std::unique_ptr<platform::AudioDevice>(std::move(device));
    });
    Start();
    ASSERT_FALSE(m_backend->MessageBoxes().empty());
    EXPECT_EQ(m_backend->MessageBoxes().front().text, "Failed to create sound buffer ");
    EXPECT_EQ(m_backend->MessageBoxes().front().caption, "DirectSound Error");
    EXPECT_EQ(m_backend->MessageBoxes().back().text, "Failed to start playing primary buffer ");
    // Channels without a voice are never used.
    EXPECT_EQ(PlaySoundEffect(kShort, 0, 0, 0, 0, 0), -1);
    UpdateSoundFades();
}

TEST_F(SoundTest, LostVoiceIsRestoredAndItsChannelFreed)
{
    Start();
    const int32_t channel = PlaySoundEffect(kLong, 0, 0, 1, 0, 0);
    m_device->LoseVoices();
    UpdateSoundFades();
    EXPECT_EQ(GetSoundChannelId(channel), kNoSound);
    EXPECT_EQ(PlaySoundEffect(kLong, 0, 0, 1, 0, 0), channel);
}

} // namespace
