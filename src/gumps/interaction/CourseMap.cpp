/*
 * Draws a chart window with a chain of up to 50 pins and turns mouse input into edits of that
 * chain. The pins live in the map item, not in the window: local edits and the server's commands
 * both go through the item's EditPins, and DrawCourseMap then rebuilds the picture from its list.
 * A pin change made here is sent and applied locally without waiting for an answer, while the
 * right to edit changes only when the server says so. Presses pass through a small state machine
 * shared by the button, drag and tick handlers, which tells a click, a pin drag and a window drag
 * apart.
 */
#include "gumps/interaction/CourseMap.h"

#include "core/DataFiles.h"
#include "core/Memory.h"
#include "core/MessageBox.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/SystemMessages.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kFrameArt = 5170, kPinArt = 5020, kClearArt = 5018, kToggleOff = 5016, kToggleOn = 5017;
constexpr int32_t kWorldWidth = 5120, kWorldHeight = 4096;
constexpr int32_t kOverviewHue = 348;
constexpr int32_t kMaxOverviewSide = 8192;
constexpr int32_t kPinFont = 3;

// Both sizes are zeroed first, so a lookup that writes nothing gives 0 rather than what the
// caller's variables held before.
void ArtSize(int32_t id, int32_t& w, int32_t& h)
{
    w = h = 0;
    GetGumpSize(id, &w, &h);
}

int32_t Digits(int32_t n) { return static_cast<int32_t>(std::to_string(n).size()); }

// The file is read until it is found; a file that cannot be read says so once.
const std::vector<uint8_t>* OverviewFile()
{
    static bool warned = false;
    static std::optional<std::vector<uint8_t>> bytes;
    if (!bytes) {
        bytes = ReadDataFile("mzevozup.rle", 64u << 20);
        if (!bytes && !warned) {
            warned = true;
            platform::GetBackend().ShowMessageBox("Failed to open file mzevozup.rle: Error 2.", "File Error",
                                                  platform::MessageBoxIcon::Error);
        }
    }
    // The bytes are static and are not replaced once read, so the returned pointer stays good for
    // later calls.
    return bytes ? &*bytes : nullptr;
}

} // namespace

// Walks the run-length image once, without unpacking it, and counts how many land pixels fall into
// each cell of the output grid; the counts then choose the shades. The file starts with two 32-bit
// sizes. After them each byte is one run: the low seven bits are its length, and the high bit
// marks land.
std::vector<uint16_t> DecodeCourseOverview(std::span<const uint8_t> file, int32_t x1, int32_t y1, int32_t x2,
                                           int32_t y2, int32_t width, int32_t height)
{
    if (file.size() < 8 || width <= 0 || height <= 0 || width > kMaxOverviewSide || height > kMaxOverviewSide)
        return {};
    int32_t W = 0, H = 0;
    std::memcpy(&W, file.data(), 4);
    std::memcpy(&H, file.data() + 4, 4);
    if (W <= 0 || H <= 0 || W > kMaxOverviewSide || H > kMaxOverviewSide)
        return {};
    // World tiles become image pixels here. With an image 2560 wide, x1 = 1000 gives 2560 * 1000 /
    // 5120 = 500.
    const int32_t gx1 = W * x1 / kWorldWidth, gx2 = W * x2 / kWorldWidth;
    const int32_t gy1 = H * y1 / kWorldHeight, gy2 = H * y2 / kWorldHeight;
    if (gx2 < gx1 || gy2 < gy1)
        return {};
    // The scale has eight fractional bits. For 400 image columns on a width of 200 it is 200 * 256
    // / 400 = 128, so offsets 0 and 1 both land in cell 0 and offset 2 in cell 1. The lower bound
    // of 1 prevents a division by zero when the area is narrower than one image pixel; no pixel
    // passes the window test then and the grid stays empty.
    const int64_t sx = int64_t{width} * 256 / std::max(gx2 - gx1, 1);
    const int64_t sy = int64_t{height} * 256 / std::max(gy2 - gy1, 1);
    std::vector<uint8_t> counts(static_cast<size_t>(width) * height, 0);
    int32_t col = 0, row = 0, highest = 0;
    const int64_t total = int64_t{W} * H;
    int64_t done = 0;
    // Three limits end the walk: the file's end, the image's pixel count and its last row. A
    // truncated file therefore yields the land read so far.
    for (size_t i = 8; i < file.size() && done < total && row < H; ++i) {
        const uint8_t b = file[i];
        const int32_t length = b & 0x7F;
        done += length;
        if ((b & 0x80) == 0) {
            col += length;
            while (col >= W) { // a background run may carry into the next row
                col -= W;
                ++row;
            }
            continue;
        }
        // Land is taken pixel by pixel because each one needs its own window test and cell, and a
        // run may also cross into the next row.
        for (int32_t k = 0; k < length && row < H; ++k) {
            if (col >= gx1 && col < gx2 && row >= gy1 && row < gy2) {
                const int64_t cx = (int64_t{col - gx1} * sx) >> 8;
                const int64_t cy = (int64_t{row} * sy - int64_t{gy1} * sy) >> 8;
                if (cx >= 0 && cx < width && cy >= 0 && cy < height) {
                    uint8_t& cell = counts[static_cast<size_t>(cy) * width + static_cast<size_t>(cx)];
                    // A full cell stays at 255. Wrapping round to 0 would turn the densest land
                    // into a cell without land.
                    if (cell < 255) {
                        ++cell;
                        highest = std::max<int32_t>(highest, cell);
                    }
                }
            }
            if (++col >= W) {
                col = 0;
                ++row;
            }
        }
    }
    // One more than the highest count keeps the shade index between 0 and 30. With a highest count
    // of 3, j is 4: a count of 1 gives 31 * 3 / 4 = 23 and a count of 3 gives 31 / 4 = 7, so
    // denser land takes a lower index.
    const int32_t j = highest + 1;
    std::vector<uint16_t> colours(counts.size(), 0);
    if (highest == 0)
        return colours; // no land in the window
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] != 0) {
            uint16_t c = HueColor(kOverviewHue, 31 * (j - counts[i]) / j);
            colours[i] = IsUse565() ? Convert555To565(c) : c;
        }
    return colours;
}

// Builds both images, links the window to its map item, decodes the overview if the art calls for
// it, draws, and adds the buttons last. Editing starts switched off, so the clear button is hidden
// until SetEditable shows it.
CourseGump::CourseGump(int32_t x, int32_t y, int32_t art, MapItem* item, const int32_t values[6])
    : map(item), x1(values[0]), y1(values[1]), x2(values[2]), y2(values[3]), mapWidth(values[4]),
      mapHeight(values[5])
{
    m_debugName = "Course gump";
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    m_artId = art;
    serial = map != nullptr ? map->Serial() : 0;
    if (art == kCourseOverviewArt) {
        // The frame adds 24 pixels left and 20 right, 31 above and 30 below. The same 24 and 31
        // return in InMapArea, in the overview copy and in HandleCourseMap, and must change
        // together.
        m_width = mapWidth + 44;
        m_height = mapHeight + 61;
    } else {
        ArtSize(art, m_width, m_height);
    }
    m_width = std::max(m_width, 1);
    m_height = std::max(m_height, 1);
    m_stride = m_width;
    EnsureImageBlock(0, m_width, m_height);
    // The fill counts by m_stride, not by 40, because HitTest steps through the rows of either
    // image by m_stride. The colour is not 0, so the minimised window can be hit.
    if (uint16_t* small = EnsureImageBlock(1, 40, 20))
        FillPixels(GumpBlockPixels(small), static_cast<size_t>(m_stride) * 20, uint16_t{0x294A});
    m_minimisedWidth = 40;
    m_minimisedHeight = 20;
    // HandleCourseMap and OpenCourseGump find the window through this link; the destructor takes
    // it back.
    if (map != nullptr)
        map->m_mapGump = this;
    // This must come before DrawCourseMap: the background is kept for as long as the size is
    // unchanged, so an overview decoded later would not appear.
    if (art == kCourseOverviewArt)
        if (const std::vector<uint8_t>* file = OverviewFile())
            overview = DecodeCourseOverview(*file, x1, y1, x2, y2, mapWidth, mapHeight);
    DrawCourseMap();
    // Both buttons stand centred by their art, as the toggle does again on every answer.
    int32_t clearWidth = 0, toggleWidth = 0, artHeight = 0;
    ArtSize(kClearArt, clearWidth, artHeight);
    ArtSize(kToggleOff, toggleWidth, artHeight);
    clearButton = new ButtonGump((m_width - clearWidth) / 2, m_height - 24, ButtonGump::kClick, 0, CourseClearButton,
                                 kClearArt, kClearArt, 0);
    clearButton->m_visible = 0;
    AttachGump(clearButton, this);
    editToggle = new ButtonGump((m_width - toggleWidth) / 2, 5, ButtonGump::kToggle, 0, CoursePlotToggleButton,
                                kToggleOff, kToggleOn, 0);
    AttachGump(editToggle, this);
}

CourseGump::~CourseGump()
{
    // Command 6 is the same toggle the edit button sends, so it is sent only while editing is on;
    // sending it otherwise would ask for editing instead of giving it back.
    if (editable && TeardownInProgress == 0)
        Send(6, 0, 0, 0);
    // The link is cleared only if it still points here, so another window that has taken it over
    // keeps it.
    if (map != nullptr && IsValidObject(map) && map->m_mapGump == this)
        map->m_mapGump = nullptr;
}

void CourseGump::Send(uint8_t command, uint8_t index, int32_t x, int32_t y) const
{
    SendPacket(BuildCoursePinCommand(serial, command, index, x, y));
}

// Takes gump coordinates. The limits are exclusive: for a map 200 pixels wide, x runs from 24 to
// 223.
bool CourseGump::InMapArea(int32_t x, int32_t y) const
{
    return x > 23 && x < mapWidth + 24 && y > 30 && y < mapHeight + 31;
}

// Composes the picture in layers: the kept background, the lines, the pins with their numbers,
// then the bands of a grabbed pin and the insertion preview. The work happens in scratch and is
// copied to the image block at the end. Whoever changes the pins, the drag position or the preview
// has to call this, since Draw only shows the finished block.
void CourseGump::DrawCourseMap()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr || TeardownInProgress != 0)
        return;
    // The chart without its course changes only with its size: drawn once, then copied.
    if (background.width != m_width || background.height != m_height) {
        background = PixelBlock(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
        if (m_artId == kCourseOverviewArt) {
            DrawGumpFrame(kFrameArt, background, true);
            // Without the overview file the vector is empty and only the frame is drawn. The size
            // check also keeps the row copies from reading past the vector's end.
            if (overview.size() == static_cast<size_t>(mapWidth) * mapHeight)
                for (int32_t y = 0; y < mapHeight && y + 31 < m_height; ++y)
                    SpanCopyOpaque(&background.At(24, y + 31), overview.data() + static_cast<size_t>(y) * mapWidth,
                                   std::min(mapWidth, m_width - 24));
        } else {
            DrawGump(SpanCopyOpaque, m_artId, 0, 0, background.pixels.data(), background.width, background.height);
        }
        int32_t w21 = 0, h21 = 0;
        ArtSize(kCourseOverviewArt, w21, h21);
        DrawGump(SpanCopyOpaque, kCourseOverviewArt, m_width - w21 - 26, m_height - h21 - 34,
                 background.pixels.data(), background.width, background.height);
    }
    PixelBlock& chart = scratch;
    chart = background;

    std::vector<std::pair<int32_t, int32_t>> pins;
    if (map != nullptr && IsValidObject(map))
        for (const MapPin* p = map->m_firstPin; p != nullptr && pins.size() < kCourseMaxPins; p = p->next)
            pins.emplace_back(p->x, p->y);
    for (size_t i = 0; i + 1 < pins.size(); ++i)
        DrawLine16(pins[i].first, pins[i].second, pins[i + 1].first, pins[i + 1].second, 0x7FFF, chart);
    int32_t pw = 0, ph = 0;
    ArtSize(kPinArt, pw, ph);
    const ScreenRect all{0, 0, m_width, m_height};
    for (size_t i = 0; i < pins.size(); ++i) {
        const auto [x, y] = pins[i];
        // x == mapWidth + 23 is the last column of the map area; a pin there moves one pixel left.
        int32_t left = x - pw / 2 - (x == mapWidth + 23 ? 1 : 0);
        DrawGump(SpanCopyOpaque, kPinArt, left, y - ph / 2, chart.pixels.data(), chart.width, chart.height);
        const int32_t number = static_cast<int32_t>(i) + 1;
        const std::string text = std::to_string(number);
        // The number stands left of the pin unless that would start it left of column 15. Pin 7 at
        // x = 31 has its text at 31 - 16 = 15, but at x = 30 it moves to the right side, at 35.
        // Pin 12 has two digits and changes sides below x = 47.
        const int32_t tx = x < 16 * Digits(number) + 15 ? x + 5 : x - 16 * Digits(number);
        DrawAsciiText(tx, y - 5, kPinFont, 0, text.c_str(), chart.pixels.data(), chart.width, all);
    }
    // The grabbed pin is already out of the list, so its old neighbours stand at grabbedIndex - 1
    // and grabbedIndex. Grab index 2 of five pins and the bands go to entries 1 and 2, the latter
    // having been entry 3. At either end of the chain just one band is drawn.
    if (pinGrabbed && InMapArea(dragX, dragY)) {
        // The grabbed pin's rubber band to the pins around its place.
        if (grabbedIndex > 0 && grabbedIndex - 1 < static_cast<int32_t>(pins.size()))
            DrawTranslucentLine16(dragX, dragY, pins[grabbedIndex - 1].first, pins[grabbedIndex - 1].second, chart);
        if (grabbedIndex >= 0 && grabbedIndex < static_cast<int32_t>(pins.size()))
            DrawTranslucentLine16(dragX, dragY, pins[grabbedIndex].first, pins[grabbedIndex].second, chart);
    }
    if (preview) {
        GumpArtRecord art;
        if (FindGumpArt(kPinArt, art))
            for (int32_t py = 0; py < art.height; ++py)
                for (int32_t px = 0; px < art.width; ++px) {
                    const uint16_t s = GetGumpRecordPixel(art, px, py);
                    const int32_t cx = previewX - pw / 2 + px, cy = previewY - ph / 2 + py;
                    // An even mix of pin and chart. Shifting halves the channels, and the mask
                    // 0x3DEF (01111 01111 01111) removes the bit that each five-bit channel pushes
                    // into the one below it, so the sum cannot carry between channels. Pixels of
                    // value 0 are transparent.
                    if (s != 0 && chart.Contains(cx, cy))
                        chart.At(cx, cy) = static_cast<uint16_t>(((s >> 1) & 0x3DEF) + ((chart.At(cx, cy) >> 1) & 0x3DEF));
                }
    }
    CopyPixelRows(chart.height, chart.width, GumpBlockPixels(block), chart.pixels.data(), m_stride, chart.width);
}

// Brings the window into line with the server's answer. The toggle is centred anew because its on
// and off arts may differ in width.
void CourseGump::SetEditable(bool on)
{
    editable = on;
    if (editToggle != nullptr && IsValidObject(editToggle)) {
        editToggle->m_currentImage = on ? 1 : 0;
        int32_t w = 0, h = 0;
        ArtSize(on ? kToggleOn : kToggleOff, w, h);
        editToggle->m_x = (m_width - w) / 2;
    }
    if (clearButton != nullptr && IsValidObject(clearButton))
        clearButton->m_visible = on ? 1 : 0;
    DrawCourseMap();
}

void CourseGump::Draw(const ScreenRect& clip)
{
    m_currentImage = m_minimised != 0 ? 1 : 0;
    Gump::Draw(clip);
}

bool CourseGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(m_minimised != 0 ? 1 : 0);
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    // Pixels of value 0 do not count as part of the window, so a chart with an irregular outline
    // is hit only where something is drawn.
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0;
}

int32_t CourseGump::PinAtPoint(int32_t x, int32_t y) const
{
    int32_t pw = 0, ph = 0;
    ArtSize(kPinArt, pw, ph);
    int32_t found = -1, index = 0;
    if (map == nullptr)
        return -1;
    for (const MapPin* p = map->m_firstPin; p != nullptr; p = p->next, ++index)
        if (std::abs(p->x - x) <= pw / 2 && std::abs(p->y - y) <= ph / 2)
            found = index; // the last in list order
    return found;
}

// Finds the nearest segment less than 10 pixels from the point, measured at right angles. Pins at
// (100,100) and (200,100) with a click at (150,106) give a distance of 6, index 1 and the middle
// (150,100). On a tie the earlier segment wins. midX and midY are written only when a segment is
// found.
int32_t CourseGump::SegmentAt(int32_t x, int32_t y, int32_t& midX, int32_t& midY) const
{
    if (map == nullptr)
        return -1;
    // Counting starts at 1 because the result is the index of the segment's second pin, which is
    // the place where an inserted pin falls between the two.
    int32_t best = -1, index = 1;
    double bestDistance = 10.0;
    for (const MapPin* a = map->m_firstPin; a != nullptr && a->next != nullptr; a = a->next, ++index) {
        const MapPin* b = a->next;
        if (x < std::min(a->x, b->x) - 9 || x > std::max(a->x, b->x) + 9 || y < std::min(a->y, b->y) - 9 ||
            y > std::max(a->y, b->y) + 9)
            continue;
        const double dx = b->x - a->x, dy = b->y - a->y;
        // Two pins on the same spot have length 0; the minimum of 1 avoids dividing by it.
        const double length = std::max(1.0, std::sqrt(dx * dx + dy * dy));
        const double distance = std::abs((x - a->x) * dy - (y - a->y) * dx) / length;
        const double along = ((x - a->x) * dx + (y - a->y) * dy) / length;
        const double back = ((x - b->x) * -dx + (y - b->y) * -dy) / length;
        if (along < 0 || along > length || back < 0 || back > length || distance >= bestDistance)
            continue;
        bestDistance = distance;
        best = index;
        midX = (a->x + b->x) / 2;
        midY = (a->y + b->y) / 2;
    }
    return best;
}

// A click near a line puts the new pin at the middle of that segment, not at the clicked point;
// elsewhere the pin goes to the end of the chain at the point itself. The command sent and the
// local edit carry the same position, so both sides hold the same chain.
void CourseGump::AddPin(int32_t x, int32_t y)
{
    if (!editable || map == nullptr || map->m_pinCount >= kCourseMaxPins || !InMapArea(x, y))
        return;
    int32_t midX = 0, midY = 0;
    const int32_t segment = SegmentAt(x, y, midX, midY);
    if (segment >= 0) {
        Send(2, static_cast<uint8_t>(segment), midX, midY);
        map->EditPins(MapItem::kPinInsert, segment, static_cast<int16_t>(midX), static_cast<int16_t>(midY));
    } else {
        Send(1, 0, x, y);
        map->EditPins(MapItem::kPinAppend, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    preview = false;
    DrawCourseMap();
}

// Takes the pressed pin out of the local list and starts the drag, sending nothing. The server
// hears of it on release, as a move or a deletion. pressedPin is used up even when the drag is
// refused.
void CourseGump::BeginPinDrag()
{
    const int32_t index = pressedPin;
    pressedPin = -1;
    if (!editable || index < 0 || map == nullptr || index >= map->m_pinCount)
        return;
    pinGrabbed = true;
    grabbedIndex = index;
    dragX = m_pressX;
    dragY = m_pressY;
    map->EditPins(MapItem::kPinDelete, index, 0, 0);
    DrawCourseMap();
}

void CourseGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    press.held = 1;
    press.CountWithinTime();
    // Taken at the press: until the drag begins the chart stays put under a pin, or a press
    // beside a pin would pull the chart along instead of the pin.
    pressedPin = editable ? PinAtPoint(x, y) : -1;
}

void CourseGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    press.held = 0;
    pressedPin = -1;
    SetCaptureGump(nullptr);
    // Dropped inside the map area, the pin is sent as a move (3) and goes back in at its old
    // index, so the order of the chain is kept. Dropped outside, it is sent as deleted (4); the
    // local list has lacked it since the drag began.
    if (pinGrabbed) {
        if (InMapArea(x, y)) {
            Send(3, static_cast<uint8_t>(grabbedIndex), x, y);
            map->EditPins(MapItem::kPinInsert, grabbedIndex, static_cast<int16_t>(x), static_cast<int16_t>(y));
        } else {
            Send(4, static_cast<uint8_t>(grabbedIndex), 0, 0);
        }
        pinGrabbed = false;
        grabbedIndex = -1;
        press.dragging = 0;
        press.clickState = 0;
        DrawCourseMap();
        return;
    }
    if (press.dragging != 0) {
        press.dragging = 0;
        press.clickState = 0;
        return;
    }
    // The second press of a double click adds no pin. A release with clickState 1 falls through
    // all these tests and stays pending: OnMouseTick adds the pin once the double-click time has
    // passed.
    if (press.clickState == 2) {
        press.clickState = 0;
        return;
    }
    if (press.clickState == 0)
        AddPin(x, y); // the click expired while the button was down
}

void CourseGump::OnRightButtonUp(int32_t, int32_t)
{
    // The held pin is out of the list until it is dropped: closing now would lose it.
    if (pinGrabbed)
        return;
    SetCaptureGump(nullptr);
    delete this;
}

void CourseGump::OnMouseOver(int32_t x, int32_t y)
{
    if (!editable || map == nullptr || map->m_pinCount >= kCourseMaxPins || pinGrabbed)
        return;
    bool on = false;
    int32_t midX = 0, midY = 0;
    // The preview appears only where a click would insert a pin, and a pin under the pointer takes
    // precedence over the line beneath it.
    if (PinAtPoint(x, y) < 0 && SegmentAt(x, y, midX, midY) >= 0)
        on = true;
    // Redrawing rebuilds the whole chart, so pointer moves that leave the preview as it was are
    // skipped.
    if (on != preview || (on && (midX != previewX || midY != previewY))) {
        preview = on;
        previewX = midX;
        previewY = midY;
        DrawCourseMap();
    }
}

void CourseGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (press.held == 0)
        return;
    // More than 4 pixels of travel on either axis starts the pin drag; smaller movement still
    // counts as part of the press.
    if (!pinGrabbed && pressedPin >= 0 && (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4)) {
        press.clickState = 0;
        BeginPinDrag();
    }
    if (pinGrabbed) {
        dragX = x;
        dragY = y;
        DrawCourseMap();
        return;
    }
    if (pressedPin >= 0)
        return; // a pin press short of the drag distance
    if (press.clickState == 1 && (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4))
        press.clickState = 0;
    SetStandardCursor(0);
    if (x != m_pressX || y != m_pressY) {
        press.dragging = 1;
        // The coordinates are relative to the window. Once it has moved by the difference, the
        // pointer is over the press point again, so m_pressX and m_pressY stay as they are.
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
    }
}

// Settles a press once the double-click time is over. With the button still down, a pressed pin is
// picked up even without movement, and any other press becomes a window drag, whose release adds
// no pin. With the button up, it was a single click and the pin is added at the press point.
void CourseGump::OnMouseTick()
{
    if (press.clickState != 1 || platform::GetTickCount() - press.firstPressTime <= platform::GetDoubleClickTime())
        return;
    press.clickState = 0;
    if (press.held != 0) {
        BeginPinDrag();
        if (!pinGrabbed)
            press.dragging = 1;
    } else {
        AddPin(m_pressX, m_pressY);
    }
}

void CoursePlotToggleButton(Gump* chart)
{
    auto* g = GumpCast<CourseGump>(chart);
    if (g == nullptr)
        return;
    // The toggle flipped itself: only the server's answer changes it.
    if (g->editToggle != nullptr)
        g->editToggle->m_currentImage = g->editable ? 1 : 0;
    g->Send(6, 0, 0, 0);
}

void CourseClearButton(Gump* chart)
{
    auto* g = GumpCast<CourseGump>(chart);
    if (g == nullptr)
        return;
    g->Send(5, 0, 0, 0);
    // The pins go at once, without waiting for the server to answer command 5.
    if (g->map != nullptr)
        g->map->EditPins(MapItem::kPinDeleteAll, 0, 0, 0);
    g->DrawCourseMap();
}

void HandleCourseMap(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint8_t command = r.U8();
    const uint8_t index = r.U8();
    // Coordinates arrive as signed map pixels and are shifted by the frame's margins: (0, 0)
    // becomes (24, 31), the first point InMapArea accepts.
    const int32_t x = static_cast<int16_t>(r.U16()) + 24;
    const int32_t y = static_cast<int16_t>(r.U16()) + 31;
    if (!r.ok())
        return;
    Item* item = FindObjectBySerial(serial);
    if (item == nullptr || !item->IsMapItem())
        return;
    auto* map = static_cast<MapItem*>(item);
    // Pins are taken only while the map's window is open; without one the command is dropped and
    // the list stays unchanged.
    auto* gump = GumpCast<CourseGump>(map->m_mapGump);
    if (gump == nullptr || !IsValidObject(gump))
        return;
    switch (command) {
    case 1:
    case 2:
        // Only commands 1 and 2 lengthen the chain, so only they are checked against the limit; 3
        // to 5 must still work on a full one.
        if (map->m_pinCount >= kCourseMaxPins)
            return; // never past 50 pins
        [[fallthrough]];
    case 3:
    case 4:
    case 5:
        // The command byte is passed on as the EditPins operation, so the numbering of the two has
        // to stay the same.
        map->EditPins(command, index, static_cast<int16_t>(x), static_cast<int16_t>(y));
        gump->DrawCourseMap();
        break;
    case 7: gump->SetEditable(index == 1); break;
    case 8: ShowSystemMessage(0, 3, "Request to edit denied."); break;
    default: break;
    }
}

void OpenCourseGump(MapItem* map, int32_t gumpId, const int32_t values[6])
{
    // A map of no size, or larger than the screen, shows nothing.
    if (map == nullptr || values[4] <= 0 || values[5] <= 0 || values[4] + 44 > BackBuffer.width ||
        values[5] + 61 > BackBuffer.height)
        return;
    // An open window is brought to the front and keeps its own area and size; the new values are
    // not applied to it.
    if (map->m_mapGump != nullptr && IsValidObject(map->m_mapGump)) {
        map->m_mapGump->BringToFront(0);
        return;
    }
    AttachGump(new CourseGump(0, 0, gumpId, map, values), nullptr);
}
