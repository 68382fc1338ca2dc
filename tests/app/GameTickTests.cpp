/*
 * Drives GameTick with a clock the test sets and compares the step names the harness records in
 * its trace with the expected order. A first tick uses up the gates; with the trace cleared and
 * the clock moved on, a second tick shows which of them have reopened. Other tests read what ticks
 * leave behind in process-wide state, such as the game clock, the macro wait and the speech
 * counter.
 */
#include "fixtures/ClientTestHarness.h"

#include "app/GameTick.h"
#include "ui/SpeechLine.h"
#include "ui/Desktop.h"
#include "ui/Macros.h"

#include <gtest/gtest.h>

namespace {

using fixtures::ClientHarness;
using Steps = std::vector<std::string>;

// This group reopens after 40 ms but not after 20, and runs ahead of the k76 group when both are
// due.
const Steps k33 = {"UpdateMouseHover", "UpdateGumps"};
// At 40 ms this group is still closed and at 80 ms it is open; its steps are compared in exactly
// this order.
const Steps k76 = {"FlushSpeechQueue", "StepAlongPath", "UpdateMidiFade", "UpdateSoundFades", "WalkTick",
                   "WorldObjectsTick", "TickWeather", "RunMacroStep", "UpdateRangeTick",
                   "UpdateWeaponAbilities", "RequestObjectProperties"};

Steps Join(std::initializer_list<Steps> parts)
{
    Steps all;
    for (const Steps& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(GameTick, FirstTickPassesEveryGateInOrder)
{
    ClientHarness client;
    GameTick(false);
    EXPECT_EQ(client.trace, Join({k33, {"AgePendingOverheadTexts"}, k76, {"DrawFrame", "SendKeepAlive"}}));
    EXPECT_EQ(GetClockMs(), static_cast<uint32_t>(client.clockMs));
    EXPECT_EQ(GetClockSeconds(), static_cast<int32_t>(client.clockMs / 1000));
}

TEST(GameTick, GatesOpenOnlyWhenTheirTimeHasPassed)
{
    // A null difference is not tested here: the gaps are 20, 40, 80 and 1000 ms. In the wrap case
    // the low 32 bits go from 0xFFFFFFF0 to 0x50, a gap of 96 ms, so both groups open but the
    // one-second gate stays shut.
    struct Case {
        const char* name;
        uint64_t firstMs, secondMs;
        bool noDraw;
        Steps second;
    } cases[] = {
        {"FortyMsLaterOnlyThe33Group", 5000000, 5000040, false, k33},
        {"TwentyMsLaterNothing", 5000000, 5000020, false, {}},
        {"EightyMsLaterBothGroups", 5000000, 5000080, false, Join({k33, k76, {"DrawFrame", "SendKeepAlive"}})},
        {"CatchUpTickDrawsNothingButKeepsTheRest", 5000000, 5000080, true, Join({k33, k76, {"SendKeepAlive"}})},
        {"SecondLaterAgesTexts", 5000000, 5001000, false,
         Join({k33, {"AgePendingOverheadTexts"}, k76, {"DrawFrame", "SendKeepAlive"}})},
        // The millisecond clock is the system time modulo 2^32: a wrap opens each gate once.
        {"ClockWrapOpensTheGates", 0xFFFFFFF0ull, 0x100000050ull, false,
         Join({k33, k76, {"DrawFrame", "SendKeepAlive"}})},
    };
    for (const Case& c : cases) {
        ClientHarness client;
        client.clockMs = c.firstMs;
        GameTick(false);
        client.trace.clear();
        client.clockMs = c.secondMs;
        GameTick(c.noDraw);
        EXPECT_EQ(client.trace, c.second) << c.name;
    }
}

TEST(GameTick, ContainerReopenQueueAndMacroWaitFollowTheTwoFlags)
{
    ClientHarness client;
    // A desktop of no player with one carried container queues it.
    const uint8_t desktop[] = {0, 0, 0, 0, kTagContainer, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0x40, 0};
    ApplyDesktopBytes(desktop);
    ASSERT_FALSE(IsContainerRestoreDone());
    // One tick takes a single step off the wait, 2 to 1, even with drawing off.
    MacroWaitCounter = 2;
    GameTick(true);
    EXPECT_EQ(client.trace.back(), "ProcessPendingContainerOpens");
    EXPECT_EQ(MacroWaitCounter, 1);
    ResetDesktopState();
    MacroWaitCounter = 0;
}

TEST(GameTick, GameClockAdvancesOncePerSecondStepAndWrapsTheDay)
{
    ClientHarness client;
    for (int i = 0; i < 20; ++i) {
        GameTick(true);
        client.clockMs += 1000;
    }
    GameClockTime t = GetGameClock();
    EXPECT_EQ(t.tick, 0);
    EXPECT_EQ(t.minute, 1);

    // The fields are tick, minute, hour. Twenty ticks make a minute, so one more step from 19, 59,
    // 23 carries through all three to zero.
    SetGameClock({19, 59, 23});
    GameTick(true);
    t = GetGameClock();
    EXPECT_EQ(t.tick, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.hour, 0);
}

TEST(GameTick, SpeechCounterDecaysBySpamLimitPerSecondAndStopsAtZero)
{
    // After 100 units the counter loses 3 of its 10; after 400 the loss would exceed 10, so it
    // stops at 0. The reference moves to now even when nothing decays.
    struct Case {
        uint32_t elapsed;
        int32_t after;
    } cases[] = {{100, 7}, {400, 0}, {0, 10}};
    for (const Case& c : cases) {
        ClientHarness client;
        SpeechCounter = 10;
        SpeechReference = client.now;
        client.now += c.elapsed;
        GameTick(true);
        EXPECT_EQ(SpeechCounter, c.after) << c.elapsed;
        EXPECT_EQ(SpeechReference, client.now);
    }
    SpeechCounter = 0;
}

TEST(ElapsedTicks, WrapCostsOne)
{
    // The true distance modulo 2^32 is 10, but a wrapped difference comes out one lower, as 9.
    EXPECT_EQ(ElapsedTicks(5, 4294967291u), 9u);
    EXPECT_EQ(ElapsedTicks(10, 4), 6u);
    EXPECT_EQ(ElapsedTicks(4, 4), 0u);
}

} // namespace
