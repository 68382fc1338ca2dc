// Using, naming and picking up world objects: the item the player holds while dragging and the
// pick-up request that starts a drag.
//
// Picking up takes the item out of the world at once and remembers everything about it, so that
// a refused pick-up can put it back where it was. A plain item is released (the server sends it
// again wherever it ends up); a container only leaves the world, keeping its contents, so that
// putting it back restores what was inside. The world never names window classes: the ui hears
// that a drag began (ObjectUseObserver::OnDragStarted) and makes the gump that carries the item.
// Main thread only.
#pragma once

#include <cstdint>

class Gump;
class WorldObject;
class Item;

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

// Picks up amount of the object (0 = ask for piles, the whole pile with Shift) and starts dragging.
// Nothing for an object out of reach.
void PickUpObject(WorldObject* object, int32_t amount);
// Uses (double-clicks) the object: the scrolls start their command (ObjectUseObserver), an open
// map closes, anything else sends 0x06. Records the last used object.
void UseObject(WorldObject* object);
// The single click's name of a static ("You see: " and its localized name); items are named by
// the server and objects that already show a text get nothing.
void ShowStaticName(WorldObject* object);
// A spellbook takes a dragged item of such a graphic (3827..3833, 7981..8044).
// tests only: lets a test read what the program keeps.
bool IsSpellbookDropGraphic(int32_t graphic);

// The refused pick-up (0x27): the held item goes back where it came from (a container with its
// contents), the record is cleared and dragging ends.
void RestoreDraggedItem();
// The drop was answered: the record is cleared and dragging ends.
void ClearDraggedItem();
// The container held while it is dragged (kept with its contents), or null.
Item* GetHeldContainer();
// The item's release calls it: a held container the server deleted meanwhile is not held any
// more (its memory goes to the next object made).
void ForgetHeldContainer(const Item* item);

// The graphic of the object last passed to UseObject (its serial is GetLastObjectUsed()).
extern uint16_t LastUsedGraphic;

// What the player used and targeted last, which the macros use again: the serial of the object
// last passed to UseObject (0 none), and the last target the target replies recorded.
uint32_t GetLastObjectUsed();
void SetLastObjectUsed(uint32_t serial);
struct LastTargetRecord {
    int32_t kind = 0; // 1 an object with a serial, 2 the ground, 3 a static with its graphic
    uint32_t serial = 0xFFFFFFFF;
    int32_t x = 0, y = 0, z = 0;
    int32_t graphic = 0;
};
const LastTargetRecord& GetLastTarget();
void SetLastTarget(const LastTargetRecord& target);

// What using and picking up objects tell the layers above, through observers registered at
// start-up.
class ObjectUseObserver {
public:
    virtual ~ObjectUseObserver() = default;
    // Using a command scroll starts the text command "scroll", which may wait for a target (kind
    // 1 a location, 2 a mobile, 0 none: sent at once; value the scroll's serial): the target
    // cursor takes the request.
    virtual void OnCommandScrollUsed(int32_t kind, uint32_t serial) {}
    // A pick-up request went out and DraggedItem holds the item: the ui makes the drag gump that
    // carries it and keeps it in DraggedItem.dragGump.
    virtual void OnDragStarted() {}
};
// Registering an observer twice keeps one registration.
void AddObjectUseObserver(ObjectUseObserver* observer);
void RemoveObjectUseObserver(ObjectUseObserver* observer);
