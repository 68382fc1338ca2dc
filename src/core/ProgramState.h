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
