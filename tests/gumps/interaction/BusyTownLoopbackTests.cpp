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
    const peer::MobileState& player = m_server.World().player;
    peer::TownCrowd crowd(200, player.x, player.y);
    m_server.ArriveCrowd(crowd);
    const uint32_t last = crowd.Mobiles().back().serial;
    ASSERT_TRUE(RunUntil([last] { return FindObjectBySerial(last) != nullptr; }));
    WholeFrames frames;
    SetStepTraceListener(&frames);
    for (int32_t pass = 1; pass <= 64; ++pass) {
        if (pass % 8 == 0) // a step every 400 ms, as the town walks
            m_server.Send(peer::Side::Game, crowd.Step());
        Pass();
    }
    SetStepTraceListener(nullptr);
    EXPECT_GE(frames.whole, 8) << frames.frames << " frames drawn";

    // The world of the back buffer (the ring read from the view's corner), brought up to date,
    // against a full repaint of the same scene.
    auto view = [] {
        std::vector<uint16_t> pixels;
        const int64_t n = int64_t{BackBuffer.width} * BackBuffer.height;
        for (int32_t y = 0; y < GetGameAreaHeight(); ++y)
            for (int32_t x = 0; x < GetGameAreaWidth(); ++x)
                pixels.push_back(BackBuffer.pixels[(int64_t{y} * BackBuffer.width + x + ViewWrapOffset) % n]);
        return pixels;
    };
    RepaintDirtyRects();
    const std::vector<uint16_t> kept = view();
    ClearViewBackdrop();
    RepaintDirtyRects();
    const std::vector<uint16_t> full = view();
    ASSERT_EQ(kept.size(), full.size());
    int64_t wrong = 0;
    for (size_t i = 0; i < kept.size(); ++i)
        wrong += kept[i] != full[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "pixels differ from a full repaint";
}

} // namespace
