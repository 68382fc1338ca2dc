// The update range around the player.
#pragma once

#include <cstdint>

void UpdateRangeTick();

// Whether objects outside the update range stay shown (option ColorOutOfRange).
void SetColorOutOfRange(int32_t value);
