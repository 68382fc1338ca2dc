// Received packets that correct the player's position, settle the dragged item, fill containers
// and dress mobiles; and the direction in 256 steps that the pointer arrow uses.
#include "world/WorldPackets.h"

#include "core/Memory.h"
#include "net/Packet.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/ObjectUse.h"
#include "world/Tiledata.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObserversLocal.h"

#include <cmath>

namespace {

constexpr int32_t kHighestLayer = 29;

bool IsPlayerSerial(uint32_t serial) { return IsValidObject(ThePlayer) && serial == ThePlayer->Serial(); }

// An item of the class its graphic asks for (no corpse or map here: those never come equipped).
Item* CreateEquipmentItem(uint32_t serial, uint16_t graphic, int8_t offset)
{
    if (IsSpellbookGraphic(graphic))
        return new SpellbookItem(serial, graphic, offset, true);
    if (IsContainerGraphic(graphic))
        return new ContainerItem(serial, graphic, offset, true);
    return CreateItem(serial, graphic, offset);
}

struct ContainedRecord {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    int8_t offset = 0;
    uint16_t amount = 0;
    int16_t x = 0, y = 0;
    uint32_t container = 0;
    uint16_t hue = 0;
};

// Reads 19 bytes; the order of the lines is the packet layout. The caller must check r.ok() before
// using the result, since a short packet is not reported here.
ContainedRecord ReadContainedRecord(PacketReader& r)
{
    ContainedRecord c;
    c.serial = r.U32();
    c.graphic = r.U16();
    c.offset = static_cast<int8_t>(r.U8());
    c.amount = r.U16();
    c.x = static_cast<int16_t>(r.U16());
    c.y = static_cast<int16_t>(r.U16());
    c.container = r.U32();
    c.hue = r.U16();
    return c;
}

void AddContained(const ContainedRecord& c)
{
    UpdateContainedObject(c.serial, c.graphic, c.offset, c.amount, c.x, c.y, c.container, c.hue);
}

} // namespace

void HandleMoveRejection(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t sequence = r.U8();
    const uint16_t x = r.U16();
    const uint16_t y = r.U16();
    const uint8_t direction = r.U8();
    const auto z = static_cast<int8_t>(r.U8());
    if (!r.ok())
        return;
    ResyncPlayerPosition(sequence, x, y, z);
    // Only the low three bits are kept: 0x83 gives 3.
    if (IsValidObject(ThePlayer))
        ThePlayer->m_direction = direction & 7;
}

void HandlePathfindRequest(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const auto x = static_cast<int16_t>(r.U16());
    const auto y = static_cast<int16_t>(r.U16());
    const auto z = static_cast<int16_t>(r.U16());
    if (r.ok())
        PathfindTo(x, y, z);
}

void HandleContainerItem(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const ContainedRecord c = ReadContainedRecord(r);
    if (!r.ok())
        return;
    ContainerBulkUpdate = false;
    AddContained(c);
}

void HandleContainerContents(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint16_t count = r.U16();
    if (!r.ok())
        return;
    // Stays set while records are added. A cut record leaves the loop by break, not return, so the
    // flag is lowered again below.
    ContainerBulkUpdate = true;
    uint32_t lastContainer = 0;
    int32_t records = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const ContainedRecord c = ReadContainedRecord(r);
        if (!r.ok())
            break;
        // Emptying happens once, before the first record goes in; doing it later would throw away
        // items from this same packet. A packet without one full record empties nothing.
        if (records == 0) {
            Item* container = FindObjectBySerial(c.container);
            if (container != nullptr && container->IsContainer()) {
                worldobservers::ContainerRefilling(*static_cast<ContainerItem*>(container));
                static_cast<ContainerItem*>(container)->ClearContents();
            }
        }
        AddContained(c);
        lastContainer = c.container;
        ++records;
    }
    ContainerBulkUpdate = false;
    if (records == 0)
        return;
    Item* container = FindObjectBySerial(lastContainer);
    if (container != nullptr && container->IsContainer())
        worldobservers::ContainerRefilled(*static_cast<ContainerItem*>(container));
}

void HandlePickUpRejection(std::span<const uint8_t> packet)
{
    // Indexed by the reason byte, 0 to 4; the reason < 5 test below is also the bounds check.
    static constexpr const char* kReasons[] = {
        "You can not pick that up.",
        "That is too far away.",
        "That is out of sight.",
        "That item does not belong to you.  You'll have to steal it.",
        "You are already holding an item.",
    };
    PacketReader r(packet);
    const uint8_t reason = r.U8();
    if (!r.ok())
        return;
    worldobservers::DropWindow(DraggedItem.dragGump);
    // Reason 5 gives up the dragged item, every other value puts it back. Values above 5 restore
    // it without a message.
    if (reason != 5)
        RestoreDraggedItem();
    else
        ClearDraggedItem();
    if (reason < 5)
        worldobservers::SystemText(0, 3, kReasons[reason]);
}

void HandleDropResult(std::span<const uint8_t>) { WorldDragging = 0; }

void HandleDropAck(std::span<const uint8_t>)
{
    WorldDragging = 0;
    PickUpPending = false;
}

// Finds the wearer, then finds or creates the item, and hands it to EquipOnLayer. The early
// returns all come before the first change, so a packet dropped there leaves the world as it was.
void HandleEquipItem(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t itemSerial = r.U32();
    const uint16_t graphic = r.U16();
    const auto offset = static_cast<int8_t>(r.U8());
    const uint8_t layer = r.U8();
    const uint32_t mobileSerial = r.U32();
    const uint16_t hue = r.U16();
    if (!r.ok() || layer > kHighestLayer)
        return;
    const bool forPlayer = IsPlayerSerial(mobileSerial);
    Item* holder = forPlayer ? ThePlayer : FindObjectBySerial(mobileSerial);
    if (holder == nullptr || !holder->IsMobile())
        return;
    auto* mobile = static_cast<Mobile*>(holder);
    Item* item = FindObjectBySerial(itemSerial);
    // A mobile never wears itself, the player or what holds it.
    if (item != nullptr && (item == mobile || item->IsPlayer() || IsInsideContainer(mobile, item)))
        return;
    const bool created = item == nullptr;
    if (created) {
        item = CreateEquipmentItem(itemSerial, graphic, offset);
    } else {
        // A known item must first leave its former place: its list links are stored in the item
        // itself, so it can be on only one such list at a time.
        item->RemoveFromWorld();
        // Only the player's own items take the packet's graphic; others keep theirs.
        if (forPlayer) {
            item->m_graphicOffset = offset;
            // The mask keeps the low 14 bits: 0x4001 becomes 0x0001.
            item->SetGraphic(graphic & 0x3FFF);
        }
    }
    item->m_hue = NormalizeHue(hue);
    item->SetGraphic(item->m_graphic);
    // The mobile is lifted out of the cell grid while its equipment changes and put back
    // afterwards; the state is saved first so that a mobile that was not placed stays out.
    const bool placed = mobile->m_placed != 0;
    if (placed)
        mobile->RemoveFromCellGrid();
    const bool worn = EquipOnLayer(item, mobile, layer);
    if (placed)
        mobile->PlaceInCellGrid();
    if (!worn && created)
        item->Release();
}

// Measured from point 1 to point 2. From (0, 0), the point (1, 0) gives 64, (0, 1) 128, (-1, 0)
// 192 and (0, -1) 0. Two equal points give atan2(0, 0) = 0 and so 64, the same as (1, 0).
int32_t DirectionAngle256(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The angle goes through a single-precision float and the slightly-too-large constant the
    // arrow has always used, so directions on the axes land exactly on 0, 64, 128 and 192.
    const auto radians = static_cast<float>(std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1)));
    // The cast cuts toward zero. For (0, 1) the product is about 64.0015 and becomes 64; a value
    // just under 64 would be cut to 63.
    const auto steps = static_cast<int32_t>(static_cast<double>(radians) * 128.0 * 0.31831724770174946);
    // No wrapping: the range is -64 to 192 (north-west is -32); a caller wanting 0 to 255 masks it.
    return steps + 64;
}

// Entries carry no serial: the first belongs to the first child, the second to the next. Prices
// therefore land on the right items only while the child list is in the order the server counted.
void HandleVendorPrices(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint8_t count = r.U8();
    if (!r.ok())
        return;
    Item* found = FindObjectBySerial(serial);
    if (found == nullptr || !found->IsContainer())
        return;
    auto* container = static_cast<ContainerItem*>(found);
    // Old prices and names go first, so children beyond the last entry do not keep stale ones.
    for (Item* item = container->m_firstChild; item != nullptr; item = static_cast<Item*>(item->m_placedNext)) {
        item->m_shopPrice = 0;
        item->m_shopName.clear();
    }
    Item* item = container->m_firstChild;
    // Stops at whichever ends first, the entries or the children; surplus entries are not read.
    for (uint8_t i = 0; i < count && item != nullptr; ++i, item = static_cast<Item*>(item->m_placedNext)) {
        const uint32_t price = r.U32();
        const uint8_t length = r.U8();
        std::span<const uint8_t> text = r.Bytes(length);
        if (!r.ok())
            return; // a cut entry leaves the rest cleared
        item->m_shopPrice = price;
        // The description ends at its last byte (or a NUL before it); an empty one stays empty.
        std::string description(reinterpret_cast<const char*>(text.data()), text.size());
        if (!description.empty())
            description.pop_back();
        // Without a NUL, find returns npos and substr keeps the whole text. The four letters Robe
        // plus a NUL, length 5, lose the NUL above and become Robe.
        description = description.substr(0, description.find('\0'));
        if (!description.empty())
            item->m_shopName = description;
    }
}
