// The altitude a mobile is drawn at along a step, shared by the mobiles' and the player's
// StepDrawZ (world/ only).
#pragma once

#include <cstdint>

struct StepPhase {
    int32_t x = 0, y = 0, z = 0; // the reference cell and altitude
    int32_t direction = 0;       // the reference direction
    int32_t phase = 0;           // 0 at the ends of the step, 1 and 2 on the way
    bool falling = false;
    int32_t fallStart = 0, fallEnd = 0;
    int32_t framesDone = 0, frames = 1;
};

// A stair under the reference point gives its slope for the phase; another thing's top, or the
// fall's interpolation, or the reference altitude.
int32_t StepAltitude(const StepPhase& step);
