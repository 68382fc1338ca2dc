// Using, naming and picking up world objects: the item the player holds while dragging and the
// pick-up request that starts a drag.
#pragma once

#include <cstdint>

class Gump;
class WorldObject;

// The held item. Filled by PickUpObject; the drag gump draws it and the drop reads it.
struct DraggedItemRecord {
    uint32_t serial = 0;         // 0 when nothing is held; 0xFFFFFFFF for a drag without a server item
    uint16_t graphic = 0;
    uint16_t displayGraphic = 0; // the graphic the item is drawn with
    int8_t graphicOffset = 0;
    uint16_t hue = 0;
    uint16_t drawHue = 0;        // 0 = none, else hue number + 1
    uint16_t amount = 0;
    uint32_t tileFlags = 0;
    Gump* dragGump = nullptr;
    // Where the item was taken from, so that a refused pick-up (0x27) puts it back: the server
    // flags, the position (container-local inside a container), and the holder by serial (0 for
    // none): the mobile and the layer it wore the item on, or the container.
    uint8_t serverFlags = 0;
    int32_t x = 0, y = 0, z = 0;
    uint32_t fromMobile = 0;
    int32_t fromLayer = 0;
    uint32_t fromContainer = 0;
};
extern DraggedItemRecord DraggedItem;
// A pick-up request went out and the server has not answered it yet (0x27, 0x29 and 0x1D clear it).
extern bool PickUpPending;

// The ui registers how a drag gump is made from DraggedItem; PickUpObject calls it and keeps the
// gump in DraggedItem.dragGump (the world never names window classes).
void SetDragGumpFactory(Gump* (*factory)());

// Picks up amount of the object (0 = ask for piles, the whole pile with Shift) and starts dragging.
void PickUpObject(WorldObject* object, int32_t amount);
// Uses (double-clicks) the object.
void UseObject(WorldObject* object);
