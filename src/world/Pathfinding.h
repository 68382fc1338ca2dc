// Pathfinding and following the found path one step per tick.
#pragma once

void InitPathfinding();
void ShutdownPathfinding();
void StepAlongPath();
