// The lists a player picks one row from. Each can write the chosen row's value and caption into a
// text field (ui/TextEntry.h) and tell the field's window.
//
// ScrollChoiceGump: a framed list of up to 100 rows with a thumb and two repeating arrows; in
// the server layout it has three columns, marks before the marked servers and a notice, and room
// below for the buttons its owner adds. Without a field a choice goes to OnRowChosen, which the
// login's server lists answer. CPanelChoiceGump:
// the same rows as a plain panel that stays open. ListBoxControlGump and
// FramedListBoxControlGump: drop-down lists of up to 150 short names under a choice field; the
// user drags to a row and releases (or presses, for the framed one).
//
// A press chooses on the first mouse tick that finds the button still down. A choice outside the
// rows does nothing and keeps the list open; rows beyond the limits are refused. Captions are
// kept to 79 characters and list-box names to 40 (longer ones are cut). A list that chooses
// deletes itself first and then tells the window, which may close in answer. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class ButtonGump;
class ThumbGump;

inline constexpr int32_t kMaxChoiceRows = 100;
inline constexpr int32_t kChoiceCaptionSize = 80;

// The row store and pointer handling both choice lists share.
class ChoiceRowsGump : public Gump {
public:
    ~ChoiceRowsGump() override;
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;

    // Adds a row (null texts are empty; texts are cut to the caption size). False beyond 100.
    bool AddChoice(int32_t value, const char* caption, uint16_t colour, const char* second, const char* third);
    // Empties every row's texts and the row count.
    void Clear();
    // tests only: a test sets up the state directly.
    void ClearCount() { rowCount = 0; }
    // The height of a row: the row font's "Aq" height, 1 when the font is missing.
    int32_t RowHeight() const;
    virtual void Rebuild() = 0;

    int32_t hoveredRow = -1;
    int32_t longPress = 0, pressed = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    int32_t listLeft = 0, listTop = 0, listRight = 0, listBottom = 0;
    int32_t firstRow = 0;
    int32_t rowCount = 0;
    int32_t selectTicks = 0;
    int32_t markedValues[3] = {-1, -1, -1};
    int32_t values[kMaxChoiceRows] = {};
    uint16_t colours[kMaxChoiceRows] = {};
    char captions[kMaxChoiceRows][kChoiceCaptionSize] = {};
    char16_t wideCaptions[kMaxChoiceRows][kChoiceCaptionSize] = {};
    char secondColumn[kMaxChoiceRows][kChoiceCaptionSize] = {};
    char thirdColumn[kMaxChoiceRows][kChoiceCaptionSize] = {};
    char notice[kChoiceCaptionSize] = {};
    Gump* listener = nullptr;
    // The field that receives the choice (InputControlGump), or null.
    Gump* target = nullptr;
    // Cleared by a choice, set by a right click that closes the list.
    int32_t closedWithoutChoice = 1;
    int32_t rowFont = 5;
    uint8_t useWideCaptions = 0;
    uint8_t closeOnRightClick = 0;

protected:
    // Press, double-click state and the first tick's choice.
    void PressAt(int32_t x, int32_t y);
    // The expiry and, while pressed, the choice on every second tick. False when the list is gone.
    bool TickChoice();
    // The row under a local point of the list rectangle (right edge given), or -1.
    int32_t RowAt(int32_t x, int32_t y, int32_t right) const;
    // Writes the row into the target and tells the listener; false when the target is gone.
    bool WriteTarget(int32_t row);
    // Draws the visible rows into the block.
    void DrawRows(struct PixelBlock& block, bool serverLayout, int32_t hoverColour, bool allHovered);
};

class ScrollChoiceGump : public ChoiceRowsGump {
public:
    ScrollChoiceGump();
    ScrollChoiceGump(Gump* listener, int32_t frameArt, int32_t x, int32_t y, int32_t width, int32_t height,
                     Gump* target, uint8_t serverLayout, uint8_t wideCaptions);
    ~ScrollChoiceGump() override;

    void Draw(const ScreenRect& clip) override { DrawWithinImage(clip); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void Rebuild() override;
    virtual void SelectRowAt(int32_t x, int32_t y);
    // A list without a target field: the chosen row's value and caption (trailing spaces cut).
    virtual void OnRowChosen(int32_t value, const char* caption) {}

    static void ScrollUp(Gump* list);
    static void ScrollDown(Gump* list);

    ThumbGump* thumb = nullptr;
    ButtonGump* upArrow = nullptr;
    ButtonGump* downArrow = nullptr;
    int32_t trackX = 0, trackTop = 0, trackBottom = 0;
    uint8_t serverLayout = 0;
    int32_t secondRect[4] = {};
    int32_t thirdRect[4] = {};
};

// Redraws the whole list (callers run it after changing rows, marks or the first row).
void RebuildChoiceList(ScrollChoiceGump* list);

class CPanelChoiceGump : public ChoiceRowsGump {
public:
    CPanelChoiceGump(int32_t x, int32_t y, int32_t width, int32_t height, Gump* listener, Gump* target, int32_t art,
                     uint8_t wideCaptions);

    void Draw(const ScreenRect& clip) override { DrawImageOnly(clip); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseTick() override;
    void Rebuild() override { Redraw(); }
    void Redraw();

    int32_t inside = 0;
};

inline constexpr int32_t kMaxListBoxRows = 150;
inline constexpr int32_t kListBoxNameSize = 41;
inline constexpr int32_t kListBoxRowHeight = 14;

class ListBoxControlGump : public Gump {
public:
    ListBoxControlGump(int32_t x, int32_t y, int32_t art, uint16_t font, uint16_t textColor, int32_t visibleRows);

    void Draw(const ScreenRect& clip) override { DrawImageOnly(clip); }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    static constexpr GumpKind kKind = GumpKind::ListBoxControl;
    GumpKind Kind() const override { return kKind; }
    // Row, or -1 for all (the image is always recomposed whole).
    virtual void Redraw(int32_t row);

    Gump* target = nullptr;
    int32_t scrolls = 0;
    int32_t rowCount = 0;
    int32_t hoveredRow = -1;
    int32_t visibleRows = 0;
    int32_t firstRow = 0;
    int32_t values[kMaxListBoxRows] = {};
    char names[kMaxListBoxRows][kListBoxNameSize] = {};
    uint16_t font = 0;
    uint16_t textColor = 0;

protected:
    ListBoxControlGump() = default;
    // Writes the row into the target, deletes the list, then tells the target's window.
    void ChooseAndClose(int32_t row, bool onlyWhenDifferent);
    int32_t ShownRows() const;
};

class FramedListBoxControlGump : public ListBoxControlGump {
public:
    FramedListBoxControlGump(int32_t x, int32_t y, int32_t frameArt, int32_t width, int32_t height, uint16_t font,
                             uint16_t textColor, int32_t visibleRows);

    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t, int32_t) override {}
    void OnMouseDrag(int32_t x, int32_t y) override;
    void Redraw(int32_t row) override;
};

// Adds a row: refused beyond 150; widens the list (symmetrically) for a wide name.
void AddListBoxItem(ListBoxControlGump* list, int32_t value, const char* name);
// Keeps a filled list above y = bottom (the screen's foot): a list running past it scrolls and
// shows the rows that fit, with a row's height left free below it for the pointer to go under
// the list and scroll it. A list showing all its rows left its last ones off a small screen.
void FitListBoxAbove(ListBoxControlGump* list, int32_t bottom);
