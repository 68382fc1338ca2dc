#include "core/Options.h"
#include "core/Random.h"
#include "fixtures/AudioWriters.h"
#include "fixtures/ClientFolder.h"
#include "media/MidiSequencer.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the music manager asked of its sequencer.
struct SequencerLog {
    std::string openPath;
    bool playing = false;
    int32_t opens = 0;
    int32_t volume = -1;
};

class FakeSequencer : public MidiSequencer {
public:
    explicit FakeSequencer(std::shared_ptr<SequencerLog> log) : m_log(std::move(log)) {}
    bool Open(const std::string& path) override
    {
        m_log->openPath = path;
        ++m_log->opens;
        return true;
    }
    bool Play() override { return m_log->playing = true; }
    bool IsPlaying() override { return m_log->playing; }
    void Close() override { m_log->playing = false; }
    void SetVolume(int32_t volume) override { m_log->volume = volume; }

private:
    std::shared_ptr<SequencerLog> m_log;
};

// The music manager with the demo pieces, a fake sequencer, and a clock, calendar and world that
// the test moves.
class MusicTest : public testing::Test, public AudioWorldSource, public MidiSequencerFactory {
protected:
    void SetUp() override
    {
        platform::SetBackend(platform::CreateHeadlessBackend());
        ResetOptionTablesForTesting();
        fixtures::WriteDemoMusic(m_folder.Path());
        SetMidiSequencerFactory(this);
        platform::SetTickSourceForTesting([this] { return now; });
        platform::SetCalendarSourceForTesting([this] { return calendar; });
        SetAudioWorldSource(this);
    }

    void TearDown() override
    {
        ShutdownMusic();
        SetMidiSequencerFactory(nullptr);
        platform::SetTickSourceForTesting(nullptr);
        platform::SetCalendarSourceForTesting(nullptr);
        SetAudioWorldSource(nullptr);
        platform::SetBackend(nullptr);
    }

    std::unique_ptr<MidiSequencer> Create(platform::AudioDevice*) override
    {
        return std::make_unique<FakeSequencer>(log);
    }

    void Start(bool enabled = true)
    {
        SetBoolOption(u"Music", enabled);
        SetIntOption(u"MusicVol", 200);
        InitMusic();
    }

    uint16_t Current() { return GetMusicState().currentNumber; }
    std::string Opened() { return std::filesystem::path(log->openPath).filename().string(); }

    fixtures::ClientFolder m_folder;
    std::shared_ptr<SequencerLog> log = std::make_shared<SequencerLog>();
    uint32_t now = 50000;
    int64_t calendar = 1000001; // % 9 == 2
    AudioWorldState world{};
    // The world the sounds and the music hear: the test moves it.
    AudioWorldState GetState() override { return world; }
};

TEST_F(MusicTest, StartUpPlaysAGeneralPieceChosenByTheTime)
{
    Start();
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(Opened(), "track02.mid");
    EXPECT_EQ(log->volume, 200);
    // 0 was replaced by 2, so asking for 0 again starts music again.
    log->playing = false;
    calendar = 1000002;
    EXPECT_EQ(PlayMusic(0, 0), 1);
    EXPECT_EQ(Current(), 3);
}

TEST_F(MusicTest, TenSecondWindowHoldsNonForcedRequestsWhileMusicPlays)
{
    Start();
    now += 5000;
    EXPECT_EQ(PlayMusic(5, 0), 1);
    EXPECT_EQ(PlayMusic(60, 0), 1); // even out of range
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(PlayMusic(5, 1), 1);
    EXPECT_EQ(Current(), 5);
    now += 10000;
    EXPECT_EQ(PlayMusic(6, 0), 1);
    EXPECT_EQ(Current(), 6);
    // Nothing playing: the window does not apply.
    log->playing = false;
    now += 100;
    EXPECT_EQ(PlayMusic(7, 0), 1);
    EXPECT_EQ(Current(), 7);
    EXPECT_EQ(PlayMusic(60, 1), 0);
}

TEST_F(MusicTest, SameNumberIsNotRestartedUntilStopped)
{
    Start();
    const int32_t opens = log->opens;
    EXPECT_EQ(PlayMusic(2, 1), 1);
    EXPECT_EQ(log->opens, opens);
    StopMusic();
    EXPECT_EQ(Current(), kNoMusic);
    EXPECT_EQ(PlayMusic(2, 1), 1);
    EXPECT_EQ(log->opens, opens + 1);
}

TEST_F(MusicTest, NumberWithoutAnyPieceStopsWhatPlayedAndFails)
{
    Start();
    EXPECT_EQ(PlayMusic(49, 1), 0);
    EXPECT_EQ(Current(), kNoMusic);
    EXPECT_FALSE(log->playing);
    // A MIDI piece missing from the folder (and no install disc) is just a failed start.
    std::filesystem::remove(m_folder / "music" / "track04.mid");
    EXPECT_EQ(BuildMidiPath("track04.mid"), "");
    EXPECT_EQ(PlayMusic(4, 1), 0);
}

TEST_F(MusicTest, MusicOffTakesRequestsSilentlyAndReenablingRestartsTheCurrentPiece)
{
    Start();
    SetMusicEnabled(false);
    EXPECT_FALSE(log->playing);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(PlayMusic(5, 1), 1);
    EXPECT_EQ(Current(), 2);
    SetMusicVolume(77);
    log->volume = -1;
    UpdateMusic();
    EXPECT_EQ(log->volume, 77); // applied every tick, also while off
    SetMusicEnabled(true);
    EXPECT_TRUE(log->playing);
    EXPECT_EQ(Opened(), "track02.mid");
}

TEST_F(MusicTest, CycleWrapsOutsideTheWorldInTheWorldAndInWar)
{
    Start(); // playing, and every notice falls in the 10-second window: each one advances
    for (int i = 0; i < 52; ++i)
        OnMidiNotify();
    EXPECT_EQ(GetMusicState().cycleNumber, 0);
    world.hasPlayer = true;
    for (int i = 0; i < 9; ++i)
        OnMidiNotify();
    EXPECT_EQ(GetMusicState().cycleNumber, 0);
    world.warMode = true;
    for (int i = 0; i < 41; ++i)
        OnMidiNotify();
    EXPECT_EQ(GetMusicState().cycleNumber, 38);
    // A notice whose piece cannot play leaves the cycle where it is.
    log->playing = false;
    ShutdownMusic();
    Start();
    log->playing = false;
    world = {};
    for (int i = 0; i < 49; ++i)
        OnMidiNotify();
    log->playing = false;
    EXPECT_EQ(GetMusicState().cycleNumber, 49);
    OnMidiNotify();
    EXPECT_EQ(GetMusicState().cycleNumber, 49);
}

TEST_F(MusicTest, CombatMusicFollowsWarModeFacetAndArea)
{
    Start();
    world = {true, 1000, 1000, true, 0};
    RandomSeed(3);
    UpdateMusic(); // the first call acts
    const uint16_t combat = Current();
    EXPECT_TRUE(combat >= 38 && combat <= 40) << combat;
    for (int i = 0; i < 35; ++i)
        UpdateMusic();
    EXPECT_EQ(Current(), combat);

    // Leaving war: the server's number returns once 10 seconds have passed since the combat piece.
    PlayServerMusic(7); // held back by the window
    EXPECT_EQ(Current(), combat);
    world.warMode = false;
    now += 3000;
    UpdateMusic(); // the 36th call acts, but the window holds
    EXPECT_EQ(Current(), combat);
    now += 8000;
    for (int i = 0; i < 36; ++i)
        UpdateMusic();
    EXPECT_EQ(Current(), 7);

    // Facet 4 and the two areas of facet 3 ask for 51, which has no MIDI piece.
    world = {true, 100, 100, true, 4};
    for (int i = 0; i < 36; ++i)
        UpdateMusic();
    EXPECT_EQ(Current(), kNoMusic);
    PlayMusic(1, 1);
    world = {true, 300, 700, true, 3};
    for (int i = 0; i < 36; ++i)
        UpdateMusic();
    EXPECT_EQ(Current(), kNoMusic);

    // Without a server number the combat piece simply stops.
    ShutdownMusic();
    Start();
    world = {true, 1000, 1000, true, 0};
    UpdateMusic();
    world.warMode = false;
    for (int i = 0; i < 36; ++i)
        UpdateMusic();
    EXPECT_EQ(Current(), kNoMusic);
}

TEST_F(MusicTest, CombatMusicOptionOffKeepsThePiece)
{
    SetBoolOption(u"CombatMusic", false);
    Start();
    world = {true, 1000, 1000, true, 0};
    UpdateMusic();
    EXPECT_EQ(Current(), 2);
}

} // namespace
