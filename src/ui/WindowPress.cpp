/*
 * Runs a press through clickState: presses raise it, the timer retires a lone first press, and the
 * release reads what remains.
 */
#include "ui/WindowPress.h"

#include "platform/Platform.h"

void WindowPress::Count()
{
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstPressTime = platform::GetTickCount();
    }
}

void WindowPress::CountWithinTime()
{
    const uint32_t now = platform::GetTickCount();
    // Unsigned subtraction survives the tick count wrapping: 0x10 - 0xFFFFFFF0 is 32.
    if (clickState == 1 && now - firstPressTime <= platform::GetDoubleClickTime()) {
        clickState = 2;
    } else {
        clickState = 1;
        firstPressTime = now;
    }
}

bool WindowPress::Tick()
{
    if (clickState != 1 || platform::GetTickCount() - firstPressTime <= platform::GetDoubleClickTime())
        return false;
    clickState = 0;
    if (held != 0)
        dragging = 1;
    return true;
}

PressEnd WindowPress::Release()
{
    held = 0;
    if (dragging != 0) {
        dragging = 0;
        clickState = 0;
        return PressEnd::Drag;
    }
    if (clickState == 2) {
        clickState = 0;
        return PressEnd::DoubleClick;
    }
    // A first press keeps clickState at 1, so the next press can pair with it.
    return PressEnd::Click;
}
