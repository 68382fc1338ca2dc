/*
 * Turns a double click, a single click or a pick-up of a world object into server requests, window
 * calls and observer notices, and keeps the one drag in progress. PickUpObject copies the item
 * into DraggedItem before taking it out of the world; the drag later ends through ClearDraggedItem
 * or RestoreDraggedItem, which both reset the shared drag state in EndDrag. A dragged container
 * lives on as an object behind GetHeldContainer, while a plain item lives on just as the record
 * and is rebuilt from it when the pick-up is refused.
 */
#include "world/ObjectUse.h"

#include "core/Language.h"
#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/WString.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"
#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <string>
#include <vector>

DraggedItemRecord DraggedItem;
bool PickUpPending = false;
uint16_t LastUsedGraphic = 0;

namespace {

uint32_t g_lastObjectUsed = 0;
LastTargetRecord g_lastTarget;

std::vector<ObjectUseObserver*>& Observers()
{
    // Built on the first call, so an observer can register from another file's static initialiser
    // whatever the order of initialisation.
    static std::vector<ObjectUseObserver*> observers;
    return observers;
}

// A container being dragged stays alive with its contents (out of the world) until the drag ends.
Item* g_heldContainer = nullptr;
// Taken at pick-up, to tell the held container from another object that later occupies the same
// address.
uint32_t g_heldSerial = 0;

// The "scroll" command kinds of the graphics that start one, or -1.
int32_t ScrollCommandKind(int32_t graphic)
{
    switch (graphic) {
    case 899: case 3831: case 3832: return 2;
    case 3827: case 3828: return 1;
    case 3829: case 3830: case 3833: return 0;
    default: return -1;
    }
}

// Forgets the held container without releasing it, so a caller that still needs the container or
// the record must copy them first.
void EndDrag()
{
    DraggedItem = DraggedItemRecord{};
    WorldDragging = 0;
    PickUpPending = false;
    g_heldContainer = nullptr;
    g_heldSerial = 0;
}

} // namespace

uint32_t GetLastObjectUsed() { return g_lastObjectUsed; }
void SetLastObjectUsed(uint32_t serial) { g_lastObjectUsed = serial; }
const LastTargetRecord& GetLastTarget() { return g_lastTarget; }
void SetLastTarget(const LastTargetRecord& target) { g_lastTarget = target; }

void AddObjectUseObserver(ObjectUseObserver* observer)
{
    std::vector<ObjectUseObserver*>& observers = Observers();
    if (observer != nullptr && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void RemoveObjectUseObserver(ObjectUseObserver* observer)
{
    std::vector<ObjectUseObserver*>& observers = Observers();
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

bool IsSpellbookDropGraphic(int32_t graphic)
{
    return (graphic >= 3827 && graphic <= 3833) || (graphic >= 7981 && graphic <= 8044);
}

void UseObject(WorldObject* object)
{
    if (object == nullptr || !IsValidObject(object) || !object->IsItem())
        return;
    auto* item = static_cast<Item*>(object);
    // Recorded before the branches, so closing a map or using a command scroll also counts as the
    // last use.
    g_lastObjectUsed = item->Serial();
    LastUsedGraphic = item->m_graphic;
    if (item->IsMapItem()) {
        auto* map = static_cast<MapItem*>(item);
        // Using a map whose window is open closes it.
        if (map->m_mapGump != nullptr && IsValidObject(map->m_mapGump)) {
            worldobservers::DropWindow(map->m_mapGump);
            return;
        }
        SendPacket(BuildDoubleClick(item->Serial()));
        return;
    }
    // Kind 0 is a valid command, hence the test against -1: graphic 3829 gives 0 and goes to the
    // observers, and no double click is sent.
    if (int32_t kind = ScrollCommandKind(item->m_graphic); kind >= 0) {
        // Iterates over a copy, so an observer may register or unregister during the call without
        // invalidating the loop. One removed midway is still called in this round and must stay
        // alive until it ends.
        const std::vector<ObjectUseObserver*> observers = Observers();
        for (ObjectUseObserver* observer : observers)
            observer->OnCommandScrollUsed(kind, item->Serial());
        return;
    }
    SendPacket(BuildDoubleClick(item->Serial()));
}

void ShowStaticName(WorldObject* object)
{
    if (object == nullptr || !IsValidObject(object) || object->m_overheadText != nullptr || object->IsItem() ||
        !object->IsStaticBased())
        return;
    auto* thing = static_cast<StaticObject*>(object);
    WString name;
    GetLocalizedString(name, 1020000 + thing->m_graphic, true);
    worldobservers::NameOverObject(*object, name.View(), 995, 3);
}

void PickUpObject(WorldObject* object, int32_t amount)
{
    if (object == nullptr || !IsValidObject(object) || !object->IsItem() || object->IsMobile())
        return;
    auto* item = static_cast<Item*>(object);
    if (!CanReachObject(item))
        return;
    uint32_t flags = GetItemTiledata(item->TileIndex()).flags;
    // For a pile without Shift this just asks and returns with nothing changed; a call with a
    // nonzero amount skips the question.
    if (amount == 0 && item->m_amount > 1 && (flags & kTileStackable)) {
        if ((platform::CurrentEventModifiers() & platform::kModifierShift) == 0) {
            worldobservers::AmountAsked(*item);
            return;
        }
        amount = item->m_amount;
    }
    if (amount == 0)
        amount = item->m_amount;

    // Filled completely while the item still exists: after Release below, only the record may be
    // read.
    DraggedItemRecord record;
    record.serial = item->Serial();
    record.graphic = item->m_graphic;
    record.displayGraphic = item->m_drawnGraphic;
    record.graphicOffset = item->m_graphicOffset;
    record.hue = item->m_hue;
    record.drawHue = item->m_drawnHue;
    record.amount = static_cast<uint16_t>(amount);
    // Taking 10 from a pile of 50 stores amount 10 and fullAmount 50, so a refusal can bring back
    // all 50.
    record.fullAmount = item->m_amount;
    record.tileFlags = GetItemTiledata(item->m_graphic + item->m_graphicOffset).flags;
    record.xy = PackXY(item->m_x, item->m_y);
    record.z = item->m_z;
    record.serverFlags = item->m_serverFlags;
    // Without a parent holderSerial stays 0, which RestoreDraggedItem takes as lying on the
    // ground.
    if (ContainerItem* holder = item->m_parent; holder != nullptr) {
        record.holderSerial = holder->Serial();
        if (holder->IsMobile()) {
            auto* mobile = static_cast<Mobile*>(static_cast<ContainerItem*>(holder));
            for (int32_t layer = 1; layer < kMobileLayers; ++layer)
                if (mobile->m_layers[layer] == item)
                    record.layer = static_cast<uint8_t>(layer);
        }
    }
    DraggedItem = record;

    if (item->IsContainer()) {
        // Its contents stay with it: a refused pick-up puts the whole container back.
        item->RemoveFromWorld();
        g_heldContainer = item;
        g_heldSerial = item->Serial();
    } else {
        item->Release();
    }
    worldobservers::ItemPickedUp(record.serial);
    WorldDragging = 1;
    PickUpPending = true;
    SendPacket(BuildPickUpItem(record.serial, record.amount));
    // Told last, when the record and both flags are set and the request is sent, so OnDragStarted
    // can rely on all of them.
    const std::vector<ObjectUseObserver*> observers = Observers();
    for (ObjectUseObserver* observer : observers)
        observer->OnDragStarted();
}

void ForgetHeldContainer(const Item* item)
{
    if (item == g_heldContainer)
        g_heldContainer = nullptr;
}

Item* GetHeldContainer()
{
    // A valid object at the old address is not enough, since the memory may have been reused; the
    // serial must match as well.
    if (g_heldContainer != nullptr && IsValidObject(g_heldContainer) && g_heldContainer->Serial() == g_heldSerial)
        return g_heldContainer;
    return nullptr;
}

void RestoreDraggedItem()
{
    // Both copies come before EndDrag, which wipes the record and the held pointer.
    DraggedItemRecord record = DraggedItem;
    Item* item = GetHeldContainer();
    if (record.serial == 0 || record.serial == 0xFFFFFFFFu) {
        EndDrag();
        return;
    }
    if (item == nullptr) {
        // The server may have sent the item again already: nothing to put back then.
        if (FindObjectBySerial(record.serial) != nullptr) {
            EndDrag();
            return;
        }
        item = CreateObjectOfClass(record.serial, record.graphic, record.graphicOffset);
        item->SetGraphic(record.graphic);
        item->m_hue = NormalizeHue(record.hue);
        // Prefers the amount before the pick-up and falls back to the dragged amount when that is
        // 0.
        item->m_amount = record.fullAmount != 0 ? record.fullAmount : record.amount;
        SetServerFlags(item, record.serverFlags);
    }
    EndDrag();
    if (record.holderSerial == 0) {
        item->PlaceAt(record.xy, record.z);
        return;
    }
    // The holder is looked up by serial: one that left meanwhile takes nothing back.
    Item* holder = FindObjectBySerial(record.holderSerial);
    bool back = false;
    if (holder != nullptr && holder->IsMobile() && record.layer != 0) {
        auto* mobile = static_cast<Mobile*>(holder);
        // A mobile in the cell grid is taken out while its layer changes and then put back; one
        // outside the grid must not be added here.
        const bool placed = mobile->m_placed != 0;
        if (placed)
            mobile->RemoveFromCellGrid();
        back = EquipOnLayer(item, mobile, record.layer);
        if (placed)
            mobile->PlaceInCellGrid();
    } else if (holder != nullptr && holder->IsContainer()) {
        back = AddToContainer(item, static_cast<ContainerItem*>(holder), record.xy, record.z);
    }
    // With the holder gone or refusing the item, nothing owns it, so it is released.
    if (!back)
        item->Release();
}

void ClearDraggedItem() { EndDrag(); }
