// The login flow's process-wide data (server list, starting locations, character slots and the
// character-creation values) and leaving the game.
#pragma once

#include <cstdint>

// Empties the server list with its parallel arrays, the starting locations, the character slots
// and the two character-creation values.
void ResetLoginFlowLists();
void FreeLoginFlowLists();
// Leaves the game from the world (the window was asked to close).
void QuitGame();

// Whether the alternate animation set 1, 2 or 3 may be used. Sets 1 and 2 need the server's
// feature bits, which arrive at login; until the login flow exists only set 3 (always allowed) is.
bool IsAnimSetEnabled(int32_t set);

// The video sequence's last step: gives the keyboard focus to the account-login gump's password
// entry when the main menu exists, else creates the main menu and attaches it at the top level.
void ShowMainMenu();
