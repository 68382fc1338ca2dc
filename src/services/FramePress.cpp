/*
 * Press counts clicks and stamps the first one's time; Tick later expires a lone click, into a
 * drag if still held.
 */
#include "services/FramePress.h"

#include "platform/Platform.h"

void FramePress::Press(bool minimised)
{
    held = 1;
    if (!minimised)
        return;
    const uint32_t now = platform::GetTickCount();
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps to zero.
    if (clickCount == 1 && now - firstClickTime <= platform::GetDoubleClickTime()) {
        clickCount = 2;
    } else {
        clickCount = 1;
        firstClickTime = now;
    }
}

void FramePress::Tick()
{
    if (clickCount == 1 && platform::GetTickCount() - firstClickTime > platform::GetDoubleClickTime()) {
        clickCount = 0;
        if (held != 0)
            dragStarted = 1;
    }
}
