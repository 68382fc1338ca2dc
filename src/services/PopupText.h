// Popup help: the object text the server sends for a hovered world object (0xB7) in a small
// framed, scrollable window at the cursor. At most one exists (ui's PopupTextGump points at it);
// the mouse dispatch closes it when the cursor leaves it, and, while it opens on the pointer
// (not sticky), when a press lands on its text: that press is meant for the object under it.
// Main thread only.
#pragma once

#include "ui/Widgets.h"

#include <cstdint>
#include <span>
#include <string_view>

class PopupTextWindow : public WidgetGump {
public:
    PopupTextWindow(int32_t x, int32_t y, int32_t width, int32_t height, std::u16string_view text);
    ~PopupTextWindow() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    bool PassesPressesAt(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnScrollInfo(int32_t position, int32_t total, int32_t areaId) override;
    void OnScrollTo(int32_t position, int32_t range, Gump* bar) override;
    void OnScrollStep(int32_t down, Gump* bar) override;

    TextAreaControl* area = nullptr;
    ScrollBarControl* scrollBar = nullptr;
    PanelControl* top = nullptr;
    PanelControl* bottom = nullptr;
    PanelControl* left = nullptr;
    PanelControl* right = nullptr;
    uint8_t dragging = 0;
    int32_t pressX = 0, pressY = 0;
};

// The first call only: unless the configuration set PopupHelpEnabled, popup help goes off for an
// English client and on for any other language.
void CheckEnglishClient();
// The popup for the object with the serial (nothing when no world object has it, when popup
// help is off, or while a persistent popup is open): 160 x 100, centred on the cursor unless
// sticky (then where the last one was dragged).
void ShowObjectText(uint32_t serial, std::u16string_view text);
// 0xB7: u32 serial, then big-endian UTF-16 to the end of the packet.
void HandleObjectText(std::span<const uint8_t> packet);
void RegisterPopupTextHandler();
// Closes the popup and forgets the language test and the configured mark (tests).
// tests only: a test puts the state in place that the program reaches on its own.
void ResetPopupHelpForTesting();
