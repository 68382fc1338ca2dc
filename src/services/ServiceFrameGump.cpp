#include "services/ServiceFrameGump.h"

#include "graphics/BackBuffer.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <algorithm>

void ServiceFrameGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(GetKeyboardFocusGump() == this ? 1 : 0);
    m_pressX = x;
    m_pressY = y;
    press.held = 1;
    if (m_minimised != 0)
        press.CountWithinTime();
}

void ServiceFrameGump::OnMouseTick()
{
    press.Tick();
}

void ServiceFrameGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (press.held != 0 && CanDrag())
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 0);
}

// The remembered rectangle of a window, or the default one.
RememberedLayout RememberedLayoutOr(RememberedWindow window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    RememberedLayout l = GetRememberedLayout(window);
    if (l.x == -1) {
        l.x = x;
        l.y = y;
        l.width = width;
        l.height = height;
        l.minimised = 0;
    }
    // A place remembered at a larger screen size keeps the window's corner on this screen.
    l.x = std::clamp(l.x, 0, std::max(0, GetBackBufferWidth() - std::min(l.width, GetBackBufferWidth())));
    l.y = std::clamp(l.y, 0, std::max(0, GetBackBufferHeight() - std::min(l.height, GetBackBufferHeight())));
    return l;
}
