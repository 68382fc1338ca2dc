// The amount window: lifting a pile of more than one stackable item without Shift asks how many
// to take. The amount shows as a number with a slider beneath it; digits typed replace it, Enter
// or OK lifts that many, a right click closes the window without lifting. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <string>

class ButtonGump;
class ThumbGump;
struct GumpOpenRequest;

class StackGump : public Gump {
public:
    // item may be null (an amount of 0 out of 1). The caller attaches the window.
    StackGump(int32_t x, int32_t y, WorldObject* item);
    ~StackGump() override;

    static constexpr GumpKind kKind = GumpKind::Stack;
    GumpKind Kind() const override { return kKind; }
    OwnerView ShowsOwnerAs() const override { return OwnerView::Only; }

    void Draw(const ScreenRect& clip) override { Gump::Draw(clip); }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t, int32_t) override { EndDrag(m_dragging); }
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override { DragMove(m_dragging, x, y); }
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    void OnKeyDown(int32_t key) override;

    // Draws the amount (and the caret while the window has the keyboard focus) over the art.
    void Redraw();

    int32_t m_dragging = 0;
    int32_t m_typing = 0;
    int32_t m_amount = 0;
    int32_t m_maximum = 0;
    std::string m_amountText; // decimal digits only, at most 7
    ThumbGump* m_slider = nullptr;
    ButtonGump* m_okButton = nullptr;

private:
    void SetAmountFromText();
};
