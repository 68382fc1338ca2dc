// The framework's own drawing target and decoded art (not part of the face).
//
// While the tree is drawn, the target is the back buffer seen as a plain row-major image whose
// first pixel is the screen's top-left: the presenter moves the base over the ring and splits
// every rectangle at the ring's wrap, so nothing drawn inside the clip rectangle it hands down
// ever wraps. Outside a presentation the target is the back buffer as it lies.
//
// Gump art that controls draw every frame is decoded once into a flat block in the screen's
// pixel format, so a frame is row copies instead of run decoding. The cache is emptied when the
// pixel format changes and when the back buffer is re-created.
#pragma once

#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"

#include <cstdint>

struct GumpDrawTarget {
    uint16_t* base = nullptr;
    int32_t width = 0;  // the pitch, and the screen's width
    int32_t height = 0; // the screen's height
};
extern GumpDrawTarget GumpTarget;

int32_t GumpTargetWidth();
int32_t GumpTargetHeight();
// Points the target at the back buffer's first pixel (unrolled ring start) or at given pixels.
void ResetGumpTarget();
void SetGumpTarget(uint16_t* base, int32_t width, int32_t height);

// Draws a w x h image (rows of stride) at screen (x, y) through the span, clipped to clip and
// the target; a null span copies the rows as they are.
void BlitSpansToGumpTarget(const uint16_t* pixels, int32_t stride, int32_t w, int32_t h, int32_t x, int32_t y,
                           const ScreenRect& clip, SpanCallback span);
// Copies a w x h image (rows of stride) to screen (x, y), clipped to clip and the target; with
// transparent set colour 0 is skipped.
void BlitToGumpTarget(const uint16_t* pixels, int32_t stride, int32_t w, int32_t h, int32_t x, int32_t y,
                      const ScreenRect& clip, bool transparent);

// A decoded gump art: width x height pixels (stride = width), screen format; null when missing.
struct DecodedArt {
    int32_t width = 0;
    int32_t height = 0;
    const uint16_t* pixels = nullptr;
};
DecodedArt GetDecodedGumpArt(int32_t id);
void ClearDecodedGumpArt();
// Draws gump art at screen (x, y) clipped, colour 0 transparent: from the decoded block for the
// plain copy, through the art's own blitter (with CurrentHue = hue) otherwise.
void DrawGumpArtToTarget(int32_t id, int32_t x, int32_t y, const ScreenRect& clip, int32_t hue = -1);
