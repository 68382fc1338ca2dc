// Gump art (the pictures of windows and controls) and the raw-bitmap blitters.
//
// A gump-art record lives in the mapped "gumpart.mul" (index "gumpidx.mul", extra word =
// width << 16 | height): height u32 row offsets, in 4-byte units from the record start, then the
// runs of each row, one u32 each (colour in the low 16 bits, length in the high 16 bits). Nothing
// is cached: every call looks the entry up and walks the record in place.
//
// Drawing expands one row at a time into a row buffer and hands the visible part to a span
// callback (graphics/Spans.h), so a row costs one expansion and one callback. Records come from
// files: the walk is bounded by the record's length, a row whose runs fall short is transparent
// past them, runs past the width are cut, and the row buffer grows to the widest row met, so a
// damaged record draws less, never outside the record or the destination. A record too short
// for its row table counts as missing. Main thread only (one shared row buffer).
//
// Destinations are pixels with a pitch in pixels (the drawable width) and a height in rows.
#pragma once

#include "graphics/Spans.h"

#include <cstddef>
#include <cstdint>

struct ScreenRect;

// One gump-art record, bounded: the view the blitters walk.
struct GumpArtRecord {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Builds the view of a record with the given size word; false (view emptied) when the bytes
// cannot hold its row table. Used by the lookups, and by tests and tools on raw bytes.
bool MakeGumpArtRecord(const uint8_t* bytes, size_t size, int32_t extra, GumpArtRecord& out);
// The record of gump id; false when the entry is missing or damaged.
bool FindGumpArt(int32_t id, GumpArtRecord& out);

// Nonzero when the entry exists; width and height are 0 when it does not.
int32_t GetGumpSize(int32_t id, int32_t* width, int32_t* height);
// The width or height of a gump, 0 when it is missing (for layouts that measure one side).
int32_t GumpArtWidth(int32_t id);
int32_t GumpArtHeight(int32_t id);
// Colour of pixel (x, y); 0 when transparent, outside or missing. 5-6-5 when "Use565" is on.
uint16_t GetGumpPixel(int32_t id, int32_t x, int32_t y);
uint16_t GetGumpRecordPixel(const GumpArtRecord& record, int32_t x, int32_t y);

// Top-left of the image at (x, y); clipped to the destination only.
void DrawGump(SpanCallback callback, int32_t id, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
              int32_t height);
// The same, also clipped to clip (right and bottom exclusive).
void DrawGumpClipped(SpanCallback callback, int32_t id, const ScreenRect& clip, int32_t x, int32_t y,
                     uint16_t* destination, int32_t pitch, int32_t height);
// The blitter behind both, on a record already found (clip may be null).
void DrawGumpRecord(SpanCallback callback, const GumpArtRecord& record, const ScreenRect* clip, int32_t x, int32_t y,
                    uint16_t* destination, int32_t pitch, int32_t height);
// Turn 0 as is, 1 a quarter turn counter-clockwise, 2 a half turn, 3 a quarter turn clockwise;
// the turned image's top-left at (x, y). Non-zero colours reach the callback with bit 15 set
// (no 5-6-5 conversion). 0 when the id is 0 or missing, else 1.
int32_t DrawGumpRotated(SpanCallback callback, int32_t id, const ScreenRect& clip, int32_t x, int32_t y,
                        uint16_t* destination, int32_t pitch, int32_t height, int32_t turn);

// Raw bitmaps (row stride = width). Unlike gump art they are passed through unconverted: they are
// images the program already composed in the screen's format.
void BlitBitmap(SpanCallback callback, const uint16_t* source, int32_t width, int32_t height, int32_t x, int32_t y,
                uint16_t* destination, int32_t pitch, int32_t destinationHeight);
void BlitBitmapClipped(SpanCallback callback, const uint16_t* source, const ScreenRect& clip, int32_t width,
                       int32_t height, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
                       int32_t destinationHeight);
void BlitBitmapRotated(SpanCallback callback, const uint16_t* source, const ScreenRect& clip, int32_t width,
                       int32_t height, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
                       int32_t destinationHeight, int32_t turn);
