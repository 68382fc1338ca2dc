// The two scroll-shaped text windows: the journal window (TextGump), which shows the journal's
// lines newest at the bottom and follows new lines until the player scrolls back, and the tips
// window (TipsGump), a tip of the day or a server notice of up to 100 lines with Previous and
// Next in tip mode. Both are resizable in height only, minimise, and move by their background.
// Main thread only.
#pragma once

#include "graphics/SurfacePrimitives.h"
#include "gumps/interaction/JournalScroll.h"
#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ButtonGump;
class ThumbGump;
class ToggleControlGump;

// The art both windows are drawn from.
namespace textart {
inline constexpr int32_t kStrip = 2080; // 2080 top, 2081 and 2082 middle, 2083 bottom
inline constexpr int32_t kUp = 2084, kDown = 2085, kThumb = 2088, kTitle = 2090, kRule = 2091,
                         kFollow = 2092, kMinimise = 2093, kResize = 2094, kResizeOver = 2095,
                         kJournalMinimised = 2096;
} // namespace textart

// What both windows share: the click state, the text area, the thumb, and the geometry and
// children that follow the size.
class ScrollTextGump : public Gump {
public:
    void Draw(const ScreenRect& clip) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;

    // Redraws image 0 (background, decorations, text).
    virtual void Redraw() = 0;

    // A second press within the double-click time is a double click.
    WindowPress press;
    ThumbGump* thumb = nullptr;

protected:
    // Width of the strip's top raised to a multiple of 8, height 300; the common children.
    void InitWindow(int32_t x, int32_t y, int32_t minimisedArt);
    // The text area for the size; rightInset is subtracted from the width (one more when even).
    void LayOutArea(JournalScroll& area, int32_t rightInset) const;
    // Moves the children for a new size, reallocates image 0.
    void Resize(int32_t width, int32_t height, ButtonGump* bottomKept);
    // True when the press falls on the trough beside the thumb inside the text rows.
    bool OnTrough(const JournalScroll& area, int32_t x, int32_t y) const;
    // Thumb-local target of a trough press.
    int32_t TroughTarget(int32_t y) const { return y - 8; }
};

class TextGump final : public ScrollTextGump {
public:
    TextGump(int32_t x, int32_t y);
    ~TextGump() override;

    static constexpr GumpKind kKind = GumpKind::Text;
    GumpKind Kind() const override { return kKind; }
    bool StaysOpenOnDeath() const override { return true; }

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    void SetSize(int32_t width, int32_t height, int32_t flag) override;
    void Redraw() override;

    void PositionAtNewest() { scroll.PositionAtNewest(); }
    // The follow toggle is set: the player scrolled back, and new lines leave the view alone.
    bool Holding() const;
    void Hold();
    // After a journal line: to the newest unless holding, thumb; the picture is redrawn when the
    // window is next drawn open (ComposeLater).
    void Refresh();

    // Button handlers of the window (called with the window).
    static void ScrollDown(Gump* window);
    static void ScrollUp(Gump* window);
    static void FollowNewest(Gump* window);

    JournalScroll scroll;
    ButtonGump* follow = nullptr;
    PixelBlock background; // the scroll without its text, for the current size

private:
    void Compose() override { Redraw(); }
};

class TipsGump final : public ScrollTextGump {
public:
    static constexpr int32_t kMaxLines = 100;
    static constexpr int32_t kLineBytes = 80;

    // Without tip mode the window opens at (20, 20) whatever x and y say.
    TipsGump(int32_t x, int32_t y, std::span<const std::string> lines, bool tipMode);
    ~TipsGump() override;

    static constexpr GumpKind kKind = GumpKind::Tips;
    GumpKind Kind() const override { return kKind; }

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    void SetSize(int32_t width, int32_t height, int32_t flag) override;
    void Redraw() override;

    std::vector<std::array<char, kLineBytes>> lines;
    int32_t firstLine = 0;
    bool tipMode = false;
    ToggleControlGump* dontShow = nullptr;
    JournalScroll area; // only its bounds: the tips scroll by lines
};

// The tips window's buttons: ask the server for the next or previous tip after the last one shown
// (0xA7), then close the window.
void TipNextButton(Gump* window);
void TipPreviousButton(Gump* window);

// Cuts a tip or notice into lines of at most 214 pixels in ASCII font 6: carriage returns end
// lines, words are kept whole where they fit, a line never holds more than 79 bytes (the rest
// continues on the next), at most 100 lines.
std::vector<std::string> SplitTipText(std::string_view text);
// 0xA6: a tip (type 0, remembered as "LastTip"), a notice (other types) or the version number
// (type 1, "CurrentVer", nothing shown).
void HandleTipNotice(std::span<const uint8_t> packet);

// The journal's refresh, told to every open journal window and the mahjong table's text panel.
void RegisterJournalViews();
