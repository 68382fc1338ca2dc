// Creating, finding by serial and releasing 100 000 items, next to a std::unordered_map doing
// the same inserts and lookups.
#include "core/DataFiles.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace {

// Both loops use the serials 0x40000000 to 0x4001869F; the index stays below the high bit, so the
// OR acts as an addition and no serial repeats. World start-up and shutdown stay outside the
// timing.
constexpr uint32_t kObjects = 100000;

void BM_WorldCreateFindRelease(benchmark::State& state)
{
    SetDataDirectory("/nonexistent-velmora-bench");
    WorldModelStartup();
    std::vector<Item*> items(kObjects);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kObjects; ++i)
            items[i] = CreateItem(0x40000000u | i, 0x80, 0);
        for (uint32_t i = 0; i < kObjects; ++i)
            benchmark::DoNotOptimize(FindObjectBySerial(0x40000000u | i));
        // Every item is released before the next iteration creates the same serials again.
        for (Item* item : items)
            item->Release();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    WorldModelShutdown();
}
BENCHMARK(BM_WorldCreateFindRelease)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapInsertFindErase(benchmark::State& state)
{
    // Null pointers suffice, as the map only stores them.
    std::vector<Item*> fake(kObjects);
    for (auto _ : state) {
        // Made anew in each iteration, so the timing includes growing the table from empty and
        // destroying it.
        std::unordered_map<uint32_t, Item*> map;
        for (uint32_t i = 0; i < kObjects; ++i)
            map.emplace(0x40000000u | i, fake[i]);
        for (uint32_t i = 0; i < kObjects; ++i)
            benchmark::DoNotOptimize(map.find(0x40000000u | i));
        for (uint32_t i = 0; i < kObjects; ++i)
            map.erase(0x40000000u | i);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_UnorderedMapInsertFindErase)->Unit(benchmark::kMillisecond);

} // namespace
