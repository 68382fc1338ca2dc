#include "app/Application.h"

#include "core/ExitHandlers.h"
#include "core/FileManager.h"
#include "app/GameTick.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "core/ProgramState.h"
#include "core/Report.h"
#include "app/Startup.h"
#include "net/GameConnection.h"
#include "net/Socket.h"
#include "platform/Platform.h"
#include "world/WorldLists.h"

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

bool ParseCount(const char* text, int64_t& out)
{
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 0)
        return false;
    out = value;
    return true;
}

} // namespace

uint32_t GetStoredPlayerSerial() { return StoredPlayerSerial; }
void SetStoredPlayerSerial(uint32_t serial) { StoredPlayerSerial = serial; }

std::optional<LaunchOptions> ParseLaunchOptions(int argc, char** argv, std::string& error)
{
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "-r" || arg == "--frames") {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            const char* value = argv[++i];
            if (arg == "-r") {
                std::error_code ec;
                std::filesystem::path folder = std::filesystem::absolute(value, ec);
                options.dataDirectory = ec ? std::string(value) : folder.lexically_normal().string();
            } else if (!ParseCount(value, options.frameLimit)) {
                error = std::string("--frames needs a count, not \"") + value + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
    }
    return options;
}

int RunClient(int argc, char** argv)
{
    std::string error;
    std::optional<LaunchOptions> options = ParseLaunchOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "velmora: %s\nusage: velmora [--headless] [--frames N] [-r data-folder]\n",
                     error.c_str());
        return 2;
    }
    InstallSignalHandlers();
    if (!options->dataDirectory.empty()) {
        // The installed program lives in the data folder; with "-r" no installation is needed.
        std::string exePath = options->dataDirectory;
        if (exePath.back() != '/')
            exePath += '/';
        platform::SetSettingOverride(kInstallKey, "ExePath", exePath + "velmora");
        SetExeDirectory(options->dataDirectory);
    }

    if (std::optional<int> refused = RunStartup()) {
        RunExitHandlers();
        ReleaseSingleInstance();
        return *refused;
    }
    uint32_t quitCode = RunMainLoop(options->frameLimit);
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
    SetProgramEnding(false);
    StoredPlayerSerial = 0;
    FrameInterval = 50;
    platform::ClearSettingOverrides();
}
