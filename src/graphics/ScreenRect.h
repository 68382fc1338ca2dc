// Screen rectangles and where the game area sits in the back buffer and the window: the facts
// that drawing, the scene and the gump framework all share.
#pragma once

#include <cstdint>

struct ScreenRect {
    int32_t left, top, right, bottom; // right and bottom exclusive
};

// Grows into to cover r: an empty into becomes r, and an empty r changes nothing.
inline void GrowToCover(ScreenRect& into, const ScreenRect& r)
{
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    if (into.left >= into.right || into.top >= into.bottom) {
        into = r;
        return;
    }
    into = {r.left < into.left ? r.left : into.left, r.top < into.top ? r.top : into.top,
            r.right > into.right ? r.right : into.right, r.bottom > into.bottom ? r.bottom : into.bottom};
}

// The game area's top-left inside the back buffer and the window.
extern int32_t GameAreaPositionX;
extern int32_t GameAreaPositionY;

// Ring index of the game area's top-left pixel in the back buffer (graphics/BackBuffer.h). The
// world view moves it as it scrolls (world/View.h); clearing, darkening and presenting the game
// area read it.
extern int32_t ViewWrapOffset;

// The area frames are presented to (the window's client area, or the full-screen mode).
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
