// The window's client area has the game's size at every turn of a session, and the frame fills it
// pixel for pixel: at start-up with the larger size chosen, on choosing a size, after full screen,
// back at the login screens after a lost connection. Only a size the user gives the window shows
// the frame scaled.
#include "login/LoginFixture.h"

#include "core/Options.h"
#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/ScreenRect.h"
#include "gumps/interaction/SpeechLabel.h"
#include "platform/WindowFit.h"

#include <fstream>

namespace {

using logintest::LoginClientTest;
using platform::MessageType;

class GameSizeWindowTest : public LoginClientTest {
protected:
    // The player chose 800x600 in an earlier session.
    void BeforeStartup() override
    {
        m_client.Backend().SetDesktop({1280, 1024, 32});
        std::ofstream(m_client.Dir().Path() / "qv.cfg", std::ios::app) << "GamePlayWindowSize=800x600\r\n";
    }

    void AltEnter()
    {
        platform::HeadlessBackend& backend = m_client.Backend();
        backend.SetKeyDown(platform::vk::Menu, true);
        backend.PostMessage({MessageType::SysKeyDown, platform::vk::Return, 0, 0, 0});
        Pass();
        backend.SetKeyDown(platform::vk::Menu, false);
        Pass();
    }

    // After a few frames: the client area, the image the last frame was made from and the
    // screen the game works in all have this size, so the frame is shown unscaled.
    void ExpectUnscaledAt(int32_t width, int32_t height, const char* when)
    {
        for (int pass = 0; pass < 4; ++pass)
            Pass();
        platform::HeadlessBackend& backend = m_client.Backend();
        EXPECT_FALSE(backend.IsFullScreen()) << when;
        EXPECT_EQ(backend.ClientWidth(), width) << when;
        EXPECT_EQ(backend.ClientHeight(), height) << when;
        EXPECT_EQ(backend.ImageWidth(), width) << when;
        EXPECT_EQ(backend.ImageHeight(), height) << when;
        EXPECT_EQ(ScreenWidth, width) << when;
        EXPECT_EQ(ScreenHeight, height) << when;
        EXPECT_EQ(platform::FitFrameToWindow(backend.ClientWidth(), backend.ClientHeight(), backend.ImageWidth(),
                                             backend.ImageHeight()),
                  (platform::FitRect{0, 0, width, height}))
            << when;
    }
};

TEST_F(GameSizeWindowTest, TheWindowFollowsTheGameSizeThroughASession)
{
    // Before the fix the main menu was an 800x600 image shrunk into the 640x480 window.
    ExpectUnscaledAt(640, 480, "the main menu, 800x600 chosen before");

    EnterWorldThroughTheScreens();
    ExpectUnscaledAt(GetGameAreaWidth(), GetGameAreaHeight(), "entering the world");

    SetOption(StringOpt::GamePlayWindowSize, u"800x600");
    ExpectUnscaledAt(800, 600, "800x600 chosen in the world");

    AltEnter();
    ASSERT_TRUE(m_client.Backend().IsFullScreen());
    AltEnter();
    ExpectUnscaledAt(800, 600, "full screen and back at 800x600");

    // Before the fix the window kept 800x600 with the smaller game in its corner.
    SetOption(StringOpt::GamePlayWindowSize, u"640x480");
    ExpectUnscaledAt(640, 480, "640x480 chosen in the world");

    SetOption(StringOpt::GamePlayWindowSize, u"800x600");
    AltEnter();
    SetOption(StringOpt::GamePlayWindowSize, u"640x480");
    AltEnter();
    ExpectUnscaledAt(640, 480, "640x480 chosen in full screen, then back");

    SetOption(StringOpt::GamePlayWindowSize, u"800x600");
    ExpectUnscaledAt(800, 600, "800x600 again");
    m_server.CloseNow(peer::Side::Game);
    ASSERT_TRUE(RunUntil([] { return FindTop("waiting gump") != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().mainMenu != nullptr; }));
    ExpectUnscaledAt(640, 480, "the main menu after a lost connection");
}

TEST_F(GameSizeWindowTest, AConnectionLostInFullScreenBringsTheLoginScreensAt640x480)
{
    EnterWorldThroughTheScreens();
    SetOption(StringOpt::GamePlayWindowSize, u"800x600");
    AltEnter();
    ASSERT_TRUE(m_client.Backend().IsFullScreen());
    EXPECT_EQ(m_client.Backend().DisplayWidth(), 800);
    m_server.CloseNow(peer::Side::Game);
    ASSERT_TRUE(RunUntil([] { return FindTop("waiting gump") != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().mainMenu != nullptr; }));
    Pass();
    EXPECT_TRUE(m_client.Backend().IsFullScreen());
    EXPECT_EQ(m_client.Backend().DisplayWidth(), 640);
    EXPECT_EQ(m_client.Backend().DisplayHeight(), 480);
    EXPECT_EQ(GetBackBufferWidth(), 640);
    AltEnter();
    ExpectUnscaledAt(640, 480, "the main menu, full screen left");
}

// Windows open at the bottom right of an 800x600 game stayed there, off the screen, when the game
// shrank to 640x480; the speech line and the item-properties window kept the places of the size
// they were made at.
TEST_F(GameSizeWindowTest, OpenWindowsAndTheGameAreasPiecesFollowANewGameSize)
{
    EnterWorldThroughTheScreens();
    for (int pass = 0; pass < 4; ++pass)
        Pass();
    ASSERT_EQ(GetGameAreaHeight(), 600);
    Gump* journal = OpenGump(nullptr, 7, nullptr, false, false);
    Gump* options = OpenGump(nullptr, 5000, nullptr, false, false);
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(options, nullptr);
    MoveGumpTo(journal, 800 - journal->m_width / 2, 600 - journal->m_height / 2, 1, nullptr, 0);
    options->Minimize();
    MoveGumpTo(options, 800 - options->m_minimisedWidth, 600 - options->m_minimisedHeight, 1, nullptr, 0);
    Type("hi");
    Pass();
    DebugTextGump* label = GetSpeechLabel();
    Gump* props = FindTop("new item Prop gump");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(props, nullptr);
    auto expectAtTheCorner = [&props](int32_t width, int32_t height, const char* when) {
        EXPECT_EQ(props->m_x + props->m_width, width) << when;
        EXPECT_EQ(props->m_y + props->m_height, height) << when;
    };
    expectAtTheCorner(800, 600, "entering the world at 800x600");
    EXPECT_EQ(label->m_y + label->m_height, 600);

    SetOption(StringOpt::GamePlayWindowSize, u"640x480");
    for (int pass = 0; pass < 4; ++pass)
        Pass();
    const ScreenRect inside{0, 0, 640, 480};
    for (Gump* window : {journal, options}) {
        ASSERT_TRUE(IsValidObject(window));
        const int32_t w = window->m_minimised != 0 ? window->m_minimisedWidth : window->m_width;
        const int32_t h = window->m_minimised != 0 ? window->m_minimisedHeight : window->m_height;
        EXPECT_GE(window->m_x, inside.left) << window->m_debugName;
        EXPECT_GE(window->m_y, inside.top) << window->m_debugName;
        EXPECT_LE(window->m_x + w, inside.right) << window->m_debugName;
        EXPECT_LE(window->m_y + h, inside.bottom) << window->m_debugName;
    }
    EXPECT_EQ(options->m_minimised, 1);
    expectAtTheCorner(640, 480, "640x480 chosen");
    EXPECT_EQ(label->m_y + label->m_height, 480);

    // Growing again moves no window the player placed, but the corner's and the label's go along.
    const int32_t journalX = journal->m_x, journalY = journal->m_y;
    SetOption(StringOpt::GamePlayWindowSize, u"800x600");
    for (int pass = 0; pass < 4; ++pass)
        Pass();
    EXPECT_EQ(journal->m_x, journalX);
    EXPECT_EQ(journal->m_y, journalY);
    expectAtTheCorner(800, 600, "800x600 chosen again");
    EXPECT_EQ(label->m_y + label->m_height, 600);
}

TEST_F(GameSizeWindowTest, OnlyTheUsersOwnWindowSizeShowsTheFrameScaled)
{
    GetConfigSettings().allowWindowResize = 1;
    m_client.Backend().UserResize(960, 720);
    for (int pass = 0; pass < 4; ++pass)
        Pass();
    // The game keeps its size; the window shows it scaled by 1.5.
    EXPECT_EQ(m_client.Backend().ClientWidth(), 960);
    EXPECT_EQ(m_client.Backend().ImageWidth(), 640);

    // The next change of the game's size gives the window that size again.
    EnterWorldThroughTheScreens();
    SetOption(StringOpt::GamePlayWindowSize, u"800x600");
    ExpectUnscaledAt(800, 600, "800x600 chosen after the user's size");
}

} // namespace
