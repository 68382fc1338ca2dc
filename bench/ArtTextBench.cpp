// Drawing costs of gump art and text against copying the same 640 x 480 screen in the same run: a
// screen tiled with 64 x 64 gump art (many runs per row), plain and hued, a page of 8-bit text in
// an ASCII font, and a page of UTF-16 text in each Unicode font. The art's 8 KB record stays in the
// first-level cache, so its floor writes the screen from a source that stays there too
// (BM_ScreenFromHotRow); BM_MemcpyScreen, from a second screen, is the older and lower baseline.
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "ui/GumpManager.h"

#include "MemcpyBaseline.h"
#include "ProcessState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr int32_t kTileGump = 1;

uint16_t Texture(int32_t x, int32_t y) { return static_cast<uint16_t>(((x / 3 + y / 2) % 5 == 0) ? 0 : 0x2000 + x * 7 + y); }

class ArtTextData {
public:
    ArtTextData()
    {
        fixtures::WriteGumpArt(m_folder.Path(), {{kTileGump, fixtures::MakeGumpFrom(64, 64, Texture)}});
        m_fonts = fixtures::MakeFontsMul({fixtures::PatternAsciiFont(0x7BDE)});
        m_unifont = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
    }
    // At exit the data file table may already be gone (it can be first made after this object):
    // the opened files are left to the end of the process; the folder goes.
    ~ArtTextData() { (void)m_files.release(); }

    // The art, fonts and hues are installed again at each benchmark's start: another benchmark may
    // have opened its own data files or loaded its own fonts or hues since.
    void Install()
    {
        m_files.reset();
        benchstate::UseClientFolder(m_folder);
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        if (LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(m_fonts.data()), m_fonts.size()) == 0)
            std::abort();
        for (int32_t n = 0; n < kUnicodeFontCount; ++n)
            SetUnicodeFontData(n, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        SetUnicodeFont(0);
        benchstate::LoadBenchHues();
        CurrentHue = 0;
    }

    static constexpr int32_t kHue = benchstate::kHue;

private:
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
    std::string m_fonts;
    std::string m_unifont;
};

// The data, installed.
ArtTextData& Data()
{
    static ArtTextData data;
    data.Install();
    return data;
}

// The screen everything here draws into, placed the same whichever benchmark made it first.
uint16_t* Screen()
{
    static FreshHeapBlock screen(size_t{kScreenW} * kScreenH * 2, 0);
    return reinterpret_cast<uint16_t*>(screen.Bytes());
}

const char kLine[] = "The quick brown fox jumps over the lazy dog; SPHINX OF BLACK QUARTZ, judge my vow 0123456789!";

void BM_MemcpyScreen(benchmark::State& state)
{
    FreshHeapBlock source(size_t{kScreenW} * kScreenH * 2, 0x12);
    for (auto _ : state) {
        std::memcpy(Screen(), source.Bytes(), size_t{kScreenW} * kScreenH * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kScreenW * kScreenH * 2);
}
BENCHMARK(BM_MemcpyScreen);

void BM_ScreenFromHotRow(benchmark::State& state)
{
    RunHotSourceScreenCopy(state, kScreenW, kScreenH, int64_t{kScreenW} * kScreenH * 2);
}
BENCHMARK(BM_ScreenFromHotRow);

void DrawGumpScreen(benchmark::State& state, SpanCallback callback, int32_t hue = 0)
{
    Data();
    CurrentHue = hue;
    // What shows through the art's transparent pixels: the same whatever drew here before.
    std::fill_n(Screen(), kScreenW * kScreenH, uint16_t{0});
    for (auto _ : state) {
        for (int32_t y = 0; y < kScreenH; y += 64)
            for (int32_t x = 0; x < kScreenW; x += 64)
                DrawGump(callback, kTileGump, x, y, Screen(), kScreenW, kScreenH);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kScreenW * kScreenH * 2);
}

void BM_GumpArtScreen(benchmark::State& state) { DrawGumpScreen(state, SpanCopyOpaque); }
BENCHMARK(BM_GumpArtScreen);

// As a hued gump draws: every pixel through the hue's colour table.
void BM_GumpArtScreenHued(benchmark::State& state)
{
    DrawGumpScreen(state, SpanHueOpaque, ArtTextData::kHue);
    CurrentHue = 0;
}
BENCHMARK(BM_GumpArtScreenHued);

void BM_AsciiTextPage(benchmark::State& state)
{
    Data();
    const ScreenRect clip{0, 0, kScreenW, kScreenH};
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (int32_t y = 8; y < kScreenH; y += 9) {
            DrawAsciiText(0, y, 0, 0, kLine, Screen(), kScreenW, clip);
            glyphs += sizeof kLine - 1;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kScreenW * kScreenH * 2);
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AsciiTextPage);

void BM_UnicodeTextPage(benchmark::State& state)
{
    Data();
    std::u16string text;
    while (text.size() < 26 * 100)
        text += std::u16string(std::begin(kLine), std::end(kLine) - 1) + u" \u00C9t\u00E9 \u00FC\u00DF ";
    const ScreenRect clip{0, 0, kScreenW, kScreenH};
    SetUnicodeFont(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        DrawUnicodeTextWrapped(Screen(), kScreenW, kScreenW, text.c_str(), 0, 0, 0x7FFF, clip, false);
        benchmark::ClobberMemory();
    }
    SetUnicodeFont(0);
    state.SetBytesProcessed(state.iterations() * kScreenW * kScreenH * 2);
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(text.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UnicodeTextPage)->Arg(0)->Arg(1)->Arg(2);

} // namespace
