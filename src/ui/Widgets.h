// The UTF-16 widget family: the parts chat, messenger, popup-help and game-master windows are
// built from, and the button callback many windows share.
//
// WidgetGump adds eight operations through which the parts talk to the window holding them. A
// window with a text area and a scroll bar answers OnScrollInfo with SetScrollRange, OnScrollTo
// with ScrollTextByRatio and OnScrollStep with ScrollTextByLine (PopupListControl does exactly
// that for its own children). Parts are children of their window and die with it.
//
// The game-master twins behave as the plain parts but answer the GMChatPart kind instead of
// Widget (so losing the focus does not reach them), use the plain gump tooltip, draw text with a
// space width of 6 and no anti-aliasing, and have a scroll bar two pixels wider than its track.
//
// Bounds the parts keep whatever they are given: a text area holds at least one line, its caret
// stays within the edit line (the last line, made empty when the area has none), an edit line
// holds at most 1023 characters; popup lists and scroll bars are at least one pixel in size.
#pragma once

#include "ui/Controls.h"
#include "ui/Gump.h"

#include <cstdint>
#include <string>

// The generic button callback: the window's Gump::OnButton with the id the button has just
// written into its last-button-id field.
void NotifyParentOfClick(Gump* window);

// Set by popup help while it lays out its text: text areas then use the popup-help font.
bool IsWidgetPopupTextActive();
void SetWidgetPopupTextActive(bool active);

class WidgetGump : public Gump {
public:
    static constexpr GumpKind kKind = GumpKind::Widget;
    GumpKind Kind() const override { return kKind; }
    bool HasTransparency() override { return false; }
    bool IsClosable() override { return true; }

    // The eight operations of the family, in their order.
    // Passes (code, itself) on to the parent's OnChildNotify.
    virtual void OnChildNotify(const char16_t* code, Gump* child);
    virtual void OnScrollInfo(int32_t position, int32_t total, int32_t areaId) {}
    // Enter on an edit line; true accepts the line (a new edit line follows).
    virtual bool OnTextSubmitted(const char16_t* text, Gump* area) { return true; }
    virtual void OnScrollTo(int32_t position, int32_t range, Gump* bar) {}
    // down: 0 up, 1 down.
    virtual void OnScrollStep(int32_t down, Gump* bar) {}
    virtual void OnDialogCancelled(Gump* dialog) {}
    virtual void OnDialogDone(Gump* dialog, const char16_t* first, const char16_t* second) {}
    virtual void OnFocusLost() {}

    // A popup list child is being destroyed (the chat window forgets it).
    virtual void OnPopupClosed(Gump* popup) {}
};

// The parent as a widget window (a plain or game-master part), or null.
WidgetGump* AsWidget(Gump* gump);

// A strip of tiled gump art that acts as part of its window: it passes the mouse on.
class PanelControl : public WidgetGump {
public:
    explicit PanelControl(Gump* parent);

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;
};

// Moves the panel to (x, y) and tiles the art along length (horizontal or vertical).
void SetTiledGump(PanelControl* panel, int32_t vertical, int32_t art, int32_t x, int32_t y, int32_t length);

class ScrollBarControl : public WidgetGump {
public:
    explicit ScrollBarControl(Gump* parent);

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    void OnButton(int32_t id) override;

    // Extra pixels of the image beyond the track art's width (the game-master twin's 2).
    virtual int32_t ExtraWidth() const { return 0; }

    ButtonGump* upButton = nullptr;
    ButtonGump* downButton = nullptr;
    ButtonGump* heldButton = nullptr;
    ThumbGump* thumb = nullptr;
    uint8_t holding = 0;
};

void ResizeScrollBar(ScrollBarControl* bar, int32_t x, int32_t y, int32_t length);
// The thumb at value of maximum (a maximum of 0 counts as 1).
void SetScrollRange(ScrollBarControl* bar, int32_t value, int32_t maximum);

struct TextLine {
    // Lines come and go by the dozen as lists, menus and dialogs open and close: their memory is
    // kept for the next lines rather than taken from the allocator each time (TextArea.cpp).
    static void* operator new(size_t bytes);
    static void operator delete(void* line, size_t bytes);

    std::u16string text;
    int32_t color = 0;
    int32_t selectionColor = 0;
    int32_t selectionStart = -1;
    int32_t selectionEnd = -1;
    int32_t height = 18;
    TextLine* next = nullptr;
    TextLine* prev = nullptr;
    char language[4] = {};
};

// Where a text given to the edit line comes from: only the client's own text may end with "$"
// to submit itself; text from the server never sends anything.
enum class EditTextOrigin { Client, Server };

class TextAreaControl : public WidgetGump {
public:
    static constexpr int32_t kMinLineHeight = 18;
    static constexpr int32_t kMaxEditLength = 1023;

    // background: a colour when >= 0, else the negated gump art id of a tile.
    TextAreaControl(Gump* parent, int32_t wrap, int32_t selectable, int32_t maxLines, int32_t areaId,
                    int32_t background);
    ~TextAreaControl() override;

    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnKeyDown(int32_t key) override;
    void OnFocusLost() override;

    void UpdateLine(const char16_t* text, int32_t colour, int32_t selectionColour, int32_t selectionStart,
                    int32_t selectionEnd, const char* language);
    void RemoveLine(const char16_t* text);
    void ClearLines();

    void SetEditText(const char16_t* text, EditTextOrigin origin = EditTextOrigin::Server);
    void AppendEditText(const char16_t* text, EditTextOrigin origin = EditTextOrigin::Server);
    std::u16string GetEditText() const;
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    int32_t MeasureEditText();
    void CaretToEnd();

    // Re-measures every line (after a resize) and shows the bottom.
    void Relayout();
    // Paints the image: background, lines, caret and the highlight under the pointer.
    void Redraw();
    // Has the image painted when it is next read (drawn while shown, or its pixels asked for)
    // instead of now: a window laid out or scrolled several times between two frames paints each
    // area once, and a popup list closed before its first frame never paints. The edit line a
    // caret needs is made now, as a redraw would.
    void ComposeLater() override;
    // A new size whose picture is made by the next redraw: hits meanwhile test the new size.
    void PictureResized() { m_pictureResized = true; }
    bool HitTest(int32_t x, int32_t y) override;
    void Draw(const ScreenRect& clip) override;
    uint16_t* GetPixels() override;
    // The line under a local point, or null.
    TextLine* LineAt(int32_t x, int32_t y) const;

    // Appends a line without telling anyone or drawing (the shared first steps of AddTextLine).
    // height: the line's height already measured in the area's font, or -1 to measure it here.
    void AppendLine(const char16_t* text, int32_t colour, int32_t selectionColour, int32_t selectionStart,
                    int32_t selectionEnd, const char* language, int32_t height = -1);
    void NotifyScroll();
    // Keeps scroll within [min(0, maxScroll), max(0, maxScroll)].
    void ClampScroll();
    // Sets the current font, space width and anti-aliasing for measuring and drawing.
    virtual void ApplyFont() const;

    int32_t areaId = 0;
    int32_t wrap = 0;
    int32_t selectable = 0;
    int32_t maxLines = 1;
    int32_t lineCount = 0;
    int32_t maxScroll = 0;
    int32_t scroll = 0;
    int32_t caret = -1;
    int32_t background = 0;
    TextLine* lastLine = nullptr;
    TextLine* firstLine = nullptr;
    // The edit line's characters from this index on show as '*' (-1: none); a new edit line
    // shows all.
    int32_t maskFrom = -1;
    // The text a line shows (the edit line masked from maskFrom).
    std::u16string ShownText(const TextLine& line) const;

    // True when the image is the plain picture of the bottom of the current lines (no caret,
    // highlight or tiled background), so a new line may only move it up.
    bool ImageShowsBottom() const;
    // After a line was added to such an image: moves the picture up and draws the new line;
    // false (nothing done) when the picture cannot be kept.
    bool ShiftImageForNewLine();

private:
    // What the image last showed.
    struct DrawnState {
        bool plain = false;
        int32_t scroll = 0, maxScroll = 0, width = 0, height = 0, background = 0;
        const TextLine* lastLine = nullptr;
        int32_t lastHeight = 0;
        int64_t fontKey = 0;
        int32_t wrap = 0;
        bool is565 = false;
    };
    void Compose() override { Redraw(); }
    void DrawLineAt(const TextLine& line, int32_t y, uint16_t* pixels, int32_t pitch) const;
    void RememberDrawn();
    int64_t FontKey() const;
    DrawnState m_drawn;
    bool m_pictureResized = false;
    // Every line's height is measured in this font key (and, wrapping, at this width): a relayout
    // then has nothing to measure. kNotMeasured when a line may be measured otherwise.
    static constexpr int64_t kNotMeasured = -1;
    int64_t m_measuredFont = kNotMeasured;
    int32_t m_measuredWidth = 0;
    // After a line's height was measured now: keeps the record only when it matches it.
    void NoteLineMeasured(bool wasEmpty);

    int32_t MeasureLine(const TextLine& line) const;
    // The same with the area's font already set.
    int32_t MeasureLineInFont(const TextLine& line) const;
    void RemeasureLast();
    void EnsureEditLine();
    void DeleteAtCaret();
    void ClampCaret();
    void ApplyEditText(const char16_t* text, bool append, EditTextOrigin origin);
    void PassToParent(void (Gump::*op)(int32_t, int32_t), int32_t x, int32_t y);
};

void SetTextAreaRect(TextAreaControl* area, int32_t x, int32_t y, int32_t width, int32_t height);
// The same, then scrolled to the top as ScrollTextTo(area, 0) would, drawn once rather than twice.
void SetTextAreaRectAtTop(TextAreaControl* area, int32_t x, int32_t y, int32_t width, int32_t height);
void AddTextLine(TextAreaControl* area, const char16_t* text, int32_t colour, int32_t selectionColour,
                 int32_t selectionStart, int32_t selectionEnd, const char* language);
void ScrollTextTo(TextAreaControl* area, int32_t position);
void ScrollTextByRatio(TextAreaControl* area, int32_t position, int32_t range);
void ScrollTextByLine(TextAreaControl* area, int32_t down);
// The width of a text in the chat font (as a text area measures it).
int32_t ChatTextWidth(const char16_t* text);
// Its width, and its height as a line of a text area that does not wrap in the chat font.
void ChatTextLineExtent(const char16_t* text, int32_t& width, int32_t& lineHeight);
// "name: message" (or the message alone) in the chat text colour with the current language.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void AppendNamedChatLine(TextAreaControl* area, int32_t ignored, const char16_t* name, const char16_t* message);

class PopupListControl : public WidgetGump {
public:
    // items: count UTF-16 texts. Attaches itself to the parent.
    PopupListControl(Gump* parent, const char16_t* const* items, int32_t count, int32_t background);
    ~PopupListControl() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnScrollInfo(int32_t position, int32_t total, int32_t areaId) override;
    void OnScrollTo(int32_t position, int32_t range, Gump* bar) override;
    void OnScrollStep(int32_t down, Gump* bar) override;

    // Shrinks the list to the parent when it is larger, and lays it out again.
    void FitToParent();
    void Layout();

    PanelControl* top = nullptr;
    PanelControl* bottom = nullptr;
    PanelControl* left = nullptr;
    PanelControl* right = nullptr;
    TextAreaControl* area = nullptr;
    ScrollBarControl* bar = nullptr;

private:
    // Shrinks the list to the parent when it is larger; true when it did (nothing laid out).
    bool ShrinkToParent();
};

// The game-master chat window's twins.
class GMChatPanelControl : public PanelControl {
public:
    explicit GMChatPanelControl(Gump* parent) : PanelControl(parent) {}
    static constexpr GumpKind kKind = GumpKind::GMChatPart;
    GumpKind Kind() const override { return kKind; }
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override { return Gump::GetTooltipText(out, x, y); }
};

class GMChatScrollBarControl : public ScrollBarControl {
public:
    explicit GMChatScrollBarControl(Gump* parent) : ScrollBarControl(parent) {}
    static constexpr GumpKind kKind = GumpKind::GMChatPart;
    GumpKind Kind() const override { return kKind; }
    int32_t ExtraWidth() const override { return 2; }
    void SetBounds(int32_t x, int32_t y, int32_t length) { ResizeScrollBar(this, x, y, length); }
};

class GMChatTextAreaControl : public TextAreaControl {
public:
    GMChatTextAreaControl(Gump* parent, int32_t wrapLines, int32_t selectableLines, int32_t lineLimit, int32_t mode,
                          int32_t backgroundValue)
        : TextAreaControl(parent, wrapLines, selectableLines, lineLimit, mode, backgroundValue)
    {
    }
    static constexpr GumpKind kKind = GumpKind::GMChatPart;
    GumpKind Kind() const override { return kKind; }
    void ApplyFont() const override;
};

// The game-master twin of AppendNamedChatLine (its own text buffer).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void AppendNamedGMChatLine(GMChatTextAreaControl* area, int32_t ignored, const char16_t* name,
                           const char16_t* message);
