// Walking the player.
#pragma once

#include <cstdint>

void WalkTick();
// Asks for a step in direction 0..7; run 0 walks.
void PlayerWalkCommand(int32_t direction, int32_t run);
// Empties the step queue (facet switch, logout).
void ResetWalkQueue();
