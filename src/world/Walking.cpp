// Until walking lands the player never moves.
#include "world/Walking.h"

void WalkTick() {}
void PlayerWalkCommand(int32_t, int32_t) {}
