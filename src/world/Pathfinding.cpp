// Until pathfinding lands there is never a path.
#include "world/Pathfinding.h"

void InitPathfinding() {}
void ShutdownPathfinding() {}
void StepAlongPath() {}
