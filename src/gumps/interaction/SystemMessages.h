// System texts shown at the bottom of the game area.
#pragma once

#include <cstdint>

void ShowSystemMessage(int32_t hue, int32_t font, const char* text);
