// What the text fields and lists share (not part of the face): their buffers' lengths and
// character classes, composing into a PixelBlock and storing it as image 0, and the small arrow
// of a centred choice field.
#pragma once

#include "ui/Gump.h"

#include "graphics/GumpArt.h"
#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"

#include <algorithm>
#include <cstdint>

// The length of a zero-ended buffer of at most `limit` characters.
template <typename CharT>
int32_t TextLength(const CharT* s, int32_t limit)
{
    int32_t n = 0;
    while (n < limit && s[n] != 0)
        ++n;
    return n;
}

inline bool IsAlphanumeric(int32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Copies a composed block into the gump's image 0 (re-created when its size no longer matches).
inline void StoreFieldImage(Gump& gump, const PixelBlock& composed)
{
    uint16_t* block = gump.ImageBlock(0);
    if (block == nullptr || GumpBlockWidth(block) != composed.width || GumpBlockHeight(block) != composed.height) {
        gump.m_stride = std::max<int32_t>(gump.m_stride, composed.width);
        // Rows as wide as the picture are all copied over right below: no clearing first.
        const bool covered = !composed.pixels.empty() && gump.m_stride == composed.width;
        block = gump.EnsureImageBlock(0, composed.width, composed.height,
                                      covered ? BlockPixels::DrawnOver : BlockPixels::Cleared);
    }
    if (block == nullptr || composed.pixels.empty())
        return;
    CopyPixelRows(composed.height, composed.width, GumpBlockPixels(block), composed.pixels.data(), gump.m_stride,
                  composed.width);
}

inline void DrawArtInto(PixelBlock& block, int32_t art, int32_t x, int32_t y)
{
    if (block.pixels.empty())
        return;
    DrawGumpClipped(SpanCopyOpaque, art, ScreenRect{0, 0, block.width, block.height}, x, y, block.pixels.data(),
                    block.width, block.height);
}

// The arrow a centred, enabled field shows on its right, placed by its background art.
inline void DrawFieldArrow(PixelBlock& block, int32_t backgroundArt, int32_t marginX, int32_t marginY)
{
    int32_t w = block.width;
    if (backgroundArt == 2445)
        DrawArtInto(block, 2437, w - marginX - 11, marginY + 2);
    else if (backgroundArt == 2446)
        DrawArtInto(block, 2437, w - marginX - 15, marginY + 2);
    else
        DrawArtInto(block, 5009, w - marginX - 9, 1);
}
