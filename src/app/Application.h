// The application core's entry and its process-wide state.
//
// RunClient is the whole program after the backend choice: it parses the command line, runs the
// start-up order (Startup.h), the main loop (MainLoop.h), the shutdown and the exit handlers
// (ExitHandlers.h), and returns the exit code. Everything runs on the main thread; the only other
// thread is the mouse timer (MainWindow.h).
#pragma once

#include "core/ProgramState.h"

#include <cstdint>
#include <optional>
#include <string>

// The registry keys of an installation; "ExePath" under the first one that exists names the
// installed program, whose folder is the data folder.
inline constexpr const char* kInstallKey = "SOFTWARE\\Tarrow Worlds Online\\Velmora Online\\1.0";
inline constexpr const char* kInstallKeyEmberfall =
    "SOFTWARE\\Tarrow Worlds Online\\Velmora Online Emberfall\\1.0";

struct LaunchOptions {
    std::string dataDirectory; // "-r <folder>": the data folder (absolute), empty when not given
    std::string userDirectory; // "--user-dir <folder>": the user's files (absolute), empty when not given
    int64_t frameLimit = -1;   // "--frames N": quit normally after N drawn frames
    bool headless = false;     // "--headless": chosen by the program entry
    bool autoLogin = false;    // "--autologin": log in by itself for this run; --frames then counts
                               // frames in the world, and no world within 30 s ends with code 3
    std::string snapshotPath;  // "--snapshot FILE": the last frame shown, as a PNG, when a headless run ends
    bool showHelp = false;     // "--help" / "-h": print the usage and end with 0
    bool showVersion = false;  // "--version": print the version and end with 0
};

// Parses the command line (CommandLine.cpp); nullopt with a message for an unknown or incomplete
// option or a count that is not a number the client can hold. "--frames=N" and
// "--user-dir=FOLDER" are the same as the two-word forms.
[[nodiscard]] std::optional<LaunchOptions> ParseLaunchOptions(int argc, char** argv, std::string& error);
// The usage text printed by --help and after a refused command line.
const char* LaunchUsage();

// The core entry: returns the process exit code (0 after a pending patch was applied, the
// refusal codes of start-up, otherwise the parameter of the quit message).
int RunClient(int argc, char** argv);

// --- Process-wide state

// The player serial given by the server (0 until known); the main loop keeps the player
// object's serial in step with it.
uint32_t GetStoredPlayerSerial();
void SetStoredPlayerSerial(uint32_t serial);

// Milliseconds between frames; 50 after ClientStartup.
extern int32_t FrameInterval;

// Bit n set when "map<n>.mul" exists in the data folder (bit 1 stands for map 0's twin).
uint32_t GetMapFileMask();

// The folder of the installed program (ending in a separator), empty when not installed.
// tests only: lets a test read what the program keeps.
const char* GetInstallFolder();

// "4.0.11e", the same buffer on every call.
const char* ClientVersionString();

// One-time start-up of the client state; a second call does nothing.
void ClientStartup();
// Its exit handler; does nothing unless ClientStartup completed.
void ClientShutdown();
// tests only: lets a test read what the program keeps.
bool IsClientStarted();

// Forgets every piece of process state so that tests can run start-up again.
// tests only: a test puts the state in place that the program reaches on its own.
void ResetApplicationForTesting();
