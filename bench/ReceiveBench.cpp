// Packets per second through the whole receive path of a game connection (unmask, Huffman
// decode, split, dispatch to an empty handler) for a mix of world packets, next to memcpy of
// the same wire bytes. The bytes enter through the receive seam in 64 KB pieces, as reads do.
#include "net/Ciphers.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "peer/WireCodec.h"
#include "peer/WorldPackets.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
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

const Wire& WorldWire()
{
    static Wire w = [] {
        Wire out;
        for (const std::vector<uint8_t>& packet : peer::MakeWorldPacketMix(1u << 20, 7)) {
            peer::HuffmanEncodeMessage(packet.data(), packet.size(), out.bytes);
            ++out.packets;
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

void EmptyHandler(std::span<const uint8_t>) {}

void BM_ReceivePathGameMode(benchmark::State& state)
{
    const Wire& w = WorldWire();
    for (uint8_t id : {0x1A, 0x1C, 0x20, 0x54, 0x77, 0x78})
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
