// The one random sequence of the process, the Windows C library's: some behaviour (random
// remapping of definition ids, random choices in speech) must repeat that sequence exactly.
#pragma once

#include <cstdint>

// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF.
int32_t RandomNext();
void RandomSeed(uint32_t seed);
