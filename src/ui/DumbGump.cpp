/*
 * Paints a picture from one of two sources. The constructor fills image block 0 once from raw
 * pixels, gump art or both, and Draw blits that block at the gump's screen position. With artFlag
 * set, Draw leaves the block alone and fetches the art image by tag each time.
 */
#include "ui/DumbGump.h"

#include "graphics/ArtImages.h"
#include "graphics/GumpArt.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "ui/GumpBlit.h"
#include "ui/GumpDraw.h"

#include <algorithm>
#include <cstring>

DumbGump::DumbGump(int32_t x, int32_t y, Gump* /*creator*/, int32_t width, int32_t height, int32_t tagValue,
                   const uint16_t* pixels, int32_t artId)
    : tag(tagValue)
{
    m_debugName = "dumb gump";
    m_x = x;
    m_y = y;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_stride = m_width;
    // A gump without area gets no block; Draw then finds null and leaves, unless artFlag is set,
    // which needs none.
    if (m_width <= 0 || m_height <= 0)
        return;
    uint16_t* destination = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    if (pixels != nullptr)
        std::memcpy(destination, pixels, sizeof(uint16_t) * static_cast<size_t>(m_width) * m_height);
    if (artId != -1)
        DrawGump(SpanCopyOpaque, artId, 0, 0, destination, m_stride, m_height);
}

void DumbGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    if (artFlag != 0) {
        ArtRecord art = GetArtImage(tag);
        if (art.bytes == nullptr || GumpTarget.base == nullptr)
            return;
        // DrawArtImageClipped is given no target, so the current one is switched for this call and
        // put back for later drawing.
        BlitTarget saved = CurrentBlitTarget;
        SetBlitTarget(GumpTarget.base, GumpTarget.width, GumpTarget.width, GumpTarget.height);
        DrawArtImageClipped(SpanCopy, art, clip, sx, sy);
        CurrentBlitTarget = saved;
        return;
    }
    const uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, clip,
                   blendFlag != 0 ? GumpBlit::HalfBlend : GumpBlit::SkipZero);
}
