// What the world model tells the windows built on top of it.
//
// The world model sits below the gumps, so it never calls them: each window folder registers its
// observers at start-up and hears when an object changes or goes, when the player's state changes
// and when a text is to be shown. Observers run on the main thread, in registration order, while
// the object is still whole; they must not release the object they are told about. Registering
// the same observer twice keeps one registration. An observer names the notices it takes when it
// registers and hears only those.
//
// The gumps a world object points at (overhead texts, name bar, its windows) belong to the window
// layer: the world holds them as opaque handles, never calls into them, and lets them go through
// SceneObserver::OnWindowDropped.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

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
    // An item entered (added) or left a container: the container's gumps redraw. The worn items
    // of a mobile that goes leave without it unless a window holds the mobile (m_heldByWindow).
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

// The notices an observer takes, one bit each; an observer is told only of those it registered
// for, so a notice walks only the observers that handle it (a crowd arriving tells several a
// packet). Registering without a set takes every notice.
namespace itemnotice {
inline constexpr uint32_t Released = 1u << 0;
inline constexpr uint32_t ContainerChanged = 1u << 1;
inline constexpr uint32_t VendorStockChanged = 1u << 2;
inline constexpr uint32_t ContainerRefilling = 1u << 3;
inline constexpr uint32_t ContainerRefilled = 1u << 4;
inline constexpr uint32_t ObjectCreated = 1u << 5;
inline constexpr uint32_t ObjectDeleting = 1u << 6;
inline constexpr uint32_t AmountAsked = 1u << 7;
inline constexpr uint32_t ItemPickedUp = 1u << 8;
inline constexpr int32_t kCount = 9;
inline constexpr uint32_t All = (1u << kCount) - 1;
} // namespace itemnotice

namespace mobilenotice {
inline constexpr uint32_t EquipmentChanged = 1u << 0;
inline constexpr uint32_t MobileGoing = 1u << 1;
inline constexpr uint32_t MobileHidden = 1u << 2;
inline constexpr uint32_t MobileIncoming = 1u << 3;
inline constexpr uint32_t VitalsChanged = 1u << 4;
inline constexpr uint32_t Attacking = 1u << 5;
inline constexpr uint32_t PlayerStatusChanged = 1u << 6;
inline constexpr uint32_t PlayerDied = 1u << 7;
inline constexpr uint32_t FollowingChanged = 1u << 8;
inline constexpr uint32_t LoginConfirmed = 1u << 9;
inline constexpr uint32_t PlayerStepped = 1u << 10;
inline constexpr int32_t kCount = 11;
inline constexpr uint32_t All = (1u << kCount) - 1;
} // namespace mobilenotice

namespace scenenotice {
inline constexpr uint32_t SystemText = 1u << 0;
inline constexpr uint32_t TextOverObject = 1u << 1;
inline constexpr uint32_t NameOverObject = 1u << 2;
inline constexpr uint32_t TextsMoved = 1u << 3;
inline constexpr uint32_t ViewScrolled = 1u << 4;
inline constexpr uint32_t MapLookChanged = 1u << 5;
inline constexpr uint32_t WindowDropped = 1u << 6;
inline constexpr int32_t kCount = 7;
inline constexpr uint32_t All = (1u << kCount) - 1;
} // namespace scenenotice

// The notices an observer class handles: those whose handler it declares itself, so a handler
// added later is heard without a list to keep beside it.
namespace worldnotices_detail {
template <typename Own, typename Base>
constexpr uint32_t If(Own, Base, uint32_t bit)
{
    return std::is_same_v<Own, Base> ? 0u : bit;
}
} // namespace worldnotices_detail

template <typename D>
constexpr uint32_t ItemNoticesOf()
{
    using worldnotices_detail::If;
    using B = ItemObserver;
    return If(&D::OnItemReleased, &B::OnItemReleased, itemnotice::Released) |
           If(&D::OnContainerChanged, &B::OnContainerChanged, itemnotice::ContainerChanged) |
           If(&D::OnVendorStockChanged, &B::OnVendorStockChanged, itemnotice::VendorStockChanged) |
           If(&D::OnContainerRefilling, &B::OnContainerRefilling, itemnotice::ContainerRefilling) |
           If(&D::OnContainerRefilled, &B::OnContainerRefilled, itemnotice::ContainerRefilled) |
           If(&D::OnObjectCreated, &B::OnObjectCreated, itemnotice::ObjectCreated) |
           If(&D::OnObjectDeleting, &B::OnObjectDeleting, itemnotice::ObjectDeleting) |
           If(&D::OnAmountAsked, &B::OnAmountAsked, itemnotice::AmountAsked) |
           If(&D::OnItemPickedUp, &B::OnItemPickedUp, itemnotice::ItemPickedUp);
}

template <typename D>
constexpr uint32_t MobileNoticesOf()
{
    using worldnotices_detail::If;
    using B = MobileObserver;
    return If(&D::OnEquipmentChanged, &B::OnEquipmentChanged, mobilenotice::EquipmentChanged) |
           If(&D::OnMobileGoing, &B::OnMobileGoing, mobilenotice::MobileGoing) |
           If(&D::OnMobileHidden, &B::OnMobileHidden, mobilenotice::MobileHidden) |
           If(&D::OnMobileIncoming, &B::OnMobileIncoming, mobilenotice::MobileIncoming) |
           If(&D::OnVitalsChanged, &B::OnVitalsChanged, mobilenotice::VitalsChanged) |
           If(&D::OnAttacking, &B::OnAttacking, mobilenotice::Attacking) |
           If(&D::OnPlayerStatusChanged, &B::OnPlayerStatusChanged, mobilenotice::PlayerStatusChanged) |
           If(&D::OnPlayerDied, &B::OnPlayerDied, mobilenotice::PlayerDied) |
           If(&D::OnFollowingChanged, &B::OnFollowingChanged, mobilenotice::FollowingChanged) |
           If(&D::OnLoginConfirmed, &B::OnLoginConfirmed, mobilenotice::LoginConfirmed) |
           If(&D::OnPlayerStepped, &B::OnPlayerStepped, mobilenotice::PlayerStepped);
}

template <typename D>
constexpr uint32_t SceneNoticesOf()
{
    using worldnotices_detail::If;
    using B = SceneObserver;
    return If(&D::OnSystemText, &B::OnSystemText, scenenotice::SystemText) |
           If(&D::OnTextOverObject, &B::OnTextOverObject, scenenotice::TextOverObject) |
           If(&D::OnNameOverObject, &B::OnNameOverObject, scenenotice::NameOverObject) |
           If(&D::OnTextsMoved, &B::OnTextsMoved, scenenotice::TextsMoved) |
           If(&D::OnViewScrolled, &B::OnViewScrolled, scenenotice::ViewScrolled) |
           If(&D::OnMapLookChanged, &B::OnMapLookChanged, scenenotice::MapLookChanged) |
           If(&D::OnWindowDropped, &B::OnWindowDropped, scenenotice::WindowDropped);
}

// Registers an observer for the notices its class handles.
template <typename D>
void AddItemObserverOf(D* observer);
template <typename D>
void AddMobileObserverOf(D* observer);
template <typename D>
void AddSceneObserverOf(D* observer);

// Registering an observer again adds the notices named to those it takes, keeping its place.
void AddItemObserver(ItemObserver* observer, uint32_t notices = itemnotice::All);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveItemObserver(ItemObserver* observer);
void AddMobileObserver(MobileObserver* observer, uint32_t notices = mobilenotice::All);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveMobileObserver(MobileObserver* observer);
void AddSceneObserver(SceneObserver* observer, uint32_t notices = scenenotice::All);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveSceneObserver(SceneObserver* observer);

template <typename D>
void AddItemObserverOf(D* observer)
{
    AddItemObserver(observer, ItemNoticesOf<D>());
}
template <typename D>
void AddMobileObserverOf(D* observer)
{
    AddMobileObserver(observer, MobileNoticesOf<D>());
}
template <typename D>
void AddSceneObserverOf(D* observer)
{
    AddSceneObserver(observer, SceneNoticesOf<D>());
}
