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
    // Where it came from: the ground position (x | y << 16 and z) or a place inside its holder,
    // the holder's serial (0 on the ground) and the layer 1..29 it was worn on (0 when it was not).
    uint32_t xy = 0;
    int16_t z = 0;
    uint32_t holderSerial = 0;
    uint8_t layer = 0;
    uint8_t serverFlags = 0;
    uint16_t fullAmount = 0; // the stack's amount before the pick-up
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
