// The soak server's traffic: a seed must give the same bytes again (a crash found with a seed is
// found again), and a recording must replay exactly what was sent.
#include "peer/HostileTraffic.h"

#include "fixtures/TempDir.h"
#include "net/PacketIds.h"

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

// The packets that move the connection are drawn only when asked for, and a relay never sends the
// client off the loopback: a random address reaches whatever answers out there.
TEST(HostileTraffic, ConnectionPacketsOnlyWhenAskedAndRelaysStayOnTheLoopback)
{
    const std::set<uint8_t> connectionIds = {0x33, 0x53, 0x81, 0x82, 0x85, 0x86, 0x8C, 0xA8, 0xA9};
    peer::HostileTraffic plain(3), withConnection(3, false, true, 4321);
    int relays = 0, ownPort = 0;
    for (int i = 0; i < 20000; ++i) {
        EXPECT_EQ(connectionIds.count(plain.Next()[0]), 0u) << i;
        const std::vector<uint8_t> p = withConnection.Next();
        if (p[0] != ToByte(PacketId::Relay) || p.size() < 7)
            continue;
        ++relays;
        EXPECT_EQ(std::vector<uint8_t>(p.begin() + 1, p.begin() + 5), (std::vector<uint8_t>{127, 0, 0, 1})) << i;
        const int port = p[5] << 8 | p[6];
        EXPECT_TRUE(port == 4321 || port == 9) << port;
        ownPort += port == 4321 ? 1 : 0;
    }
    EXPECT_GT(relays, 0);
    EXPECT_GT(ownPort, 0);
    EXPECT_LT(ownPort, relays);
}

} // namespace
