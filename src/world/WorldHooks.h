// Calls from the world model into modules built on top of it (art, gumps, light, radar,
// multis, effects). Each is a plain function pointer that the owning module installs at its
// start-up; an unset hook means "nothing to tell", so the world model runs on its own.
#pragma once

#include <cstdint>

class Gump;
struct PixelBlock;
class MultiComponentList;
class WorldObject;
class StaticObject;
class Item;
class ContainerItem;
class Mobile;

struct WorldHooks {
    // The art image of an art id.
    const PixelBlock* (*artImage)(int32_t artId) = nullptr;
    // Deletes a gump the world model no longer wants (the gump detaches itself).
    void (*deleteGump)(Gump* gump) = nullptr;
    // An item leaves life: gumps naming it drop their owner pointer, globals forget it.
    void (*itemReleased)(Item* item) = nullptr;
    // An item leaves the world: its status or message gump and any mini-game bound to its
    // serial decide what to do (the world model then deletes the amount and auxiliary gumps).
    void (*itemLeftWorld)(Item* item) = nullptr;
    // A light source entered or left the light list.
    void (*lightSourceChanged)(StaticObject* object) = nullptr;
    // The radar must rebuild (light level change, multi built).
    void (*rebuildRadar)() = nullptr;
    // An item entered (added) or left a container: the container's gumps redraw.
    void (*containerChanged)(ContainerItem* container, Item* item, bool added) = nullptr;
    // A mobile's worn items changed: its paperdoll refreshes.
    void (*equipmentChanged)(Mobile* mobile) = nullptr;
    // An item left a vendor's stock container (graphic 11000) held by vendor.
    void (*vendorStockChanged)(WorldObject* vendor, uint32_t itemSerial) = nullptr;
    // Empties and deletes an item's multi component list; components are released unless
    // keepComponents (they are released on their own as placed objects).
    void (*releaseMultiComponents)(MultiComponentList* list, bool keepComponents) = nullptr;
    // How far a multi's components reach from its item, in tiles.
    int32_t (*multiExtent)(const MultiComponentList* list) = nullptr;
    // Releases the sprite slices cut from a container or mobile.
    void (*releaseSpriteSlices)(ContainerItem* container) = nullptr;
    // A mobile is going: death records, its action, attached effects, bound gumps, trade,
    // following. Called from the destructor before the world-model bookkeeping.
    void (*mobileGoing)(Mobile* mobile) = nullptr;
    // The view centre tile (the terrain module's map centre).
    void (*viewCenter)(int32_t* x, int32_t* y) = nullptr;
};

WorldHooks& GetWorldHooks();
