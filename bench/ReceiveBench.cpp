// Packets per second through the whole receive path of a game connection (unmask, Huffman
// decode, split, dispatch to an empty handler) for a mix of world packets, next to memcpy of
// the same wire bytes; and the same mix through the real world handlers into a world around the
// player, next to the empty-handler run, and a crowd arriving and leaving through the same
// handlers. The bytes enter through the receive seam in 64 KB
// pieces, as reads do.
#include "core/DataFiles.h"
#include "fixtures/AnimWriters.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/WorldWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionPackets.h"
#include "gumps/interaction/InteractionGumps.h"
#include "media/SoundPackets.h"
#include "net/Ciphers.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "peer/WireCodec.h"
#include "peer/WorldPackets.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/BodyTables.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"

#include "PacketWorld.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"
#include "world/WorldPackets.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using benchworld::kSeed;
using benchworld::MakeWire;
using benchworld::PadAndMask;
using benchworld::Wire;
constexpr size_t kReadSize = 65536;

const Wire& WorldWire()
{
    static Wire w = MakeWire(peer::MakeWorldPacketMix(1u << 20, 7));
    return w;
}

// A crowd coming and going around the player (1440, 1640): every object of a pass is new to
// the world and gone again at its end.
const Wire& CrowdWire()
{
    static Wire w = MakeWire(peer::MakeCrowdPacketMix(1u << 20, 7, 1440, 1640));
    return w;
}

void EmptyHandler(std::span<const uint8_t>) {}

// The world mix through a game-mode connection once per iteration, read by read, into the
// handlers installed; afterPass runs after each pass when given.
void FeedWorldWire(benchmark::State& state, void (*afterPass)(), const Wire& w = WorldWire())
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    auto connection = std::make_unique<GameConnection>();
    connection->AdoptHandle(pair[0], true, kSeed);
    connection->SetGameMode(true);
    SetMainConnection(connection.get());
    for (auto _ : state) {
        for (size_t at = 0; at < w.bytes.size(); at += kReadSize) {
            const size_t n = std::min(kReadSize, w.bytes.size() - at);
            connection->AppendReceived(w.bytes.data() + at, static_cast<int32_t>(n));
            connection->SplitPackets();
        }
        if (afterPass != nullptr)
            afterPass();
    }
    if (!connection->IsOpen())
        state.SkipWithError("connection lost");
    SetMainConnection(nullptr);
    ClearPacketHandlers();
    ::close(pair[1]);
    state.SetItemsProcessed(state.iterations() * w.packets);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.bytes.size()));
}

void BM_ReceivePathGameMode(benchmark::State& state)
{
    for (PacketId id : {PacketId::WorldItem, PacketId::AsciiSpeech, PacketId::PlayerUpdate, PacketId::Sound,
                        PacketId::MobileMoving, PacketId::MobileIncoming})
        SetPacketHandler(id, EmptyHandler);
    FeedWorldWire(state, nullptr);
}
BENCHMARK(BM_ReceivePathGameMode)->Unit(benchmark::kMillisecond);

// Each benchmark through the handlers starts from the same world, whatever ran before it: the
// player back in the middle of the mixes' positions (the world mix's player updates move it), so
// its items and mobiles and the crowd are in range.
void ResetReceiveWorld() { benchworld::ResetPacketWorld(1440, 1640); }

// After a pass: the texts of the pass expire as frames go by, and the texts kept from departed
// objects age as the client ages them (a pass is less than a second of the client's time, so
// this ages them faster than the client would, never slower).
void AfterWorldPass()
{
    DeleteAllGumps();
    AgePendingOverheadTexts();
}

void BM_ReceivePathWorldHandlers(benchmark::State& state)
{
    ResetReceiveWorld();
    RegisterWorldPacketHandlers();
    RegisterInteractionPacketHandlers();
    RegisterCharacterPacketHandlers();
    RegisterSoundPacketHandlers();
    FeedWorldWire(state, AfterWorldPass);
}
BENCHMARK(BM_ReceivePathWorldHandlers)->Unit(benchmark::kMillisecond);

// The crowd's mix through the same handlers: objects made, equipped and deleted all the time,
// beside the mix above, in which a serial met once is mostly updated from then on.
void BM_ReceivePathCrowdHandlers(benchmark::State& state)
{
    ResetReceiveWorld();
    RegisterWorldPacketHandlers();
    RegisterInteractionPacketHandlers();
    RegisterCharacterPacketHandlers();
    RegisterSoundPacketHandlers();
    FeedWorldWire(state, AfterWorldPass, CrowdWire());
}
BENCHMARK(BM_ReceivePathCrowdHandlers)->Unit(benchmark::kMillisecond);

// A server flooding small valid packets (2-byte keep-alives), one read holding state.range(0)
// bytes of them: login-mode framing next to game mode with the same packets. Time per packet
// has to stay flat as the read grows; framing that moved the rest of the buffer after every
// packet grew with the square of the read.
Wire FloodWire(size_t bytes, bool gameMode)
{
    Wire out;
    const uint8_t keepAlive[2] = {0x73, 0x00};
    while (out.bytes.size() + 2 <= bytes) {
        if (gameMode)
            peer::HuffmanEncodeMessage(keepAlive, 2, out.bytes);
        else
            out.bytes.insert(out.bytes.end(), keepAlive, keepAlive + 2);
        ++out.packets;
    }
    if (gameMode)
        PadAndMask(out);
    return out;
}

void RunFlood(benchmark::State& state, bool gameMode)
{
    const Wire w = FloodWire(static_cast<size_t>(state.range(0)), gameMode);
    SetPacketHandler(PacketId::KeepAlive, EmptyHandler);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    auto connection = std::make_unique<GameConnection>();
    connection->AdoptHandle(pair[0], gameMode, kSeed);
    connection->SetGameMode(gameMode);
    SetMainConnection(connection.get());
    for (auto _ : state) {
        connection->AppendReceived(w.bytes.data(), static_cast<int32_t>(w.bytes.size()));
        connection->SplitPackets();
    }
    if (!connection->IsOpen() || connection->ReceiveLength() != 0)
        state.SkipWithError("flood not consumed");
    SetMainConnection(nullptr);
    ClearPacketHandlers();
    ::close(pair[1]);
    state.SetItemsProcessed(state.iterations() * w.packets);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.bytes.size()));
}

void BM_ReceiveFloodLoginMode(benchmark::State& state) { RunFlood(state, false); }
void BM_ReceiveFloodGameMode(benchmark::State& state) { RunFlood(state, true); }
BENCHMARK(BM_ReceiveFloodLoginMode)->Arg(16 << 10)->Arg(128 << 10)->Arg(500 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiveFloodGameMode)->Arg(16 << 10)->Arg(128 << 10)->Arg(500 << 10)->Unit(benchmark::kMicrosecond);

void BM_ReceiveMemcpyBaseline(benchmark::State& state)
{
    const Wire& w = WorldWire();
    std::vector<uint8_t> buffer(kReadSize);
    for (auto _ : state) {
        for (size_t at = 0; at < w.bytes.size(); at += kReadSize) {
            const size_t n = std::min(kReadSize, w.bytes.size() - at);
            std::memcpy(buffer.data(), w.bytes.data() + at, n);
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * w.packets);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.bytes.size()));
}
BENCHMARK(BM_ReceiveMemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
