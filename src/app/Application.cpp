#include "app/Application.h"
#include "login/LoginFlow.h"

#include "core/ServerConfigFiles.h"
#include "core/ExitHandlers.h"
#include "core/FileManager.h"
#include "app/GameTick.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "core/ProgramState.h"
#include "core/CrashReport.h"
#include "core/Report.h"
#include "app/Startup.h"
#include "app/UserFolder.h"
#include "net/GameConnection.h"
#include "net/Socket.h"
#include "platform/Platform.h"
#include "platform/TouchedPages.h"
#include "platform/headless/FramePng.h"
#include "world/WorldLists.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

void ResetClientStartupForTesting();

int32_t FrameInterval = 50;

namespace {

extern "C" void OnTerminationSignal(int) { RequestQuitFromSignal(); }

void InstallSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Set while the client runs. An exit() from inside the run (Xlib's, when the display connection
// fails or the window is destroyed under the client; a fatal report's, after its exit handlers)
// ends the process at once: tearing down static objects that the network, sound and timer
// threads still use crashed on the way out.
std::atomic<bool> g_clientRunning{false};

extern "C" void EndRunningClient()
{
    if (g_clientRunning) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

struct ClientRun {
    ClientRun()
    {
        static const bool registered = std::atexit(EndRunningClient) == 0;
        (void)registered;
        g_clientRunning = true;
    }
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;
    ~ClientRun() { g_clientRunning = false; }
};

// The picture of the last frame, before shutdown clears the screen. Only the headless backend
// keeps its frames; a window run has its own screen to look at.
void WriteSnapshot(const std::string& path)
{
    auto* headless = dynamic_cast<platform::HeadlessBackend*>(&platform::GetBackend());
    if (headless == nullptr || headless->Frames().empty()) {
        std::fprintf(stderr, "velmora: --snapshot: no frame to write (headless runs only)\n");
        return;
    }
    if (!platform::WriteFramePng(headless->Frames().back(), path))
        std::fprintf(stderr, "velmora: --snapshot: cannot write %s\n", path.c_str());
}

} // namespace

uint32_t GetStoredPlayerSerial() { return StoredPlayerSerial; }
void SetStoredPlayerSerial(uint32_t serial) { StoredPlayerSerial = serial; }

int RunClient(int argc, char** argv)
{
    std::string error;
    std::optional<LaunchOptions> options = ParseLaunchOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), LaunchUsage());
        return 2;
    }
    if (options->showHelp) {
        std::fputs(LaunchUsage(), stdout);
        return 0;
    }
    if (options->showVersion) {
        std::printf("velmora %s\n", ClientVersionString());
        return 0;
    }
    InstallSignalHandlers();
    const ClientRun run;
    // The user's folder becomes the working directory and the data folder is checked before
    // anything starts, so that a wrong folder is named rather than failing deep in start-up.
    if (std::optional<int> refused = PrepareLaunchFolders(*options))
        return *refused;
    // The user folder is the working directory now: a crash is written where the player looks.
    if (CrashHandlerWanted()) {
        std::error_code ec;
        std::filesystem::path here = std::filesystem::current_path(ec);
        if (!ec)
            InstallCrashHandler(here / "crash.txt");
    }
    // For measuring: the data pages this run touches are recorded from its own faults (after the
    // crash handler, which hears every other fault).
    const char* touchedPages = std::getenv("VELMORA_TOUCHED_PAGES");
    if (touchedPages != nullptr && !options->dataDirectory.empty())
        platform::StartRecordingTouchedPages();

    if (std::optional<int> refused = RunStartup()) {
        RunExitHandlers();
        ReleaseSingleInstance();
        return *refused;
    }
    uint32_t quitCode = 0;
    if (options->autoLogin) {
        SetAutoLoginForThisRun(true);
        quitCode = RunMainLoopInWorld(options->frameLimit, 30000);
    } else {
        quitCode = RunMainLoop(options->frameLimit);
    }
    if (!options->snapshotPath.empty())
        WriteSnapshot(options->snapshotPath);
    // For measuring: the data pages this run touched, which the start-up floor
    // (scripts/startup-bench) touches in turn, before shutdown unmaps them.
    if (touchedPages != nullptr && !options->dataDirectory.empty())
        platform::WriteTouchedFilePages(options->dataDirectory, touchedPages);
    int exitCode = RunShutdown(quitCode);
    RunExitHandlers();
    return exitCode;
}

void ResetApplicationForTesting()
{
    RunExitHandlers();
    ShutdownConnections();
    SetNetworkQuitting(false);
    StopMouseTimer();
    DestroyMainWindowHandle();
    ReleaseSingleInstance();
    ResetReportingForTesting();
    ResetClientStartupForTesting();
    ResetMainLoopState();
    ResetGameTickState();
    ResetWindowState();
    SetInWorld(false);
    ServerConfigFiles::Reset();
    SetProgramEnding(false);
    StoredPlayerSerial = 0;
    FrameInterval = 50;
    platform::ClearSettingOverrides();
    platform::SetUserConfigDirectory({});
}
