// Art turned about its centre for the effects that fly at an angle: the bounds of each screen
// pixel's turned place in the art are tested for every pixel drawn, against the art's size and the
// clip, all worked out from the effect's position and the art (the effect packets' values are
// tested where they are read, in Effects.cpp and EffectPackets.cpp).
#include "world/EffectsLocal.h"

#include "graphics/ColorTables.h"
#include "graphics/RleBlit.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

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

} // namespace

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
