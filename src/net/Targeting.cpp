/*
 * Turns server target requests into a raised cursor plus one remembered request, and the player's
 * pick into a reply. The handlers parse a packet, store the request and install SendTargetReplyFor
 * as the callback. That function narrows a pick down to an object, which SendTargetReply answers
 * by kind, or to a bare place. Replies to picks end in SendReply, which uses the stored cursor id
 * and flags and then ends the targeting; CancelTarget builds its own answer. LastTarget is updated
 * before the reply goes out, except when players target themselves.
 */
#include "net/Targeting.h"

#include "core/CharacterData.h"
#include "core/Memory.h"
#include "gumps/character/CharacterGumps.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/MultiPreview.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "ui/TextEntry.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <vector>

namespace {

TargetRequest g_request;

// Leaves the stored flags alone; HandleTargetRequest sets them after this call.
void RememberRequest(uint8_t type, uint32_t cursorId)
{
    SetTargetCursor();
    g_request.cursorId = cursorId;
    g_request.type = type;
    CurrentTargetCallback = SendTargetReplyFor;
}

void SendReply(uint8_t type, uint32_t serial, int32_t x, int32_t y, int32_t z, uint16_t graphic)
{
    // The height passes through int16_t so that a negative one keeps its two's complement bits: -5
    // goes out as 0xFFFB. The flags must be read here, before they are zeroed below.
    SendPacket(BuildTargetReply(type, g_request.cursorId, g_request.flags, serial, static_cast<uint16_t>(x),
                                static_cast<uint16_t>(y), static_cast<uint16_t>(static_cast<int16_t>(z)), graphic));
    ClearTargetCursor();
    CurrentTargetCallback = nullptr;
    // The cursor id and type stay stored until the next request or ResetTargetingState.
    g_request.flags = 0;
}

} // namespace

const TargetRequest& GetTargetRequest() { return g_request; }
const LastTargetRecord& GetLastTarget() { return LastTarget; }

void SendTargetReplyWith(uint8_t type, uint32_t serial, int32_t x, int32_t y, int32_t z, uint16_t graphic)
{
    SendReply(type, serial, x, y, z, graphic);
}

void HandleTargetRequest(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t type = r.U8();
    const uint32_t cursorId = r.U32();
    const uint8_t flags = r.U8();
    // Checked before anything is stored, so a packet too short for its fields leaves an earlier
    // request pending.
    if (!r.ok())
        return;
    if (flags == 3) {
        // The server withdraws its request: the answer carries what the client stored.
        CancelTarget();
        return;
    }
    RememberRequest(type, cursorId);
    g_request.flags = flags;
}

void HandleMultiPlacement(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t type = r.U8();
    const uint32_t cursorId = r.U32();
    r.Skip(12);
    const uint16_t multiId = r.U16();
    // The offsets are signed: 0xFFFF on the wire means -1.
    const auto dx = static_cast<int16_t>(r.U16());
    const auto dy = static_cast<int16_t>(r.U16());
    const auto dz = static_cast<int16_t>(r.U16());
    if (!r.ok())
        return;
    RememberRequest(type, cursorId);
    MultiPreview::LoadMulti(multiId, dx, dy, dz);
}

void HandleObjectListPlacement(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t type = r.U8();
    const uint32_t cursorId = r.U32();
    const auto dx = static_cast<int16_t>(r.U16());
    const auto dy = static_cast<int16_t>(r.U16());
    const auto dz = static_cast<int16_t>(r.U16());
    const uint16_t count = r.U16();
    if (!r.ok())
        return;
    RememberRequest(type, cursorId);
    // The count comes from the server: only the records the packet holds are read.
    constexpr size_t kValuesPerObject = 5;
    // A record is five 16-bit values, 10 bytes. With a count of 100 but 35 bytes left, min(100, 3)
    // gives 3 records, and the odd 5 bytes are ignored.
    const size_t held = std::min<size_t>(count, r.Remaining() / (2 * kValuesPerObject));
    std::vector<int32_t> values(held * kValuesPerObject);
    for (int32_t& v : values)
        v = r.U16();
    MultiPreview::LoadObjectList(static_cast<int32_t>(held), values.data(), dx, dy, dz);
}

void RegisterTargetingHandlers()
{
    SetPacketHandler(PacketId::Target, HandleTargetRequest);
    SetPacketHandler(PacketId::MultiPlacement, HandleMultiPlacement);
    SetPacketHandler(PacketId::ObjectListPlacement, HandleObjectListPlacement);
}

// The kinds are tested in turn: land, server object, static. An object that is none of them gets
// no reply, so the request stays pending.
void SendTargetReply(WorldObject* object)
{
    if (object == nullptr || !IsValidObject(object))
        return;
    if (object->IsLand()) {
        // The first value is the kind of the last target: 2 for land, 1 for a serial, 3 for a
        // static.
        LastTarget = {2, 0, object->m_x, object->m_y, object->m_z, 0};
        SendReply(1, 0, object->m_x, object->m_y, object->m_z, 0);
        return;
    }
    if (object->IsServerObject()) {
        auto* item = static_cast<Item*>(object);
        const uint32_t serial = item->Serial();
        // Targeting oneself still sends the reply but leaves LastTarget as it was, so the previous
        // target is kept.
        const bool isPlayer = IsValidObject(ThePlayer) && serial == ThePlayer->Serial();
        if (!isPlayer) {
            // Must run before LastTarget.serial is overwritten below; afterwards the serials would
            // always match and the gump would never open.
            if (item->IsMobile() && serial != LastTarget.serial)
                OpenTargetGump(static_cast<Mobile*>(item));
            // Only kind and serial change; the other members keep the values of an earlier target.
            LastTarget.kind = 1;
            LastTarget.serial = serial;
        }
        SendReply(0, serial, item->m_x, item->m_y, item->m_z, item->m_graphic);
        return;
    }
    if (object->IsStaticBased()) {
        auto* tile = static_cast<StaticObject*>(object);
        LastTarget = {3, 0, tile->m_x, tile->m_y, tile->m_z, tile->m_graphic};
        SendReply(1, 0, tile->m_x, tile->m_y, tile->m_z, tile->m_graphic);
    }
}

void SendTargetReplyFor(const CommandTarget* target)
{
    if (target == nullptr)
        return;
    if (target->object != nullptr && IsValidObject(target->object)) {
        SendTargetReply(target->object);
        return;
    }
    if (target->serial != 0) {
        // A serial is final: if the lookup gives null, SendTargetReply returns without answering,
        // and the place in the target is not tried.
        SendTargetReply(FindObjectBySerial(target->serial));
        return;
    }
    StaticObject* tile = FindStaticAt(PackXY(target->x, target->y), target->z);
    // A server object found at the place is not taken as a static; the pick then falls through to
    // the land answer.
    if (tile != nullptr && !tile->IsServerObject()) {
        SendTargetReply(tile);
        return;
    }
    // Nothing pickable was found, so the coordinates go out as land: type 1, serial 0, graphic 0.
    LastTarget = {2, 0, target->x, target->y, target->z, 0};
    SendReply(1, 0, target->x, target->y, target->z, 0);
}

void CancelTarget()
{
    // Serial 0 with both coordinates 0xFFFF stands for no target. The id and flags are those of
    // the stored request.
    SendPacket(BuildTargetReply(0, g_request.cursorId, g_request.flags, 0, 0xFFFF, 0xFFFF, 0, 0));
    ClearTargetCursor();
    CurrentTargetCallback = nullptr;
    g_request.flags = 0;
    // SendReply leaves this pointer alone; only the cancel path drops it.
    PendingTargetControl = nullptr;
}

bool IsTargetCursorUp() { return TargetingFlag != 0; }
int32_t GetTargetType() { return g_request.type; }
int32_t GetTargetKind() { return g_request.flags; }

void ResetTargetingState()
{
    // Touches neither the cursor nor CurrentTargetCallback; a caller that needs them down must do
    // so separately.
    g_request = {};
    LastTarget = {};
}
