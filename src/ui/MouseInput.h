// The mouse-button dispatch of the gump framework (client coordinates, signed 16-bit values
// widened) and the per-frame input services.
#pragma once

#include <cstdint>

void HandleLeftButtonDown(int32_t x, int32_t y);
void HandleLeftButtonUp(int32_t x, int32_t y);
void HandleRightButtonDown(int32_t x, int32_t y);
void HandleRightButtonUp(int32_t x, int32_t y);

// true puts a name bar over each visible object; false removes them.
void ShowAllNameBars(bool show);
