// The scene's cell grid: the placed objects around the view in draw order, and what redraws when
// an object or a graphic changes.
#pragma once

#include <cstdint>

class WorldObject;
class ContainerItem;

void ClearCellGrid();
void ResetSceneFlags();
// Adds the object's screen rectangle to the dirty list (accepts null).
void InvalidateObjectRect(const WorldObject* object);
// A land graphic's texture changed: its tiles redraw.
int32_t InvalidateLandTilesOfGraphic(int32_t landGraphic);
// An item graphic's flags or hue changed: its placed objects re-sort.
int32_t ReinsertObjectsOfGraphic(int32_t graphic);
// Releases the sprite slices cut from a container or mobile.
void ReleaseSpriteSlices(ContainerItem* owner);
