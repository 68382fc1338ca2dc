// The mahjong table's text panel: the journal's lines inside the board, on the journal window's
// scroll model, without a frame of its own (the board shows through). Its trough pages the list
// while the button is held, dragging it drags the board, and its toggle (state 0) makes it follow
// the newest line; any scrolling holds it (state 1). One exists at a time, owned by the board.
// Main thread only.
#pragma once

#include "gumps/interaction/JournalScroll.h"
#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstddef>
#include <cstdint>

class ButtonGump;
class ThumbGump;

class MahjongTextGump final : public Gump {
public:
    static constexpr int32_t kWidth = 336, kHeight = 330;
    static constexpr int32_t kThumbArt = 9780;

    // Builds the panel at (170, 170) of the board on the newest line and attaches it to the board.
    explicit MahjongTextGump(Gump* board);
    ~MahjongTextGump() override;

    static constexpr GumpKind kKind = GumpKind::MahjongText;
    GumpKind Kind() const override { return kKind; }
    bool ComesForwardWithButtons() const override { return false; }

    void Draw(const ScreenRect& clip) override { Gump::Draw(clip); }
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    void SetSize(int32_t width, int32_t height, int32_t flag) override;

    // Redraws image 0 from the scroll position.
    void DrawLines();
    // After a journal line: to the newest unless held, thumb, redraw.
    void Refresh();
    bool Holding() const;
    void Hold();

    JournalScroll scroll;
    ThumbGump* thumb = nullptr;
    ButtonGump* follow = nullptr;
    WindowPress press;
    int32_t pageTicks = 0;
};

// The one panel, or null.
MahjongTextGump* CurrentMahjongText();
// The panel's toggle: back in state 0 it shows the newest line again.
void MahjongTextFollowButton(Gump* panel);
