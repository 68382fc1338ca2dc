/*
 * Holds the milliseconds and seconds last given to SetTickClocks, so readers between two calls see
 * the same time.
 */
#include "core/Clock.h"

namespace {
uint32_t g_clockMs = 0;
int32_t g_clockSeconds = 0;
} // namespace

uint32_t GetClockMs() { return g_clockMs; }
int32_t GetClockSeconds() { return g_clockSeconds; }

void SetTickClocks(uint32_t milliseconds, int32_t seconds)
{
    g_clockMs = milliseconds;
    g_clockSeconds = seconds;
}

uint32_t ElapsedTicks(uint32_t later, uint32_t earlier)
{
    return later >= earlier ? later - earlier : later - earlier - 1u;
}
