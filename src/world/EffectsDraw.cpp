// Drawing of effects: the companion's rectangle and art, rotated flights, and static art centred
// in a rectangle for effects fixed on a mobile.
#include "world/Effects.h"

#include "graphics/ArtImages.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "world/View.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

SpanCallback SpanFor(int32_t hue, int32_t renderMode)
{
    if (!IsOpaqueRenderMode(renderMode)) {
        SelectBlendTable(renderMode);
        CurrentHue = hue;
        return hue != 0 ? SpanHueBlendTable : SpanBlendTable;
    }
    if (hue != 0) {
        CurrentHue = hue;
        return SpanHue;
    }
    return SpanCopyOpaque;
}

// The rows of the art a rotated draw reads, each decoded the first time the draw reads it: a
// record read pixel by pixel walked the runs of its row again for every pixel drawn. Art larger
// than kMaxPixels is read pixel by pixel still, rather than held whole. Main thread only.
class RotatedRows {
public:
    static constexpr size_t kMaxPixels = size_t{1} << 20;

    // False when the art is too large to hold.
    bool Start(const ArtRecord& art, int32_t width, int32_t height)
    {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (count > kMaxPixels)
            return false;
        m_art = art;
        m_width = width;
        // Only grown: the same few effects draw again every frame.
        if (m_pixels.size() < count)
            m_pixels.resize(count);
        m_decoded.assign(static_cast<size_t>(height), 0);
        return true;
    }

    uint16_t Pixel(int32_t u, int32_t v)
    {
        uint16_t* row = m_pixels.data() + static_cast<size_t>(v) * static_cast<size_t>(m_width);
        if (m_decoded[static_cast<size_t>(v)] == 0) {
            ReadArtRecordRow(m_art, v, {row, static_cast<size_t>(m_width)});
            m_decoded[static_cast<size_t>(v)] = 1;
        }
        return row[u];
    }

private:
    ArtRecord m_art;
    int32_t m_width = 0;
    std::vector<uint16_t> m_pixels;
    std::vector<uint8_t> m_decoded;
};

// Art rotated about its centre, the centre at (cx, cy) of the current blit target.
void DrawRotatedInTarget(const ArtRecord& art, int32_t cx, int32_t cy, int32_t angle, const ScreenRect& clip,
                         SpanCallback span)
{
    int32_t width = 0, height = 0;
    const BlitTarget& t = CurrentBlitTarget;
    if (t.pixels == nullptr || !GetArtRecordSize(art, width, height) || width == 0 || height == 0)
        return;
    ScreenRect bounds{0, 0, width, height};
    RotateRectBounds(angle, bounds);
    const int32_t bw = bounds.right - bounds.left, bh = bounds.bottom - bounds.top;
    const int32_t left = cx - bw / 2, top = cy - bh / 2;
    const int32_t x0 = std::max({left, clip.left, 0}), x1 = std::min({left + bw, clip.right, t.width});
    const int32_t y0 = std::max({top, clip.top, 0}), y1 = std::min({top + bh, clip.bottom, t.height});
    const int32_t cosA = CosTable[angle & 255], sinA = SinTable[angle & 255];
    const bool is565 = IsUse565();
    static RotatedRows rows;
    const bool held = rows.Start(art, width, height);
    // The drawn pixels of a row go to the span in runs: the callbacks used here treat every
    // pixel alone, so a run draws what as many calls of one pixel draw, for one call's checks.
    uint16_t run[256];
    int32_t runLength = 0;
    uint16_t* runStart = nullptr;
    auto flush = [&] {
        if (runLength == 0)
            return;
        span(runStart, run, runLength);
        if (is565)
            ConvertWrittenSpan(span, runStart, run, runLength);
        runLength = 0;
    };
    for (int32_t y = y0; y < y1; ++y) {
        const int64_t dy = y - cy;
        uint16_t* const row = t.pixels + int64_t{y} * t.pitch;
        for (int32_t x = x0; x < x1; ++x) {
            const int64_t dx = x - cx;
            // The inverse turn brings the screen pixel back into the image.
            const int32_t u = width / 2 + static_cast<int32_t>((dx * cosA + dy * sinA) >> 16);
            const int32_t v = height / 2 + static_cast<int32_t>((dy * cosA - dx * sinA) >> 16);
            const uint16_t pixel = u < 0 || v < 0 || u >= width || v >= height ? uint16_t{0}
                                   : held                                      ? rows.Pixel(u, v)
                                                                               : ArtRecordPixel(art, u, v);
            if (pixel == 0) {
                flush();
                continue;
            }
            if (runLength == static_cast<int32_t>(std::size(run)))
                flush();
            if (runLength == 0)
                runStart = row + x;
            run[runLength++] = pixel;
        }
        flush();
    }
}

} // namespace

MissileWorldObject::MissileWorldObject(MissileGump* owner) : m_owner(owner) {}

MissileWorldObject::~MissileWorldObject()
{
    if (m_placed)
        RemoveFromCellGrid();
    if (m_owner && m_owner->m_companion == this)
        m_owner->m_companion = nullptr;
}

void MissileWorldObject::ComputeScreenRect()
{
    if (!m_owner)
        return;
    if (m_owner->m_currentGraphic != m_sizedGraphic || m_owner->m_randomFrames != m_sizedGump) {
        int32_t w = 0, h = 0;
        if (m_owner->m_randomFrames)
            GetGumpSize(m_owner->m_currentGraphic, &w, &h);
        else
            GetArtRecordSize(::GetArtImage(m_owner->m_currentGraphic + 0x4000), w, h);
        m_sizedGraphic = m_owner->m_currentGraphic;
        m_sizedGump = m_owner->m_randomFrames;
        m_sizedWidth = w;
        m_sizedHeight = h;
    }
    const int32_t width = m_sizedWidth, height = m_sizedHeight;
    const int32_t x = m_owner->X(), y = m_owner->Y();
    ScreenRect r{x - width / 2, y - height, x - width / 2 + width, y};
    if (m_owner->m_direction != 0) {
        ScreenRect turned{0, 0, width, height};
        RotateRectBounds(m_owner->m_direction, turned);
        const int32_t tw = turned.right - turned.left, th = turned.bottom - turned.top;
        const int32_t cy = y - height / 2;
        r = {x - tw / 2, cy - th / 2, x - tw / 2 + tw, cy - th / 2 + th};
    }
    m_screenRect = {r.left + ViewOffset.x, r.top + ViewOffset.y, r.right + ViewOffset.x, r.bottom + ViewOffset.y};
}

void MissileWorldObject::Draw(const DrawContext& context)
{
    if (!m_owner)
        return;
    const int32_t x = m_owner->X(), y = m_owner->Y();
    const BlitTarget& t = CurrentBlitTarget;
    if (m_owner->m_randomFrames) {
        int32_t width = 0, height = 0;
        GetGumpSize(m_owner->m_currentGraphic, &width, &height);
        DrawGumpClipped(SpanCopyOpaque, m_owner->m_currentGraphic, context.clip, x - width / 2, y - height, t.pixels,
                        t.pitch, t.height);
        return;
    }
    const ArtRecord art = ::GetArtImage(m_owner->m_currentGraphic + 0x4000);
    int32_t width = 0, height = 0;
    if (!GetArtRecordSize(art, width, height))
        return;
    const SpanCallback span =
        SpanFor(static_cast<int32_t>(m_owner->m_hue), static_cast<int32_t>(m_owner->m_renderMode));
    if (m_owner->m_direction != 0)
        DrawRotatedInTarget(art, x, y - height / 2, m_owner->m_direction, context.clip, span);
    else
        DrawArtImageClipped(span, art, context.clip, x - width / 2, y - height);
}

void DrawStaticArtInRect(int32_t graphic, int32_t direction, const ScreenRect& rect, const ScreenRect& clip,
                         int32_t hue, int32_t renderMode)
{
    const ArtRecord art = GetArtImage(graphic + 0x4000);
    int32_t width = 0, height = 0;
    if (!GetArtRecordSize(art, width, height))
        return;
    const int32_t cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const SpanCallback span = SpanFor(hue, renderMode);
    if ((direction & 0xFF) != 0)
        DrawRotatedInTarget(art, cx, cy, direction & 0xFF, clip, span);
    else
        DrawArtImageClipped(span, art, clip, cx - width / 2, cy - height / 2);
}
