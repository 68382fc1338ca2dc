// The soak server's traffic: a seed must give the same bytes again (a crash found with a seed is
// found again), and a recording must replay exactly what was sent.
#include "peer/HostileTraffic.h"

#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

TEST(HostileTraffic, ASeedGivesTheSameTrafficAndARecordingReplaysIt)
{
    peer::HostileTraffic a(7), b(7), other(8);
    std::vector<std::vector<uint8_t>> sent;
    std::set<uint8_t> ids;
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        sent.push_back(a.Next());
        ASSERT_EQ(sent.back(), b.Next()) << i;
        differs = differs || other.Next() != sent.back();
        ASSERT_FALSE(sent.back().empty());
        ids.insert(sent.back()[0]);
    }
    EXPECT_TRUE(differs);
    EXPECT_GT(ids.size(), 100u) << "the table's ids are drawn, not a few";

    fixtures::TempDir dir;
    const std::string path = (dir / "traffic.bin").string();
    {
        peer::TrafficRecorder recorder(path);
        ASSERT_TRUE(recorder.IsOpen());
        for (const auto& packet : sent)
            recorder.Add(packet);
    }
    auto replayed = peer::ReadTrafficRecording(path);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(*replayed, sent);

    // A recording cut inside a packet is refused rather than replayed short.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    EXPECT_FALSE(peer::ReadTrafficRecording(path));
    EXPECT_FALSE(peer::ReadTrafficRecording((dir / "missing.bin").string()));
}

} // namespace
