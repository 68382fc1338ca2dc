// Overhead and free-standing bark texts. Until the gump framework lands only the free-standing
// text the death fade shows is declared.
#pragma once

#include <cstdint>

// A bark with no owner object, centred in the game area.
void ShowBarkText(const char* text, int32_t hue, int32_t font);
