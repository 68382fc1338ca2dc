// A world model started over a small tiledata fixture and shut down after each test.
#pragma once

#include "core/DataFiles.h"
#include "fixtures/TempDir.h"
#include "fixtures/WorldWriters.h"
#include "world/BodyTables.h"
#include "world/WorldObservers.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

namespace fixtures {

// Graphics of the fixture's item records.
inline constexpr int32_t kWallGraphic = 0x0080;
inline constexpr int32_t kChestGraphic = 0x0E40;
inline constexpr int32_t kLightGraphic = 0x0A0F;
inline constexpr int32_t kTreeGraphic = 0x0CCA;
inline constexpr int32_t kAnimatedGraphic = 0x1F00;
inline constexpr int32_t kHeavyGraphic = 0x1000;
inline constexpr int32_t kLightWeightGraphic = 0x1001;
inline constexpr int32_t kStairsGraphic = 0x1002;

// Returns a fresh list on each call. The anvil and the stool differ by one in the third field, 91
// against 90, so a limit between those values separates them.
inline std::vector<ItemTileDef> FixtureItemTiles()
{
    return {
        {kWallGraphic, 0x50, 255, 0, 0, 0, 0, 0, 20, "wall"},
        {kChestGraphic, 0x200000, 20, 0, 0, 0, 0, 0, 4, "chest"},
        {kLightGraphic, 0x800000, 5, 0, 0, 0, 0, 0, 10, "candle"},
        {kTreeGraphic, 0x20000, 255, 0, 0, 0, 0, 0, 30, "tree"},
        {kAnimatedGraphic, 0x1000000, 255, 0, 0, 0, 0, 0, 5, "fire"},
        {kHeavyGraphic, 0, 91, 0, 0, 0, 0, 0, 9, "anvil"},
        {kLightWeightGraphic, 0, 90, 0, 0, 0, 0, 0, 9, "stool"},
        {kStairsGraphic, 0x400, 255, 0, 0x12345, 0, 0x33, 0, 9, "stairs"},
        {3821, 0x800 | 0x4000, 0, 0, 0, 0, 0, 0, 0, "gold coin%s%"},
    };
}

// GoogleTest builds a new fixture object for each test, and m_dir is destroyed only after TearDown
// has run, so the folder outlives the world model started on it.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file has to exist and the data directory has to point at it before WorldModelStartup
        // runs.
        m_dir.WriteFile("tiledata.mul", MakeTiledata({{3, 0, 3, "grass"}}, FixtureItemTiles()));
        SetDataDirectory(m_dir.Path().string());
        CurrentSeason = 1;
        WorldModelStartup();
    }
    void TearDown() override
    {
        WorldModelShutdown();
        // The season is a global, so it is put back here as well as in SetUp; a test that changes
        // it leaves nothing behind.
        CurrentSeason = 1;
        SetDataDirectory({});
    }

    TempDir m_dir;
};

} // namespace fixtures
