// FindPath over the largest search it allows (5000 nodes) in a two-storey maze whose goal cannot
// be reached, next to a plain A* (binary heap, hash set) over the same step test and next to the
// same A* over a table of the step test's answers made beforehand (the search alone); and the
// step test on its own, per expanded node (its eight directions and the diagonals' side checks),
// both as the searches take it (StepsFromPlace) and as sixteen single CanStepTo calls, each with
// the heap allocations it makes per node.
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

#include "ProcessState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <cstdlib>
#include <new>
#include <vector>

// Every heap allocation of the benchmark program is counted, so that a benchmark can report the
// ones its loop makes. The plain and nothrow forms, single and array, all pair with free (the
// aligned forms stay the library's and pair among themselves).
namespace {
std::atomic<uint64_t> g_allocations{0};

void* CountedAllocation(size_t size) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* CountedAllocationOrThrow(size_t size)
{
    if (void* block = CountedAllocation(size))
        return block;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size) { return CountedAllocationOrThrow(size); }
void* operator new[](size_t size) { return CountedAllocationOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
// GCC takes the replaced operator new for its own and the free below for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
        // The maze alone in the world, whatever world the benchmark before left.
        benchstate::ReleaseWorld();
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

// The step test's answers for every place the search can reach from (3, 3, 0): for each place
// its eight neighbours' altitudes, or kBlocked, with the diagonal's side checks folded in.
constexpr int32_t kBlocked = INT32_MIN;
using StepTable = std::unordered_map<uint64_t, std::array<int32_t, 8>>;

uint64_t PlaceKey(int32_t x, int32_t y, int32_t z)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x) & 0xFFFFF) << 40) |
           (static_cast<uint64_t>(static_cast<uint32_t>(y) & 0xFFFFF) << 20) | (static_cast<uint32_t>(z) & 0xFFFFF);
}

// The steps of one expanded node, as FindPath and PlainAStar take them.
std::array<int32_t, 8> StepsFrom(int32_t x, int32_t y, int32_t z)
{
    std::array<int32_t, 8> steps{};
    int32_t altitudes[8];
    const uint32_t open = StepsFromPlace(x, y, z, altitudes);
    for (int32_t d = 0; d < 8; ++d)
        steps[d] = (open >> d & 1) ? altitudes[d] : kBlocked;
    return steps;
}

// The textbook A*: nodes by position in a hash map, the open set a binary heap with stale
// entries skipped, a closed hash set; the same neighbours and costs as FindPath. stepsOf(x, y,
// z, steps) gives a node's eight neighbour altitudes (kBlocked where closed), false for none.
template <typename StepsOf>
int32_t AStar(int32_t sx, int32_t sy, int32_t sz, int32_t gx, int32_t gy, int32_t gz, int32_t limit, StepsOf stepsOf)
{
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
    best[PlaceKey(sx, sy, sz)] = 0;
    int32_t expanded = 0;
    std::array<int32_t, 8> steps{};
    while (!open.empty()) {
        Entry e = open.top();
        open.pop();
        if (!closed.insert(PlaceKey(e.x, e.y, e.z)).second)
            continue;
        if (++expanded > limit)
            return expanded;
        if (e.x == gx && e.y == gy && std::abs(e.z - gz) <= 8)
            return expanded;
        if (!stepsOf(e.x, e.y, e.z, steps))
            continue;
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t nz = steps[d];
            if (nz == kBlocked)
                continue;
            const int32_t nx = e.x + kWalkDx[d], ny = e.y + kWalkDy[d];
            uint64_t k = PlaceKey(nx, ny, nz);
            if (closed.count(k))
                continue;
            auto known = best.find(k);
            if (known != best.end() && known->second <= e.g + 1)
                continue;
            best[k] = e.g + 1;
            open.push({static_cast<float>(e.g + 1) + h(nx, ny, nz), nx, ny, nz, e.g + 1});
        }
    }
    return expanded;
}

// The search asking the step test at every node, as FindPath does.
int32_t PlainAStar(int32_t sx, int32_t sy, int32_t sz, int32_t gx, int32_t gy, int32_t gz, int32_t limit)
{
    return AStar(sx, sy, sz, gx, gy, gz, limit, [](int32_t x, int32_t y, int32_t z, std::array<int32_t, 8>& steps) {
        steps = StepsFrom(x, y, z);
        return true;
    });
}

// The same steps asked one CanStepTo at a time: each diagonal after its two neighbours.
std::array<int32_t, 8> StepsFromSingleCalls(int32_t x, int32_t y, int32_t z)
{
    std::array<int32_t, 8> steps{};
    for (int32_t d = 0; d < 8; ++d) {
        int32_t nz = z;
        bool ok = CanStepTo(x + kWalkDx[d], y + kWalkDy[d], z, d, nz);
        if (ok && (d & 1)) {
            int32_t l = (d - 1) & 7, r = (d + 1) & 7, unused = 0;
            ok = CanStepTo(x + kWalkDx[l], y + kWalkDy[l], z, l, unused) &&
                 CanStepTo(x + kWalkDx[r], y + kWalkDy[r], z, r, nz);
        }
        steps[d] = ok ? nz : kBlocked;
    }
    return steps;
}

const StepTable& MazeSteps()
{
    static const StepTable table = [] {
        StepTable t;
        std::vector<std::array<int32_t, 3>> todo{{3, 3, 0}};
        while (!todo.empty()) {
            auto [x, y, z] = todo.back();
            todo.pop_back();
            if (t.count(PlaceKey(x, y, z)))
                continue;
            const std::array<int32_t, 8> steps = StepsFrom(x, y, z);
            t.emplace(PlaceKey(x, y, z), steps);
            for (int32_t d = 0; d < 8; ++d)
                if (steps[d] != kBlocked && !t.count(PlaceKey(x + kWalkDx[d], y + kWalkDy[d], steps[d])))
                    todo.push_back({x + kWalkDx[d], y + kWalkDy[d], steps[d]});
        }
        return t;
    }();
    return table;
}

// PlainAStar with the step test's answers read from the table.
int32_t TableAStar(const StepTable& table, int32_t sx, int32_t sy, int32_t sz, int32_t gx, int32_t gy, int32_t gz,
                   int32_t limit)
{
    return AStar(sx, sy, sz, gx, gy, gz, limit, [&table](int32_t x, int32_t y, int32_t z, std::array<int32_t, 8>& steps) {
        auto found = table.find(PlaceKey(x, y, z));
        if (found == table.end())
            return false;
        steps = found->second;
        return true;
    });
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

void BM_PathTableAStarUnreachable(benchmark::State& state)
{
    MazeWorld world;
    const StepTable& table = MazeSteps();
    int32_t expanded = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(expanded = TableAStar(table, 3, 3, 0, kGoal, kGoal, 0, kMaxPathNodes));
    state.counters["nodes"] = expanded;
    state.counters["places"] = double(table.size());
}
BENCHMARK(BM_PathTableAStarUnreachable)->Unit(benchmark::kMillisecond);

// The step test alone: one expanded node's steps from each place of the maze in turn. Time per
// iteration is per node; allocsPerNode counts the heap allocations of the loop.
template <std::array<int32_t, 8> (*Steps)(int32_t, int32_t, int32_t)>
void StepTestPerNode(benchmark::State& state)
{
    MazeWorld world;
    std::vector<std::array<int32_t, 3>> places;
    for (const auto& [key, steps] : MazeSteps())
        places.push_back({static_cast<int32_t>(key >> 40), static_cast<int32_t>((key >> 20) & 0xFFFFF),
                          static_cast<int32_t>(key & 0xFFFFF)});
    size_t next = 0;
    const uint64_t allocationsBefore = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        const auto& [x, y, z] = places[next];
        benchmark::DoNotOptimize(Steps(x, y, z));
        next = next + 1 == places.size() ? 0 : next + 1;
    }
    const uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - allocationsBefore;
    state.counters["allocsPerNode"] = double(allocations) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_PathStepTestPerNode(benchmark::State& state) { StepTestPerNode<StepsFrom>(state); }
BENCHMARK(BM_PathStepTestPerNode)->Unit(benchmark::kMicrosecond);

void BM_PathStepTestSingleCallsPerNode(benchmark::State& state) { StepTestPerNode<StepsFromSingleCalls>(state); }
BENCHMARK(BM_PathStepTestSingleCallsPerNode)->Unit(benchmark::kMicrosecond);

} // namespace
