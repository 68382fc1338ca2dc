#include "world/WorldLists.h"

#include "world/WorldListsLocal.h"

#include "core/Memory.h"
#include "world/AnimData.h"
#include "core/BodyConversion.h"
#include "world/BodyTables.h"
#include "world/ItemOperations.h"
#include "world/ObjectUpdates.h"
#include "world/Light.h"
#include "world/SceneGrid.h"
#include "world/SerialHashTable.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <new>
#include <vector>

PlayerMobile* ThePlayer = nullptr;
uint32_t StoredPlayerSerial = 0;
PlacedList PlacedObjectList;
ItemList WorldObjectList;
MobileChain MobileList;
PlacedList LightSourceList;
PlacedList AnimatedList;
PlacedList SeasonalList;
PlacedList RangeCheckedList;
MultiPreviewStatic* PreviewList = nullptr;
int32_t MobileCount = 0;
int32_t GlobalLightLevel = 0;
int32_t PersonalLightLevel = 0;
int32_t WorldDragging = 0;

namespace {

TrackedEntry* g_trackedHead = nullptr;
TrackedEntry* g_trackedTail = nullptr;

// The newest world-list item of each serial and how many items carry it (0: a free entry of the
// table below). The newest is the one nearest the head, which is what a walk of the list from
// its head would answer. Sixteen bytes: four to a cache line.
// A worn item a mobile keeps as a compact record has a slot of its own kind: count is
// kWornRecordSlot and newest the mobile wearing it. Such a serial is on no item: a lookup makes
// the item (with the mobile's others) and the slot becomes an ordinary one.
struct SerialSlot {
    Item* newest = nullptr;
    uint32_t count = 0;
    uint32_t serial = 0;
};
constexpr uint32_t kWornRecordSlot = 0x80000000u;

struct SerialSlotTraits {
    static bool Used(const SerialSlot& slot) { return slot.count != 0; }
    static uint32_t Serial(const SerialSlot& slot) { return slot.serial; }
    static void Take(SerialSlot& slot, uint32_t serial) { slot = {nullptr, 1, serial}; }
};

// Serial to slot.
using SerialTable = SerialHashTable<SerialSlot, SerialSlotTraits, 1024>;

// Set up at compile time and never torn down: every item made and released and every lookup by
// serial comes here, so there is no first-use guard to test, and items released during exit
// still find it.
union LastingSerialTable {
    constexpr LastingSerialTable() : table() {}
    ~LastingSerialTable() {}
    SerialTable table;
};
constinit LastingSerialTable g_serialIndex;

SerialTable& SerialIndex() { return g_serialIndex.table; }

Item* ScanWorldList(uint32_t serial)
{
    for (Item* item = WorldObjectList.head; item; item = item->m_worldNext)
        if (item->Serial() == serial)
            return item;
    return nullptr;
}

Mobile* WearerOf(const SerialSlot& slot) { return static_cast<Mobile*>(slot.newest); }

void IndexAdd(Item* item, uint32_t serial, bool atHead)
{
    bool made = false;
    SerialSlot* found = &SerialIndex().Add(serial, made);
    // Every way in looks the serial up first, which makes a compact item; should an item of the
    // serial come without, the compact one is made first, where the record put it.
    if (!made && found->count == kWornRecordSlot) {
        WearerOf(*found)->MakeWornItems();
        found = &SerialIndex().Add(serial, made);
    }
    SerialSlot& slot = *found;
    if (!made)
        ++slot.count;
    if (atHead || !slot.newest)
        slot.newest = item;
    else if (slot.count > 1)
        slot.newest = ScanWorldList(serial);
}

void IndexRemove(Item* item, uint32_t serial)
{
    SerialSlot* slot = SerialIndex().Find(serial);
    if (slot == nullptr || slot->count == kWornRecordSlot)
        return;
    if (slot->count == 1) {
        SerialIndex().Erase(*slot);
        return;
    }
    --slot->count;
    if (slot->newest == item)
        slot->newest = ScanWorldList(serial);
}

// Intrusive doubly linked list over a pair of member links, pushed at the head.
template <typename List, typename T>
void PushFront(List& list, T* object, T* T::*next, T* T::*prev)
{
    object->*prev = nullptr;
    object->*next = list.head;
    if (list.head)
        list.head->*prev = object;
    list.head = object;
    if (!list.tail)
        list.tail = object;
}

template <typename List, typename T>
void Unlink(List& list, T* object, T* T::*next, T* T::*prev)
{
    if (object->*prev)
        (object->*prev)->*next = object->*next;
    else if (list.head == object)
        list.head = object->*next;
    if (object->*next)
        (object->*next)->*prev = object->*prev;
    else if (list.tail == object)
        list.tail = object->*prev;
    object->*next = nullptr;
    object->*prev = nullptr;
}

bool IsLightGraphic(int32_t graphic)
{
    return (graphic >= 15874 && graphic <= 15883) || (graphic >= 14612 && graphic <= 14633);
}

// True while the object is still threaded into the placed list.
bool StillPlaced(StaticObject* object) { return IsValidObject(object) && object->m_linkedIn == 1; }

} // namespace

namespace worldlists {

void PlacedAppend(StaticObject* object)
{
    object->m_placedNext = nullptr;
    object->m_placedPrev = PlacedObjectList.tail;
    if (PlacedObjectList.tail)
        PlacedObjectList.tail->m_placedNext = object;
    else
        PlacedObjectList.head = object;
    PlacedObjectList.tail = object;
    object->m_linkedIn = 1;
}

void PlacedUnlink(StaticObject* object)
{
    if (object->m_linkedIn == 1) {
        Unlink(PlacedObjectList, object, &StaticObject::m_placedNext, &StaticObject::m_placedPrev);
    } else if (object->m_linkedIn == 2 && object->IsItem()) {
        auto* item = static_cast<Item*>(object);
        ContainerItem* parent = item->m_parent;
        if (object->m_placedPrev)
            object->m_placedPrev->m_placedNext = object->m_placedNext;
        else if (parent && parent->m_firstChild == item)
            parent->m_firstChild = static_cast<Item*>(object->m_placedNext);
        if (object->m_placedNext)
            object->m_placedNext->m_placedPrev = object->m_placedPrev;
        object->m_placedNext = object->m_placedPrev = nullptr;
    }
    object->m_linkedIn = 0;
}

void WorldListPushFront(Item* item)
{
    PushFront(WorldObjectList, item, &Item::m_worldNext, &Item::m_worldPrev);
    IndexAdd(item, item->Serial(), true);
}

void WorldListUnlink(Item* item)
{
    Unlink(WorldObjectList, item, &Item::m_worldNext, &Item::m_worldPrev);
    IndexRemove(item, item->Serial());
}

void IndexSerialChange(Item* item, uint32_t oldSerial, uint32_t newSerial)
{
    IndexRemove(item, oldSerial);
    IndexAdd(item, newSerial, false);
}

bool SerialKnown(uint32_t serial)
{
    if (ThePlayer && ThePlayer->Serial() == serial)
        return true;
    return SerialIndex().Find(serial) != nullptr;
}

void IndexWornRecord(uint32_t serial, Mobile* wearer)
{
    bool made = false;
    SerialSlot& slot = SerialIndex().Add(serial, made);
    slot.newest = wearer;
    slot.count = kWornRecordSlot;
}

void UnindexWornRecord(uint32_t serial, const Mobile* wearer)
{
    SerialSlot* slot = SerialIndex().Find(serial);
    if (slot != nullptr && slot->count == kWornRecordSlot && slot->newest == wearer)
        SerialIndex().Erase(*slot);
}

Item* CreateWornItem(uint32_t serial, int32_t graphic, uint8_t kind, Item* next)
{
    Item* item = nullptr;
    if (kind == kWornSpellbook)
        item = new SpellbookItem(serial, graphic, 0, false);
    else if (kind == kWornContainer)
        item = new ContainerItem(serial, graphic, 0, false);
    else
        item = new (TakeFromPool(PoolKind::Item)) Item(serial, graphic, 0, false);
    item->LinkWorldListBefore(next);
    return item;
}

void WorldListInsertBefore(Item* item, Item* next)
{
    item->m_worldNext = next;
    item->m_worldPrev = next->m_worldPrev;
    if (next->m_worldPrev != nullptr)
        next->m_worldPrev->m_worldNext = item;
    else
        WorldObjectList.head = item;
    next->m_worldPrev = item;
    // The serial's slot was the compact record's: the item takes it over.
    bool made = false;
    SerialSlot& slot = SerialIndex().Add(item->Serial(), made);
    if (made || slot.count == kWornRecordSlot) {
        slot.newest = item;
        slot.count = 1;
        return;
    }
    // Not reached: a compact serial is on no item. Should one be, the newest is the one a walk
    // from the head meets first.
    ++slot.count;
    slot.newest = ScanWorldList(item->Serial());
}

void MobileListPushFront(Mobile* mobile)
{
    mobile->m_mobilePrev = nullptr;
    mobile->m_mobileNext = MobileList.head;
    if (MobileList.head)
        MobileList.head->m_mobilePrev = mobile;
    MobileList.head = mobile;
}

void MobileListUnlink(Mobile* mobile)
{
    if (mobile->m_mobilePrev)
        mobile->m_mobilePrev->m_mobileNext = mobile->m_mobileNext;
    else if (MobileList.head == mobile)
        MobileList.head = mobile->m_mobileNext;
    if (mobile->m_mobileNext)
        mobile->m_mobileNext->m_mobilePrev = mobile->m_mobilePrev;
    mobile->m_mobileNext = mobile->m_mobilePrev = nullptr;
}

void LightListAdd(StaticObject* object)
{
    if (object->m_inLightList)
        return;
    PushFront(LightSourceList, object, &StaticObject::m_lightNext, &StaticObject::m_lightPrev);
    object->m_inLightList = 1;
    InvalidateLightRect(object);
}

void LightListRemove(StaticObject* object)
{
    if (!object->m_inLightList)
        return;
    Unlink(LightSourceList, object, &StaticObject::m_lightNext, &StaticObject::m_lightPrev);
    object->m_inLightList = 0;
    InvalidateLightRect(object);
}

void AnimatedListAdd(StaticObject* object)
{
    if (object->m_inAnimatedList)
        return;
    PushFront(AnimatedList, object, &StaticObject::m_animNext, &StaticObject::m_animPrev);
    object->m_inAnimatedList = 1;
}

void AnimatedListRemove(StaticObject* object)
{
    if (!object->m_inAnimatedList)
        return;
    Unlink(AnimatedList, object, &StaticObject::m_animNext, &StaticObject::m_animPrev);
    object->m_inAnimatedList = 0;
}

void SeasonalListAdd(StaticObject* object)
{
    if (object->m_inSeasonalList)
        return;
    PushFront(SeasonalList, object, &StaticObject::m_seasonNext, &StaticObject::m_seasonPrev);
    object->m_inSeasonalList = 1;
}

void SeasonalListRemove(StaticObject* object)
{
    if (!object->m_inSeasonalList)
        return;
    Unlink(SeasonalList, object, &StaticObject::m_seasonNext, &StaticObject::m_seasonPrev);
    object->m_inSeasonalList = 0;
}

void PreviewListPushFront(MultiPreviewStatic* preview)
{
    preview->m_previewPrev = nullptr;
    preview->m_previewNext = PreviewList;
    if (PreviewList)
        PreviewList->m_previewPrev = preview;
    PreviewList = preview;
}

void PreviewListUnlink(MultiPreviewStatic* preview)
{
    if (preview->m_previewPrev)
        preview->m_previewPrev->m_previewNext = preview->m_previewNext;
    else if (PreviewList == preview)
        PreviewList = preview->m_previewNext;
    if (preview->m_previewNext)
        preview->m_previewNext->m_previewPrev = preview->m_previewPrev;
    preview->m_previewNext = preview->m_previewPrev = nullptr;
}

void ChangePersonalLight(int32_t delta)
{
    PersonalLightLevel = std::clamp(PersonalLightLevel + delta, 0, 31);
    worldobservers::MapLookChanged(true);
    InvalidateWholeView();
}

} // namespace worldlists

void WorldModelStartup()
{
    PlacedObjectList = {};
    WorldObjectList = {};
    MobileList = {};
    LightSourceList = {};
    AnimatedList = {};
    SeasonalList = {};
    RangeCheckedList = {};
    PreviewList = nullptr;
    SerialIndex().Clear();
    ResetTrackedList();
    AllocateTiledataTables();
    LoadTiledata();
    WorldDragging = 0;
    MobileCount = 0;
    PersonalLightLevel = 0;
}

void WorldModelShutdown()
{
    ReleaseAllWorldObjects();
    ClearDeathTable();
    ClearPendingOverheadTexts();
    // Items that were never placed or sit in containers are still in the world list.
    while (Item* item = WorldObjectList.head) {
        item->Release();
        if (WorldObjectList.head == item) // cannot happen unless a release is under way
            worldlists::WorldListUnlink(item);
    }
    if (ThePlayer)
        ThePlayer->Release();
    while (MultiPreviewStatic* preview = PreviewList) {
        preview->Release();
        if (PreviewList == preview)
            worldlists::PreviewListUnlink(preview);
    }
    ClearTrackedList();
    FreeTiledataTables();
    FreeAnimData();
    FreeBodyConversion();
    FreeMobTypes();
    PersonalLightLevel = 0;
}

Item* CreateItem(uint32_t serial, int32_t graphic, int32_t graphicOffset)
{
    return new (TakeFromPool(PoolKind::Item)) Item(serial, graphic, graphicOffset, true);
}

PlayerMobile* CreatePlayerObject(uint32_t serial)
{
    if (ThePlayer)
        ThePlayer->Release();
    ThePlayer = new PlayerMobile(serial, 0, 0);
    return ThePlayer;
}

Item* FindObjectBySerial(uint32_t serial)
{
    if (ThePlayer && ThePlayer->Serial() == serial)
        return ThePlayer;
    const SerialSlot* slot = SerialIndex().Find(serial);
    if (slot == nullptr)
        return nullptr;
    if (slot->count != kWornRecordSlot)
        return slot->newest;
    WearerOf(*slot)->MakeWornItems();
    slot = SerialIndex().Find(serial);
    return slot == nullptr ? nullptr : slot->newest;
}

StaticObject* FindStaticAt(uint32_t xy, int32_t z)
{
    int16_t x = static_cast<int16_t>(xy & 0xFFFF);
    int16_t y = static_cast<int16_t>(xy >> 16);
    for (StaticObject* object = PlacedObjectList.tail; object; object = object->m_placedPrev) {
        if (object->m_x == x && object->m_y == y && object->m_z <= z && z < object->m_z + object->GetHeight())
            return object;
    }
    return nullptr;
}

void AddToRangeCheckedList(StaticObject* object)
{
    if (!object || object->m_inRangeList)
        return;
    PushFront(RangeCheckedList, object, &StaticObject::m_rangeNext, &StaticObject::m_rangePrev);
    object->m_inRangeList = 1;
}

void RemoveFromRangeCheckedList(StaticObject* object)
{
    if (!object || !object->m_inRangeList)
        return;
    Unlink(RangeCheckedList, object, &StaticObject::m_rangeNext, &StaticObject::m_rangePrev);
    object->m_inRangeList = 0;
}

void ReleaseAllWorldObjects()
{
    if (ThePlayer) {
        if (!ThePlayer->m_removed)
            ThePlayer->RemoveFromWorld();
        for (int32_t layer = 0; layer <= 25; ++layer) {
            Item* item = ThePlayer->m_layers[layer];
            if (IsValidObject(item))
                item->Release();
            ThePlayer->m_layers[layer] = nullptr;
        }
    }
    // A release may take other placed objects with it (a mobile its effects, a multi its
    // parts), so the saved next link is trusted only while it is still placed; otherwise the
    // walk starts over from the head, which every release has shortened.
    StaticObject* object = PlacedObjectList.head;
    while (object) {
        if (object == ThePlayer) {
            object = object->m_placedNext;
            continue;
        }
        StaticObject* next = object->m_placedNext;
        if (object->IsItem()) {
            auto* item = static_cast<Item*>(object);
            if (item->m_multiComponents)
                item->m_keepMultiComponents = true;
        }
        object->Release();
        if (StillPlaced(object)) { // its release is already under way higher up: only unlink
            worldlists::PlacedUnlink(object);
            object->m_removed = 1;
        }
        if (next && !StillPlaced(next))
            next = PlacedObjectList.head;
        object = next;
    }
}

void RebuildLightAndAnimatedLists()
{
    while (StaticObject* object = LightSourceList.head)
        worldlists::LightListRemove(object);
    while (StaticObject* object = AnimatedList.head)
        worldlists::AnimatedListRemove(object);
    for (StaticObject* object = PlacedObjectList.head; object; object = object->m_placedNext) {
        if (GetItemTiledata(object->m_graphic).flags & kTileAnimated)
            worldlists::AnimatedListAdd(object);
        if ((object->GetTileFlags() & kTileLightSource) || IsLightGraphic(object->m_graphic))
            worldlists::LightListAdd(object);
    }
}

TrackedEntry* AddTrackedEntry(Mobile* mobile)
{
    if (!mobile)
        return nullptr;
    if (mobile->m_trackedEntry)
        return mobile->m_trackedEntry;
    auto* entry = new TrackedEntry{g_trackedHead, nullptr, mobile};
    if (g_trackedHead)
        g_trackedHead->prev = entry;
    else
        g_trackedTail = entry;
    g_trackedHead = entry;
    mobile->m_trackedEntry = entry;
    return entry;
}

TrackedEntry* FindTrackedEntry(const Mobile* mobile)
{
    for (TrackedEntry* entry = g_trackedHead; entry; entry = entry->next)
        if (entry->mobile == mobile)
            return entry;
    return nullptr;
}

void RemoveTrackedEntry(TrackedEntry* entry)
{
    if (!entry)
        return;
    if (entry->mobile) {
        entry->mobile->m_trackedEntry = nullptr;
        InvalidateObjectRect(entry->mobile);
    }
    if (entry->prev)
        entry->prev->next = entry->next;
    else if (g_trackedHead == entry)
        g_trackedHead = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else if (g_trackedTail == entry)
        g_trackedTail = entry->prev;
    delete entry;
}

void ClearTrackedList()
{
    while (g_trackedHead)
        RemoveTrackedEntry(g_trackedHead);
}

void ResetTrackedList()
{
    // Nodes still listed at a reset have no mobile that could free them.
    while (TrackedEntry* entry = g_trackedHead) {
        g_trackedHead = entry->next;
        if (entry->mobile)
            entry->mobile->m_trackedEntry = nullptr;
        delete entry;
    }
    g_trackedTail = nullptr;
}

TrackedEntry* TrackedListHead() { return g_trackedHead; }
