/*
 * Draws 16-bit images into one shared target, GumpTarget, clipping them to the caller's rectangle
 * and the target's edges. Art without a hue goes through a cache: the first request decodes it
 * into a flat block, and later draws copy rows from there. Hued art bypasses the cache and is
 * drawn by id straight into the target. The target must be set before drawing, since with a null
 * base the draws return without effect.
 */
#include "ui/GumpDraw.h"

#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

GumpDrawTarget GumpTarget;

namespace {

struct CachedArt {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> pixels;
};

struct ArtCache {
    bool use565 = false;
    std::unordered_map<int32_t, CachedArt> entries;
};

ArtCache& Cache()
{
    static ArtCache cache;
    return cache;
}

} // namespace

int32_t GumpTargetWidth() { return GumpTarget.base != nullptr ? GumpTarget.width : BackBuffer.width; }
int32_t GumpTargetHeight() { return GumpTarget.base != nullptr ? GumpTarget.height : BackBuffer.height; }

void ResetGumpTarget()
{
    // Outside a presentation gumps see the buffer as it lies; the presenter sets the unrolled view.
    GumpTarget = {BackBuffer.pixels, BackBuffer.width, BackBuffer.height};
}

void SetGumpTarget(uint16_t* base, int32_t width, int32_t height) { GumpTarget = {base, width, height}; }

void BlitSpansToGumpTarget(const uint16_t* pixels, int32_t stride, int32_t w, int32_t h, int32_t x, int32_t y,
                           const ScreenRect& clip, SpanCallback span)
{
    if (pixels == nullptr || GumpTarget.base == nullptr || w <= 0 || h <= 0)
        return;
    // The visible part is the overlap of image, clip and target, with right and bottom exclusive.
    // With x = -5, w = 20 and a clip from 0 to 100 on a wider target, x0 is 0 and x1 is 15, so 15
    // pixels a row are drawn.
    int32_t x0 = std::max({x, clip.left, 0});
    int32_t y0 = std::max({y, clip.top, 0});
    int32_t x1 = std::min({x + w, clip.right, GumpTarget.width});
    int32_t y1 = std::min({y + h, clip.bottom, GumpTarget.height});
    if (x0 >= x1 || y0 >= y1)
        return;
    int32_t count = x1 - x0;
    // The source skips what was cut off at the left and top: in that example x0 - x is 5, so each
    // row starts at its sixth pixel.
    const uint16_t* s = pixels + static_cast<size_t>(y0 - y) * stride + (x0 - x);
    uint16_t* d = GumpTarget.base + static_cast<ptrdiff_t>(y0) * GumpTarget.width + x0;
    for (int32_t row = y0; row < y1; ++row) {
        if (span != nullptr)
            span(d, s, count);
        else
            std::memcpy(d, s, static_cast<size_t>(count) * sizeof(uint16_t));
        s += stride;
        d += GumpTarget.width;
    }
}

void BlitToGumpTarget(const uint16_t* pixels, int32_t stride, int32_t w, int32_t h, int32_t x, int32_t y,
                      const ScreenRect& clip, bool transparent)
{
    BlitSpansToGumpTarget(pixels, stride, w, h, x, y, clip, transparent ? SpanCopyOpaque : nullptr);
}

DecodedArt GetDecodedGumpArt(int32_t id)
{
    ArtCache& cache = Cache();
    bool use565 = IsUse565();
    // Blocks hold pixels in the format they were decoded for, so a format change drops them all,
    // and pointers handed out earlier are no longer valid.
    if (use565 != cache.use565) {
        cache.entries.clear();
        cache.use565 = use565;
    }
    auto found = cache.entries.find(id);
    if (found == cache.entries.end()) {
        CachedArt art;
        GumpArtRecord record;
        if (FindGumpArt(id, record) && record.width > 0 && record.height > 0) {
            art.width = record.width;
            art.height = record.height;
            art.pixels.assign(static_cast<size_t>(art.width) * art.height, 0);
            DrawGumpRecord(SpanCopy, record, nullptr, 0, 0, art.pixels.data(), art.width, art.height);
        }
        // Missing art is stored too, as an empty entry, so it is looked up once and then answers
        // null until the cache is cleared.
        found = cache.entries.emplace(id, std::move(art)).first;
    }
    const CachedArt& art = found->second;
    return {art.width, art.height, art.pixels.empty() ? nullptr : art.pixels.data()};
}

void ClearDecodedGumpArt() { Cache().entries.clear(); }

void DrawGumpArtToTarget(int32_t id, int32_t x, int32_t y, const ScreenRect& clip, int32_t hue)
{
    if (id <= 0 && id != 0)
        return;
    if (hue < 0) {
        DecodedArt art = GetDecodedGumpArt(id);
        BlitToGumpTarget(art.pixels, art.width, art.width, art.height, x, y, clip, true);
        return;
    }
    if (GumpTarget.base == nullptr)
        return;
    CurrentHue = hue;
    // This path does not go through BlitSpansToGumpTarget, so the clip is cut to the target here.
    ScreenRect bounded{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, GumpTarget.width),
                       std::min(clip.bottom, GumpTarget.height)};
    if (bounded.left < bounded.right && bounded.top < bounded.bottom)
        DrawGumpClipped(SpanHueOpaque, id, bounded, x, y, GumpTarget.base, GumpTarget.width, GumpTarget.height);
}
