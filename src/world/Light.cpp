#include "world/Light.h"

#include "core/DataFiles.h"
#include "core/LittleEndian.h"
#include "core/MappedFile.h"
#include "core/Options.h"
#include "core/RangeChecks.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/RleBlit.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/View.h"
#include "world/ViewLocal.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int32_t kBlockWidth = 64;
constexpr int32_t kBlockHeight = 48;
constexpr int32_t kLightIds = 100;
constexpr int32_t kIndexRecord = 12;

std::unique_ptr<MappedFile> g_index;
std::unique_ptr<MappedFile> g_images;

constexpr uint8_t kCurveA[32] = {0, 1, 2, 4, 6, 8, 11, 14, 17, 20, 23, 26, 29, 30, 31, 31,
                                 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr uint8_t kCurveB[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4,
                                 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 21, 23, 25, 27};
constexpr uint8_t kCurveC[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
constexpr uint8_t kCurveD[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

struct Range {
    int32_t first, last, type;
};

int32_t FirstMatch(const Range* ranges, size_t count, int32_t graphic, int32_t fallback)
{
    for (size_t i = 0; i < count; ++i)
        if (graphic >= ranges[i].first && graphic <= ranges[i].last)
            return ranges[i].type;
    return fallback;
}

// Who a light source lights from, and which image it uses.
struct LightSource {
    const WorldObject* owner = nullptr;
    int32_t lightId = -1;
    ScreenRect rect{0, 0, 0, 0};
    LightImage image;
    int32_t colorType = kLightWhite;
    LightChannels amounts[32]; // per light byte, for the coloured pass
};

bool SourceOf(const StaticObject* object, bool colored, bool drawing, LightSource& out)
{
    out.owner = object;
    out.lightId = object->m_direction;
    if (object->IsItem()) {
        const auto* item = static_cast<const Item*>(object);
        if (item->m_parent != nullptr && item->m_parent != item) {
            out.owner = item->m_parent;
            out.lightId = object->GetTileValue3();
        }
    }
    const int32_t graphic = object->m_graphic;
    if (colored && ((graphic >= 14612 && graphic <= 14633) || (graphic >= 15874 && graphic <= 15883)))
        out.lightId = 2;
    if (out.lightId < 0 || out.lightId >= kLightIds)
        return false;
    out.image = GetLightImage(out.lightId);
    if (out.image.pixels == nullptr)
        return false;
    const WorldObject* owner = out.owner;
    if (drawing) {
        if (!owner->m_placed || owner->IsCulled())
            return false;
        // A roof over the cell down-right of the owner keeps the light inside.
        for (const WorldObject* o = GetCellHead(CellIndexOf(owner->m_x + 1, owner->m_y + 1)); o; o = o->m_cellNext) {
            if (o->m_z > owner->m_z + 4 && !o->IsMobile() && !o->IsSpriteSlice() && !o->IsCulled() &&
                (o->IsLand() || (o->GetTileFlags() & 0x4) == 0))
                return false;
        }
    }
    int32_t cx = (owner->m_columnKey) * 22 - ViewOffset.x;
    int32_t cy = (owner->m_x + owner->m_y) * 22 - owner->m_z * 4 - ViewOffset.y + 43;
    if (owner->IsMobile()) {
        const auto* mobile = static_cast<const Mobile*>(owner);
        cx += mobile->m_stepOffsetX;
        cy += mobile->m_stepOffsetY;
    }
    out.rect.left = cx - out.image.width / 2;
    out.rect.top = cy - out.image.height / 2 - 22;
    out.rect.right = out.rect.left + out.image.width;
    out.rect.bottom = out.rect.top + out.image.height;
    out.colorType = colored ? LightColorType(graphic) : kLightWhite;
    if (colored)
        for (int32_t v = 0; v < 32; ++v)
            out.amounts[v] = LightColorAmounts(out.colorType, v);
    return true;
}

bool Intersect(const ScreenRect& a, const ScreenRect& b, ScreenRect& out)
{
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left < out.right && out.top < out.bottom;
}

inline int32_t LightByte(uint8_t v) { return v > 31 ? 31 : v; }

// The darkening below walks every pixel of the lit rectangles: its loops run without the
// sanitizer's per-pixel checks, each row of the target checked once before it is darkened (the
// tables are read at 5-bit channels, and the darkness levels are 0..31, inside the 32 x 32 table).
VELMORA_RANGE_CHECKED_KERNELS_BEGIN

// Splits a pixel of the screen image into 5-bit channels and joins them again.
inline void Split(uint16_t p, bool is565, int32_t& r, int32_t& g, int32_t& b)
{
    if (is565) {
        r = (p >> 11) & 31;
        g = (p >> 6) & 31;
        b = p & 31;
    } else {
        r = (p >> 10) & 31;
        g = (p >> 5) & 31;
        b = p & 31;
    }
}
// A computed black is written as 1: 0 is transparent.
inline uint16_t Join(int32_t r, int32_t g, int32_t b, bool is565)
{
    const auto p = is565 ? static_cast<uint16_t>(r << 11 | g << 6 | b) : static_cast<uint16_t>(r << 10 | g << 5 | b);
    return p != 0 ? p : 1;
}

template <int Channels, bool Is565>
void ApplyBlockRow(uint16_t* row, const uint8_t* d, int32_t count, const uint8_t (*shade)[32])
{
    for (int32_t x = 0; x < count; ++x, d += Channels) {
        const uint16_t p = row[x];
        if (p == 0)
            continue;
        int32_t r, g, b;
        Split(p, Is565, r, g, b);
        const uint8_t* red = shade[d[0]];
        const uint8_t* green = shade[d[Channels == 3 ? 1 : 0]];
        const uint8_t* blue = shade[d[Channels == 3 ? 2 : 0]];
        row[x] = Join(red[r], green[g], blue[b], Is565);
    }
}

// Sixteen pixels of a row worked on at once; a product of a channel (at most 31) and the scale
// (at most 32) fits a lane.
using PixelLanes = uint16_t __attribute__((vector_size(32)));

// One pixel by the rule below, for a row's last few.
template <bool Is565>
uint16_t DarkenUniform(uint32_t p, uint32_t scale)
{
    constexpr uint32_t kRed = Is565 ? 11 : 10;
    constexpr uint32_t kGreen = Is565 ? 6 : 5;
    const uint32_t r = ((p >> kRed & 31) * scale) >> 5;
    const uint32_t g = ((p >> kGreen & 31) * scale) >> 5;
    const uint32_t b = ((p & 31) * scale) >> 5;
    uint32_t out = r << kRed | g << kGreen | b;
    // A computed black is written as 1; a transparent pixel stays 0.
    out |= out == 0 ? 1u : 0u;
    return static_cast<uint16_t>(p != 0 ? out : 0u);
}

// The darkening table's row for `level` as arithmetic: its entry for channel v is
// v x (32 - level) / 32, worked out here for all three channels of a pixel without a table read.
// Only where the ambient darkness alone reaches, which is most of a dark view. Sixteen pixels at a
// time are copied into lanes and back: the undefined-behaviour sanitizer checks every access
// through the row's pointer (its alignment, the address arithmetic), which held the loop to one
// pixel at a time and cost more than the darkening itself.
template <bool Is565>
void ApplyBlockUniformRow(uint16_t* row, int32_t count, uint32_t level)
{
    constexpr int32_t kRed = Is565 ? 11 : 10;
    constexpr int32_t kGreen = Is565 ? 6 : 5;
    constexpr int32_t kLanes = sizeof(PixelLanes) / sizeof(uint16_t);
    const uint32_t scale = 32 - level;
    const auto laneScale = static_cast<uint16_t>(scale);
    int32_t x = 0;
    for (; x + kLanes <= count; x += kLanes) {
        PixelLanes p;
        std::memcpy(&p, row + x, sizeof p);
        const PixelLanes r = ((p >> kRed & 31) * laneScale) >> 5;
        const PixelLanes g = ((p >> kGreen & 31) * laneScale) >> 5;
        const PixelLanes b = ((p & 31) * laneScale) >> 5;
        PixelLanes out = r << kRed | g << kGreen | b;
        out |= static_cast<PixelLanes>(out == 0) & 1;
        out &= static_cast<PixelLanes>(p != 0);
        std::memcpy(row + x, &out, sizeof out);
    }
    for (; x < count; ++x)
        row[x] = DarkenUniform<Is565>(row[x], scale);
}

VELMORA_RANGE_CHECKED_KERNELS_END

// Darkens one block of the blit target by its darkness buffer (bw x bh levels, each 0..31).
template <int Channels, bool Is565>
void ApplyBlock(const uint8_t* buffer, const ScreenRect& block, int32_t bw, int32_t bh, const uint8_t (*shade)[32])
{
    for (int32_t y = 0; y < bh; ++y) {
        uint16_t* row = CurrentBlitTarget.pixels + int64_t{block.top + y} * CurrentBlitTarget.pitch + block.left;
        const uint8_t* d = buffer + y * bw * Channels;
        CheckPixels(row, bw, true);
        CheckRange(d, static_cast<size_t>(bw) * Channels, false);
        ApplyBlockRow<Channels, Is565>(row, d, bw, shade);
    }
}

// Darkens a block no light reaches: every channel of every pixel by the ambient darkness.
template <bool Is565>
void ApplyBlockUniform(const ScreenRect& block, uint8_t level)
{
    for (int32_t y = block.top; y < block.bottom; ++y) {
        uint16_t* row = CurrentBlitTarget.pixels + int64_t{y} * CurrentBlitTarget.pitch + block.left;
        CheckPixels(row, block.right - block.left, true);
        ApplyBlockUniformRow<Is565>(row, block.right - block.left, level);
    }
}

// The sources whose light reaches the rectangle, looked up once per pass rather than per block or
// per rectangle: kept between passes, as the list of a frame is about as long as the last one's.
std::vector<LightSource>& SourcesReaching(const ScreenRect& reach, bool colored)
{
    static std::vector<LightSource> sources;
    sources.clear();
    for (const StaticObject* o = LightSourceList.head; o; o = o->m_lightNext) {
        LightSource s;
        ScreenRect unused;
        if (SourceOf(o, colored, true, s) && Intersect(s.rect, reach, unused))
            sources.push_back(s);
    }
    return sources;
}

template <int Channels>
void LightRect(const ScreenRect& rect, uint8_t ambient, const std::vector<LightSource>& sources)
{
    const bool is565 = IsUse565();
    const auto* shade = ShadeTable;
    const LightSource* list = sources.data();
    const auto sourceCount = static_cast<int32_t>(sources.size());
    auto reaches = [list, sourceCount](const ScreenRect& r) {
        ScreenRect unused;
        for (int32_t i = 0; i < sourceCount; ++i)
            if (Intersect(list[i].rect, r, unused))
                return true;
        return false;
    };
    auto darkenAll = [is565, ambient](const ScreenRect& r) {
        if (is565)
            ApplyBlockUniform<true>(r, ambient);
        else
            ApplyBlockUniform<false>(r, ambient);
    };
    // Most of a dark view lies beyond every light: darkened whole, without a darkness buffer.
    if (!reaches(rect)) {
        darkenAll(rect);
        return;
    }
    uint8_t buffer[kBlockWidth * kBlockHeight * Channels];
    for (int32_t top = rect.top; top < rect.bottom; top += kBlockHeight) {
        for (int32_t left = rect.left; left < rect.right; left += kBlockWidth) {
            const ScreenRect block{left, top, std::min(left + kBlockWidth, rect.right),
                                   std::min(top + kBlockHeight, rect.bottom)};
            if (!reaches(block)) {
                darkenAll(block);
                continue;
            }
            const int32_t bw = block.right - block.left, bh = block.bottom - block.top;
            std::fill(buffer, buffer + bw * bh * Channels, ambient);
            {
                for (int32_t i = 0; i < sourceCount; ++i) {
                    const LightSource& s = list[i];
                    ScreenRect cut;
                    if (!Intersect(s.rect, block, cut))
                        continue;
                    for (int32_t y = cut.top; y < cut.bottom; ++y) {
                        const uint8_t* light = s.image.pixels + (y - s.rect.top) * s.image.width + (cut.left - s.rect.left);
                        uint8_t* d = buffer + ((y - block.top) * bw + (cut.left - block.left)) * Channels;
                        for (int32_t x = cut.left; x < cut.right; ++x, ++light, d += Channels) {
                            const int32_t v = LightByte(*light);
                            if (Channels == 1) {
                                d[0] = static_cast<uint8_t>(std::clamp(d[0] - v, 0, 31));
                            } else {
                                const LightChannels& c = s.amounts[v];
                                d[0] = static_cast<uint8_t>(std::max(d[0] - c.red, 0));
                                d[1] = static_cast<uint8_t>(std::max(d[1] - c.green, 0));
                                d[2] = static_cast<uint8_t>(std::max(d[2] - c.blue, 0));
                            }
                        }
                    }
                }
            }
            if (is565)
                ApplyBlock<Channels, true>(buffer, block, bw, bh, shade);
            else
                ApplyBlock<Channels, false>(buffer, block, bw, bh, shade);
        }
    }
}

template <int Channels>
void RunPass(const ScreenRect& rect)
{
    if (CurrentBlitTarget.pixels == nullptr)
        return;
    const bool colored = Channels == 3;
    const auto ambient = static_cast<uint8_t>(AmbientDarkness(colored));
    if (ambient == 0)
        return; // lights only take darkness away
    LightRect<Channels>(rect, ambient, SourcesReaching(rect, colored));
}

template <int Channels>
void RunViewPass(std::span<const ScreenRect> rects)
{
    if (rects.empty() || BackBuffer.pixels == nullptr)
        return;
    const bool colored = Channels == 3;
    const auto ambient = static_cast<uint8_t>(AmbientDarkness(colored));
    if (ambient == 0)
        return;
    ScreenRect reach = rects.front();
    for (const ScreenRect& r : rects)
        reach = {std::min(reach.left, r.left), std::min(reach.top, r.top), std::max(reach.right, r.right),
                 std::max(reach.bottom, r.bottom)};
    const std::vector<LightSource>& sources = SourcesReaching(reach, colored);
    for (const ScreenRect& r : rects) {
        // Each rectangle where it lies in the ring: one base does not address both sides of
        // its wrap point.
        SetBlitTarget(view::RectBase(r), BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
        LightRect<Channels>(r, ambient, sources);
    }
}

} // namespace

void LoadLightData()
{
    FreeLightData();
    auto index = std::make_unique<MappedFile>(FindDataFile("lightidx.mul").string().c_str());
    auto images = std::make_unique<MappedFile>(FindDataFile("light.mul").string().c_str());
    if (index->OpenMappedFile(false) == nullptr || images->OpenMappedFile(false) == nullptr)
        return;
    g_index = std::move(index);
    g_images = std::move(images);
}

void FreeLightData()
{
    g_index.reset();
    g_images.reset();
}

LightImage GetLightImage(int32_t lightId)
{
    if (!g_index || !g_images || lightId < 0 || lightId >= kLightIds)
        return {};
    const int64_t at = int64_t{lightId} * kIndexRecord;
    if (at + kIndexRecord > g_index->Size())
        return {};
    const uint8_t* record = g_index->View() + at;
    const uint32_t offset = ReadLe32(record);
    const uint32_t length = ReadLe32(record + 4);
    const int32_t width = ReadLe16(record + 8);
    const int32_t height = ReadLe16(record + 10);
    const int64_t bytes = int64_t{width} * height;
    if (offset == 0xFFFFFFFFu || width == 0 || height == 0 || bytes > length ||
        int64_t{offset} + bytes > g_images->Size())
        return {};
    return {g_images->View() + offset, width, height};
}

int32_t LightColorType(int32_t graphic)
{
    int32_t type = kLightWhite;
    switch (graphic) {
    case 4012: type = 30; break;
    case 4017: type = 60; break;
    case 5703: type = 61; break;
    case 6587: case 7979: type = 40; break;
    default: break;
    }
    static constexpr Range kSecond[] = {{2555, 2580, 30}, {2581, 2601, kLightWhite}, {2842, 2856, kLightWhite},
                                        {3553, 3562, 31}, {6217, 6224, 61}, {6227, 6234, 61},
                                        {6522, 6569, 60}, {6571, 6582, 60}, {7885, 7890, 1}};
    type = FirstMatch(kSecond, std::size(kSecond), graphic, type);
    if (graphic == 8148 || graphic == 3948)
        type = 2;
    static constexpr Range kFourth[] = {{3629, 3632, 62},   {3633, 3635, 40},   {3676, 3690, 6},
                                        {4846, 4941, 31},   {12394, 12955, 31}, {13371, 13420, 31},
                                        {13639, 13644, 31}, {14612, 14633, 1},  {14662, 14692, 6},
                                        {14695, 14714, 6},  {14732, 14751, 31}, {15874, 15883, 1},
                                        {15911, 15930, 31}};
    return FirstMatch(kFourth, std::size(kFourth), graphic, type);
}

LightChannels LightColorAmounts(int32_t colorType, int32_t v)
{
    v = std::clamp(v, 0, 31);
    auto c = [](int32_t n) { return static_cast<uint8_t>(n); };
    switch (colorType) {
    case 62: return {kCurveB[v], kCurveB[v], kCurveB[v]};
    case 2: return {c(v / 2), c(v / 2), c(v)};
    case 1: return {0, kCurveC[v], 0};
    case 6: return {kCurveD[v], 0, kCurveC[v]};
    case 30: return {kCurveA[v], c(kCurveA[v] / 2), 0};
    case 31: return {kCurveC[v], c(kCurveC[v] / 2), 0};
    case 40: return {c(v), 0, 0};
    case 60: return {kCurveC[v], kCurveC[v], 0};
    case 61: return {kCurveB[v], kCurveB[v], 0};
    default: return {c(v), c(v), c(v)};
    }
}

int32_t AmbientDarkness(bool colored)
{
    if (IsPlayerDeadBody())
        return 0;
    const int32_t world = GlobalLightLevel;
    const int32_t level = world - PersonalLightLevel;
    const bool darkNights = GetOption(BoolOpt::DarkNights);
    if (colored) {
        if (darkNights && world >= 12 && level >= 12)
            return 30;
        return std::clamp(level, 0, 31);
    }
    int32_t clamped = std::clamp(level, 0, 31);
    if (darkNights && world > 12 && clamped >= 6)
        clamped = std::max(clamped, 24);
    return clamped;
}

void LightPass(const ScreenRect& rect) { RunPass<3>(rect); }
void LightPassGrey(const ScreenRect& rect) { RunPass<1>(rect); }

void LightViewRects(std::span<const ScreenRect> rects, bool colored)
{
    if (colored)
        RunViewPass<3>(rects);
    else
        RunViewPass<1>(rects);
}

void InvalidateLightRect(const WorldObject* object)
{
    if (object == nullptr || !object->IsStaticBased())
        return;
    LightSource s;
    if (SourceOf(static_cast<const StaticObject*>(object), GetOption(BoolOpt::ColoredLighting), false, s))
        InvalidateRect(s.rect);
}
