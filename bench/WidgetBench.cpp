// The chat text area: a 3,000-line wrapped area taking one more line and redrawing, next to a
// memcpy of the area's pixels; a relayout of the 3,000 lines, next to measuring the same texts
// once with the font set.
#include "MemcpyBaseline.h"

#include "fixtures/FontWriters.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "ui/Widgets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kLines = 3000;
constexpr int32_t kWidth = 400, kHeight = 300;

void LoadFonts()
{
    static std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
    for (int32_t n = 0; n < kUnicodeFontCount; ++n)
        SetUnicodeFontData(n, reinterpret_cast<const uint8_t*>(font.data()), font.size());
}

std::vector<std::u16string> ChatTexts()
{
    std::vector<std::u16string> texts;
    for (int32_t i = 0; i < kLines; ++i) {
        std::u16string text = u"Speaker" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u": ";
        for (int32_t w = 0; w < 6 + i % 17; ++w)
            text += u"word" + std::u16string(1, static_cast<char16_t>(u'a' + (i + w) % 26)) + u" ";
        texts.push_back(text);
    }
    return texts;
}

struct ChatArea {
    WidgetGump window;
    TextAreaControl* area;
    ChatArea()
    {
        LoadFonts();
        area = new TextAreaControl(&window, 1, 0, kLines, 0, 0x0421);
        SetTextAreaRect(area, 0, 0, kWidth, kHeight);
        for (const std::u16string& text : ChatTexts())
            area->AppendLine(text.c_str(), 0x7FFF, 0x001F, 0, 7, "enu");
        area->Relayout();
    }
};

void WidgetChatLineAddAndRedraw(benchmark::State& state)
{
    ChatArea chat;
    std::vector<std::u16string> texts = ChatTexts();
    size_t i = 0;
    for (auto _ : state) {
        AddTextLine(chat.area, texts[i++ % texts.size()].c_str(), 0x7FFF, 0x001F, 0, 7, "enu");
        benchmark::DoNotOptimize(chat.area->ImageBlock(0));
    }
}
BENCHMARK(WidgetChatLineAddAndRedraw);

void WidgetChatAreaMemcpyBaseline(benchmark::State& state)
{
    RunMemcpyBaseline(state, size_t{kWidth} * kHeight * sizeof(uint16_t));
}
BENCHMARK(WidgetChatAreaMemcpyBaseline);

void WidgetChatRelayout(benchmark::State& state)
{
    ChatArea chat;
    for (auto _ : state) {
        chat.area->Relayout();
        benchmark::DoNotOptimize(chat.area->maxScroll);
    }
}
BENCHMARK(WidgetChatRelayout);

// Baseline: the same texts measured once each at the same width, the font set once.
void WidgetChatMeasureBaseline(benchmark::State& state)
{
    LoadFonts();
    std::vector<std::u16string> texts = ChatTexts();
    SetUnicodeFont(2);
    for (auto _ : state) {
        int32_t total = 0;
        for (const std::u16string& text : texts) {
            int32_t widest = 0, height = 0, baseline = 0;
            MeasureUnicodeText(text.c_str(), kWidth - 4, &widest, &height, &baseline);
            total += height;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(WidgetChatMeasureBaseline);

} // namespace
