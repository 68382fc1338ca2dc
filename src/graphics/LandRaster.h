// Land tiles into the current blit target: the flat 44 x 44 diamond copied from its art record,
// and the textured triangles of stretched land.
//
// Flat land copies rows 0 to 42 of the diamond (the 2-pixel bottom tip, row 43, is never drawn;
// the next row's tile covers it) through the row tables of graphics/ColorTables.h. Triangles are
// walked in 12-bit fixed point, one division per row, the texture addressed by shifts; each
// texel's channels go through the shade table at the interpolated darkness (0 full light, 31
// black). The grey variants pass every source colour through GreyTable first.
//
// Sources are outside data: a land record shorter than its 1,012 pixels and a texture shorter
// than its size draw nothing, texture coordinates are masked to the texture, and a row whose
// edge walkers cross is skipped. Everything is clipped to the clip rectangle and to the target.
// Main thread only (the blit target is global).
#pragma once

#include "graphics/RleBlit.h"
#include "graphics/ScreenRect.h"

#include <cstddef>
#include <cstdint>

// Draws land art landId (GetLandArtOrDefault) with its box's top-left at (x, y).
void DrawLandTile(int32_t landId, int32_t x, int32_t y, const ScreenRect& clip);
void DrawLandTileGrey(int32_t landId, int32_t x, int32_t y, const ScreenRect& clip);
// The same from a record the caller already holds (bytes null or short: nothing).
void DrawLandRecord(const ArtRecord& art, int32_t x, int32_t y, const ScreenRect& clip, bool grey);

// A triangle corner in target pixels; corner 1..4 names the texture corner it maps to
// (1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left).
struct LandVertex {
    int32_t x = 0;
    int32_t y = 0;
    int8_t corner = 1;
};

// Texture pixels (16-bit little-endian, rows top-down; any alignment) of a 64 x 64
// (sizeSelector 0) or 128 x 128 (sizeSelector 1) texture.
struct LandTexture {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    int32_t sizeSelector = 0;
};

void RasterizeLandTriangle(const BlitTarget& target, const LandTexture& texture, LandVertex a, LandVertex b,
                           LandVertex c, int32_t darknessA, int32_t darknessB, int32_t darknessC,
                           const ScreenRect& clip);
void RasterizeLandTriangleGrey(const BlitTarget& target, const LandTexture& texture, LandVertex a, LandVertex b,
                               LandVertex c, int32_t darknessA, int32_t darknessB, int32_t darknessC,
                               const ScreenRect& clip);
