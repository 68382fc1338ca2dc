// The transparency circle that keeps the player visible under roofs and behind walls.
#pragma once

#include "graphics/RleBlit.h"
#include "graphics/ScreenRect.h"

#include <cstdint>

class WorldObject;

namespace TransparencyCircle {
void SetRadius(int32_t radius);
void SetCenter(int32_t x, int32_t y);
} // namespace TransparencyCircle

// The circle's rectangle in view coordinates (empty while there is none).
ScreenRect GetTransparencyCircleRect();
// True when the object's image lies under the circle (drawn and picked through it).
bool IsUnderTransparencyCircle(const WorldObject* object);
// Draws an art image through the circle into the current blit target, clipped to clip.
void DrawArtThroughTransparencyCircle(SpanCallback callback, const ArtRecord& art, const ScreenRect& clip, int32_t x,
                                      int32_t y);
