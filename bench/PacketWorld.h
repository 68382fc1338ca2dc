// The world the receive and frame benchmarks share: the scene data set with the demo world and
// its tiledata, fonts for the texts, a headless window and the gump framework, and the player.
// Each benchmark sets the world up as it wants it (ResetPacketWorld), so its figure does not
// depend on what ran before it. Packets reach the client as a server sends them: Huffman-coded
// and masked (MakeWire), fed through a game connection's receive seam.
#pragma once

#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/BackBuffer.h"
#include "net/Ciphers.h"
#include "peer/WireCodec.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include "ProcessState.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace benchworld {

inline constexpr uint32_t kSeed = 0x0BADF00D;

struct Wire {
    std::vector<uint8_t> bytes; // masked messages, a multiple of the 16-byte mask cycle
    int64_t packets = 0;
};

// The mask cycles every 16 bytes: a whole number of cycles lets every pass reuse the bytes, and
// wires made apart follow each other on one connection. Empty messages (the end symbol alone,
// one byte) pad it.
inline void PadAndMask(Wire& out)
{
    while (out.bytes.size() % 16 != 0)
        peer::HuffmanEncodeMessage(nullptr, 0, out.bytes);
    peer::ServerCiphers ciphers;
    ciphers.Begin(kSeed, false);
    ciphers.MaskOutgoing(out.bytes.data(), out.bytes.size());
}

// The packets as the client reads them: Huffman-coded, masked.
inline Wire MakeWire(const std::vector<std::vector<uint8_t>>& packets)
{
    Wire out;
    for (const std::vector<uint8_t>& packet : packets) {
        peer::HuffmanEncodeMessage(packet.data(), packet.size(), out.bytes);
        ++out.packets;
    }
    PadAndMask(out);
    return out;
}

struct PacketWorld {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
};

// Each benchmark puts the whole world up again: the benchmarks that ran since may have made
// their own client folder, opened their own data files or hues, made their own window or gump
// framework, or placed their own player. The data set is written into the same folder each time;
// that is not what is measured.
inline void ResetPacketWorld(int32_t x, int32_t y, int32_t z = 0)
{
    static PacketWorld* world = new PacketWorld; // outlives every benchmark, also at exit
    benchstate::ReleaseWorld();
    world->files.reset();
    benchstate::UseClientFolder(world->folder);
    benchstate::LoadBenchHues();
    auto backend = platform::CreateHeadlessBackend();
    backend->CreateMainWindow("Velmora Online", 640, 480);
    // As a headless run keeps them: no history of frames.
    backend->SetFrameHistory(0);
    platform::SetBackend(std::move(backend));
    world->files = fixtures::StartPacketWorld(world->folder.Path());
    fixtures::StartWindowFramework(640, 480);
    CreatePlayerObject(1);
    StoredPlayerSerial = 1;
    MapCenterX = x;
    MapCenterY = y;
    ThePlayer->PlaceAt(PackXY(x, y), z);
    MoveCellWindow();
}

} // namespace benchworld
