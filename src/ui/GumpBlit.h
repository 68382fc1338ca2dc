// Copying a gump's own pixels to the frame being drawn, for gumps outside the framework that
// draw their image with a blend of their own.
#pragma once

#include "graphics/ScreenRect.h"

#include <cstdint>

enum class GumpBlit { Opaque, SkipZero, HalfBlend, ThreeQuarterBlend, ThreeQuarterShade };

// A w x h image (rows of stride) to screen (x, y), clipped to clip and the frame. HalfBlend
// blends each non-zero pixel half and half with what lies below (never giving 0); ThreeQuarterBlend
// takes three parts of the pixel to one part below; ThreeQuarterShade does so for every pixel, 0
// included, so that what shows through the image's holes is darkened.
void BlitGumpPixels(const uint16_t* pixels, int32_t stride, int32_t w, int32_t h, int32_t x, int32_t y,
                    const ScreenRect& clip, GumpBlit mode);
