/*
 * Tracks where the mouse cursor is and which image it shows, and paints that image into the back
 * buffer for each presentation. A mouse move stores the image's corner and then picks a slot from
 * the kind, the direction from the centre and the war state. DrawCursorIntoFrame copies that state
 * into a record, saves the pixels below and paints over them; RestoreFrameUnderCursor puts them
 * back from that record. InitCursors must set the slots' art ranges before LoadCursorImages walks
 * them. Position, slot choice and images have a lock each, and several flags are atomics shared
 * with the timer.
 */
#include "ui/Cursor.h"

#include "ui/Gump.h"
#include "ui/GumpManager.h"

#include "core/Config.h"
#include "core/LittleEndian.h"
#include "core/ProgramState.h"
#include "graphics/ArtImages.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/ScreenRect.h"
#include "platform/Platform.h"
#include "world/Mobile.h"
#include "world/Terrain.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

namespace {

// A static inside the function is built on the first call, so the lock exists whatever order the
// program's globals are set up in.
platform::CriticalSection& PositionLock()
{
    static platform::CriticalSection lock;
    return lock;
}
platform::CriticalSection& IndexLock()
{
    static platform::CriticalSection lock;
    return lock;
}
platform::CriticalSection& ImageLock()
{
    static platform::CriticalSection lock;
    return lock;
}

std::array<CursorSlot, kCursorSlotCount> g_slots;

// Pixels lie row by row with no padding, so (x, y) is at y * width + x. The value 0 is transparent
// in both sets, which have the same size.
struct CursorImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> plain;
    std::vector<uint16_t> facet;
};
std::array<CursorImage, kCursorImageCount> g_images;
bool g_facetPrepared = false;

// Guarded by the position lock.
int32_t g_imageX = 0, g_imageY = 0;
// Written under the index lock, read anywhere.
std::atomic<int32_t> g_currentSlot{-1};
std::atomic<int32_t> g_shownArt{-1};
std::atomic<int32_t> g_cursorKind{0};
std::atomic<int32_t> g_changed{1};
std::atomic<int32_t> g_softwareCursor{0};
// One flag stands for all moves since it was last taken, so many timer ticks cost one redraw.
std::atomic<bool> g_redrawPending{false};
// Published by the main thread for the timer's shape choice.
std::atomic<int32_t> g_areaLeft{0}, g_areaTop{0}, g_areaWidth{640}, g_areaHeight{480};
std::atomic<bool> g_peace{true};
std::atomic<int32_t> g_facet{0};
int32_t g_busyCount = 0; // main thread only

// One frame's copy of the cursor state. Drawing and restoring both work from such a copy, so a
// timer move between the two cannot shift the rectangle that is put back.
struct DrawnRecord {
    int32_t x = 0, y = 0, slot = -1, art = -1, width = 0, height = 0;
};
DrawnRecord g_drawn;
std::vector<uint16_t> g_saveUnder;
int32_t g_savePitch = 0;
DrawnRecord g_saved;
bool g_savedValid = false;

// The built-in arrow (1 = outline, 2 = fill) used for a cursor art that is missing.
constexpr int32_t kArrowW = 12, kArrowH = 19;
constexpr char kArrow[kArrowH][kArrowW + 1] = {
    "1           ", "11          ", "121         ", "1221        ", "12221       ", "122221      ",
    "1222221     ", "12222221    ", "122222221   ", "1222222221  ", "12222222221 ", "122222111111",
    "1221221     ", "121 1221    ", "11  1221    ", "1    1221   ", "     1221   ", "      1221  ",
    "      111   ",
};

// The outline is 0x0001, not 0, because 0 would leave those pixels transparent.
void MakeBuiltInArrow(CursorImage& image)
{
    image.width = kArrowW;
    image.height = kArrowH;
    image.plain.assign(static_cast<size_t>(kArrowW) * kArrowH, 0);
    for (int32_t y = 0; y < kArrowH; ++y)
        for (int32_t x = 0; x < kArrowW; ++x)
            if (kArrow[y][x] != ' ')
                image.plain[static_cast<size_t>(y) * kArrowW + x] = kArrow[y][x] == '1' ? 0x0001 : 0x7FFF;
    image.facet = image.plain;
}

// Reads a u16 of the record at byte offset; false past its end.
bool ReadU16(const ArtRecord& art, uint64_t offset, uint16_t& value)
{
    if (art.bytes == nullptr || offset + 2 > art.size)
        return false;
    value = ReadLe16(art.bytes + offset);
    return true;
}

// The hot-spot marks of one art record: x from row 0's first run, y from the first row whose
// first run starts with the marker. Every read stays inside the run and the record.
void ScanHotSpot(const ArtRecord& art, CursorSlot& slot)
{
    // The width is at byte 4, the height at byte 6, and from byte 8 there is one start per row,
    // counted in 16-bit words from the end of that table. With height 20 the data begins at 8 + 40
    // = 48, so a start of 10 puts the run at byte 68, its length at 70 and its first pixel at 72.
    uint16_t width = 0, height = 0;
    if (!ReadU16(art, 4, width) || !ReadU16(art, 6, height))
        return;
    uint64_t dataStart = 8 + 2 * uint64_t{height};
    for (int32_t row = 0; row < height; ++row) {
        uint16_t start = 0, length = 0, pixel = 0;
        if (!ReadU16(art, 8 + 2 * uint64_t(row), start))
            return;
        uint64_t run = dataStart + 2 * uint64_t{start};
        if (!ReadU16(art, run + 2, length) || length == 0)
            continue;
        if (row == 0) {
            for (int32_t i = 0; i < std::min<int32_t>(length, width); ++i) {
                if (!ReadU16(art, run + 4 + 2 * uint64_t(i), pixel))
                    break;
                if (pixel == kHotSpotMarker) {
                    slot.hotSpotX = static_cast<uint8_t>(std::min(i, 255));
                    break;
                }
            }
        }
        // Row 0 counts here too: a marker as its very first pixel gives the hot spot (0, 0).
        if (ReadU16(art, run + 4, pixel) && pixel == kHotSpotMarker) {
            slot.hotSpotY = static_cast<uint8_t>(std::min(row, 255));
            break;
        }
    }
}

// Red and green move up one bit and blue stays, so 0x7FFF becomes 0xFFDF; green's new lowest bit
// is 0.
uint16_t To565(uint16_t p) { return static_cast<uint16_t>(((p & 0xFFE0) << 1) | (p & 0x1F)); }

// The facet colour table: which colours each facet's cursors take is left open; the table maps
// every colour to itself (shift 0) until the facets define one.
uint16_t FacetColor(uint16_t index) { return index; }

void PrepareFacetCursorImages()
{
    bool is565 = IsUse565();
    for (CursorImage& image : g_images) {
        for (uint16_t& p : image.facet) {
            if (p == 0)
                continue;
            int32_t r = is565 ? (p >> 11) & 31 : (p >> 10) & 31;
            int32_t g = is565 ? (p >> 6) & 31 : (p >> 5) & 31;
            int32_t b = p & 31;
            // Raising each channel to at least 1 keeps the index away from 0, the transparent
            // value: 0x0001 becomes 0x0421.
            r = std::max(r, 1), g = std::max(g, 1), b = std::max(b, 1);
            uint16_t mapped = FacetColor(static_cast<uint16_t>(r << 10 | g << 5 | b));
            p = is565 ? To565(mapped) : mapped;
        }
    }
    g_facetPrepared = true;
}

int32_t ImageIndexOfArt(int32_t art)
{
    int32_t index = art - kFirstCursorArt;
    return index >= 0 && index < kCursorImageCount ? index : -1;
}

// Each lock is released before the next is taken, so this function never holds two at once.
void FillDrawnRecord()
{
    {
        platform::CriticalSectionGuard position(PositionLock());
        g_drawn.x = g_imageX;
        g_drawn.y = g_imageY;
    }
    {
        platform::CriticalSectionGuard index(IndexLock());
        g_drawn.slot = g_currentSlot;
        g_drawn.art = g_shownArt;
    }
    platform::CriticalSectionGuard image(ImageLock());
    int32_t i = ImageIndexOfArt(g_drawn.art);
    g_drawn.width = i >= 0 ? g_images[static_cast<size_t>(i)].width : 0;
    g_drawn.height = i >= 0 ? g_images[static_cast<size_t>(i)].height : 0;
}

// Walks the drawn rectangle's pixels that lie on the screen, ring-addressed.
template <typename Visit>
void ForEachScreenPixel(const DrawnRecord& r, Visit visit)
{
    int32_t w = BackBuffer.width, h = BackBuffer.height;
    int64_t n = int64_t{w} * h;
    if (BackBuffer.pixels == nullptr || n <= 0)
        return;
    // The screen's top left pixel sits at this offset and the rows wrap at the buffer's end. At
    // 640 by 480 there are 307200 pixels, so with an offset of 307000 the pixel (300, 0) is found
    // at 307300 % 307200 = 100.
    int64_t base = RingStartOffset();
    for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, h); ++y)
        for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, w); ++x)
            visit(BackBuffer.pixels[(base + int64_t{y} * w + x) % n], x - r.x, y - r.y);
}

} // namespace

void InitCursors()
{
    g_slots.fill(CursorSlot{});
    for (int32_t d = 0; d < 8; ++d) {
        g_slots[static_cast<size_t>(d)] = {24659 + d, 24659 + d};
        g_slots[static_cast<size_t>(8 + d)] = {24659 + d, 24659 + d};
        g_slots[static_cast<size_t>(23 + d)] = {24682 + d, 24682 + d};
        g_slots[static_cast<size_t>(31 + d)] = {24682 + d, 24682 + d};
    }
    // First and last art of slots 16 to 22. Slot 17 alone spans two arts, 24668 and 24669, so its
    // peace twin, slot 40, gets 24691 and 24692.
    const int32_t war[7][2] = {{24667, 24667}, {24668, 24669}, {24670, 24670}, {24671, 24671},
                               {24672, 24672}, {24673, 24673}, {24674, 24674}};
    for (int32_t k = 0; k < 7; ++k) {
        g_slots[static_cast<size_t>(16 + k)] = {war[k][0], war[k][1]};
        g_slots[static_cast<size_t>(39 + k)] = {war[k][0] + 23, war[k][1] + 23};
    }
    {
        platform::CriticalSectionGuard position(PositionLock());
        g_imageX = g_imageY = 0;
    }
    g_currentSlot = -1;
    g_shownArt = -1;
    g_cursorKind = 0;
    g_busyCount = 0;
    g_softwareCursor = 0;
    g_savedValid = false;
    g_redrawPending = false;
    g_changed = 1;
    PublishCursorContext();
}

void LoadCursorImages()
{
    for (CursorSlot& slot : g_slots) {
        if (slot.firstArt < 0)
            continue;
        // ScanHotSpot writes only the marks it finds, so old values must go first. Within a range,
        // a later art's marks replace an earlier one's.
        slot.hotSpotX = slot.hotSpotY = 0;
        slot.width = slot.height = 0;
        for (int32_t art = slot.firstArt; art <= slot.lastArt; ++art) {
            ArtRecord record = GetArtImage(art);
            int32_t w = 0, h = 0;
            if (record.bytes == nullptr || !GetArtRecordSize(record, w, h)) {
                w = kArrowW, h = kArrowH;
            } else {
                ScanHotSpot(record, slot);
            }
            slot.width = std::max(slot.width, w);
            slot.height = std::max(slot.height, h);
        }
        slot.loaded = 1;
    }

    platform::CriticalSectionGuard guard(ImageLock());
    int32_t combat = GetConfigSettings().combatHueColor & 0x7FFF;
    bool is565 = IsUse565();
    int32_t widest = 4, tallest = 4;
    for (int32_t index = 0; index < kCursorImageCount; ++index) {
        CursorImage& image = g_images[static_cast<size_t>(index)];
        ArtRecord record = GetArtImage(kFirstCursorArt + index);
        int32_t w = 0, h = 0;
        // A width of 1 is refused too, because rounding it down to an even number would leave 0.
        if (record.bytes == nullptr || !GetArtRecordSize(record, w, h) || w < 2 || h < 1) {
            MakeBuiltInArrow(image);
        } else {
            image.width = w & ~1;
            image.height = h;
            image.plain.assign(static_cast<size_t>(image.width) * h, 0);
            image.facet.assign(image.plain.size(), 0);
            // Row 0 and column 0 carry the hot-spot marks and are left out.
            ScreenRect clip{1, 1, image.width - 1, image.height};
            for (std::vector<uint16_t>* set : {&image.plain, &image.facet}) {
                BlitTarget saved = CurrentBlitTarget;
                SetBlitTarget(set->data(), image.width, image.width, image.height);
                DrawArtImageClipped(SpanCopy, record, clip, 0, 0);
                CurrentBlitTarget = saved;
            }
            // Indices 0 to 22 are the war arts. The pixel's red serves as its brightness and
            // scales each channel of the hue: red 31 with a hue channel of 31 gives 961 >> 5 = 30.
            // This must come before the 565 step, as the shifts expect 15-bit pixels. The facet
            // set is not tinted.
            if (combat != 0 && index <= 22) {
                for (uint16_t& p : image.plain) {
                    if (p == 0)
                        continue;
                    int32_t r = (p >> 10) & 31;
                    int32_t red = (r * ((combat >> 10) & 31)) >> 5;
                    int32_t green = (r * ((combat >> 5) & 31)) >> 5;
                    int32_t blue = (r * (combat & 31)) >> 5;
                    p = static_cast<uint16_t>(red << 10 | green << 5 | blue);
                }
            }
            if (is565) {
                for (uint16_t& p : image.plain)
                    p = p != 0 ? To565(p) : 0;
                for (uint16_t& p : image.facet)
                    p = p != 0 ? To565(p) : 0;
            }
        }
        widest = std::max(widest, image.width);
        tallest = std::max(tallest, image.height);
    }
    g_facetPrepared = false;
    g_savePitch = (widest + 3) & ~3;
    g_saveUnder.assign(static_cast<size_t>(g_savePitch) * tallest, 0);
    g_savedValid = false;
}

// The empty g_saveUnder also makes a later DrawCursorIntoFrame stop before it touches any pixels.
void ShutdownCursors()
{
    platform::CriticalSectionGuard guard(ImageLock());
    for (CursorImage& image : g_images)
        image = CursorImage{};
    g_saveUnder.clear();
    g_savedValid = false;
    g_redrawPending = false;
}

void SetSoftwareCursorEnabled(int32_t on) { g_softwareCursor = on; }

void PublishCursorContext()
{
    g_areaLeft = GameAreaPositionX;
    g_areaTop = GameAreaPositionY;
    g_areaWidth = GetGameAreaWidth();
    g_areaHeight = GetGameAreaHeight();
    g_peace = ThePlayer == nullptr || !GetPlayerWarFlag();
    g_facet = CurrentFacet;
}

// Tells the sectors apart by slopes of 2 and 1/2, using products instead of divisions. Up is
// negative: (10, -6) gives -12 < -10 and so 1, while (10, -5) fails that test and gives 2. A dx of
// 0 falls to the second half, where the centre itself gives 0.
int32_t GetDirectionFromCentre(int32_t dx, int32_t dy)
{
    if (dx > 0) {
        if (dy < -2 * dx)
            return 0;
        if (2 * dy < -dx)
            return 1;
        if (2 * dy < dx)
            return 2;
        if (dy >= 2 * dx)
            return 4;
        return 3;
    }
    if (dy > -2 * dx)
        return 4;
    if (2 * dy > -dx)
        return 5;
    if (2 * dy > dx)
        return 6;
    if (dy <= 2 * dx)
        return 0;
    return 7;
}

int32_t GetCursorDirection(int32_t force)
{
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    int32_t left = g_areaLeft, top = g_areaTop, width = g_areaWidth, height = g_areaHeight;
    if (force == 0 && (x < left || x >= left + width || y < top || y >= top + height))
        return -1;
    return GetDirectionFromCentre(x - (left + width / 2), y - (top + height / 2));
}

bool IsCursorNearCenter()
{
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    int64_t dx = x - (g_areaLeft + g_areaWidth / 2);
    int64_t dy = y - (g_areaTop + g_areaHeight / 2);
    // The limits are 213 pixels across and 160 down, a third of a 640 by 480 area. The sums are in
    // 64 bits so that far points do not overflow.
    return 9 * dx * dx + 16 * dy * dy <= 409600;
}

void UpdateCursorShape()
{
    // Both calls go through GetCursorPoint, which takes the index lock itself, so they are made
    // before that lock is taken here.
    int32_t direction = GetCursorDirection(0);
    bool near = IsCursorNearCenter();
    platform::CriticalSectionGuard guard(IndexLock());
    int32_t slot = g_cursorKind;
    // Kind 0 follows the mouse: outside the game area it shows 17, near the centre the second set
    // of arrows. Direction 2 near the centre gives slot 10, or 33 in peace.
    if (slot == 0)
        slot = direction < 0 ? 17 : (near ? direction + 8 : direction);
    if (g_peace)
        slot += 23;
    // A kind with no slot keeps the shape now shown, and an unchanged slot does not raise
    // g_changed.
    if (slot < 0 || slot >= kCursorSlotCount || slot == g_currentSlot)
        return;
    g_changed = 1;
    g_currentSlot = slot;
    g_shownArt = g_slots[static_cast<size_t>(slot)].firstArt;
}

bool IsCursorChanged() { return g_changed != 0; }

// Undoes StoreCursorPoint: an x of 100 with a hot spot of 4 is stored as 96 and read back as 96 +
// 4.
void GetCursorPoint(int32_t& x, int32_t& y)
{
    int32_t slot;
    {
        platform::CriticalSectionGuard index(IndexLock());
        slot = g_currentSlot;
    }
    int32_t hx = 0, hy = 0;
    if (slot >= 0 && g_slots[static_cast<size_t>(slot)].loaded != 0) {
        hx = g_slots[static_cast<size_t>(slot)].hotSpotX;
        hy = g_slots[static_cast<size_t>(slot)].hotSpotY;
    }
    platform::CriticalSectionGuard position(PositionLock());
    x = g_imageX + hx;
    y = g_imageY + hy;
}

void StoreCursorPoint(int32_t x, int32_t y)
{
    // Both locks are held so that the slot cannot change between reading its hot spot and storing
    // the corner.
    platform::CriticalSectionGuard index(IndexLock());
    platform::CriticalSectionGuard position(PositionLock());
    int32_t slot = g_currentSlot;
    bool hot = slot >= 0 && g_slots[static_cast<size_t>(slot)].loaded != 0;
    g_imageX = x - (hot ? g_slots[static_cast<size_t>(slot)].hotSpotX : 0);
    g_imageY = y - (hot ? g_slots[static_cast<size_t>(slot)].hotSpotY : 0);
}

void HandleMouseMove(int32_t x, int32_t y)
{
    StoreCursorPoint(x, y);
    UpdateCursorShape();
}

// The tests run in this order so that busy wins over the rest, even over the 17 forced outside the
// world. A request for 20 made there has already become 17 and starts no busy level. Once set, 20
// stays until EndBusyCursor brings the count to 0 and another kind is set.
void SetCursorKind(int32_t kind)
{
    if (!IsInWorld())
        kind = 17;
    if (kind == 20 && g_busyCount <= 0)
        ++g_busyCount;
    if (g_busyCount > 0)
        kind = 20;
    if (g_cursorKind.exchange(kind) != kind)
        g_changed = 1;
}

int32_t GetCursorKind() { return g_cursorKind; }
// Neither BeginBusyCursor nor EndBusyCursor touches the kind; the next SetCursorKind acts on the
// new count.
void BeginBusyCursor() { ++g_busyCount; }
void EndBusyCursor() { g_busyCount = std::max(g_busyCount - 1, 0); }
int32_t GetBusyCount() { return g_busyCount; }

void SetStandardCursor(int32_t argument)
{
    bool plain = (argument >= 1 && argument <= 8) || (argument >= 31 && argument <= 38);
    SetCursorKind(plain ? 0 : 17);
}

void GetCursorImageSize(int32_t& width, int32_t& height)
{
    width = g_drawn.width;
    height = g_drawn.height;
}

void DrawCursorIntoFrame()
{
    if (g_softwareCursor == 0)
        return;
    int32_t sx = 0, sy = 0, px = 0, py = 0;
    platform::GetBackend().GetCursorClientPosition(sx, sy);
    GetCursorPoint(px, py);
    // The computed point also differs after a slot change that brought another hot spot; storing
    // it again puts the new image's hot spot under the mouse.
    if (sx != px || sy != py)
        HandleMouseMove(sx, sy);
    // Published first, so the shape is chosen from this frame's game area and war state.
    PublishCursorContext();
    UpdateCursorShape();
    FillDrawnRecord();
    int32_t index = ImageIndexOfArt(g_drawn.art);
    // Nothing will be drawn, so the restore must not put back an earlier frame's pixels.
    if (index < 0 || g_saveUnder.empty()) {
        g_savedValid = false;
        return;
    }
    ScreenRect drawn{g_drawn.x, g_drawn.y, g_drawn.x + g_drawn.width, g_drawn.y + g_drawn.height};
    ScreenRect screen{0, 0, BackBuffer.width, BackBuffer.height};
    ScreenRect overlap;
    if (!ClipRect(drawn, screen, overlap)) {
        g_savedValid = false;
        return;
    }
    g_saved = g_drawn;
    g_saved.width = std::min(g_drawn.width, g_savePitch);
    g_saved.height = std::min<int32_t>(g_drawn.height, static_cast<int32_t>(g_saveUnder.size()) / g_savePitch);
    // The whole rectangle is saved before painting starts; otherwise the restore would bring back
    // parts of the cursor.
    ForEachScreenPixel(g_saved, [](uint16_t& p, int32_t x, int32_t y) {
        g_saveUnder[static_cast<size_t>(y) * g_savePitch + x] = p;
    });
    g_savedValid = true;
    bool facetSet = g_peace && g_facet != 0;
    if (facetSet && !g_facetPrepared)
        PrepareFacetCursorImages();
    const CursorImage& image = g_images[static_cast<size_t>(index)];
    const std::vector<uint16_t>& pixels = facetSet ? image.facet : image.plain;
    ForEachScreenPixel(g_saved, [&](uint16_t& p, int32_t x, int32_t y) {
        uint16_t c = pixels[static_cast<size_t>(y) * image.width + x];
        if (c != 0)
            p = c;
    });
}

// Finds the pixels through the ring start again, so the back buffer must not scroll or change size
// between the draw and this call.
void RestoreFrameUnderCursor()
{
    if (g_softwareCursor == 0)
        return;
    if (g_savedValid) {
        ForEachScreenPixel(g_saved, [](uint16_t& p, int32_t x, int32_t y) {
            p = g_saveUnder[static_cast<size_t>(y) * g_savePitch + x];
        });
    }
    g_changed = 0;
}

void MoveSoftwareCursor(int32_t)
{
    if (g_softwareCursor == 0 || g_currentSlot < 0)
        return;
    g_redrawPending = true;
}

bool ServicePendingCursorRedraw()
{
    // The flag is taken before the redraw, so a move during it is kept for the next pass. It is
    // used up even when the conditions below prevent presenting.
    if (!g_redrawPending.exchange(false))
        return false;
    if (TeardownInProgress == 0 && g_softwareCursor != 0 && BackBuffer.pixels != nullptr)
        PresentScreenRect(ScreenRect{0, 0, BackBuffer.width, BackBuffer.height}, 1);
    return true;
}

const CursorSlot& GetCursorSlot(int32_t slot)
{
    static const CursorSlot none;
    return slot >= 0 && slot < kCursorSlotCount ? g_slots[static_cast<size_t>(slot)] : none;
}

int32_t GetCurrentCursorSlot() { return g_currentSlot; }

// The pointer lasts until LoadCursorImages or ShutdownCursors replaces the pixels.
const uint16_t* GetCursorImagePixels(int32_t index, bool facetSet, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (index < 0 || index >= kCursorImageCount)
        return nullptr;
    const CursorImage& image = g_images[static_cast<size_t>(index)];
    width = image.width;
    height = image.height;
    const std::vector<uint16_t>& set = facetSet ? image.facet : image.plain;
    return set.empty() ? nullptr : set.data();
}
