// Opening web addresses in the system's browser, and the server's web-page packet (0xA5).
//
// Only "http://", "https://" and "mailto:" addresses of at most 2,048 bytes, each byte a visible
// ASCII character (0x21-0x7E), are opened; anything else is refused and logged. The address is
// handed to the platform's opener as one argument element, never as a command line, so no shell
// or parser ever reads it. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kMaxBrowserAddress = 2048;

bool IsOpenableAddress(std::string_view address);

// The process id of the started opener; 0 when no opener exists, -1 when starting failed or the
// address was refused.
int64_t LaunchBrowser(int32_t unused, const char* address, const char* workingFolder);
// Starts argv (argv[0] through PATH) in the folder; SpawnProcess's results. True in
// LastLaunchWasRefused after a refused address, which is not a missing browser.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int64_t LaunchProcess(int32_t unused, const std::vector<std::string>& argv, const char* workingFolder);
bool LastLaunchWasRefused();

// 1 when the browser started; else 0, after showing "Web browser not found!" in the message box
// (not for a refused address, which is only logged).
int32_t OpenUrl(const char* address);
// Game tick: collects the openers that ended; one that exited with status 3 (no tool for the
// address) shows "Web browser not found!".
void ReapBrowserChildren();

// Leaves full screen before a browser window opens over the game.
void LeaveFullScreen();

// 0xA5: asks "Open ... in the web browser?" and opens the address only on Yes.
void HandleWebPage(std::span<const uint8_t> packet);
// The open question's address (empty when none is open).
// tests only: lets a test read what the program keeps.
const std::string& PendingWebPageAddress();
