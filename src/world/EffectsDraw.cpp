// Drawing of effects: the companion's rectangle and art, rotated flights, and static art centred
// in a rectangle for effects fixed on a mobile.
#include "world/Effects.h"

#include "graphics/ArtImages.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "world/EffectsLocal.h"
#include "world/View.h"

namespace {

// Chooses the span and sets what it reads, the current hue and blend table, as globals; draw with
// it before calling this again. Translucency is tested first, so a hued translucent effect gets
// both.
SpanCallback SpanFor(int32_t hue, int32_t renderMode)
{
    if (!IsOpaqueRenderMode(renderMode)) {
        SelectBlendTable(renderMode);
        CurrentHue = hue;
        return hue != 0 ? SpanHueBlendTable : SpanBlendTable;
    }
    if (hue != 0) {
        CurrentHue = hue;
        return SpanHue;
    }
    return SpanCopyOpaque;
}

} // namespace

MissileWorldObject::MissileWorldObject(MissileGump* owner) : m_owner(owner) {}

// If the companion goes first, clearing the owner's pointer makes the effect end on its next
// update.
MissileWorldObject::~MissileWorldObject()
{
    if (m_placed)
        RemoveFromCellGrid();
    if (m_owner && m_owner->m_companion == this)
        m_owner->m_companion = nullptr;
}

void MissileWorldObject::ComputeScreenRect()
{
    if (!m_owner)
        return;
    // The kind belongs to the key because gumps and art are numbered separately, so the same
    // number can mean two pictures.
    if (m_owner->m_currentGraphic != m_sizedGraphic || m_owner->m_randomFrames != m_sizedGump) {
        int32_t w = 0, h = 0;
        if (m_owner->m_randomFrames)
            GetGumpSize(m_owner->m_currentGraphic, &w, &h);
        else
            GetArtRecordSize(::GetArtImage(m_owner->m_currentGraphic + 0x4000), w, h);
        m_sizedGraphic = m_owner->m_currentGraphic;
        m_sizedGump = m_owner->m_randomFrames;
        m_sizedWidth = w;
        m_sizedHeight = h;
    }
    const int32_t width = m_sizedWidth, height = m_sizedHeight;
    const int32_t x = m_owner->X(), y = m_owner->Y();
    // The anchor is the middle of the bottom edge: art 44 by 60 at (100, 200) covers 78 to 122
    // across and 140 to 200 down.
    ScreenRect r{x - width / 2, y - height, x - width / 2 + width, y};
    // Turned art keeps its centre, half its height above the anchor, so in that example it turns
    // about (100, 170) and only the bounds around it change.
    if (m_owner->m_direction != 0) {
        ScreenRect turned{0, 0, width, height};
        RotateRectBounds(m_owner->m_direction, turned);
        const int32_t tw = turned.right - turned.left, th = turned.bottom - turned.top;
        const int32_t cy = y - height / 2;
        r = {x - tw / 2, cy - th / 2, x - tw / 2 + tw, cy - th / 2 + th};
    }
    m_screenRect = {r.left + ViewOffset.x, r.top + ViewOffset.y, r.right + ViewOffset.x, r.bottom + ViewOffset.y};
}

// Uses the same anchor and centre as ComputeScreenRect; change one with the other, or the art
// leaves its rectangle. Lightning is drawn without hue or render mode.
void MissileWorldObject::Draw(const DrawContext& context)
{
    if (!m_owner)
        return;
    const int32_t x = m_owner->X(), y = m_owner->Y();
    const BlitTarget& t = CurrentBlitTarget;
    if (m_owner->m_randomFrames) {
        int32_t width = 0, height = 0;
        GetGumpSize(m_owner->m_currentGraphic, &width, &height);
        DrawGumpClipped(SpanCopyOpaque, m_owner->m_currentGraphic, context.clip, x - width / 2, y - height, t.pixels,
                        t.pitch, t.height);
        return;
    }
    const ArtRecord art = ::GetArtImage(m_owner->m_currentGraphic + 0x4000);
    int32_t width = 0, height = 0;
    if (!GetArtRecordSize(art, width, height))
        return;
    const SpanCallback span =
        SpanFor(static_cast<int32_t>(m_owner->m_hue), static_cast<int32_t>(m_owner->m_renderMode));
    if (m_owner->m_direction != 0)
        DrawRotatedInTarget(art, x, y - height / 2, m_owner->m_direction, context.clip, span);
    else
        DrawArtImageClipped(span, art, context.clip, x - width / 2, y - height);
}

// The rectangle only gives the centre, so larger art reaches beyond it up to clip. Only the low
// eight bits of direction count, and 256 draws unturned.
void DrawStaticArtInRect(int32_t graphic, int32_t direction, const ScreenRect& rect, const ScreenRect& clip,
                         int32_t hue, int32_t renderMode)
{
    const ArtRecord art = GetArtImage(graphic + 0x4000);
    int32_t width = 0, height = 0;
    if (!GetArtRecordSize(art, width, height))
        return;
    const int32_t cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const SpanCallback span = SpanFor(hue, renderMode);
    if ((direction & 0xFF) != 0)
        DrawRotatedInTarget(art, cx, cy, direction & 0xFF, clip, span);
    else
        DrawArtImageClipped(span, art, clip, cx - width / 2, cy - height / 2);
}
