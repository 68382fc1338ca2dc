// Gump images composed from gump-art pieces: tiled areas, nine-piece frames with optional
// ornaments, three-piece bars and the highlight over a bar shape.
//
// Everything draws into a PixelBlock (graphics/SurfacePrimitives.h) with the block's width as
// pitch and its height as limit, so pieces that reach outside the block are cut there. Pieces
// are drawn with SpanCopyOpaque unless said otherwise; piece base + N has size wN x hN (0 x 0
// when missing). Tiles that fit their strip are drawn unclipped, the last one of a strip clipped.
// A frame's ornaments are placed at random (the process's one random sequence).
#pragma once

#include "graphics/ScreenRect.h"

#include <cstdint>
#include <vector>

struct PixelBlock;

// Tiles the gump over the whole block from (0, 0); a missing or empty gump draws nothing.
void DrawTiledGumpArea(int32_t id, PixelBlock& block);
// The nine pieces base..base+8 over the whole block (corners, tiled edges, tiled centre), then,
// unless noOrnaments, the ornament pairs base+11..base+18 at random places along the edges.
// With base+1 missing only the top-left corner is drawn.
void DrawGumpFrame(int32_t base, PixelBlock& block, bool noOrnaments);
// The same inside the rectangle {x, y, x + width, y + height} of the block.
void DrawGumpFrameOrnamented(int32_t x, int32_t y, int32_t width, int32_t height, int32_t base, PixelBlock& block,
                             bool noOrnaments);
// The same drawn straight into a picture of pitch x pictureHeight pixels, cut at clip (which lies
// within it): what the frame drawn into a clear block and then laid over the picture where its
// pixels are not clear gives there.
void DrawGumpFrameOrnamented(int32_t x, int32_t y, int32_t width, int32_t height, int32_t base, uint16_t* pixels,
                             int32_t pitch, int32_t pictureHeight, const ScreenRect& clip, bool noOrnaments);
// Only the ornaments DrawGumpFrameOrnamented would lay over that frame (the same random places
// taken), with the rectangles of the block they were drawn in added to placed: a frame drawn
// without ornaments once can take new ones, its old ones put back from a plain copy.
void DrawGumpFrameOrnaments(int32_t x, int32_t y, int32_t width, int32_t height, int32_t base, PixelBlock& block,
                            std::vector<ScreenRect>& placed);
// Tiles the gump from (x, y) over the rectangle, clipped to it and to the block; stippled
// (every other pixel) when stipple is set.
void DrawTiledGumpRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id, PixelBlock& block,
                       bool stipple);
// The same, not stippled, drawn straight into a picture as the frame above.
void DrawTiledGumpRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id, uint16_t* pixels, int32_t pitch,
                       int32_t pictureHeight, const ScreenRect& clip);
// Left cap base at (0, 0), base+1 tiled to the right cap base+2 at the block's right edge;
// nothing unless all three exist.
void DrawGumpBar(int32_t base, PixelBlock& block);
// Highlights a bar shape at (x, y) of the given width: the left cap base's opaque pixels, the
// middle whole, the right cap base+1's opaque pixels (starting one pixel left of the middle's
// end); rows 0..h0 - 1. Each pixel p becomes ((p >> 1) & 0x3DEF) + 0x3DEF.
void LightenGumpBarShape(int32_t x, int32_t y, int32_t width, int32_t base, PixelBlock& block);
// The list boxes' name for it.
inline void DarkenGumpBarShape(int32_t x, int32_t y, int32_t width, int32_t base, PixelBlock& block)
{
    LightenGumpBarShape(x, y, width, base, block);
}
// A vertical strip: the top piece `top` at (0, topY); the middle pieces top+1..top+middleCount in
// turn one below the other from topY + (top height) - 1 while above limit = block height - (height
// of the bottom piece) - bottomReserve, the last one cut at limit; the bottom piece
// top+middleCount+1 at limit - 1. Middle and bottom pieces narrower than the top are centred
// under it. Nothing past the top piece when the first middle piece has no width.
void DrawGumpStrip(int32_t top, int32_t middleCount, PixelBlock& block, int32_t topY, int32_t bottomReserve);
