#include "world/Pathfinding.h"

#include "core/Placeholder.h"

void InitPathfinding() { VELMORA_PLACEHOLDER("pathfinding"); }
void ShutdownPathfinding() { VELMORA_PLACEHOLDER("pathfinding"); }
void StepAlongPath() { VELMORA_PLACEHOLDER("pathfinding"); }
