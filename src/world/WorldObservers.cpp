#include "world/WorldObservers.h"

#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <vector>

namespace {

// An observer may unregister itself (or register another) while it is told, and the walk must
// then go on over the list as it was. The world tells its observers several times a packet: rather
// than copying the list for every walk, a change makes a new list and the old one is kept until
// no walk is reading it.
template <typename T>
struct ObserverList {
    std::vector<T*>* current = new std::vector<T*>;
    std::vector<std::vector<T*>*> retired; // replaced while a walk was reading them
    int32_t walks = 0;                     // walks under way (one inside another's observer)

    void Replace(std::vector<T*>* next)
    {
        if (walks == 0)
            delete current;
        else
            retired.push_back(current);
        current = next;
    }
};

// Built once and never torn down: observers may unregister during exit.
ObserverList<ItemObserver>& ItemObservers()
{
    static auto* observers = new ObserverList<ItemObserver>;
    return *observers;
}

ObserverList<MobileObserver>& MobileObservers()
{
    static auto* observers = new ObserverList<MobileObserver>;
    return *observers;
}

ObserverList<SceneObserver>& SceneObservers()
{
    static auto* observers = new ObserverList<SceneObserver>;
    return *observers;
}

template <typename T>
void Add(ObserverList<T>& list, T* observer)
{
    const std::vector<T*>& now = *list.current;
    if (observer == nullptr || std::find(now.begin(), now.end(), observer) != now.end())
        return;
    auto* next = new std::vector<T*>(now);
    next->push_back(observer);
    list.Replace(next);
}

template <typename T>
void Remove(ObserverList<T>& list, T* observer)
{
    const std::vector<T*>& now = *list.current;
    if (std::find(now.begin(), now.end(), observer) == now.end())
        return;
    auto* next = new std::vector<T*>(now);
    next->erase(std::remove(next->begin(), next->end(), observer), next->end());
    list.Replace(next);
}

// Every observer registered when the walk begins is told, over the list as it was then.
template <typename T, typename Fn>
void Tell(ObserverList<T>& list, Fn&& fn)
{
    struct Walk {
        ObserverList<T>& list;
        explicit Walk(ObserverList<T>& l) : list(l) { ++list.walks; }
        ~Walk()
        {
            if (--list.walks != 0)
                return;
            for (std::vector<T*>* old : list.retired)
                delete old;
            list.retired.clear();
        }
    } walk(list);
    const std::vector<T*>& observers = *list.current;
    for (T* observer : observers)
        fn(*observer);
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
