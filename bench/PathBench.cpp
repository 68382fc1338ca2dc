// FindPath over the largest search it allows (5000 nodes) in a two-storey maze whose goal cannot
// be reached, next to a plain A* (binary heap, hash set) over the same step test.
#include "core/DataFiles.h"
#include "fixtures/TempDir.h"
#include "fixtures/WorldWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/Pathfinding.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr int32_t kGrass = 3;
constexpr int32_t kWall = 0x0080;
constexpr int32_t kFloor = 0x04A9;
constexpr int32_t kUpper = 20; // the second storey's floor
constexpr int32_t kGoal = 1000; // far outside the grid: never reached

// Walls every fourth column with a gap at alternate ends make a serpentine on both storeys; a
// ramp of floors rising by 2 in the second corridor joins them. About 5400 places to stand.
class MazeWorld {
public:
    MazeWorld()
    {
        m_dir.WriteFile("tiledata.mul",
                        fixtures::MakeTiledata({{kGrass, 0, 0, "grass"}},
                                               {{kWall, 0x40, 255, 0, 0, 0, 0, 0, 20, "wall"},
                                                {kFloor, 0x200, 255, 0, 0, 0, 0, 0, 0, "floor"}}));
        SetDataDirectory(m_dir.Path().string());
        WorldModelStartup();
        BuildDrawOrder();
        ClearCellGrid();
        ResetSceneFlags();
        CurrentFacet = 0;
        ResetView();
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        MapCenterX = MapCenterY = 32;
        MoveCellWindow();
        for (int32_t y = 2; y < 62; ++y)
            for (int32_t x = 2; x < 62; ++x) {
                AllocLandTile(kGrass, x, y, 0)->PlaceInCellGrid();
                bool gapAtTop = (x / 4) % 2 == 0;
                bool wall = x % 4 == 0 && !(gapAtTop ? y < 4 : y > 59);
                bool ramp = x == 6 && y < 12;
                if (wall) {
                    Put(kWall, x, y, 0);
                    Put(kWall, x, y, kUpper);
                } else if (ramp) {
                    Put(kFloor, x, y, 2 * (y - 1));
                } else {
                    Put(kFloor, x, y, kUpper);
                }
            }
        m_player = CreatePlayerObject(0x00000ABC);
        m_player->SetGraphic(400);
        m_player->PlaceAt(PackXY(3, 3), 0);
    }
    ~MazeWorld()
    {
        FreePathNodes();
        FlushCellGrid();
        WorldModelShutdown();
        ClearCellGrid();
        ResetSceneFlags();
        ResetView();
        SetDataDirectory({});
    }

private:
    static void Put(int32_t graphic, int32_t x, int32_t y, int32_t z) { AllocStaticObject(graphic)->PlaceAt(PackXY(x, y), z); }

    fixtures::TempDir m_dir;
    PlayerMobile* m_player = nullptr;
};

// The textbook A*: nodes by position in a hash map, the open set a binary heap with stale
// entries skipped, a closed hash set; the same neighbours and costs as FindPath.
int32_t PlainAStar(int32_t sx, int32_t sy, int32_t sz, int32_t gx, int32_t gy, int32_t gz, int32_t limit)
{
    auto key = [](int32_t x, int32_t y, int32_t z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x) & 0xFFFFF) << 40) |
               (static_cast<uint64_t>(static_cast<uint32_t>(y) & 0xFFFFF) << 20) | (static_cast<uint32_t>(z) & 0xFFFFF);
    };
    auto h = [&](int32_t x, int32_t y, int32_t z) {
        float dx = static_cast<float>(x - gx), dy = static_cast<float>(y - gy), dz = static_cast<float>(z - gz);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    struct Entry {
        float f;
        int32_t x, y, z, g;
        bool operator<(const Entry& other) const { return f > other.f; }
    };
    std::priority_queue<Entry> open;
    std::unordered_map<uint64_t, int32_t> best;
    std::unordered_set<uint64_t> closed;
    open.push({h(sx, sy, sz), sx, sy, sz, 0});
    best[key(sx, sy, sz)] = 0;
    int32_t expanded = 0;
    while (!open.empty()) {
        Entry e = open.top();
        open.pop();
        if (!closed.insert(key(e.x, e.y, e.z)).second)
            continue;
        if (++expanded > limit)
            return expanded;
        if (e.x == gx && e.y == gy && std::abs(e.z - gz) <= 8)
            return expanded;
        for (int32_t d = 0; d < 8; ++d) {
            int32_t nx = e.x + kWalkDx[d], ny = e.y + kWalkDy[d], nz = e.z;
            if (!CanStepTo(nx, ny, e.z, d, nz))
                continue;
            if (d & 1) {
                int32_t l = (d - 1) & 7, r = (d + 1) & 7, unused = 0;
                if (!CanStepTo(e.x + kWalkDx[l], e.y + kWalkDy[l], e.z, l, unused) ||
                    !CanStepTo(e.x + kWalkDx[r], e.y + kWalkDy[r], e.z, r, nz))
                    continue;
            }
            uint64_t k = key(nx, ny, nz);
            if (closed.count(k))
                continue;
            auto found = best.find(k);
            if (found != best.end() && found->second <= e.g + 1)
                continue;
            best[k] = e.g + 1;
            open.push({static_cast<float>(e.g + 1) + h(nx, ny, nz), nx, ny, nz, e.g + 1});
        }
    }
    return expanded;
}

void BM_PathFindPathUnreachable(benchmark::State& state)
{
    MazeWorld world;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindPath(3, 3, 0, kGoal, kGoal, 0, kMaxPathNodes, 0));
        benchmark::DoNotOptimize(GetLastPathNodeCount());
    }
    state.counters["nodes"] = GetLastPathNodeCount();
}
BENCHMARK(BM_PathFindPathUnreachable)->Unit(benchmark::kMillisecond);

void BM_PathPlainAStarUnreachable(benchmark::State& state)
{
    MazeWorld world;
    int32_t expanded = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(expanded = PlainAStar(3, 3, 0, kGoal, kGoal, 0, kMaxPathNodes));
    state.counters["nodes"] = expanded;
}
BENCHMARK(BM_PathPlainAStarUnreachable)->Unit(benchmark::kMillisecond);

} // namespace
