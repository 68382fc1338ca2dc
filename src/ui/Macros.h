// The macro list: key-bound sequences of actions that the window procedure starts and the game
// tick steps.
#pragma once

#include <cstdint>

// Counts down once per 76 ms tick while non-zero; macro actions set it.
extern int32_t MacroWaitCounter;

// Reads "keynames.txt" and "macros.txt"; 0 when no macro file opens.
int32_t LoadMacros();
void FreeMacroLists();
void BuildMacroCommandTable();
// Position in the list of the first macro bound to the key and modifiers, or -1.
int32_t FindMacroForKey(uint32_t virtualKey, bool ctrl, bool alt, bool shift);
void StartMacro(int32_t position);
void RunMacroStep();
