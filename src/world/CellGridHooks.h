// Stand-ins for the scene's cell grid and dirty rectangles, which the world model calls when
// objects enter and leave the scene. Until the scene lands, linking only keeps the placed
// flag so that the world model's own bookkeeping (and its tests) see a consistent state.
#pragma once

#include <cstdint>

class WorldObject;

// Links the object into its cell and sets its placed flag.
void CellGridLink(WorldObject* object);
// Unlinks the object from its cell and clears its placed flag.
void CellGridUnlink(WorldObject* object);
// Adds the object's screen rectangle to the dirty list (accepts null).
void InvalidateObjectRect(const WorldObject* object);
// A land graphic's texture changed: its tiles redraw.
int32_t InvalidateLandTilesOfGraphic(int32_t landGraphic);
// An item graphic's flags or hue changed: its placed objects re-sort.
int32_t ReinsertObjectsOfGraphic(int32_t graphic);
