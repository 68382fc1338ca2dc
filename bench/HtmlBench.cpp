// The HTML view drawn per frame: a 400 x 300 view of a 6 KB mixed server page next to drawing its
// plain text wrapped with the Unicode text drawer (goal: within 2x), and a 30,000-character
// document drawn at its middle next to a one-screen document (goal: within 1.5x, since only the
// visible lines are walked). Parse and layout of the page next to the same baseline show what
// a page costs the first time.
#include "core/Utf16.h"
#include "fixtures/FontWriters.h"
#include "graphics/ScreenRect.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kViewW = 400, kViewH = 300;

void LoadFonts()
{
    static bool loaded = [] {
        static std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        SetSpaceWidth(4);
        return true;
    }();
    (void)loaded;
}

// A typical server page: headings, paragraphs with bold, italic and links, a quote, about 6 KB.
std::u16string MixedPage(size_t bytes)
{
    std::u16string page = u"<BODY LEFTMARGIN=4><CENTER><H2>Shard news</H2></CENTER>";
    int i = 0;
    while (page.size() < bytes) {
        page += u"<P>The <B>harvest festival</B> of week " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                u" begins at <I>dusk</I>; bring lanterns to the square and read <A HREF=\"http://127.0.0.1/n\">the "
                u"notes</A> before you go.</P><BQ>The road is long, but the fires are warm.</BQ>";
        ++i;
    }
    return page + u"</BODY>";
}

std::u16string PlainText(size_t units)
{
    std::u16string text;
    while (text.size() < units)
        text += u"The harvest festival begins at dusk; bring lanterns to the square and read the notes. ";
    text.resize(units);
    return text;
}

void HtmlViewOfAMixedPagePerFrame(benchmark::State& state)
{
    LoadFonts();
    HtmlDocument doc(MixedPage(6144), kHtmlReadOnly, 0x7FFF);
    std::vector<uint16_t> pixels(kViewW * kViewH);
    ScreenRect clip{0, 0, kViewW, kViewH};
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Render(pixels.data(), kViewW, kViewH, &clip, 0, -1, -1, true));
}
BENCHMARK(HtmlViewOfAMixedPagePerFrame);

// Baseline: the page's plain text, wrapped and drawn by the Unicode text drawer into the same view.
void HtmlBaselineUnicodeWrappedTextOfTheSamePage(benchmark::State& state)
{
    LoadFonts();
    HtmlDocument doc(MixedPage(6144), kHtmlReadOnly, 0x7FFF);
    std::u16string plain;
    for (const HtmlRun& run : doc.runs)
        plain += run.text;
    std::vector<uint16_t> pixels(kViewW * kViewH);
    ScreenRect clip{0, 0, kViewW, kViewH};
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), uint16_t{0});
        DrawUnicodeTextWrapped(pixels.data(), kViewW, kViewW, plain.c_str(), 0, 0, 0x7FFF, clip, false);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(HtmlBaselineUnicodeWrappedTextOfTheSamePage);

void HtmlParseAndLayoutOfAMixedPage(benchmark::State& state)
{
    LoadFonts();
    std::u16string page = MixedPage(6144);
    std::vector<uint16_t> pixels(kViewW * kViewH);
    ScreenRect clip{0, 0, kViewW, kViewH};
    for (auto _ : state) {
        HtmlDocument doc(page, kHtmlReadOnly, 0x7FFF);
        benchmark::DoNotOptimize(doc.Render(pixels.data(), kViewW, kViewH, &clip, 0, -1, -1, true));
    }
}
BENCHMARK(HtmlParseAndLayoutOfAMixedPage);

void HtmlLongDocumentDrawnAtItsMiddle(benchmark::State& state)
{
    LoadFonts();
    HtmlDocument doc(PlainText(30000), kHtmlReadOnly, 0x7FFF);
    std::vector<uint16_t> pixels(kViewW * kViewH);
    ScreenRect clip{0, 0, kViewW, kViewH};
    int32_t height = doc.Render(pixels.data(), kViewW, kViewH, &clip, 0, -1, -1, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Render(pixels.data(), kViewW, kViewH, &clip, height / 2, -1, -1, true));
}
BENCHMARK(HtmlLongDocumentDrawnAtItsMiddle);

// Baseline: a document of one screenful (enough text to fill the view once).
void HtmlOneScreenDocumentBaseline(benchmark::State& state)
{
    LoadFonts();
    HtmlDocument doc(PlainText(1400), kHtmlReadOnly, 0x7FFF);
    std::vector<uint16_t> pixels(kViewW * kViewH);
    ScreenRect clip{0, 0, kViewW, kViewH};
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Render(pixels.data(), kViewW, kViewH, &clip, 0, -1, -1, true));
}
BENCHMARK(HtmlOneScreenDocumentBaseline);

} // namespace

namespace {

// One key press (insert and redraw) at the end of an editable body of n characters in a
// 400 x 300 view; the 30,000-character body next to a 300-character one (goal: within 3x).
void KeyPressAtTheEnd(benchmark::State& state, size_t length)
{
    LoadFonts();
    HtmlGump view(nullptr, 1, kHtmlNoFrame | kHtmlNoScrollBar | kHtmlPlainText, 0, false);
    SetHtmlBounds(&view, 0, 0, kViewW, kViewH);
    SetHtmlText(&view, PlainText(length), 0x7FFF);
    view.placeholder = 0;
    view.caret = view.selectionEnd = static_cast<int32_t>(length);
    for (auto _ : state) {
        view.OnKeyDown('a');
        view.OnKeyDown(8); // back to the same length, so every press is alike
    }
}
void HtmlKeyPressAtTheEndOf30000Characters(benchmark::State& state) { KeyPressAtTheEnd(state, 30000); }
BENCHMARK(HtmlKeyPressAtTheEndOf30000Characters);
void HtmlKeyPressBaselineAtTheEndOf300Characters(benchmark::State& state) { KeyPressAtTheEnd(state, 300); }
BENCHMARK(HtmlKeyPressBaselineAtTheEndOf300Characters);

} // namespace
