/*
 * Implements two ways to choose a hue: a picker window with a swatch grid and a shade slider, and
 * a palette control that reports to a listener. In the picker, a hue is a swatch plus a shade from
 * 0 to 4; clicks, the thumb and the arrows change one part and repaint the picture. Its result
 * leaves through the destructor, as a reply to the server or to the options row that asked. The
 * control keeps a table of cell hues, selects under the pointer and repaints its grid later. The
 * packet handler at the end opens pickers for the server.
 */
#include "gumps/character/HueGump.h"

#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"

#include "core/Memory.h"
#include "core/Random.h"
#include "graphics/ArtImages.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/KeptArt.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Tiledata.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kPickerArt = 2310;
constexpr int32_t kSwatch = 8;
constexpr int32_t kMiddleColour = 16;
constexpr uint16_t kMark = 0x7FFF;
constexpr uint32_t kPartialHueFlag = 0x40000;
constexpr int32_t kMoveCursor = 17;
constexpr ScreenRect kPreviewClip{200, 50, 254, 100};

// Carries the way of closing from the right click to the destructor, which reads it and then
// resets it for the next picker.
bool g_cancelled = false;
// Fixed at the press and kept for the whole drag, so a drag begun outside the grid goes on moving
// the window even when it crosses a swatch.
bool g_pressInGrid = false;

// Hue table colours are 5-5-5 pixels and are converted only when the display uses 5-6-5.
uint16_t ForDisplay(uint16_t colour) { return IsUse565() ? Convert555To565(colour) : colour; }

HueGump* Picker(Gump* parent) { return GumpCast<HueGump>(parent); }
void ShadeDownButton(Gump* parent)
{
    if (HueGump* p = Picker(parent))
        p->ShadeDown();
}
void ShadeUpButton(Gump* parent)
{
    if (HueGump* p = Picker(parent))
        p->ShadeUp();
}

} // namespace

bool HuePickWasCancelled() { return g_cancelled; }
bool HuePressWasInGrid() { return g_pressInGrid; }

// --- HueGump

HueGump::HueGump(int32_t x, int32_t y, int32_t initialHue)
{
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    m_hue = static_cast<uint16_t>(initialHue);
    // The second modulo keeps the shade in 0 to 4 for hues below 2, where the first gives a
    // negative remainder: hue 0 gives -2, then 3.
    m_shade = static_cast<uint16_t>(((initialHue - 2) % 5 + 5) % 5);
    Build();
}

HueGump::HueGump(uint32_t serial, uint16_t echoValue, uint16_t previewGraphic)
    : m_itemPreview(1), m_serverRequest(1), m_serial(serial), m_echoValue(echoValue), m_previewGraphic(previewGraphic)
{
    // Hue and shade have to agree: hue 3 is the first swatch at shade 1, since (3 - 2) % 5 = 1.
    m_hue = 3;
    m_shade = 1;
    int32_t w = 0, h = 0;
    GetGumpSize(kPickerArt, &w, &h);
    m_x = m_restoredX = (BackBuffer.width - w) / 2;
    m_y = m_restoredY = (BackBuffer.height - h) / 2;
    Build();
}

// Shared by both constructors, which must set the hue, shade and preview fields first because the
// swatches are painted here.
void HueGump::Build()
{
    m_debugName = "hue gump";
    int32_t w = 0, h = 0;
    GetGumpSize(kPickerArt, &w, &h);
    m_width = m_stride = w;
    m_height = h;
    // The picker's art is decoded once for the program and copied over the whole picture: every
    // dye request opens a picker, and each decoded the art again into a cleared picture.
    if (uint16_t* block = EnsureImageBlock(0, w, h, BlockPixels::DrawnOver); block != nullptr && w > 0 && h > 0)
        LayKeptDecodedArt(kPickerArt, GumpBlockPixels(block), m_stride, w, h);
    PaintSwatches();

    m_thumb = new ThumbGump(38, 142, 0, 186, this, 2117);
    m_thumb->overArt = 2118;
    AttachGump(m_thumb, this);
    // Shades run from 0 to 4, so 4 is the full length of the thumb's travel.
    SetThumbPosition(m_thumb, m_shade, 4);
    m_shadeDownButton = new ButtonGump(26, 142, 39, 158, ButtonGump::kRepeat, 0, ShadeDownButton, 0);
    AttachGump(m_shadeDownButton, this);
    m_shadeUpButton = new ButtonGump(184, 142, 197, 158, ButtonGump::kRepeat, 0, ShadeUpButton, 0);
    AttachGump(m_shadeUpButton, this);
    auto* ok = new ButtonGump(208, 138, ButtonGump::kClick, 0, CloseOwnerGump, 2311, 2312, 0);
    ok->overArt = 2313;
    AttachGump(ok, this);
}

HueGump::~HueGump()
{
    // The reply is sent however the window comes to be destroyed, and carries the hue selected at
    // that moment.
    if (m_serverRequest != 0)
        SendPacket(BuildHueChoice(m_serial, m_echoValue, m_hue));
    // An options row gets -1 for a cancelled pick, which no 16-bit hue can equal.
    if (m_optionRowPick != 0)
        FinishOptionHuePick(g_cancelled ? -1 : m_hue);
    g_cancelled = false;
}

uint16_t HueGump::Pixel(int32_t x, int32_t y) const
{
    const uint16_t* block = ImageBlock(0);
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return 0;
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x];
}

// All four edges are inclusive, which is why PaintSwatches adds 1 when it counts columns and rows.
bool HueGump::InSwatchArea(int32_t x, int32_t y) const
{
    return x >= m_swatchLeft && x <= m_swatchRight && y >= m_swatchTop && y <= m_swatchBottom;
}

void HueGump::PaintSwatches()
{
    uint16_t* block = ImageBlock(0);
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t w = GumpBlockWidth(block), h = GumpBlockHeight(block);
    if (pixels == nullptr)
        return;
    auto put = [&](int32_t x, int32_t y, uint16_t colour) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            pixels[static_cast<size_t>(y) * m_stride + x] = colour;
    };
    // Each row of swatches is filled along its first line of pixels and that line copied down the
    // swatches' other lines: two hundred swatches filled eight short lines each were most of a
    // repaint, and the picker repaints at every shade step and press.
    const int32_t columns = m_swatchRight >= m_swatchLeft ? (m_swatchRight - m_swatchLeft) / kSwatch + 1 : 0;
    const int32_t rows = m_swatchBottom >= m_swatchTop ? (m_swatchBottom - m_swatchTop) / kSwatch + 1 : 0;
    const int32_t left = std::max(m_swatchLeft, 0), right = std::min(m_swatchLeft + columns * kSwatch, w);
    // The colour table is indexed by hue minus 1, and the lowest hue is 2, so the first swatch
    // uses entry shade + 1. Each column adds 5 entries. The step per row agrees with PickAt only
    // while the grid is 20 columns wide.
    int32_t entry = m_shade + 1;
    for (int32_t r = 0; r < rows; ++r, entry += 5 * columns) {
        const int32_t y = m_swatchTop + r * kSwatch;
        const int32_t top = std::max(y, 0), bottom = std::min(y + kSwatch, h);
        if (left >= right || top >= bottom)
            continue;
        uint16_t* line = pixels + static_cast<size_t>(top) * m_stride;
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t x = m_swatchLeft + c * kSwatch;
            const int32_t x0 = std::max(x, left), x1 = std::min(x + kSwatch, right);
            if (x0 < x1)
                FillPixels(line + x0, static_cast<size_t>(x1 - x0),
                           ForDisplay(GetHueColors(entry + 5 * c)[kMiddleColour]));
        }
        // The source stride of 0 makes every copied row read the same first line.
        CopyPixelRows(bottom - top - 1, right - left, line + m_stride + left, line + left, m_stride, 0);
    }

    // The inverse of PickAt: hue 218 gives 216, so column 16 / 5 = 3 and row 2. The mark is a
    // five-pixel cross that starts 3 pixels into the 8-pixel swatch.
    const int32_t column = ((m_hue - 2) % 100) / 5, row = (m_hue - 2) / 100;
    const int32_t x0 = m_swatchLeft + 8 * column + 3, y0 = m_swatchTop + 8 * row + 3;
    const uint16_t mark = ForDisplay(kMark);
    put(x0, y0 + 1, mark);
    put(x0 + 1, y0 + 1, mark);
    put(x0 + 2, y0 + 1, mark);
    put(x0 + 1, y0, mark);
    put(x0 + 1, y0 + 2, mark);

    if (m_itemPreview == 0)
        return;
    int32_t graphic = m_previewGraphic;
    ArtRecord art = GetArtImage(0x4000 + graphic);
    if (art.bytes == nullptr) {
        // With no art for the requested graphic, graphic 0 is shown; the number changes too, so
        // the tiledata flags read below belong to the art drawn.
        graphic = 0;
        art = GetArtImage(0x4000);
    }
    int32_t iw = 0, ih = 0;
    if (art.bytes == nullptr || !GetArtRecordSize(art, iw, ih))
        return;
    CurrentHue = m_hue - 1;
    const int32_t x = m_swatchRight + (w - m_swatchRight - iw) / 2;
    const int32_t y = h / 2 - ih / 2;
    // The blit target is shared by all drawing, so it is put back afterwards; otherwise later
    // drawing would land in this picture or in the freed scratch buffer.
    const BlitTarget saved = CurrentBlitTarget;
    if (!IsUse565()) {
        SetBlitTarget(pixels, m_stride, w, h);
        const bool partial = (GetItemTiledata(graphic).flags & kPartialHueFlag) != 0;
        DrawArtImageClipped(partial ? SpanHuePartial : SpanHueFull, art, kPreviewClip, x - 10, y);
    } else {
        std::vector<uint16_t> scratch(static_cast<size_t>(m_stride) * h, 0);
        SetBlitTarget(scratch.data(), m_stride, w, h);
        DrawArtImageClipped(SpanHueFull, art, kPreviewClip, x, y);
        // The art blitter already writes 5-6-5 pixels in this mode.
        SpanCopyOpaque(pixels, scratch.data(), static_cast<int32_t>(scratch.size()));
    }
    CurrentBlitTarget = saved;
}

void PaintHueSwatches(HueGump* picker)
{
    if (picker != nullptr && IsValidObject(picker))
        picker->PaintSwatches();
}

void HueGump::PickAt(int32_t x, int32_t y)
{
    // A row holds 20 swatches of 5 shades, or 100 hues. Row 2, column 3 at shade 1 gives 5 * (40 +
    // 3) + 1 + 2 = 218. The point must lie in the swatch area, which both callers check first.
    m_hue = static_cast<uint16_t>(5 * (20 * ((y - m_swatchTop) / kSwatch) + (x - m_swatchLeft) / kSwatch) + m_shade + 2);
    PaintSwatches();
}

void HueGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressed = 1;
    m_pressX = x;
    m_pressY = y;
    if (InSwatchArea(x, y)) {
        PickAt(x, y);
        g_pressInGrid = true;
    } else {
        g_pressInGrid = false;
        SetCursorKind(kMoveCursor);
    }
}

void HueGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_pressed == 0)
        return;
    if (!g_pressInGrid) {
        SetCursorKind(kMoveCursor);
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
    } else if (InSwatchArea(x, y)) {
        // Leaving the grid during such a drag keeps the last swatch; the window does not start to
        // move.
        PickAt(x, y);
    }
}

void HueGump::OnLeftButtonUp(int32_t, int32_t)
{
    m_pressed = 0;
    SetCaptureGump(nullptr);
}

void HueGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    // A server's picker closes only through its OK button.
    if (m_serverRequest != 0)
        return;
    // Set just before the delete because the destructor is where it is read.
    g_cancelled = true;
    delete this;
}

void HueGump::OnMouseOver(int32_t, int32_t) { SetStandardCursor(0); }

void HueGump::OnScroll(int32_t position, int32_t range, Gump* source)
{
    // A range of 0 would divide by zero below.
    if (source != m_thumb || range == 0)
        return;
    // Truncation means shade 4 is reached only at the very end of the travel: position 74 of 100
    // gives shade 2.
    const int32_t shade = position * 4 / range;
    // Swapping the old shade for the new one keeps the swatch: hue 218 at shade 1 becomes 221 at
    // shade 4. The old m_shade is needed here, so it is updated afterwards.
    m_hue = static_cast<uint16_t>(m_hue - m_shade + shade);
    m_shade = static_cast<uint16_t>(shade);
    PaintSwatches();
}

void HueGump::ShadeDown()
{
    // Stopping at 0 keeps the hue inside its swatch, as one less would be the neighbour's last
    // shade. Hue and shade move together so that hue - shade still names the same swatch.
    if (m_shade == 0)
        return;
    --m_shade;
    --m_hue;
    PaintSwatches();
    SetThumbPosition(m_thumb, m_shade, 4);
}

void HueGump::ShadeUp()
{
    if (m_shade >= 4)
        return;
    ++m_shade;
    ++m_hue;
    PaintSwatches();
    SetThumbPosition(m_thumb, m_shade, 4);
}

// --- HueControl

std::vector<int32_t> HueControl::RowStarts(int32_t rows)
{
    std::vector<int32_t> starts;
    int32_t f = 1, g = 100;
    for (int32_t r = 0; r < rows; ++r) {
        g *= 2;
        int32_t s = f + g;
        if (s > 1001) {
            ++f;
            g = 100;
            s = f + 100;
        }
        starts.push_back(s);
    }
    return starts;
}

HueControl::HueControl(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, Gump* listener,
                       int32_t backgroundArt, bool randomStart)
    : m_listener(listener), m_backgroundArt(backgroundArt)
{
    // An unknown kind falls back to palette 0.
    m_paletteKind = kind >= 0 && kind <= 5 ? kind : 0;
    switch (m_paletteKind) {
    case 0: m_rows = 8, m_columns = 8, m_firstHue = 1001, m_lastHue = 1057; break;
    case 1:
    case 2: m_rows = 8, m_columns = 6, m_firstHue = 1101, m_lastHue = 1148; break;
    default: m_rows = 50, m_columns = 20, m_firstHue = 1, m_lastHue = 1001; break;
    }
    // Rows are stored 100 slots apart whatever the column count; the unused slots stay 0.
    m_cellHues.assign(static_cast<size_t>(m_rows) * 100, 0);
    const std::vector<int32_t> starts = m_paletteKind >= 3 ? RowStarts(m_rows) : std::vector<int32_t>{};
    for (int32_t r = 0; r < m_rows; ++r)
        for (int32_t c = 0; c < m_columns; ++c) {
            // The small palettes count down the columns: kind 1, row 2, column 3 gives 1101 + 2 +
            // 24 = 1127. Kind 0 could reach 1064, so the cap makes its whole last column 1057.
            int32_t value = m_paletteKind >= 3 ? starts[static_cast<size_t>(r)] + 5 * c : m_firstHue + r + m_rows * c;
            m_cellHues[static_cast<size_t>(r) * 100 + c] = std::min(value, m_lastHue);
        }
    if (randomStart) {
        // The unsigned casts keep a negative random number from giving a negative row.
        m_selectedRow = static_cast<int32_t>(static_cast<uint32_t>(RandomNext()) % static_cast<uint32_t>(m_rows));
        m_selectedColumn = static_cast<int32_t>(static_cast<uint32_t>(RandomNext()) % static_cast<uint32_t>(m_columns));
    }
    m_selectedHue = static_cast<uint16_t>(CellValue(m_selectedRow, m_selectedColumn));

    m_debugName = "hue control";
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    m_width = m_stride = width;
    m_height = height;
    m_artId = -1;
    // The grid's picture is copied over it whole, right below.
    EnsureImageBlock(0, width, height, BlockPixels::DrawnOver);
    // A cell is at least one pixel, so the cell under the pointer never divides by zero.
    m_cellWidth = std::max(1, width / m_columns);
    m_cellHeight = std::max(1, height / m_rows);
    m_paletteWidth = m_cellWidth * m_columns;
    m_paletteHeight = m_cellHeight * m_rows;
    // Pixels left over by the cell size are split between both sides: width 165 with 8 columns
    // gives 20-pixel cells and a left margin of 2. A control narrower than its columns gets a
    // negative margin, which PaintGrid clips.
    m_paletteLeft = (width - m_paletteWidth) / 2;
    m_paletteTop = (height - m_paletteHeight) / 2;
    ComposeLater();
}

void HueControl::PaintGrid()
{
    uint16_t* block = ImageBlock(0);
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t w = GumpBlockWidth(block), h = GumpBlockHeight(block);
    // Cleared before the size test, so a control without a picture does not stay marked as
    // waiting.
    ClearComposePending();
    if (pixels == nullptr || w <= 0 || h <= 0)
        return;
    // One picture for every repaint of every grid; each cell is filled a row at a time.
    static PixelBlock composed;
    ResetPixelBlock(composed, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    DrawTiledGumpArea(m_backgroundArt, composed);
    auto put = [&](int32_t x, int32_t y, uint16_t colour) {
        if (composed.Contains(x, y))
            composed.At(x, y) = colour;
    };
    // Each row of cells is laid along one line once and copied down the cells' rows: a palette of
    // a thousand cells a few pixels wide was filled cell by cell, a short fill per pixel row.
    const int32_t left = std::max(m_paletteLeft, 0), right = std::min(m_paletteLeft + m_paletteWidth, w);
    std::vector<uint16_t> line(static_cast<size_t>(std::max(right - left, 0)));
    for (int32_t r = 0; r < m_rows && left < right; ++r) {
        for (int32_t c = 0; c < m_columns; ++c) {
            const uint16_t colour = ForDisplay(GetHueColors(CellValue(r, c))[kMiddleColour]);
            const int32_t x0 = std::max(m_paletteLeft + c * m_cellWidth, left);
            const int32_t x1 = std::min(m_paletteLeft + (c + 1) * m_cellWidth, right);
            if (x0 < x1)
                std::fill(line.begin() + (x0 - left), line.begin() + (x1 - left), colour);
        }
        const int32_t top = m_paletteTop + r * m_cellHeight;
        for (int32_t y = std::max(top, 0); y < std::min(top + m_cellHeight, h); ++y)
            std::memcpy(composed.pixels.data() + static_cast<size_t>(y) * w + left, line.data(),
                        line.size() * sizeof(uint16_t));
    }
    put(m_paletteLeft + m_selectedColumn * m_cellWidth + m_cellWidth / 2 - 1,
        m_paletteTop + m_selectedRow * m_cellHeight + m_cellHeight / 2, ForDisplay(kMark));
    // The composed picture has rows of exactly w pixels while the control's block uses its own
    // stride, so both are passed.
    CopyPixelRows(h, w, pixels, composed.pixels.data(), m_stride, w);
}

void HueControl::SelectAt(int32_t x, int32_t y)
{
    // The clamps give a point in the margin around the palette the nearest edge cell, so the
    // selection stays inside the table.
    m_selectedColumn = std::clamp((x - m_paletteLeft) / m_cellWidth, 0, m_columns - 1);
    m_selectedRow = std::clamp((y - m_paletteTop) / m_cellHeight, 0, m_rows - 1);
    m_selectedHue = static_cast<uint16_t>(CellValue(m_selectedRow, m_selectedColumn));
}

bool HueControl::HitTest(int32_t x, int32_t y) { return m_visible != 0 && HitTestBounds(x, y); }

void HueControl::OnMouseOver(int32_t x, int32_t y)
{
    // Hovering alone changes the selected hue, and it is updated before the listener is told so
    // that the listener finds the new value.
    SelectAt(x, y);
    ComposeLater();
    if (m_listener != nullptr && IsValidObject(m_listener))
        m_listener->OnChildChanged(this);
}

void HueControl::OnLeftButtonDown(int32_t x, int32_t y)
{
    SelectAt(x, y);
    if (m_listener != nullptr && IsValidObject(m_listener))
        m_listener->OnChildChanged(this);
    // The listener may have destroyed this control in its callback, so nothing of it may be
    // touched before this test. If it survives, it hides itself, and HitTest then refuses the
    // pointer until it is shown again.
    if (!IsValidObject(this))
        return;
    m_visible = 0;
    ComposeLater();
}

// --- The dye request (0x95)

void HandleHuePicker(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t value = r.U16();
    const uint16_t graphic = r.U16();
    // One test after the three reads is enough, and a packet that is too short opens nothing.
    if (!r.ok())
        return;
    // A repeated request for the same serial brings the open picker back onto the screen instead
    // of adding a second one. That picker keeps its hue, and also its first echo value and preview
    // graphic. Pickers not opened by the server are passed over.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* picker = GumpCast<HueGump>(g); picker != nullptr && picker->m_serial == serial &&
                                                  picker->m_serverRequest != 0) {
            ClampGumpToScreen(picker);
            return;
        }
    AttachGump(new HueGump(serial, value, graphic), nullptr);
}
