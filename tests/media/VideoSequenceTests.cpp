/*
 * Runs the start-up videos end to end against a fake video backend with its own clock, a host that
 * records what it is asked for, and the real gump tree and window procedure. A test registers
 * videos with a frame count and a frame time, opens a screen or a whole step chain, then draws and
 * advances the clock by hand until the host counts a main menu. Results are read from the
 * backend's log and the host's recorded lists. Those pile up within a test, so a test that plays
 * more than one round must reset what it checks again.
 */
#include "media/VideoSequence.h"

#include "ui/UiFixture.h"
#include "app/WindowProc.h"
#include "fixtures/FakeVideo.h"
#include "media/Sound.h"
#include "media/Video.h"
#include "login/VideoGump.h"
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

// One recorded DrawText call, stamped with the video frame that was current at the time, so tests
// can check on which frames a text appears.
struct Text {
    int32_t font, x, y, frame;
    std::u16string text;
    bool centre;
};

// Answers the sequence from plain fields that a test may change before opening a video, and counts
// or stores each request so that its order and number can be checked afterwards.
class RecordingHost final : public VideoSequenceHost {
public:
    bool MusicOption() override { return musicOption; }
    void SetMusicEnabled(bool enabled) override { music.push_back(enabled); }
    std::string VideoPath(const std::string& name) override { return "/client/music/" + name; }
    int32_t ScreenWidth() override { return width; }
    int32_t ScreenHeight() override { return height; }
    uint16_t* BackBuffer() override { return pixels.data(); }
    void ClearBackBuffer() override { ++clears; }
    void DrawText(int32_t font, const std::u16string& text, int32_t x, int32_t y, int32_t wrapWidth,
                  bool centre) override
    {
        // The wrap width leaves 40 pixels on either side of the screen: 560 on a 640-wide one.
        EXPECT_EQ(wrapWidth, width - 80);
        texts.push_back({font, x, y, GetVideoFrameNumber(), text, centre});
    }
    std::u16string Subtitle(int32_t id) override
    {
        subtitleIds.push_back(id);
        // upper_bound gives the first range that starts after the id, so the one before it is the
        // only range that can hold it. With ranges at 600 and 700, id 605 steps back to 600 and
        // matches, while 610 also steps back to 600 but is past its ten ids and yields an empty
        // text.
        auto it = subtitles.upper_bound(id);
        if (it == subtitles.begin())
            return {};
        --it;
        return id < it->first + 10 ? it->second : std::u16string();
    }
    void ShowMainMenu() override { ++mainMenus; }

    bool musicOption = true;
    int32_t width = 640, height = 480;
    // The size stays fixed when a test changes width or height, so those may shrink the screen but
    // must not grow it past 640 x 480.
    std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480);
    std::vector<bool> music;
    std::vector<Text> texts;
    std::vector<int32_t> subtitleIds;
    std::map<int32_t, std::u16string> subtitles;  // first id of a 10-id range
    int32_t clears = 0;
    int32_t mainMenus = 0;
};

// The sequence as the program runs it: video gumps in the tree, drawn by the presentation,
// ended by the per-tick update, and reached by the mouse dispatch and the keyboard focus.
class GumpSequence {
public:
    GumpSequence(VideoSequenceHost& host, std::function<void()> present, std::function<void()> click)
        : m_host(host), m_present(std::move(present)), m_click(std::move(click))
    {
    }
    void Start(bool showIntroAnim, bool firstLaunch)
    {
        RunVideoGumpStep(m_host, DescribeVideoStart(showIntroAnim, firstLaunch));
    }
    void Open(const std::string& name, int32_t nextStep, bool skippable)
    {
        // No pointer is kept: the gump is reached through the gump tree, by Current while it plays
        // and by DeleteAllGumps in TearDown.
        new VideoGump(m_host, name, nextStep, skippable);
    }
    void OpenIntro(int32_t nextStep, bool skippable) { new IntroSequenceGump(m_host, nextStep, skippable); }
    void RunStep(int32_t step) { RunVideoGumpStep(m_host, step); }
    // One frame: the tree drawn and presented, then the tick's update.
    void Draw()
    {
        // Drawing comes before the update, so a screen that finds itself finished while drawing is
        // removed, and its next step run, within the same call.
        m_present();
        UpdateGumps();
    }
    void OnUserInput() { m_click(); }
    void TearDown() { DeleteAllGumps(); }
    const VideoScreen* Current() const
    {
        // Looks at the top-level gumps only and returns the first video. The result should be
        // asked for again after each Draw, because the update may have deleted the gump.
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            if (auto* video = dynamic_cast<VideoGump*>(g))
                return &video->Screen();
        return nullptr;
    }

private:
    VideoSequenceHost& m_host;
    std::function<void()> m_present, m_click;
};

class VideoSequenceTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        // The base fixture must be ready first, as the loop below already uses m_backend.
        UiTest::SetUp();
        // The window's own start-up messages (its creation starts the mouse timer) are not ours.
        platform::Message message;
        while (m_backend->PeekMessage(message)) {
        }
    }
    void AddAll(uint32_t frames)
    {
        // Each frame lasts 10 ms, so a count of 100 makes a video of one second.
        for (const char* name : {"zhlogo.bik", "tvklogo.bik", "intro.bik"})
            videos.Add(name, {frames, 10});
    }
    // Draws frames 76 ms apart until the main menu shows or the limit passes.
    int32_t RunToMainMenu(int32_t limit = 1000)
    {
        // The loop tests the host's counter, so a caller must set mainMenus back to 0 before a
        // second run; otherwise this returns 0 without drawing. The clock moves after each draw,
        // which lets the first draw happen at the time of opening. A result equal to the limit can
        // mean that the menu was never reached.
        int32_t draws = 0;
        while (host.mainMenus == 0 && draws < limit) {
            sequence.Draw();
            videos.now += 76;
            ++draws;
        }
        return draws;
    }
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> names;
        for (const std::string& entry : videos.log)
            if (entry.rfind("open ", 0) == 0)
                names.push_back(entry.substr(5));
        return names;
    }
    // Posts window messages and runs them through the window procedure, as the main loop does.
    void Post(const std::vector<platform::Message>& messages)
    {
        for (const platform::Message& m : messages)
            m_backend->PostMessage(m);
        platform::Message message;
        // Everything is queued before anything is handled, and the loop runs until the queue is
        // empty, so messages posted during handling are dispatched too.
        while (m_backend->PeekMessage(message))
            WindowProc(message);
    }
    void Click()
    {
        Post({{platform::MessageType::LeftButtonDown, 0, 0, 320, 240},
              {platform::MessageType::LeftButtonUp, 0, 0, 320, 240}});
    }
    void TearDown() override
    {
        // The gumps go first, while the host they refer to and the base fixture's window are still
        // there.
        sequence.TearDown();
        UiTest::TearDown();
    }

    fixtures::FakeVideoBackend videos;
    RecordingHost host;
    // Declared after host because it keeps a reference to it; the two callbacks lead back into the
    // fixture's own Present and Click.
    GumpSequence sequence{host, [this] { Present(); }, [this] { Click(); }};
};

TEST_F(VideoSequenceTest, StartUpPlaysTheIntroOnlyWhenAskedOrOnTheFirstLaunch)
{
    struct Case {
        bool showIntroAnim, firstLaunch;
        std::vector<std::string> opened;
    } cases[] = {
        {true, false, {"zhlogo.bik", "tvklogo.bik", "intro.bik"}},
        {false, true, {"zhlogo.bik", "tvklogo.bik", "intro.bik"}},
        {true, true, {"zhlogo.bik", "tvklogo.bik", "intro.bik"}},
        {false, false, {"zhlogo.bik", "tvklogo.bik"}},
    };
    AddAll(3);
    for (const Case& c : cases) {
        // Without these two resets a later case would see the names opened by earlier ones, and
        // RunToMainMenu would stop before its first draw.
        videos.log.clear();
        host.mainMenus = 0;
        sequence.Start(c.showIntroAnim, c.firstLaunch);
        RunToMainMenu();
        EXPECT_EQ(Opened(), c.opened) << c.showIntroAnim << c.firstLaunch;
        EXPECT_EQ(host.mainMenus, 1);
        EXPECT_EQ(sequence.Current(), nullptr);
        EXPECT_FALSE(IsVideoOpen());
    }
}

TEST_F(VideoSequenceTest, ClicksAndKeysSkipTheIntroOnly)
{
    using platform::MessageType;
    const std::vector<std::vector<platform::Message>> inputs = {
        {{MessageType::LeftButtonDown, 0, 0, 320, 240}, {MessageType::LeftButtonUp, 0, 0, 320, 240}},
        {{MessageType::RightButtonDown, 0, 0, 5, 470}, {MessageType::RightButtonUp, 0, 0, 5, 470}},
        {{MessageType::Char, 27, 0, 0, 0}},  // Esc, through the keyboard focus
    };
    // At 10 ms a frame this is ten seconds of video, far more than the few draws below, so a video
    // that ends here was ended by the input.
    AddAll(1000);
    for (size_t i = 0; i < inputs.size(); ++i) {
        host.mainMenus = 0;
        sequence.Start(true, false);
        // Another gump took the focus meanwhile: the video's draw takes it back.
        auto* other = new uitest::TestGump(10, 10, 50, 50, 0x1111);
        AttachGump(other, nullptr);
        SetFocusGump(other);
        sequence.Draw();
        Post(inputs[i]);
        sequence.Draw();
        ASSERT_NE(sequence.Current(), nullptr) << i;
        EXPECT_EQ(sequence.Current()->Name(), "zhlogo.bik") << "input " << i << " on a logo does nothing";
        EXPECT_TRUE(other->events.empty()) << "the full-screen video takes every click";
        // This deletes the other gump as well as the logo, and does not run the logo's next step,
        // so mainMenus is still 0 for the second half.
        sequence.TearDown();

        sequence.RunStep(kVideoStepIntro);
        sequence.Draw();
        // Checked first because the expectations after the input would also hold if the intro had
        // never opened.
        ASSERT_TRUE(IsVideoOpen());
        Post(inputs[i]);
        sequence.Draw();
        EXPECT_EQ(sequence.Current(), nullptr) << i;
        EXPECT_EQ(host.mainMenus, 1) << "input " << i << " on the intro ends it and opens the main menu";
        EXPECT_FALSE(IsVideoOpen());
        EXPECT_EQ(GetKeyboardFocusGump(), nullptr);
    }
}

TEST_F(VideoSequenceTest, WithoutVideoFilesTheStepsFallThroughToTheMainMenuWithMusicKept)
{
    sequence.Start(true, true);
    // Each screen is done at once and goes at its first draw: logo, logo, intro.
    EXPECT_EQ(RunToMainMenu(), 3);
    EXPECT_EQ(host.mainMenus, 1);
    EXPECT_EQ(host.clears, 0);
    // all_of is true for an empty list too, so both no music call and repeated "on" calls satisfy
    // this.
    EXPECT_TRUE(std::all_of(host.music.begin(), host.music.end(), [](bool on) { return on; }))
        << "music is never switched off for a video that did not open";
}

TEST_F(VideoSequenceTest, MusicIsOffWhilePlayingAndRestoredAfter)
{
    for (bool option : {true, false}) {
        host.musicOption = option;
        host.music.clear();
        host.mainMenus = 0;
        videos.Add("tvklogo.bik", {5, 10});
        sequence.Open("tvklogo.bik", kVideoStepMainMenu, false);
        // The music goes off when the video opens, before any draw.
        EXPECT_EQ(host.music, std::vector<bool>{false});
        RunToMainMenu();
        // The value restored is the user's option and not simply "on": with the option off, the
        // record is two times false.
        EXPECT_EQ(host.music, (std::vector<bool>{false, option}));
    }
}

TEST_F(VideoSequenceTest, BulkTeardownClosesAndRestoresButStartsNothing)
{
    AddAll(100);
    sequence.Start(true, false);
    sequence.Draw();
    ASSERT_TRUE(IsVideoOpen());
    sequence.TearDown();
    EXPECT_FALSE(IsVideoOpen());
    EXPECT_EQ(host.music, (std::vector<bool>{false, true}));
    // Only the first logo was opened and no menu appeared, so deleting a video gump in bulk does
    // not run its next step as a normal ending would.
    EXPECT_EQ(Opened(), std::vector<std::string>{"zhlogo.bik"});
    EXPECT_EQ(host.mainMenus, 0);
}

TEST_F(VideoSequenceTest, BrandLineShowsOnStudioLogoFrames86To144Only)
{
    videos.Add("tvklogo.bik", {200, 76});  // one frame per draw
    sequence.Open("tvklogo.bik", kVideoStepMainMenu, false);
    RunToMainMenu();
    std::vector<int32_t> brandFrames, markFrames;
    for (const Text& t : host.texts) {
        if (t.font == 1) {
            EXPECT_EQ(t.text, u"Velmora Online");
            EXPECT_EQ(std::pair(t.x, t.y), std::pair(190, 460));
            brandFrames.push_back(t.frame);
        } else {
            EXPECT_EQ(t.font, 2);
            EXPECT_EQ(t.text, u"TM");
            markFrames.push_back(t.frame);
        }
    }
    // Frames 86 to 144 inclusive make 144 - 86 + 1 = 59 draws, each with one brand text in font 1
    // and two marks in font 2.
    ASSERT_EQ(brandFrames.size(), 59u);
    EXPECT_EQ(brandFrames.front(), 86);
    EXPECT_EQ(brandFrames.back(), 144);
    EXPECT_EQ(markFrames.size(), 2 * brandFrames.size());
    // The maker's logo has no brand line.
    host.texts.clear();
    host.mainMenus = 0;
    videos.Add("zhlogo.bik", {200, 76});
    sequence.Open("zhlogo.bik", kVideoStepMainMenu, false);
    RunToMainMenu();
    EXPECT_TRUE(host.texts.empty());
}

// The id asked for is the frame number plus 554, so the first one is 681. Ids 681 to 699 lie
// between the two ranges and give an empty text, which is not drawn. Id 700 comes at frame 146 and
// the range ends with id 709 at frame 155, which makes ten drawn texts.
TEST_F(VideoSequenceTest, SubtitlesStartAtFrame127WithIds554Ahead)
{
    videos.Add("intro.bik", {300, 76});
    host.subtitles = {{600, u"first"}, {700, u"second"}};
    sequence.OpenIntro(kVideoStepMainMenu, true);
    RunToMainMenu();
    ASSERT_FALSE(host.subtitleIds.empty());
    EXPECT_EQ(host.subtitleIds.front(), 127 + 554) << "nothing asked before frame 127";
    ASSERT_FALSE(host.texts.empty());
    for (const Text& t : host.texts) {
        EXPECT_EQ(t.font, 0);
        EXPECT_EQ(std::pair(t.x, t.y), std::pair(40, 400));
        EXPECT_TRUE(t.centre);
        EXPECT_EQ(t.text, t.frame + 554 < 700 ? u"first" : u"second") << t.frame;
    }
    // The first range (ids 600..609, frames 46..55) lies before frame 127; the second is met.
    EXPECT_EQ(host.texts.size(), 10u);
}

TEST_F(VideoSequenceTest, LateFramesAreDroppedAndTheLastFrameEndsTheVideo)
{
    // 10 ms frames drawn every 76 ms: about seven frames go by per draw.
    videos.Add("tvklogo.bik", {40, 10});
    sequence.Open("tvklogo.bik", kVideoStepMainMenu, false);
    const int32_t draws = RunToMainMenu();
    std::vector<int32_t> decoded;
    int32_t skipped = 0;
    for (const std::string& entry : videos.log) {
        if (entry.rfind("decode ", 0) == 0)
            decoded.push_back(std::stoi(entry.substr(7)));
        // The comparison adds 1 for a "skip " entry and 0 for any other.
        skipped += entry.rfind("skip ", 0) == 0;
    }
    EXPECT_EQ(decoded.size() + static_cast<size_t>(skipped), 40u) << "every frame either shown or dropped";
    EXPECT_EQ(decoded.back(), 39) << "the last frame is shown";
    // Forty frames of 10 ms last 400 ms, a little over five steps of 76 ms; the bound leaves room
    // for the first and last draw.
    EXPECT_LE(draws, 8) << "the video takes its own length, not one draw per frame";
    for (size_t i = 1; i < decoded.size(); ++i)
        EXPECT_GT(decoded[i], decoded[i - 1]);
    EXPECT_EQ(videos.copy.x, 0);
    // The back buffer holds 16-bit pixels, so a row of 640 takes 1280 bytes.
    EXPECT_EQ(videos.copy.pitchBytes, 640 * 2);
}

TEST_F(VideoSequenceTest, AScreenTooSmallEndsTheVideoAtOnce)
{
    AddAll(100);
    // Too low for the logo but enough for the intro, whose band ends at row 374. The logo still
    // opens; its size is refused at the first draw, before the back buffer is cleared.
    host.height = 400;
    sequence.Open("zhlogo.bik", kVideoStepMainMenu, false);
    EXPECT_TRUE(IsVideoOpen());
    sequence.Draw();
    EXPECT_EQ(host.mainMenus, 1);
    EXPECT_EQ(host.clears, 0);
    // The intro's band (54 + 320 rows) still fits.
    sequence.OpenIntro(kVideoStepMainMenu, true);
    sequence.Draw();
    EXPECT_EQ(host.clears, 1);
    EXPECT_EQ(videos.copy.y, 54);
}

TEST_F(VideoSequenceTest, PlayerRefusalsAndUnknownNames)
{
    InitVideoSound();
    videos.Add("zhlogo.bik", {5, 10});
    // The third field makes the fake refuse a file it does have, which gives -4 where an unknown
    // file gives -2. Names are registered without a directory, so any path in front of them
    // matches.
    videos.Add("broken.bik", {5, 10, true});
    EXPECT_EQ(PlayVideoFrame(nullptr, 0, 0, 0, 0), 0) << "nothing open";
    EXPECT_EQ(OpenVideo("/x/missing.bik", 320, 240, 1, 0), -2);
    EXPECT_EQ(OpenVideo("/x/broken.bik", 320, 240, 1, 0), -4);
    EXPECT_FALSE(IsVideoOpen());
    ASSERT_EQ(OpenVideo("/x/zhlogo.bik", 320, 240, 1, 0), 0);
    EXPECT_EQ(OpenVideo("/x/zhlogo.bik", 320, 240, 1, 0), -1) << "one video at a time";
    CloseVideo();
    EXPECT_FALSE(IsVideoOpen());

    // A name outside the known three opens nothing and goes at the first draw, running its step.
    sequence.Open("other.bik", kVideoStepMainMenu, false);
    EXPECT_EQ(videos.log.size(), 2u);
    sequence.Draw();
    EXPECT_EQ(host.mainMenus, 1);
}

TEST_F(VideoSequenceTest, VideosPlayThroughTheSoundDeviceWhenThereIsOne)
{
    AddAll(100);
    sequence.Open("zhlogo.bik", kVideoStepMainMenu, false);
    ASSERT_TRUE(IsVideoOpen());
    EXPECT_EQ(videos.sound, nullptr) << "no sound device: the video is silent";
    // Only one video can be open at a time, so the silent one must be closed before the next is
    // opened.
    sequence.TearDown();

    // The headless backend has to be chosen before the device is created.
    platform::UseHeadlessAudio();
    CreateSoundDevice();
    ASSERT_NE(GetSoundDevice(), nullptr);
    sequence.Open("zhlogo.bik", kVideoStepMainMenu, false);
    ASSERT_TRUE(IsVideoOpen());
    EXPECT_EQ(videos.sound, GetSoundDevice());
    // The video's sound is pulled from the device: it must not outlive it.
    ShutdownSound();
    EXPECT_FALSE(IsVideoOpen());
    platform::SetAudioDeviceFactory(nullptr);
}

} // namespace

namespace {

// Adds nothing to the fixture; it only gives the limit tests a suite name of their own.
class VideoLimitTest : public VideoSequenceTest {};

// A damaged logo of one frame in 30 s, a logo past 30 s and an intro past 5 minutes are refused
// at once, and the sequence goes on to the main menu; a long intro within the limit plays.
TEST_F(VideoLimitTest, DamagedRatesAndLengthsAreRefusedAndTheSequenceGoesOn)
{
    // The lengths are frames times frame time: 10 x 30000 ms is 300 s at a hopeless rate, 901 x 34
    // ms is 30.634 s, and 9001 x 34 ms is 306.034 s.
    videos.Add("zhlogo.bik", {10, 30000});
    videos.Add("tvklogo.bik", {901, 34});
    videos.Add("intro.bik", {9001, 34});
    testing::internal::CaptureStderr();
    sequence.Start(true, true);
    // A refused video costs one draw, just like a missing file.
    EXPECT_EQ(RunToMainMenu(), 3);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("zhlogo"), std::string::npos) << said;
    EXPECT_NE(said.find("tvklogo"), std::string::npos) << said;
    EXPECT_NE(said.find("intro"), std::string::npos) << said;
    // One line of output for each refused video, and nothing else.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
    EXPECT_EQ(host.mainMenus, 1);

    // Within the limits: 29.9 s of logo and 4 minutes of intro play.
    host.mainMenus = 0;
    videos.Add("zhlogo.bik", {299, 100});
    videos.Add("tvklogo.bik", {299, 100});
    videos.Add("intro.bik", {2400, 100});
    testing::internal::CaptureStderr();
    sequence.Start(true, true);
    // The intro alone needs about 3158 draws of 76 ms for its 240 s, so the default limit of 1000
    // would stop the run too early.
    EXPECT_GT(RunToMainMenu(100000), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
