// What the world model tells the windows built on top of it.
//
// The world model sits below the gumps, so it never calls them: each window folder registers its
// observers at start-up and hears when an object changes or goes, when the player's state changes
// and when a text is to be shown. Observers run on the main thread, in registration order, while
// the object is still whole; they must not release the object they are told about. Registering
// the same observer twice keeps one registration.
//
// The gumps a world object points at (overhead texts, name bar, its windows) belong to the window
// layer: the world holds them as opaque handles, never calls into them, and lets them go through
// SceneObserver::OnWindowDropped.
#pragma once

#include <cstdint>
#include <string_view>

class Gump;
class Item;
class ContainerItem;
class Mobile;
class WorldObject;

class ItemObserver {
public:
    virtual ~ItemObserver() = default;
    // The item leaves life: gumps naming it drop their owner pointer, globals forget it.
    virtual void OnItemReleased(Item& item) {}
    // An item entered (added) or left a container: the container's gumps redraw.
    virtual void OnContainerChanged(ContainerItem& container, Item& item, bool added) {}
    // An item left a vendor's stock container held by vendor.
    virtual void OnVendorStockChanged(WorldObject* vendor, uint32_t itemSerial) {}
    // A contents packet (0x3C) is about to replace the container's contents (a vendor's stock:
    // its shop window goes first), and has refilled it (its window redraws whole).
    virtual void OnContainerRefilling(ContainerItem& container) {}
    virtual void OnContainerRefilled(ContainerItem& container) {}
    // A new object entered the world from a server record (the texts it had come back).
    virtual void OnObjectCreated(Item& item) {}
    // The server deletes the object (0x1D); told just before it is released.
    virtual void OnObjectDeleting(Item& item) {}
    // Picking up a stack without shift asks how many: the amount window opens for the item.
    virtual void OnAmountAsked(Item& item) {}
    // An item was picked up (DraggedItem holds it now); the press that started it is spent.
    virtual void OnItemPickedUp(uint32_t serial) {}
};

class MobileObserver {
public:
    virtual ~MobileObserver() = default;
    // The mobile's worn items changed: its paperdoll refreshes.
    virtual void OnEquipmentChanged(Mobile& mobile) {}
    // The mobile is going (death records, its action, effects, bound gumps, trade, following);
    // told from its destructor before the world model's own bookkeeping.
    virtual void OnMobileGoing(Mobile& mobile) {}
    // Another mobile turned hidden (server flag 0x80): every top-level window it owns closes.
    virtual void OnMobileHidden(Mobile& mobile) {}
    // A full mobile record (0x78, 0xD3) arrived: an open window of the mobile asks for its status.
    virtual void OnMobileIncoming(Mobile& mobile) {}
    // Vitals changed; kinds: bit 0 hits, bit 1 mana, bit 2 stamina.
    virtual void OnVitalsChanged(Mobile& mobile, int32_t kinds) {}
    // The mobile attacks the player (0xAA).
    virtual void OnAttacking(Mobile& attacker) {}
    // The player's server flags changed.
    virtual void OnPlayerStatusChanged() {}
    // The player died (0x2C); action 1 only closes the modal window.
    virtual void OnPlayerDied(int32_t action) {}
    // The player started (true) or stopped following a mobile.
    virtual void OnFollowingChanged(bool following) {}
    // The server confirmed the login (0x1B); the player stands in the world.
    virtual void OnLoginConfirmed() {}
    // The player moved one cell.
    virtual void OnPlayerStepped() {}
};

class SceneObserver {
public:
    virtual ~SceneObserver() = default;
    // A system text at the bottom of the game area.
    virtual void OnSystemText(int32_t hue, int32_t font, const char* text) {}
    // A text over the object, attached to a gump when given. replace: the object's texts without
    // the keep flag go first; otherwise, while two or more texts are up, the oldest without it goes.
    virtual void OnTextOverObject(WorldObject& object, const char* text, int32_t hue, int32_t font, Gump* attached,
                                  int32_t keep, bool replace)
    {
    }
    // The object's name shown over it (a single click on a static).
    virtual void OnNameOverObject(WorldObject& object, std::u16string_view name, int32_t hue, int32_t font) {}
    // The object stepped: its stack of texts follows it.
    virtual void OnTextsMoved(WorldObject& object) {}
    // The view scrolled: every text over an object follows it.
    virtual void OnViewScrolled() {}
    // What the map shows changed (light level, the player's tile, the facet): the radar redraws;
    // force when the change does not show in those (a multi built, the personal light).
    virtual void OnMapLookChanged(bool force) {}
    // The world lets go of a gump it held (its object left, a container went out of reach, the
    // drag ended): the gump closes when it still lives.
    virtual void OnWindowDropped(Gump* window) {}
};

void AddItemObserver(ItemObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveItemObserver(ItemObserver* observer);
void AddMobileObserver(MobileObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveMobileObserver(MobileObserver* observer);
void AddSceneObserver(SceneObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveSceneObserver(SceneObserver* observer);
