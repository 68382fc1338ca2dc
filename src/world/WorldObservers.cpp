#include "world/WorldObservers.h"

#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

namespace {

// The observers as registered (with the notices each takes), and for each notice the observers
// that take it, in registration order: a notice walks only those.
template <typename T, int32_t Events>
struct Registrations {
    std::vector<std::pair<T*, uint32_t>> observers;
    std::array<std::vector<T*>, Events> byNotice;

    void Sort()
    {
        for (int32_t e = 0; e < Events; ++e) {
            byNotice[e].clear();
            for (const auto& [observer, notices] : observers)
                if ((notices & (1u << e)) != 0)
                    byNotice[e].push_back(observer);
        }
    }
};

// An observer may unregister itself (or register another) while it is told, and the walk must
// then go on over the list as it was. The world tells its observers several times a packet: rather
// than copying the list for every walk, a change makes a new list and the old one is kept until
// no walk is reading it. Lists replaced during a walk are freed by the next change made outside
// one (registrations are few), so a walk only counts itself in and out. Plain pointers, set up at
// compile time and never torn down: observers may register before any other static is built and
// unregister during exit.
template <typename T, int32_t Events>
struct ObserverList {
    using Lists = Registrations<T, Events>;
    Lists* current = nullptr;                 // none until the first registration
    std::vector<Lists*>* retired = nullptr;   // replaced while a walk was reading them
    int32_t walks = 0;                        // walks under way (one inside another's observer)

    void Replace(Lists* next)
    {
        next->Sort();
        if (walks == 0) {
            delete current;
            if (retired != nullptr) {
                for (Lists* old : *retired)
                    delete old;
                retired->clear();
            }
        } else {
            if (retired == nullptr)
                retired = new std::vector<Lists*>;
            retired->push_back(current);
        }
        current = next;
    }
};

using ItemList = ObserverList<ItemObserver, itemnotice::kCount>;
using MobileList = ObserverList<MobileObserver, mobilenotice::kCount>;
using SceneList = ObserverList<SceneObserver, scenenotice::kCount>;

constinit ItemList g_itemObservers;
constinit MobileList g_mobileObservers;
constinit SceneList g_sceneObservers;

ItemList& ItemObservers() { return g_itemObservers; }
MobileList& MobileObservers() { return g_mobileObservers; }
SceneList& SceneObservers() { return g_sceneObservers; }

template <typename T, int32_t Events>
void Add(ObserverList<T, Events>& list, T* observer, uint32_t notices)
{
    if (observer == nullptr)
        return;
    auto* next = list.current != nullptr ? new Registrations<T, Events>(*list.current) : new Registrations<T, Events>;
    auto at = std::find_if(next->observers.begin(), next->observers.end(),
                           [&](const auto& entry) { return entry.first == observer; });
    if (at == next->observers.end())
        next->observers.emplace_back(observer, notices);
    else if ((at->second | notices) == at->second) {
        delete next;
        return;
    } else
        at->second |= notices;
    list.Replace(next);
}

template <typename T, int32_t Events>
void Remove(ObserverList<T, Events>& list, T* observer)
{
    if (list.current == nullptr)
        return;
    const auto& now = list.current->observers;
    auto match = [&](const auto& entry) { return entry.first == observer; };
    if (std::find_if(now.begin(), now.end(), match) == now.end())
        return;
    auto* next = new Registrations<T, Events>(*list.current);
    std::erase_if(next->observers, match);
    list.Replace(next);
}

// Every observer taking the notice when the walk begins is told, over the list as it was then.
template <uint32_t Notice, typename T, int32_t Events, typename Fn>
void Tell(ObserverList<T, Events>& list, Fn&& fn)
{
    static_assert(std::has_single_bit(Notice) && Notice < (1u << Events));
    if (list.current == nullptr)
        return;
    const std::vector<T*>& observers = list.current->byNotice[std::countr_zero(Notice)];
    if (observers.empty())
        return;
    struct Walk {
        int32_t& walks;
        explicit Walk(int32_t& w) : walks(w) { ++walks; }
        ~Walk() { --walks; }
    } walk(list.walks);
    for (T* observer : observers)
        fn(*observer);
}

} // namespace

void AddItemObserver(ItemObserver* observer, uint32_t notices) { Add(ItemObservers(), observer, notices); }
void RemoveItemObserver(ItemObserver* observer) { Remove(ItemObservers(), observer); }
void AddMobileObserver(MobileObserver* observer, uint32_t notices) { Add(MobileObservers(), observer, notices); }
void RemoveMobileObserver(MobileObserver* observer) { Remove(MobileObservers(), observer); }
void AddSceneObserver(SceneObserver* observer, uint32_t notices) { Add(SceneObservers(), observer, notices); }
void RemoveSceneObserver(SceneObserver* observer) { Remove(SceneObservers(), observer); }

namespace worldobservers {

void ItemReleased(Item& item)
{
    Tell<itemnotice::Released>(ItemObservers(), [&](ItemObserver& o) { o.OnItemReleased(item); });
}
void ContainerChanged(ContainerItem& container, Item& item, bool added)
{
    Tell<itemnotice::ContainerChanged>(ItemObservers(), [&](ItemObserver& o) { o.OnContainerChanged(container, item, added); });
}
void VendorStockChanged(WorldObject* vendor, uint32_t itemSerial)
{
    Tell<itemnotice::VendorStockChanged>(ItemObservers(), [&](ItemObserver& o) { o.OnVendorStockChanged(vendor, itemSerial); });
}
void ContainerRefilling(ContainerItem& container)
{
    Tell<itemnotice::ContainerRefilling>(ItemObservers(), [&](ItemObserver& o) { o.OnContainerRefilling(container); });
}
void ContainerRefilled(ContainerItem& container)
{
    Tell<itemnotice::ContainerRefilled>(ItemObservers(), [&](ItemObserver& o) { o.OnContainerRefilled(container); });
}
void ObjectCreated(Item& item)
{
    Tell<itemnotice::ObjectCreated>(ItemObservers(), [&](ItemObserver& o) { o.OnObjectCreated(item); });
}
void ObjectDeleting(Item& item)
{
    Tell<itemnotice::ObjectDeleting>(ItemObservers(), [&](ItemObserver& o) { o.OnObjectDeleting(item); });
}
void AmountAsked(Item& item)
{
    Tell<itemnotice::AmountAsked>(ItemObservers(), [&](ItemObserver& o) { o.OnAmountAsked(item); });
}
void ItemPickedUp(uint32_t serial)
{
    Tell<itemnotice::ItemPickedUp>(ItemObservers(), [&](ItemObserver& o) { o.OnItemPickedUp(serial); });
}
void EquipmentChanged(Mobile& mobile)
{
    Tell<mobilenotice::EquipmentChanged>(MobileObservers(), [&](MobileObserver& o) { o.OnEquipmentChanged(mobile); });
}
void MobileGoing(Mobile& mobile)
{
    Tell<mobilenotice::MobileGoing>(MobileObservers(), [&](MobileObserver& o) { o.OnMobileGoing(mobile); });
}
void MobileHidden(Mobile& mobile)
{
    Tell<mobilenotice::MobileHidden>(MobileObservers(), [&](MobileObserver& o) { o.OnMobileHidden(mobile); });
}

void MobileIncoming(Mobile& mobile)
{
    Tell<mobilenotice::MobileIncoming>(MobileObservers(), [&](MobileObserver& o) { o.OnMobileIncoming(mobile); });
}
void VitalsChanged(Mobile& mobile, int32_t kinds)
{
    Tell<mobilenotice::VitalsChanged>(MobileObservers(), [&](MobileObserver& o) { o.OnVitalsChanged(mobile, kinds); });
}
void Attacking(Mobile& attacker)
{
    Tell<mobilenotice::Attacking>(MobileObservers(), [&](MobileObserver& o) { o.OnAttacking(attacker); });
}
void PlayerStatusChanged()
{
    Tell<mobilenotice::PlayerStatusChanged>(MobileObservers(), [&](MobileObserver& o) { o.OnPlayerStatusChanged(); });
}
void PlayerDied(int32_t action)
{
    Tell<mobilenotice::PlayerDied>(MobileObservers(), [&](MobileObserver& o) { o.OnPlayerDied(action); });
}
void FollowingChanged(bool following)
{
    Tell<mobilenotice::FollowingChanged>(MobileObservers(), [&](MobileObserver& o) { o.OnFollowingChanged(following); });
}
void LoginConfirmed()
{
    Tell<mobilenotice::LoginConfirmed>(MobileObservers(), [&](MobileObserver& o) { o.OnLoginConfirmed(); });
}
void PlayerStepped()
{
    Tell<mobilenotice::PlayerStepped>(MobileObservers(), [&](MobileObserver& o) { o.OnPlayerStepped(); });
}

void SystemText(int32_t hue, int32_t font, const char* text)
{
    Tell<scenenotice::SystemText>(SceneObservers(), [&](SceneObserver& o) { o.OnSystemText(hue, font, text); });
}
void TextOverObject(WorldObject& object, const char* text, int32_t hue, int32_t font, Gump* attached, int32_t keep,
                    bool replace)
{
    Tell<scenenotice::TextOverObject>(SceneObservers(), [&](SceneObserver& o) { o.OnTextOverObject(object, text, hue, font, attached, keep, replace); });
}
void NameOverObject(WorldObject& object, std::u16string_view name, int32_t hue, int32_t font)
{
    Tell<scenenotice::NameOverObject>(SceneObservers(), [&](SceneObserver& o) { o.OnNameOverObject(object, name, hue, font); });
}
void TextsMoved(WorldObject& object)
{
    Tell<scenenotice::TextsMoved>(SceneObservers(), [&](SceneObserver& o) { o.OnTextsMoved(object); });
}
void ViewScrolled()
{
    Tell<scenenotice::ViewScrolled>(SceneObservers(), [&](SceneObserver& o) { o.OnViewScrolled(); });
}
void MapLookChanged(bool force)
{
    Tell<scenenotice::MapLookChanged>(SceneObservers(), [&](SceneObserver& o) { o.OnMapLookChanged(force); });
}
void DropWindowNow(Gump* window)
{
    Tell<scenenotice::WindowDropped>(SceneObservers(), [&](SceneObserver& o) { o.OnWindowDropped(window); });
}

} // namespace worldobservers
