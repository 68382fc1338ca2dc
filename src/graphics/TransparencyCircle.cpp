/*
 * Answers as though there were no circle: its rectangle is empty, no object lies under it, a
 * radius or centre is not stored, and art goes to DrawArtImageClipped with the caller's clip and
 * position unchanged.
 */
#include "graphics/TransparencyCircle.h"

#include "core/Placeholder.h"

void TransparencyCircle::SetRadius(int32_t) { VELMORA_PLACEHOLDER("transparency circle"); }
void TransparencyCircle::SetCenter(int32_t, int32_t) { VELMORA_PLACEHOLDER("transparency circle"); }

ScreenRect GetTransparencyCircleRect()
{
    VELMORA_PLACEHOLDER("transparency circle");
    return {0, 0, 0, 0};
}
bool IsUnderTransparencyCircle(const WorldObject*)
{
    VELMORA_PLACEHOLDER("transparency circle");
    return false;
}
void DrawArtThroughTransparencyCircle(SpanCallback callback, const ArtRecord& art, const ScreenRect& clip, int32_t x,
                                      int32_t y)
{
    VELMORA_PLACEHOLDER("transparency circle");
    DrawArtImageClipped(callback, art, clip, x, y);
}
