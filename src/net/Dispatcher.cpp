#include "net/Dispatcher.h"

#include "core/Report.h"
#include "net/GameConnection.h"
#include "net/Packet.h"

#include <array>

namespace {

constexpr uint8_t kPausePacketId = 0x33;
// Ids below this one are sent by the client only and never have a handler.
constexpr uint8_t kFirstHandledId = 0x0B;

std::array<PacketHandler, kMaxPacketId + 1> g_handlers{};

} // namespace

void SetPacketHandler(uint8_t id, PacketHandler handler)
{
    if (id >= kFirstHandledId && id <= kMaxPacketId)
        g_handlers[id] = handler;
}

PacketHandler GetPacketHandler(uint8_t id)
{
    return id >= kFirstHandledId && id <= kMaxPacketId ? g_handlers[id] : nullptr;
}

void ClearPacketHandlers()
{
    g_handlers.fill(nullptr);
}

bool PassesBackgroundFilter(uint8_t id)
{
    const PacketInfo* info = FindPacketInfo(id);
    return info != nullptr && info->background;
}

void GameConnection::DispatchPacket(uint8_t* packet)
{
    SetCurrentConnectionRecord(FindConnectionRecord(this));
    const uint8_t id = packet[0];
    if (this != GetMainConnection() && IsGameMode() && !PassesBackgroundFilter(id))
        return;
    CountReceivedPacket(packet);
    if (id == kPausePacketId) {
        if (packet[1] != 0)
            SetDispatchPaused(true);
        return;
    }
    const uint16_t length = PacketLength(packet);
    PacketHandler handler = GetPacketHandler(id);
    if (handler != nullptr)
        handler(std::span<const uint8_t>(packet, length));
    else
        ReportMessage("packet 0x%02X %s of %d bytes has no handler; ignored", id, PacketName(id), length);
}
