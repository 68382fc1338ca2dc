#include "world/Walking.h"

#include "core/Placeholder.h"

void WalkTick() { VELMORA_PLACEHOLDER("walking and the step queue"); }
void PlayerWalkCommand(int32_t, int32_t) { VELMORA_PLACEHOLDER("walking and the step queue"); }
void ResetWalkQueue() { VELMORA_PLACEHOLDER("walking and the step queue"); }
