#include "net/Dispatcher.h"

#include "core/CrashReport.h"
#include "core/Report.h"
#include "net/GameConnection.h"
#include "net/GameConnectionLocal.h"
#include "net/Packet.h"

#include <array>
#include <bitset>
#include <unordered_map>

namespace {

// Ids below this one are sent by the client only and never have a handler.
constexpr uint8_t kFirstHandledId = 0x0B;
// Id, length and sub-command come before a sub-command's fields.
constexpr size_t kGeneralInfoHeader = 5;

// A row for every id byte, so a received id needs no range test: the rows outside
// kFirstHandledId-kMaxPacketId are never set and stay null.
std::array<PacketHandler, 256> g_handlers{};
std::unordered_map<uint16_t, GeneralInfoHandler> g_generalInfoHandlers;
// The sub-commands already reported as having no handler: a server that sends one often fills
// no log with it.
std::bitset<0x10000> g_reportedSubCommands;
int32_t g_skippedGeneralInfo = 0;

} // namespace

void SetPacketHandler(PacketId packetId, PacketHandler handler)
{
    const uint8_t id = ToByte(packetId);
    if (id >= kFirstHandledId && id <= kMaxPacketId)
        g_handlers[id] = handler;
}

PacketHandler GetPacketHandler(uint8_t id)
{
    return g_handlers[id];
}

void ClearPacketHandlers()
{
    g_handlers.fill(nullptr);
}

void RegisterNetPacketHandlers() { SetPacketHandler(PacketId::GeneralInfo, HandleGeneralInfo); }

void SetGeneralInfoHandler(GeneralInfoCommand subCommand, GeneralInfoHandler handler)
{
    const auto sub = static_cast<uint16_t>(subCommand);
    if (handler != nullptr)
        g_generalInfoHandlers[sub] = handler;
    else
        g_generalInfoHandlers.erase(sub);
}

GeneralInfoHandler GetGeneralInfoHandler(uint16_t subCommand)
{
    auto it = g_generalInfoHandlers.find(subCommand);
    return it != g_generalInfoHandlers.end() ? it->second : nullptr;
}

void ClearGeneralInfoHandlers()
{
    g_generalInfoHandlers.clear();
    g_reportedSubCommands.reset();
    g_skippedGeneralInfo = 0;
}

void HandleGeneralInfo(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint16_t subCommand = r.U16();
    if (!r.ok()) {
        ReportMessage("0xBF of %zu bytes holds no sub-command; dropped", packet.size());
        return;
    }
    if (GeneralInfoHandler handler = GetGeneralInfoHandler(subCommand)) {
        handler(packet.subspan(kGeneralInfoHeader));
        return;
    }
    ++g_skippedGeneralInfo;
    if (!g_reportedSubCommands.test(subCommand)) {
        g_reportedSubCommands.set(subCommand);
        ReportMessage("0xBF sub-command 0x%04X has no handler; its packets are skipped", subCommand);
    }
}

int32_t SkippedGeneralInfoCount() { return g_skippedGeneralInfo; }

bool PassesBackgroundFilter(uint8_t id)
{
    const PacketInfo* info = FindPacketInfo(id);
    return info != nullptr && info->background;
}

void GameConnection::DispatchPacket(uint8_t* packet)
{
    const bool main = MakeDispatchingConnectionCurrent(this);
    const uint8_t id = packet[0];
    if (!main && IsGameMode() && !PassesBackgroundFilter(id))
        return;
    const uint16_t length = PacketLength(packet);
    CountReceivedPacket(packet, length);
    if (id == ToByte(PacketId::Pause)) {
        if (packet[1] != 0)
            SetDispatchPaused(true);
        return;
    }
    NoteHandledPacket(id, length);
    PacketHandler handler = GetPacketHandler(id);
    if (handler != nullptr)
        handler(std::span<const uint8_t>(packet, length));
    else
        ReportMessage("packet 0x%02X %s of %d bytes has no handler; ignored", id, PacketName(id), length);
}
