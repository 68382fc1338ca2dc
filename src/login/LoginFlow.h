// The login flow's process-wide data (server list, starting locations, character slots and the
// character-creation values) and leaving the game.
#pragma once

// Empties the server list with its parallel arrays, the starting locations, the character slots
// and the two character-creation values.
void ResetLoginFlowLists();
void FreeLoginFlowLists();
// Leaves the game from the world (the window was asked to close).
void QuitGame();
