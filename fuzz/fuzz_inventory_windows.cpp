// The packets that fill and change the inventory windows (0x88, 0x24, 0x25, 0x3C, 0x2E, 0x1D)
// into a world where the player's backpack window and paperdoll are open, the screen drawn after
// each packet (so the paperdoll composes and the container window redraws what changed). Each
// input is a list of packets, often with a serial of the world written over the first field.
// The world and its windows are rebuilt for every input.
#include "core/DataFiles.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/InventoryArt.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "gumps/character/CharacterGumps.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "peer/WorldScript.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/ObjectUse.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"
#include "world/WorldPackets.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct InventoryWorld {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
    GameConnection* connection = nullptr;
};

constexpr uint32_t kPlayer = 1;
constexpr uint32_t kBackpack = 0x40000001;
constexpr uint32_t kSerials[] = {kPlayer, 0x10, kBackpack, 0x40000002, 0x40000003, 0x40000004, 0x40000005, 0x40000006};

InventoryWorld& TheInventoryWorld()
{
    static InventoryWorld* world = [] {
        auto* w = new InventoryWorld;
        auto backend = platform::CreateHeadlessBackend();
        backend->CreateMainWindow("Velmora Online", 640, 480);
        platform::SetBackend(std::move(backend));
        fixtures::WriteGumpArt(w->folder.Path(), fixtures::DemoInventoryGumpArt());
        w->files = fixtures::StartPacketWorld(w->folder.Path());
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        InitGumpManager();
        fixtures::RegisterWindowNotices();
        w->connection = CreateGameConnection();
        AddConnectionRecord("fuzz", w->connection);
        // Nothing leaves the process: the packets the windows send are dropped.
        static struct : SentPacketSink {
            void OnPacketSent(std::span<const uint8_t>) override {}
        } dropSent;
        SetSentPacketSink(&dropSent);
        RegisterWorldPacketHandlers();
        RegisterCharacterPacketHandlers();
        CreatePlayerObject(kPlayer);
        return w;
    }();
    return *world;
}

void DispatchInventoryPacket(InventoryWorld& w, std::vector<uint8_t> packet)
{
    if (IsVariableLengthId(packet[0])) {
        const auto length = static_cast<uint16_t>(packet.size());
        std::memcpy(&packet[1], &length, 2);
    }
    w.connection->DispatchPacket(packet.data());
}

void DispatchInventoryWire(InventoryWorld& w, std::vector<uint8_t> wire)
{
    if (IsVariableLengthId(wire[0]))
        SwapPacketLengthField(wire.data());
    w.connection->DispatchPacket(wire.data());
}

void DrawScreen() { PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1); }

void PopulateInventory(InventoryWorld& w)
{
    MapCenterX = MapCenterY = 100;
    MoveCellWindow();
    ThePlayer->SetSerial(kPlayer);
    StoredPlayerSerial = kPlayer;
    if (ThePlayer->m_removed != 0)
        ThePlayer->PlaceAt(PackXY(100, 100), 0);
    else
        ThePlayer->MoveTo(PackXY(100, 100), 0);
    peer::MobileState player{kPlayer, 400, 100, 100, 0, 2, 0, 0, 1};
    DispatchInventoryWire(w, peer::MobileIncomingPacket(player, {{0x40000005, 0x1715, 6, 0},
                                                                 {0x40000006, 0x1F03, 22, 0x21},
                                                                 {kBackpack, 0x0E75, 21, 0}}));
    DispatchInventoryWire(w, peer::OpenContainerPacket(kBackpack, 60));
    DispatchInventoryWire(w, peer::ContainerContentsPacket({{0x40000002, 0x0E76, 1, 60, 80, kBackpack, 0},
                                                            {0x40000003, 0x0EED, 20, 100, 90, kBackpack, 0}}));
    DispatchInventoryWire(w, peer::OpenPaperdollPacket(kPlayer, "Fuzz", 2));
    DispatchInventoryWire(w, peer::MobileIncomingPacket({0x10, 400, 103, 100, 0, 4, 0, 0, 3},
                                                        {{0x40000004, 0x1FFD, 5, 0x21}}));
    DrawScreen();
}

void ResetInventory()
{
    DeleteAllGumps();
    ReleaseAllWorldObjects();
    for (Item* item = WorldObjectList.head; item != nullptr; item = WorldObjectList.head) {
        item->Release();
        if (WorldObjectList.head == item)
            break;
    }
    DraggedItem = {};
    PickUpPending = false;
    ContainerBulkUpdate = false;
}

constexpr uint8_t kInventoryIds[] = {0x88, 0x24, 0x25, 0x3C, 0x2E, 0x1D};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InventoryWorld& w = TheInventoryWorld();
    PopulateInventory(w);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < 100; ++steps) {
        const uint8_t op = next();
        const uint8_t id = kInventoryIds[op % std::size(kInventoryIds)];
        size_t length = PacketLengthTable[id];
        if (IsVariableLengthId(id)) // 0x3C: a few records, or a cut one
            length = 5 + 19 * (next() % 4) + (op & 0x40 ? next() % 19 : 0);
        std::vector<uint8_t> packet(length, 0);
        packet[0] = id;
        const size_t header = static_cast<size_t>(PacketHeaderSize(id));
        for (size_t k = header; k < length && i < size; ++k)
            packet[k] = next();
        if ((op & 0x80) != 0 && length >= header + 4) {
            const uint32_t serial = kSerials[op / 8 % std::size(kSerials)];
            for (int b = 0; b < 4; ++b)
                packet[header + b] = static_cast<uint8_t>(serial >> (24 - 8 * b));
        }
        DispatchInventoryPacket(w, std::move(packet));
        DrawScreen();
    }
    ResetInventory();
    return 0;
}
