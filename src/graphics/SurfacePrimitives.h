// A PixelBlock is a 16-bit image whose row stride is its width (gump images, composition
// targets), and four primitives on it. Every plotted pixel is clipped to the block, so callers
// may pass rectangles and line ends that reach outside it.
#pragma once

#include "graphics/ScreenRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PixelBlock {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> pixels; // width x height, rows top-down

    PixelBlock() = default;
    PixelBlock(uint16_t w, uint16_t h, uint16_t fill = 0);
    uint16_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint16_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// count pixels set to colour. Every window clears and fills its buffers through this one loop,
// which the fuzz build leaves untraced: a fill's pixels steer nothing.
void FillPixels(uint16_t* pixels, size_t count, uint16_t colour);
// pixels made count pixels of colour, keeping its memory when that holds them. Grows the vector
// by copies of a stretch of clear pixels and fills it whole: a vector's own growth (resize, its
// count constructor, assign) sets its new pixels one at a time, a loop the fuzz build's checks
// slow at every pixel, and every window-sized picture went through it.
void FillPixelVector(std::vector<uint16_t>& pixels, size_t count, uint16_t colour);
// The rectangle of rectWidth x rectHeight pixels at (x, y) set to colour, clipped to a picture of
// width x height pixels whose rows lie pitch pixels apart. Untraced as FillPixels.
void FillPixelRect(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y,
                   int32_t rectWidth, int32_t rectHeight, uint16_t colour);

// A picture taken uncleared (rows of pitch pixels) made the width x height pixels of source
// (rows sourcePitch apart) at its top-left, cut to it, and clear everywhere else: as copying the
// source over a clear picture leaves it.
void CopyOverNewPicture(uint16_t* pixels, int32_t pitch, int32_t rows, const uint16_t* source, int32_t sourcePitch,
                        int32_t width, int32_t height);

// Each pixel p of the rows [top, bottom) and columns [left, right), which the caller has clipped,
// becomes ~p & mask, a zero pixel fromZero instead. Untraced as FillPixels.
void InvertPixelRect(uint16_t* pixels, int32_t pitch, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     uint16_t mask, uint16_t fromZero);

// Clears every other pixel of the w x h rectangle at (x, y) of a pitch-wide image of height rows,
// in a checker pattern starting with the rectangle's own top-left pixel; clipped to the image.
void CheckerPixels(uint16_t* pixels, int32_t pitch, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h);

// Clears one pixel in four of the block: the odd columns of its odd rows. Untraced as FillPixels.
void ClearOddPixels(PixelBlock& block);

// The smallest rectangle of a width x height picture (rows width pixels apart) that holds all its
// non-zero pixels; {0, 0, 0, 0} when every pixel is 0. Untraced as FillPixels.
ScreenRect NonZeroBounds(const uint16_t* pixels, int32_t width, int32_t height);

// Makes block width x height with every pixel 0, reusing its memory when that holds the new size.
// A window that composes its whole image on every redraw keeps one block for it (a static of
// its redraw; main thread) rather than allocating and clearing a new one each time.
void ResetPixelBlock(PixelBlock& block, uint16_t width, uint16_t height);

// Rows top..bottom inclusive; in each, (right - left + 1) / 2 pixel pairs from the even column at
// or left of left (an odd left starts one pixel early, an odd column count loses the last).
int32_t FillRect16(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t color, PixelBlock& block);
// The line from (x0, y0) to (x1, y1), stepped in 16.16 along its longer axis; the truncated step
// can leave the last point one short of the far end.
int32_t DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t color, PixelBlock& block);
// The same walk, each pixel p becoming ((p >> 1) & 0x3DEF) + 0x3DEF.
int32_t DrawTranslucentLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PixelBlock& block);
// The same walk, copying the source block's pixel at each point (points outside either block skip).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t CopyLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PixelBlock& destination, const PixelBlock& source);
