/*
 * Steps one shared 32-bit state with wrapping arithmetic; from the initial state 1 the first
 * result is 41.
 */
#include "core/Random.h"

namespace {
uint32_t g_randomState = 1;
}

int32_t RandomNext()
{
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int32_t>((g_randomState >> 16) & 0x7FFFu);
}

void RandomSeed(uint32_t seed) { g_randomState = seed; }
