#include "world/Walking.h"

#include "core/Placeholder.h"

int32_t WalkViewStepX = 0;
int32_t WalkViewStepY = 0;

void WalkTick() { VELMORA_PLACEHOLDER("walking and the step queue"); }
void PlayerWalkCommand(int32_t, int32_t) { VELMORA_PLACEHOLDER("walking and the step queue"); }
void ResetWalkQueue() { VELMORA_PLACEHOLDER("walking and the step queue"); }
int32_t WalkRequest(int32_t, int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("walking and the step queue");
    return 0;
}
int32_t GetUnacknowledgedWalkRequests()
{
    VELMORA_PLACEHOLDER("walking and the step queue");
    return 0;
}
int32_t GetLastWalkRequestSeconds()
{
    VELMORA_PLACEHOLDER("walking and the step queue");
    return 0;
}
void HandleWalkAck(uint8_t) { VELMORA_PLACEHOLDER("walking and the step queue"); }
void ResyncPlayerPosition(int32_t, int32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("walking and the step queue"); }
void ServerForcedStep(int32_t) { VELMORA_PLACEHOLDER("walking and the step queue"); }
void PathfindTo(int32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("walking and the step queue"); }
