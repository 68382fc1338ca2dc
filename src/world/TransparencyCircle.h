// The transparency circle that keeps the player visible under roofs and behind walls.
//
// Statics that stand higher than the player and overlap the circle are drawn see-through inside
// it: each of their pixels is blended with what lies behind by its squared distance d from the
// centre, (d x object + (r2 - d) x background) / r2 per 5-bit channel, so the centre shows only
// the background and the rim only the object. One circle for the whole program: radius 2..256
// (default 64), centre in game-area pixels (default the middle of the game area). Main thread.
#pragma once

#include "graphics/RleBlit.h"
#include "graphics/ScreenRect.h"

#include <cstdint>

class WorldObject;

namespace TransparencyCircle {
// Radius limited to 2..256, then Recompute.
void SetRadius(int32_t radius);
// Negative values become 0; x at most game width - 1, y at most game height - 1; then Recompute.
void SetCenter(int32_t x, int32_t y);
// Radius squared, the blend's shift (log2 of it when a power of two, else 0) and the rectangle.
void Recompute();

// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t Radius();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t RadiusSquared();
int32_t Shift();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t CenterX();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t CenterY();
// The blend of a new colour over a background at squared distance d (0..r2), 5-5-5 colours.
uint16_t Blend(uint16_t color, uint16_t background, int32_t d);
} // namespace TransparencyCircle

// The circle's bounding rectangle in view coordinates: centre - radius - 1 to centre + radius + 1.
ScreenRect GetTransparencyCircleRect();
// True when the object is a static tile (not graphics 6038-6066) whose top lies above the
// player's z + 5 and whose rectangle meets the circle's.
bool IsUnderTransparencyCircle(const WorldObject* object);
// Draws an art image through the circle into the current blit target (view coordinates),
// clipped to clip: pixels within the radius are blended, the others go through callback.
void DrawArtThroughTransparencyCircle(SpanCallback callback, const ArtRecord& art, const ScreenRect& clip, int32_t x,
                                      int32_t y);
