// The MP3 stream reader and the digital-music player on the headless audio device.
#include "media/mpeg/MpegTestSupport.h"

#include "core/Random.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/MpegWriters.h"
#include "fixtures/TempDir.h"
#include "core/Session.h"
#include "media/DigitalMusicPlayer.h"
#include "media/Mp3StreamReader.h"
#include "platform/Audio.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

std::string Bytes(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

const std::vector<int32_t> kNotes = {20, 31, 44};

// --- Stream reader

TEST(Mp3StreamReader, FindsTheFirstFrameBehindLeadingBytesAndTags)
{
    fixtures::TempDir dir;
    const std::string mp3 = Bytes(fixtures::MelodyMp3(kNotes, 2, false));
    // An ID3v2 tag whose body holds 0xFF bytes, then three stray bytes.
    std::string tag = std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\xFF');
    struct Case {
        std::string prefix;
        uint32_t skip;
    };
    for (const Case& c : {Case{"", 0}, Case{std::string(100, 'x'), 100}, Case{tag + "abc", 29}}) {
        dir.WriteFile("a.mp3", c.prefix + mp3);
        MappedFileReader reader;
        ASSERT_TRUE(reader.Open((dir / "a.mp3").c_str()));
        EXPECT_EQ(reader.Skip(), c.skip);
        EXPECT_EQ(reader.DataSize(), mp3.size());
        EXPECT_EQ(reader.SampleRate(), 44100);
    }
}

TEST(Mp3StreamReader, RefusesFilesWithoutAStream)
{
    fixtures::TempDir dir;
    dir.WriteFile("empty.mp3", "");
    dir.WriteFile("text.mp3", "no frames in here");
    dir.WriteFile("bad.mp3", std::string("\xFF\x00\x00\x00 more", 9));
    for (const char* name : {"empty.mp3", "text.mp3", "bad.mp3", "missing.mp3"}) {
        MappedFileReader reader;
        EXPECT_FALSE(reader.Open((dir / name).c_str())) << name;
        EXPECT_EQ(reader.SampleRate(), -1);
        char buffer[16];
        EXPECT_EQ(reader.Read(buffer, 16), 0);
    }
}

TEST(Mp3StreamReader, EndsWithZeroAndRewindsWithoutTheDrop)
{
    fixtures::TempDir dir;
    const auto mp3 = fixtures::MelodyMp3(kNotes, 2, true);
    dir.WriteFile("MUSIC/Song.MP3", Bytes(mp3));
    MappedFileReader reader;
    // Windows-style names find the file whatever the case.
    ASSERT_TRUE(reader.Open((dir.Path().string() + "\\music\\song.mp3").c_str()));
    reader.SetOption(1, 1);
    EXPECT_FALSE(reader.Loop());
    std::vector<uint8_t> buffer(1 << 20);
    const int32_t first = reader.Read(buffer.data(), int32_t(buffer.size()));
    EXPECT_EQ(first, 6 * 4608 - 4420);
    EXPECT_EQ(reader.Read(buffer.data(), 100), 0);
    reader.Rewind();
    EXPECT_EQ(reader.Read(buffer.data(), int32_t(buffer.size())), 6 * 4608);
}

// --- Configuration

TEST(DigitalMusicConfig, ParsesLinesAsTheFileFormatHasThem)
{
    const std::string longName(600, 'n');
    const DigitalMusicConfig config = ParseDigitalMusicConfig(
        "# comment 5 x\r\n"
        "12 a b,loop\r\n"
        "   13 c\n"
        "14\tname\r\n"          // a tab is no separator: number 14, no file
        "15\r\n"                // a number alone adds nothing
        "12   d\r\n"            // same number: appended
        "x e\r\n"               // not a number: 0
        "-3 f \t\x01\xE9\r\n"   // trailing blanks, controls and high bytes are cut
        "16 " + longName + "\n" // the rest of a long line is a line of its own
    );
    const DigitalMusicConfig expected = {
        {12, {"a", "b,loop", "d"}}, {13, {"c"}}, {0, {"e"}}, {-3, {"f"}}, {16, {longName.substr(0, 508)}}};
    EXPECT_EQ(config.size(), expected.size());
    for (const auto& [number, files] : expected) {
        ASSERT_TRUE(config.count(number)) << number;
        EXPECT_EQ(config.at(number), files) << number;
    }
    EXPECT_FALSE(config.count(14));
    EXPECT_FALSE(config.count(15));
}

TEST(DigitalMusicConfig, VolumeMapsToAttenuation)
{
    EXPECT_EQ(DigitalMusicAttenuation(0), -2500);
    EXPECT_EQ(DigitalMusicAttenuation(128), -1250);
    EXPECT_EQ(DigitalMusicAttenuation(255), -10);
}

// --- Player

class DigitalMusicPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetTickSourceForTesting([this] { return now.load(); });
        const std::string melody = Bytes(fixtures::MelodyMp3(kNotes, 4, true));
        m_folder.WriteFile("MUSIC/DIGITAL/a.mp3", melody);
        m_folder.WriteFile("MUSIC/DIGITAL/B.Mp3", melody);
        m_folder.WriteFile("MUSIC/DIGITAL/mono.mp3", Bytes(fixtures::MelodyMp3(kNotes, 4, false)));
        m_folder.WriteFile("MUSIC/DIGITAL/c.wav", melody);
        m_folder.WriteFile("MUSIC/DIGITAL/CONFIG.TXT", "0 mono\r\n12 a b,loop\r\n13 c.wav\r\n14 ..\\a\r\n");
        device = platform::CreateHeadlessAudioDevice();
        // The test steps the player itself, on its own clock.
        ASSERT_TRUE(CreateDigitalMusicPlayer(device.get(), false));
        player = GetDigitalMusicPlayer();
        player->SetVolume(255);
    }
    void TearDown() override
    {
        DestroyDigitalMusicPlayer();
        ResetEnabledFeatures();
        platform::SetTickSourceForTesting(nullptr);
    }
    // Plays `ms` of the device and runs a streaming step at the new clock.
    void Play(uint32_t ms)
    {
        now += ms;
        device->AdvanceMilliseconds(ms);
        player->Pump();
    }

    std::atomic<uint32_t> now{1000};
    fixtures::ClientFolder m_folder;
    std::unique_ptr<platform::HeadlessAudioDevice> device;
    DigitalMusicPlayer* player = nullptr;
};

TEST_F(DigitalMusicPlayerTest, NumbersOtherThanZeroNeedTheServerFeature)
{
    EXPECT_EQ(player->PlayNumber(12), nullptr);
    SetEnabledFeatures(0x0002); // bit 1: digital music
    EXPECT_NE(player->PlayNumber(12), nullptr);
    EXPECT_NE(player->PlayNumber(0), nullptr);
    EXPECT_EQ(player->PlayNumber(99), nullptr);
}

TEST_F(DigitalMusicPlayerTest, ExtensionsAndNamesAreChecked)
{
    SetEnabledFeatures(0x8000 | 0x08);
    EXPECT_EQ(player->PlayNumber(13), nullptr); // wav
    EXPECT_EQ(player->PlayNumber(14), nullptr); // not a plain file name
    EXPECT_NE(player->StartTrack("B.MP3", true), nullptr);
    EXPECT_NE(player->StartTrack("a", true), nullptr); // ".mp3" appended
    EXPECT_EQ(player->StartTrack("missing", true), nullptr);
}

TEST_F(DigitalMusicPlayerTest, NewTrackFadesInWhileTheOldOneFadesOut)
{
    MusicTrack* first = player->StartTrack("a,loop", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Voice()->GetVolume(), -10000); // silent until its first step
    Play(15);
    EXPECT_EQ(first->Voice()->GetVolume(), -10 - 1000);
    Play(1000);
    EXPECT_EQ(first->Voice()->GetVolume(), -10 - 1000 + 500);
    Play(1100);
    EXPECT_EQ(first->GetState(), MusicTrack::State::Steady);
    EXPECT_EQ(first->Voice()->GetVolume(), -10);

    MusicTrack* second = player->StartTrack("b,loop", true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetState(), MusicTrack::State::FadingOut);
    Play(200);
    EXPECT_EQ(first->Voice()->GetVolume(), -10 - 1000);
    EXPECT_EQ(second->Voice()->GetVolume(), -10 - 1000);
    EXPECT_EQ(player->TrackCount(), 2);
    Play(1802);
    EXPECT_EQ(player->TrackCount(), 1); // removed 2,002 ms into its fade
    EXPECT_TRUE(player->IsPlaying());
    player->StopAll();
    EXPECT_FALSE(player->IsPlaying());
}

// At start-up the player's volume is still 0 when the first track starts; the configured volume
// comes a moment later. The fade-in heads for it and ends there without a jump.
TEST_F(DigitalMusicPlayerTest, VolumeSetDuringTheFadeInIsWhereTheFadeEnds)
{
    player->SetVolume(0);
    MusicTrack* track = player->StartTrack("a,loop", true);
    ASSERT_NE(track, nullptr);
    player->SetVolume(255);
    int32_t last = -1010;
    for (int step = 0; step < 30; ++step) {
        Play(100);
        const int32_t volume = track->Voice()->GetVolume();
        EXPECT_GE(volume, last) << "step " << step;
        EXPECT_LE(volume - last, 60) << "step " << step; // 100 ms of fade: 50 hundredths of a dB
        last = volume;
    }
    EXPECT_EQ(track->GetState(), MusicTrack::State::Steady);
    EXPECT_EQ(last, -10);
}

TEST_F(DigitalMusicPlayerTest, TrackWithoutLoopRemovesItselfAtTheEnd)
{
    ASSERT_NE(player->StartTrack("a", true), nullptr);
    ASSERT_NE(player->StartTrack("b,loop", true), nullptr);
    // 12 frames of 26 ms: well within a few seconds.
    for (int i = 0; i < 400 && player->TrackCount() > 1; ++i) {
        Play(15);
    }
    // The first track faded out; the looping one is still there after its end.
    for (int i = 0; i < 100; ++i) {
        Play(15);
    }
    EXPECT_EQ(player->TrackCount(), 1);
    EXPECT_TRUE(player->IsPlaying());

    MusicTrack* once = player->StartTrack("a", true);
    ASSERT_NE(once, nullptr);
    for (int i = 0; i < 400 && player->TrackCount() > 0; ++i) {
        Play(15);
    }
    EXPECT_EQ(player->TrackCount(), 0);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(DigitalMusicPlayerTest, MonoFileFillsBothChannelsAtItsOwnRate)
{
    MusicTrack* track = player->PlayNumber(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->Voice()->GetFrequency(), 44100u);
    Play(15);
    platform::AudioSpans spans;
    ASSERT_TRUE(track->Voice()->Lock(0, 0, spans));
    const auto* s = reinterpret_cast<const int16_t*>(spans.first);
    int32_t nonzero = 0;
    for (uint32_t i = 0; i + 1 < spans.firstBytes / 2; i += 2) {
        ASSERT_EQ(s[i], s[i + 1]) << "frame " << i / 2;
        nonzero += s[i] != 0;
    }
    track->Voice()->Unlock(spans);
    EXPECT_GT(nonzero, 1000);
}

TEST(DigitalMusicPlayer, StreamingThreadFillsTheRingAndIsJoinedAtOnce)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("MUSIC/DIGITAL/a.mp3", Bytes(fixtures::MelodyMp3(kNotes, 4, true)));
    auto device = platform::CreateHeadlessAudioDevice();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(CreateDigitalMusicPlayer(device.get()));
        MusicTrack* track = GetDigitalMusicPlayer()->StartTrack("a,loop", true);
        ASSERT_NE(track, nullptr);
        // The thread's first step fills the ring behind the write cursor with the melody.
        bool filled = false;
        for (int wait = 0; wait < 2000 && !filled; ++wait) {
            platform::AudioSpans spans;
            ASSERT_TRUE(track->Voice()->Lock(0, 0, spans));
            const auto* s = reinterpret_cast<const int16_t*>(spans.first);
            for (uint32_t i = spans.firstBytes / 2 - 4096; i < spans.firstBytes / 2 && !filled; ++i) {
                filled = s[i] != 0;
            }
            track->Voice()->Unlock(spans);
            if (!filled) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        EXPECT_TRUE(filled);
        // A stop while the thread waits out its period returns well before the time a stuck
        // join would take.
        const auto start = std::chrono::steady_clock::now();
        DestroyDigitalMusicPlayer();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(GetDigitalMusicPlayer(), nullptr);
    }
}

TEST(DigitalMusicPlayer, WithoutDeviceOrConfigurationNothingPlays)
{
    fixtures::ClientFolder folder;
    ASSERT_TRUE(CreateDigitalMusicPlayer(nullptr));
    EXPECT_EQ(GetDigitalMusicPlayer()->PlayNumber(0), nullptr);
    EXPECT_FALSE(GetDigitalMusicPlayer()->IsPlaying());
    DestroyDigitalMusicPlayer();
    EXPECT_EQ(GetDigitalMusicPlayer(), nullptr);
}

} // namespace
