// The world the packet fuzz targets run in: a headless 640x480 client with the packet world's
// data files, the gump manager, the windows' world notices and one game connection whose sent
// packets go nowhere (there is no server). Each target adds its own handlers and objects.
//
// Every target is also linked into one replay program, so everything here is inline.
#pragma once

#include "app/Startup.h"
#include "core/DataFiles.h"
#include "core/Session.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/BackBuffer.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/ObjectUpdates.h"
#include "world/ObjectUse.h"
#include "world/BodyTables.h"
#include "world/Pathfinding.h"
#include "world/SceneGrid.h"
#include "world/SceneGridLocal.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"
#include "world/WorldPackets.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace fuzzworld {

struct PacketWorld {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
    GameConnection* connection = nullptr;
    // Held here too: a target whose windows log out takes the record off the list.
    ConnectionRecord* record = nullptr;
};

// The place, look and session state set-up leaves and packets change (a login confirm or a server
// change names another map, a season or light packet changes the look): each input starts from
// it again, so that what it reaches does not depend on the inputs before it and a finding replays
// alone.
struct SetUpState {
    int32_t season = 0;
    uint8_t facet = 0;
    int32_t mapIndex = 0;
    int32_t globalLight = 0;
    int32_t personalLight = 0;
    bool loginConfirmed = false;
    bool inGame = false;
    bool loggedIn = false;
    bool fastMovement = false;
    GameConnection* connection = nullptr;
    // The connection's record: a login confirm keeps the player's place there, a mark packet
    // the mobiles it marked.
    ConnectionRecord record;
};

inline SetUpState& KeptSetUpState()
{
    static SetUpState state;
    return state;
}

inline void KeepSetUpState(const PacketWorld& w)
{
    SetUpState& kept = KeptSetUpState();
    kept.season = CurrentSeason;
    kept.facet = CurrentFacet;
    kept.mapIndex = CurrentMapIndex;
    kept.globalLight = GlobalLightLevel;
    kept.personalLight = PersonalLightLevel;
    kept.loginConfirmed = IsLoginConfirmed();
    kept.inGame = IsInGame();
    kept.loggedIn = w.connection->IsLoggedIn();
    kept.fastMovement = IsFastMovement();
    kept.connection = w.connection;
    if (const ConnectionRecord* record = FindConnectionRecord(w.connection))
        kept.record = *record;
}

inline void RestoreSetUpState()
{
    const SetUpState& kept = KeptSetUpState();
    // Another facet flushes the grid and forgets the statics window: only when an input left one.
    if (CurrentFacet != kept.facet)
        SetFacet(kept.facet);
    CurrentSeason = kept.season;
    CurrentMapIndex = kept.mapIndex;
    GlobalLightLevel = kept.globalLight;
    PersonalLightLevel = kept.personalLight;
    SetLoginConfirmed(kept.loginConfirmed);
    SetInGame(kept.inGame);
    // A target whose windows log out may have taken the record, and the connection it owns, off
    // the list.
    if (ConnectionRecord* record = FindConnectionRecord(kept.connection)) {
        kept.connection->SetLoggedIn(kept.loggedIn);
        record->playerSerial = kept.record.playerSerial;
        record->playerX = kept.record.playerX;
        record->playerY = kept.record.playerY;
        record->playerZ = kept.record.playerZ;
        record->markedMobiles = kept.record.markedMobiles;
    }
    SetFastMovement(kept.fastMovement);
    // Steps asked, acknowledged or refused, the walk sequence number and the count of pathfind
    // requests left until the next is followed; and the path an input's request left the player
    // walking (its nodes, which also had every such input end with more allocated than freed).
    ResetWalkQueue();
    StopFollowingPath();
}

struct DropSentPackets final : SentPacketSink {
    void OnPacketSent(std::span<const uint8_t>) override {}
};

// Starts the world once per process; writeExtraFiles (may be null) adds data files to the
// client folder before they are opened.
inline void StartPacketWorld(PacketWorld& w, void (*writeExtraFiles)(const std::filesystem::path&))
{
    auto backend = platform::CreateHeadlessBackend();
    // Nobody looks at past frames; keeping eight copied a whole frame per present.
    backend->SetFrameHistory(0);
    backend->CreateMainWindow("Velmora Online", 640, 480);
    platform::SetBackend(std::move(backend));
    if (writeExtraFiles != nullptr)
        writeExtraFiles(w.folder.Path());
    w.files = fixtures::StartPacketWorld(w.folder.Path());
    fixtures::StartWindowFramework(640, 480);
    // The windows the client opens by kind (paperdoll, containers, radar, status...) as the
    // program registers them at start-up: without them every such kind opens as a plain picture
    // of its art and the window itself is never reached.
    RegisterWindowFolders();
    w.connection = CreateGameConnection();
    w.record = AddConnectionRecord("fuzz", w.connection);
    static DropSentPackets dropSent;
    SetSentPacketSink(&dropSent);
    RegisterWorldPacketHandlers();
    // The land an input laid out is taken out of the grid after it (ResetPacketWorld), and most
    // inputs lay out a square again: its tiles wait, made, for the next build rather than each
    // being released, unregistered and made and registered again on memory gone cold.
    HoldFlushedLand(true);
    KeepSetUpState(w);
}

// One world for the life of a target whose files the data folder names, with message boxes kept
// off stderr: the targets that feed a data file rather than packets.
inline PacketWorld& SharedQuietPacketWorld()
{
    static PacketWorld* world = [] {
        auto* w = new PacketWorld;
        StartPacketWorld(*w, nullptr);
        SetDataDirectory(w->folder.Path());
        static_cast<platform::HeadlessBackend&>(platform::GetBackend()).SetEchoMessageBoxes(false);
        return w;
    }();
    return *world;
}

// A packet as the fuzzer made it: in memory the length field is in host order and says the
// packet's size.
inline void Dispatch(PacketWorld& w, std::vector<uint8_t> packet)
{
    if (IsVariableLengthId(packet[0])) {
        const auto length = static_cast<uint16_t>(packet.size());
        std::memcpy(&packet[1], &length, 2);
    }
    w.connection->DispatchPacket(packet.data());
}

// A packet as a server writes it (the test peer's builders), dispatched where it lies: a handler
// may write into the packet it reads.
inline void DispatchWire(PacketWorld& w, uint8_t* wire)
{
    if (IsVariableLengthId(wire[0]))
        SwapPacketLengthField(wire);
    w.connection->DispatchPacket(wire);
}

inline void DispatchWire(PacketWorld& w, std::vector<uint8_t> wire) { DispatchWire(w, wire.data()); }

// Often the first field of a fuzzed packet names an object of the world.
inline void WriteSerial(std::vector<uint8_t>& packet, size_t at, uint32_t serial)
{
    if (packet.size() < at + 4)
        return;
    for (int b = 0; b < 4; ++b)
        packet[at + b] = static_cast<uint8_t>(serial >> (24 - 8 * b));
}

inline void PlacePlayer(uint32_t serial)
{
    MapCenterX = MapCenterY = 100;
    MoveCellWindow();
    ThePlayer->SetSerial(serial);
    StoredPlayerSerial = serial;
    if (ThePlayer->m_removed != 0)
        ThePlayer->PlaceAt(PackXY(100, 100), 0);
    else
        ThePlayer->MoveTo(PackXY(100, 100), 0);
}

// What every input leaves behind that the next must not see: windows, objects, the drag.
inline void ResetPacketWorld()
{
    DeleteAllGumps();
    ReleaseAllWorldObjects();
    // Items taken out of the world but not released (worn by nothing, waiting for the server)
    // stay in the world list; the next input starts without them.
    for (Item* item = WorldObjectList.head; item != nullptr; item = WorldObjectList.head) {
        item->Release();
        if (WorldObjectList.head == item)
            break;
    }
    DraggedItem = {};
    PickUpPending = false;
    ContainerBulkUpdate = false;
    // The land an input's position packets laid out is no object of the world's lists: left in
    // the cells, the next input found it there or not after what the one before it did.
    // (The tiles flushed wait for the next build, so the pools' count of live tiles says nothing
    // of whether any is placed.)
    RestoreSetUpState();
    if (scene::AnyLandPlaced())
        FlushCellGrid();
    // The journal's lines (speech, party and system messages): the next input would see them,
    // and an input that left one ended with more allocated than freed, which had libFuzzer scan
    // the whole heap for leaks after it.
    JournalInit();
}

// One frame of the part of the screen the open windows cover: every window is drawn as in a
// whole frame, and the screen around them, which no input changes, is not copied again.
inline void PresentGumps()
{
    ScreenRect covered{0, 0, 0, 0};
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next) {
        const ScreenRect bounds = g->ScreenBounds();
        if (bounds.left < bounds.right && bounds.top < bounds.bottom)
            UnionRect(&covered, &bounds);
    }
    if (covered.left < covered.right && covered.top < covered.bottom)
        PresentScreenRect(covered, 1);
}

// The top-left width x height of a gump picture. A window's picture over 128 KB is mapped fresh
// from the system by the sanitizer allocator, and page-faulted in, each time it is made: a target
// that opens windows for every input keeps them under that with smaller art.
inline fixtures::GumpArtSpec CroppedGumpArt(const fixtures::GumpArtSpec& spec, uint16_t width, uint16_t height)
{
    const auto fullWidth = static_cast<uint16_t>(static_cast<uint32_t>(spec.extra) >> 16);
    const auto fullHeight = static_cast<uint16_t>(spec.extra & 0xFFFF);
    auto word = [&spec](size_t index) {
        uint32_t value = 0;
        std::memcpy(&value, spec.bytes.data() + 4 * index, 4);
        return value;
    };
    std::vector<uint16_t> pixels(size_t{width} * height);
    for (uint16_t y = 0; y < std::min(height, fullHeight); ++y) {
        const uint32_t first = word(y);
        const uint32_t last = y + 1u < fullHeight ? word(y + 1u) : static_cast<uint32_t>(spec.bytes.size() / 4);
        uint32_t x = 0;
        for (uint32_t at = first; at < last; ++at) {
            const uint32_t run = word(at);
            for (uint32_t k = 0; k < (run >> 16); ++k, ++x)
                if (x < width && x < fullWidth)
                    pixels[size_t{y} * width + x] = static_cast<uint16_t>(run & 0xFFFF);
        }
    }
    return fixtures::MakeGumpFromPixels(width, height, pixels);
}

// A window background of width x height: a three-pixel dark frame round a flat fill, three runs a
// row. Patterned fixture art expands run by run, dozens a row, every time a window that redraws
// per packet draws it; the windows lay out, hit and clip the same on a flat sheet of their size.
inline fixtures::GumpArtSpec PlainGumpArt(uint16_t width, uint16_t height, uint16_t fill)
{
    std::vector<uint16_t> pixels(size_t{width} * height, fill);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x)
            if (x < 3 || y < 3 || x + 3 >= width || y + 3 >= height)
                pixels[size_t{y} * width + x] = 0x2108;
    return fixtures::MakeGumpFromPixels(width, height, pixels);
}

} // namespace fuzzworld
