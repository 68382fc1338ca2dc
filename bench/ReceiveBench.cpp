// Packets per second through the whole receive path of a game connection (unmask, Huffman
// decode, split, dispatch to an empty handler) for a mix of world packets, next to memcpy of
// the same wire bytes. The bytes enter through the receive seam in 64 KB pieces, as reads do.
#include "net/Ciphers.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "peer/WireCodec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kSeed = 0x0BADF00D;
constexpr size_t kReadSize = 65536;

struct Wire {
    std::vector<uint8_t> bytes; // masked messages, a multiple of the 16-byte mask cycle
    int64_t packets = 0;
};

void AddMessage(Wire& w, std::vector<uint8_t> packet)
{
    if (IsVariableLengthId(packet[0]))
        SwapPacketLengthField(packet.data());
    peer::HuffmanEncodeMessage(packet.data(), packet.size(), w.bytes);
    ++w.packets;
}

const Wire& WorldWire()
{
    static Wire w = [] {
        Wire out;
        std::mt19937 random(7);
        uint8_t p[256];
        while (out.bytes.size() < (1u << 20)) {
            const uint32_t serial = 0x100 + random() % 4000;
            const uint16_t x = static_cast<uint16_t>(1400 + random() % 80), y = static_cast<uint16_t>(1600 + random() % 80);
            switch (random() % 6) {
            case 0: case 1: // moving mobile, 17 bytes
                PacketBegin(p, 0x77);
                PacketWriteLong(p, serial);
                PacketWriteShort(p, 0x190);
                PacketWriteShort(p, x);
                PacketWriteShort(p, y);
                PacketWriteByte(p, 0);
                PacketWriteByte(p, static_cast<uint8_t>(random() % 8));
                PacketWriteShort(p, 0x83EA);
                PacketWriteByte(p, 0);
                PacketWriteByte(p, 1);
                break;
            case 2: // world item
                PacketBegin(p, 0x1A);
                PacketWriteLong(p, 0x40000000 | serial);
                PacketWriteShort(p, static_cast<uint16_t>(0x0E75 + random() % 64));
                PacketWriteShort(p, x);
                PacketWriteShort(p, y);
                PacketWriteByte(p, 0);
                break;
            case 3: { // speech
                static const char* texts[] = {"Hail, traveller!", "Vendor buy", "guards!", "Bank"};
                const char* text = texts[random() % 4];
                char name[30] = "Aldric";
                PacketBegin(p, 0x1C);
                PacketWriteLong(p, serial);
                PacketWriteShort(p, 0x190);
                PacketWriteByte(p, 0);
                PacketWriteShort(p, 0x3B2);
                PacketWriteShort(p, 3);
                PacketWriteBytes(p, name, 30);
                PacketWriteBytes(p, text, static_cast<int32_t>(std::strlen(text) + 1));
                break;
            }
            case 4: // sound, 12 bytes
                PacketBegin(p, 0x54);
                PacketWriteByte(p, 1);
                PacketWriteShort(p, static_cast<uint16_t>(0x2A + random() % 16));
                PacketWriteShort(p, 0);
                PacketWriteShort(p, x);
                PacketWriteShort(p, y);
                PacketWriteShort(p, 0);
                break;
            default: // keep-alive echo, 2 bytes
                PacketBegin(p, 0x73);
                PacketWriteByte(p, 0);
                break;
            }
            AddMessage(out, std::vector<uint8_t>(p, p + PacketLength(p)));
        }
        // The mask cycles every 16 bytes: a whole number of cycles lets every pass reuse the
        // bytes. Empty messages (the end symbol alone, one byte) pad it.
        while (out.bytes.size() % 16 != 0)
            peer::HuffmanEncodeMessage(nullptr, 0, out.bytes);
        peer::ServerCiphers ciphers;
        ciphers.Begin(kSeed, false);
        ciphers.MaskOutgoing(out.bytes.data(), out.bytes.size());
        return out;
    }();
    return w;
}

void EmptyHandler(uint8_t*) {}

void BM_ReceivePathGameMode(benchmark::State& state)
{
    const Wire& w = WorldWire();
    for (uint8_t id : {0x1A, 0x1C, 0x54, 0x73, 0x77})
        SetPacketHandler(id, EmptyHandler);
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
    }
    if (!connection->IsOpen())
        state.SkipWithError("connection lost");
    SetMainConnection(nullptr);
    ClearPacketHandlers();
    ::close(pair[1]);
    state.SetItemsProcessed(state.iterations() * w.packets);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.bytes.size()));
}
BENCHMARK(BM_ReceivePathGameMode)->Unit(benchmark::kMillisecond);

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
