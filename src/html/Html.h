// The HTML text engine that server gumps, help pages, shop rows, mail, tooltips and the web window
// share: a document parsed once from the small markup dialect any server may write, its layout,
// drawing, measuring and hit tests, and the control that frames, scrolls, follows and edits one.
//
// A document is a flat list of styled runs (at most 2000) and a table of links (at most 500). Its
// layout (lines, character cells, link segments) is made once per text width and kept until the
// width, the space width, the spacing or the first run's text changes, so drawing every frame,
// hit tests and caret look-ups reuse it instead of laying the text out again.
//
// Colours are 15-bit 5-5-5 values where 0 is transparent (black is written 1); on a 5-6-5 screen
// the drawing converts them. Main thread only.
#pragma once

#include "graphics/ScreenRect.h"
#include "ui/Widgets.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ScreenRect;

// View and document flags.
enum HtmlFlags : int32_t {
    kHtmlSingleLine = 0x1,
    kHtmlReadOnly = 0x2,
    kHtmlNoScrollBar = 0x4,
    kHtmlNoWrap = 0x8,
    kHtmlTruncate = 0x10,
    kHtmlPlainText = 0x20,
    kHtmlNoLinks = 0x40,
    kHtmlNoFrame = 0x80,
    kHtmlShrink = 0x100,
    kHtmlClickNotifies = 0x200,
    kHtmlFirstRunOnly = 0x400,
    kHtmlAllBold = 0x800,
    kHtmlAllItalic = 0x1000,
    kHtmlFrame3000 = 0x2000,
    kHtmlShadow = 0x4000,
    kHtmlOutline = 0x8000,
};

inline constexpr int32_t kHtmlMaxRuns = 2000;
inline constexpr int32_t kHtmlMaxLinks = 500;
inline constexpr int32_t kHtmlMaxLinkRects = 50;
inline constexpr int32_t kHtmlMaxNesting = 64;
inline constexpr size_t kHtmlMaxAttribute = 255; // title, NAME and HREF keep at most this many units
inline constexpr int32_t kHtmlLineHeight = 18;
inline constexpr int32_t kHtmlVisitedRing = 500;

struct HtmlRun {
    std::u16string text; // a line break is 10
    int32_t colour = -1; // -1: the document's text colour
    int32_t style = 0;   // graphics/TextStyle.h bits
    int32_t link = -1;   // index into the links, -1 outside links
    int32_t indent = 0;
};

// A document's title: the client's name until the markup gives one. The name is not copied into
// each document: a list window's rows are laid out as documents, dozens at every refresh, and each
// allocated its own copy of the name.
class HtmlTitle {
public:
    static constexpr std::u16string_view kUntitled = u"VELMORA ONLINE";

    operator std::u16string_view() const { return m_given ? std::u16string_view(m_text) : kUntitled; }
    size_t size() const { return std::u16string_view(*this).size(); }
    void Give(std::u16string_view text)
    {
        m_text.assign(text);
        m_given = true;
    }
    void Reset()
    {
        m_text.clear();
        m_given = false;
    }
    friend bool operator==(const HtmlTitle& title, std::u16string_view text)
    {
        return std::u16string_view(title) == text;
    }

private:
    std::u16string m_text;
    bool m_given = false;
};

struct HtmlLinkRect {
    int32_t left, top, right, bottom; // right and bottom exclusive
};

struct HtmlLink {
    std::u16string name;
    std::u16string target;
    bool internal = false; // the A tag carried INT
    bool visited = false;
    int32_t anchorY = -1;  // document y of the link's first line, -1 until drawn
    std::vector<HtmlLinkRect> rects; // at most 50, as the last drawing placed them
};

class HtmlGump;

// What the HTML views ask of the services above them: the help system, the browser, the in-game
// links and the game master's call menu. services hands one object to the setter at start-up
// (RegisterServiceLinks); until then - a test of the engine alone - every call does nothing.
// Main thread only.
class HtmlLinkServices {
public:
    virtual ~HtmlLinkServices() = default;
    // A "?ForceTopic" (force) or "?Topic" link: the help topic with the number.
    virtual void OpenHelpTopic(int32_t topic, bool force) {}
    // Any other "?" link: handed to the open context-help window.
    virtual void PassContextHelpLink(std::u16string_view target) {}
    // A link the A tag marked INT.
    virtual void FollowInGameLink(std::u16string_view target) {}
    // An external link, as NarrowLinkTarget made it (empty when refused): the game leaves full
    // screen and the browser opens the address.
    virtual void OpenExternalLink(const std::string& address) {}
    // A right press on a view: the game master's call menu, when the view is the call window's.
    virtual void OpenCallMenu(HtmlGump* view) {}
};
void SetHtmlLinkServices(HtmlLinkServices* services);
HtmlLinkServices& GetHtmlLinkServices();

// What a "?ForceTopic", "?Topic" or other "?" link asks of the help system. The default sink
// passes them to the help system through the link services; tests install a recorder.
class HtmlHelpLinks {
public:
    virtual ~HtmlHelpLinks() = default;
    virtual void OpenTopic(int32_t topic, bool force);
    virtual void ContextLink(std::u16string_view target);
};
// Null restores the default.
// tests only: a test sets up the state directly.
void SetHtmlHelpLinks(HtmlHelpLinks* sink);

class HtmlDocument {
public:
    struct Layout;

    HtmlDocument(std::u16string_view text, int32_t flags, int32_t textColour);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Copies [start, end) of the parse buffer into a new run; false when 2000 runs exist or end
    // lies before start.
    bool AddRun(const char16_t* start, const char16_t* end, int32_t style, int32_t colour, int32_t link,
                int32_t indent);

    // Lays the runs out into clip (the whole buffer when null), draws them with the scroll, caret
    // and selection, and returns the content height (margins + 18 per line); 0 when the buffer or
    // clip is empty or no Unicode font loads. Every pixel written lies inside the clip, and inside
    // inked when given (grown to cover them).
    int32_t Render(uint16_t* pixels, int32_t bufferWidth, int32_t bufferHeight, const ScreenRect* clip,
                   int32_t scroll, int32_t caret, int32_t selectionEnd, bool fill, ScreenRect* inked = nullptr);
    // The height Render returns for the same buffer and clip, from the layout alone.
    int32_t ContentHeight(int32_t bufferWidth, int32_t bufferHeight, const ScreenRect* clip);
    // Lays out in width without drawing: the widest x reached at a line end and the height.
    void Measure(int32_t width, int32_t* widest, int32_t* height, int32_t startX, int32_t firstPosition,
                 bool mask);
    // The link under the point of the last drawing: an anchor's y, 1 (INT) or 0 for an external
    // address (copied to target), or -1. Help links go to the help system.
    int32_t LinkAt(int32_t x, int32_t y, std::u16string* target);
    // Editable views only (flag 0x2 clear), first run only; both use the drawing's line breaking.
    int32_t CharIndexAt(int32_t x, int32_t y, const ScreenRect* clip, int32_t scroll);
    bool CaretPosition(int32_t position, int32_t* x, int32_t* y, const ScreenRect* clip, int32_t scroll);

    // Replaces the first run's text (editable views); the kept layout is placed again from the
    // line above the first changed character.
    void SetFirstRunText(std::u16string text);
    // Replaces erase characters at position by insert in the first run, in place.
    void EditFirstRun(size_t position, size_t erase, std::u16string_view insert);
    // Characters of all runs, in text order.
    int32_t TextLength() const;
    // New flags (kHtmlFirstRunOnly hides every run after the first); the next drawing lays out
    // again.
    void SetFlags(int32_t newFlags);

    int32_t topMargin = 0, rightMargin = 0, bottomMargin = 0, leftMargin = 0;
    int32_t textColour = 0;
    int32_t backgroundColour = 0;
    int32_t linkColour = 0;
    int32_t visitedLinkColour = 0x7C00;
    int32_t flags = 0;
    HtmlTitle title;
    std::vector<HtmlRun> runs;
    std::vector<HtmlLink> links;

private:
    struct Parser;
    // Where placing stands before a character: the pen's x, the line, whether the line holds
    // something yet, and whether a truncated line is skipping, with the dots it has still to put.
    struct Pen {
        int32_t x, line;
        bool content, skipping;
        int32_t dots;
    };
    const Layout& LayoutFor(int32_t width);
    bool Relayout(Layout& layout);
    int32_t ResumePoint(const Layout& layout, int32_t edit, Pen& pen) const;
    void PlaceFrom(Layout& layout, int32_t width, int32_t start, int32_t startLine, int32_t keptFrom = -1,
                   const Pen* pen = nullptr);
    void DropLayout();
    int32_t RunColour(const HtmlRun& run) const;

    struct LayoutDeleter {
        void operator()(Layout* layout) const;
    };
    std::unique_ptr<Layout, LayoutDeleter> m_layout;
};

// Parses text and draws it into clip of the buffer (no scroll, caret or selection); the content
// height, as HtmlDocument::Render. For windows that show a text once (rows, tooltips).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t DrawHtmlDocument(std::u16string_view text, int32_t flags, int32_t textColour, uint16_t* pixels,
                         int32_t bufferWidth, int32_t bufferHeight, const ScreenRect* clip);

// Tests only: false looks up, measures and places every character on its own, where runs of one
// repeated character are taken at once (the default); both lay a text out the same.
// tests only: a test puts the state in place that the program reaches on its own.
void SetHtmlRunsAtOnceForTesting(bool atOnce);

// The program-wide ring of external link targets already followed (coloured as visited).
bool IsVisitedHtmlTarget(std::u16string_view target);
// tests only: a test sets up the state directly.
void ClearVisitedHtmlTargets();

// Mail headers: "Www Mmm d hh:mm:ss yyyy zone" into the record (local time); 0, or -1 for an
// empty text, -2 for an unreadable one, -3 and -4 when the time conversions fail.
int32_t ParseMailDate(std::tm* record, const char* text);
// The text after the opening character up to its closing partner, a line break or the end, at
// most capacity - 1 units; empty when the opening character is not found before a line break.
void ExtractDelimited(char16_t* destination, const char16_t* text, char16_t opening, size_t capacity);

// The control every HTML window uses: a rectangle with an optional nine-piece frame (gump art
// 3000 or 3500 + 0..8) and scroll bar, showing, scrolling, following and (unless read-only)
// editing one document. Created by its owner, placed with SetHtmlBounds, filled with SetHtmlText.
class HtmlGump : public WidgetGump {
public:
    HtmlGump(Gump* parent, int32_t id, int32_t flags, int32_t tabToParent, bool attach);
    ~HtmlGump() override;

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    // The picture is composed when it is read or drawn (see Redraw).
    uint16_t* GetPixels() override;
    void Draw(const ScreenRect& clip) override;
    // A view without a frame whose document names no background colour lets its window show
    // where it draws nothing, as the document's colour 0 means: drawn opaque, the shop's rows of
    // dark ink stood on black boxes over the shop's paper.
    bool HasTransparency() override
    {
        return (flags & kHtmlNoFrame) != 0 && (document == nullptr || document->backgroundColour == 0);
    }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonDown(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    void OnScrollTo(int32_t position, int32_t range, Gump* bar) override;
    void OnScrollStep(int32_t down, Gump* bar) override;

    // Updates the scroll range and bar from the layout at once and marks the picture (frame and
    // document) to be drawn when it is next read: a server's window opens views as large as
    // 4096 x 4096 and replaces or hides many before anything shows them.
    void Redraw();
    // Clears a hint text, puts the caret at 0 and takes the keyboard focus.
    void BeginEditing();
    // Shows the text rectangle inverted (the selected-row look).
    void InvertTextRect();
    void InsertText(std::u16string_view text);
    void DeleteSelection(bool copy);
    void DeleteAtCaret();
    void EnsureCaretVisible();
    // The text of an editable view: its document's first run.
    std::u16string Text() const;
    bool IsEditable() const { return (flags & kHtmlReadOnly) == 0; }

    int32_t id = 0;
    int32_t tabToParent = 0;
    uint8_t highlighted = 0;
    uint8_t placeholder = 1;
    uint8_t dragMoves = 0;
    uint8_t shiftResizes = 0;
    uint8_t resizing = 0, moving = 0;
    uint8_t gmMenu = 0;
    int32_t pressX = 0, pressY = 0;
    int32_t scrollRange = 100;
    int32_t scrollPosition = 0;
    int32_t caret = -1;
    int32_t selectionEnd = -1;
    int32_t frameBase = 3500;
    int32_t flags = 0;
    ScreenRect textRect{0, 0, 1, 1};
    std::unique_ptr<HtmlDocument> document;
    ScrollBarControl* scrollBar = nullptr;
    // The picture holds what an earlier view left in it: cleared when it is first composed, so a
    // large view hidden on another page never writes it.
    bool pictureUncleared = false;
    // Every pixel of the picture is 0 (a new picture, or one cleared as its view was placed
    // again), until it is next composed: a frameless view on a clear ground then draws its text
    // alone, where laying its ground touched every page of a fresh picture up to 4096 x 4096.
    bool pictureClear = false;
    // The frame last laid whole over this picture, named by the making of its kept art (0: none),
    // at the picture's pitch and height then, and the part drawn over since: until the picture
    // changes, all outside that part still holds the frame, and a redraw lays the frame there alone.
    // A large picture left for the next view keeps it (what it shows is drawn over only there).
    // A frameless view's picture is named kBlankAround while all of it outside that part is 0.
    static constexpr uint64_t kBlankAround = UINT64_MAX;
    struct LaidFrame {
        uint64_t made = 0;
        int32_t stride = 0, height = 0;
        ScreenRect over{0, 0, 0, 0};
    };
    LaidFrame laidFrame;

private:
    void PressInsideText(int32_t x, int32_t y, bool drag);
    // The pointer operation goes on to the parent in its coordinates; the caller's last use of
    // this view, since the parent may delete it.
    void ForwardToParent(void (Gump::*op)(int32_t, int32_t), int32_t x, int32_t y);
    void FollowLink(int32_t x, int32_t y);
    void SetScroll(int32_t position);
    // Draws frame and document into the image.
    void Compose() override;
    // The frame pieces over the picture left of the scroll bar; with clear, over a clear picture
    // (what the picture held before is cleared as the frame is laid, not in a pass of its own).
    void DrawFrame(uint16_t* pixels, bool clear = false);
};

void SetHtmlBounds(HtmlGump* view, int32_t x, int32_t y, int32_t width, int32_t height);
void SetHtmlText(HtmlGump* view, std::u16string_view text, int32_t textColour);
// The same with the links in linkColour whatever the text asks for (-1: as it asks), drawn once.
void SetHtmlText(HtmlGump* view, std::u16string_view text, int32_t textColour, int32_t linkColour);
// The text of a view that is then placed (SetHtmlText, then SetHtmlBounds): drawn once, at the
// view's new size, rather than first into its old picture.
void SetHtmlTextAndBounds(HtmlGump* view, std::u16string_view text, int32_t textColour, int32_t x, int32_t y,
                          int32_t width, int32_t height);
// Gives the large pictures closed views left for the next views back to the system.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void ReleaseKeptHtmlViewPictures();

// The program-wide text Shift+Delete cuts and Shift+Insert pastes.
std::u16string& HtmlCutBuffer();
// What a Shift-drag resize last produced (300 x 170 at first) and where a moved view was last
// released (10, 10): the call window opens there.
struct HtmlViewPlacement {
    int32_t width = 300, height = 170;
    int32_t x = 10, y = 10;
};
HtmlViewPlacement& LastHtmlViewPlacement();
// An external link's target as the 8-bit address handed to the browser: refused (empty) when a
// unit is below 0x21 or is 0x7F; units from 0x80 percent-encoded as UTF-8.
std::string NarrowLinkTarget(std::u16string_view target);
