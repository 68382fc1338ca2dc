// The gump framework's screen services that the graphics and the application core rely on.
#pragma once

#include "graphics/ScreenRect.h"

#include <cstdint>

void InitGumpManager();
void ShutdownGumpManager();

// Re-creates the back buffer (through the graphics) and keeps the game area inside it.
void ResetGdiDC();
// Brings the gumps over the scene up to date and copies the back buffer to the screen.
void PresentScreenRect(const ScreenRect& rect, int32_t flag);

void UpdateGumps();
void UpdateMouseHover();
