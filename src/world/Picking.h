// Picking: the world object under a point of the world view, and the world-view gump's place on
// the screen that the gump framework converts points with.
#pragma once

#include <cstdint>

class Gump;
class WorldObject;
class LandTile;

// The topmost object under a point in the world view's own coordinates (flag 1: any kind).
WorldObject* PickObjectAt(int32_t x, int32_t y, int32_t flag);
// The object under a screen point that passes the validity check, or null.
WorldObject* PickValidObjectAt(int32_t x, int32_t y);
// The land tile under a screen point, or null.
LandTile* PickLandTileAt(int32_t x, int32_t y);
// The world-view gump, or null while none exists.
Gump* GetMapGump();
// The projected pixel point at the game area's top-left corner.
void GetViewScroll(int32_t& x, int32_t& y);
