// Huffman decoding of the game server's stream, a message per call and a run of messages per
// call, next to memcpy and zlib's uncompress of the same decoded bytes. The stream is a mix of
// world packets (items, mobiles, movement, speech, sounds), one Huffman message per packet, as a
// game server sends them.
#include "net/Ciphers.h"
#include "net/Huffman.h"
#include "net/Packet.h"
#include "peer/WireCodec.h"
#include "peer/WorldPackets.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

// Prepares one packet stream in three forms (plain, Huffman-coded and deflated) and times getting
// the plain bytes back in several ways. WorldStream() builds the forms on first use, and the
// benchmarks share them read-only. The Huffman benchmarks walk the coded bytes by a bit position
// that the decoder advances, and check the number of messages against the number of packets.
// Decoding rates are given in plain bytes, so they can be set beside the memcpy and zlib figures.
struct Stream {
    std::vector<uint8_t> plain; // the packets back to back
    std::vector<uint8_t> coded; // one Huffman message per packet
    std::vector<uint8_t> zlib;  // plain, deflated
    int32_t packets = 0;
};

const Stream& WorldStream()
{
    static Stream s = [] {
        Stream out;
        for (const std::vector<uint8_t>& packet : peer::MakeWorldPacketMix(4u << 20, 42)) {
            out.plain.insert(out.plain.end(), packet.begin(), packet.end());
            peer::HuffmanEncodeMessage(packet.data(), packet.size(), out.coded);
            ++out.packets;
        }
        // compressBound gives the largest size the output can need. compress then sets size to
        // what it really wrote, and the vector is cut to that.
        uLongf size = compressBound(out.plain.size());
        out.zlib.resize(size);
        compress(out.zlib.data(), &size, out.plain.data(), out.plain.size());
        out.zlib.resize(size);
        return out;
    }();
    return s;
}

// The decoder is a template argument, so each instance has its function fixed at compile time and
// both decoders run in the same loop.
template <auto Decoder>
void DecodeStream(benchmark::State& state)
{
    const Stream& s = WorldStream();
    std::vector<uint8_t> out(65536);
    for (auto _ : state) {
        int32_t position = 0, messages = 0;
        const int32_t inputLength = static_cast<int32_t>(s.coded.size());
        // The position counts bits, hence the length times 8. Each message is decoded to the start
        // of the same buffer, over the one before.
        while (position < inputLength * 8) {
            int32_t length = 0;
            if (Decoder(s.coded.data(), inputLength, position, out.data(), 65536, length) !=
                HuffmanStatus::MessageEnded)
                break;
            ++messages;
        }
        // A decoder that stops early would look fast, so a pass with the wrong number of messages
        // is reported as an error and not as a time.
        if (messages != s.packets)
            state.SkipWithError("stream did not decode");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.plain.size()));
    // Coded size over plain size: 0.6 would mean the coded stream takes 60% of the plain bytes.
    // The zlib benchmark reports its own the same way.
    state.counters["ratio"] = static_cast<double>(s.coded.size()) / static_cast<double>(s.plain.size());
}

// The stream in runs of up to 128 messages, one call each, as the game connection decodes it.
void BM_HuffmanDecodeRuns(benchmark::State& state)
{
    const Stream& s = WorldStream();
    std::vector<uint8_t> out(65536);
    // One entry for each message of a run; its size has to match the 128 passed to the decoder
    // below.
    HuffmanMessageEnd ends[128];
    for (auto _ : state) {
        int32_t position = 0, messages = 0;
        const int32_t inputLength = static_cast<int32_t>(s.coded.size());
        for (;;) {
            int32_t length = 0;
            HuffmanStatus status;
            const int32_t count = DecodeHuffmanMessages(s.coded.data(), inputLength, position, out.data(), 65536,
                                                        length, ends, 128, status);
            // Counted before the status is checked, because the call that meets the end of the
            // input may have decoded messages first. A run that ends on a whole message leads to
            // another call, so 1000 messages take at least eight (7 x 128 = 896).
            messages += count;
            if (status != HuffmanStatus::MessageEnded)
                break;
        }
        if (messages != s.packets)
            state.SkipWithError("stream did not decode");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.plain.size()));
}

void BM_HuffmanDecodeTable(benchmark::State& state) { DecodeStream<DecodeHuffmanMessage>(state); }
void BM_HuffmanDecodeTreeWalk(benchmark::State& state) { DecodeStream<DecodeHuffmanMessageTreeWalk>(state); }

void BM_ReceiveMask(benchmark::State& state)
{
    const Stream& s = WorldStream();
    // A copy, because the mask is applied in place and the shared stream must stay decodable for
    // the other benchmarks. Each pass works on the output of the last; the bytes are never decoded
    // here.
    std::vector<uint8_t> bytes = s.coded;
    StreamCipher cipher;
    cipher.Init(0x01020304);
    ReceiveXorKey mask;
    // The mask is made from the cipher's block, so the cipher has to be initialised first.
    mask.Init(cipher.GetBlock());
    for (auto _ : state) {
        mask.Apply(bytes.data(), static_cast<int32_t>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    // Counts coded bytes, as the mask is applied before decoding; the other rates here count plain
    // bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_Memcpy(benchmark::State& state) { RunMemcpyBaseline(state, WorldStream().plain.size()); }

void BM_ZlibUncompress(benchmark::State& state)
{
    const Stream& s = WorldStream();
    std::vector<uint8_t> out(s.plain.size());
    for (auto _ : state) {
        // uncompress reads size as the room in the buffer and overwrites it with the decoded
        // length, so it is set afresh on every pass.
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
BENCHMARK(BM_HuffmanDecodeRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecodeTreeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
