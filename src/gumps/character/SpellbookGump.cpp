#include "gumps/character/SpellbookGump.h"

#include "graphics/SurfacePrimitives.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/IconGumps.h"
#include "gumps/character/Spells.h"

#include "core/Memory.h"
#include "core/WString.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/KeptArt.h"
#include "graphics/Spans.h"
#include "media/Sound.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPreviousCornerArt = 2235;
constexpr int32_t kNextCornerArt = 2236;
constexpr int32_t kFirstTabArt = 2225;
constexpr int32_t kBookmarkLeftTop = 2221;
constexpr int32_t kBookmarkRightTop = 2222;
constexpr int32_t kBookmarkLeftRow = 2223;
constexpr int32_t kBookmarkRightRow = 2224;
constexpr int32_t kSeparatorArt = 2101;
constexpr int32_t kTabLefts[8] = {58, 93, 130, 164, 227, 260, 297, 332};
constexpr int32_t kTabTop = 175;
constexpr int32_t kListHue = 648;
constexpr int32_t kToggledHue = 33;
constexpr int32_t kDragThreshold = 5;
constexpr ScreenRect kLeftPage{56, 10, 195, 194};
constexpr ScreenRect kRightPage{223, 10, 352, 194};
constexpr const char* kCircleLabels[8] = {"First Circle", "Second Circle", "Third Circle",   "Fourth Circle",
                                          "Fifth Circle", "Sixth Circle",  "Seventh Circle", "Eighth Circle"};

struct Size {
    int32_t w = 0, h = 0;
};
Size ArtSize(int32_t art)
{
    Size s;
    GetGumpSize(art, &s.w, &s.h);
    return s;
}

// Height of "Aq" in a font; its baseline (ascent less one) through baseline.
int32_t LineHeight(int32_t font, int32_t* baseline = nullptr)
{
    int32_t w = 0, h = 0, b = 0;
    GetAsciiTextExtent(font, "Aq", &w, &h, &b);
    if (baseline != nullptr)
        *baseline = b;
    return h;
}

int32_t TextWidth(int32_t font, const char* text)
{
    int32_t w = 0, h = 0, b = 0;
    GetAsciiTextExtent(font, text, &w, &h, &b);
    return w;
}

const char* CircleLabel(int32_t page) { return page >= 1 && page <= 8 ? kCircleLabels[page - 1] : "Bad Circle"; }

bool Within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
bool InArt(int32_t x, int32_t y, int32_t left, int32_t top, int32_t art)
{
    const Size s = ArtSize(art);
    return x >= left && x < left + s.w && y >= top && y < top + s.h;
}

// The page a page number is the left page of (pages of a spread start odd).
uint16_t OddPage(int32_t page) { return static_cast<uint16_t>(page % 2 == 0 ? page - 1 : page); }

struct Canvas {
    uint16_t* pixels;
    int32_t pitch;
    int32_t height;
    ScreenRect whole;

    void Art(int32_t art, int32_t x, int32_t y, SpanCallback span = SpanCopyOpaque) const
    {
        DrawGump(span, art, x, y, pixels, pitch, height);
    }
    void Text(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text) const
    {
        DrawAsciiText(x, y, font, hue, text, pixels, pitch, whole);
    }
    // The page's box held to the picture: a book whose art is missing or smaller than the
    // pages has a picture smaller than the boxes its lists are cut to.
    void Cut(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, const ScreenRect& clip) const
    {
        const ScreenRect inside{std::max(clip.left, whole.left), std::max(clip.top, whole.top),
                                std::min(clip.right, whole.right), std::min(clip.bottom, whole.bottom)};
        DrawAsciiTextEllipsis(x, y, font, hue, text, pixels, pitch, inside);
    }
    int32_t Wrapped(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, int32_t width,
                    int32_t lineHeight) const
    {
        return DrawAsciiTextWrapped(x, y, font, hue, text, width, pixels, pitch, whole, 0, lineHeight, false);
    }
    // The separator art repeated from x to right, the last copy cut there.
    void Separator(int32_t x, int32_t y, int32_t right) const
    {
        const Size s = ArtSize(kSeparatorArt);
        if (s.w <= 0)
            return;
        const ScreenRect clip{x, y, right, y + s.h};
        for (; x < right; x += s.w)
            DrawGumpClipped(SpanCopyOpaque, kSeparatorArt, clip, x, y, pixels, pitch, height);
    }
};

int32_t SpellArtOfType(int32_t type, int32_t which)
{
    // which: 0 background, 1 minimised, 2 icon box.
    switch (type) {
    case 2: return which == 0 ? 11008 : which == 1 ? 11011 : 2240;
    case 3: return which == 0 ? 11009 : which == 1 ? 11012 : 2240;
    case 5: return which == 0 ? 11015 : which == 1 ? 11017 : 0x5400;
    case 6: return which == 0 ? 11014 : which == 1 ? 11016 : 0x5300;
    default: return which == 0 ? 2220 : which == 1 ? 2234 : 2240;
    }
}

bool ListHolds(const SpellbookItem* item, int32_t spell)
{
    if (item == nullptr)
        return false;
    for (int32_t i = 0; i < item->GetSpellCount(); ++i)
        if (item->GetSpell(i) == spell)
            return true;
    return false;
}

// Shared between the two books: the open book image, the minimised picture and the minimise
// button, the book centred in the game area for x == -1.
void SetUpBookImages(BookGump* book, int32_t x, int32_t y, int32_t background, int32_t minimised)
{
    const Size open = ArtSize(background);
    const Size small = ArtSize(minimised);
    book->m_width = std::max(open.w, 0);
    book->m_height = std::max(open.h, 0) + 20;
    book->m_stride = (book->m_width + 7) & ~7;
    if (x == -1) {
        x = GetGameAreaHalfWidth() - book->m_width / 2;
        y = GetGameAreaHalfHeight() - book->m_height / 2;
    }
    book->m_x = book->m_restoredX = x;
    book->m_y = book->m_restoredY = y;
    // Every compose of the spread clears the whole picture first.
    book->EnsureImageBlock(0, book->m_width, book->m_height, BlockPixels::DrawnOver);
    uint16_t* mini = book->EnsureImageBlock(1, small.w, small.h);
    book->m_minimisedWidth = small.w;
    book->m_minimisedHeight = small.h;
    if (mini != nullptr && small.w > 0 && small.h > 0)
        DrawGump(SpanCopyOpaque, minimised, 0, 0, GumpBlockPixels(mini), book->m_stride, small.h);
    auto* button = new ButtonGump(3, 100, 21, 118, ButtonGump::kClick, 0, [](Gump* parent) { parent->Minimize(); }, 0);
    AttachGump(button, book);
}

// The open book's art as the whole picture's first layer: the art decoded once for the program
// laid in, its clear pixels as 0, and only what it leaves uncovered cleared. Each compose thus
// writes the picture once, without decoding the art again, instead of clearing the picture and
// drawing the art over it; the pixels are those of the art drawn on a cleared picture.
void DrawBookBackground(uint16_t* pixels, int32_t stride, int32_t height, int32_t art)
{
    if (pixels == nullptr || stride <= 0 || height <= 0)
        return;
    const KeptArt& decoded = LayKeptDecodedArt(art, pixels, stride, stride, height);
    const int32_t covered = std::clamp(decoded.width, 0, stride);
    const int32_t rows = std::clamp(decoded.height, 0, height);
    if (covered < stride)
        for (int32_t y = 0; y < rows; ++y)
            FillPixels(pixels + static_cast<size_t>(y) * stride + covered, static_cast<size_t>(stride - covered), uint16_t{0});
    FillPixels(pixels + static_cast<size_t>(rows) * stride, static_cast<size_t>(height - rows) * stride, uint16_t{0});
}

bool HitCurrentImage(Gump* gump, int32_t x, int32_t y)
{
    if (gump->m_minimised == 0)
        gump->ComposeIfPending();
    const uint16_t* block = gump->ImageBlock(gump->m_minimised != 0 ? 1 : 0);
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    const int32_t stride = std::max(gump->m_stride, GumpBlockWidth(block));
    return GumpBlockPixels(block)[static_cast<size_t>(y) * stride + x] != 0;
}

// The press of either book: front, press point, a first or second press.
void Press(Gump* book, WindowPress& press, int32_t x, int32_t y)
{
    book->BringToFront(0);
    book->m_pressX = x;
    book->m_pressY = y;
    press.Press();
}

// The tick: true when a single click is due now (at the press point).
bool SingleClickDue(WindowPress& press) { return press.Tick() && press.held == 0; }

// The release: true when it ends a double click.
bool ReleaseEndsDoubleClick(WindowPress& press)
{
    SetCaptureGump(nullptr);
    return press.Release() == PressEnd::DoubleClick;
}

// The icon pulled out of a book at a book-local point: the last top-level icon that matches is
// reused, else a new one is made there; it follows the cursor from now on.
template <class Icon, class Matches, class Make>
void PullOutIcon(Gump* book, int32_t x, int32_t y, Matches matches, Make make)
{
    GumpToScreen(book, x, y);
    Icon* found = nullptr;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* icon = GumpCast<Icon>(g); icon != nullptr && matches(icon))
            found = icon;
    if (found != nullptr) {
        found->BringToFront(0);
    } else {
        found = make(x - 20, y - 20);
        AttachGump(found, nullptr);
    }
    found->FollowCursor();
}

} // namespace

// --- SpellbookGump ------------------------------------------------------------------------

SpellbookGump::SpellbookGump(int32_t x, int32_t y, SpellbookItem* item)
{
    m_debugName = "spellbook gump";
    SetOwner(item);
    if (item != nullptr && item->IsContainer()) {
        m_ownerSerial = item->Serial();
        item->m_containerGump = this;
    }
    m_bookType = item != nullptr ? SpellbookTypeOfGraphic(item->m_graphic) : 0;
    m_indexPages = static_cast<uint16_t>(GetSpellbookIndexPageCount(m_bookType));
    m_backgroundArt = SpellArtOfType(m_bookType, 0);
    m_minimisedArt = SpellArtOfType(m_bookType, 1);
    m_iconBoxArt = SpellArtOfType(m_bookType, 2);
    m_artId = -1;
    m_currentPage = 1;
    if (ListHolds(item, GetLastSpell()))
        m_currentPage = OddPage(GetSpellPageNumber(GetLastSpell()));
    SetUpBookImages(this, x, y, m_backgroundArt, m_minimisedArt);
    RedrawPages();
    PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
}

SpellbookGump::~SpellbookGump() { PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0); }

SpellbookItem* SpellbookGump::Item() const
{
    return m_owner != nullptr && IsValidObject(m_owner) && m_owner->IsSpellbook() ? static_cast<SpellbookItem*>(m_owner)
                                                                                  : nullptr;
}

int32_t SpellbookGump::BookType() const
{
    const SpellbookItem* item = Item();
    return item != nullptr ? SpellbookTypeOfGraphic(item->m_graphic) : 0;
}

void SpellbookGump::TurnToSpellPage()
{
    if (ListHolds(Item(), GetLastSpell()))
        m_currentPage = OddPage(GetSpellPageNumber(GetLastSpell()));
}

bool SpellbookGump::HitTest(int32_t x, int32_t y) { return HitCurrentImage(this, x, y); }

void SpellbookGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    Press(this, m_click, x, y);
    m_pressedSpell = SpellAt(x, y, true);
}

void SpellbookGump::OnMouseTick()
{
    if (SingleClickDue(m_click))
        OnClick(m_pressX, m_pressY);
}

void SpellbookGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    if (ReleaseEndsDoubleClick(m_click))
        OnDoubleClick(x, y);
}

void SpellbookGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_click.held == 0)
        return;
    if (m_pressedSpell == -1) {
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
        return;
    }
    if (std::abs(x - m_pressX) < kDragThreshold && std::abs(y - m_pressY) < kDragThreshold)
        return;
    const int32_t spell = m_pressedSpell;
    PullOutIcon<SpellIconGump>(
        this, x, y, [spell](SpellIconGump* icon) { return icon->m_spell == spell; },
        [spell](int32_t ix, int32_t iy) { return new SpellIconGump(ix, iy, spell); });
    m_click.held = 0;
    m_click.clickState = 0;
}

WString* SpellbookGump::GetTooltipText(WString& out, int32_t x, int32_t y)
{
    const int32_t spell = SpellAt(x, y, true);
    if (spell > 0) {
        const WString* text = GetGumpText(GetSpellTooltipNumber(spell));
        if (text != nullptr)
            out = *text;
        else
            out.AssignWide(u"");
        return &out;
    }
    return Gump::GetTooltipText(out, x, y);
}

bool SpellbookGump::OnPreviousCorner(int32_t x, int32_t y) const { return InArt(x, y, 50, 8, kPreviousCornerArt); }
bool SpellbookGump::OnNextCorner(int32_t x, int32_t y) const { return InArt(x, y, 321, 8, kNextCornerArt); }

void SpellbookGump::OnClick(int32_t x, int32_t y)
{
    if (m_bookType == 1) {
        const Size tab = ArtSize(kFirstTabArt);
        int32_t circle = 0;
        if (y >= kTabTop && y < kTabTop + tab.h)
            for (int32_t i = 0; i < 8; ++i)
                if (x >= kTabLefts[i] && x < kTabLefts[i] + tab.w)
                    circle = i + 1;
        if (circle != 0) {
            m_currentPage = OddPage(circle);
            RedrawPages();
            return;
        }
    }
    if (OnPreviousCorner(x, y)) {
        PreviousSpread();
        return;
    }
    if (OnNextCorner(x, y)) {
        NextSpread();
        return;
    }
    if (m_currentPage <= m_indexPages) {
        const int32_t entry = IndexEntryAt(x, y);
        if (entry >= 0) {
            m_currentPage = OddPage(m_indexPages + 1 + entry);
            RedrawPages();
        }
    }
}

void SpellbookGump::OnDoubleClick(int32_t x, int32_t y)
{
    if (m_minimised != 0) {
        Restore();
        return;
    }
    if (OnPreviousCorner(x, y) && m_currentPage > 1) {
        m_currentPage = 1;
        RedrawPages();
        PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
    } else if (OnNextCorner(x, y)) {
        m_currentPage = OddPage(m_pageCount);
        RedrawPages();
        PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
    } else if (const int32_t spell = SpellAt(x, y, false); spell > 0) {
        SendCastSpell(spell, 0, 1);
        Minimize();
        RedrawPages();
    }
}

int32_t SpellbookGump::IndexEntryAt(int32_t x, int32_t y) const
{
    if (m_currentPage < 1 || m_currentPage > m_indexPages || y < 10 || y > 194)
        return -1;
    int32_t page = 0;
    if (Within(x, 56, 195))
        page = m_currentPage;
    else if (Within(x, 223, 352))
        page = m_currentPage + 1;
    else
        return -1;
    // Without a line height no row can be found.
    const int32_t line = LineHeight(9);
    if (line <= 0)
        return -1;
    const int32_t row = (y - 48) / line;
    if (row < 0)
        return -1;
    const SpellbookItem* item = Item();
    if (item == nullptr)
        return -1;
    int32_t seen = 0;
    for (int32_t i = 0; i < item->GetSpellCount(); ++i) {
        if (GetSpellPageNumber(item->GetSpell(i)) != page)
            continue;
        if (seen++ == row)
            return i;
    }
    return -1;
}

int32_t SpellbookGump::SpellAt(int32_t x, int32_t y, bool spellPagesOnly) const
{
    const SpellbookItem* item = Item();
    if (item == nullptr)
        return -1;
    if (m_currentPage <= m_indexPages) {
        if (spellPagesOnly)
            return -1;
        const int32_t entry = IndexEntryAt(x, y);
        return entry >= 0 ? item->GetSpell(entry) : -1;
    }
    const Size box = ArtSize(m_iconBoxArt);
    if (!Within(y, 40, 40 + box.h))
        return -1;
    if (Within(x, 56, 56 + box.w))
        return item->GetSpell(m_currentPage - m_indexPages - 1);
    if (Within(x, 223, 223 + box.w))
        return item->GetSpell(m_currentPage - m_indexPages);
    return -1;
}

void SpellbookGump::RedrawPages()
{
    if (ImageBlock(0) == nullptr)
        return;
    // The page count answers the turns before the spread is drawn.
    const SpellbookItem* item = Item();
    m_spellCount = static_cast<uint16_t>(item != nullptr ? item->GetSpellCount() : 0);
    m_pageCount = static_cast<uint16_t>(m_spellCount + m_indexPages);
    ComposeLater();
}

void SpellbookGump::Compose()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    DrawBookBackground(pixels, m_stride, m_height, m_backgroundArt);
    const Canvas c{pixels, m_stride, m_height, ScreenRect{0, 0, m_width, m_height}};
    if (m_currentPage > 1)
        c.Art(kPreviousCornerArt, 50, 8);
    if (m_currentPage + 1 < m_pageCount)
        c.Art(kNextCornerArt, 321, 8);
    if (m_bookType == 1)
        for (int32_t i = 0; i < 8; ++i)
            c.Art(kFirstTabArt + i, kTabLefts[i], kTabTop);
    if (m_currentPage <= m_indexPages) {
        DrawIndexSpread(pixels);
        return;
    }
    DrawSpellPage(pixels, m_currentPage - m_indexPages - 1, true);
    if (m_currentPage + 1 <= m_pageCount)
        DrawSpellPage(pixels, m_currentPage - m_indexPages, false);
}

void SpellbookGump::DrawIndexSpread(uint16_t* pixels)
{
    const Canvas c{pixels, m_stride, m_height, ScreenRect{0, 0, m_width, m_height}};
    int32_t ascent = 0;
    LineHeight(7, &ascent);
    const int32_t line = LineHeight(9);
    const SpellbookItem* item = Item();
    const int32_t last = GetLastSpell();

    auto list = [&](int32_t page, int32_t x, const ScreenRect& clip, bool left) {
        if (item == nullptr)
            return;
        int32_t y = 46;
        for (int32_t i = 0; i < item->GetSpellCount(); ++i) {
            const int32_t spell = item->GetSpell(i);
            if (GetSpellPageNumber(spell) != page)
                continue;
            c.Cut(x, ascent + y, 9, kListHue, GetSpellName(spell), clip);
            if (spell == last) {
                if (left) {
                    c.Art(kBookmarkLeftTop, 184, 2);
                    c.Art(kBookmarkLeftRow, 184, y + 6);
                } else {
                    c.Art(kBookmarkRightRow, 203, y + 6);
                }
            }
            y += line;
        }
    };

    c.Text(100, ascent + 10, 6, 0, "INDEX");
    if (m_bookType == 1)
        c.Text(56, ascent + 30, 6, 0, CircleLabel(m_currentPage));
    list(m_currentPage, 56, kLeftPage, true);
    if (m_bookType == 3) {
        const int32_t tithing = IsValidObject(ThePlayer) ? ThePlayer->m_tithingPoints : 0;
        c.Text(56, 170, 6, 0, "Tithing Points");
        c.Text(56, line + 172, 6, 0, ("Available: " + std::to_string(tithing)).c_str());
    }
    c.Text(267, ascent + 10, 6, 0, "INDEX");
    if (item != nullptr && item->GetSpellCount() > 0 && GetSpellPageNumber(last) == m_currentPage + 1 &&
        last >= item->GetSpell(0) && last <= item->GetSpell(item->GetSpellCount() - 1))
        c.Art(kBookmarkRightTop, 203, 3);
    if (m_bookType == 1)
        c.Text(223, ascent + 30, 6, 0, CircleLabel(m_currentPage + 1));
    list(m_currentPage + 1, 223, kRightPage, false);
}

void SpellbookGump::DrawSpellPage(uint16_t* pixels, int32_t position, bool left)
{
    const SpellbookItem* item = Item();
    if (item == nullptr || position < 0 || position >= item->GetSpellCount())
        return;
    const int32_t spell = item->GetSpell(position);
    if (spell < 1)
        return;
    const Canvas c{pixels, m_stride, m_height, ScreenRect{0, 0, m_width, m_height}};
    const ScreenRect& page = left ? kLeftPage : kRightPage;
    const int32_t p = left ? 56 : 223;
    const Size box = ArtSize(m_iconBoxArt);
    int32_t ascent = 0;
    LineHeight(7, &ascent);

    if (spell == GetLastSpell()) {
        if (left) {
            c.Art(kBookmarkLeftTop, 184, 2);
            c.Art(kBookmarkLeftRow, 184, 40);
        } else {
            c.Art(kBookmarkRightTop, 200, 3);
            c.Art(kBookmarkRightRow, 203, 40);
        }
    }

    const char* circle = CircleLabel(GetSpellPageNumber(spell));
    const int32_t w = TextWidth(9, circle);
    int32_t labelX = 0;
    if (left) {
        labelX = std::max((139 - w) / 2 + 56, ArtSize(kPreviousCornerArt).w + 50);
    } else {
        labelX = (129 - w) / 2 + 223;
        if (labelX + w > 321)
            labelX = 321 - w;
        labelX = std::max(labelX, 223);
    }
    const int32_t textX = p + box.w + 6;
    const int32_t textWidth = (left ? 133 : 123) - box.w;
    if (m_bookType == 1) {
        c.Cut(labelX, ascent + 10, 6, 0, circle, page);
        const int32_t nameHeight = c.Wrapped(textX, 34, 6, 0, GetSpellName(spell), textWidth, 14);
        c.Wrapped(textX, 38 + nameHeight, 8, kListHue, GetSpellRunes(spell), textWidth, 0);
    } else {
        if (left)
            c.Wrapped(labelX, 6, 6, 0, GetSpellName(spell), 195 - labelX, 14);
        else
            c.Wrapped(223, 6, 6, 0, GetSpellName(spell), 109, 14);
        c.Wrapped(textX, 38, 6, kListHue, GetSpellWords(spell), textWidth, 14);
    }

    if (IsSpellToggled(spell)) {
        CurrentHue = kToggledHue;
        c.Art(GetSpellPageIconArt(spell), p, 40, SpanHue);
    } else {
        c.Art(GetSpellPageIconArt(spell), p, 40, SpanCopy);
    }

    if (m_bookType == 3)
        c.Text(p, 164, 6, 0, ("Tithing Cost:  " + std::to_string(GetSpellTithingCost(spell))).c_str());
    if (m_bookType == 1 || m_bookType == 2) {
        c.Separator(p, box.h + 44, left ? 185 : 352);
        c.Text(p, ascent + box.h + 48, 6, 0, "Reagents:");
        std::string reagents = GetSpellReagents(spell);
        int32_t k = 0;
        for (size_t start = 0; start <= reagents.size();) {
            size_t end = reagents.find('\n', start);
            if (end == std::string::npos)
                end = reagents.size();
            std::string one = reagents.substr(start, end - start);
            if (!one.empty() && one[0] == ' ')
                one.erase(0, 1);
            if (!one.empty())
                c.Text(p, ascent + box.h + 64 + 14 * k++, 9, kListHue, one.c_str());
            start = end + 1;
        }
    }
    if (m_bookType != 1) {
        c.Text(p, 178, 6, 0, ("Mana Cost:  " + std::to_string(GetSpellManaCost(spell))).c_str());
        c.Text(p, 192, 6, 0, ("Min. Skill:  " + std::to_string(GetSpellMinSkill(spell))).c_str());
    }
}

// --- The factory's entry and the world's notices.

void OpenSpellbookGump(ContainerItem* book)
{
    // Only a spellbook item has a spellbook window: another container is read as none.
    if (book == nullptr || !book->IsSpellbook())
        return;
    if (auto* open = GumpCast<SpellbookGump>(book->m_containerGump); open != nullptr && IsValidObject(open)) {
        open->RedrawPages();
        return;
    }
    auto* gump = new SpellbookGump(-1, -1, static_cast<SpellbookItem*>(book));
    AttachGump(gump, nullptr);
}

int32_t GetSpellbookGumpType(Gump* spellbook)
{
    auto* book = GumpCast<SpellbookGump>(spellbook);
    return book != nullptr ? book->BookType() : 0;
}

// --- CombatAbilityBookGump ----------------------------------------------------------------

namespace {

constexpr int32_t kCombatBackgroundArt = 11010;
constexpr int32_t kCombatMinimisedArt = 11013;
constexpr ScreenRect kCombatLeftPage{56, 5, 199, 199};
constexpr ScreenRect kCombatRightPage{218, 5, 361, 199};

Size AbilityIconSize() { return ArtSize(GetAbilityIconGump(1)); }

// A weapon's shown name: its tiledata name ("bare hands" for none), each word capitalised.
std::string WeaponName(int32_t graphic)
{
    WString text;
    if (graphic == 0) {
        text.AssignAscii("bare hands");
    } else {
        const TiledataItemRecord& tile = GetItemTiledata(graphic);
        text.AssignAscii(std::string(tile.name, strnlen(tile.name, sizeof tile.name)).c_str());
    }
    text.CapitalizeWords();
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(text.GetText()[i] < 0x100 ? text.GetText()[i] : '?'));
    return out;
}

} // namespace

CombatAbilityBookGump::CombatAbilityBookGump(int32_t x, int32_t y)
{
    m_debugName = "combat ability book gump";
    m_currentPage = 1;
    m_pageCount = kPages;
    SetUpBookImages(this, x, y, kCombatBackgroundArt, kCombatMinimisedArt);
    RedrawPages();
    PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
    AttachGump(this, nullptr);
}

bool CombatAbilityBookGump::HitTest(int32_t x, int32_t y) { return HitCurrentImage(this, x, y); }

int32_t CombatAbilityBookGump::IconAt(int32_t x, int32_t y) const
{
    if (m_currentPage > kIndexPages)
        return 0;
    const Size icon = AbilityIconSize();
    if (!Within(x, 218, 218 + icon.w))
        return 0;
    if (Within(y, 105, 105 + icon.h))
        return 1;
    if (Within(y, 150, 150 + icon.h))
        return 2;
    return 0;
}

void CombatAbilityBookGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    Press(this, m_click, x, y);
    m_pressedIcon = IconAt(x, y);
}

void CombatAbilityBookGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    if (ReleaseEndsDoubleClick(m_click))
        OnDoubleClick(x, y);
}

void CombatAbilityBookGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_click.held == 0)
        return;
    if (m_pressedIcon == 0) {
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
        return;
    }
    if (std::abs(x - m_pressX) < kDragThreshold && std::abs(y - m_pressY) < kDragThreshold)
        return;
    const int32_t which = m_pressedIcon;
    PullOutIcon<AbilityIconGump>(
        this, x, y, [which](AbilityIconGump* icon) { return icon->m_which == which; },
        [which](int32_t ix, int32_t iy) { return new AbilityIconGump(ix, iy, which); });
    m_click.held = 0;
    m_click.clickState = 0;
}

void CombatAbilityBookGump::OnMouseTick()
{
    if (SingleClickDue(m_click))
        OnClick(m_pressX, m_pressY);
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    ScreenToGump(this, x, y);
    m_tooltipTextId = -1;
    const Size icon = AbilityIconSize();
    if (m_currentPage > kIndexPages) {
        const int32_t ability = (m_currentPage - 4) / 2 + 1;
        if (Within(x, 56, 56 + icon.w) && Within(y, 35, 35 + icon.h))
            m_tooltipTextId = GetAbilityTooltipNumber(ability);
    } else if (const int32_t which = IconAt(x, y); which != 0) {
        m_tooltipTextId = GetAbilityNameNumber(which == 1 ? GetPrimaryAbility() : GetSecondaryAbility());
    }
}

bool CombatAbilityBookGump::OnPreviousCorner(int32_t x, int32_t y) const
{
    return InArt(x, y, 50, 8, kPreviousCornerArt);
}
bool CombatAbilityBookGump::OnNextCorner(int32_t x, int32_t y) const { return InArt(x, y, 321, 8, kNextCornerArt); }

void CombatAbilityBookGump::OnClick(int32_t x, int32_t y)
{
    if (OnPreviousCorner(x, y)) {
        PreviousSpread();
    } else if (OnNextCorner(x, y)) {
        NextSpread();
    } else if (m_currentPage <= kIndexPages) {
        const int32_t ability = IndexEntryAt(x, y);
        if (ability >= 1) {
            m_currentPage = static_cast<uint16_t>(2 * ability + 3);
            RedrawPages();
        }
    }
}

void CombatAbilityBookGump::OnDoubleClick(int32_t x, int32_t y)
{
    if (m_minimised != 0) {
        Restore();
        return;
    }
    if (OnPreviousCorner(x, y) && m_currentPage > 1) {
        m_currentPage = 1;
        RedrawPages();
        PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
    } else if (OnNextCorner(x, y)) {
        m_currentPage = kPages - 1;
        RedrawPages();
        PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
    } else if (const int32_t which = IconAt(x, y); which != 0) {
        SelectAbility(which == 1 ? GetPrimaryAbility() : GetSecondaryAbility());
    }
}

int32_t CombatAbilityBookGump::IndexEntryAt(int32_t x, int32_t y) const
{
    if (m_currentPage < 1 || m_currentPage > kIndexPages || y < 5 || y > 199)
        return -1;
    const int32_t line = LineHeight(9);
    if (line <= 0)
        return -1;
    const int32_t row = (y - 43) / line;
    int32_t index = 0;
    if (Within(x, 56, 199) && row >= 0 && row <= 8)
        index = row;
    else if (Within(x, 218, 361) && row >= 0 && row <= 3)
        index = row + 9;
    else
        return -1;
    const int32_t ability = index + 13 * ((m_currentPage - 1) / 2) + 1;
    return ability >= 1 && ability <= 23 ? ability : -1;
}

void CombatAbilityBookGump::RedrawPages() { ComposeLater(); }

void CombatAbilityBookGump::Compose()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    DrawBookBackground(pixels, m_stride, m_height, kCombatBackgroundArt);
    const Canvas c{pixels, m_stride, m_height, ScreenRect{0, 0, m_width, m_height}};
    int32_t ascent = 0;
    const int32_t line = LineHeight(9, &ascent);
    const Size icon = AbilityIconSize();
    if (m_currentPage > 1)
        c.Art(kPreviousCornerArt, 50, 8);
    if (m_currentPage + 1 < kPages)
        c.Art(kNextCornerArt, 321, 8);

    if (m_currentPage <= kIndexPages) {
        const int32_t first = 13 * ((m_currentPage - 1) / 2);
        c.Text(100, ascent + 10, 6, 0, "INDEX");
        for (int32_t i = 0, y = 41; i < 9 && first + i + 1 <= 23; ++i, y += line)
            c.Cut(56, ascent + y, 9, kListHue, GetAbilityName(first + i + 1), kCombatLeftPage);
        c.Text(262, ascent + 10, 6, 0, "INDEX");
        for (int32_t i = 9, y = 41; i < 13 && first + i + 1 <= 23; ++i, y += line)
            c.Cut(218, ascent + y, 9, kListHue, GetAbilityName(first + i + 1), kCombatRightPage);
        c.Art(GetPrimaryAbilityIcon(), 218, 105, SpanCopy);
        c.Wrapped(icon.w + 224, 105, 6, 0, "Primary Ability Icon", 137 - icon.w, 14);
        c.Art(GetSecondaryAbilityIcon(), 218, 150, SpanCopy);
        c.Wrapped(icon.w + 224, 150, 6, 0, "Secondary Ability Icon", 137 - icon.w, 14);
        return;
    }

    const int32_t ability = (m_currentPage - 4) / 2 + 1;
    c.Wrapped(icon.w + 62, 29, 6, 0, GetAbilityName(ability), 137 - icon.w, 14);
    c.Art(GetAbilityIconGump(ability), 56, 35, SpanCopy);
    c.Separator(56, icon.h + 39, 189);
    // The lists hold both facings of most weapons (two graphics, one name): a weapon is listed once.
    std::vector<std::string> weapons;
    for (uint16_t graphic : GetAbilityWeapons(ability))
        if (std::string name = WeaponName(graphic); std::find(weapons.begin(), weapons.end(), name) == weapons.end())
            weapons.push_back(std::move(name));
    for (size_t i = 1; i <= weapons.size() && i <= 6; ++i)
        c.Text(56, 85 + static_cast<int32_t>(i) * (line + 2), 9, kListHue, weapons[i - 1].c_str());
    if (m_currentPage + 1 <= kPages)
        for (size_t i = 7; i <= weapons.size(); ++i)
            c.Text(218, 20 + static_cast<int32_t>(i - 6) * (line + 2), 9, kListHue, weapons[i - 1].c_str());
}

// Kind 11010: the one combat ability book, brought forward when it is open.
Gump* OpenCombatBookWindow(const GumpOpenRequest&)
{
    if (Gump* open = FindTopGumpOfKind(GumpKind::CombatAbilityBook)) {
        if (open->m_minimised != 0)
            open->Restore();
        open->BringToFront(0);
        ClampGumpToScreen(open);
        return open;
    }
    return new CombatAbilityBookGump(-1, -1);
}

namespace {

template <class Action>
void ForEachTopGump(Action action)
{
    Gump* saved = SavedNextDeletingGump;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g);) {
        SavedNextDeletingGump = g->m_next;
        action(g);
        g = SavedNextDeletingGump;
    }
    SavedNextDeletingGump = saved;
}

// The open books follow the spell state: a filled spellbook turns to its last spell's page.
class BookSpellState final : public SpellStateObserver {
public:
    void OnSpellbookContent() override
    {
        ForEachTopGump([](Gump* g) {
            if (auto* spellbook = GumpCast<SpellbookGump>(g)) {
                spellbook->TurnToSpellPage();
                spellbook->RedrawPages();
            }
        });
    }
    void OnSpellToggled(int32_t) override
    {
        ForEachTopGump([](Gump* g) {
            if (auto* spellbook = GumpCast<SpellbookGump>(g))
                spellbook->RedrawPages();
        });
    }
    void OnAbilitiesChanged() override
    {
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (auto* book = GumpCast<CombatAbilityBookGump>(g))
                book->RedrawPages();
    }
};

BookSpellState g_bookSpellState;

} // namespace

void ObserveSpellStateInBooks() { AddSpellStateObserver(&g_bookSpellState); }
