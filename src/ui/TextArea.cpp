// The text area of the widget family: a scrolling list of UTF-16 lines whose last line can be
// edited.
#include "ui/Widgets.h"

#include "core/Config.h"
#include "core/FreedSlots.h"
#include "core/Language.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/Utf16.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27;
// These codes share the key parameter with typed characters. OnKeyDown refuses 0xE000 to 0xE0FF as
// text, so a special key without a case of its own is not inserted into the line.
constexpr int32_t kKeyEnd = 0xE023, kKeyHome = 0xE024, kKeyLeft = 0xE025, kKeyUp = 0xE026, kKeyRight = 0xE027,
                  kKeyDown = 0xE028, kKeyDelete = 0xE02E;
constexpr uint16_t kCaretColour = 0x7FFF;

// Every measure and draw keeps the font, space width and anti-aliasing it found.
void ApplyChatFont()
{
    // Popup text sets the font and leaves the space width and anti-aliasing as they were found.
    if (IsWidgetPopupTextActive()) {
        SetUnicodeFont(GetOption(FontOpt::PopupHelpTextFont));
        return;
    }
    SetUnicodeFont(GetOption(FontOpt::ChatFontNumber));
    SetSpaceWidth(GetConfigSettings().chatSpaceWidth);
    SetTextAntiAlias(GetConfigSettings().chatAntiAlias != 0);
}

// Saves the three global text settings, applies a font and restores them on destruction. Scopes
// may nest, as when Redraw calls FontKey inside its own scope, because each puts back what it
// found. A copy would restore the settings a second time at the wrong moment, so copying is
// disabled.
class FontScope {
public:
    explicit FontScope(const TextAreaControl& area)
        : m_font(GetUnicodeFont()), m_space(GetSpaceWidth()), m_antiAlias(GetTextAntiAlias())
    {
        area.ApplyFont();
    }
    FontScope() : m_font(GetUnicodeFont()), m_space(GetSpaceWidth()), m_antiAlias(GetTextAntiAlias())
    {
        ApplyChatFont();
    }
    ~FontScope()
    {
        SetUnicodeFont(m_font);
        SetSpaceWidth(m_space);
        SetTextAntiAlias(m_antiAlias);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    int32_t m_font;
    int32_t m_space;
    bool m_antiAlias;
};

// Clearing all four bytes first guarantees the terminator: "EN" becomes E, N, 0, 0, a longer code
// is cut to three letters and null gives an empty code.
void CopyLanguage(char (&out)[4], const char* language)
{
    std::memset(out, 0, sizeof(out));
    if (language != nullptr)
        for (int32_t i = 0; i < 3 && language[i] != '\0'; ++i)
            out[i] = language[i];
}

// "Guard" and "Halt" give "Guard: Halt"; a name alone still gets its colon, and with both parts
// empty no line is added.
void AppendNamed(TextAreaControl* area, std::u16string& buffer, const char16_t* name, const char16_t* message)
{
    bool hasName = name != nullptr && name[0] != 0;
    bool hasMessage = message != nullptr && message[0] != 0;
    if (area == nullptr || (!hasName && !hasMessage))
        return;
    // The buffer keeps its largest size between lines.
    buffer.clear();
    if (hasName) {
        buffer += name;
        buffer += u": ";
    }
    if (hasMessage)
        buffer += message;
    AddTextLine(area, buffer.c_str(), GetOption(ColorOpt::ChatColorText), 0, -1, -1, GetLanguageCode());
}

} // namespace

void TextAreaControl::ApplyFont() const { ApplyChatFont(); }

// Overrides the font that a FontScope made for such an area applies. The space width and
// anti-aliasing are fixed here, for popup text too.
void GMChatTextAreaControl::ApplyFont() const
{
    SetUnicodeFont(IsWidgetPopupTextActive() ? GetOption(FontOpt::PopupHelpTextFont) : GetOption(FontOpt::ChatFontNumber));
    SetSpaceWidth(6);
    SetTextAntiAlias(false);
}

int32_t ChatTextWidth(const char16_t* text)
{
    FontScope scope;
    int32_t w = 0, h = 0, b = 0;
    GetUnicodeTextExtent(text, &w, &h, &b);
    return w;
}

namespace {

// What a text's extent in the chat font depends on besides the text: the font files as loaded,
// the font picked and the style's effect on advances.
struct ExtentFont {
    uint32_t stamp = 0;
    int32_t font = -1;
    int32_t spaceWidth = 0;
    bool antiAlias = false;
    bool bold = false;
    bool italic = false;
    bool operator==(const ExtentFont&) const = default;
};

struct KeptExtent {
    std::u16string text;
    int32_t width = 0;
    int32_t lineHeight = 0;
};

// The menus measure the same few labels whenever they open: the extents measured last are kept
// while the font stays as it was.
constexpr size_t kKeptExtents = 48;

struct KeptExtents {
    ExtentFont font;
    std::vector<KeptExtent> extents;
};

KeptExtents& TheKeptExtents()
{
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* kept = new KeptExtents;
    return *kept;
}

} // namespace

void ChatTextLineExtent(const char16_t* text, int32_t& width, int32_t& lineHeight)
{
    FontScope scope;
    // Loaded before the stamp is read: a first measure would load the fonts and change it.
    LoadUnicodeFontsOnce();
    const ExtentFont font{UnicodeFontsStamp(), GetUnicodeFont(),     GetSpaceWidth(),
                          GetTextAntiAlias(),  IsTextStyleBold(), IsTextStyleItalic()};
    KeptExtents& kept = TheKeptExtents();
    // Any change of font, style or loaded font files drops every kept extent, so a hit below was
    // measured under the present settings.
    if (!(kept.font == font)) {
        kept.font = font;
        kept.extents.clear();
    }
    // Null is looked up and kept as an empty text.
    const std::u16string_view view = text != nullptr ? std::u16string_view(text) : std::u16string_view();
    for (const KeptExtent& e : kept.extents)
        if (e.text == view) {
            width = e.width;
            lineHeight = e.lineHeight;
            return;
        }
    int32_t h = 0, b = 0;
    width = 0;
    GetUnicodeTextExtent(text, &width, &h, &b);
    lineHeight = std::max(h, TextAreaControl::kMinLineHeight);
    // Drops the extent that was added first, not the one used least recently: a hit does not move
    // its entry.
    if (kept.extents.size() >= kKeptExtents)
        kept.extents.erase(kept.extents.begin());
    kept.extents.push_back({std::u16string(view), width, lineHeight});
}

// A line limit of 0 or less becomes 1. The picture starts as 1 by 1 pixel, until the area is given
// a rectangle.
TextAreaControl::TextAreaControl(Gump* parent, int32_t wrapLines, int32_t selectableLines, int32_t lineLimit,
                                 int32_t id, int32_t backgroundValue)
    : areaId(id)
    , wrap(wrapLines)
    , selectable(selectableLines)
    , maxLines(std::max(lineLimit, 1))
    , background(backgroundValue)
{
    m_debugName = "text area control";
    m_width = m_height = m_stride = 1;
    EnsureImageBlock(0, 1, 1);
    if (parent != nullptr)
        AttachGump(this, parent);
}

namespace {

// Enough for the lines of the few lists and dialogs open at once; a long log or user list takes
// the rest from the allocator. The last lines freed are held back, as a closed gump's memory is:
// a picture remembers the line it last drew by its address.
constinit FreedSlots g_lineSlots(sizeof(TextLine), 512, 8);

} // namespace

void* TextLine::operator new(size_t bytes) { return g_lineSlots.Take(bytes); }
void TextLine::operator delete(void* line, size_t bytes) { g_lineSlots.Give(line, bytes); }

// The area owns its lines. The next pointer is read before the line that holds it is deleted.
TextAreaControl::~TextAreaControl()
{
    for (TextLine* line = firstLine; line != nullptr;) {
        TextLine* next = line->next;
        delete line;
        line = next;
    }
}

int32_t TextAreaControl::MeasureLine(const TextLine& line) const
{
    FontScope scope(*this);
    return MeasureLineInFont(line);
}

// The caller must hold a FontScope for this area; Relayout opens one for its whole loop. The wrap
// width leaves 2 pixels on each side, so an area 100 wide wraps at 96. DrawLineAt must use the
// same width, or the rows drawn would not match the height stored.
int32_t TextAreaControl::MeasureLineInFont(const TextLine& line) const
{
    int32_t widest = 0, height = 0, baseline = 0;
    if (wrap != 0)
        MeasureUnicodeText(line.text.c_str(), m_width - 4, &widest, &height, &baseline);
    else
        GetUnicodeTextExtent(line.text.c_str(), &widest, &height, &baseline);
    return std::max(height, kMinLineHeight);
}

// A parent that is not a WidgetGump hears nothing of the scroll position.
void TextAreaControl::NotifyScroll()
{
    if (WidgetGump* parent = AsWidget(m_parent))
        parent->OnScrollInfo(scroll, maxScroll, areaId);
}

// Adds the line at the end and keeps the scroll values in step, but neither notifies the parent
// nor asks for a redraw; callers do that. A height of 0 or more is taken as given, a negative one
// makes the line be measured here.
void TextAreaControl::AppendLine(const char16_t* text, int32_t colour, int32_t selectionColour, int32_t selectionStart,
                                 int32_t selectionEnd, const char* language, int32_t height)
{
    const bool wasEmpty = firstLine == nullptr;
    TextLine* line = nullptr;
    if (lineCount >= maxLines && firstLine != nullptr) {
        // A full area reuses its oldest line.
        line = firstLine;
        // Unlinked before it is wiped. With a limit of one line the list is empty for a moment, so
        // lastLine must become null too, or the line would later be linked to itself.
        firstLine = line->next;
        if (firstLine != nullptr)
            firstLine->prev = nullptr;
        else
            lastLine = nullptr;
        maxScroll -= line->height;
        // The content above the view shrinks by this height, so scroll drops with it: a view
        // scrolled up keeps showing the same lines until it reaches 0.
        scroll = std::max(scroll - line->height, 0);
        *line = TextLine{};
    } else {
        line = new TextLine;
        ++lineCount;
    }
    line->color = colour;
    line->selectionColor = selectionColour;
    line->selectionStart = selectionStart;
    line->selectionEnd = selectionEnd;
    CopyLanguage(line->language, language);
    line->text = text != nullptr ? text : u"";
    line->height = height >= 0 ? height : MeasureLine(*line);
    NoteLineMeasured(wasEmpty);
    line->prev = lastLine;
    line->next = nullptr;
    if (lastLine != nullptr)
        lastLine->next = line;
    else
        firstLine = line;
    lastLine = line;
    // Tested before maxScroll grows, so a view at the bottom follows the new line and one scrolled
    // up stays. With both values at 50, a line of 20 makes them 70; a scroll of 30 stays 30.
    if (scroll == maxScroll)
        scroll += line->height;
    maxScroll += line->height;
    ClampScroll();
    // The new line is now the edit line, so a caret left from a longer line is cut to its length.
    ClampCaret();
}

// Records the font and width that the stored line heights belong to, which lets Relayout skip
// measuring. The first line sets the record; a later line measured under other conditions leaves
// the heights mixed, so the record is voided until Relayout measures them all or the list starts
// anew.
void TextAreaControl::NoteLineMeasured(bool wasEmpty)
{
    const int64_t key = FontKey();
    if (wasEmpty) {
        m_measuredFont = key;
        m_measuredWidth = m_width;
    } else if (m_measuredFont != key || (wrap != 0 && m_measuredWidth != m_width)) {
        m_measuredFont = kNotMeasured;
    }
}

// scroll is the content row at the top of the view and maxScroll is the content height minus the
// view height. With 60 rows of lines in a view of 100, maxScroll is -40: scroll 0 puts the first
// line at y 0, and scroll -40 puts it at y 40, with the last line touching the bottom.
void TextAreaControl::ClampScroll()
{
    // A view shorter than its content scrolls within [0, maxScroll]; a longer one shows its lines
    // at the top (0) or the bottom (maxScroll) or in between.
    scroll = std::clamp(scroll, std::min(0, maxScroll), std::max(0, maxScroll));
}

void AddTextLine(TextAreaControl* area, const char16_t* text, int32_t colour, int32_t selectionColour,
                 int32_t selectionStart, int32_t selectionEnd, const char* language)
{
    if (area == nullptr)
        return;
    // A long chat that shows its bottom only moves its picture up for a new line.
    const bool shiftable = area->ImageShowsBottom();
    // The picture had to be judged before this call, which changes the lastLine, scroll and
    // maxScroll it is compared with. When the shift is refused, the whole picture is redrawn
    // later.
    area->AppendLine(text, colour, selectionColour, selectionStart, selectionEnd, language);
    area->NotifyScroll();
    if (!shiftable || !area->ShiftImageForNewLine())
        area->ComposeLater();
}

// Compares the state saved by RememberDrawn with the present one. The caret, the inverted line
// under the pointer and a tiled background rule shifting out, because they do not move up with the
// text. A negative maxScroll rules it out too: the lines do not fill the view then.
bool TextAreaControl::ImageShowsBottom() const
{
    const DrawnState& d = m_drawn;
    return !ComposePending() && d.plain && d.scroll == scroll && d.maxScroll == maxScroll && scroll == maxScroll && maxScroll >= 0 &&
           d.width == m_width && d.height == m_height && d.background == background && d.lastLine == lastLine &&
           lastLine != nullptr && d.lastHeight == lastLine->height && d.wrap == wrap && d.is565 == IsUse565() &&
           caret < 0 && selectable == 0 && background >= 0;
}

// Checks again after the line was added. The line before the new one must be the one drawn last,
// so exactly one line was appended. With a limit of one line the reused line keeps its address,
// equals the drawn one and is refused.
bool TextAreaControl::ShiftImageForNewLine()
{
    const int32_t w = m_width, h = m_height;
    uint16_t* block = ImageBlock(0);
    // Still the picture the bottom view had, with the new line the only change below it.
    if (ComposePending() || lastLine == nullptr || m_drawn.lastLine == lastLine || lastLine->prev != m_drawn.lastLine ||
        scroll != maxScroll || maxScroll < 0 || m_drawn.width != w || m_drawn.height != h || caret >= 0 ||
        selectable != 0 || background < 0 || block == nullptr || GumpBlockWidth(block) < w ||
        GumpBlockHeight(block) < h || m_drawn.fontKey != FontKey())
        return false;
    // A line as high as the view leaves nothing of the old picture to keep, so a full redraw is
    // left to do it.
    const int32_t shift = lastLine->height;
    if (shift >= h)
        return false;
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t pitch = std::max(m_stride, GumpBlockWidth(block));
    // The ranges overlap, hence memmove. In a view of 100 rows a line of 18 moves rows 18 to 99 up
    // to 0 to 81; rows 82 to 99 are then filled and drawn.
    std::memmove(pixels, pixels + static_cast<size_t>(shift) * pitch, sizeof(uint16_t) * static_cast<size_t>(h - shift) * pitch);
    uint16_t colour = static_cast<uint16_t>(background);
    // Converts a 5-5-5 colour to 5-6-5: red and green move up one bit, green gets a low bit of 0
    // and blue stays. 0x7FFF becomes 0xFFDF.
    if (IsUse565())
        colour = static_cast<uint16_t>(((colour >> 5) << 6) | (colour & 0x1F));
    for (int32_t y = h - shift; y < h; ++y)
        FillPixels(pixels + static_cast<size_t>(y) * pitch, w, colour);
    DrawLineAt(*lastLine, h - shift, pixels, pitch);
    // Saves the new state, so the next line can be shifted in as well.
    RememberDrawn();
    return true;
}

// Each hidden unit becomes one star, so caret positions in the real text and in the shown text
// agree: "abcdef" with maskFrom 2 shows "ab****". The line itself keeps its text, and lines other
// than the last are not masked.
std::u16string TextAreaControl::ShownText(const TextLine& line) const
{
    std::u16string shown = line.text;
    if (&line == lastLine && maskFrom >= 0 && static_cast<size_t>(maskFrom) < shown.size())
        std::fill(shown.begin() + maskFrom, shown.end(), u'*');
    return shown;
}

void TextAreaControl::DrawLineAt(const TextLine& line, int32_t y, uint16_t* pixels, int32_t pitch) const
{
    FontScope scope(*this);
    const ScreenRect clip{2, 0, m_width - 2, m_height};
    // Only a masked edit line is drawn from a copy: every redraw draws each line in view.
    const bool masked = &line == lastLine && maskFrom >= 0 && static_cast<size_t>(maskFrom) < line.text.size();
    const std::u16string maskedText = masked ? ShownText(line) : std::u16string();
    const char16_t* shown = masked ? maskedText.c_str() : line.text.c_str();
    if (wrap != 0)
        DrawUnicodeTextWrappedHighlighted(pixels, m_width - 4, pitch, shown, 2, y,
                                          static_cast<uint16_t>(line.color), clip,
                                          static_cast<uint16_t>(line.selectionColor), line.selectionStart,
                                          line.selectionEnd);
    else
        DrawUnicodeTextHighlighted(pixels, pitch, shown, 2, y, static_cast<uint16_t>(line.color), clip,
                                   static_cast<uint16_t>(line.selectionColor), line.selectionStart, line.selectionEnd);
}

// Packs the settings that the area's font yields into one number to compare: the font from bit 40,
// the space width in bits 8 to 23, anti-aliasing in bit 0. Font 3, width 8 and anti-aliasing on
// give 0x30000000801.
int64_t TextAreaControl::FontKey() const
{
    FontScope scope(*this);
    return (int64_t{GetUnicodeFont()} << 40) | (int64_t{GetSpaceWidth() & 0xFFFF} << 8) | (GetTextAntiAlias() ? 1 : 0);
}

// Must follow every change to the picture. The last line is kept as an address to compare and is
// not followed, since the line may have been deleted meanwhile; its height is therefore saved
// separately.
void TextAreaControl::RememberDrawn()
{
    m_drawn.plain = caret < 0 && selectable == 0 && background >= 0;
    m_drawn.scroll = scroll;
    m_drawn.maxScroll = maxScroll;
    m_drawn.width = m_width;
    m_drawn.height = m_height;
    m_drawn.background = background;
    m_drawn.lastLine = lastLine;
    m_drawn.lastHeight = lastLine != nullptr ? lastLine->height : 0;
    m_drawn.fontKey = FontKey();
    m_drawn.wrap = wrap;
    m_drawn.is565 = IsUse565();
}

// Only the first line with exactly this text is changed. Its height stands because the text is the
// same. Without a match the text is added as a new line.
void TextAreaControl::UpdateLine(const char16_t* text, int32_t colour, int32_t selectionColour, int32_t selectionStart,
                                 int32_t selectionEnd, const char* language)
{
    std::u16string_view wanted(text != nullptr ? text : u"");
    for (TextLine* line = firstLine; line != nullptr; line = line->next) {
        if (line->text != wanted)
            continue;
        line->color = colour;
        line->selectionColor = selectionColour;
        line->selectionStart = selectionStart;
        line->selectionEnd = selectionEnd;
        CopyLanguage(line->language, language);
        ComposeLater();
        return;
    }
    AddTextLine(this, text, colour, selectionColour, selectionStart, selectionEnd, language);
}

void TextAreaControl::RemoveLine(const char16_t* text)
{
    std::u16string_view wanted(text != nullptr ? text : u"");
    for (TextLine* line = firstLine; line != nullptr; line = line->next) {
        if (line->text != wanted)
            continue;
        (line->prev != nullptr ? line->prev->next : firstLine) = line->next;
        (line->next != nullptr ? line->next->prev : lastLine) = line->prev;
        --lineCount;
        // A view at the bottom moves with the shrinking content; this has to be tested before
        // maxScroll is lowered.
        if (scroll == maxScroll)
            scroll -= line->height;
        maxScroll -= line->height;
        ClampScroll();
        delete line;
        // Another line may have become the last one, and the caret must fit within it.
        ClampCaret();
        NotifyScroll();
        ComposeLater();
        return;
    }
}

void TextAreaControl::ClearLines()
{
    if (firstLine == nullptr)
        return;
    // Taking off each height brings maxScroll back to that of an empty area: with 150 rows in a
    // laid-out view of 100 it goes from 50 to -100.
    for (TextLine* line = firstLine; line != nullptr;) {
        TextLine* next = line->next;
        maxScroll -= line->height;
        delete line;
        line = next;
    }
    firstLine = lastLine = nullptr;
    scroll = 0;
    lineCount = 0;
    ClampCaret();
    if (WidgetGump* parent = AsWidget(m_parent))
        parent->OnScrollInfo(0, maxScroll, areaId);
    ComposeLater();
}

// A negative caret means that none is shown and is left alone. Without a line the caret goes to 0.
void TextAreaControl::ClampCaret()
{
    if (caret < 0)
        return;
    int32_t length = lastLine != nullptr ? static_cast<int32_t>(lastLine->text.size()) : 0;
    caret = std::min(caret, length);
}

// Rebuilds maxScroll from the view height and the line heights: three lines of 20 in a view of 100
// give -100 + 60 = -40. The view ends at the bottom, wherever it was scrolled before. The caller
// has to ask for the redraw.
void TextAreaControl::Relayout()
{
    maxScroll = -m_height;
    // Heights that do not depend on the width, measured in the font in use, stand.
    const int64_t key = FontKey();
    const bool measured = m_measuredFont == key && (wrap == 0 || m_measuredWidth == m_width);
    FontScope scope(*this);
    for (TextLine* line = lastLine; line != nullptr; line = line->prev) {
        if (!measured)
            line->height = MeasureLineInFont(*line);
        maxScroll += line->height;
    }
    m_measuredFont = key;
    m_measuredWidth = m_width;
    scroll = maxScroll;
    NotifyScroll();
}

// Must run after each change to the text of the last line, or maxScroll would no longer be the sum
// of the heights. It also moves the view to the bottom, which brings the edit line into sight
// while typing.
void TextAreaControl::RemeasureLast()
{
    if (lastLine == nullptr)
        return;
    maxScroll -= lastLine->height;
    lastLine->height = MeasureLine(*lastLine);
    NoteLineMeasured(lastLine == firstLine);
    maxScroll += lastLine->height;
    scroll = maxScroll;
    NotifyScroll();
}

namespace {

// Places and sizes the area and measures its lines again, showing the bottom; draws nothing.
void PlaceTextArea(TextAreaControl* area, int32_t x, int32_t y, int32_t width, int32_t height)
{
    area->m_x = x;
    area->m_y = y;
    // Sizes of 0 or less become 1, so the area keeps at least one pixel.
    area->m_width = std::max(width, 1);
    area->m_height = std::max(height, 1);
    area->m_stride = area->m_width;
    // A picture of the same size is kept: the redraw covers all of it. One of a new size is made
    // by the redraw, so sizes passed through between two frames make no picture.
    const uint16_t* held = area->ImageBlock(0);
    if (held == nullptr || GumpBlockWidth(held) != area->m_width || GumpBlockHeight(held) != area->m_height)
        area->PictureResized();
    area->Relayout();
}

} // namespace

void SetTextAreaRect(TextAreaControl* area, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (area == nullptr)
        return;
    PlaceTextArea(area, x, y, width, height);
    area->ComposeLater();
}

void SetTextAreaRectAtTop(TextAreaControl* area, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (area == nullptr)
        return;
    PlaceTextArea(area, x, y, width, height);
    // PlaceTextArea leaves the view at the bottom and reports that; this moves it to the first
    // line and reports again.
    area->scroll = 0;
    area->ClampScroll();
    area->NotifyScroll();
    area->ComposeLater();
}

void ScrollTextTo(TextAreaControl* area, int32_t position)
{
    if (area == nullptr)
        return;
    area->scroll = position;
    area->ClampScroll();
    area->NotifyScroll();
    area->ComposeLater();
}

void ScrollTextByRatio(TextAreaControl* area, int32_t position, int32_t range)
{
    if (area == nullptr)
        return;
    // The product is formed in 64 bits so that it cannot overflow. Position 25 of 100 with a
    // maxScroll of 400 gives 100. When the content fits or the range is 0, the scroll is merely
    // clamped. Unlike ScrollTextTo, this does not notify the parent.
    if (area->maxScroll > 0 && range > 0)
        area->scroll = static_cast<int32_t>(int64_t{position} * area->maxScroll / range);
    area->ClampScroll();
    area->ComposeLater();
}

void ScrollTextByLine(TextAreaControl* area, int32_t down)
{
    if (area == nullptr)
        return;
    // The step is the minimum line height, however high the lines in view are.
    int32_t next = area->scroll + (down != 0 ? TextAreaControl::kMinLineHeight : -TextAreaControl::kMinLineHeight);
    next = std::clamp(next, 0, std::max(area->maxScroll, 0));
    // At either end nothing moves, so neither a notice nor a redraw is made.
    if (next == area->scroll)
        return;
    area->scroll = next;
    area->NotifyScroll();
    area->ComposeLater();
}

// Takes a point in the area's own coordinates and walks up from the last line. The content ends at
// maxScroll + m_height - scroll: with 50, 100 and 30 that is y 120, so a last line of 20 lies just
// below the view. Redraw places lines by the same sum, and the two must stay alike. Null means no
// line is there.
TextLine* TextAreaControl::LineAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    int32_t top = maxScroll + m_height - scroll;
    for (TextLine* line = lastLine; line != nullptr; line = line->prev) {
        top -= line->height;
        if (y >= top && y < top + line->height)
            return line;
        if (top < 0)
            break;
    }
    return nullptr;
}

void TextAreaControl::ComposeLater()
{
    // A caret needs a line to stand on, so an empty area that is being edited gets one before it
    // is drawn.
    if (caret >= 0)
        EnsureEditLine();
    Gump::ComposeLater();
}

void TextAreaControl::Draw(const ScreenRect& clip)
{
    // A hidden area is not drawn, and its picture may wait too.
    if (m_visible != 0)
        ComposeIfPending();
    Gump::Draw(clip);
}

bool TextAreaControl::HitTest(int32_t x, int32_t y)
{
    // Until the redraw the old picture still has its former size, so the point is tested against
    // the new width and height.
    if (m_pictureResized)
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    return HitTestBounds(x, y);
}

uint16_t* TextAreaControl::GetPixels()
{
    // Brings a postponed redraw up to date before the pixels are handed out.
    ComposeIfPending();
    return Gump::GetPixels();
}

void TextAreaControl::Redraw()
{
    ClearComposePending();
    const int32_t w = m_width, h = m_height;
    uint16_t* block = ImageBlock(0);
    if (block == nullptr || (m_pictureResized && (GumpBlockWidth(block) != w || GumpBlockHeight(block) != h)) ||
        GumpBlockWidth(block) < w || GumpBlockHeight(block) < h)
        // Not cleared when the background below covers every pixel of its rows.
        block = EnsureImageBlock(0, w, h, m_stride <= w ? BlockPixels::DrawnOver : BlockPixels::Cleared);
    m_pictureResized = false;
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t pitch = std::max(m_stride, GumpBlockWidth(block));
    const bool is565 = IsUse565();
    // Comes before any line is placed, because adding the edit line changes maxScroll.
    if (caret >= 0)
        EnsureEditLine();

    // 1. Background.
    bool filled = false;
    // A negative background is the negated number of a gump to tile; 0 and above is a colour.
    if (background < 0) {
        int32_t aw = 0, ah = 0;
        GetGumpSize(-background, &aw, &ah);
        if (aw > 0 && ah > 0) {
            PixelBlock tile(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
            DrawTiledGumpArea(-background, tile);
            for (int32_t y = 0; y < h; ++y)
                std::memcpy(pixels + static_cast<size_t>(y) * pitch, tile.pixels.data() + static_cast<size_t>(y) * w,
                            sizeof(uint16_t) * w);
            filled = true;
        } else {
            // A gump without a size cannot be tiled. Storing 0 makes this and later redraws use
            // the colour fill.
            background = 0;
        }
    }
    if (!filled) {
        uint16_t colour = static_cast<uint16_t>(background);
        if (is565)
            colour = static_cast<uint16_t>(((colour >> 5) << 6) | (colour & 0x1F));
        // Rows without padding are filled in one run; otherwise each row is filled alone and the
        // pixels beyond w are left untouched.
        if (pitch == w)
            FillPixels(pixels, static_cast<size_t>(w) * h, colour);
        else
            for (int32_t y = 0; y < h; ++y)
                FillPixels(pixels + static_cast<size_t>(y) * pitch, w, colour);
    }

    // 2. Lines, bottom-up.
    int32_t y = maxScroll + h - scroll;
    // Lines wholly below the view are passed over. Once a line starts above row 0, the ones before
    // it are out of sight and the loop ends.
    for (TextLine* line = lastLine; line != nullptr; line = line->prev) {
        y -= line->height;
        if (y < h)
            DrawLineAt(*line, y, pixels, pitch);
        if (y < 0)
            break;
    }

    FontScope scope(*this);
    const ScreenRect clip{2, 0, w - 2, h};
    // 3. Caret.
    if (caret >= 0 && lastLine != nullptr) {
        int32_t lastTop = h + maxScroll - lastLine->height - scroll;
        if (lastTop < h && lastTop + lastLine->height > 0) {
            int32_t cx = 0, cy = 0;
            int32_t at = std::min(caret, static_cast<int32_t>(lastLine->text.size()));
            // Measured on the shown text: stars and the letters they hide can differ in width, and
            // the caret must stand where the stars end.
            GetUnicodeCaretPos(at, ShownText(*lastLine).c_str(), w - 4, &cx, &cy);
            DrawUnicodeText(pixels, pitch, u"_", cx + 2, lastTop + cy, kCaretColour, clip);
        }
    }

    // 4. The line under the pointer, inverted.
    if (selectable != 0) {
        int32_t px = 0, py = 0;
        GetCursorPoint(px, py);
        ScreenToGump(this, px, py);
        if (TextLine* line = LineAt(px, py)) {
            // LineAt returns the line without its position, so its top is worked out again here.
            // The rectangle is then cut to the view for a line that is partly visible.
            int32_t top = maxScroll + h - scroll;
            for (TextLine* l = lastLine; l != line; l = l->prev)
                top -= l->height;
            top -= line->height;
            const uint16_t mask = is565 ? 0xFFFF : 0x7FFF;
            InvertPixelRect(pixels, pitch, 2, std::max(top, 0), w - 2, std::min(top + line->height, h), mask, mask);
        }
    }
    RememberDrawn();
}

// --- Mouse

void TextAreaControl::PassToParent(void (Gump::*op)(int32_t, int32_t), int32_t x, int32_t y)
{
    Gump* parent = m_parent;
    if (parent == nullptr || !IsValidObject(parent))
        return;
    // The parent's handler expects the parent's own coordinates, so the point goes by way of the
    // screen.
    GumpToScreen(this, x, y);
    ScreenToGump(parent, x, y);
    (parent->*op)(x, y);
}

// A selectable area does nothing on the press; the choice is made on release.
void TextAreaControl::OnLeftButtonDown(int32_t x, int32_t y)
{
    if (selectable == 0)
        PassToParent(&Gump::OnLeftButtonDown, x, y);
}

void TextAreaControl::OnLeftButtonUp(int32_t x, int32_t y)
{
    if (selectable == 0) {
        PassToParent(&Gump::OnLeftButtonUp, x, y);
        return;
    }
    ClearCaptureGumpIf(this);
    TextLine* line = LineAt(x, y);
    if (line == nullptr)
        return;
    // The parent may close the area (a popup list closes on its choice): the text is copied.
    std::u16string chosen = line->text;
    // Nothing of this area may be used after the call, as the parent may have closed it. The mouse
    // capture was released earlier for the same reason.
    if (WidgetGump* parent = AsWidget(m_parent))
        parent->OnChildNotify(chosen.c_str(), this);
}

void TextAreaControl::OnRightButtonUp(int32_t x, int32_t y) { PassToParent(&Gump::OnRightButtonUp, x, y); }

void TextAreaControl::OnMouseOver(int32_t x, int32_t y)
{
    Gump::OnMouseOver(x, y);
    // The inverted line follows the pointer, so each move redraws. Validity is tested after the
    // base handler has run, in case the area did not survive it.
    if (selectable != 0 && IsValidObject(this))
        Redraw();
}

void TextAreaControl::OnMouseLeave()
{
    Gump::OnMouseLeave();
    if (selectable != 0 && IsValidObject(this))
        Redraw();
}

void TextAreaControl::OnMouseDrag(int32_t x, int32_t y)
{
    if (selectable != 0)
        Redraw();
    else
        PassToParent(&Gump::OnMouseDrag, x, y);
}

void TextAreaControl::OnMouseTick()
{
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnMouseTick();
}

// --- Edit line

void TextAreaControl::EnsureEditLine()
{
    if (lastLine != nullptr)
        return;
    // Uses AppendLine, not AddTextLine, so no redraw is requested from here; ComposeLater and
    // Redraw both call this.
    AppendLine(u"", GetOption(ColorOpt::ChatColorText), 0, -1, -1, nullptr);
    NotifyScroll();
}

// Removes the unit after the caret; at the end of the line, or without a caret, it does nothing. A
// caret of 0 or more requires a last line.
void TextAreaControl::DeleteAtCaret()
{
    if (caret >= 0 && caret < static_cast<int32_t>(lastLine->text.size())) {
        lastLine->text.erase(static_cast<size_t>(caret), 1);
        RemeasureLast();
    }
}

void TextAreaControl::OnKeyDown(int32_t key)
{
    EnsureEditLine();
    // An area without a caret (-1) starts at position 0. Keys that change nothing return early,
    // and the others reach the redraw at the end.
    caret = std::clamp(caret, 0, static_cast<int32_t>(lastLine->text.size()));
    const int32_t length = static_cast<int32_t>(lastLine->text.size());
    switch (key) {
    case kKeyBackspace:
        // Steps back and then deletes forward: "abc" with the caret at 2 becomes "ac" with the
        // caret at 1.
        if (caret >= 1) {
            --caret;
            DeleteAtCaret();
        }
        break;
    case kKeyTab:
        return;
    case kKeyEnter: {
        // A copy, because the parent may rewrite or delete the line while it handles the text. If
        // it returns false, the line stays as the edit line.
        std::u16string text = lastLine->text;
        WidgetGump* parent = AsWidget(m_parent);
        if (parent != nullptr && !parent->OnTextSubmitted(text.c_str(), this))
            return;
        // The parent may have closed the area or cleared its lines during the submit.
        if (!IsValidObject(this) || lastLine == nullptr)
            return;
        // The line stays as it was sent, and it may not be as high as it was drawn: a text given
        // with "$" comes here unmeasured, and the window may have rewritten it (a password turned
        // to stars). A stale height lets its rows spill over the lines below.
        RemeasureLast();
        caret = 0;
        // The mask belonged to the submitted line; the next edit line is shown in plain text
        // unless a mask is set again.
        maskFrom = -1;
        // With a limit of one line, AppendLine wipes and reuses this very line before it reads the
        // language pointer, so the values must come from a copy.
        TextLine model = *lastLine;
        AppendLine(u"", model.color, model.selectionColor, model.selectionStart, model.selectionEnd, model.language);
        NotifyScroll();
        break;
    }
    case kKeyEscape:
        ReleaseFocus();
        return;
    case kKeyEnd:
    case kKeyDown:
        if (caret == length)
            return;
        caret = length;
        break;
    case kKeyHome:
    case kKeyUp:
        if (caret == 0)
            return;
        caret = 0;
        break;
    case kKeyLeft:
        if (caret < 1)
            return;
        --caret;
        break;
    case kKeyRight:
        if (caret >= length)
            return;
        ++caret;
        break;
    case kKeyDelete:
        DeleteAtCaret();
        break;
    default: {
        // Refuses control characters, values beyond one UTF-16 unit and the block of special keys.
        if (key < 0x20 || key > 0xFFFF || (key >= 0xE000 && key <= 0xE0FF))
            return;
        auto ch = static_cast<char16_t>(key);
        {
            FontScope scope(*this);
            // Looked up in the area's own font, so a character that font has no glyph for is not
            // entered.
            if (!HasUnicodeGlyph(ch))
                return;
        }
        if (length > kMaxEditLength - 1)
            return;
        lastLine->text.insert(static_cast<size_t>(caret), 1, ch);
        ++caret;
        RemeasureLast();
        break;
    }
    }
    ComposeLater();
}

void TextAreaControl::OnFocusLost()
{
    // Hides the caret, which also lets new lines be shifted into the picture again.
    caret = -1;
    ComposeLater();
}

void TextAreaControl::ApplyEditText(const char16_t* text, bool append, EditTextOrigin origin)
{
    EnsureEditLine();
    std::u16string given = text != nullptr ? text : u"";
    // From the client, "hello$" sets "hello" and submits it as Enter would; from another origin
    // the "$" stays in the text. A lone "$" in append mode submits what the line already holds.
    bool submit = origin == EditTextOrigin::Client && !given.empty() && given.back() == u'$';
    if (submit)
        given.pop_back();
    if (append)
        lastLine->text += given;
    else
        lastLine->text = given;
    if (lastLine->text.size() > static_cast<size_t>(kMaxEditLength))
        lastLine->text.resize(kMaxEditLength);
    // A replacement may be shorter than the text the caret stood in.
    ClampCaret();
    // Measured and shown before a submit too: the window may refuse the line, which then stays
    // the edit line with this text.
    RemeasureLast();
    ComposeLater();
    // The last step, because submitting may let the parent close the area.
    if (submit)
        OnKeyDown(kKeyEnter);
}

void TextAreaControl::SetEditText(const char16_t* text, EditTextOrigin origin) { ApplyEditText(text, false, origin); }
void TextAreaControl::AppendEditText(const char16_t* text, EditTextOrigin origin) { ApplyEditText(text, true, origin); }

std::u16string TextAreaControl::GetEditText() const { return lastLine != nullptr ? lastLine->text : std::u16string(); }

// The width on one line, without wrapping, plus the 2 pixels at each side: a text of 96 needs 100.
// An empty text gives 0 with no margin.
int32_t TextAreaControl::MeasureEditText()
{
    if (lastLine == nullptr)
        return 0;
    FontScope scope(*this);
    int32_t w = 0, h = 0, b = 0;
    GetUnicodeTextExtent(lastLine->text.c_str(), &w, &h, &b);
    return w == 0 ? 0 : w + 4;
}

// Moves the caret without asking for a redraw; that is left to the caller.
void TextAreaControl::CaretToEnd()
{
    EnsureEditLine();
    caret = static_cast<int32_t>(lastLine->text.size());
}

void AppendNamedChatLine(TextAreaControl* area, int32_t, const char16_t* name, const char16_t* message)
{
    // Reused between calls, which is fine because the area copies the text into its own line.
    static std::u16string buffer;
    AppendNamed(area, buffer, name, message);
}

void AppendNamedGMChatLine(GMChatTextAreaControl* area, int32_t, const char16_t* name, const char16_t* message)
{
    static std::u16string buffer;
    AppendNamed(area, buffer, name, message);
}
