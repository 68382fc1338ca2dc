// The video decoder's kernels over one 640 x 480 frame's worth of macroblocks (1,200, six
// blocks each, 32- and 16-bit pixels) and one second of IMA ADPCM sound (22,050 Hz, mono and
// stereo), each next to memcpy of the bytes it writes: the floor any decoder of the same output
// pays.
#include "media/codec/BlockDecoder.h"
#include "media/codec/ImaAdpcm.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds its input and its decoder tables before the timed loops, so only decoding or copying is
// measured. One short bit stream serves all 1,200 macroblock positions, and a generator with a
// constant seed supplies the sound bytes, so the input is the same on every run. Each loop reports
// the bytes it writes, which puts decoder and memcpy throughput on the same scale.
constexpr int32_t kMacroblocks = 40 * 30;
constexpr int32_t kPitch = 640;

// Least-significant-bit-first bits, as the 3-bit-flavour blocks are read.
void PutBits(std::vector<uint8_t>& bytes, uint32_t& bit, uint32_t value, int32_t n)
{
    for (int32_t i = 0; i < n; ++i, ++bit) {
        // Grows by one zero byte when the position enters a new one; the OR below relies on that
        // zero, since it can only set bits.
        if (bit / 8 >= bytes.size())
            bytes.push_back(0);
        bytes[bit / 8] |= static_cast<uint8_t>(((value >> i) & 1) << (bit % 8));
    }
}

// One macroblock of six flat blocks (a DC level, then the end of the block).
std::vector<uint8_t> MacroblockBytes()
{
    std::vector<uint8_t> bytes;
    uint32_t bit = 0;
    for (int32_t level : {10, 20, 30, 40, 50, 60}) {
        PutBits(bytes, bit, static_cast<uint32_t>(level), 8);
        // The value is 253: its low two bits, 01, are read first, then six ones. With the 8-bit
        // level each block takes 16 bits, so the six blocks fill exactly 12 bytes.
        PutBits(bytes, bit, (63 << 2) | 1, 8);
    }
    return bytes;
}

std::unique_ptr<codec::BlockDecoder> Decoder()
{
    auto d = std::make_unique<codec::BlockDecoder>();
    d->dequant[0] = 1 << 17;
    for (int32_t i = 0; i < 128; ++i) {
        // The three tables put their values in separate bit ranges (0-6, 8-14 and 16-22), so
        // entries from different tables never overlap.
        d->fast.y[i] = i;
        d->fast.cb[i] = i << 8;
        d->fast.cr[i] = i << 16;
    }
    return d;
}

template <typename Pixel>
void BM_Macroblocks(benchmark::State& state)
{
    auto d = Decoder();
    const std::vector<uint8_t> source = MacroblockBytes();
    std::vector<Pixel> frame(static_cast<size_t>(kPitch) * 480);
    for (auto _ : state) {
        for (int32_t mb = 0; mb < kMacroblocks; ++mb) {
            // Top-left pixel of the macroblock, 40 to a row: mb 41 gives 1 * 16 * 640 + 16 =
            // 10256. The last, mb 1199, starts at 297584 and leaves 9616 pixels, exactly the 15 *
            // 640 + 16 that a 16 x 16 block spans.
            const size_t at = static_cast<size_t>(mb / 40) * 16 * kPitch + static_cast<size_t>(mb % 40) * 16;
            std::span<Pixel> destination(frame.data() + at, frame.size() - at);
            bool ok;
            // Chosen at compile time, so each instantiation compiles only the call that takes its
            // pixel type.
            if constexpr (sizeof(Pixel) == 4)
                ok = codec::DecodeMacroblock32(*d, source, destination, kPitch);
            else
                ok = codec::DecodeMacroblock16(*d, source, destination, kPitch);
            benchmark::DoNotOptimize(ok);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size() * sizeof(Pixel)));
}
BENCHMARK(BM_Macroblocks<uint32_t>)->Name("VideoKernels/Macroblocks32/frame");
BENCHMARK(BM_Macroblocks<uint16_t>)->Name("VideoKernels/Macroblocks16/frame");

void BM_FrameMemcpy(benchmark::State& state)
{
    // With 4 bytes per pixel this is 1,228,800, the same count the 32-bit macroblock run reports
    // per frame.
    const size_t bytes = static_cast<size_t>(state.range(0)) * kPitch * 480;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FrameMemcpy)->Name("VideoKernels/MemcpyFrame/bytes_per_pixel")->Arg(4)->Arg(2);

std::vector<uint8_t> AdpcmBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of a generator modulo 2^32 repeat after short
        // periods.
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

void BM_AdpcmMono(benchmark::State& state)
{
    constexpr int32_t kSamples = 22050;
    // Two samples per byte: 11,026 bytes hold 22,052 nibbles, enough for the 22,050 samples asked
    // for.
    const std::vector<uint8_t> source = AdpcmBytes(kSamples / 2 + 1);
    std::vector<int16_t> out(kSamples);
    for (auto _ : state) {
        // Decoder state starts from zero in each iteration, so every pass does the same work.
        int16_t predictor = 0;
        int32_t step = 0;
        benchmark::DoNotOptimize(codec::DecodeImaAdpcmMono(0, source, out, kSamples, predictor, step));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size() * sizeof(int16_t)));
}
BENCHMARK(BM_AdpcmMono)->Name("VideoKernels/AdpcmMono/second");

void BM_AdpcmStereo(benchmark::State& state)
{
    constexpr int32_t kBytes = 22050; // one nibble per sample and channel
    const std::vector<uint8_t> source = AdpcmBytes(kBytes);
    std::vector<int16_t> out(static_cast<size_t>(kBytes) * 2);
    for (auto _ : state) {
        uint32_t predictors = 0, steps = 0;
        benchmark::DoNotOptimize(codec::DecodeImaAdpcmStereo(source, out, kBytes, predictors, steps));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size() * sizeof(int16_t)));
}
BENCHMARK(BM_AdpcmStereo)->Name("VideoKernels/AdpcmStereo/second");

void BM_AdpcmMemcpy(benchmark::State& state)
{
    // Two channels give 88,200 bytes, the size of the stereo decoder's output.
    const size_t bytes = static_cast<size_t>(state.range(0)) * 22050 * sizeof(int16_t);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_AdpcmMemcpy)->Name("VideoKernels/MemcpySecond/channels")->Arg(1)->Arg(2);

} // namespace
