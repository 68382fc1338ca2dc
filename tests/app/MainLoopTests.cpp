/*
 * Checks how the main loop divides time between message handling, game ticks and waiting.
 * Recording or idle tick runners take the place of the real tick, and the harness clock, tick
 * source and wait hook decide how time passes, so frame pacing can be compared exactly. The pacing
 * reference is the shared state that ties this together: PaceFrames moves it, and the idle wait is
 * measured from it.
 */
#include "fixtures/ClientTestHarness.h"

#include "app/MainLoop.h"
#include "core/Options.h"
#include "net/GameConnection.h"
#include "peer/TestServer.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

namespace {

using fixtures::ClientHarness;

// One PaceFrames call: the reference and clock before it, the ticks it should run and the
// reference it should leave. The interval is 50, so 75 units behind gives one tick and a reference
// of 1050, which keeps 25 for the next pass.
struct PacingCase {
    const char* name;
    uint32_t reference;
    uint32_t now;
    bool frameSkipping;
    std::vector<bool> ticks; // noDraw of each tick, in order
    uint32_t referenceAfter;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.name; }

class FramePacing : public testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, RunsTheTicksAndMovesTheReference)
{
    // At 125 behind, a pass without skipping draws once and jumps the reference to now; with
    // skipping it first runs one tick without drawing. In the wrap case 0xFFFFFFF0 plus 50 is 0x22
    // modulo 2^32.
    const PacingCase& c = GetParam();
    ClientHarness client;
    fixtures::RecordedGameTicks ticks;
    SetGameTickRunner(&ticks);
    SetBoolOption(u"FrameSkipping", c.frameSkipping);
    SetPacingReference(c.reference);
    client.now = c.now;

    PaceFrames();
    EXPECT_EQ(ticks.ticks, c.ticks);
    EXPECT_EQ(GetPacingReference(), c.referenceAfter);
    // Options outlive the harness of a single case, so the flag is switched off again for the
    // tests that follow.
    SetBoolOption(u"FrameSkipping", false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacing,
    testing::Values(
        PacingCase{"BelowOneInterval", 1000, 1049, false, {}, 1000},
        PacingCase{"OneAndAHalfKeepsTheBacklog", 1000, 1075, false, {false}, 1050},
        PacingCase{"TwoAndAHalfWithoutSkippingDropsTheBacklog", 1000, 1125, false, {false}, 1125},
        PacingCase{"TwoAndAHalfWithSkippingCatchesUpOnce", 1000, 1125, true, {true, false}, 1125},
        PacingCase{"FarBehindStillCatchesUpOnlyOnce", 1000, 9000, true, {true, false}, 9000},
        PacingCase{"TickCountWrapBetweenPasses", 0xFFFFFFF0u, 0x00000030u, false, {false}, 0x00000022u}),
    [](const testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

TEST(MainLoop, QuitMessageEndsThePassWithItsCodeAndLeavesLaterMessagesQueued)
{
    ClientHarness client;
    fixtures::NoGameTicks noTicks;
    SetGameTickRunner(&noTicks);
    client.Backend().PostQuitMessage(7);
    client.Backend().PostMessage({platform::MessageType::Paint});
    // The pass returns at the quit message, so the Paint posted after it can still be peeked
    // below.
    EXPECT_EQ(MainLoopPass(), 7u);
    platform::Message left;
    EXPECT_TRUE(client.Backend().PeekMessage(left));
    EXPECT_EQ(left.type, platform::MessageType::Paint);
}

TEST(MainLoop, FrameLimitEndsTheLoopNormallyAfterThatManyDrawnFrames)
{
    ClientHarness client;
    fixtures::RecordedGameTicks ticks;
    SetGameTickRunner(&ticks);
    // Each reading of the clock moves it on by 20, so frames fall due without any real waiting.
    platform::SetTickSourceForTesting([&client] { return client.now += 20; });
    EXPECT_EQ(RunMainLoop(4), 0u);
    EXPECT_EQ(ticks.Drawn(), 4);
}

TEST(MainLoop, AnIdleLoopSleepsUntilTheNextFrameIsDueInsteadOfWakingEveryMillisecond)
{
    ClientHarness client;
    fixtures::RecordedGameTicks ticks;
    SetGameTickRunner(&ticks);
    // The clock moves only by the time the loop asks to wait: every wake-up is counted.
    std::vector<uint32_t> waits;
    // The hook replaces real sleeping: it notes the requested time and moves the clock by just
    // that much. A loop that polled in small steps would leave many short entries here.
    client.Backend().SetWaitHook([&](uint32_t ms) {
        waits.push_back(ms);
        client.now += ms;
    });
    SetPacingReference(client.now);
    EXPECT_EQ(RunMainLoop(20), 0u);
    EXPECT_EQ(ticks.Drawn(), 20);
    EXPECT_EQ(waits, std::vector<uint32_t>(20, 50u)) << "one wait per frame, for the whole interval";

    // Part of the interval gone: the wait is for the rest of it; a queued message ends it at once.
    waits.clear();
    client.now = GetPacingReference() + 30;
    // With 30 of the 50 units gone, 20 are left to wait.
    EXPECT_EQ(IdleWaitMs(), 20u);
    client.Backend().PostMessage({platform::MessageType::Paint});
    client.Backend().WaitForMessages(IdleWaitMs());
    EXPECT_TRUE(waits.empty());
}

TEST(MainLoop, AnIdleLoopWithAnOpenConnectionWaitsOnItsSocketUntilTheNextFrame)
{
    ClientHarness client;
    fixtures::RecordedGameTicks ticks;
    SetGameTickRunner(&ticks);
    peer::TestServer server;
    SetConnectionSeed(0x0A0B0C0D);
    EnsureConnection();
    // The server runs in the test itself, so the connection goes to the loopback address and
    // whatever port it was given.
    ASSERT_TRUE(ConnectMainConnection(0x7F000001, server.LoginPort()));
    ASSERT_TRUE(IsConnectionOpen());
    AddConnectionRecord("", GetMainConnection()); // as the login's connect does
    // The socket is watched by the wait itself, so the wait is never cut to a millisecond.
    const std::vector<platform::WaitHandle> sockets = NetworkWaitHandles();
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(sockets[0].handle, GetMainConnection()->Handle());
    std::vector<uint32_t> waits;
    client.Backend().SetWaitHook([&](uint32_t ms) {
        waits.push_back(ms);
        client.now += ms;
    });
    SetPacingReference(client.now);
    EXPECT_EQ(RunMainLoop(10), 0u);
    EXPECT_EQ(waits, std::vector<uint32_t>(10, 50u)) << "one wait per frame while connected and idle";
    ShutdownConnections();
    SetConnectionSeed(0);
}

TEST(MainLoop, TerminationSignalBecomesAQuitMessage)
{
    ClientHarness client;
    fixtures::NoGameTicks noTicks;
    SetGameTickRunner(&noTicks);
    // A pass that meets no quit message returns no value, which keeps it distinct from a quit with
    // code 0.
    EXPECT_EQ(MainLoopPass(), std::nullopt);
    RequestQuitFromSignal();
    EXPECT_EQ(MainLoopPass(), 0u);
}

TEST(MainLoop, EveryHundredthPassGivesThePlayerTheStoredSerial)
{
    ClientHarness client;
    fixtures::NoGameTicks noTicks;
    SetGameTickRunner(&noTicks);
    WorldModelStartup();
    CreatePlayerObject(0x11);
    SetStoredPlayerSerial(0x22);
    // These are passes 1 to 99, which must leave the serial at 0x11; the single pass after them is
    // the hundredth and brings in 0x22.
    for (int pass = 1; pass < 100; ++pass)
        MainLoopPass();
    EXPECT_EQ(ThePlayer->Serial(), 0x11u);
    MainLoopPass();
    EXPECT_EQ(ThePlayer->Serial(), 0x22u);

    // A stored serial of 0 (not known yet) leaves the player alone.
    SetStoredPlayerSerial(0);
    // A full hundred passes is sure to include one that looks at the stored serial, so the
    // unchanged 0x22 shows that zero was skipped.
    for (int pass = 0; pass < 100; ++pass)
        MainLoopPass();
    EXPECT_EQ(ThePlayer->Serial(), 0x22u);
    ThePlayer->Release();
    ThePlayer = nullptr;
    WorldModelShutdown();
}

} // namespace
