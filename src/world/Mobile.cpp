#include "world/Mobile.h"

#include "core/CharacterData.h"
#include "core/Clock.h"
#include "core/FreedSlots.h"
#include "core/Memory.h"
#include "core/RangeChecks.h"
#include "world/AnimationTicker.h"
#include "world/ObjectPools.h"
#include "world/SceneGrid.h"
#include "world/Tiledata.h"
#include "world/WorldObserversLocal.h"
#include "world/WorldLists.h"
#include "world/WorldListsLocal.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// The sanitizer build keeps none, so a use of a released mobile is still caught there after its
// slot would have been handed out again.
#if defined(VELMORA_ADDRESS_CHECKS)
FreedSlots g_freeMobiles(sizeof(Mobile), 0);
#else
FreedSlots g_freeMobiles(sizeof(Mobile), 4096);
#endif

// Whether any layer holds a made item. A crowd mobile's outfit mostly waits as records, leaving
// every slot empty: one OR over all the slots says so without a branch for each of them.
bool AnySlotHolds(Item* const (&layers)[kMobileLayers])
{
    uintptr_t any = 0;
    for (const Item* item : layers)
        any |= reinterpret_cast<uintptr_t>(item);
    return any != 0;
}

} // namespace

void* Mobile::operator new(size_t size) { return g_freeMobiles.Take(size); }

void Mobile::operator delete(void* block, size_t size) { g_freeMobiles.Give(block, size); }

Mobile::Mobile(uint32_t serial, int32_t body, int32_t graphicOffset, bool inWorldList)
    : ContainerItem(serial, body, graphicOffset, inWorldList)
{
    worldlists::MobileListPushFront(this);
    // The idle and standing checks compare it with the game tick's clock.
    m_lastActivity = static_cast<int32_t>(GetClockMs());
    ++MobileCount;
}

Mobile::~Mobile()
{
    // The worn items are released below one after the other, each through most of its lines.
    if (AnySlotHolds(m_layers))
        for (const Item* item : m_layers)
            if (item != nullptr)
                PrefetchObject(item, sizeof(Item));
    worldobservers::MobileGoing(*this);
    StopMobileAnimation(this, true);
    if (m_placed)
        RemoveFromCellGrid();
    if (m_trackedEntry)
        RemoveTrackedEntry(m_trackedEntry);
    if (ThePlayer && ThePlayer != this && ThePlayer->m_following && ThePlayer->m_followSerial == Serial())
        ThePlayer->m_following = 0;
    if (!m_removed || m_linkedIn)
        Item::RemoveFromWorld();
    // Compact worn items were never made, so nothing holds them and nothing hears of them: they
    // leave the serial index and that is all. A window holding the mobile hears of each worn
    // item leaving, so it sees them made and released as always.
    if (m_wornRecordCount != 0) {
        if (m_heldByWindow)
            MakeWornItems();
        else
            DropWornRecords();
    }
    // Undressed as a unit: the slots are emptied at once, so a leaving item finds none of them
    // holding it. An item on two layers goes once; the second time it is no live object.
    // Most slots are empty: only those that hold something are kept, and the registry is asked
    // only about them.
    Item* worn[kMobileLayers];
    int32_t wornCount = 0;
    if (AnySlotHolds(m_layers)) {
        for (Item*& slot : m_layers) {
            if (slot != nullptr) {
                worn[wornCount++] = slot;
                slot = nullptr;
            }
        }
    }
    m_undressed = true;
    for (int32_t i = 0; i < wornCount; ++i)
        if (IsValidObject(worn[i]))
            worn[i]->Release();
    worldlists::MobileListUnlink(this);
    --MobileCount;
}

bool Mobile::IsDeadBody() const { return m_graphic == 402 || m_graphic == 403 || m_dead != 0; }

int32_t Mobile::GetArtImageId() const
{
    int32_t art = GumpArtForId(m_graphic);
    return art ? art + 0x4000 : -1;
}

// The feet as the scene draws them: its columns start a facet's width to the right (so no
// column is negative) and the view scroll counts from there, so a point without that shift lands
// a facet's width left of the mobile.
void Mobile::GetScreenPoint(int32_t& x, int32_t& y) const { GetAnchor(x, y); }

// The observers hear of the new item from EquipOnLayer, which may tell them once for a whole
// outfit.
bool Mobile::SetLayerItem(int32_t layer, Item* item)
{
    if (layer < 0 || layer >= kMobileLayers)
        return false;
    // A changed outfit holds only items: whatever happens to a slot happens as it always did.
    if (m_wornRecordCount != 0)
        MakeWornItems();
    // Only a held mobile can be inside the item.
    if (item && (item == this || (m_parent != nullptr && IsInsideContainer(this, item))))
        return false;
    if (Item* old = m_layers[layer]; old && old != item) {
        old->RemoveFromWorld();
        if (m_layers[layer] == old) // an item that ignores removal still leaves the slot
            m_layers[layer] = nullptr;
    }
    if (!item)
        return true;
    if (!item->m_removed || item->m_linkedIn || item->m_parent)
        item->RemoveFromWorld();
    if (item->m_linkedIn || item->m_parent)
        return false;
    m_layers[layer] = item;
    item->m_parent = this;
    item->m_layer = static_cast<uint8_t>(layer);
    item->m_removed = 0;
    if (layer == 1 || layer == 2)
        m_handsFull = 1;
    if (layer == 25)
        m_mounted = 1;
    return true;
}

Item* Mobile::GetLayerItem(int32_t layer) const
{
    if (layer < 0 || layer >= kMobileLayers)
        return nullptr;
    // Whoever asks for the item gets the one the record would have made.
    if ((m_wornRecordLayers >> layer & 1u) != 0)
        const_cast<Mobile*>(this)->MakeWornItems();
    return m_layers[layer];
}

bool Mobile::KeepWornRecord(uint32_t serial, uint16_t graphic, uint16_t hue, uint8_t layer, WornItemKind kind)
{
    if (m_wornRecordCount >= kMaxWornRecords || layer >= kMobileLayers || m_layers[layer] != nullptr ||
        (m_wornRecordLayers >> layer & 1u) != 0)
        return false;
    WornRecord& record = m_wornRecords[m_wornRecordCount];
    record.serial = serial;
    record.graphic = graphic;
    record.hue = hue;
    // The tables are read once at start-up, so this is the value its item would have.
    record.drawnGraphic = DrawnArtGraphic(static_cast<uint16_t>(graphic & 0x3FFF));
    record.layer = layer;
    record.kind = kind;
    m_wornRecordOf[layer] = m_wornRecordCount++;
    m_wornRecordLayers |= 1u << layer;
    worldlists::IndexWornRecord(serial, this);
    // What putting the item on its layer sets on the mobile.
    if (layer == 1 || layer == 2)
        m_handsFull = 1;
    return true;
}

void Mobile::MakeWornItems()
{
    const int32_t count = m_wornRecordCount;
    if (count == 0)
        return;
    WornRecord records[kMaxWornRecords];
    std::copy_n(m_wornRecords, count, records);
    m_wornRecordCount = 0;
    m_wornRecordLayers = 0;
    // The record made its items one after the other, each at the head of the world list, right
    // after the mobile: each goes just before the one made before it.
    Item* next = this;
    for (int32_t i = 0; i < count; ++i) {
        const WornRecord& record = records[i];
        Item* item = worldlists::CreateWornItem(record.serial, record.graphic, record.kind, next);
        item->m_hue = record.hue;
        if (item->m_hue != 0)
            item->SetGraphic(item->m_graphic);
        SetLayerItem(record.layer, item);
        next = item;
    }
}

void Mobile::DropWornRecords()
{
    for (int32_t i = 0; i < m_wornRecordCount; ++i)
        worldlists::UnindexWornRecord(m_wornRecords[i].serial, this);
    m_wornRecordCount = 0;
    m_wornRecordLayers = 0;
}

PlayerMobile::PlayerMobile(uint32_t serial, int32_t body, int32_t graphicOffset)
    : Mobile(serial, body, graphicOffset, false)
{
}

PlayerMobile::~PlayerMobile()
{
    if (ThePlayer == this)
        ThePlayer = nullptr;
}

void PlayerMobile::SetNotoriety(int32_t notoriety)
{
    m_notoriety = notoriety;
    for (Mobile* mobile = MobileList.head; mobile; mobile = mobile->m_mobileNext)
        InvalidateObjectRect(mobile);
}

uint16_t GetNotorietyHue(int32_t notoriety)
{
    switch (notoriety) {
    case 1: return 0x59;
    case 2: return 0x3F;
    case 3:
    case 4: return 0x3B2;
    case 5: return 0x90;
    case 6: return 0x22;
    case 7: return 0x35;
    default: return 0;
    }
}

uint16_t GetNotorietyHue(const Mobile* mobile) { return mobile ? GetNotorietyHue(mobile->GetNotoriety()) : 0; }

int32_t GetItemAnimId(const StaticObject* object)
{
    return object ? GetItemTiledata(object->m_graphic).animId : -1;
}

namespace {
bool g_playerWar = false;
} // namespace

bool IsPlayerDeadBody() { return IsValidObject(ThePlayer) && ThePlayer->IsDeadBody(); }
bool GetPlayerWarFlag() { return IsValidObject(ThePlayer) ? ThePlayer->m_war != 0 : g_playerWar; }

void ApplyPlayerWarFlag(bool war)
{
    g_playerWar = war;
    if (!IsValidObject(ThePlayer))
        return;
    // Taken out of its cell and placed again, so that it sorts and redraws with its new stance.
    bool placed = ThePlayer->m_placed != 0;
    if (placed)
        ThePlayer->RemoveFromCellGrid();
    ThePlayer->m_war = war ? 1 : 0;
    if (placed)
        ThePlayer->PlaceInCellGrid();
}
