// The base of the service channel's framed windows (the GM chat and the messenger frames): a press
// on the window brings it forward and, held, moves it; clicks are counted only while the window is
// minimised, so a double click restores it. Each window says on release what the press did.
#pragma once

#include "ui/Widgets.h"
#include "ui/WindowPress.h"

#include <cstdint>

class ServiceFrameGump : public WidgetGump {
public:
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;

    WindowPress press;

protected:
    // Whether a held press moves the window.
    virtual bool CanDrag() const { return true; }
};

struct RememberedLayout;
enum class RememberedWindow;
// The remembered rectangle of a service window (ui/Desktop.h), or the default one.
RememberedLayout RememberedLayoutOr(RememberedWindow window, int32_t x, int32_t y, int32_t width, int32_t height);
