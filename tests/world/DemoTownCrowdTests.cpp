// The demo shard's busy town: its crowd once walked on the lake east of the demo spot; no one
// starts or steps there now, however large the town.
#include "fixtures/TerrainWriters.h"
#include "peer/TownCrowd.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoTownCrowdTest, NoOneStandsOrWalksInTheLake)
{
    for (int32_t count : {50, 1000}) {
        peer::TownCrowd crowd(count, fixtures::kDemoWorldCenterX, fixtures::kDemoWorldCenterY);
        // Two whole beats: out, turn, back, turn.
        for (int32_t step = 0; step <= 20; ++step) {
            for (const peer::MobileState& m : crowd.Mobiles())
                ASSERT_FALSE(fixtures::DemoWorldIsWater(m.x, m.y))
                    << count << " in town, mobile " << std::hex << m.serial << " at step " << std::dec << step;
            crowd.Step();
        }
    }
}

} // namespace
