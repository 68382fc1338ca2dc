// The window's client area has the game's size at every turn of a session, and the frame fills it
// pixel for pixel: at start-up with the larger size chosen, on choosing a size, after full screen,
// back at the login screens after a lost connection. Only a size the user gives the window shows
// the frame scaled.
#include "login/LoginFixture.h"

#include "core/Options.h"
#include "graphics/BackBuffer.h"
#include "graphics/ScreenRect.h"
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
