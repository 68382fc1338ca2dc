// The terrain around the view: the block table and the view centre.
#pragma once

#include <cstdint>

void ResetView();
// The tile at the centre of the view; the terrain moves it with the player.
extern int32_t MapCenterX;
extern int32_t MapCenterY;
// False until the terrain follows a view centre; range checks then measure from the player.
bool IsMapCenterKnown();
// The player object's view follows a new game-area size.
void UpdatePlayerView();
