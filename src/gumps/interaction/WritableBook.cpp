// The book window of a book item: pages held whole or two at a time, drawing, page turns with
// their saving and requests, the caret and the editing keys, and the book packets.
#include "gumps/interaction/BookGump.h"

#include "core/Memory.h"
#include "core/Utf16.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "media/Sound.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/GumpManager.h"
#include "ui/NameBars.h"
#include "ui/MouseInput.h"
#include "ui/UnicodeInput.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <string>

namespace {

// These are the left edges of the two text areas. Their right edges, 194 and 380, are written as
// numbers in RedrawPages and OnLeftButtonDown, so moving a page means changing all of them
// together.
constexpr int32_t kLeftX = 38;
constexpr int32_t kRightX = 224;
constexpr int32_t kTop = 32;
constexpr int32_t kBottom = 210;
constexpr uint16_t kTextColour = 0xC8C6;
constexpr uint16_t kLabelColour = 0xA106;
constexpr uint16_t kCaretColour = 0x9821;
// One less than the 60 and 30 bytes of the fixed header fields, which leaves room for the closing
// NUL. These limits count characters, while Save cuts the fixed fields by UTF-8 bytes.
constexpr int32_t kTitleLength = 59;
constexpr int32_t kAuthorLength = 29;

// Measures in the Unicode font in force, so callers set font 1 first. Otherwise the breaks would
// not match the drawn text.
int32_t Width(const std::u16string& s) { return GetUnicodeTextWidth(s.c_str()); }

// How many characters of a line too long for the page stay on it: up to its last space that fits
// (the space stays), else the characters that fit; at least one, at most the line length limit.
size_t KeptLength(const std::u16string& s)
{
    size_t take = s.size();
    if (Width(s) > WritableBookGump::kLineWidth) {
        const int32_t b = FindUnicodeLineBreak(s.c_str(), WritableBookGump::kLineWidth);
        // A break at index 10 keeps 11 characters, 0 to 10. With no break found one character
        // still stays, because Reflow would otherwise carry the same text from line to line
        // without end.
        take = b >= 0 ? static_cast<size_t>(b) + 1 : 1;
        // A space right after the break stays as well, so the carried text does not begin with it.
        if (take < s.size() && s[take] == u' ')
            ++take;
    }
    // The cap also holds for text that fits by width, since many narrow letters can pass the
    // length limit first.
    return std::min<size_t>(take, WritableBookGump::kMaxLineLength);
}

bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t art)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    // The right and bottom edges are outside: art 40 wide at left 0 takes x 0 to 39.
    return x >= left && x < left + w && y >= top && y < top + h;
}

std::u16string Limited(std::u16string_view text, size_t limit)
{
    std::u16string out(text.substr(0, std::min(text.size(), limit)));
    // Text is measured and drawn through c_str, which stops at a NUL. Cutting there keeps the
    // stored length, and so the caret columns, equal to what is seen.
    const size_t nul = out.find(u'\0');
    if (nul != std::u16string::npos)
        out.resize(nul);
    return out;
}

std::u16string EntryText(const UnicodeInputControl* entry, const std::u16string& fallback)
{
    return entry != nullptr ? std::u16string(entry->text) : fallback;
}

} // namespace

WritableBookGump::WritableBookGump(Item* book, std::u16string_view title, std::u16string_view author,
                                   int32_t pageCount, bool wholeBook, bool editable, int32_t headerKind)
    : m_wholeBook(wholeBook), m_editable(editable), m_headerKind(headerKind)
{
    SetOwner(book);
    // The serial is kept on its own so that saving and remembering the window's place do not have
    // to go through the item.
    m_serial = book != nullptr ? book->Serial() : 0;
    m_ownerSerial = m_serial;
    m_pageCount = static_cast<uint16_t>(std::clamp(pageCount, 0, 0xFFFF));
    m_leftPage = 0;
    int32_t w = 0, h = 0;
    GetGumpSize(kBackgroundArt, &w, &h);
    m_width = std::max(w, 0);
    m_height = std::max(h, 0);
    // The row length is rounded up to a multiple of 8: a width of 405 gives 408, and 400 stays
    // 400.
    m_stride = (m_width + 7) & ~7;
    EnsureImageBlock(0, m_width, m_height);
    int32_t tw = 0, baseline = 0;
    GetAsciiTextExtent(4, "Aq", &tw, &m_lineHeight, &baseline);
    // LinesPerPage and the mouse code divide by this height, so it must not be 0.
    m_lineHeight = std::max(m_lineHeight, 1);

    const int32_t entryEditable = m_editable ? 1 : 0;
    constexpr uint16_t kEntryWidth = 157;
    constexpr uint8_t kTextMode = 0;
    constexpr uint16_t kEntryFont = 1;
    // The entries draw in the Unicode font, whose lines are kUnicodeLineHeight high from the top
    // margin down: sized by the ASCII font's shorter line alone, the author's letters were cut off.
    const int32_t entryLine = std::max(m_lineHeight, kUnicodeLineHeight);
    m_titleEntry = new UnicodeInputControl(38, 62, kEntryWidth, static_cast<uint16_t>(2 * entryLine + 8), kTextMode,
                                           kTitleLength, kEntryFont, 0, entryEditable, 0, 0);
    m_authorEntry = new UnicodeInputControl(38, 156, kEntryWidth, static_cast<uint16_t>(entryLine + 4), kTextMode,
                                            kAuthorLength, kEntryFont, 0, entryEditable, 0, 0);
    AttachGump(m_titleEntry, this);
    AttachGump(m_authorEntry, this);
    SetHeader(title, author);
    // SetHeader has just put in the server's own texts. Clearing the mark after it keeps Save from
    // sending them back unedited.
    m_headerChanged = false;
    ShowEntries();
    RedrawPages();
    RequestSpreadPages();
    PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
}

WritableBookGump::~WritableBookGump()
{
    // Changed pages also go out on a page turn, but edits on the spread still open have to be sent
    // when the window closes.
    Save();
    RememberWindowPlace(m_serial, m_x, m_y);
}

std::u16string WritableBookGump::Title() const { return EntryText(m_titleEntry, u""); }
std::u16string WritableBookGump::Author() const { return EntryText(m_authorEntry, u""); }

// OpenOrRenew also calls this for a window already open, so a repeated header replaces the two
// texts and leaves pages and caret alone.
void WritableBookGump::SetHeader(std::u16string_view title, std::u16string_view author)
{
    const std::u16string t = Limited(title, kTitleLength), a = Limited(author, kAuthorLength);
    m_titleEntry->SetText(t.c_str());
    m_authorEntry->SetText(a.c_str());
    m_titleEntry->Refresh();
    m_authorEntry->Refresh();
    RedrawPages();
}

// A line taller than the page would give 0 lines. The lower bound of 1 keeps Reflow from emptying
// a page and then reading its last line.
int32_t WritableBookGump::LinesPerPage() const { return std::clamp(kPageHeight / m_lineHeight, 1, kMaxLines); }

// Pages count from 1, with the left page even and the right one odd. Spread 0 is the cover, with
// page 1 on its right. A null result means that the page is out of range or not held.
WritableBookGump::Page* WritableBookGump::PageAt(int32_t page, bool create)
{
    if (page < 1 || page > m_pageCount)
        return nullptr;
    if (!m_wholeBook) {
        // A book held two pages at a time has just the spread shown: with left page 4, page 4 is
        // slot 0, page 5 is slot 1 and page 6 is null.
        if (m_leftPage >= 1 && page == m_leftPage)
            return &m_window[0];
        return page == m_leftPage + 1 ? &m_window[1] : nullptr;
    }
    auto it = m_pages.find(page);
    if (it != m_pages.end())
        return &it->second;
    // Reflow and Backspace hold a pointer to one page while this adds another, so the container
    // must keep its elements in place when it grows.
    return create ? &m_pages[page] : nullptr;
}

// Takes in a page from the server. It returns false for a page that is not held, such as a late
// answer for a spread the player has already turned away from.
bool WritableBookGump::StorePage(int32_t page, std::vector<std::u16string> lines)
{
    Page* slot = PageAt(page, true);
    if (slot == nullptr)
        return false;
    if (lines.size() > static_cast<size_t>(kMaxLines))
        lines.resize(kMaxLines);
    for (std::u16string& line : lines)
        line = Limited(line, kMaxLineLength);
    slot->lines = std::move(lines);
    // The text now matches the server's, so it must not be sent back. An edit to this page that
    // was not yet saved is replaced along with its mark.
    slot->changed = false;
    // The new text may be shorter than the old, which could leave the caret past its end.
    if (page == CaretPage())
        KeepCaretInText();
    if (page == m_leftPage || page == m_leftPage + 1)
        RedrawPages();
    return true;
}

void WritableBookGump::ShowEntries()
{
    // The title and author fields belong to the cover, so they show on spread 0 alone.
    m_titleEntry->m_visible = m_leftPage == 0 ? 1 : 0;
    m_authorEntry->m_visible = m_leftPage == 0 ? 1 : 0;
}

int32_t WritableBookGump::CaretPage() const
{
    if (!m_hasCaret)
        return 0;
    // The caret stores a side, not a page number, so it moves with the spread: side 0 with left
    // page 4 is page 5, and after a turn to 6 it is page 7. Side 1 on the cover gives 0, which is
    // no page.
    return m_caretSide == 1 ? m_leftPage : m_leftPage + 1;
}

// --- Drawing ------------------------------------------------------------------------------

void WritableBookGump::RedrawPages()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    // The cover with the spread's turning corners is kept in a second picture: every key redraws
    // the pages, and the cover changes only when a turn shows or hides a corner.
    const size_t count = static_cast<size_t>(m_stride) * m_height;
    // Bit 1 is the corner for turning back and bit 2 the one for turning on. In a book of 10 pages
    // the cover gives 2, left page 4 gives 3 and left page 10 gives 1.
    const int32_t corners = (m_leftPage != 0 ? 1 : 0) | (m_leftPage + 1 < m_pageCount ? 2 : 0);
    uint16_t* cover = ImageBlock(1);
    if (cover == nullptr || corners != m_coverCorners) {
        if (cover == nullptr)
            cover = EnsureImageBlock(1, m_width, m_height);
        else
            FillPixels(GumpBlockPixels(cover), count, uint16_t{0});
        // The pointer is read again after EnsureImageBlock, so the copy below does not rely on the
        // first picture staying in place while the second is made.
        block = ImageBlock(0);
        if (cover == nullptr || block == nullptr)
            return;
        uint16_t* coverPixels = GumpBlockPixels(cover);
        DrawGump(SpanCopyOpaque, kBackgroundArt, 0, 0, coverPixels, m_stride, m_height);
        if ((corners & 1) != 0)
            DrawGump(SpanCopyOpaque, kBackgroundArt + 1, 0, 0, coverPixels, m_stride, m_height);
        if ((corners & 2) != 0) {
            // The corner is set against the right edge by its own width. OnRightCorner works out
            // the same place for clicks, so the two must change together.
            int32_t w = 0, h = 0;
            GetGumpSize(kBackgroundArt + 2, &w, &h);
            DrawGump(SpanCopyOpaque, kBackgroundArt + 2, m_width - w, 0, coverPixels, m_stride, m_height);
        }
        m_coverCorners = corners;
    }
    uint16_t* pixels = GumpBlockPixels(block);
    std::copy_n(GumpBlockPixels(cover), count, pixels);
    const UnicodeFontScope font(1); // book text is in Unicode font 1
    // The pages' areas end where the cover does: with a cover from the data files smaller than the
    // pages, the text that does not fit is cut rather than drawn past the picture.
    const int32_t bottom = std::min(kBottom, m_height);
    const ScreenRect leftClip{kLeftX, kTop, std::min(194, m_width), bottom};
    const ScreenRect rightClip{kRightX, kTop, std::min(380, m_width), bottom};
    if (m_leftPage == 0)
        DrawUnicodeText(pixels, m_stride, u"by", 41, 132 + m_lineHeight, kLabelColour, leftClip);

    // The caret shows only while this window has the keyboard focus, so losing the focus hides it
    // at the next redraw without losing its position.
    const bool focused = FocusGump == this && m_hasCaret;
    auto drawPage = [&](int32_t page, int32_t x, const ScreenRect& clip, int32_t side) {
        Page* p = PageAt(page);
        const int32_t lineCount = p != nullptr ? static_cast<int32_t>(p->lines.size()) : 0;
        for (int32_t i = 0, y = kTop; i < lineCount && y + m_lineHeight <= kBottom; ++i, y += m_lineHeight)
            DrawUnicodeText(pixels, m_stride, p->lines[static_cast<size_t>(i)].c_str(), x, y, kTextColour, clip);
        if (focused && m_caretSide == side) {
            // The caret may stand on an empty page or on the line just after the text. It is then
            // measured against an empty string, and p is not read.
            const std::u16string line = m_caretLine < lineCount ? p->lines[static_cast<size_t>(m_caretLine)] : u"";
            const int32_t cx = x + GetUnicodeTextWidthN(m_caretColumn, line.c_str());
            DrawUnicodeText(pixels, m_stride, u"_", cx, kTop + m_caretLine * m_lineHeight + 4, kCaretColour, clip);
        }
    };
    const ScreenRect whole{0, 0, m_width, m_height};
    // The centres 116 and 302 are the middles of the two text areas, 38 to 194 and 224 to 380. A
    // number 20 pixels wide on the left page starts at 106.
    auto number = [&](int32_t page, int32_t centre) {
        const std::u16string text = WidenBytes(std::to_string(page));
        DrawUnicodeText(pixels, m_stride, text.c_str(), centre - Width(text) / 2, 202, kLabelColour, whole);
    };
    if (m_leftPage != 0 && m_leftPage <= m_pageCount) {
        drawPage(m_leftPage, kLeftX, leftClip, 1);
        number(m_leftPage, 116);
    }
    // With an even page count the last spread has no right page: left page 10 of 10 would need
    // page 11, so that side stays blank.
    if (m_leftPage + 1 <= m_pageCount) {
        drawPage(m_leftPage + 1, kRightX, rightClip, 0);
        number(m_leftPage + 1, 302);
    }
}

// --- Saving and turning -------------------------------------------------------------------

void WritableBookGump::Save()
{
    // Only a book held whole can be edited, so one held two pages at a time has nothing to send.
    if (!m_wholeBook || m_serial == 0)
        return;
    if (m_headerChanged) {
        // The answer takes the form the book was opened with: kind 2 came from
        // HandleBookHeaderVar, and the other from HandleBookHeader with its fixed fields. There,
        // 59 letters of two bytes each are cut to 29.
        const std::u16string title = EntryText(m_titleEntry, u""), author = EntryText(m_authorEntry, u"");
        // The fixed fields keep a NUL: the texts are cut at a character boundary before it.
        if (m_headerKind == 2)
            SendPacket(BuildBookHeaderEx(m_serial, Utf16ToUtf8(title), Utf16ToUtf8(author)));
        else
            SendPacket(BuildBookHeader(m_serial, Utf16ToUtf8(title, 59), Utf16ToUtf8(author, 29)));
        m_headerChanged = false;
    }
    // Only changed pages are sent, and each mark is cleared after sending, so the same edit does
    // not go out again on the next turn.
    for (auto& [number, page] : m_pages) {
        if (!page.changed)
            continue;
        SendPacket(BuildBookPageText(m_serial, static_cast<uint16_t>(number), page.lines.data(),
                                     static_cast<int32_t>(page.lines.size())));
        page.changed = false;
    }
}

void WritableBookGump::RequestSpreadPages()
{
    if (m_wholeBook || m_serial == 0)
        return;
    // The cover asks for page 1 alone, left page 4 asks for 4 and 5, and left page 10 of 10 asks
    // for 10 alone.
    for (int32_t page : {static_cast<int32_t>(m_leftPage), m_leftPage + 1})
        if (page >= 1 && page <= m_pageCount)
            SendPacket(BuildBookPageRequest(m_serial, static_cast<uint16_t>(page)));
}

void WritableBookGump::TurnTo(int32_t leftPage)
{
    // Every turn ends up here, and the callers pass an even page. Edits are sent before the spread
    // changes.
    Save();
    m_leftPage = static_cast<uint16_t>(std::max(leftPage, 0));
    ShowEntries();
    if (!m_wholeBook) {
        // PageAt finds these slots by the current left page. Left filled, they would show the old
        // spread's text under the new page numbers until the answers come.
        m_window[0] = {};
        m_window[1] = {};
        RequestSpreadPages();
    }
    // The caret keeps its side but lands on other text, so its line and column are cut to fit
    // before it is drawn.
    KeepCaretInText();
    RedrawPages();
    PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
}

void WritableBookGump::NextSpread()
{
    // Of 10 pages, left page 8 may still turn to 10. Of 9 pages, 8 is the end, since page 9 is
    // already on the right.
    if (m_leftPage + 1 >= m_pageCount)
        return;
    TurnTo(m_leftPage + 2);
}

void WritableBookGump::PreviousSpread()
{
    if (m_leftPage == 0)
        return;
    TurnTo(m_leftPage - 2);
}

bool WritableBookGump::OnLeftCorner(int32_t x, int32_t y) const
{
    return m_leftPage != 0 && Inside(x, y, 0, 0, kBackgroundArt + 1);
}

bool WritableBookGump::OnRightCorner(int32_t x, int32_t y) const
{
    int32_t w = 0, h = 0;
    GetGumpSize(kBackgroundArt + 2, &w, &h);
    return m_leftPage + 1 < m_pageCount && Inside(x, y, m_width - w, 0, kBackgroundArt + 2);
}

void WritableBookGump::OnClick(int32_t x, int32_t y)
{
    if (OnLeftCorner(x, y))
        PreviousSpread();
    else if (OnRightCorner(x, y))
        NextSpread();
}

void WritableBookGump::OnDoubleClick(int32_t x, int32_t y)
{
    if (OnLeftCorner(x, y)) {
        TurnTo(0);
    } else if (OnRightCorner(x, y)) {
        // The last spread: the page count rounded down to even.
        const int32_t last = m_pageCount & ~1;
        // A book of 9 pages ends at left page 8 with 9 beside it, and one of 10 ends at left page
        // 10. When that spread is already open there is no turn, and so no sound.
        if (last != m_leftPage)
            TurnTo(last);
    }
}

// --- Mouse --------------------------------------------------------------------------------

void WritableBookGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    if (FocusGump != nullptr && (FocusGump == m_titleEntry || FocusGump == m_authorEntry))
        ReleaseFocus();
    BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    m_buttonDown = 1;
    // State 1 is a first press whose double-click time is running, and state 2 is a second press
    // within it. The release of the first press still acts as a click, so a double click turns one
    // spread and then jumps to the end.
    if (m_clickState == 1) {
        m_clickState = 2;
    } else {
        m_clickState = 1;
        m_firstPressTick = platform::GetTickCount();
    }
    if (!m_wholeBook || !m_editable || y < kTop || y > kBottom)
        return;
    // Side 1 is the left page, 0 the right and -1 neither. A press in the gap between the pages,
    // or where the book has no page, leaves the caret as it was.
    int32_t side = -1;
    if (x > kLeftX && x <= 194 && m_leftPage >= 1 && m_leftPage <= m_pageCount)
        side = 1;
    else if (x >= kRightX && x <= 380 && m_leftPage + 1 <= m_pageCount)
        side = 0;
    if (side < 0)
        return;
    const int32_t page = side == 1 ? m_leftPage : m_leftPage + 1;
    Page* p = PageAt(page, true);
    const int32_t lines = static_cast<int32_t>(p->lines.size());
    const int32_t line = std::clamp((y - kTop) / m_lineHeight, 0, std::min(lines, LinesPerPage() - 1));
    const UnicodeFontScope font(1); // book text is in Unicode font 1
    const std::u16string text = line < lines ? p->lines[static_cast<size_t>(line)] : u"";
    const int32_t column = std::clamp(CountUnicodeCharsFitting(text.c_str(), x - (side == 1 ? kLeftX : kRightX)), 0,
                                      static_cast<int32_t>(text.size()));
    m_hasCaret = true;
    m_caretSide = side;
    m_caretLine = line;
    m_caretColumn = column;
    // The focus comes before the redraw, because RedrawPages draws the caret only in the focused
    // window.
    SetFocusGump(this);
    RedrawPages();
}

void WritableBookGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_buttonDown != 0)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void WritableBookGump::OnMouseTick()
{
    // Once the double-click time is over, a button still down counts as held. Its release then
    // turns no page, so a slow drag that starts on a corner only moves the window.
    if (m_clickState != 1 || platform::GetTickCount() - m_firstPressTick <= platform::GetDoubleClickTime())
        return;
    m_clickState = 0;
    if (m_buttonDown != 0)
        m_held = 1;
}

void WritableBookGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    m_buttonDown = 0;
    SetCaptureGump(nullptr);
    // A second press wins over the other two cases. After a plain click the state stays at 1 until
    // OnMouseTick ends the wait, which is how the next press is known as a double click.
    if (m_clickState == 2) {
        m_clickState = 0;
        OnDoubleClick(x, y);
    } else if (m_held != 0) {
        m_held = 0;
        m_clickState = 0;
    } else {
        OnClick(x, y);
    }
}

// --- Editing ------------------------------------------------------------------------------

void WritableBookGump::SetCaret(int32_t page, int32_t line, int32_t column)
{
    if (page < 1 || page > m_pageCount)
        return;
    // The caret's page comes into view.
    if (page != m_leftPage && page != m_leftPage + 1)
        TurnTo(page & ~1);
    // This comes after any turn, because a turn puts the old caret on the new spread through
    // KeepCaretInText. The values set here then replace it.
    m_caretSide = page == m_leftPage ? 1 : 0;
    Page* p = PageAt(page, true);
    const int32_t lines = p != nullptr ? static_cast<int32_t>(p->lines.size()) : 0;
    m_caretLine = std::clamp(line, 0, std::max(lines - 1, 0));
    const int32_t length = m_caretLine < lines ? static_cast<int32_t>(p->lines[static_cast<size_t>(m_caretLine)].size()) : 0;
    m_caretColumn = std::clamp(column, 0, length);
}

void WritableBookGump::KeepCaretInText()
{
    // The caret's page is always one of the spread shown, so this never turns.
    if (m_hasCaret)
        SetCaret(CaretPage(), m_caretLine, m_caretColumn);
}

// Restores the page's limits after an edit. What is too wide moves to the front of the next line,
// lines beyond the page move to the top of the next page, and the work ends at the first page that
// holds its lines. The caret is followed in local copies and set at the end, because SetCaret may
// turn the page, and a turn saves the pages as they are.
void WritableBookGump::Reflow(int32_t page, int32_t line)
{
    const UnicodeFontScope font(1); // book text is in Unicode font 1
    int32_t caretPage = CaretPage(), caretLine = m_caretLine, caretColumn = m_caretColumn;
    // Lines before the edited one are left alone on the first page. Each later page is checked
    // from its top, where the carried lines went in.
    for (int32_t p = page, from = line; p >= 1 && p <= m_pageCount; ++p, from = 0) {
        Page* pg = PageAt(p, true);
        if (pg == nullptr)
            break;
        // The size is read again on each pass, so a line added for the overflow is checked for
        // width as well.
        for (int32_t i = std::max(from, 0); i < static_cast<int32_t>(pg->lines.size()); ++i) {
            std::u16string& s = pg->lines[static_cast<size_t>(i)];
            const size_t keep = KeptLength(s);
            if (keep >= s.size())
                continue;
            // The rest is copied out before the line is cut. Adding a line below can move all the
            // lines in memory, so s must not be used after that point.
            std::u16string rest = s.substr(keep);
            const bool brokeAtSpace = keep > 0 && s[keep - 1] == u' ';
            s.resize(keep);
            if (i + 1 < static_cast<int32_t>(pg->lines.size())) {
                // Carrying "fox" to the front of "jumps" after a break at a space gives "fox
                // jumps", not one run-on word.
                std::u16string& next = pg->lines[static_cast<size_t>(i) + 1];
                // A line that does not end in a space ended a word (a line the writer ended, or
                // one from the server): its carried words keep a space before the next line's.
                if (brokeAtSpace && rest.back() != u' ' && !next.empty() && next.front() != u' ')
                    rest += u' ';
                // Text put in front of the caret's line pushes the caret right: 5 carried
                // characters turn column 3 into 8. This comes before the next caret test, so a
                // caret that itself moves down is not shifted twice.
                if (caretPage == p && caretLine == i + 1)
                    caretColumn += static_cast<int32_t>(rest.size());
                next = rest + next;
            } else
                pg->lines.push_back(rest);
            // With 11 characters kept, a caret at column 13 goes to column 2 of the next line. One
            // at exactly 11 stays at the end of this line.
            if (caretPage == p && caretLine == i && caretColumn > static_cast<int32_t>(keep)) {
                caretLine = i + 1;
                caretColumn -= static_cast<int32_t>(keep);
            }
            pg->changed = true;
        }
        // Once a page holds its lines nothing spills over, so later pages need no check and stay
        // unmarked.
        const int32_t most = LinesPerPage();
        if (static_cast<int32_t>(pg->lines.size()) <= most)
            break;
        Page* next = p + 1 <= m_pageCount ? PageAt(p + 1, true) : nullptr;
        // Lines leave from the bottom and go in at the top of the next page, which keeps their
        // order. With room for 8 of 10 lines, the tenth moves first and the ninth then goes in
        // above it.
        while (static_cast<int32_t>(pg->lines.size()) > most) {
            std::u16string last = std::move(pg->lines.back());
            pg->lines.pop_back();
            const int32_t lastIndex = static_cast<int32_t>(pg->lines.size());
            if (next != nullptr) {
                // Each line put in at the top moves a caret on that page down by one. The test
                // comes before the caret's own line moves over, so the move itself is not counted,
                // while lines that go in above it later are.
                if (caretPage == p + 1)
                    ++caretLine;
                if (caretPage == p && caretLine == lastIndex) {
                    caretPage = p + 1;
                    caretLine = 0;
                }
                next->lines.insert(next->lines.begin(), std::move(last));
            } else if (caretPage == p && caretLine >= lastIndex) {
                // Past the last page the overflow is dropped; the caret stays on the last line.
                caretLine = lastIndex - 1;
                caretColumn = static_cast<int32_t>(pg->lines.back().size());
            }
        }
        pg->changed = true;
        if (next == nullptr)
            break;
        next->changed = true;
    }
    if (m_hasCaret)
        SetCaret(caretPage, caretLine, caretColumn);
}

// Fills the place of a line that Backspace removed with the first line of the next page. It moves
// one line at most, and none when this page is full or the next is empty.
void WritableBookGump::PullUp(int32_t page)
{
    Page* pg = PageAt(page);
    Page* next = PageAt(page + 1);
    if (pg == nullptr || next == nullptr || next->lines.empty() || static_cast<int32_t>(pg->lines.size()) >= LinesPerPage())
        return;
    pg->lines.push_back(std::move(next->lines.front()));
    next->lines.erase(next->lines.begin());
    pg->changed = next->changed = true;
}

void WritableBookGump::InsertCharacter(char16_t c)
{
    const int32_t page = CaretPage();
    Page* p = PageAt(page, true);
    if (p == nullptr)
        return;
    // On an empty page, or on the line after the text, the caret's line is not there yet and is
    // made here.
    if (m_caretLine >= static_cast<int32_t>(p->lines.size()))
        p->lines.resize(static_cast<size_t>(m_caretLine) + 1);
    std::u16string& line = p->lines[static_cast<size_t>(m_caretLine)];
    line.insert(static_cast<size_t>(m_caretColumn), 1, c);
    // The caret goes past the new character before Reflow reads it, so it follows that character
    // onto the next line when the text wraps.
    ++m_caretColumn;
    p->changed = true;
    Reflow(page, m_caretLine);
}

void WritableBookGump::Backspace()
{
    const int32_t page = CaretPage();
    Page* p = PageAt(page, true);
    if (p == nullptr)
        return;
    const int32_t lines = static_cast<int32_t>(p->lines.size());
    // Inside a line one character goes, and the line only gets shorter, so no wrapping is needed.
    if (m_caretColumn > 0 && m_caretLine < lines) {
        p->lines[static_cast<size_t>(m_caretLine)].erase(static_cast<size_t>(m_caretColumn) - 1, 1);
        --m_caretColumn;
        p->changed = true;
        return;
    }
    // At the start of a line: it joins the line before, on this page or at the end of the last.
    int32_t joinPage = page, joinLine = m_caretLine - 1;
    if (m_caretLine == 0) {
        Page* before = PageAt(page - 1, true);
        if (before == nullptr)
            return;
        // An empty page has no line to join, so just the caret moves there and the text of this
        // page stays where it is.
        if (before->lines.empty()) {
            SetCaret(page - 1, 0, 0);
            return;
        }
        joinPage = page - 1;
        joinLine = static_cast<int32_t>(before->lines.size()) - 1;
    }
    Page* target = PageAt(joinPage);
    std::u16string current;
    if (m_caretLine < lines) {
        current = std::move(p->lines[static_cast<size_t>(m_caretLine)]);
        p->lines.erase(p->lines.begin() + m_caretLine);
    }
    // The caret's line was removed first. It stood below the joined line or on another page, so
    // joinLine still names the right line.
    std::u16string& head = target->lines[static_cast<size_t>(joinLine)];
    const int32_t join = static_cast<int32_t>(head.size());
    std::u16string joined = head + current;
    const UnicodeFontScope font(1); // book text is in Unicode font 1
    const size_t keep = KeptLength(joined);
    p->changed = target->changed = true;
    // All of it fits, so the caret's page is a line shorter and PullUp fills the gap. The caret
    // goes to the seam, where the two texts meet.
    if (keep >= joined.size()) {
        head = std::move(joined);
        PullUp(page);
        SetCaret(joinPage, joinLine, join);
        return;
    }
    // What no longer fits stays on the caret's line.
    head = joined.substr(0, keep);
    // The rest goes back to where the removed line stood: the same line on the same page, or the
    // top of this page when the join crossed a page. The number of lines stays the same, so the
    // page cannot overflow.
    p->lines.insert(p->lines.begin() + (joinPage == page ? m_caretLine : 0), joined.substr(keep));
    // The caret stays at the seam. With 10 characters before it and 15 kept, it is at column 10 of
    // the upper line. With 6 kept, the seam has moved down to column 4 of the lower one.
    if (join <= static_cast<int32_t>(keep))
        SetCaret(joinPage, joinLine, join);
    else
        SetCaret(page, joinPage == page ? m_caretLine : 0, join - static_cast<int32_t>(keep));
}

void WritableBookGump::Enter()
{
    const int32_t page = CaretPage();
    Page* p = PageAt(page, true);
    if (p == nullptr)
        return;
    if (m_caretLine >= static_cast<int32_t>(p->lines.size()))
        p->lines.resize(static_cast<size_t>(m_caretLine) + 1);
    std::u16string& line = p->lines[static_cast<size_t>(m_caretLine)];
    std::u16string tail = line.substr(static_cast<size_t>(m_caretColumn));
    line.resize(static_cast<size_t>(m_caretColumn));
    p->lines.insert(p->lines.begin() + m_caretLine + 1, std::move(tail));
    p->changed = true;
    // The new line has index m_caretLine + 1, so it needs room for m_caretLine + 2 lines. This is
    // worked out before the caret moves.
    const bool pastPage = (m_caretLine + 2) * m_lineHeight > kPageHeight;
    const int32_t line0 = m_caretLine;
    // The caret goes to the start of the new line before Reflow, which then follows it if that
    // line moves on to the next page.
    m_caretLine = line0 + 1;
    m_caretColumn = 0;
    Reflow(page, line0 + 1);
    // The new line did not fit here, so the caret goes to the top of the next page, turning if
    // needed. On the last page it goes to the start of the bottom line instead.
    if (pastPage) {
        if (page + 1 <= m_pageCount)
            SetCaret(page + 1, 0, 0);
        else
            SetCaret(page, LinesPerPage() - 1, 0);
    }
}

// Needs a caret on an existing page of a book held whole, which OnKeyDown checks first, because
// the page is used without a null test. SetCaret turns the spread and shortens the column wherever
// a move needs it.
void WritableBookGump::MoveCaret(int32_t key)
{
    const int32_t page = CaretPage();
    Page* p = PageAt(page, true);
    const int32_t lines = static_cast<int32_t>(p->lines.size());
    const int32_t length =
        m_caretLine < lines ? static_cast<int32_t>(p->lines[static_cast<size_t>(m_caretLine)].size()) : 0;
    auto lastLineOf = [this](int32_t n) {
        Page* q = PageAt(n, true);
        return q != nullptr ? std::max(static_cast<int32_t>(q->lines.size()) - 1, 0) : 0;
    };
    auto lengthOf = [this](int32_t n, int32_t line) {
        Page* q = PageAt(n, true);
        return q != nullptr && line < static_cast<int32_t>(q->lines.size())
                   ? static_cast<int32_t>(q->lines[static_cast<size_t>(line)].size())
                   : 0;
    };
    switch (key) {
    // The first press goes to the top of this page, and one made there goes to the top of the page
    // before. Page Down does the same with last lines.
    case 0xE021: // Page Up
        if (m_caretLine > 0)
            SetCaret(page, 0, m_caretColumn);
        else if (page > 1)
            SetCaret(page - 1, 0, m_caretColumn);
        break;
    case 0xE022: // Page Down
        if (m_caretLine < lines - 1)
            SetCaret(page, lines - 1, m_caretColumn);
        else if (page < m_pageCount)
            SetCaret(page + 1, lastLineOf(page + 1), m_caretColumn);
        break;
    case 0xE023: SetCaret(page, m_caretLine, length); break; // End
    case 0xE024: SetCaret(page, m_caretLine, 0); break;      // Home
    // From the start of a line the caret goes to the end of the line before, and from the top of a
    // page to the end of the previous page's last line. At the start of page 1 it stays.
    case 0xE025:                                             // Left
        if (m_caretColumn > 0)
            SetCaret(page, m_caretLine, m_caretColumn - 1);
        else if (m_caretLine > 0)
            SetCaret(page, m_caretLine - 1, lengthOf(page, m_caretLine - 1));
        else if (page > 1)
            SetCaret(page - 1, lastLineOf(page - 1), lengthOf(page - 1, lastLineOf(page - 1)));
        break;
    case 0xE027: // Right
        if (m_caretColumn < length)
            SetCaret(page, m_caretLine, m_caretColumn + 1);
        else if (m_caretLine + 1 < lines)
            SetCaret(page, m_caretLine + 1, 0);
        else if (page < m_pageCount)
            SetCaret(page + 1, 0, 0);
        break;
    case 0xE026: // Up
        if (m_caretLine > 0)
            SetCaret(page, m_caretLine - 1, m_caretColumn);
        else if (page > 1)
            SetCaret(page - 1, lastLineOf(page - 1), m_caretColumn);
        break;
    // On the last line the move goes on to the first line of the next page, just as Up from a
    // first line goes to the last line of the page before.
    case 0xE028: // Down
        if (m_caretLine + 1 < lines)
            SetCaret(page, m_caretLine + 1, m_caretColumn);
        else if (page < m_pageCount)
            SetCaret(page + 1, 0, m_caretColumn);
        break;
    default: break;
    }
}

void WritableBookGump::OnKeyDown(int32_t key)
{
    // A turn can leave the caret on a side without a page, such as the left of the cover or the
    // right of page 10 of 10. Keys do nothing there.
    if (!m_wholeBook || !m_editable || !m_hasCaret || CaretPage() < 1 || CaretPage() > m_pageCount)
        return;
    if (key == 8) {
        Backspace();
    } else if (key == 13) {
        Enter();
    } else if (key == 0xE02E) {
        // Deleting forward is a step right followed by a Backspace. At the end of a line the step
        // goes to the next one, so the two are joined. At the end of the book the caret does not
        // move, and nothing may be removed.
        const int32_t page = CaretPage(), line = m_caretLine, column = m_caretColumn;
        MoveCaret(0xE027);
        if (CaretPage() != page || m_caretLine != line || m_caretColumn != column)
            Backspace();
    } else if (key >= 0xE000 && key < 0xE100) {
        MoveCaret(key);
    } else if (key >= 32 && key < 0xE000) {
        const UnicodeFontScope font(1); // book text is in Unicode font 1
        // A character without a picture in font 1 would be in the text but not on the page. The
        // space is let through whether or not the font has a picture for it.
        if (key != ' ' && !HasUnicodeGlyph(static_cast<char16_t>(key)))
            return;
        InsertCharacter(static_cast<char16_t>(key));
    } else {
        return;
    }
    RedrawPages();
}

// --- Packets ------------------------------------------------------------------------------

WritableBookGump* FindBookWindow(const Item* book)
{
    // HandleBookPages passes on the result of its lookup as it is. Without this test, null would
    // match a book window that has no owner.
    if (book == nullptr)
        return nullptr;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (g->Kind() == GumpKind::Book && g->m_owner == book)
            return static_cast<WritableBookGump*>(g);
    return nullptr;
}

namespace {

// UTF-8 bytes of a field, up to its first NUL, decoded into at most limit characters.
std::u16string DecodeField(std::span<const uint8_t> bytes, size_t limit)
{
    std::string text;
    // Stopping at the first NUL drops the padding of a fixed field. A field filled to its last
    // byte needs no NUL.
    for (uint8_t b : bytes) {
        if (b == 0)
            break;
        text.push_back(static_cast<char>(b));
    }
    // One place more than the limit leaves room for the closing NUL: a limit of 59 gives 60. The
    // string starts as all NULs and is then cut to the length of the decoded text.
    std::u16string out(limit + 1, u'\0');
    Utf8ToWide(out.data(), text.c_str(), out.size());
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out;
}

void OpenOrRenew(uint32_t serial, bool whole, bool editable, int32_t pages, const std::u16string& title,
                 const std::u16string& author, int32_t kind)
{
    Item* book = FindObjectBySerial(serial);
    if (book == nullptr)
        return;
    if (WritableBookGump* open = FindBookWindow(book)) {
        // A second header for an open book changes only the title and author. Page count, mode and
        // the pages themselves stay as they were when the window opened.
        open->SetHeader(title, author);
        return;
    }
    auto* window = new WritableBookGump(book, title, author, pages, whole, editable, kind);
    // Where the player left it, inside the screen even when that was larger then.
    RecallWindowPlace(serial, window->m_x, window->m_y);
    ClampGumpToScreen(window);
    AttachGump(window, nullptr);
}

} // namespace

void HandleBookHeader(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const bool whole = r.U8() != 0, editable = r.U8() != 0;
    const int32_t pages = r.U16();
    // This form has fixed fields of 60 and 30 bytes. The kind 1 passed on below makes Save answer
    // in the same form.
    const std::span<const uint8_t> title = r.Bytes(60), author = r.Bytes(30);
    if (!r.ok())
        return;
    OpenOrRenew(serial, whole, editable, pages, DecodeField(title, kTitleLength), DecodeField(author, kAuthorLength), 1);
}

void HandleBookHeaderVar(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const bool whole = r.U8() != 0, editable = r.U8() != 0;
    const int32_t pages = r.U16();
    // Here each text has its own length in front, so the title must be read in full before the
    // author's length. Kind 2 makes Save answer with the matching packet.
    const std::span<const uint8_t> title = r.Bytes(r.U16());
    const std::span<const uint8_t> author = r.Bytes(r.U16());
    if (!r.ok())
        return;
    OpenOrRenew(serial, whole, editable, pages, DecodeField(title, kTitleLength), DecodeField(author, kAuthorLength), 2);
}

void HandleBookPages(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const int32_t count = r.U16();
    if (!r.ok())
        return;
    // Pages for a book whose window is not open are dropped.
    WritableBookGump* window = FindBookWindow(FindObjectBySerial(serial));
    if (window == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t page = r.U16();
        const int32_t lineCount = r.U16();
        std::vector<std::u16string> lines;
        // The line count comes from the packet, so the loop also stops as soon as the reader runs
        // out of bytes.
        for (int32_t l = 0; l < lineCount && r.ok(); ++l) {
            const std::string_view text = r.ZText();
            if (!r.ok())
                break;
            // More than a page holds is read and dropped.
            if (l < WritableBookGump::kMaxLines)
                lines.push_back(DecodeField({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                            WritableBookGump::kMaxLineLength));
        }
        // A page cut short is not stored, while the complete pages before it in the same packet
        // stay.
        if (!r.ok())
            return;
        window->StorePage(page, std::move(lines));
    }
}
