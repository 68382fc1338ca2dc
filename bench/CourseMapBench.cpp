// The pointer moved along a course on a whole-world chart (each move shows the insertion preview
// at another segment's middle, so the chart is drawn again) next to a memcpy of the chart's image.
// The goal is within 3x.
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/DialogArt.h"
#include "fixtures/FontWriters.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/TempDir.h"
#include "fixtures/WindowNotices.h"
#include "core/DataFiles.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "gumps/interaction/CourseMap.h"
#include "net/GameConnection.h"
#include "gumps/interaction/InteractionGumps.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/ObjectUpdates.h"
#include "world/WorldHooks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds a headless game scene once, with a chart carrying a twelve-pin course, and shares it
// between a plain copy and a pointer-move benchmark. Both take the byte count from the chart's
// stride and height at two bytes per pixel, so their throughputs can be compared directly. The
// move benchmark also times copies of its own first, then divides the cost of one move by the cost
// of one copy.
class CourseScene {
public:
    CourseScene()
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 1024, 768);
        platform::SetBackend(std::move(backend));
        fixtures::WriteGumpArt(m_folder.Path(), fixtures::DemoDialogWindowGumpArt());
        fixtures::WriteFileBytes(m_folder.Path() / "mzevozup.rle", fixtures::MakeDemoWorldOverview());
        m_files = fixtures::StartPacketWorld(m_folder.Path());
        fixtures::StartWindowFramework(1024, 768);
        // Static because the sink is registered by address and has to outlive this constructor;
        // its empty body drops whatever is sent.
        static struct : SentPacketSink {
            void OnPacketSent(std::span<const uint8_t>) override {}
        } dropSent;
        SetSentPacketSink(&dropSent);
        map = static_cast<MapItem*>(CreateObjectOfClass(0x40000880, 0x14EB, 0));
        const int32_t values[6] = {0, 0, 5120, 4096, 640, 512};
        OpenCourseGump(map, kCourseOverviewArt, values);
        chart = GumpCast<CourseGump>(map->m_mapGump);
        // A course of twelve pins zig-zagging across the world.
        for (int32_t i = 0; i < 12; ++i)
            map->EditPins(MapItem::kPinAppend, 0, static_cast<int16_t>(40 + i * 50), static_cast<int16_t>(i % 2 ? 100 : 400));
        chart->SetEditable(true);
    }
    MapItem* map = nullptr;
    CourseGump* chart = nullptr;

private:
    fixtures::ClientFolder m_folder;
    // Declared after the folder so that it is destroyed first: the opened files go before the
    // folder they came from.
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
};

CourseScene& Scene()
{
    // Made on the first call, by whichever benchmark runs first, and before that benchmark's timed
    // loop starts.
    static CourseScene scene;
    return scene;
}

void BM_CourseChartMemcpy(benchmark::State& state)
{
    CourseGump* chart = Scene().chart;
    const size_t bytes = static_cast<size_t>(chart->m_stride) * chart->m_height * 2;
    std::vector<uint8_t> from(bytes, 0x34), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        // The copy's result is never read, so these two calls keep the compiler from removing it.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CourseChartMemcpy);

void BM_CoursePointerAlongTheCourse(benchmark::State& state)
{
    CourseGump* chart = Scene().chart;
    const size_t bytes = static_cast<size_t>(chart->m_stride) * chart->m_height * 2;
    std::vector<uint8_t> from(bytes, 0x34), to(bytes);
    // Copies are timed by hand here so that the ratio comes from the same run and does not depend
    // on the other benchmark being selected.
    constexpr int kCopies = 500;
    auto copyStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double copyNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - copyStart).count() / kCopies;
    int32_t segment = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The middle of the next segment: the preview moves there and the chart is drawn again.
        const int32_t x = 40 + segment * 50 + 25, y = 250;
        // Neighbouring pins lie 50 apart in x, with y alternating between 400 and 100, so every
        // midpoint has y = 250. Segment 3 joins x = 190 and x = 240, which gives 215.
        chart->OnMouseOver(x, y);
        // Twelve pins make eleven segments, so the index wraps from 10 to 0. Two moves in a row
        // never hit the same segment, which is what forces a redraw each time.
        segment = (segment + 1) % 11;
        benchmark::ClobberMemory();
    }
    const double moveNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.counters["x_memcpy"] = copyNs > 0 ? moveNs / copyNs : 0;
}
BENCHMARK(BM_CoursePointerAlongTheCourse);

} // namespace
