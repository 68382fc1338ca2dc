// Huffman decoding of the game server's stream, next to memcpy and zlib's uncompress of the same
// decoded bytes. The stream is a mix of world packets (items, mobiles, movement, speech, sounds),
// one Huffman message per packet, as a game server sends them.
#include "net/Ciphers.h"
#include "net/Huffman.h"
#include "net/Packet.h"
#include "peer/WireCodec.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct Stream {
    std::vector<uint8_t> plain; // the packets back to back
    std::vector<uint8_t> coded; // one Huffman message per packet
    std::vector<uint8_t> zlib;  // plain, deflated
    int32_t packets = 0;
};

void Append(Stream& s, const uint8_t* packet)
{
    std::vector<uint8_t> bytes(packet, packet + PacketLength(packet));
    if (IsVariableLengthId(packet[0]))
        SwapPacketLengthField(bytes.data());
    s.plain.insert(s.plain.end(), bytes.begin(), bytes.end());
    peer::HuffmanEncodeMessage(bytes.data(), bytes.size(), s.coded);
    ++s.packets;
}

const Stream& WorldStream()
{
    static Stream s = [] {
        Stream out;
        std::mt19937 random(42);
        auto serial = [&] { return 0x40000000u | (random() % 5000); };
        const char* speech[] = {"Hail, traveller!", "Vendor buy", "All follow me", "I wish to be a member",
                                "Bank", "guards!"};
        uint8_t p[512];
        while (out.plain.size() < (4u << 20)) {
            uint16_t x = static_cast<uint16_t>(1400 + random() % 80), y = static_cast<uint16_t>(1600 + random() % 80);
            switch (random() % 8) {
            case 0: case 1: // moving mobile
                PacketBegin(p, 0x77);
                PacketWriteLong(p, serial() & 0x3FFFFFFF);
                PacketWriteShort(p, 0x190);
                PacketWriteShort(p, x);
                PacketWriteShort(p, y);
                PacketWriteByte(p, 0);
                PacketWriteByte(p, static_cast<uint8_t>(random() % 8));
                PacketWriteShort(p, 0x83EA);
                PacketWriteByte(p, 0);
                PacketWriteByte(p, 1);
                break;
            case 2: case 3: { // world item
                PacketBegin(p, 0x1A);
                PacketWriteLong(p, serial() | 0x80000000u);
                PacketWriteShort(p, static_cast<uint16_t>(0x0E75 + random() % 64));
                PacketWriteShort(p, static_cast<uint16_t>(1 + random() % 3));
                PacketWriteShort(p, x);
                PacketWriteShort(p, y);
                PacketWriteByte(p, 0);
                break;
            }
            case 4: { // speech
                const char* text = speech[random() % 6];
                PacketBegin(p, 0x1C);
                PacketWriteLong(p, serial() & 0x3FFFFFFF);
                PacketWriteShort(p, 0x190);
                PacketWriteByte(p, 0);
                PacketWriteShort(p, 0x3B2);
                PacketWriteShort(p, 3);
                char name[30] = "Aldric";
                PacketWriteBytes(p, name, 30);
                PacketWriteBytes(p, text, static_cast<int32_t>(std::strlen(text) + 1));
                break;
            }
            case 5: { // mobile with equipment
                PacketBegin(p, 0x78);
                PacketWriteLong(p, serial() & 0x3FFFFFFF);
                PacketWriteShort(p, 0x190);
                PacketWriteShort(p, x);
                PacketWriteShort(p, y);
                PacketWriteByte(p, 0);
                PacketWriteByte(p, 2);
                PacketWriteShort(p, 0x83EA);
                PacketWriteByte(p, 0);
                PacketWriteByte(p, 1);
                for (int i = 0; i < 6; ++i) {
                    PacketWriteLong(p, serial());
                    PacketWriteShort(p, static_cast<uint16_t>(0x1517 + i * 3));
                    PacketWriteByte(p, static_cast<uint8_t>(i + 1));
                }
                PacketWriteLong(p, 0);
                break;
            }
            case 6: // sound
                PacketBegin(p, 0x54);
                PacketWriteByte(p, 1);
                PacketWriteShort(p, static_cast<uint16_t>(0x2A + random() % 16));
                PacketWriteShort(p, 0);
                PacketWriteShort(p, x);
                PacketWriteShort(p, y);
                PacketWriteShort(p, 0);
                break;
            default: // mobile update
                PacketBegin(p, 0x20);
                PacketWriteLong(p, serial() & 0x3FFFFFFF);
                PacketWriteShort(p, 0x190);
                PacketWriteByte(p, 0);
                PacketWriteShort(p, 0x83EA);
                PacketWriteByte(p, 0);
                PacketWriteShort(p, x);
                PacketWriteShort(p, y);
                PacketWriteShort(p, 0);
                PacketWriteByte(p, 2);
                PacketWriteByte(p, 0);
                break;
            }
            Append(out, p);
        }
        uLongf size = compressBound(out.plain.size());
        out.zlib.resize(size);
        compress(out.zlib.data(), &size, out.plain.data(), out.plain.size());
        out.zlib.resize(size);
        return out;
    }();
    return s;
}

template <auto Decoder>
void DecodeStream(benchmark::State& state)
{
    const Stream& s = WorldStream();
    std::vector<uint8_t> out(65536);
    for (auto _ : state) {
        int32_t position = 0, messages = 0;
        const int32_t inputLength = static_cast<int32_t>(s.coded.size());
        while (position < inputLength * 8) {
            int32_t length = 0;
            if (Decoder(s.coded.data(), inputLength, position, out.data(), 65536, length) !=
                HuffmanStatus::MessageEnded)
                break;
            ++messages;
        }
        if (messages != s.packets)
            state.SkipWithError("stream did not decode");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.plain.size()));
    state.counters["ratio"] = static_cast<double>(s.coded.size()) / static_cast<double>(s.plain.size());
}

void BM_HuffmanDecodeTable(benchmark::State& state) { DecodeStream<DecodeHuffmanMessage>(state); }
void BM_HuffmanDecodeTreeWalk(benchmark::State& state) { DecodeStream<DecodeHuffmanMessageTreeWalk>(state); }

void BM_ReceiveMask(benchmark::State& state)
{
    const Stream& s = WorldStream();
    std::vector<uint8_t> bytes = s.coded;
    StreamCipher cipher;
    cipher.Init(0x01020304);
    ReceiveXorKey mask;
    mask.Init(cipher.GetBlock());
    for (auto _ : state) {
        mask.Apply(bytes.data(), static_cast<int32_t>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_Memcpy(benchmark::State& state)
{
    const Stream& s = WorldStream();
    std::vector<uint8_t> out(s.plain.size());
    for (auto _ : state) {
        std::memcpy(out.data(), s.plain.data(), s.plain.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.plain.size()));
}

void BM_ZlibUncompress(benchmark::State& state)
{
    const Stream& s = WorldStream();
    std::vector<uint8_t> out(s.plain.size());
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(out.data(), &size, s.zlib.data(), s.zlib.size()) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.plain.size()));
    state.counters["ratio"] = static_cast<double>(s.zlib.size()) / static_cast<double>(s.plain.size());
}

} // namespace

BENCHMARK(BM_HuffmanDecodeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecodeTreeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
