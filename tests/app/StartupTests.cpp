/*
 * Runs the client's start-up and shutdown against demo data and a test backend, and checks the
 * order of steps, the refusals and the defaults. Start-up registers exit handlers as it goes; they
 * run later, last registered first, and also after a refused start. Lower-level tests call
 * InitFileManager, ClientStartup and their shutdown counterparts directly, while the last ones go
 * through RunClient with a command line. Much of the state is process-wide, so tests dirty it on
 * purpose beforehand or put it back afterwards.
 */
#include "fixtures/ClientTestHarness.h"

#include "app/Application.h"
#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/ExitHandlers.h"
#include "core/FileManager.h"
#include "app/GameTick.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "core/Options.h"
#include "app/Startup.h"
#include "graphics/ArtImages.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using fixtures::ClientHarness;

// Names in the order start-up registers them. The shutdown test reads the same list backwards, so
// a handler that depends on an earlier one still finds it alive when it runs.
const std::vector<std::string> kRegistrationOrder = {
    "StopReporting",   "ShutdownFileManager", "ShutdownCursors",     "FreePalette",
    "JournalShutdown", "FreeAsciiFonts",     "CloseDataFileTable",  "WorldModelShutdown",
    "UnloadDefTables", "ShutdownGumpManager", "DestroyWindowMenu",   "CoUninitialize",
    "ClientShutdown",  "ReleaseSound",        "CloseMidi",           "ShutdownPathfinding",
    "ReleaseWeatherParticles", "FreeAnimData", "FreeLightData",      "StopMouseTimer",
    "FreeWebHistory",  "ProgramEnding"};

// The start-up steps whose relative order matters to the modules behind them.
const std::vector<std::string> kStepOrder = {
    "StartReporting", "TextConsoleCreate", "InitFileManager", "BuildSpellTable", "InitCursors",
    "LoadPalette", "ClearCellGrid", "JournalInit", "ResetView", "LoadHues", "InitAsciiFonts",
    "PrepareDataFileTable", "OpenMulFiles", "WorldModelStartup", "LoadBodyConversion", "LoadDefTables",
    "InitGumpManager", "ResetWindowState", "ClientStartup", "InitSoundState", "InitPathfinding",
    "ResetTrackedList", "ResetWeatherState", "LoadAnimData", "LoadLightData", "LoadMobTypes",
    "InitHelp", "SingleInstanceCheck", "ColorDepthCheck", "MultiPreview::Init", "LoadWordLists",
    "LoadCursorImages", "CreatePlayerObject", "BuildMacroCommandTable", "CreateMainWindow",
    "EnableSoftwareCursor", "WinsockStartup", "InitLanguage", "VideoGump", "CGMSSock",
    "CreateStartGumps", "SpeechLine", "CreateGameConnection"};

TEST(Startup, StepsRunInOrderAndExitHandlersRunInReverseAtShutdown)
{
    ClientHarness client;
    client.InstallDemoData();
    client.now = 777;

    // RunStartup returns no value when the client may go on, and an exit code when it must end.
    ASSERT_EQ(RunStartup(), std::nullopt);
    EXPECT_EQ(client.trace, kStepOrder);
    EXPECT_EQ(RegisteredExitHandlerNames(), kRegistrationOrder);
    EXPECT_TRUE(client.Backend().HasMainWindow());
    EXPECT_EQ(client.Backend().Title(), "Velmora Online");
    EXPECT_TRUE(IsClientStarted());
    EXPECT_TRUE(client.Backend().MessageBoxes().empty());
    {
        // The first frame is drawn at the moment start-up ends, the next one interval later.
        fixtures::RecordedGameTicks ticks;
        // The runner only records ticks, so pacing after start-up can be checked without running
        // the real tick. It lives in this block and is therefore taken out again before the block
        // closes.
        SetGameTickRunner(&ticks);
        PaceFrames();
        EXPECT_EQ(ticks.ticks, std::vector<bool>{false});
        // One unit short of the interval must not draw; the single unit added next completes it,
        // and the count goes from 1 to 2.
        client.now += static_cast<uint32_t>(FrameInterval) - 1;
        PaceFrames();
        EXPECT_EQ(ticks.Drawn(), 1);
        client.now += 1;
        PaceFrames();
        EXPECT_EQ(ticks.Drawn(), 2);
        SetGameTickRunner(nullptr);
    }

    // RunShutdown hands back the code it was given and takes the window down, but it does not run
    // the exit handlers. That is why the program is not yet marked as ending until RunExitHandlers
    // has been called.
    EXPECT_EQ(RunShutdown(5), 5);
    EXPECT_FALSE(client.Backend().HasMainWindow());
    EXPECT_FALSE(IsProgramEnding());
    RunExitHandlers();
    std::vector<std::string> reversed(kRegistrationOrder.rbegin(), kRegistrationOrder.rend());
    EXPECT_EQ(LastExitHandlerRun(), reversed);
    EXPECT_TRUE(IsProgramEnding());
    EXPECT_FALSE(IsClientStarted());
}

// One reason to refuse a start: either a lock name already taken or a desktop colour depth that
// does not suit, together with the message box that must appear.
struct Refusal {
    const char* name;
    const char* heldName;   // a name another client holds, or null
    int32_t bitsPerPixel;
    const char* text;
    const char* caption;
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class StartupRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(StartupRefusal, ShowsItsBoxAndEndsWithAFailureCode)
{
    const Refusal& refusal = GetParam();
    ClientHarness client;
    client.InstallDemoData();
    // The size stays the same in each case, so only the colour depth or the held name can cause
    // the refusal.
    client.Backend().SetDesktop({1024, 768, refusal.bitsPerPixel});
    // Declared outside the condition so that the name stays held while RunStartup looks for it.
    platform::NamedLock other;
    if (refusal.heldName != nullptr) {
        ASSERT_EQ(other.Create(refusal.heldName), platform::NamedLockResult::Created);
    }

    EXPECT_EQ(RunStartup(), 1);
    ASSERT_EQ(client.Backend().MessageBoxes().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this compares a prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(client.Backend().MessageBoxes()[0].text.rfind(refusal.text, 0), 0u);
    EXPECT_EQ(client.Backend().MessageBoxes()[0].caption, refusal.caption);
    EXPECT_FALSE(client.Backend().HasMainWindow());
    // What started is still shut down.
    RunExitHandlers();
    EXPECT_FALSE(LastExitHandlerRun().empty());
    // StopReporting is registered first, so it comes last in the run even when start-up got only
    // part of the way.
    EXPECT_EQ(LastExitHandlerRun().back(), "StopReporting");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StartupRefusal,
    testing::Values(
        Refusal{"ClientWindowOpen", "VelmoraOnlineWindow", 32, "Another copy of QV is already running!", ""},
        Refusal{"SecondInstance", "QvClientApp", 32, "Another instance of QV is already running.", "ERROR"},
        Refusal{"PatcherRunning", "QvPatchApp", 32, "An instance of QV Patch is already running.", "ERROR"},
        Refusal{"FifteenBitDesktop", nullptr, 15, "ERROR: Velmora Online requires that Windows be in 16-bit",
                "Error: Color Mode"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Once the world model reached art through a function pointer that nothing installed: after a
// real start-up every item answered "no image".
TEST(Startup, WorldObjectsReachTheirArtImagesAfterStartUp)
{
    ClientHarness client;
    client.InstallDemoData();
    ASSERT_EQ(RunStartup(), std::nullopt);

    Item* item = CreateItem(0x40000001, 0x0002, 0); // the demo data set's round stone
    ASSERT_NE(item, nullptr);
    ArtRecord art = item->GetArtImage();
    EXPECT_NE(art.bytes, nullptr);
    // Item art sits 0x4000 above the item's own number: 0x0002 must give the very same bytes as
    // art 0x4002, not merely an equal copy.
    EXPECT_EQ(art.bytes, GetArtImage(0x4002).bytes);
    item->Release();

    EXPECT_EQ(RunShutdown(0), 0);
}

TEST(Startup, SecondRunningClientIsRefusedWhileTheFirstHoldsItsNames)
{
    ClientHarness client;
    client.InstallDemoData();
    ASSERT_EQ(RunStartup(), std::nullopt);
    // A second process sees the window marker and the instance name taken.
    EXPECT_TRUE(platform::NamedLock::IsHeldElsewhere(WindowMarkerName()));
    EXPECT_TRUE(platform::NamedLock::IsHeldElsewhere("QvClientApp"));
    // Both names have to be free again after this call, without the exit handlers having run;
    // otherwise a new client could not start.
    RunShutdown(0);
    EXPECT_FALSE(platform::NamedLock::IsHeldElsewhere(WindowMarkerName()));
    EXPECT_FALSE(platform::NamedLock::IsHeldElsewhere("QvClientApp"));
}

// The file manager starts before the configuration and needs the client folder, so without an
// installation (no "-r", no ExePath) the client ends at that step.
TEST(StartupDeathTest, WithoutAnInstallationTheClientEndsWithTheInstallMessage)
{
    // In this style the child process runs the test binary afresh up to the death statement,
    // instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ClientHarness client;
    // The call runs in a child process, so its exit does not end the test program; the message is
    // looked for in what the child writes to standard error.
    EXPECT_EXIT(RunStartup(), testing::ExitedWithCode(1), "does not appear to be installed correctly");
}

TEST(Startup, SmallDesktopTakesAwayTheWindowResizePermission)
{
    // The permission goes when the game area already fills the desktop. An 800x600 desktop loses
    // it with an 800x600 game area but keeps it with 640x480.
    struct Case {
        int32_t width, height;
        const char16_t* windowSize;
        bool allowed;
    } cases[] = {{640, 480, u"640x480", false}, {800, 600, u"800x600", false},
                 {800, 600, u"640x480", true},  {1024, 768, u"800x600", true}};
    for (const Case& c : cases) {
        ClientHarness client;
        client.InstallDemoData();
        client.Backend().SetDesktop({c.width, c.height, 32});
        SetStringOption(u"GamePlayWindowSize", c.windowSize);
        // Granted beforehand, so a zero afterwards can only come from start-up taking it away.
        GetConfigSettings().allowWindowResize = 1;
        ASSERT_EQ(RunStartup(), std::nullopt);
        EXPECT_EQ(GetConfigSettings().allowWindowResize != 0, c.allowed) << c.width << "x" << c.height;
    }
    SetStringOption(u"GamePlayWindowSize", u"640x480");
}

TEST(ClientStartup, InstallFolderComesFromExePathAndMapFilesAreFoundWithoutCase)
{
    // Bit n stands for map file n, and map0 also sets bit 1. Files 0, 2 and 15 therefore give 1 +
    // 2 + 4 + 0x8000 = 0x8007, while map1 without map0 gives nothing.
    struct Case {
        std::vector<std::string> files;
        uint32_t mask;
    } cases[] = {{{}, 0u}, {{"map0.mul"}, 3u}, {{"MAP0.MUL", "Map2.mul", "map15.mul"}, 0x8007u},
                 {{"map1.mul"}, 0u}, {{"map2.mul"}, 4u}};
    for (const Case& c : cases) {
        ClientHarness client;
        for (const std::string& file : c.files)
            client.Dir().WriteFile("data/" + file, "x");
        // The case without files has not created the folder yet, and it must exist for the
        // installation to point at it.
        std::filesystem::create_directories(client.Dir() / "data");
        client.InstallAt(client.Dir() / "data");
        InitFileManager();
        ClientStartup();
        EXPECT_TRUE(IsClientStarted());
        EXPECT_EQ(std::string(GetInstallFolder()), (client.Dir() / "data").string() + "/");
        EXPECT_EQ(GetMapFileMask(), c.mask) << (c.files.empty() ? "" : c.files[0]);
        ClientStartup(); // a second call changes nothing
        ClientShutdown();
        ShutdownFileManager();
        EXPECT_FALSE(IsClientStarted());
    }
    EXPECT_STREQ(ClientVersionString(), "4.0.11e");
    // This compares pointers, not text: repeated calls must return the same storage.
    EXPECT_EQ(ClientVersionString(), ClientVersionString());
}

TEST(ClientStartup, SetsItsDefaultsBeforeTheConfigurationIsRead)
{
    ClientHarness client;
    client.InstallDemoData();
    InitFileManager();
    // These values differ from the defaults, so the checks below prove that ClientStartup wrote
    // them and did not just find them there.
    GetConfigSettings().playerName = "Someone";
    GetConfigSettings().hdUsageMax = 0;
    GetSpeechStyle().speechFont = 9;
    SetStoredPlayerSerial(77);
    FrameInterval = 10;
    SetGameClock({5, 6, 7});

    ClientStartup();
    EXPECT_EQ(GetConfigSettings().playerName, "QV Player");
    EXPECT_EQ(GetConfigSettings().hdUsageMax, 1);
    EXPECT_EQ(GetSpeechStyle().speechFont, 3);
    EXPECT_EQ(GetStoredPlayerSerial(), 0u);
    EXPECT_EQ(FrameInterval, 50);
    EXPECT_EQ(GetGameClock().hour, 0);
    EXPECT_EQ(GetGameClock().minute, 0);
    ClientShutdown();
    ShutdownFileManager();
}

TEST(ClientStartup, WithoutExePathShowsTheInstallBoxAndStaysUnstarted)
{
    ClientHarness client;
    ClientStartup();
    EXPECT_FALSE(IsClientStarted());
    ASSERT_EQ(client.Backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(client.Backend().MessageBoxes()[0].text.rfind("Velmora Online does not appear to be installed", 0), 0u);
    EXPECT_EQ(client.Backend().MessageBoxes()[0].caption, "ERROR");
    EXPECT_EQ(client.Backend().MessageBoxes()[0].icon, platform::MessageBoxIcon::Error);
    ClientShutdown(); // does nothing without a completed start-up
    // ClientStartup installs its allocation handler even when it finds no installation, so it is
    // removed here before it can affect later tests.
    std::set_new_handler(nullptr);
}

TEST(ClientStartupDeathTest, FailedAllocationEndsWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ClientHarness client;
    ClientStartup();
    std::new_handler handler = std::get_new_handler();
    // The handler is taken out of this process and called only inside the child, where it may
    // exit.
    std::set_new_handler(nullptr);
    ASSERT_NE(handler, nullptr);
    EXPECT_EXIT(handler(), testing::ExitedWithCode(1), "");
}

TEST(RunClient, RunsHeadlessForTheGivenFramesAndEndsWithTheQuitCode)
{
    ClientHarness client;
    uint32_t ticks = 0;
    // Time moves by 7 at each reading, so three frames come due without waiting for the real
    // clock.
    platform::SetTickSourceForTesting([&ticks] { return ticks += 7; });
    std::string data = client.DemoData().string();
    const char* argv[] = {"velmora", "--headless", "--frames", "3", "-r", data.c_str()};
    EXPECT_EQ(RunClient(6, const_cast<char**>(argv)), 0);
    EXPECT_EQ(DrawnFrameCount(), 3u);
    EXPECT_EQ(std::string(GetInstallFolder()), data + "/");
    EXPECT_TRUE(IsProgramEnding());
    // RunClient has already run its handlers by the time it returns, and the list is left empty so
    // that another run can register afresh.
    EXPECT_TRUE(RegisteredExitHandlerNames().empty());
}

TEST(RunClient, BadCommandLinesAreRefusedBeforeAnythingStarts)
{
    ClientHarness client;
    for (std::vector<const char*> args : {std::vector<const char*>{"velmora", "-r"},
                                          std::vector<const char*>{"velmora", "--frames", "many"},
                                          std::vector<const char*>{"velmora", "--bogus"}}) {
        // The cases are an option without its value, a frame count that is no number and an
        // unknown option. Code 2 keeps them apart from a failed start, which gives 1.
        EXPECT_EQ(RunClient(static_cast<int>(args.size()), const_cast<char**>(args.data())), 2);
        EXPECT_TRUE(client.trace.empty());
    }
}

} // namespace
