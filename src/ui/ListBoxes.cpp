/*
 * Draws and runs the pop-up lists that set the value of an input field. A list is constructed
 * hidden, gets its rows, may be shrunk to fit, and is then painted and given a target and the
 * mouse capture. Pointer moves mark hoveredRow, ticks scroll firstRow, and a button event passes
 * the marked row to ChooseAndClose, which fills the field, deletes the list and tells the field's
 * parent. The framed variant has its own drawing and row lookup, and chooses on the press instead
 * of the release.
 */
#include "ui/ChoiceLists.h"

#include "ui/Cursor.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "ui/TextEntryDraw.h"

#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpComposition.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kInset = 6;
constexpr int32_t kHoverBarArt = 5109;
constexpr int32_t kUpArrowArt = 2435;
constexpr int32_t kDownArrowArt = 2437;
constexpr int32_t kHoveredNameHue = 33;

int32_t Ascent(int32_t font)
{
    int32_t w = 0, h = 0, ascent = 0;
    GetAsciiTextExtent(font, "Aq", &w, &h, &ascent);
    return ascent;
}

} // namespace

// The height starts as the top art plus the bottom art (art + 4) and grows with the rows. A
// shownRows of 0 gives a list that shows every row, unless FitListBoxAbove later turns scrolling
// on.
ListBoxControlGump::ListBoxControlGump(int32_t x, int32_t y, int32_t art, uint16_t rowFont, uint16_t colour,
                                       int32_t shownRows)
    : scrolls(shownRows > 0 ? 1 : 0), visibleRows(shownRows), font(rowFont), textColor(colour)
{
    m_debugName = "ListBoxControl gump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_artId = art;
    GetGumpSize(art, &m_width, &m_height);
    m_height += GumpArtHeight(art + 4);
    m_stride = m_width;
    m_visible = 0;
}

// With 25 rows, 10 visible and firstRow 12, a scrolling list gives min(10, 13) = 10.
int32_t ListBoxControlGump::ShownRows() const
{
    int32_t remaining = std::max(0, rowCount - firstRow);
    return scrolls != 0 ? std::min(visibleRows, remaining) : remaining;
}

// A full list drops the item silently, and a name longer than kListBoxNameSize - 1 bytes is cut
// there.
void AddListBoxItem(ListBoxControlGump* list, int32_t value, const char* name)
{
    if (list == nullptr || list->rowCount >= kMaxListBoxRows)
        return;
    int32_t row = list->rowCount++;
    list->values[row] = value;
    size_t n = name != nullptr ? strnlen(name, kListBoxNameSize - 1) : 0;
    if (n != 0)
        std::memcpy(list->names[row], name, n);
    list->names[row][n] = 0;
    list->m_y = std::max(list->m_y, 0);
    // Rows past the visible count are reached by scrolling, so they add no height.
    if (list->scrolls == 0 || list->rowCount <= list->visibleRows)
        list->m_height += kListBoxRowHeight;
    int32_t width = 0, h = 0, baseline = 0;
    GetAsciiTextExtent(list->font, list->names[row], &width, &h, &baseline);
    // 12 is kInset on both sides. A 120 pixel name in a 100 pixel list makes it 132 wide and moves
    // it 16 left, which keeps its centre in place.
    if (width > list->m_width - 12) {
        int32_t grown = width + 12 - list->m_width;
        list->m_width = width + 12;
        list->m_stride = std::max(list->m_stride, list->m_width);
        list->m_x -= grown / 2;
    }
}

// Call it after the rows are added, because the final height depends on rowCount.
void FitListBoxAbove(ListBoxControlGump* list, int32_t bottom)
{
    if (list == nullptr || list->m_y + list->m_height <= bottom)
        return;
    const int32_t frame = GumpArtHeight(list->m_artId) + GumpArtHeight(list->m_artId + 4);
    // One row of space is held back. With 200 pixels from m_y to bottom, a frame of 40 and rows of
    // 20, this gives (200 - 40 - 20) / 20 = 7; too little space still gives one row.
    const int32_t rows = std::max(1, (bottom - list->m_y - frame - kListBoxRowHeight) / kListBoxRowHeight);
    list->scrolls = 1;
    list->visibleRows = rows;
    list->firstRow = 0;
    list->m_height = frame + std::min(rows, list->rowCount) * kListBoxRowHeight;
}

void ListBoxControlGump::Redraw(int32_t)
{
    // The list grows and widens as rows arrive: the block is made to the current size first.
    PixelBlock block(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    if (block.pixels.empty())
        return;
    int32_t top = GumpArtHeight(m_artId);
    int32_t bottomHeight = GumpArtHeight(m_artId + 4);
    DrawArtInto(block, m_artId, 0, 0);
    int32_t shown = ShownRows();
    // The three strips after the top art repeat, so rows 0, 1, 2 and 3 use art + 1, + 2, + 3 and +
    // 1.
    for (int32_t i = 0; i < shown; ++i)
        DrawTiledGumpRect(0, top + i * kListBoxRowHeight, m_width, kListBoxRowHeight, m_artId + 1 + i % 3, block,
                          false);
    DrawArtInto(block, m_artId + 4, 0, m_height - bottomHeight);
    int32_t middleWidth = GumpArtWidth(m_artId + 1);
    int32_t inset = kInset + (m_width > middleWidth ? (m_width - middleWidth + 1) / 2 : 0);
    // Scrolling can carry the hovered row out of the shown range, where no bar may be drawn.
    if (hoveredRow >= firstRow && hoveredRow < firstRow + shown)
        DarkenGumpBarShape(inset, top + (hoveredRow - firstRow) * kListBoxRowHeight, m_width - 2 * inset,
                           kHoverBarArt, block);
    int32_t ascent = Ascent(font);
    ScreenRect clip{0, 0, m_width - kInset, m_height};
    for (int32_t i = 0; i < shown; ++i)
        DrawAsciiTextEllipsis(kInset, top + kListBoxRowHeight * i + ascent + 1, font, textColor, names[firstRow + i],
                              block.pixels.data(), m_width, clip);
    if (scrolls != 0) {
        if (firstRow > 0)
            DrawArtInto(block, kUpArrowArt, m_width - GumpArtWidth(kUpArrowArt), 0);
        if (firstRow + shown < rowCount)
            DrawArtInto(block, kDownArrowArt, m_width - GumpArtWidth(kDownArrowArt),
                        m_height - GumpArtHeight(kDownArrowArt));
    }
    StoreFieldImage(*this, block);
}

void ListBoxControlGump::OnMouseDrag(int32_t, int32_t y)
{
    int32_t top = GumpArtHeight(m_artId);
    int32_t bottom = m_height - GumpArtHeight(m_artId + 4);
    int32_t row = -1;
    if (y >= top && y < bottom) {
        row = firstRow + (y - top) / kListBoxRowHeight;
        if (row >= rowCount)
            row = -1;
    }
    if (row != hoveredRow) {
        hoveredRow = row;
        Redraw(-1);
    }
}

// Scrolls one row per tick while the pointer is above or below the list, and stops when the first
// or last row is in view.
void ListBoxControlGump::OnMouseTick()
{
    if (scrolls == 0)
        return;
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    ScreenToGump(this, x, y);
    if (y < 0 && firstRow > 0)
        --firstRow;
    else if (y > m_height && firstRow + visibleRows < rowCount)
        ++firstRow;
    else
        return;
    Redraw(-1);
}

// A row of -1 or a target that has gone closes the list and leaves the field alone. With
// onlyWhenDifferent, choosing the value the field already holds also closes without telling the
// parent.
void ListBoxControlGump::ChooseAndClose(int32_t row, bool onlyWhenDifferent)
{
    InputControlGump* field = nullptr;
    if (row >= 0 && row < rowCount && target != nullptr && IsValidObject(target))
        field = GumpCast<InputControlGump>(target);
    if (field != nullptr && (!onlyWhenDifferent || field->value != values[row])) {
        field->value = values[row];
        field->SetText(names[row]);
        field->Redraw();
    } else {
        field = nullptr;
    }
    // The row's value and name are read before this point because they belong to the list. The
    // parent is told last, since its handler may delete the field.
    delete this;
    if (field != nullptr && IsValidObject(field) && field->m_parent != nullptr && IsValidObject(field->m_parent))
        field->m_parent->OnChildChanged(field);
}

void ListBoxControlGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    SetCaptureGump(nullptr);
    // The hovered row follows the pointer only once a tick: a pointer that jumps onto a row and
    // lets go at once would choose the row it left. The row under the release is the choice.
    OnMouseDrag(x, y);
    ChooseAndClose(hoveredRow, false);
}

// --- FramedListBoxControlGump

FramedListBoxControlGump::FramedListBoxControlGump(int32_t x, int32_t y, int32_t frameArt, int32_t width,
                                                   int32_t height, uint16_t rowFont, uint16_t colour,
                                                   int32_t shownRows)
{
    m_debugName = "ListBoxControl gump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_artId = frameArt;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_stride = m_width;
    m_visible = 0;
    visibleRows = shownRows;
    scrolls = shownRows > 0 ? 1 : 0;
    font = rowFont;
    textColor = colour;
}

void FramedListBoxControlGump::Redraw(int32_t)
{
    PixelBlock block(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    if (block.pixels.empty())
        return;
    DrawGumpFrame(m_artId, block, true);
    int32_t ascent = Ascent(font);
    ScreenRect clip{0, 0, m_width, m_height};
    int32_t shown = ShownRows();
    for (int32_t i = 0; i < shown; ++i) {
        int32_t row = firstRow + i;
        DrawAsciiTextEllipsis(0, kListBoxRowHeight * i + ascent + 1, font,
                              row == hoveredRow ? kHoveredNameHue : textColor, names[row], block.pixels.data(),
                              m_width, clip);
    }
    StoreFieldImage(*this, block);
}

void FramedListBoxControlGump::OnMouseDrag(int32_t x, int32_t y)
{
    int32_t row = -1;
    // A pointer below the last row still counts as that row: with 3 rows, a press anywhere lower
    // in the frame gives row 2.
    if (x >= 0 && x < m_width && y >= 0 && y < m_height && rowCount > 0)
        row = std::min(firstRow + y / kListBoxRowHeight, rowCount - 1);
    if (row != hoveredRow) {
        hoveredRow = row;
        Redraw(-1);
    }
}

void FramedListBoxControlGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    SetCaptureGump(nullptr);
    // The row under the press, not the one the last tick's hover marked.
    OnMouseDrag(x, y);
    ChooseAndClose(hoveredRow, true);
}
