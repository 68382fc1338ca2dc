// The left press on a window's own area, as the windows that move by their background and act on
// a double click share it: a second press after a first one makes a double click; a first press
// that the mouse timer finds older than the double-click time is over, a drag when the button is
// still held; the release tells which of these the press was. Where the window moves and what a
// click does stay with the window. Main thread only.
#pragma once

#include <cstdint>

enum class PressEnd {
    Click,       // neither of the two below (a first press, or one not counted)
    Drag,        // the press became a drag
    DoubleClick, // the release of a second press
};

struct WindowPress {
    int32_t held = 0;
    int32_t clickState = 0; // 0 none, 1 a first press seen, 2 a second press seen
    uint32_t firstPressTime = 0;
    int32_t dragging = 0;

    // The button goes down on the window: held, and counted.
    void Press()
    {
        held = 1;
        Count();
    }
    // A press after a first one is the second; any other is a first, timed now.
    void Count();
    // As Count, but a first press older than the double-click time counts as none.
    void CountWithinTime();
    // The mouse timer: true when a first press has just outlived the double-click time; one still
    // held has become a drag, one released is a single click due now.
    bool Tick();
    // The button goes up: no longer held; a drag or a double click ends and clears the count.
    PressEnd Release();
};
