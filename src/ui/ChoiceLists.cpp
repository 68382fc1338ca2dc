/*
 * Stores, draws and handles the pointer for row lists, either framed with scroll arrows or as a
 * plain panel. A press records its point and arms a tick counter; the mouse ticks that follow turn
 * that point into a row, which goes to a target field or to a virtual callback. Drawing composes
 * the whole list into a pixel block and stores it as the gump's image, so changed rows, marks or
 * scroll positions show only after a rebuild. Calls into other gumps may destroy the list, so
 * validity is tested again before members are used after them.
 */
#include "ui/ChoiceLists.h"

#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "ui/TextEntryDraw.h"

#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpComposition.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>

namespace {

// Art and x position are paired by index with markedValues, so the three marks can stand side by
// side before one row.
constexpr int32_t kServerMarkArts[3] = {2360, 2361, 2362};
constexpr int32_t kServerMarkX[3] = {26, 40, 54};

// Keeps one byte for the terminator: a text of 100 characters leaves 79 and a zero at index 79.
// Null gives an empty text, and the copy is skipped then because memcpy must not be given a null
// source.
void CopyCut(char (&out)[kChoiceCaptionSize], const char* text)
{
    size_t n = text != nullptr ? strnlen(text, kChoiceCaptionSize - 1) : 0;
    if (n != 0)
        std::memcpy(out, text, n);
    out[n] = 0;
}

int32_t ArtHeight(int32_t art)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    return h;
}

} // namespace

// --- Shared rows

ChoiceRowsGump::~ChoiceRowsGump() = default;

// Appends to the parallel row arrays without redrawing; the caller rebuilds once its rows are in.
bool ChoiceRowsGump::AddChoice(int32_t value, const char* caption, uint16_t colour, const char* second,
                               const char* third)
{
    if (rowCount < 0 || rowCount >= kMaxChoiceRows)
        return false;
    values[rowCount] = value;
    colours[rowCount] = colour;
    CopyCut(captions[rowCount], caption);
    CopyCut(secondColumn[rowCount], second);
    CopyCut(thirdColumn[rowCount], third);
    // The wide caption is emptied, so a list that shows wide captions must fill it after this
    // call.
    wideCaptions[rowCount][0] = 0;
    ++rowCount;
    return true;
}

// Empties texts and count only. Values, colours and the first row keep their old contents, and
// nothing is redrawn.
void ChoiceRowsGump::Clear()
{
    for (int32_t row = 0; row < kMaxChoiceRows; ++row) {
        captions[row][0] = 0;
        wideCaptions[row][0] = 0;
        secondColumn[row][0] = 0;
        thirdColumn[row][0] = 0;
    }
    // Emptied rows that still count would be shown blank and push new rows down.
    rowCount = 0;
}

int32_t ChoiceRowsGump::RowHeight() const
{
    int32_t w = 0, h = 0, baseline = 0;
    GetAsciiTextExtent(rowFont, "Aq", &w, &h, &baseline);
    // A missing font measures nothing; rows still need a height to divide by.
    return std::max(h, 1);
}

// Records the press for TickChoice. A press while clickState is 1 counts as the second of a double
// click; any other starts a new first click and its time.
void ChoiceRowsGump::PressAt(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    pressed = 1;
    // Starting at 1 lets the first tick reach 2 and choose; starting at 0 would delay the choice
    // by a tick.
    selectTicks = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetTickCount();
    }
}

// Returns false when a choice is due and true when there is nothing to do. While the button is
// held, the counter runs 1 to 2 (choose), 0 to 1 (wait), 1 to 2 (choose), so the choice repeats
// every second tick.
bool ChoiceRowsGump::TickChoice()
{
    // A first click older than the double-click time expires; if the button is still down it
    // becomes a long press.
    if (clickState == 1 && platform::GetTickCount() - firstClickTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (pressed != 0)
            longPress = 1;
    }
    if (pressed == 0)
        return true;
    if (++selectTicks < 2)
        return true;
    selectTicks = 0;
    return false;
}

// After a short first click clickState stays 1, so a second press can still complete a double
// click. A long press or a completed double click resets it.
void ChoiceRowsGump::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    if (longPress != 0) {
        longPress = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
    }
    SetCaptureGump(nullptr);
}

// Maps the thumb to a row in proportion: 40 rows at position 50 of 200 give row 10. Position 200
// would give 40 and is clamped to 39. The 64-bit product cannot overflow.
void ChoiceRowsGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    // A track no longer than its thumb has no range: the list stays at its top.
    if (range <= 0 || rowCount <= 0)
        firstRow = 0;
    else
        firstRow = std::clamp(static_cast<int32_t>(int64_t{rowCount} * position / range), 0, rowCount - 1);
    Rebuild();
}

// The right edge is outside the list but the bottom line is inside. With listTop 10, row height 14
// and firstRow 3, y 40 gives 3 + 30 / 14 = 5. Space below the last row gives -1.
int32_t ChoiceRowsGump::RowAt(int32_t x, int32_t y, int32_t right) const
{
    if (x < listLeft || x >= right || y < listTop || y > listBottom)
        return -1;
    // The bounds test above keeps the offset from being negative; division rounds toward zero, so
    // a point just above the list would otherwise hit the first row.
    int32_t row = firstRow + (y - listTop) / RowHeight();
    return row >= 0 && row < rowCount ? row : -1;
}

// Fails when the target is unset, no longer valid or not an input control. The row is not checked
// here, so it must come from RowAt. The listener is not told; the callers do that themselves.
bool ChoiceRowsGump::WriteTarget(int32_t row)
{
    if (target == nullptr || !IsValidObject(target))
        return false;
    auto* field = GumpCast<InputControlGump>(target);
    if (field == nullptr)
        return false;
    field->value = values[row];
    field->SetText(captions[row]);
    field->Redraw();
    return true;
}

// Paints from firstRow down until the rows or the list's height run out; a last row that only
// partly fits is clipped.
void ChoiceRowsGump::DrawRows(PixelBlock& block, bool server, int32_t hoverColour, bool allHovered)
{
    int32_t rowHeight = RowHeight();
    int32_t w = 0, h = 0, ascent = 0;
    GetAsciiTextExtent(rowFont, "Aq", &w, &h, &ascent);
    // One is added to the bottom because listBottom itself belongs to the list, as in RowAt.
    // Limiting the rectangle to the block keeps drawing inside its pixels.
    ScreenRect listClip{std::max(listLeft, 0), std::max(listTop, 0), std::min<int32_t>(listRight, block.width),
                        std::min<int32_t>(listBottom + 1, block.height)};
    uint16_t* pixels = block.pixels.data();
    for (int32_t row = std::max(firstRow, 0), y = listTop; row < rowCount && y <= listBottom; ++row, y += rowHeight) {
        for (int32_t m = 0; m < 3; ++m) {
            // -1 means an unused mark, so a row whose value is -1 is never marked.
            if (values[row] == markedValues[m] && markedValues[m] != -1)
                DrawGumpClipped(SpanCopyOpaque, kServerMarkArts[m], listClip, kServerMarkX[m], y + 10, pixels,
                                block.width, block.height);
        }
        bool hovered = allHovered || row == hoveredRow;
        // Hovering overrides the row's own colour, and a row colour of 0 means the default field
        // hue.
        int32_t colour = hovered ? hoverColour : (colours[row] != 0 ? colours[row] : kFieldTextHue);
        if (useWideCaptions != 0)
            DrawAsciiTextWide(listLeft, y + ascent, rowFont, colour, wideCaptions[row], pixels, block.width, listClip);
        else
            DrawAsciiTextEllipsis(listLeft, y + ascent, rowFont, colour, captions[row], pixels, block.width,
                                  listClip);
        if (!server)
            continue;
        // The cast holds only for a ScrollChoiceGump, so no other list may pass server as true;
        // the panel passes false.
        auto* self = static_cast<ScrollChoiceGump*>(this);
        const int32_t* rects[2] = {self->secondRect, self->thirdRect};
        const char* texts[2] = {secondColumn[row], thirdColumn[row]};
        for (int32_t c = 0; c < 2; ++c) {
            // Each extra column is cut to its own rectangle, so a long text ends in an ellipsis
            // instead of running into the next column.
            ScreenRect clip{rects[c][0], rects[c][1], std::min<int32_t>(rects[c][2], block.width),
                            std::min<int32_t>(rects[c][3] + 1, block.height)};
            DrawAsciiTextEllipsis(clip.left, y + ascent, rowFont, colour, texts[c], pixels, block.width, clip);
        }
    }
}

// --- ScrollChoiceGump

ScrollChoiceGump::ScrollChoiceGump() { m_debugName = "scrollchoice gump"; }

ScrollChoiceGump::ScrollChoiceGump(Gump* listenerGump, int32_t frameArt, int32_t x, int32_t y, int32_t width,
                                   int32_t height, Gump* targetField, uint8_t server, uint8_t wide)
    : serverLayout(server)
{
    m_debugName = "scrollchoice gump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_stride = m_width;
    m_artId = frameArt;
    listener = listenerGump;
    target = targetField;
    useWideCaptions = wide;
    int32_t w = m_width, h = m_height;
    if (serverLayout != 0) {
        // For a 400 by 300 list the captions span x 74 to 250, the second column 260 to 310 and
        // the third 320 to 370, all ending at y 233, which leaves the foot free.
        listLeft = 74, listTop = 10, listRight = w - 150, listBottom = h - 67;
        int32_t second[4] = {w - 140, 10, w - 90, h - 67};
        int32_t third[4] = {w - 80, 10, w - 30, h - 67};
        std::copy_n(second, 4, secondRect);
        std::copy_n(third, 4, thirdRect);
        trackBottom = h - 68;
    } else {
        listLeft = 20, listTop = 10, listRight = w - 20, listBottom = h - 30;
        trackBottom = h - 20;
    }
    trackX = w - 19;
    trackTop = 1;
    thumb = new ThumbGump(trackX - 1, trackTop + 21, 1, trackBottom, this, 254);
    upArrow = new ButtonGump(trackX - 1, trackTop, ButtonGump::kRepeat, 0, ScrollUp, 250, 251, 0);
    upArrow->overArt = 250;
    downArrow = new ButtonGump(trackX - 1, trackBottom, ButtonGump::kRepeat, 0, ScrollDown, 252, 253, 0);
    downArrow->overArt = 252;
    AttachGump(thumb, this);
    AttachGump(upArrow, this);
    AttachGump(downArrow, this);
    // A virtual call in a constructor runs this class's version, so a derived list's override is
    // not used yet. There are no rows at this point, only the frame and track.
    Rebuild();
}

ScrollChoiceGump::~ScrollChoiceGump() = default;

void RebuildChoiceList(ScrollChoiceGump* list)
{
    if (list != nullptr)
        list->Rebuild();
}

void ScrollChoiceGump::Rebuild()
{
    int32_t w = m_width, h = m_height;
    // Every sort and scroll redraws the whole list; lists of one size share a kept canvas.
    static PixelBlock block;
    ResetPixelBlock(block, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    // A list of zero width or height has no pixels to draw on and keeps its previous image.
    if (block.pixels.empty())
        return;
    DrawGumpFrameOrnamented(0, 0, w - 20, serverLayout != 0 ? h - 45 : h, m_artId, block, false);
    // The track between the arrows: its top cap, its bottom cap ending at the down arrow, and the
    // middle tiled between them.
    int32_t x = trackX - 1;
    int32_t topY = trackTop + ArtHeight(250);
    int32_t bottomY = trackBottom + 1 - ArtHeight(255);
    DrawArtInto(block, 257, x, topY);
    int32_t middleTop = topY + ArtHeight(257);
    int32_t tw = 0, th = 0;
    GetGumpSize(256, &tw, &th);
    // On a track too short for both caps the middle would have no positive height, and missing art
    // has no width; both cases skip the tiling.
    if (bottomY > middleTop && tw > 0)
        DrawTiledGumpRect(x, middleTop, tw, bottomY - middleTop, 256, block, false);
    DrawArtInto(block, 255, x, bottomY);
    if (notice[0] != 0)
        DrawAsciiTextWrapped(28, h - 88, 6, 0, notice, w - 40, block.pixels.data(), w, ScreenRect{0, 0, w, h}, 0, 0,
                             false);
    DrawRows(block, serverLayout != 0, serverLayout != 0 ? 33 : 53, false);
    StoreFieldImage(*this, block);
}

void ScrollChoiceGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    // Raising the list may end in its removal, so it is checked before the press writes to its
    // members.
    if (!IsValidObject(this))
        return;
    PressAt(x, y);
}

// Works only on lists that allow it. Capture is released and the flag set before the delete, since
// no member may be touched afterwards.
void ScrollChoiceGump::OnRightButtonUp(int32_t, int32_t)
{
    if (closeOnRightClick == 0)
        return;
    SetCaptureGump(nullptr);
    closedWithoutChoice = 1;
    delete this;
}

void ScrollChoiceGump::OnMouseOver(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    // In the server layout the row reaches across to the third column's right edge, so pointing at
    // any column hovers it.
    int32_t right = serverLayout != 0 ? thirdRect[2] : listRight;
    int32_t row = RowAt(x, y, right);
    // Redraws only on a change of row, since each rebuild recomposes the whole image.
    if (row != hoveredRow) {
        hoveredRow = row;
        Rebuild();
    }
}

void ScrollChoiceGump::OnMouseLeave()
{
    if (hoveredRow != -1) {
        hoveredRow = -1;
        Rebuild();
    }
    // Leaving the list forgets a pending first click, so the next press starts afresh.
    clickState = 0;
}

void ScrollChoiceGump::OnMouseDrag(int32_t, int32_t) { SetStandardCursor(0); }

void ScrollChoiceGump::OnMouseTick()
{
    if (!TickChoice())
        SelectRowAt(m_pressX, m_pressY);
}

// Finishes a choice in one of two ways: with a target it writes the field, deletes the list and
// tells the listener; without one it hands value and name to OnRowChosen. A point outside the
// rows, or a failed write, leaves the list open.
void ScrollChoiceGump::SelectRowAt(int32_t x, int32_t y)
{
    int32_t right = serverLayout != 0 ? thirdRect[2] : listRight;
    int32_t row = RowAt(x, y, right);
    if (row < 0)
        return;
    if (target != nullptr) {
        if (!WriteTarget(row))
            return;
        // Both pointers are copied out because the members die with the list. They are checked
        // after the delete, as its destruction may have affected either gump.
        Gump* tell = listener;
        Gump* field = target;
        delete this;
        if (tell != nullptr && IsValidObject(tell) && IsValidObject(field))
            tell->OnChildChanged(field);
        return;
    }
    closedWithoutChoice = 0;
    // A local copy is trimmed, so the stored caption keeps its spaces and the name survives if
    // OnRowChosen deletes the list. A caption of spaces alone becomes empty.
    char name[kChoiceCaptionSize];
    CopyCut(name, captions[row]);
    size_t n = std::strlen(name);
    while (n > 0 && name[n - 1] == ' ')
        name[--n] = 0;
    OnRowChosen(values[row], name);
}

// Arrow callback; the gump passed must be a ScrollChoiceGump. The thumb is moved after the rebuild
// to match the new first row.
void ScrollChoiceGump::ScrollUp(Gump* gump)
{
    auto* list = static_cast<ScrollChoiceGump*>(gump);
    if (list == nullptr || list->firstRow <= 0)
        return;
    --list->firstRow;
    list->Rebuild();
    SetThumbPosition(list->thumb, list->firstRow, list->rowCount);
}

void ScrollChoiceGump::ScrollDown(Gump* gump)
{
    auto* list = static_cast<ScrollChoiceGump*>(gump);
    // Scrolling ends with the last row at the top: 10 rows stop at firstRow 9. An empty list
    // compares 0 with -1 and stays put.
    if (list == nullptr || list->firstRow >= list->rowCount - 1)
        return;
    ++list->firstRow;
    list->Rebuild();
    SetThumbPosition(list->thumb, list->firstRow, list->rowCount);
}

// --- CPanelChoiceGump

CPanelChoiceGump::CPanelChoiceGump(int32_t x, int32_t y, int32_t width, int32_t height, Gump* listenerGump,
                                   Gump* targetField, int32_t art, uint8_t wide)
{
    m_debugName = "CPanelChoiceGump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_stride = m_width;
    m_artId = art;
    listener = listenerGump;
    target = targetField;
    useWideCaptions = wide;
    rowFont = 9;
    // The whole panel is the list, with no frame, track or margin to leave out.
    listLeft = 0, listTop = 0, listRight = m_width, listBottom = m_height;
    Redraw();
}

void CPanelChoiceGump::Redraw()
{
    static PixelBlock block;
    ResetPixelBlock(block, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    if (block.pixels.empty())
        return;
    if (notice[0] != 0)
        DrawAsciiTextWrapped(28, m_height - 88, 6, 0, notice, m_width - 40, block.pixels.data(), m_width,
                             ScreenRect{0, 0, m_width, m_height}, 0, 0, false);
    // While the pointer is inside, every row takes the hover colour, not just the one under it.
    DrawRows(block, false, 33, inside != 0);
    StoreFieldImage(*this, block);
}

void CPanelChoiceGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    if (!IsValidObject(this))
        return;
    PressAt(x, y);
    // The listener hears of the press itself, before any tick chooses a row. It may close the
    // panel in answer, so this stays the last step.
    if (listener != nullptr && IsValidObject(listener))
        listener->OnChildChanged(this);
}

// Only releases capture and sets the flag; the panel stays open.
void CPanelChoiceGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    closedWithoutChoice = 1;
}

void CPanelChoiceGump::OnMouseOver(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    int32_t row = RowAt(x, y, listRight);
    // Entering redraws even when no row is under the pointer, because inside alone changes the
    // colour of all rows.
    if (row != hoveredRow || inside == 0) {
        hoveredRow = row;
        inside = 1;
        Redraw();
    }
}

void CPanelChoiceGump::OnMouseLeave()
{
    if (hoveredRow != -1 || inside != 0) {
        hoveredRow = -1;
        inside = 0;
        Redraw();
    }
    clickState = 0;
}

// The listener can be told twice for one choice: first for the written field, then for the panel
// itself. Without a usable target only the second is sent. Held down, the button repeats this
// every second tick.
void CPanelChoiceGump::OnMouseTick()
{
    if (TickChoice())
        return;
    int32_t row = RowAt(m_pressX, m_pressY, listRight);
    if (row < 0)
        return;
    Gump* tell = listener != nullptr && IsValidObject(listener) ? listener : nullptr;
    if (WriteTarget(row) && tell != nullptr) {
        tell->OnChildChanged(target);
        // The first answer may have closed the panel or the listener, so both are checked before
        // the second call.
        if (!IsValidObject(this) || !IsValidObject(tell))
            return;
    }
    if (tell != nullptr)
        tell->OnChildChanged(this);
}
