#include "world/WorldObservers.h"

#include "world/WorldObserversLocal.h"

#include <algorithm>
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

template <typename T>
void Remove(std::vector<T*>& list, T* observer)
{
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

// A copy, so that an observer may unregister itself while it is told.
template <typename T, typename Fn>
void Tell(const std::vector<T*>& list, Fn&& fn)
{
    const std::vector<T*> copy = list;
    for (T* observer : copy)
        fn(*observer);
}

} // namespace

void AddItemObserver(ItemObserver* observer) { ItemObservers().push_back(observer); }
void RemoveItemObserver(ItemObserver* observer) { Remove(ItemObservers(), observer); }
void AddMobileObserver(MobileObserver* observer) { MobileObservers().push_back(observer); }
void RemoveMobileObserver(MobileObserver* observer) { Remove(MobileObservers(), observer); }

namespace worldobservers {

void ItemReleased(Item& item)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnItemReleased(item); });
}
void ItemLeftWorld(Item& item)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnItemLeftWorld(item); });
}
void ContainerChanged(ContainerItem& container, Item& item, bool added)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnContainerChanged(container, item, added); });
}
void VendorStockChanged(WorldObject* vendor, uint32_t itemSerial)
{
    Tell(ItemObservers(), [&](ItemObserver& o) { o.OnVendorStockChanged(vendor, itemSerial); });
}
void EquipmentChanged(Mobile& mobile)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnEquipmentChanged(mobile); });
}
void MobileGoing(Mobile& mobile)
{
    Tell(MobileObservers(), [&](MobileObserver& o) { o.OnMobileGoing(mobile); });
}

} // namespace worldobservers
