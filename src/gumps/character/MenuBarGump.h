// The bar at the top-left corner that opens the main windows with one click: radar, paperdoll,
// backpack, journal, chat, help and context help. A toggle at its left end collapses it to a
// 30-pixel stub. The gump manager makes it, keeps it in front or deletes it every frame
// (ui/GumpManager.h, "DisableMenubar"); it shows only while the player is in the world.
#pragma once

#include "ui/Gump.h"

class TextButtonGump;
class ToggleControlGump;

class MenuBarGump : public Gump {
public:
    MenuBarGump();
    ~MenuBarGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;

    ToggleControlGump* collapseToggle = nullptr;
};

// The bar's "< ? >" button, which the help system makes blink; null without a bar.
// tests only: lets a test read what the program keeps.
TextButtonGump* GetMenuBarHelpButton();
