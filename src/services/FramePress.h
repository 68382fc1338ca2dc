// The press on a service window's frame, shared by the GM chat and the messenger windows: a press
// held past the double-click time starts a drag, and two presses within it restore a minimised
// window.
#pragma once

#include <cstdint>

struct FramePress {
    uint8_t held = 0;
    int32_t clickCount = 0;
    uint32_t firstClickTime = 0;
    uint8_t dragStarted = 0;

    // A left press; clicks are counted only while the window is minimised.
    void Press(bool minimised);
    // The mouse timer: a lone click that outlived the double-click time becomes a drag if held.
    void Tick();
};
