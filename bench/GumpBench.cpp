// A 640 x 480 screen full of gumps (framed windows, art buttons, labelled buttons and text
// labels) drawn each frame through PresentScreenRect, which saves the world under the gumps,
// draws the tree, presents (headless) and puts the world back; next to a memcpy of the screen's
// pixels in the same run.
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpComposition.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/UnicodeFonts.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/Controls.h"
#include "ui/GumpManager.h"

#include "MemcpyBaseline.h"
#include "ui/UiHooks.h"
#include "world/WorldHooks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times one full-screen present of a fixed tree of twelve windows. The first call to Screen()
// builds the tree on a headless backend, loading art and fonts before any gump is created, because
// the window and label constructors draw their pictures at once. The tree then lives on in a
// function static, so the timed loop holds just the present and a memory barrier. The memcpy
// benchmark handles the same 640 x 480 x 2 = 614,400 bytes, which makes the two throughputs
// comparable.
constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr int32_t kFrameBase = 100, kButton = 400, kButtonPressed = 401;

// A window whose image is a composed nine-piece frame.
class FramedWindow : public Gump {
public:
    FramedWindow(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        m_x = x;
        m_y = y;
        m_width = w;
        m_height = h;
        m_stride = w;
        // The frame is drawn into a temporary block and copied into the gump's own image. Both are
        // w pixels wide with stride w, so rows line up one to one. The casts mean that w and h
        // must fit in 16 bits.
        PixelBlock picture(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        DrawGumpFrame(kFrameBase, picture, true);
        CopyPixelRows(h, w, GumpBlockPixels(EnsureImageBlock(0, w, h)), picture.pixels.data(), w, w);
    }
};

// A line of text composed once into the label's image.
class TextLabel : public Gump {
public:
    TextLabel(int32_t x, int32_t y, const char* text)
    {
        m_x = x;
        m_y = y;
        m_width = 120;
        m_height = 14;
        m_stride = 120;
        uint16_t* block = EnsureImageBlock(0, m_width, m_height);
        ScreenRect inside{0, 0, m_width, m_height};
        DrawAsciiText(0, 10, 0, 0, text, GumpBlockPixels(block), m_stride, inside);
    }
};

class GumpScreen {
public:
    GumpScreen()
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", kScreenW, kScreenH);
        platform::SetBackend(std::move(backend));
        fixtures::WriteDemoArt(m_folder.Path());
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        std::string fonts = fixtures::MakeFontsMul({fixtures::PatternAsciiFont(0x7BDE)});
        // Zero means that no font was loaded. Stopping here keeps the benchmark from timing labels
        // without text.
        if (LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(fonts.data()), fonts.size()) == 0)
            std::abort();
        m_unifont = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t n = 0; n < kUnicodeFontCount; ++n)
            SetUnicodeFontData(n, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        fixtures::StartWindowFramework(kScreenW, kScreenH);
        // Steps of 160 give 4 columns and 3 rows, so the twelve windows tile the screen exactly,
        // without gaps or overlap.
        for (int32_t y = 0; y < kScreenH; y += 160) {
            for (int32_t x = 0; x < kScreenW; x += 160) {
                auto* window = new FramedWindow(x, y, 160, 160);
                AttachGump(window, nullptr);
                for (int32_t row = 0; row < 3; ++row) {
                    auto* button = new ButtonGump(12, 12 + row * 30, ButtonGump::kClick, 0, nullptr, kButton,
                                                  kButtonPressed, 0);
                    AttachGump(button, window);
                    // The offset is worked out left to right as (row * 14) / 2, so the labels sit
                    // at y 110, 117 and 124. Being 14 high, each covers half of the one before.
                    auto* label = new TextLabel(20, 110 + row * 14 / 2, "Strength 100 Dexterity 25");
                    AttachGump(label, window);
                }
                auto* text = new TextButtonGump(80, 12, ButtonGump::kClick, 0, nullptr, kButton, kButtonPressed, 0);
                text->SetText(u"Okay");
                AttachGump(text, window);
            }
        }
    }

private:
    // Members are destroyed in reverse order, so the opened data files go before the folder they
    // were opened from.
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
    std::string m_unifont;
};

GumpScreen& Screen()
{
    static GumpScreen screen;
    return screen;
}

void BM_GumpScreenMemcpy(benchmark::State& state) { RunMemcpyBaseline(state, size_t{kScreenW} * kScreenH * 2); }
BENCHMARK(BM_GumpScreenMemcpy);

void BM_GumpScreenPresent(benchmark::State& state)
{
    // Called for its side effect: the scene is built here, before timing starts.
    Screen();
    for (auto _ : state) {
        PresentScreenRect(ScreenRect{0, 0, kScreenW, kScreenH}, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kScreenW * kScreenH * 2);
}
BENCHMARK(BM_GumpScreenPresent);

} // namespace
