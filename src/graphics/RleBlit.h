// Blitters of run-length art images (statics and items) through the span callbacks, and the
// rotated art blitters of moving effects.
//
// An art record is: u32 data length, u16 width, u16 height, u16 row start[height] (in 16-bit
// words after the table), then per row pairs {u16 x offset, u16 length} each followed by length
// pixels, a pair of length 0 ending the row; each run starts at the end of the previous one plus
// its own x offset. Records come from data files and the server, so the walk is bounded by the
// record's size and every blit is clipped to the target surface as well as to the clip rect:
// a damaged record draws less, never outside the surface.
#pragma once

#include "graphics/Spans.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct ScreenRect;

struct ArtRecord {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// The surface DrawArtImage and DrawArtImageClipped draw into.
struct BlitTarget {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;  // pixels from one row to the next
    int32_t width = 0;  // drawing never passes these bounds
    int32_t height = 0;
};
extern BlitTarget CurrentBlitTarget;

// Stores the target and returns pixels.
uint16_t* SetBlitTarget(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height);

// Width and height of a record; false when the record is too short for its header.
bool GetArtRecordSize(const ArtRecord& art, int32_t& width, int32_t& height);
// Colour of pixel (x, y) of a record: 0 when transparent, outside or damaged.
uint16_t ArtRecordPixel(const ArtRecord& art, int32_t x, int32_t y);
// Every pixel of a record into out, row by row (width x height, 0 where transparent), each row
// walked once where ArtRecordPixel walks a row per pixel; false when the record is too short for
// its header and row table, or out too small. A damaged run reads as ArtRecordPixel reads it.
bool ReadArtRecordPixels(const ArtRecord& art, std::span<uint16_t> out);
// Row y of a record into out (its width, 0 where transparent), as ReadArtRecordPixels reads it;
// false when the record is too short for its header and row table, y lies outside it or out is
// too small.
bool ReadArtRecordRow(const ArtRecord& art, int32_t y, std::span<uint16_t> out);

// Draws the image with its top-left at (x, y) of the target, clipped to the target.
void DrawArtImage(SpanCallback callback, const ArtRecord& art, int32_t x, int32_t y);
// The same, clipped to clip (right and bottom exclusive) as well.
void DrawArtImageClipped(SpanCallback callback, const ArtRecord& art, const ScreenRect& clip, int32_t x, int32_t y);

// Rotated art into the back buffer: bounds comes from RotateRectBounds(angle, {0, 0, w, h}) and
// its top-left lands at screen (x, y); angle is 1/256 of a turn per step.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void DrawArtRotated(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                    const ScreenRect& clip);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void DrawArtRotatedBlend(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                         const ScreenRect& clip);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void DrawArtRotatedHueGrey(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                           const ScreenRect& clip, int32_t hue);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void DrawArtRotatedHueBlend(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                            const ScreenRect& clip, int32_t hue);
// Replaces rect by the bounding box of its corners rotated about its centre.
void RotateRectBounds(int32_t angle, ScreenRect& rect);
