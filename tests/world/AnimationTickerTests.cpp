/*
 * Steps mobile actions and checks the frames they show, the shared list of animating mobiles and
 * the hand-over from a dying mobile to its corpse. PlayServerAction puts a mobile on that list;
 * the end of its action or its release takes it off. The sequence test steps one mobile directly,
 * while the delay and death tests go through TickAnimations, which works from the list.
 */
#include "world/AnimationTicker.h"

#include "core/Memory.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TickerTest : public ::testing::Test {
protected:
    void SetUp() override { WorldModelStartup(); }
    void TearDown() override
    {
        // The list and the death table are shared by the tests, which count their entries from
        // zero.
        ClearAnimatingMobiles();
        ClearDeathTable();
        WorldModelShutdown();
    }

    // The frames shown from the start until the action ends (at most 64 steps).
    static std::vector<int32_t> Play(Mobile* m)
    {
        // The start frame is taken before any step, and the step that ends the action adds
        // nothing, so a one-frame action gives {0}. The bound also stops an action with repeat 0,
        // which would play on.
        std::vector<int32_t> frames{m->m_actionFrame};
        for (int32_t i = 0; i < 64 && m->m_actionPlaying; ++i) {
            StepMobileAnimation(m);
            if (m->m_actionPlaying)
                frames.push_back(m->m_actionFrame);
        }
        return frames;
    }
};

TEST_F(TickerTest, ForwardBackwardAndBounceSequences)
{
    // A bounce adds one pass the other way after the last repeat, without showing the turning
    // frame twice: 5 frames, repeat 2 give 5 + 5 + 4 = 14.
    struct Case {
        int32_t count, repeat;
        bool backward, bounce;
        std::vector<int32_t> frames;
    } cases[] = {
        {5, 2, false, false, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
        {5, 2, false, true, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 3, 2, 1, 0}},
        {5, 1, true, false, {4, 3, 2, 1, 0}},
        {5, 1, true, true, {4, 3, 2, 1, 0, 1, 2, 3, 4}},
        {5, 2, true, true, {4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 1, 2, 3, 4}},
        {1, 1, false, false, {0}},
    };
    // One mobile plays all the rows, so nothing of an earlier action may leak into the next.
    auto* m = new Mobile(0x10, 400, 0);
    for (const Case& c : cases) {
        m->PlayServerAction(6, c.count, 0, c.repeat, c.backward, c.bounce);
        EXPECT_EQ(Play(m), c.frames) << c.count << " " << c.repeat << " " << c.backward << " " << c.bounce;
        EXPECT_EQ(AnimatingMobileCount(), 0);
        EXPECT_EQ(m->m_actionListIndex, -1);
    }
    m->Release();
}

TEST_F(TickerTest, DelayHoldsEachFrameForDelayPlusTwoPresentedFrames)
{
    auto* m = new Mobile(0x10, 400, 0);
    m->PlayServerAction(6, 5, 1, 1, false, false);
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < 9; ++i) {
        TickAnimations();
        shown.push_back(m->m_actionFrame);
    }
    // With delay 1 a frame lasts 1 + 2 = 3 presentations. Frame 0 was already set before the first
    // tick, so only two ticks show it, and the changes fall on ticks 3, 6 and 9.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
    // A new action restarts the fields without listing the mobile twice.
    m->PlayServerAction(9, 3, 0, 1, false, false);
    EXPECT_EQ(AnimatingMobileCount(), 1);
    EXPECT_EQ(m->m_actionFrame, 0);
    m->Release();
    EXPECT_EQ(AnimatingMobileCount(), 0) << "a mobile that goes leaves the ticker";
}

TEST_F(TickerTest, ADeathCompletesWhenItsActionEndsAndTheTickSurvivesTheRelease)
{
    auto* corpse = new Corpse(0x40000100, 0x2006);
    auto* dying = new Mobile(0x20, 400, 0);
    auto* other = new Mobile(0x21, 400, 0);
    // The corpse takes this facing over: 0x83 below is 0x80 with 3 in the low bits.
    dying->m_direction = 3;
    dying->StartDeath(0x40000100, false);
    other->PlayServerAction(6, 5, 0, 0, false, false); // repeats until stopped
    // A dying mobile gives up its own serial: 0x20 gets the top bit set.
    EXPECT_EQ(dying->Serial(), 0x80000020u);
    EXPECT_TRUE(IsInDeathTable(0x40000100, 0));
    EXPECT_EQ(FindDyingMobileForCorpse(0x40000100), dying);
    // Validity is tested before each tick because a tick may release the mobile; 40 only bounds
    // the wait.
    for (int32_t i = 0; i < 40 && IsValidObject(dying); ++i)
        TickAnimations();
    EXPECT_FALSE(IsValidObject(dying)) << "the dying mobile is released when its death ends";
    EXPECT_EQ(DeathRecordCount(), 0);
    EXPECT_EQ(corpse->m_direction, 0x83) << "pose 0: the second death, facing kept";
    EXPECT_EQ(AnimatingMobileCount(), 1);
    EXPECT_TRUE(other->m_actionPlaying);
    other->Release();
    corpse->Release();
}

TEST_F(TickerTest, ThePlayerNeverCompletesADeathThroughTheTicker)
{
    PlayerMobile* player = CreatePlayerObject(0x30);
    // Set by hand, so that the end of the action meets a pending death on the player.
    player->m_deathPending = 1;
    player->PlayServerAction(21, 1, 0, 1, false, false);
    EXPECT_FALSE(StopMobileAnimation(player, false));
    EXPECT_TRUE(IsValidObject(player));
}

} // namespace
