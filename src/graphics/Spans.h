// Span callbacks: the one contract through which every image is drawn. A blitter walks the rows
// of an image and hands each visible run to a SpanCallback, which combines count source pixels
// with count destination pixels (pixel i with pixel i). Sources are 5-5-5; a source 0 is
// transparent for the callbacks marked "non-zero only" and an ordinary colour for the others.
//
// The callbacks read a little global state that drawing code sets right before a draw and that
// nothing restores: CurrentHue, the selected blend table and the stipple phase. Main thread only.
// Hue numbers are checked on every call: one outside the hue table draws with hue 0.
#pragma once

#include "graphics/ColorTables.h"

#include <cstddef>
#include <cstdint>

using SpanCallback = void (*)(uint16_t* destination, const uint16_t* source, int32_t count);

// The hue the hued callbacks use.
extern int32_t CurrentHue;
// The table the table-blend callbacks use; SelectBlendTable sets it.
extern const BlendTable* SelectedBlendTable;

// Every pixel: s.
void SpanCopy(uint16_t* d, const uint16_t* s, int32_t count);
// Non-zero only: s.
void SpanCopyOpaque(uint16_t* d, const uint16_t* s, int32_t count);
// Every pixel: hue colour at the source's green channel.
void SpanHue(uint16_t* d, const uint16_t* s, int32_t count);
// Every pixel: hue colour at the source's red channel; a hue of 3000 or more uses hue 0.
void SpanHueByRed(uint16_t* d, const uint16_t* s, int32_t count);
// Non-zero only: hue colour at the red channel.
void SpanHueOpaque(uint16_t* d, const uint16_t* s, int32_t count);
// Every pixel: grey sources take the hue colour at their red channel, others stay s.
void SpanHueGrey(uint16_t* d, const uint16_t* s, int32_t count);
void SpanHueGreyOpaque(uint16_t* d, const uint16_t* s, int32_t count);
// Non-zero only: half source, half destination (never 0).
void SpanBlendHalfOpaque(uint16_t* d, const uint16_t* s, int32_t count);
// Three quarters source (never 0).
void SpanBlend75(uint16_t* d, const uint16_t* s, int32_t count);
void SpanBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count);
// Three quarters destination (never 0).
void SpanBlend25(uint16_t* d, const uint16_t* s, int32_t count);
void SpanHueBlend75(uint16_t* d, const uint16_t* s, int32_t count);
void SpanHueBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count);
void SpanHueGreyBlend75(uint16_t* d, const uint16_t* s, int32_t count);
void SpanHueGreyBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count);
// Every pixel: each channel through SelectedBlendTable[destination][source].
void SpanBlendTable(uint16_t* d, const uint16_t* s, int32_t count);
// Every pixel: the hue colour at the green channel, blended through the table.
void SpanHueBlendTable(uint16_t* d, const uint16_t* s, int32_t count);
// Non-zero sources on every other pixel, starting on alternate columns from call to call.
void SpanStipple(uint16_t* d, const uint16_t* s, int32_t count);
// Every pixel: reddish sources become the censored-blood colour shaded by their red level.
void SpanCensorBlood(uint16_t* d, const uint16_t* s, int32_t count);
// Non-zero only: like SpanHueGreyOpaque with the hue passed in (font glyphs).
void SpanHueGreyOnly(uint16_t* d, const uint16_t* s, int32_t count, int32_t hue);

// A rectangle of rows count pixels wide, each row as the callback named would draw it: the
// hue's colours are looked up and the loops chosen once for the rectangle, not for every row
// (a glyph is a dozen rows of a few pixels, where that cost more than drawing them).
void SpanRectCopyOpaque(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t count,
                        int32_t rows);
void SpanRectHueOpaque(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t count,
                       int32_t rows, int32_t hue);
void SpanRectHueGreyOnly(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t count,
                         int32_t rows, int32_t hue);

// The names the gump, login and window code use for the same callbacks.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
inline constexpr SpanCallback SpanCopyAll = SpanCopy;
inline constexpr SpanCallback SpanHueFull = SpanHueByRed;
inline constexpr SpanCallback SpanHuePartial = SpanHueGrey;
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
inline constexpr SpanCallback SpanHuePartialOpaque = SpanHueGreyOpaque;
inline constexpr SpanCallback SpanBlendThreeQuarters = SpanBlend75Opaque;

bool IsOpaqueRenderMode(int32_t mode);
// Selects the blend table of a render mode and returns mode & 15; modes without a table select
// an all-zero one.
int32_t SelectBlendTable(int32_t mode);

// The colour SpanCensorBlood draws with (the configuration's "CensoredBloodColor").
void SetCensoredBloodColor(uint16_t color);
// tests only: a test sets up the state directly.
void ResetStipplePhase();

// With "Use565" the blitters convert what a callback just wrote: every pixel for the callbacks
// that write every pixel, the non-zero sources for the others, and exactly the stippled pixels.
void ConvertWrittenSpan(SpanCallback callback, uint16_t* d, const uint16_t* s, int32_t count);
