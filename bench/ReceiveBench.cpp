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

#include <algorithm>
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

// The crowd's wire with nothing behind the handlers: the receive path's own share of the crowd.
void BM_ReceivePathCrowdEmptyHandlers(benchmark::State& state)
{
    for (PacketId id : {PacketId::WorldItem, PacketId::AsciiSpeech, PacketId::PlayerUpdate, PacketId::Sound,
                        PacketId::MobileMoving, PacketId::MobileIncoming, PacketId::DeleteObject})
        SetPacketHandler(id, EmptyHandler);
    FeedWorldWire(state, nullptr, CrowdWire());
}
BENCHMARK(BM_ReceivePathCrowdEmptyHandlers)->Unit(benchmark::kMillisecond);

// The least world any client keeps for the crowd's packets, as a floor for the real handlers:
// every object a flat record in one open-addressed table by serial, worn items chained to their
// mobile, a move or an update written over the record, a line of speech copied into a journal of
// 100 lines. No drawing state, no windows, no notices: what the real handlers cost over this is
// what the client's object model and its screen cost.
namespace leastworld {

struct Record {
    uint32_t serial = 0; // 0: a free slot
    uint32_t nextWorn = 0;
    uint32_t firstWorn = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
    uint8_t flags = 0;
    uint8_t layer = 0;
};

constexpr uint32_t kSlots = 1u << 14;
Record table[kSlots];
char journal[100][128];
uint32_t journalNext = 0;

uint32_t Home(uint32_t serial) { return (serial * 0x9E3779B1u) >> 18; }

Record* Find(uint32_t serial)
{
    for (uint32_t i = Home(serial);; i = (i + 1) & (kSlots - 1)) {
        if (table[i].serial == serial)
            return &table[i];
        if (table[i].serial == 0)
            return nullptr;
    }
}

// Adding never moves another record, so pointers into the table hold until an erase.
Record& FindOrAdd(uint32_t serial, bool& added)
{
    uint32_t i = Home(serial);
    while (table[i].serial != 0 && table[i].serial != serial)
        i = (i + 1) & (kSlots - 1);
    added = table[i].serial == 0;
    if (added)
        table[i] = Record{serial};
    return table[i];
}

// Backward-shift deletion keeps every probe run unbroken without tombstones.
void Erase(Record* r)
{
    uint32_t hole = static_cast<uint32_t>(r - table);
    for (uint32_t i = (hole + 1) & (kSlots - 1); table[i].serial != 0; i = (i + 1) & (kSlots - 1)) {
        const uint32_t home = Home(table[i].serial);
        if (((i - home) & (kSlots - 1)) >= ((i - hole) & (kSlots - 1))) {
            table[hole] = table[i];
            hole = i;
        }
    }
    table[hole].serial = 0;
}

void Clear()
{
    for (Record& r : table)
        r.serial = 0;
    journalNext = 0;
}

void MobileIncoming(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    Record m{serial};
    m.graphic = r.U16();
    m.x = r.U16();
    m.y = r.U16();
    m.z = static_cast<int8_t>(r.U8());
    m.direction = r.U8();
    m.hue = r.U16();
    m.flags = r.U8();
    r.U8();
    if (!r.ok())
        return;
    bool added = false;
    Record& mobile = FindOrAdd(serial, added);
    m.firstWorn = mobile.firstWorn;
    mobile = m;
    while (r.Remaining() >= 4) {
        const uint32_t itemSerial = r.U32() & 0x7FFFFFFF;
        if (itemSerial == 0)
            break;
        const uint16_t graphic = r.U16();
        const uint8_t layer = r.U8();
        const uint16_t hue = (graphic & 0x8000) ? r.U16() : 0;
        if (!r.ok())
            break;
        Record& item = FindOrAdd(itemSerial, added);
        item.graphic = graphic & 0x7FFF;
        item.hue = hue;
        item.layer = layer;
        if (added) {
            item.nextWorn = mobile.firstWorn;
            mobile.firstWorn = itemSerial;
        }
    }
}

// A known mobile's record written over by a move or an update; null for a serial not known.
Record* Move(uint32_t serial, uint16_t body, uint16_t hue, uint16_t x, uint16_t y, int8_t z, uint8_t direction)
{
    Record* m = Find(serial);
    if (m != nullptr) {
        m->graphic = body;
        m->hue = hue;
        m->x = x;
        m->y = y;
        m->z = z;
        m->direction = direction;
    }
    return m;
}

void MobileMoving(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t body = r.U16();
    const uint16_t x = r.U16(), y = r.U16();
    const auto z = static_cast<int8_t>(r.U8());
    const uint8_t direction = r.U8();
    const uint16_t hue = r.U16();
    if (r.ok())
        Move(serial, body, hue, x, y, z, direction);
}

void PlayerUpdate(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t body = r.U16();
    r.U8();
    const uint16_t hue = r.U16();
    const uint8_t flags = r.U8();
    const uint16_t x = r.U16(), y = r.U16();
    r.U16();
    const uint8_t direction = r.U8();
    const auto z = static_cast<int8_t>(r.U8());
    if (Record* m = r.ok() ? Move(serial, body, hue, x, y, z, direction) : nullptr)
        m->flags = flags;
}

void WorldItem(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t graphic = r.U16();
    if (graphic & 0x8000)
        r.U8();
    if (serial & 0x80000000u)
        r.U16();
    const uint16_t x = r.U16(), y = r.U16();
    if (x & 0x8000)
        r.U8();
    const auto z = static_cast<int8_t>(r.U8());
    const uint16_t hue = (y & 0x8000) ? r.U16() : 0;
    const uint8_t flags = (y & 0x4000) ? r.U8() : 0;
    if (!r.ok())
        return;
    bool added = false;
    Record& item = FindOrAdd(serial & 0x7FFFFFFF, added);
    item.graphic = graphic & 0x7FFF;
    item.x = x & 0x7FFF;
    item.y = y & 0x3FFF;
    item.z = z;
    item.hue = hue;
    item.flags = flags;
}

void DeleteObject(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const Record* object = r.ok() ? Find(serial) : nullptr;
    if (object == nullptr)
        return;
    for (uint32_t worn = object->firstWorn; worn != 0;) {
        Record* item = Find(worn);
        if (item == nullptr)
            break;
        worn = item->nextWorn;
        Erase(item);
    }
    // Erasing moves records back along their runs: the object's own may have moved.
    Erase(Find(serial));
}

void AsciiSpeech(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    r.Skip(7);
    const std::span<const uint8_t> name = r.Bytes(30);
    if (!r.ok() || Find(serial) == nullptr)
        return;
    const std::span<const uint8_t> text = packet.subspan(std::min<size_t>(packet.size(), 44));
    char* line = journal[journalNext++ % 100];
    const size_t nameLength = strnlen(reinterpret_cast<const char*>(name.data()), name.size());
    const size_t textLength =
        strnlen(reinterpret_cast<const char*>(text.data()), std::min(text.size(), sizeof journal[0] - nameLength - 3));
    std::memcpy(line, name.data(), nameLength);
    std::memcpy(line + nameLength, ": ", 2);
    std::memcpy(line + nameLength + 2, text.data(), textLength);
    line[nameLength + 2 + textLength] = 0;
}

void Sound(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    r.Skip(11);
}

} // namespace leastworld

void BM_ReceivePathCrowdLeastWorld(benchmark::State& state)
{
    leastworld::Clear();
    SetPacketHandler(PacketId::MobileIncoming, leastworld::MobileIncoming);
    SetPacketHandler(PacketId::MobileMoving, leastworld::MobileMoving);
    SetPacketHandler(PacketId::PlayerUpdate, leastworld::PlayerUpdate);
    SetPacketHandler(PacketId::WorldItem, leastworld::WorldItem);
    SetPacketHandler(PacketId::DeleteObject, leastworld::DeleteObject);
    SetPacketHandler(PacketId::AsciiSpeech, leastworld::AsciiSpeech);
    SetPacketHandler(PacketId::Sound, leastworld::Sound);
    FeedWorldWire(state, nullptr, CrowdWire());
    // Every object of a pass is gone at its end: a record left behind is a fault of the floor.
    for (const leastworld::Record& r : leastworld::table)
        if (r.serial != 0) {
            state.SkipWithError("a record outlived its delete");
            break;
        }
}
BENCHMARK(BM_ReceivePathCrowdLeastWorld)->Unit(benchmark::kMillisecond);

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
