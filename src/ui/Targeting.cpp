/*
 * Collects one target at a time from the player, either for the server or for a text command. The
 * packet handlers store the cursor id and type in g_request, raise the cursor and put
 * SendTargetReplyFor in g_callback; the pick comes back through that callback, is resolved to an
 * object, static or land, and ends in SendReply. Commands use the same callback slot and cursor
 * but keep their data in g_command and end in CommandTargetDone. With a single slot, the request
 * or command begun last receives the pick. Both ends empty the slot and take the cursor down.
 */
#include "ui/Targeting.h"

#include "core/Memory.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "ui/Cursor.h"
#include "ui/TextEntry.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/ObjectUse.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

TargetRequest g_request;
TargetCallback g_callback = nullptr;

// The command that waits for its target. BeginCommandTarget replaces it whole; CommandTargetDone
// reads it and leaves it in place. A nonzero value selects the numbered form of the command,
// otherwise the name is sent.
struct CommandTargetState {
    std::string name;
    int32_t kind = 0;
    int32_t value = 0;
} g_command;

// Built on first use, so registration does not depend on the order in which static objects are
// initialised. The pointers are not owned: an observer must outlive its registration.
std::vector<TargetObserver*>& Observers()
{
    static std::vector<TargetObserver*> observers;
    return observers;
}

// Leaves g_request.flags alone; HandleTargetRequest stores its own flags after this call.
void RememberRequest(uint8_t type, uint32_t cursorId)
{
    SetTargetCursor();
    g_request.cursorId = cursorId;
    g_request.type = type;
    g_callback = SendTargetReplyFor;
}

// The packet is built first because the flags it carries are zeroed at the end. The cursor id and
// type stay stored. A negative z goes out as its 16-bit pattern: -5 becomes 0xFFFB.
void SendReply(uint8_t type, uint32_t serial, int32_t x, int32_t y, int32_t z, uint16_t graphic)
{
    SendPacket(BuildTargetReply(type, g_request.cursorId, g_request.flags, serial, static_cast<uint16_t>(x),
                                static_cast<uint16_t>(y), static_cast<uint16_t>(static_cast<int16_t>(z)), graphic));
    ClearTargetCursor();
    g_callback = nullptr;
    g_request.flags = 0;
}

void TellNewMobileTargeted(Mobile& mobile)
{
    // Iterates over a copy, so an observer may add or remove observers while it is being told
    // without invalidating the loop.
    const std::vector<TargetObserver*> observers = Observers();
    for (TargetObserver* observer : observers)
        observer->OnNewMobileTargeted(mobile);
}

// A command scroll the world was asked to use starts its command here.
class CommandScrollTargets final : public ObjectUseObserver {
public:
    void OnCommandScrollUsed(int32_t kind, uint32_t serial) override
    {
        BeginCommandTarget("scroll", kind, static_cast<int32_t>(serial));
    }
};

} // namespace

TargetCallback GetTargetCallback() { return g_callback; }
void SetTargetCallback(TargetCallback callback) { g_callback = callback; }

void SetTargetCursor()
{
    SetTargetCursorUp(true);
    SetCursorKind(19);
}

void ClearTargetCursor()
{
    SetTargetCursorUp(false);
    SetCursorKind(17);
    // RemovePieces runs only when a preview is pending and Cancel returns false.
    if (MultiPreview::IsPending() && !MultiPreview::Cancel())
        MultiPreview::RemovePieces();
}

const TargetRequest& GetTargetRequest() { return g_request; }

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
    // Checked after all fields are read and before anything is stored, so a packet that fails
    // leaves the previous request and the cursor untouched.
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
    // The offsets are signed: 0xFFFF on the wire becomes -1.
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
    // An object takes five 16-bit values, 10 bytes. With a count of 100 but 35 bytes left, held is
    // 3, 15 values are read and the last 5 bytes are ignored.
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

// Sends nothing for an object that is neither land, server object nor static; the cursor then
// stays up and the callback keeps waiting.
void SendTargetReply(WorldObject* object)
{
    if (object == nullptr || !IsValidObject(object))
        return;
    if (object->IsLand()) {
        // The last target's kind is 1 for a server object, 2 for land and 3 for a static, while
        // the reply's type is 1 for both land and statics.
        SetLastTarget({2, 0, object->m_x, object->m_y, object->m_z, 0});
        SendReply(1, 0, object->m_x, object->m_y, object->m_z, 0);
        return;
    }
    if (object->IsServerObject()) {
        auto* item = static_cast<Item*>(object);
        const uint32_t serial = item->Serial();
        // Players who target themselves are answered normally, but the last target stays as it was
        // and no observer is told.
        const bool isPlayer = IsValidObject(ThePlayer) && serial == ThePlayer->Serial();
        if (!isPlayer) {
            // Compared before SetLastTarget below; afterwards the serials would be equal and no
            // observer would hear of a new mobile.
            if (item->IsMobile() && serial != GetLastTarget().serial)
                TellNewMobileTargeted(*static_cast<Mobile*>(item));
            // Changes a copy of the record, so the place and graphic of an earlier target survive.
            LastTargetRecord last = GetLastTarget();
            last.kind = 1;
            last.serial = serial;
            SetLastTarget(last);
        }
        SendReply(0, serial, item->m_x, item->m_y, item->m_z, item->m_graphic);
        return;
    }
    if (object->IsStaticBased()) {
        auto* tile = static_cast<StaticObject*>(object);
        SetLastTarget({3, 0, tile->m_x, tile->m_y, tile->m_z, tile->m_graphic});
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
    // A nonzero serial settles the matter: if the lookup yields null, SendTargetReply sends
    // nothing and the place is not tried.
    if (target->serial != 0) {
        SendTargetReply(FindObjectBySerial(target->serial));
        return;
    }
    StaticObject* tile = FindStaticAt(PackXY(target->x, target->y), target->z);
    if (tile != nullptr && !tile->IsServerObject()) {
        SendTargetReply(tile);
        return;
    }
    SetLastTarget({2, 0, target->x, target->y, target->z, 0});
    SendReply(1, 0, target->x, target->y, target->z, 0);
}

// No target is expressed as serial 0 with 0xFFFF for x and y. Unlike SendReply, this also forgets
// PendingTargetControl.
void CancelTarget()
{
    SendPacket(BuildTargetReply(0, g_request.cursorId, g_request.flags, 0, 0xFFFF, 0xFFFF, 0, 0));
    ClearTargetCursor();
    g_callback = nullptr;
    g_request.flags = 0;
    PendingTargetControl = nullptr;
}

int32_t GetTargetType() { return g_request.type; }
int32_t GetTargetKind() { return g_request.flags; }

// The cursor, the callback and g_command are not reset here.
void ResetTargetingState()
{
    g_request = {};
    SetLastTarget({});
}

void SendTextCommand(uint8_t type, const std::string& text)
{
    // The length field is 16 bits; a longer text is cut rather than sent with a wrong length.
    constexpr size_t kMaxText = 0xFFFF - 5;
    // The strlen ends the text at an embedded zero; the limit then cuts a text of 70000 bytes to
    // 65530.
    std::string body = text.substr(0, std::min(kMaxText, std::strlen(text.c_str())));
    SendPacket(BuildTextCommand(type, body));
}

void BeginCommandTarget(const std::string& name, int32_t kind, int32_t value)
{
    g_command = {name, kind, value};
    if (kind == 0) {
        // Kind 0 needs no pick, so it completes at once with a null target, which also drops any
        // callback that was waiting.
        CommandTargetDone(nullptr);
    } else if (kind == 1 || kind == 2) {
        SetStandardCursor(39);
        SetTargetCursorUp(true);
        SetCursorKind(19);
        g_callback = CommandTargetDone;
    }
}

// For kind 1 at 10, 20, -5, a value of 7 sends "7 10 20 -5" as the numbered command; a value of 0
// sends the name followed by " 10 20 -5".
void CommandTargetDone(const CommandTarget* target)
{
    constexpr uint8_t kNamedCommand = 39;
    constexpr uint8_t kNumberedCommand = 47;
    g_callback = nullptr;
    const CommandTargetState& cmd = g_command;
    // Four 32-bit numbers of up to 11 characters, three spaces and the terminator need 48 bytes at
    // most.
    char text[64];
    if (cmd.kind == 0) {
        if (cmd.value != 0) {
            std::snprintf(text, sizeof text, "%d", cmd.value);
            SendTextCommand(kNumberedCommand, text);
        } else {
            SendTextCommand(kNamedCommand, cmd.name);
        }
    } else if (cmd.kind == 1 && target != nullptr) {
        if (cmd.value != 0) {
            std::snprintf(text, sizeof text, "%d %d %d %d", cmd.value, target->x, target->y, target->z);
            SendTextCommand(kNumberedCommand, text);
        } else {
            std::snprintf(text, sizeof text, " %d %d %d", target->x, target->y, target->z);
            SendTextCommand(kNamedCommand, cmd.name + text);
        }
    } else if (cmd.kind == 2 && target != nullptr && target->isMobile) {
        auto serial = static_cast<int32_t>(target->serial);
        if (cmd.value != 0) {
            std::snprintf(text, sizeof text, "%d %d", cmd.value, serial);
            SendTextCommand(kNumberedCommand, text);
        } else {
            std::snprintf(text, sizeof text, " %d", serial);
            SendTextCommand(kNamedCommand, cmd.name + text);
        }
    }
    // Reached even when nothing was sent: an unsuitable pick uses up the command's cursor, and the
    // callback is already gone.
    ClearTargetCursor();
}

void AddTargetObserver(TargetObserver* observer)
{
    std::vector<TargetObserver*>& observers = Observers();
    if (observer != nullptr && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void RemoveTargetObserver(TargetObserver* observer)
{
    std::vector<TargetObserver*>& observers = Observers();
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void RegisterTargetingObservers()
{
    // Static because its address is handed over for use after this function returns.
    static CommandScrollTargets scrolls;
    AddObjectUseObserver(&scrolls);
}
