// The two clocks of the game tick. Each tick takes them once at its start, so every step of one
// tick sees the same time; code outside the tick reads the tick source (platform::GetTickCount)
// directly instead.
#pragma once

#include <cstdint>

// The system time in milliseconds (modulo 2^32) and the calendar time in seconds, as of the
// start of the last tick.
uint32_t GetClockMs();
int32_t GetClockSeconds();
// The game tick's own setter; tests set the clocks through it as well.
void SetTickClocks(uint32_t milliseconds, int32_t seconds);

// later - earlier; when the count wrapped (earlier > later) the wrap costs one more.
uint32_t ElapsedTicks(uint32_t later, uint32_t earlier);
