// A busy town through the loopback shard: two hundred walkers' steps arrive as packets and the
// game tick draws each frame, as in the demo shard's town.
#include "fixtures/DemoShardTest.h"

#include "core/StepTrace.h"
#include "graphics/BackBuffer.h"
#include "peer/TownCrowd.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BusyTownLoopbackTest : public fixtures::DemoShardTest {};

// Counts the frames drawn as the whole view.
struct WholeFrames : StepTraceListener {
    int32_t frames = 0, whole = 0;
    void OnStep(const std::string& step) override
    {
        if (step != "DrawFrame")
            return;
        ++frames;
        whole += BackBuffer.viewDrawn ? 1 : 0;
    }
};

// The crowd's steps would split the dirty list into slivers: its frames are drawn as the whole
// view, and what they leave on the screen is what a full repaint draws.
TEST_F(BusyTownLoopbackTest, ACrowdsFramesAreDrawnWholeAndMatchAFullRepaint)
{
    EnterDemoWorld();
    peer::TownCrowd crowd = CrowdAroundPlayer(200);
    ASSERT_NO_FATAL_FAILURE(ArriveCrowd(crowd));
    WholeFrames frames;
    SetStepTraceListener(&frames);
    for (int32_t pass = 1; pass <= 64; ++pass) {
        if (pass % 8 == 0) // a step every 400 ms, as the town walks
            m_server.Send(peer::Side::Game, crowd.Step());
        Pass();
    }
    SetStepTraceListener(nullptr);
    EXPECT_GE(frames.whole, 8) << frames.frames << " frames drawn";

    EXPECT_EQ(PixelsDifferingFromFullRepaint(), 0) << "pixels differ from a full repaint";
}

} // namespace
