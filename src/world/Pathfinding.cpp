#include "world/Pathfinding.h"

#include "core/Placeholder.h"

void InitPathfinding() { VELMORA_PLACEHOLDER("pathfinding"); }
void ShutdownPathfinding() { VELMORA_PLACEHOLDER("pathfinding"); }
void StepAlongPath() { VELMORA_PLACEHOLDER("pathfinding"); }
bool FollowPathTo(int32_t, int32_t, int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("pathfinding");
    return false;
}
