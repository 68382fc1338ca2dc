#include "gumps/character/RadarGump.h"

#include "gumps/character/CharacterGumps.h"

#include "core/DataFiles.h"
#include "core/DefTables.h"
#include "core/LittleEndian.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/Report.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/Hues.h"
#include "graphics/KeptArt.h"
#include "graphics/SurfacePrimitives.h"
#include "platform/FileStamp.h"
#include "platform/Platform.h"
#include "ui/Cursor.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/MouseInput.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Multis.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <sanitizer/asan_interface.h>
#include <sys/stat.h>

namespace {

constexpr int32_t kLargeKind = 5010;
constexpr int32_t kSmallKind = 5011;
constexpr uint16_t kLightGrey = 0x7BDE;
constexpr uint16_t kWhite555 = 0x7FFF;
constexpr int32_t kColourEntries = 65536;
constexpr int32_t kItemColours = 0x4000;
constexpr uint32_t kRebuildInterval = 500;
constexpr int32_t kDragKeep = 160;
constexpr int32_t kMinimisedWidth = 40, kMinimisedHeight = 20;
constexpr uint16_t kMinimisedColour = 0x1414;
constexpr uint32_t kFlagWall = 0x10;
constexpr uint32_t kFlagFoliage = 0x20000;
constexpr uint32_t kFlagRoof = 0x10000000;
constexpr int32_t kStaticsOutsideX = 5120;

RadarGump* g_radar = nullptr;
uint16_t g_radarBlack = 0x0421;

struct Offset {
    int8_t dx, dy;
};
constexpr Offset kBlobs[3][17] = {
    {{0, 0}, {0, -2}, {1, -2}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, 0}, {1, 0}, {2, 0}, {-2, 1},
     {-1, 1}, {0, 1}, {1, 1}, {-1, 2}, {0, 2}},
    {{0, 0}, {-1, -2}, {0, -2}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {-2, 1},
     {-1, 1}, {0, 1}, {1, 1}, {0, 2}, {1, 2}},
    {{0, 0}, {-1, -2}, {1, -2}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, 0}, {1, 0}, {-2, 1}, {-1, 1},
     {0, 1}, {1, 1}, {2, 1}, {-1, 2}, {1, 2}},
};

// Items whose radar colour is brightened (water and lava pieces, glowing things).
constexpr std::array<std::pair<int32_t, int32_t>, 14> kBrightItems = {{
    {4846, 4892}, {4974, 4974}, {4990, 4994}, {5465, 5465}, {6039, 6044}, {8710, 8748}, {8762, 8777},
    {11070, 11109}, {12950, 12953}, {13371, 13420}, {13422, 13445}, {13456, 13483}, {13493, 13525},
    {13549, 13616},
}};

bool IsBrightItem(int32_t graphic)
{
    for (auto [lo, hi] : kBrightItems)
        if (graphic >= lo && graphic <= hi)
            return true;
    return false;
}

int32_t RemapArt(int32_t artId)
{
    const DefTable* table = GetDefTable(kDefArt);
    auto id = static_cast<uint16_t>(artId);
    if (table != nullptr && table->IsRemapped(id))
        return TranslateId(table, id, 0);
    return artId;
}

int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t FloorMod(int32_t a, int32_t b) { return ((a % b) + b) % b; }

// The art remap table asked once a recompute: without remapped art (an empty table, as most
// installs have) no graphic of the thousands a recompute colours needs to be looked up.
class ArtRemap {
public:
    ArtRemap()
    {
        const DefTable* table = GetDefTable(kDefArt);
        m_any = table != nullptr && !table->IsEmpty();
    }
    int32_t Art(int32_t artId) const { return m_any ? RemapArt(artId) : artId; }
    // The translation of a land graphic for the land pass, or null without remapped art.
    int32_t (*LandArt() const)(int32_t) { return m_any ? RemapArt : nullptr; }
    int32_t Item(int32_t graphic) const { return (Art(kItemColours + graphic) - kItemColours) & 0x3FFF; }

private:
    bool m_any = false;
};

// The light step with its inputs (light levels, a dead player, the pixel format) taken once.
RadarLight CurrentRadarLight()
{
    // The light packet carries a byte; the light tables end at 31.
    int32_t level = std::clamp(GlobalLightLevel, 0, 31) - PersonalLightLevel;
    if (level < 0 || (ThePlayer != nullptr && IsPlayerDeadBody()))
        level = 0;
    return {level, IsUse565()};
}

std::vector<uint16_t> ReadColourTable(const std::filesystem::path& path)
{
    std::vector<uint16_t> table(kColourEntries, 0);
    std::optional<std::vector<uint8_t>> bytes =
        path.empty() ? std::nullopt : ReadWholeFile(path, size_t{1} << 20);
    static bool reported = false;
    if ((!bytes || bytes->size() < static_cast<size_t>(kColourEntries) * 2) && !reported) {
        // Reported once per run; the colours the file lacks read as 0 (black under the light step).
        reported = true;
        ReportMessage("radarcol.mul is missing or short (%zu bytes); the radar shows those colours as black",
                      bytes ? bytes->size() : size_t{0});
    }
    if (bytes) {
        // The file's little-endian words copied as one block where the machine's are the same:
        // each radar window opened converted 65,536 of them one by one.
        size_t n = std::min(bytes->size() / 2, static_cast<size_t>(kColourEntries));
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(table.data(), bytes->data(), n * sizeof(uint16_t));
        else
            for (size_t i = 0; i < n; ++i)
                table[i] = ReadLe16(bytes->data() + 2 * i);
    }
    return table;
}

// The colour table of the last radar opened, with the stamp of the file it was read from. Every
// radar window opened (and every size swap) read the 128 KB file into a fresh buffer, converted it
// and freed the buffer again; an unchanged file now gives the table already read. A file changed
// too recently to tell a later change by its stamp is read again each time.
struct SharedColourTable {
    std::filesystem::path path;
    FileStamp stamp;
    std::shared_ptr<const std::vector<uint16_t>> table;
};

std::shared_ptr<const std::vector<uint16_t>> LoadColourTable()
{
    static SharedColourTable shared;
    std::filesystem::path path = FindDataFile("radarcol.mul");
    struct stat st {};
    const bool found = !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const FileStamp stamp = FileStamp::Of(st);
    if (!found) {
        // No file reads as a table of 0s, one for every radar opened while it stays missing: each
        // window opened made, cleared and freed a 128 KB table of its own.
        static std::shared_ptr<const std::vector<uint16_t>> missing;
        if (missing == nullptr)
            missing = std::make_shared<const std::vector<uint16_t>>(ReadColourTable({}));
        shared = {};
        return missing;
    }
    if (shared.table != nullptr && shared.path == path && shared.stamp.SameState(stamp))
        return shared.table;
    const timespec readAt = FileStamp::ReadClock();
    auto table = std::make_shared<const std::vector<uint16_t>>(ReadColourTable(path));
    if (stamp.StateSettled(readAt))
        shared = {std::move(path), stamp, table};
    else
        shared = {};
    return table;
}

// The grid, depth map and pictures of the radar closed last, for the next radar to draw into: a
// size swap closes the radar and opens the other, and each made its buffers afresh and freed them
// again, cold memory under the sanitizer every time. Poisoned while they wait, so a read through
// a closed radar is still caught.
struct RadarBuffers {
    std::vector<uint16_t> grid, composed, minimised;
    std::vector<uint8_t> depth;
};

RadarBuffers& SpareRadarBuffers()
{
    static auto* spare = new RadarBuffers; // never destroyed: a radar may close while statics go
    return *spare;
}

template <typename T>
void SetPoisoned(const std::vector<T>& buffer, bool poisoned)
{
    if (buffer.capacity() == 0)
        return;
    if (poisoned)
        ASAN_POISON_MEMORY_REGION(buffer.data(), buffer.capacity() * sizeof(T));
    else
        ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.capacity() * sizeof(T));
}

template <typename T>
std::vector<T> TakeSpare(std::vector<T>& spare)
{
    SetPoisoned(spare, false);
    return std::move(spare);
}

// Keeps buffer for the next radar unless the one waiting is larger.
template <typename T>
void KeepSpare(std::vector<T>& spare, std::vector<T>& buffer)
{
    if (buffer.capacity() <= spare.capacity())
        return;
    SetPoisoned(spare, false);
    spare = std::move(buffer);
    SetPoisoned(spare, true);
}

} // namespace

uint16_t RadarBlack() { return g_radarBlack; }
RadarGump* GetRadarGump() { return g_radar; }

uint16_t ScaleRadarColour(uint16_t colour, int32_t f)
{
    int32_t r = (colour >> 10) & 31, g = (colour >> 5) & 31, b = colour & 31;
    int32_t m = std::max({r, g, b});
    if (m != 0)
        f = std::min(f, 31000 / m);
    r = r * f / 1000;
    g = g * f / 1000;
    b = b * f / 1000;
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

uint16_t LightRadarColour(uint16_t colour) { return CurrentRadarLight().Apply(colour); }

uint16_t HueRadarColour(uint16_t colour, int32_t hue)
{
    // The table's entry of hue number h is h - 1; a hue past the table leaves the colour.
    if (hue == 0 || hue - 1 >= kHueCount || hue < 0)
        return colour;
    return GetHueColors(hue - 1)[(colour >> 10) & 31];
}

// --- Construction and lifetime

RadarGump::RadarGump(int32_t x, int32_t y, int32_t kind)
{
    g_radarBlack = IsUse565() ? 0x0841 : 0x0421;
    g_radar = this;
    m_debugName = "radar gump";
    m_x = x;
    m_y = y;
    m_artId = kind;
    int32_t w = 0, h = 0;
    GetGumpSize(kind, &w, &h);
    m_width = m_stride = w;
    m_height = h;
    m_minimisedWidth = kMinimisedWidth;
    m_minimisedHeight = kMinimisedHeight;
    m_gridWidth = static_cast<int16_t>(w / 2);
    m_gridHeight = static_cast<int16_t>(h / 2);
    RadarBuffers& spare = SpareRadarBuffers();
    m_grid = TakeSpare(spare.grid);
    m_depth = TakeSpare(spare.depth);
    m_minimisedImage = TakeSpare(spare.minimised);
    m_composed = TakeSpare(spare.composed);
    // Filled whole rather than through the vectors' own fills, which set (and the fuzz build
    // checked) one entry at a time, several buffers at every size swap.
    FillPixelVector(m_grid, static_cast<size_t>(std::max(m_gridWidth * m_gridHeight, 0)), 0);
    m_depth.resize(m_grid.size());
    if (!m_depth.empty())
        std::memset(m_depth.data(), 0, m_depth.size());
    FillPixelVector(m_minimisedImage, kMinimisedWidth * kMinimisedHeight, kMinimisedColour);
    // The frame is laid by the rebuild below (a new radar always recomputes and composes).
    FillPixelVector(m_composed, static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0);
    m_lastRebuildTick = 0;
    Rebuild();
}

RadarGump::~RadarGump()
{
    if (g_radar == this)
        g_radar = nullptr;
    RadarBuffers& spare = SpareRadarBuffers();
    KeepSpare(spare.grid, m_grid);
    KeepSpare(spare.depth, m_depth);
    KeepSpare(spare.minimised, m_minimisedImage);
    KeepSpare(spare.composed, m_composed);
}

// --- The grid

std::span<const uint16_t> RadarGump::ColourTable()
{
    if (m_colours == nullptr)
        m_colours = LoadColourTable();
    return *m_colours;
}

void RadarGump::Rebuild()
{
    if (MapCenterX == m_lastX && MapCenterY == m_lastY && GlobalLightLevel == m_lastLight &&
        CurrentFacet == m_lastFacet && m_forceRebuild == 0)
        return;
    m_lastX = MapCenterX;
    m_lastY = MapCenterY;
    m_lastLight = GlobalLightLevel;
    m_lastFacet = CurrentFacet;
    m_forceRebuild = 0;
    // The rest of what the grid shows is taken now, so that the picture made later is the one
    // this check would have made.
    m_pendingView = {MapCenterX, MapCenterY, CurrentRadarLight(),
                     !((CurrentSeason == 3 || CurrentSeason == 4) && !GetOption(BoolOpt::TreeCanopies))};
    m_recomputePending = true;
    m_pendingBlinks = 0;
}

void RadarGump::SettlePicture()
{
    if (!m_recomputePending)
        return;
    m_recomputePending = false;
    Recompute(m_pendingView);
    Compose();
    for (int32_t i = 0; i < m_pendingBlinks; ++i)
        BlinkMarker();
    m_pendingBlinks = 0;
}

void RadarGump::RequestRebuild(bool force)
{
    if (force)
        m_forceRebuild = 1;
    m_rebuildDue = true;
}

void RadarGump::SettleRebuild()
{
    if (!m_rebuildDue)
        return;
    m_rebuildDue = false;
    Rebuild();
}

void RadarGump::PeriodicRebuild()
{
    uint32_t now = platform::GetTickCount();
    if (now - m_lastRebuildTick >= kRebuildInterval) {
        m_lastRebuildTick = now;
        Rebuild();
    }
}

void RadarGump::Recompute(const View& view)
{
    ++m_recomputes;
    const int32_t gw = m_gridWidth, gh = m_gridHeight;
    if (gw <= 0 || gh <= 0)
        return;
    const int32_t left = view.x - gw / 2;
    const int32_t top = view.y - gh / 2;
    const bool outside = view.x >= WrapWidth;
    ColourTable();
    const std::vector<uint16_t>& colours = *m_colours;
    const uint16_t black = g_radarBlack;
    const ArtRemap remap;
    const RadarLight light = view.light;
    auto inView = [&](int32_t x, int32_t y) { return x >= left && x < left + gw && y >= top && y < top + gh; };
    auto cellOf = [&](int32_t x, int32_t y) { return static_cast<size_t>(y - top) * gw + (x - left); };

    // Land (its comparisons are the grid's and the map files' own, so it lies in a file of its own).
    ComputeRadarLand({left, top, gw, gh, outside}, colours, black, remap.LandArt(), light, m_grid.data(), m_depth.data());

    // Statics: no wrap-around; only blocks on the player's side of the wrap edge.
    const int32_t bx0 = std::max(0, FloorDiv(left, 8)), by0 = std::max(0, FloorDiv(top, 8));
    const int32_t bx1 = std::min(bx0 + (gw >> 3), MapBlocksX - 1), by1 = std::min(by0 + (gh >> 3), MapBlocksY - 1);
    const bool blobs = view.blobs;
    for (int32_t by = by0; by <= by1; ++by) {
        for (int32_t bx = bx0; bx <= bx1; ++bx) {
            if ((bx * 8 >= kStaticsOutsideX) != outside)
                continue;
            std::span<const uint8_t> records = GetStaticsBlock(bx * MapBlocksY + by);
            for (size_t at = 0; at + kStaticsRecordBytes <= records.size(); at += kStaticsRecordBytes) {
                const uint8_t* rec = records.data() + at;
                int32_t x = bx * 8 + static_cast<int8_t>(rec[2]);
                int32_t y = by * 8 + static_cast<int8_t>(rec[3]);
                int32_t z = static_cast<int8_t>(rec[4]);
                int32_t hue = ReadLe16(rec + 5);
                int32_t graphic = remap.Item(ReadLe16(rec));
                if (IsInvisibleGraphic(graphic))
                    continue;
                const TiledataItemRecord& tile = GetItemTiledata(graphic);
                int32_t height = tile.height;
                int32_t topZ = z + height + ((tile.flags & kFlagRoof) ? 1 : 0) - ((tile.flags & kFlagWall) ? 1 : 0);
                uint16_t base = colours[static_cast<size_t>(kItemColours + graphic)];
                if ((tile.flags & kFlagFoliage) && blobs) {
                    const Offset* points = kBlobs[FloorMod(x + y + topZ + graphic, 3)];
                    for (int32_t i = 0; i < 17; ++i) {
                        int32_t px = x + points[i].dx, py = y + points[i].dy;
                        if (!inView(px, py))
                            continue;
                        size_t cell = cellOf(px, py);
                        m_depth[cell] = 255;
                        uint16_t colour = HueRadarColour(base, hue);
                        if (colour == 0x7FFF)
                            colour = kLightGrey;
                        colour = ScaleRadarColour(colour, 1000 + 200 * (points[i].dy - points[i].dx));
                        m_grid[cell] = light.Apply(colour);
                    }
                    continue;
                }
                if (tile.flags & kFlagRoof) {
                    --x;
                    --y;
                }
                if (!inView(x, y))
                    continue;
                size_t cell = cellOf(x, y);
                if (topZ + 128 < m_depth[cell])
                    continue;
                m_depth[cell] = static_cast<uint8_t>(topZ + 128);
                uint16_t colour = HueRadarColour(base, hue);
                if (colour == 0x7FFF)
                    colour = kLightGrey;
                if (IsBrightItem(graphic))
                    colour = ScaleRadarColour(colour, 1280);
                if (height > 0 && height < 20)
                    colour = ScaleRadarColour(colour, 1000 + 60 * height);
                m_grid[cell] = light.Apply(colour);
            }
        }
    }

    // Multi pieces, in list order.
    for (Item* item = WorldObjectList.head; item != nullptr; item = item->m_worldNext) {
        if (item->m_multiComponents == nullptr)
            continue;
        for (MultiComponentNode* node = item->m_multiComponents->first; node != nullptr; node = node->next) {
            StaticObject* piece = node->object;
            if (piece == nullptr)
                continue;
            int32_t graphic = remap.Item(piece->m_graphic);
            int32_t x = piece->m_x, y = piece->m_y, z = piece->m_z;
            if (GetItemTiledata(graphic).flags & kFlagRoof) {
                --x;
                --y;
            }
            if (!inView(x, y) || IsInvisibleGraphic(graphic))
                continue;
            size_t cell = cellOf(x, y);
            if (z + 128 < m_depth[cell])
                continue;
            m_depth[cell] = static_cast<uint8_t>(z + 128);
            uint16_t colour = HueRadarColour(colours[static_cast<size_t>(kItemColours + graphic)], piece->m_hue);
            if (colour == 0x7FFF)
                colour = kLightGrey;
            m_grid[cell] = light.Apply(colour);
        }
    }
}

void RadarGump::Compose()
{
    m_markerSaved = 0;
    m_markerCounter = 0;
    const int32_t w = m_width, h = m_height;
    // Cleared as one block: a fill pixel by pixel was a third of composing in the fuzz build,
    // which traces the loop's every step.
    if (!m_composed.empty())
        std::memset(m_composed.data(), 0, m_composed.size() * sizeof(uint16_t));
    // The frame decoded once and copied: every move, light change and size swap composed, and
    // each decoded the frame's runs again.
    if (w > 0 && h > 0)
        LayKeptDecodedArt(m_artId, m_composed.data(), w, w, h);
    if (!m_composed.empty())
        LayRadarGrid(m_grid.data(), m_gridWidth, m_gridHeight, g_radarBlack, m_composed.data(), w, h);
    m_markerCounter = 100;
    BlinkMarker();
}

void RadarGump::BlinkMarker()
{
    if (m_recomputePending) {
        // The blinks are replayed on the picture when it is made; ten bring it back.
        m_pendingBlinks = (m_pendingBlinks + 1) % 10;
        return;
    }
    if (++m_markerCounter < 5)
        return;
    m_markerCounter = 0;
    if (m_width <= 0 || m_height <= 0)
        return;
    uint16_t& marker = m_composed[static_cast<size_t>(m_height / 2) * m_width + m_width / 2];
    if (m_markerSaved == 0) {
        m_markerSaved = marker;
        marker = IsUse565() ? 0xFFFF : kWhite555;
    } else {
        marker = m_markerSaved;
        m_markerSaved = 0;
    }
}

void RadarGump::Update()
{
    SettleRebuild();
    PeriodicRebuild();
    BlinkMarker();
}

// --- Drawing and the mouse

void RadarGump::Draw(const ScreenRect& clip)
{
    SettleRebuild();
    const bool small = m_minimised != 0;
    if (!small)
        SettlePicture();
    const uint16_t* pixels = small ? m_minimisedImage.data() : m_composed.data();
    int32_t w = small ? kMinimisedWidth : m_width, h = small ? kMinimisedHeight : m_height;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    ScreenRect own{sx, sy, sx + w, sy + h}, inner;
    if (w <= 0 || h <= 0 || !ClipRect(own, clip, inner))
        return;
    BlitGumpPixels(pixels, w, w, h, sx, sy, inner, GumpBlit::SkipZero);
}

bool RadarGump::HitTest(int32_t x, int32_t y)
{
    SettleRebuild();
    const bool small = m_minimised != 0;
    if (!small)
        SettlePicture();
    int32_t w = small ? kMinimisedWidth : m_width, h = small ? kMinimisedHeight : m_height;
    if (x < 0 || y < 0 || x >= w || y >= h)
        return false;
    return (small ? m_minimisedImage[static_cast<size_t>(y) * w + x] : m_composed[static_cast<size_t>(y) * w + x]) != 0;
}

void RadarGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    m_press.Press();
    BringToFront(0);
}

void RadarGump::OnMouseTick()
{
    m_press.Tick();
}

void RadarGump::OnMouseDrag(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    if (m_press.held != 0 && m_press.clickState != 0 && (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4)) {
        m_press.dragging = 1;
        m_press.clickState = 0;
    }
    int32_t nx = m_x + (x - m_pressX), ny = m_y + (y - m_pressY);
    if (nx + m_width < kDragKeep)
        nx = kDragKeep - m_width;
    if (ny + m_height < kDragKeep)
        ny = kDragKeep - m_height;
    if (nx > BackBuffer.width - kDragKeep)
        nx = BackBuffer.width - kDragKeep;
    if (ny > BackBuffer.height - kDragKeep)
        ny = BackBuffer.height - kDragKeep;
    if (m_press.held != 0)
        MoveGumpBy(this, nx - m_x, ny - m_y, 1, nullptr, 1);
}

void RadarGump::OnLeftButtonUp(int32_t, int32_t)
{
    if (m_press.Release() == PressEnd::DoubleClick) {
        // The factory replaces this radar by the other size: this object is gone afterwards.
        OpenGump(nullptr, kSmallKind, nullptr, false, false);
    }
    SetCaptureGump(nullptr);
}

void RadarGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

void RadarGump::OnMouseOver(int32_t, int32_t) { SetStandardCursor(0); }

// --- What the rest of the client reaches

Gump* OpenRadarWindow(const GumpOpenRequest& request)
{
    int32_t kind = request.kind == kSmallKind ? kSmallKind : kLargeKind;
    if (RadarGump* old = g_radar; old != nullptr && IsValidObject(old)) {
        // Either kind with a radar open swaps its size at the same place.
        int32_t x = old->m_x, y = old->m_y;
        int32_t other = old->m_artId == kLargeKind ? kSmallKind : kLargeKind;
        delete old;
        auto* radar = new RadarGump(0, 0, other);
        AttachGump(radar, nullptr);
        radar->m_x = x;
        radar->m_y = y;
        ClampGumpToScreen(radar);
        return radar;
    }
    auto* radar = new RadarGump(0, 0, kind);
    AttachGump(radar, request.parent);
    return radar;
}

void RebuildRadar(bool force)
{
    if (g_radar == nullptr || !IsValidObject(g_radar))
        return;
    g_radar->RequestRebuild(force);
}

void CloseRadar()
{
    if (g_radar != nullptr && IsValidObject(g_radar))
        delete g_radar;
    g_radar = nullptr;
}

int32_t GetRadarKindFlag(Gump* radar)
{
    // A desktop saver may hand any window of the radar's kind: ask its type, not its kind.
    auto* r = dynamic_cast<RadarGump*>(radar);
    return r != nullptr ? r->Kind5010Flag() : 1;
}
