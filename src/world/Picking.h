// Picking: which world object lies under a point of the view.
//
// Picking walks the scene in exactly the reverse of the draw order, so the first object whose
// shape covers the point is the one drawn on top. Shapes are real: the land diamond, the
// non-transparent pixels of art images (both copies of a pile), the animation frames of mobiles
// and corpses. Culled objects, sprite slices and missiles are never picked. Main thread only.
#pragma once

#include <cstdint>

class WorldObject;
class StaticObject;

// The topmost object under view point (x, y), or null; land tiles are skipped with ignoreLand.
WorldObject* PickObjectAt(int32_t x, int32_t y, bool ignoreLand);
// The land tile whose rectangle contains view point (x, y) and whose centre lies nearest, or null.
WorldObject* PickLandTileAt(int32_t x, int32_t y);

// Whether a mobile's or corpse's drawn frame covers world pixel (x, y).
bool HitTestMobileFrame(const StaticObject* object, int32_t x, int32_t y);

// The object under a screen point (land included) that passes the validity check, or null.
WorldObject* PickValidObjectAt(int32_t x, int32_t y);
// The projected pixel point at the game area's top-left corner.
void GetViewScroll(int32_t& x, int32_t& y);
