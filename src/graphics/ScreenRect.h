// Screen rectangles and where the game area sits in the back buffer: the two facts that drawing,
// the scene and the gump framework all share.
#pragma once

#include <cstdint>

struct ScreenRect {
    int32_t left, top, right, bottom; // right and bottom exclusive
};

// The game area's top-left inside the back buffer and the window.
extern int32_t GameAreaPositionX;
extern int32_t GameAreaPositionY;

// The area frames are presented to (the window's client area, or the full-screen mode).
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
