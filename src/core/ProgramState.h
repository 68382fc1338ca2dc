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

// Made by the start-up (app/ClientStartup) and read by the login confirmation, which tells the
// server: the client's version text ("4.0.11e") and the mask of the facets whose map files exist.
const char* ClientVersionString();
uint32_t GetMapFileMask();
// The main window's title: "Velmora Online", and " - " with the text when one is given (the
// window belongs to app/MainWindow; the login confirmation names the character and shard).
void SetWindowTitle(const char* text);
