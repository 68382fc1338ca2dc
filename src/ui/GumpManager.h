// The gump framework's screen services that the graphics and the application core rely on.
#pragma once

#include <cstdint>

struct ScreenRect {
    int32_t left, top, right, bottom; // right and bottom exclusive
};

// The game area's top-left inside the back buffer and the window.
extern int32_t GameAreaPositionX;
extern int32_t GameAreaPositionY;

void InitGumpManager();
void ShutdownGumpManager();

// Re-creates the back buffer (through the graphics) and keeps the game area inside it.
void ResetGdiDC();
// Brings the gumps over the scene up to date and copies the back buffer to the screen.
void PresentScreenRect(const ScreenRect& rect, int32_t flag);

void UpdateGumps();
void UpdateMouseHover();
