// Pathfinding and following the found path one step per tick.
#pragma once

#include <cstdint>

void InitPathfinding();
void ShutdownPathfinding();
void StepAlongPath();
// Frees any path in progress, finds a path from the player to (x, y, z) within the node limit and
// starts following it. False when no path was found (following stops).
bool FollowPathTo(int32_t x, int32_t y, int32_t z, int32_t limit);
