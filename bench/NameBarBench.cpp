// A frame of the small windows over the world: 100 name bars following mobiles that step every
// other frame, and 20 damage numbers rising, the whole 640 x 480 gump layer drawn and presented,
// next to a memcpy of the screen. The frame's counter "x_memcpy" is its time over the memcpy's,
// measured in the same run (the goal is within 5x).
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/OverlayArt.h"
#include "fixtures/WindowNotices.h"
#include "fixtures/WorldWriters.h"
#include "core/DataFiles.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/DamageNumbers.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/NameBars.h"
#include "ui/UiHooks.h"
#include "world/Mobile.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBars = 100;
constexpr int32_t kNumbers = 20;
constexpr size_t kScreenBytes = 640 * 480 * 2;

class NameBarScene {
public:
    NameBarScene()
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        // The bars stay while Ctrl and Shift are held.
        backend->SetKeyDown(platform::vk::Control, true);
        backend->SetKeyDown(platform::vk::Shift, true);
        platform::SetBackend(std::move(backend));
        platform::SetTickSourceForTesting([this] { return m_now; });
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({{3, 0, 3, "grass"}}, {}));
        fixtures::WriteGumpArt(m_folder.Path(), fixtures::DemoOverlayGumpArt());
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        SetDataDirectory(m_folder.Path());
        m_font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t i = 0; i < kUnicodeFontCount; ++i)
            SetUnicodeFontData(i, reinterpret_cast<const uint8_t*>(m_font.data()), m_font.size());
        fixtures::StartWindowFramework(640, 480);
        WorldModelStartup();
        for (int32_t i = 0; i < kBars; ++i) {
            auto* mobile = new Mobile(0x100 + static_cast<uint32_t>(i), 400, 0);
            int32_t x = 20 + (i % 10) * 60, y = 40 + (i / 10) * 44;
            mobile->m_screenRect = {x, y, x + 40, y + 60};
            m_mobiles.push_back(mobile);
        }
        ShowAllNameBars(true);
        for (int32_t i = 0; i < kBars; ++i)
            if (NameBarGump* bar = FindNameBar(0x100 + static_cast<uint32_t>(i)))
                bar->SetText("Mira the weaver");
        for (int32_t i = 0; i < kNumbers; ++i)
            new DamageNumbersGump(0x100 + static_cast<uint32_t>(i * 5), 10 + i, 33);
    }

    // One frame: every other frame the mobiles step a pixel, the gumps update and the screen is
    // drawn and presented.
    void Frame()
    {
        ++m_frame;
        if (m_frame % 2 == 0) {
            const int32_t d = (m_frame / 2) % 2 == 0 ? 1 : -1;
            for (Mobile* m : m_mobiles) {
                m->m_screenRect.left += d;
                m->m_screenRect.right += d;
            }
        }
        // The numbers rise but never reach their end.
        m_now = 10000 + static_cast<uint32_t>(m_frame % 20);
        UpdateGumps();
        PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1);
    }

private:
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
    std::string m_font;
    std::vector<Mobile*> m_mobiles;
    uint32_t m_now = 10000;
    int64_t m_frame = 0;
};

NameBarScene& Scene()
{
    static NameBarScene scene;
    return scene;
}

double MemcpyNanoseconds()
{
    std::vector<uint8_t> from(kScreenBytes, 0x34), to(kScreenBytes);
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        std::memcpy(to.data(), from.data(), kScreenBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_NameBarScreenMemcpy(benchmark::State& state) { RunMemcpyBaseline(state, kScreenBytes); }
BENCHMARK(BM_NameBarScreenMemcpy);

void BM_NameBarFrame100Bars20Numbers(benchmark::State& state)
{
    NameBarScene& scene = Scene();
    const double memcpyNs = MemcpyNanoseconds();
    double frameNs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Frame();
        frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kScreenBytes));
    state.counters["bars"] = NameBarCount();
    state.counters["x_memcpy"] = frames > 0 && memcpyNs > 0 ? frameNs / static_cast<double>(frames) / memcpyNs : 0;
}
BENCHMARK(BM_NameBarFrame100Bars20Numbers);

} // namespace
