#include "world/WorldObservers.h"

#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

std::vector<ItemObserver*>& ItemObservers()
{
    static std::vector<ItemObserver*> observers;
    return observers;
}

std::vector<MobileObserver*>& MobileObservers()
{
    static std::vector<MobileObserver*> observers;
    return observers;
}

std::vector<SceneObserver*>& SceneObservers()
{
    static std::vector<SceneObserver*> observers;
    return observers;
}

template <typename T>
void Add(std::vector<T*>& list, T* observer)
{
    if (observer != nullptr && std::find(list.begin(), list.end(), observer) == list.end())
        list.push_back(observer);
}

template <typename T>
void Remove(std::vector<T*>& list, T* observer)
{
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

// A copy, so that an observer may unregister itself while it is told. The world tells its
// observers several times a packet and they are a handful, so the copy stays on the stack.
template <typename T, typename Fn>
void Tell(const std::vector<T*>& list, Fn&& fn)
{
    constexpr size_t kOnStack = 16;
    if (list.size() > kOnStack) {
        const std::vector<T*> copy = list;
        for (T* observer : copy)
            fn(*observer);
        return;
    }
    std::array<T*, kOnStack> copy;
    const size_t count = list.size();
    std::copy(list.begin(), list.end(), copy.begin());
    for (size_t i = 0; i < count; ++i)
        fn(*copy[i]);
}

} // namespace

void AddItemObserver(ItemObserver* observer) { Add(ItemObservers(), observer); }
void RemoveItemObserver(ItemObserver* observer) { Remove(ItemObservers(), observer); }
void AddMobileObserver(MobileObserver* observer) { Add(MobileObservers(), observer); }
void RemoveMobileObserver(MobileObserver* observer) { Remove(MobileObservers(), observer); }
void AddSceneObserver(SceneObserver* observer) { Add(SceneObservers(), observer); }
void RemoveSceneObserver(SceneObserver* observer) { Remove(SceneObservers(), observer); }

namespace worldobservers {

void ItemReleased(Item& item)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnItemReleased(item); });
}
void ContainerChanged(ContainerItem& container, Item& item, bool added)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnContainerChanged(container, item, added); });
}
void VendorStockChanged(WorldObject* vendor, uint32_t itemSerial)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnVendorStockChanged(vendor, itemSerial); });
}
void ContainerRefilling(ContainerItem& container)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnContainerRefilling(container); });
}
void ContainerRefilled(ContainerItem& container)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnContainerRefilled(container); });
}
void ObjectCreated(Item& item)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnObjectCreated(item); });
}
void ObjectDeleting(Item& item)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnObjectDeleting(item); });
}
void AmountAsked(Item& item)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnAmountAsked(item); });
}
void ItemPickedUp(uint32_t serial)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnItemPickedUp(serial); });
}
void EquipmentChanged(Mobile& mobile)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnEquipmentChanged(mobile); });
}
void MobileGoing(Mobile& mobile)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnMobileGoing(mobile); });
}
void MobileHidden(Mobile& mobile)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnMobileHidden(mobile); });
}

void MobileIncoming(Mobile& mobile)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnMobileIncoming(mobile); });
}
void VitalsChanged(Mobile& mobile, int32_t kinds)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnVitalsChanged(mobile, kinds); });
}
void Attacking(Mobile& attacker)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnAttacking(attacker); });
}
void PlayerStatusChanged()
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnPlayerStatusChanged(); });
}
void PlayerDied(int32_t action)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnPlayerDied(action); });
}
void FollowingChanged(bool following)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnFollowingChanged(following); });
}
void LoginConfirmed()
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnLoginConfirmed(); });
}
void PlayerStepped()
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnPlayerStepped(); });
}

void SystemText(int32_t hue, int32_t font, const char* text)
{
    Tell(SceneObservers(), [&](SceneObserver& o) { o.OnSystemText(hue, font, text); });
}
void TextOverObject(WorldObject& object, const char* text, int32_t hue, int32_t font, Gump* attached, int32_t keep,
                    bool replace)
{
    Tell(SceneObservers(), [&](SceneObserver& o) { o.OnTextOverObject(object, text, hue, font, attached, keep, replace); });
}
void NameOverObject(WorldObject& object, std::u16string_view name, int32_t hue, int32_t font)
{
    Tell(SceneObservers(), [&](SceneObserver& o) { o.OnNameOverObject(object, name, hue, font); });
}
void TextsMoved(WorldObject& object)
{
    Tell(SceneObservers(), [&](SceneObserver& o) { o.OnTextsMoved(object); });
}
void ViewScrolled()
{
    Tell(SceneObservers(), [&](SceneObserver& o) { o.OnViewScrolled(); });
}
void MapLookChanged(bool force)
{
    Tell(SceneObservers(), [&](SceneObserver& o) { o.OnMapLookChanged(force); });
}
void DropWindow(Gump*& window)
{
    Gump* dropped = window;
    window = nullptr;
    if (dropped != nullptr)
        Tell(SceneObservers(), [&](SceneObserver& o) { o.OnWindowDropped(dropped); });
}

} // namespace worldobservers
