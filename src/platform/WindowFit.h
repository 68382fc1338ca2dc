// Where a frame of the game's size is shown in a window of another size (a resized or maximised
// window): scaled by one factor so that it fills the window as far as the window's shape allows,
// centred, the rest black. Pointer positions go back through the same scale, so the game sees
// its own coordinates whatever size the window has.
#pragma once

#include <cstdint>

namespace platform {

struct FitRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const FitRect&) const = default;
};

// The frame's place in the window's client area; the whole window when either size is not
// positive.
FitRect FitFrameToWindow(int32_t windowWidth, int32_t windowHeight, int32_t frameWidth, int32_t frameHeight);

// A client-area point in frame coordinates. A point in the black bars lies outside the frame
// (negative, or at least the frame's size), so the game treats it as outside its screen.
void WindowPointToFrame(const FitRect& fit, int32_t frameWidth, int32_t frameHeight, int32_t& x, int32_t& y);

} // namespace platform
