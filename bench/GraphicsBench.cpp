// Span callbacks and a full-screen run-length blit, in bytes written per second, next to memcpy
// of the same bytes measured in the same run, and the blit also next to the same screen written
// from a source as hot as its art.
#include "fixtures/GraphicsWriters.h"
#include "graphics/Hues.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"

#include "MemcpyBaseline.h"
#include "ProcessState.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSpan = 640; // one screen row

// Art-like source: mostly colours, a grey band and some transparent pixels.
std::vector<uint16_t> MakeSource(int32_t count)
{
    std::vector<uint16_t> s(static_cast<size_t>(count));
    uint32_t state = 12345;
    for (auto& p : s) {
        state = state * 214013 + 2531011;
        uint32_t r = (state >> 16) & 0x7FFF;
        p = (r % 10 == 0) ? 0 : (r % 10 < 4 ? static_cast<uint16_t>((r & 31) * 0x0421) : static_cast<uint16_t>(r));
    }
    return s;
}

// Loaded at each benchmark's start: another benchmark may have loaded hues of its own since.
void PrepareHues() { benchstate::LoadBenchHues(); }

void BM_Memcpy(benchmark::State& state) { RunMemcpyBaseline(state, static_cast<size_t>(state.range(0)) * 2); }
BENCHMARK(BM_Memcpy)->Arg(kSpan)->Arg(640 * 480);

// Arg 640: one row, as BM_Memcpy/640 (both in L1). Arg 307200: a whole 640 x 480 screen drawn row
// by row from a screen-sized source, the same 614,400 bytes, source and destination, as
// BM_Memcpy/307200.
void BM_Span(benchmark::State& state, SpanCallback callback)
{
    PrepareHues();
    CurrentHue = benchstate::kHue;
    SelectBlendTable(3);
    auto count = static_cast<int32_t>(state.range(0));
    int32_t rows = count / kSpan;
    std::vector<uint16_t> src = MakeSource(count), dst(src.size(), 0x1234);
    for (auto _ : state) {
        for (int32_t r = 0; r < rows; ++r)
            callback(dst.data() + r * kSpan, src.data() + r * kSpan, kSpan);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * count * 2);
}
BENCHMARK_CAPTURE(BM_Span, Copy, SpanCopy)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, CopyOpaque, SpanCopyOpaque)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, Hue, SpanHue)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueByRed, SpanHueByRed)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueOpaque, SpanHueOpaque)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueGrey, SpanHueGrey)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueGreyOpaque, SpanHueGreyOpaque)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, BlendHalfOpaque, SpanBlendHalfOpaque)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, Blend75, SpanBlend75)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, Blend75Opaque, SpanBlend75Opaque)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, Blend25, SpanBlend25)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueBlend75, SpanHueBlend75)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueBlend75Opaque, SpanHueBlend75Opaque)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueGreyBlend75, SpanHueGreyBlend75)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueGreyBlend75Opaque, SpanHueGreyBlend75Opaque)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, BlendTable, SpanBlendTable)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, HueBlendTable, SpanHueBlendTable)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, Stipple, SpanStipple)->Arg(kSpan)->Arg(640 * 480);
BENCHMARK_CAPTURE(BM_Span, CensorBlood, SpanCensorBlood)->Arg(kSpan)->Arg(640 * 480);

// A 640 x 480 screen of art with runs of 60 pixels and 4-pixel gaps, drawn opaque. An art
// record's row starts are 16-bit word offsets, so one record holds at most 65,535 words of runs:
// the screen is drawn as eight bands of 640 x 60, each a record of its own.
constexpr int32_t kBandRows = 60;

uint16_t RunPattern(int32_t x, int32_t y) { return (x % 64) < 4 ? 0 : static_cast<uint16_t>(((x + y) & 0x7FFF) | 1); }

void DrawBands(const std::vector<uint8_t>& art)
{
    for (int32_t y = 0; y < 480; y += kBandRows)
        DrawArtImage(SpanCopyOpaque, {art.data(), art.size()}, 0, y);
}

void BM_FullScreenRleBlit(benchmark::State& state)
{
    static const std::vector<uint8_t> art = fixtures::MakeArtRecordFrom(640, kBandRows, RunPattern);
    // Placed as the floor's screen is, so both write the same screen the same way.
    PlacedPixels placed(640 * 480, 0);
    SetBlitTarget(placed.Screen(), 640, 640, 480);
    for (auto _ : state) {
        DrawBands(art);
        benchmark::DoNotOptimize(placed.Screen());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}
BENCHMARK(BM_FullScreenRleBlit);

// The floor of the run-length screens: the same 640 x 480 screen written band by band from one
// 640 x 60 band of pixels, which stays in the cache as the art's record does (BM_Memcpy/307200
// reads a second screen, a source the blit never has).
void BM_ScreenFromHotBand(benchmark::State& state)
{
    RunHotSourceScreenCopy(state, 640, 480, int64_t{640} * 480 * 2, kBandRows);
}
BENCHMARK(BM_ScreenFromHotBand);

// The same screen of short runs: runs of N pixels each followed by one transparent pixel, so the
// cost per run shows (art of small items and text is mostly such runs). Bytes are the screen's,
// as for BM_Memcpy/307200.
template <int32_t N>
uint16_t ShortRunPattern(int32_t x, int32_t y)
{
    return (x % (N + 1)) == N ? 0 : static_cast<uint16_t>(((x + y) & 0x7FFF) | 1);
}

void BM_FullScreenRleBlitRuns(benchmark::State& state)
{
    static const std::vector<uint8_t> arts[4] = {fixtures::MakeArtRecordFrom(640, kBandRows, ShortRunPattern<1>),
                                                 fixtures::MakeArtRecordFrom(640, kBandRows, ShortRunPattern<6>),
                                                 fixtures::MakeArtRecordFrom(640, kBandRows, ShortRunPattern<20>),
                                                 fixtures::MakeArtRecordFrom(640, kBandRows, ShortRunPattern<60>)};
    const int32_t run = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t>& art = arts[run == 1 ? 0 : run == 6 ? 1 : run == 20 ? 2 : 3];
    // Placed as the floor's screen is, so both write the same screen the same way.
    PlacedPixels placed(640 * 480, 0);
    SetBlitTarget(placed.Screen(), 640, 640, 480);
    for (auto _ : state) {
        DrawBands(art);
        benchmark::DoNotOptimize(placed.Screen());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}
BENCHMARK(BM_FullScreenRleBlitRuns)->Arg(1)->Arg(6)->Arg(20)->Arg(60);

} // namespace
