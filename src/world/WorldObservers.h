// What the world model tells the windows built on top of it.
//
// The world model sits below the gumps, so it never calls them: a window that shows an item or a
// mobile registers an observer at start-up and hears when that object changes or goes. Observers
// run on the main thread, in registration order, while the object is still whole; they must not
// release the object they are told about.
#pragma once

#include <cstdint>

class Item;
class ContainerItem;
class Mobile;
class WorldObject;

class ItemObserver {
public:
    virtual ~ItemObserver() = default;
    // The item leaves life: gumps naming it drop their owner pointer, globals forget it.
    virtual void OnItemReleased(Item& item) {}
    // The item leaves the world (its status or message gump and any mini-game bound to it).
    virtual void OnItemLeftWorld(Item& item) {}
    // An item entered (added) or left a container: the container's gumps redraw.
    virtual void OnContainerChanged(ContainerItem& container, Item& item, bool added) {}
    // An item left a vendor's stock container held by vendor.
    virtual void OnVendorStockChanged(WorldObject* vendor, uint32_t itemSerial) {}
};

class MobileObserver {
public:
    virtual ~MobileObserver() = default;
    // The mobile's worn items changed: its paperdoll refreshes.
    virtual void OnEquipmentChanged(Mobile& mobile) {}
    // The mobile is going (death records, its action, effects, bound gumps, trade, following);
    // told from its destructor before the world model's own bookkeeping.
    virtual void OnMobileGoing(Mobile& mobile) {}
};

void AddItemObserver(ItemObserver* observer);
void RemoveItemObserver(ItemObserver* observer);
void AddMobileObserver(MobileObserver* observer);
void RemoveMobileObserver(MobileObserver* observer);
