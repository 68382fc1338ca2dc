// Process-wide state that several subsystems read but only the start-up and exit code changes.
// The program-ending flag is set by the first exit handler to run; readers that would otherwise
// touch data files being closed (record lookups) give up at once while it is set.
#pragma once

#include <cstdint>

bool IsProgramEnding();
void SetProgramEnding(bool ending);

// Set by entering the world, cleared when the player leaves it.
bool IsInWorld();
void SetInWorld(bool inWorld);

// Read by the login confirmation, which tells the server: the client's version text ("4.0.11e")
// and the mask of the facets whose map files exist (the start-up scans them).
const char* ClientVersionString();
uint32_t GetMapFileMask();
void SetMapFileMask(uint32_t mask);
// The main window's title: "Velmora Online", and " - " with the text when one is given (the
// login confirmation names the character and shard).
inline constexpr const char* kMainWindowTitle = "Velmora Online";
void SetWindowTitle(const char* text);
