/*
 * Picks the span routine that mixes an image's rows into the gump target for each blend mode;
 * Opaque and SkipZero share the default branch, where only SkipZero asks for zero pixels to be
 * left out.
 */
#include "ui/GumpBlit.h"

#include "graphics/Spans.h"
#include "ui/GumpDraw.h"

void BlitGumpPixels(const uint16_t* pixels, int32_t stride, int32_t w, int32_t h, int32_t x, int32_t y,
                    const ScreenRect& clip, GumpBlit mode)
{
    switch (mode) {
    case GumpBlit::HalfBlend: BlitSpansToGumpTarget(pixels, stride, w, h, x, y, clip, SpanBlendHalfOpaque); break;
    case GumpBlit::ThreeQuarterBlend:
        BlitSpansToGumpTarget(pixels, stride, w, h, x, y, clip, SpanBlendThreeQuarters);
        break;
    case GumpBlit::ThreeQuarterShade: BlitSpansToGumpTarget(pixels, stride, w, h, x, y, clip, SpanBlend75); break;
    default: BlitToGumpTarget(pixels, stride, w, h, x, y, clip, mode == GumpBlit::SkipZero); break;
    }
}
