// A full repaint of a dense generated 800 x 600 scene (land at varying altitudes, about three
// statics per cell, items, 50 mobiles: dressed humans, riders, animals and monsters), next to
// memcpy of the bytes the repaint writes (the clear and every object's pixels, overdraw counted),
// next to a copy of the same bytes in screen-sized pieces (the repaint's buffer stays in the
// cache, one large memcpy does not) and next to the same bytes written from a hot source row; a one-tile scroll with the repaint of what scrolled in; and
// frames in which 10 to 1,000 mobiles spread over the view each take a step, over the layer of
// what does not move and without it, next to a full repaint of the same scene measured in the
// same run.
#include "core/DataFiles.h"
#include "fixtures/AnimWriters.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FixedScatter.h"
#include "fixtures/SceneWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/RleBlit.h"
#include "ui/UiHooks.h"
#include "world/BodyTables.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/SpriteSlice.h"
#include "world/View.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include "MemcpyBaseline.h"
#include "ProcessState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <x86intrin.h>
#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kW = 800, kH = 600;

// The scene's data set is written once; the scene itself is built again at each benchmark's start
// (Install), outside the timing: any benchmark that ran since may have released or replaced the
// world, the data files, the hues or the view it stands on.
struct DenseScene {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
    std::unique_ptr<fixtures::GeneratedScene> scene;
    int64_t pixelsWritten = 0;

    DenseScene() { fixtures::WriteSceneData(folder.Path()); }
    // At exit the world and the data file table may already be gone (they can be first made
    // after this object): what is built on them is left to the end of the process; the folder goes.
    ~DenseScene()
    {
        (void)scene.release();
        (void)files.release();
    }

    void Install()
    {
        benchstate::ReleaseWorld();
        scene.reset();
        files.reset();
        benchstate::UseClientFolder(folder);
        SetDataDirectory(folder.Path());
        files = std::make_unique<fixtures::OpenedDataFiles>(folder.Path());
        benchstate::LoadBenchHues();
        WorldModelStartup();
        LoadMobTypesFromText(fixtures::MakeMobTypes(fixtures::DemoMobTypes()));
        BuildDrawOrder();
        ClearCellGrid();
        ResetSceneFlags();
        SetSceneFacetSize(6144, 4096, 5120, 4096);
        SetViewLayerEnabled(true);
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(kW, kH);
        SetGameAreaSize(kW, kH);
        fixtures::SceneSpec spec;
        spec.radius = 31;
        spec.staticsPer10Cells = 30;
        spec.itemsPer100Cells = 30;
        spec.roofs = true;
        scene = std::make_unique<fixtures::GeneratedScene>(spec);
        AddMobiles(spec);
        pixelsWritten = int64_t{kW} * kH + CountObjectPixels();
    }

    // 50 mobiles around the centre: humans in tunics and hats (every fifth riding), animals and
    // monsters, standing or in mid-walk.
    static void AddMobiles(const fixtures::SceneSpec& spec)
    {
        uint32_t serial = 0x40100000;
        for (int32_t i = 0; i < 50; ++i) {
            int32_t x = spec.centerX - 9 + (i * 7) % 19, y = spec.centerY - 9 + (i * 11) % 19;
            int32_t body = i % 7 == 3 ? fixtures::kDemoAnimalBody : i % 7 == 5 ? fixtures::kDemoMonsterBody
                                                                           : fixtures::kDemoHumanBody;
            auto* mobile = new Mobile(static_cast<uint32_t>(0x1000 + i), body, 0);
            mobile->m_direction = static_cast<uint8_t>(i % 8);
            mobile->m_standing = i % 2;
            mobile->m_walkFrame = i;
            int32_t z = fixtures::SceneAltitude(spec.seed, x, y);
            mobile->m_drawZ = z;
            if (body == fixtures::kDemoHumanBody) {
                for (auto [layer, graphic] : {std::pair{5, fixtures::kDemoTunicItem}, std::pair{6, fixtures::kDemoHatItem}}) {
                    Item* item = CreateItem(serial++, graphic, 0);
                    item->m_hue = static_cast<uint16_t>(1 + i % 6);
                    EquipOnLayer(item, mobile, layer);
                }
                if (i % 5 == 0)
                    EquipOnLayer(CreateItem(serial++, fixtures::kDemoMountItem, 0), mobile, 25);
            }
            mobile->PlaceAt(PackXY(x, y), z);
        }
    }

    // Each object the repaint draws, drawn alone over a marker no 5-5-5 draw produces; what
    // changed is what it writes.
    static int64_t CountObjectPixels()
    {
        ViewWrapOffset = 0;
        SetBlitTarget(BackBuffer.pixels, BackBuffer.width, kW, kH);
        ScreenRect view{0, 0, kW, kH};
        DrawContext context{view, 0};
        int64_t total = 0;
        for (int32_t i = 0; i < kDrawOrderLength; ++i)
            for (WorldObject* o = GetCellHead(DrawOrderCell(i)); o; o = o->m_cellNext) {
                if (o->IsCulled())
                    continue;
                int32_t left = std::max(o->m_screenRect.left - ViewOffset.x, 0);
                int32_t top = std::max(o->m_screenRect.top - ViewOffset.y - 2, 0);
                int32_t right = std::min(o->m_screenRect.right - ViewOffset.x + 2, kW);
                int32_t bottom = std::min(o->m_screenRect.bottom - ViewOffset.y + 2, kH);
                if (left >= right || top >= bottom)
                    continue;
                for (int32_t y = top; y < bottom; ++y)
                    std::fill_n(BackBuffer.pixels + y * kW + left, right - left, uint16_t{0xFFFF});
                o->Draw(context);
                for (int32_t y = top; y < bottom; ++y)
                    total += std::count_if(BackBuffer.pixels + y * kW + left, BackBuffer.pixels + y * kW + right,
                                           [](uint16_t p) { return p != 0xFFFF; });
            }
        return total;
    }
};

// The thread's own processor time: on a loaded machine the wall clock counts other programs' turns.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The scene, built again.
DenseScene& Scene()
{
    static DenseScene scene;
    scene.Install();
    return scene;
}

// The bytes a full repaint of the scene writes: the same in every build of it, so the baselines
// that copy as many bytes need not build it again.
int64_t SceneBytes()
{
    static const int64_t bytes = Scene().pixelsWritten * 2;
    return bytes;
}

void BM_SceneFullRepaint(benchmark::State& state)
{
    DenseScene& s = Scene();
    for (auto _ : state) {
        ClearViewBackdrop();
        RepaintDirtyRects();
        benchmark::DoNotOptimize(BackBuffer.pixels[kW * kH / 2]);
    }
    state.SetBytesProcessed(state.iterations() * s.pixelsWritten * 2);
    state.counters["overdraw"] = double(s.pixelsWritten) / (kW * kH);
}
BENCHMARK(BM_SceneFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_SceneRepaintBytesMemcpy(benchmark::State& state)
{
    RunMemcpyBaseline(state, static_cast<size_t>(SceneBytes()));
}
BENCHMARK(BM_SceneRepaintBytesMemcpy)->Unit(benchmark::kMicrosecond);

// The same bytes copied screen by screen within one 800 x 600 buffer pair, as the repaint writes
// them: the fair baseline of the repaint, whose target stays in the cache.
void BM_SceneRepaintBytesScreenCopies(benchmark::State& state)
{
    const auto bytes = static_cast<size_t>(SceneBytes());
    const size_t screen = size_t{kW} * kH * 2;
    FreshHeapBlock from(screen, 0x34), to(screen, 0);
    for (auto _ : state) {
        for (size_t done = 0; done < bytes; done += screen) {
            std::memcpy(to.Bytes(), from.Bytes(), std::min(screen, bytes - done));
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(to.Bytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SceneRepaintBytesScreenCopies)->Unit(benchmark::kMicrosecond);

// The floor the repaint's goal reads against: the same bytes written row by row into the
// 800 x 600 screen from one row that stays in the cache, as the scene's art mostly does (the
// copies above also read a screen-sized source).
void BM_SceneRepaintBytesHotSource(benchmark::State& state)
{
    RunHotSourceScreenCopy(state, kW, kH, SceneBytes());
}
BENCHMARK(BM_SceneRepaintBytesHotSource)->Unit(benchmark::kMicrosecond);

// What each object costs in a full repaint, drawn alone into the whole view (the fastest of a
// few walks), and the rectangle it was drawn in. The floor of a partial repaint is the share of
// that cost that lands on the frame's dirty pixels: an object's cost spread evenly over its
// rectangle. Mobiles and their clothes cost more per pixel than land, and the pieces of a frame
// in which mobiles walk are where they stand.
struct ObjectCost {
    const WorldObject* object; // as drawn by the walk that measured it
    // Where its rectangle is read from then on: the object itself, or a slice's owner with the
    // slice's rows below the owner's top. An owner makes its slices anew as it moves, so a slice
    // measured here is gone once its mobile has taken a step.
    const WorldObject* placed;
    bool slice;
    int32_t bandTop, bandBottom;
    double cycles;
};

ObjectCost CostOf(const WorldObject* o, double cycles)
{
    if (!o->IsSpriteSlice())
        return {o, o, false, 0, 0, cycles};
    const auto* slice = static_cast<const SpriteSlice*>(o);
    const int32_t top = slice->m_owner->m_screenRect.top;
    return {o, slice->m_owner, true, slice->m_bandTop - top, slice->m_bandBottom - top, cycles};
}

std::vector<ObjectCost> MeasureObjectCosts()
{
    ViewWrapOffset = 0;
    SetBlitTarget(BackBuffer.pixels, BackBuffer.width, kW, kH);
    DrawContext context{ScreenRect{0, 0, kW, kH}, 0};
    std::vector<ObjectCost> costs;
    for (int32_t pass = 0; pass < 5; ++pass) {
        size_t n = 0;
        for (int32_t i = 0; i < kDrawOrderLength; ++i)
            for (WorldObject* o = GetCellHead(DrawOrderCell(i)); o; o = o->m_cellNext) {
                if (o->IsCulled())
                    continue;
                const uint64_t start = __rdtsc();
                o->Draw(context);
                const auto cycles = static_cast<double>(__rdtsc() - start);
                if (pass == 0)
                    costs.push_back(CostOf(o, cycles));
                else if (n < costs.size() && costs[n].object == o)
                    costs[n].cycles = std::min(costs[n].cycles, cycles);
                ++n;
            }
    }
    return costs;
}

// The share of the objects' full-repaint cost that lies on the rectangles (disjoint, view
// coordinates), each object's cost spread over its rectangle.
double CostShareOn(const std::vector<ObjectCost>& costs, const std::vector<ScreenRect>& rects)
{
    double on = 0.0, all = 0.0;
    for (const ObjectCost& c : costs) {
        WorldRect r = c.placed->m_screenRect;
        if (c.slice) {
            const int32_t ownerTop = r.top;
            r.top = ownerTop + c.bandTop;
            r.bottom = ownerTop + c.bandBottom;
        }
        const int32_t left = std::min(r.left, r.right) - ViewOffset.x, right = std::max(r.left, r.right) - ViewOffset.x + 1;
        const int32_t top = std::min(r.top, r.bottom) - ViewOffset.y, bottom = std::max(r.top, r.bottom) - ViewOffset.y + 1;
        const double area = double(right - left) * double(bottom - top);
        all += c.cycles;
        double inside = 0.0;
        for (const ScreenRect& d : rects) {
            const int32_t w = std::min(right, d.right) - std::max(left, d.left);
            const int32_t h = std::min(bottom, d.bottom) - std::max(top, d.top);
            if (w > 0 && h > 0)
                inside += double(w) * double(h);
        }
        on += c.cycles * inside / area;
    }
    return all > 0.0 ? on / all : 0.0;
}

// Frames of N mobiles, spread over the view, each taking one step (east, then back west): the
// pieces they leave and enter are what the frame repaints. The counter perFullRepaint is the
// repaint's time over a full repaint of the same scene, timed after each frame (the steps
// themselves, stepsUs, are apart); perDirtyPixel is that over the share of the view the dirty
// list holds (viewShare). The frames are drawn over the layer of what does not move, or without
// it (every object under the pieces drawn again); the full repaint draws everything afresh.
void RunMobilesStep(benchmark::State& state, bool overLayer)
{
    DenseScene& s = Scene();
    (void)s;
    SetViewLayerEnabled(overLayer);
    const auto count = static_cast<int32_t>(state.range(0));
    fixtures::SceneSpec spec;
    spec.radius = 31;
    std::vector<Mobile*> mobiles;
    fixtures::FixedScatter scatter;
    auto next = [&scatter](int32_t n) { return scatter.Next(n); };
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = spec.centerX - 9 + next(18), y = spec.centerY - 9 + next(18);
        const int32_t body = i % 3 == 1 ? fixtures::kDemoAnimalBody : i % 3 == 2 ? fixtures::kDemoMonsterBody
                                                                              : fixtures::kDemoHumanBody;
        auto* mobile = new Mobile(static_cast<uint32_t>(0x3000 + i), body, 0);
        mobile->m_direction = 2;
        mobile->m_walkFrame = i;
        mobile->m_drawZ = fixtures::SceneAltitude(spec.seed, x, y);
        mobile->PlaceAt(PackXY(x, y), mobile->m_drawZ);
        mobiles.push_back(mobile);
    }
    ClearViewBackdrop();
    RepaintDirtyRects();
    const std::vector<ObjectCost> costs = MeasureObjectCosts();
    ClearViewBackdrop();
    RepaintDirtyRects();

    int32_t step = 1;
    auto stepAll = [&] {
        for (Mobile* mobile : mobiles) {
            InvalidateObjectRect(mobile);
            mobile->m_direction = step > 0 ? 2 : 6;
            ++mobile->m_walkFrame;
            const int32_t x = mobile->m_x + step, y = mobile->m_y;
            mobile->m_drawZ = fixtures::SceneAltitude(spec.seed, x, y);
            mobile->PlaceAt(PackXY(x, y), mobile->m_drawZ);
            InvalidateObjectRect(mobile);
        }
    };
    // The layer is made once the scene has stayed as it is for a few repaints: the frames timed
    // are those of a town in which only the mobiles move.
    for (int32_t i = 0; i < 4; ++i) {
        stepAll();
        RepaintDirtyRects();
        step = -step;
    }
    int64_t pieces = 0, area = 0;
    double floorShare = 0.0;
    std::vector<ScreenRect> dirty;
    double repaint = 0.0, full = 0.0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        stepAll();
        pieces += GetDirtyRectCount();
        dirty.clear();
        for (int32_t i = 0; i < GetDirtyRectCount(); ++i) {
            const ScreenRect r = GetDirtyRect(i);
            area += int64_t{r.right - r.left} * (r.bottom - r.top);
            dirty.push_back(r);
        }
        state.PauseTiming();
        floorShare += CostShareOn(costs, dirty);
        state.ResumeTiming();
        const double drawn = ThreadSeconds();
        RepaintDirtyRects();
        repaint += ThreadSeconds() - drawn;
        benchmark::DoNotOptimize(BackBuffer.pixels[kW * kH / 2]);
        step = -step;
        // A full repaint of the same scene after every frame: on a loaded machine a baseline
        // timed apart drifts from the frames it is compared with.
        state.PauseTiming();
        const double whole = ThreadSeconds();
        ClearViewBackdrop();
        RepaintDirtyRects();
        full += ThreadSeconds() - whole;
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    const double frame = repaint / iterations;
    state.counters["stepsUs"] = ((ThreadSeconds() - start - full) / iterations - frame) * 1e6;
    state.counters["fullRepaintUs"] = full / iterations * 1e6;
    state.counters["perFullRepaint"] = repaint / full;
    state.counters["pieces"] = double(pieces) / double(state.iterations());
    state.counters["viewShare"] = double(area) / double(state.iterations()) / (kW * kH);
    // What a dirty pixel costs over what it costs in a full repaint: 1 when a partial repaint
    // wastes nothing on its pieces' edges and set-up.
    state.counters["perDirtyPixel"] = area > 0 ? repaint / full / state.counters["viewShare"] : 0.0;
    // The same for the floor: what the dirty pixels' objects cost in a full repaint, over the
    // average pixel's. perDirtyPixel over it is what a partial repaint wastes on its pieces.
    state.counters["floorPerDirtyPixel"] = area > 0 ? floorShare / iterations / state.counters["viewShare"] : 0.0;
    for (Mobile* mobile : mobiles)
        mobile->Release();
    ClearViewBackdrop();
    RepaintDirtyRects();
    SetViewLayerEnabled(true);
}

void BM_SceneMobilesStep(benchmark::State& state) { RunMobilesStep(state, true); }
BENCHMARK(BM_SceneMobilesStep)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same frames without the layer, side by side in the same run.
void BM_SceneMobilesStepWithoutLayer(benchmark::State& state) { RunMobilesStep(state, false); }
BENCHMARK(BM_SceneMobilesStepWithoutLayer)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SceneScrollOneTile(benchmark::State& state)
{
    Scene();
    ClearViewBackdrop();
    RepaintDirtyRects();
    int32_t direction = 1;
    for (auto _ : state) {
        // The view steps one tile south-east and back: content moves by (-22, -11) and (22, 11).
        ViewOffset.x += 22 * direction;
        ViewOffset.y += 11 * direction;
        ScrollViewAndInvalidate(-22 * direction, -11 * direction);
        RepaintDirtyRects();
        direction = -direction;
    }
}
BENCHMARK(BM_SceneScrollOneTile)->Unit(benchmark::kMicrosecond);

} // namespace
