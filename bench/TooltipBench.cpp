// A ten-line property tooltip shown frame after frame through the tooltip maker (the hover logic
// makes one per frame), next to copying its finished box as often. Goal: within 2x, since a
// repeat of the same text reuses the kept box instead of parsing and fitting it again.
#include "core/Utf16.h"
#include "core/WString.h"
#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/character/CharacterGumps.h"
#include "ui/Gump.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void LoadTooltipFonts()
{
    static bool loaded = [] {
        static std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        return true;
    }();
    (void)loaded;
}

WString TenLines()
{
    std::u16string text = u"Longsword";
    for (int i = 0; i < 9; ++i)
        text += u"<BR>Property line " + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u": 45 / 50";
    WString w;
    w.AssignWide(text.c_str());
    return w;
}

void TooltipPropertyBoxPerFrame(benchmark::State& state)
{
    LoadTooltipFonts();
    WString text = TenLines();
    for (auto _ : state) {
        Gump* tip = CreateTooltipGump(text);
        benchmark::DoNotOptimize(tip);
        delete tip;
    }
}
BENCHMARK(TooltipPropertyBoxPerFrame);

// Baseline: the finished box's picture copied into a new block as often.
void TooltipBaselineCopyOfTheBox(benchmark::State& state)
{
    LoadTooltipFonts();
    WString text = TenLines();
    Gump* tip = CreateTooltipGump(text);
    std::vector<uint16_t> picture(GumpBlockPixels(tip->ImageBlock(0)),
                                  GumpBlockPixels(tip->ImageBlock(0)) + size_t(tip->m_width) * tip->m_height);
    delete tip;
    for (auto _ : state) {
        std::vector<uint16_t> copy(picture);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(TooltipBaselineCopyOfTheBox);

} // namespace
