// Both light passes over an 800 x 600 view lit by 20 lamps at night, next to memcpy of the view.
#include "core/DataFiles.h"
#include "core/Options.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/SceneWriters.h"
#include "world/Light.h"
#include "graphics/RleBlit.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times the coloured and the grey light pass over a private 800 x 600 pixel buffer. LitView points
// the blit target at that buffer, centres the map, places twenty lamps and sets the light level;
// its destructor undoes this. The state is global and shared with other benchmarks, so each pass
// benchmark makes its own LitView on the stack, outside the timed loop, instead of keeping a
// static one.
constexpr int32_t kW = 800, kH = 600;

// 20 lamps spread over the view; the world is started here unless another benchmark's is live.
class LitView {
public:
    LitView()
    {
        // Must be read before anything is created here. A placed object or a player means that
        // another scene is live, and then the world is neither started nor shut down by this
        // class.
        m_ownWorld = PlacedObjectList.head == nullptr && ThePlayer == nullptr;
        fixtures::WriteSceneData(m_folder.Path());
        SetDataDirectory(m_folder.Path());
        if (m_ownWorld) {
            m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
            WorldModelStartup();
            BuildDrawOrder();
            ClearCellGrid();
            ResetSceneFlags();
            CreatePlayerObject(1);
        }
        LoadLightData();
        m_savedCenter = {MapCenterX, MapCenterY};
        m_savedView = ViewOffset;
        MapCenterX = MapCenterY = 1000;
        MoveCellWindow();
        // Puts the centre tile in the middle of the view: 2000 is its x + y, 22 the pixels per
        // step, and half the view is taken off. The vertical offset is 44,000 - 300 = 43,700.
        ViewOffset = {GetSceneFacetWidth() * 22 - kW / 2, 2000 * 22 - kH / 2};
        for (int32_t i = 0; i < 20; ++i) {
            StaticObject* lamp = AllocStaticObject(fixtures::kSceneLamp);
            lamp->m_direction = static_cast<uint8_t>(i % 4);
            // Five columns 5 tiles apart and four rows 6 apart: lamp 7 stands at 1000, 996 with
            // direction 3.
            lamp->PlaceAt(PackXY(990 + (i % 5) * 5, 990 + (i / 5) * 6), 0);
            m_lamps.push_back(lamp);
        }
        GlobalLightLevel = 20;
        m_pixels.assign(size_t{kW} * kH, 0x5AD6);
        SetBlitTarget(m_pixels.data(), kW, kW, kH);
    }
    ~LitView()
    {
        // The lamps go first, while the world they were placed in is still running.
        for (StaticObject* lamp : m_lamps)
            lamp->Release();
        GlobalLightLevel = 0;
        // Detaches the blit target before m_pixels is freed, so it does not keep pointing at dead
        // memory.
        SetBlitTarget(nullptr, 0, 0, 0);
        MapCenterX = m_savedCenter.x;
        MapCenterY = m_savedCenter.y;
        ViewOffset = m_savedView;
        if (m_ownWorld) {
            FlushCellGrid();
            WorldModelShutdown();
            ClearCellGrid();
            // Closes the data files after the world has shut down and before the folder member is
            // destroyed.
            m_files.reset();
        }
        FreeLightData();
        SetDataDirectory({});
    }
    std::vector<uint16_t>& Pixels() { return m_pixels; }

private:
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
    std::vector<StaticObject*> m_lamps;
    std::vector<uint16_t> m_pixels;
    ViewPoint m_savedCenter;
    ViewPoint m_savedView;
    bool m_ownWorld = false;
};

void BM_LightPassColored(benchmark::State& state)
{
    LitView view;
    for (auto _ : state) {
        LightPass({0, 0, kW, kH});
        benchmark::DoNotOptimize(view.Pixels().data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 2);
}
BENCHMARK(BM_LightPassColored)->Unit(benchmark::kMicrosecond);

void BM_LightPassGrey(benchmark::State& state)
{
    LitView view;
    for (auto _ : state) {
        LightPassGrey({0, 0, kW, kH});
        benchmark::DoNotOptimize(view.Pixels().data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 2);
}
BENCHMARK(BM_LightPassGrey)->Unit(benchmark::kMicrosecond);

// The baseline: copying the view's bytes once.
void BM_LightViewMemcpy(benchmark::State& state) { RunMemcpyBaseline(state, size_t{kW} * kH * 2); }
BENCHMARK(BM_LightViewMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
