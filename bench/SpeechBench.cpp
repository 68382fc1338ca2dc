// A 640 x 480 frame with 60 overhead texts over 30 objects and 10 windows: each frame two new
// texts push out the oldest of their objects (placement, stacking, the journal line), every chain
// follows its object (the view scrolled), expired texts go, and the tree is drawn with the
// overlap blend and presented (headless); next to a memcpy of the screen's pixels in the same run.
#include "core/DataFiles.h"
#include "core/Options.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/WorldWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/OverheadText.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/View.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr int32_t kObjects = 30, kTextsPerObject = 2, kWindows = 10;

// A plain window with a solid image, so the texts blend over something.
class SolidWindow : public Gump {
public:
    SolidWindow(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        m_x = x;
        m_y = y;
        m_width = w;
        m_height = h;
        m_stride = w;
        uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, w, h));
        std::fill(pixels, pixels + w * h, static_cast<uint16_t>(0x2945));
    }
};

class SpeechScreen {
public:
    SpeechScreen()
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", kScreenW, kScreenH);
        platform::SetBackend(std::move(backend));
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({{3, 0, 3, "grass"}},
                                                                   {{0x80, 0, 1, 0, 0, 0, 0, 0, 1, "stone"}}));
        SetDataDirectory(m_folder.Path().string());
        m_unifont = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t n = 0; n < kUnicodeFontCount; ++n)
            SetUnicodeFontData(n, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        fixtures::StartWindowFramework(kScreenW, kScreenH);
        WorldModelStartup();
        JournalInit();
        ViewOffset = {0, 0};
        // Long lifetimes: expiry is checked every frame but the screen stays full.
        SetOption(IntOpt::BarkTimeModifier, 100000);
        for (int32_t w = 0; w < kWindows; ++w)
            AttachGump(new SolidWindow(20 + (w % 5) * 120, 40 + (w / 5) * 220, 100, 160), nullptr);
        for (int32_t i = 0; i < kObjects; ++i) {
            Item* item = CreateItem(0x40000001 + i, 0x80, 0);
            int32_t x = 40 + (i % 6) * 100, y = 90 + (i / 6) * 85;
            item->m_screenRect = {x, y, x + 44, y + 60};
            m_objects.push_back(item);
            for (int32_t t = 0; t < kTextsPerObject; ++t)
                Say(i);
        }
    }

    // One more line over object i; its oldest text makes room.
    void Say(int32_t i)
    {
        Item* item = m_objects[static_cast<size_t>(i)];
        TrimOverheadTexts(item);
        CreateUnicodeBark(item, m_lines[static_cast<size_t>(m_next++ % m_lines.size())], 0, 1, "enu", nullptr);
    }

    void Frame()
    {
        Say(m_next % kObjects);
        Say((m_next + 7) % kObjects);
        // The view scrolled by a pixel: every chain follows its object.
        ViewOffset.x = (ViewOffset.x + 1) & 3;
        for (Item* item : m_objects)
            RepositionOverheadTexts(item);
        ExpireOverheadTexts();
        PresentScreenRect(ScreenRect{0, 0, kScreenW, kScreenH}, 1);
    }

private:
    fixtures::ClientFolder m_folder;
    std::string m_unifont;
    std::vector<Item*> m_objects;
    std::array<std::u16string, 4> m_lines{u"Hail, traveller!", u"Vendor, buy", u"The bank is to the north.",
                                          u"All is well."};
    int32_t m_next = 0;
};

SpeechScreen& Screen()
{
    static SpeechScreen screen;
    return screen;
}

void BM_SpeechScreenMemcpy(benchmark::State& state) { RunMemcpyBaseline(state, size_t{kScreenW} * kScreenH * 2); }
BENCHMARK(BM_SpeechScreenMemcpy);

void BM_SpeechFrame(benchmark::State& state)
{
    SpeechScreen& screen = Screen();
    for (auto _ : state) {
        screen.Frame();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kScreenW * kScreenH * 2);
}
BENCHMARK(BM_SpeechFrame);

} // namespace
