// Frame times in a busy town, headless: N mobiles arrive around the player through the receive
// path, then walk a step every 400 ms as the demo shard's town walks; the client's game tick runs
// once per 76 ms of its clock, so every tick draws and presents a frame. A fixed count of frames
// is timed one by one (the thread's processor time: the packets read in that frame, the world's
// ticks, the repaint of what moved and the present), and p50, p90 and p99 are printed next to a
// full repaint of the same town: a frame in which the whole view is redrawn, timed between the
// walking frames of the same run.
#include "app/GameTick.h"
#include "fixtures/TerrainWriters.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionPackets.h"
#include "media/SoundPackets.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "peer/TownCrowd.h"
#include "world/View.h"
#include "world/WorldPackets.h"

#include "PacketWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kFrames = 400;
constexpr uint32_t kFrameMs = 76;
// Every this many walking frames, one frame repaints the whole view.
constexpr int32_t kFullRepaintEvery = 8;
// Frames the town walks before any is timed: a whole beat of every walker, out, turned and back
// (ten steps of 400 ms, 53 frames), and some more. The first sight of each walk's way back reads
// its animation frames from cold files and fills the drawing's caches, a cost of the town's first
// seconds that a shorter settling left in the first timed frames.
constexpr int32_t kSettleFrames = 64;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

uint64_t g_clockMs = 0;

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(share * double(values.size()));
    return values[std::min(at, values.size() - 1)];
}

void BM_TownFrames(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    const int32_t cx = fixtures::kDemoWorldCenterX, cy = fixtures::kDemoWorldCenterY;
    benchworld::ResetPacketWorld(cx, cy, fixtures::DemoWorldAltitude(cx, cy));
    RegisterWorldPacketHandlers();
    RegisterInteractionPacketHandlers();
    RegisterCharacterPacketHandlers();
    RegisterSoundPacketHandlers();

    // The client's clocks are the benchmark's: a frame is 76 ms of them, however long it took.
    g_clockMs = 5000000;
    platform::SetTickSourceForTesting([] { return static_cast<uint32_t>(g_clockMs); });
    platform::SetSystemTimeSourceForTesting([] { return g_clockMs * 10000u; });
    platform::SetCalendarSourceForTesting([] { return static_cast<int64_t>(g_clockMs / 1000); });
    ResetGameTickState();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    auto connection = std::make_unique<GameConnection>();
    connection->AdoptHandle(pair[0], true, benchworld::kSeed);
    connection->SetGameMode(true);
    SetMainConnection(connection.get());
    auto feed = [&connection](const benchworld::Wire& w) {
        connection->AppendReceived(w.bytes.data(), static_cast<int32_t>(w.bytes.size()));
        connection->SplitPackets();
    };

    // The town's packets are made before the frames: the server's work is not the client's.
    peer::TownCrowd crowd(count, cx, cy);
    const benchworld::Wire arrival = benchworld::MakeWire(crowd.Arrive());
    std::vector<benchworld::Wire> steps;
    const int32_t walking = kFrames + kFrames / kFullRepaintEvery + kSettleFrames;
    for (uint64_t ms = 0; ms <= uint64_t{kFrameMs} * walking; ms += peer::TownCrowd::kStepMilliseconds)
        steps.push_back(benchworld::MakeWire(crowd.Step()));
    size_t nextStep = 0;
    uint64_t stepDue = 0;
    // True when the frame read the town's steps.
    auto frame = [&] {
        g_clockMs += kFrameMs;
        stepDue += kFrameMs;
        bool stepped = false;
        if (stepDue >= peer::TownCrowd::kStepMilliseconds && nextStep < steps.size()) {
            stepDue -= peer::TownCrowd::kStepMilliseconds;
            feed(steps[nextStep++]);
            stepped = true;
        }
        GameTick(false);
        return stepped;
    };

    feed(arrival);
    // The town settles: everyone drawn, every walk seen both ways.
    for (int32_t i = 0; i < kSettleFrames; ++i)
        frame();

    // Apart as well: the frames that read a step of the whole town, and those between.
    std::vector<double> frames, full, stepping, between;
    frames.reserve(kFrames);
    for (auto _ : state) {
        frames.clear();
        full.clear();
        for (int32_t i = 0; i < kFrames; ++i) {
            const double start = ThreadSeconds();
            const bool stepped = frame();
            const double took = ThreadSeconds() - start;
            frames.push_back(took);
            (stepped ? stepping : between).push_back(took);
            if (i % kFullRepaintEvery == kFullRepaintEvery - 1) {
                // The whole view drawn afresh. Not InvalidateWholeView: that also tells the view
                // that everything it shows changed, so the frames after it would remake the layer
                // of what does not move, which nothing in a town of walkers asks for.
                ClearViewBackdrop();
                const double whole = ThreadSeconds();
                frame();
                full.push_back(ThreadSeconds() - whole);
            }
        }
    }
    if (!connection->IsOpen())
        state.SkipWithError("connection lost");
    const double p99 = Percentile(frames, 0.99), fullMedian = Percentile(full, 0.5);
    state.counters["p50Us"] = Percentile(frames, 0.5) * 1e6;
    state.counters["p90Us"] = Percentile(frames, 0.9) * 1e6;
    state.counters["p99Us"] = p99 * 1e6;
    state.counters["fullRepaintUs"] = fullMedian * 1e6;
    state.counters["p99PerFullRepaint"] = fullMedian > 0.0 ? p99 / fullMedian : 0.0;
    state.counters["steppingP50Us"] = Percentile(stepping, 0.5) * 1e6;
    state.counters["betweenP50Us"] = Percentile(between, 0.5) * 1e6;
    state.counters["frames"] = double(frames.size());

    SetMainConnection(nullptr);
    ClearPacketHandlers();
    ::close(pair[1]);
    platform::SetTickSourceForTesting(nullptr);
    platform::SetSystemTimeSourceForTesting(nullptr);
    platform::SetCalendarSourceForTesting(nullptr);
    ResetGameTickState();
}
BENCHMARK(BM_TownFrames)->Arg(50)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
