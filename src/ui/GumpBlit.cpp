#include "ui/GumpBlit.h"

#include "graphics/Spans.h"
#include "ui/GumpDraw.h"

#include <algorithm>
#include <cstddef>

void BlitGumpPixels(const uint16_t* pixels, int32_t stride, int32_t w, int32_t h, int32_t x, int32_t y,
                    const ScreenRect& clip, GumpBlit mode)
{
    if (mode != GumpBlit::HalfBlend) {
        BlitToGumpTarget(pixels, stride, w, h, x, y, clip, mode == GumpBlit::SkipZero);
        return;
    }
    if (pixels == nullptr || GumpTarget.base == nullptr || w <= 0 || h <= 0)
        return;
    int32_t x0 = std::max({x, clip.left, 0});
    int32_t y0 = std::max({y, clip.top, 0});
    int32_t x1 = std::min({x + w, clip.right, GumpTarget.width});
    int32_t y1 = std::min({y + h, clip.bottom, GumpTarget.height});
    if (x0 >= x1 || y0 >= y1)
        return;
    const uint16_t* s = pixels + static_cast<size_t>(y0 - y) * stride + (x0 - x);
    uint16_t* d = GumpTarget.base + static_cast<ptrdiff_t>(y0) * GumpTarget.width + x0;
    for (int32_t row = y0; row < y1; ++row) {
        SpanBlendHalfOpaque(d, s, x1 - x0);
        s += stride;
        d += GumpTarget.width;
    }
}
