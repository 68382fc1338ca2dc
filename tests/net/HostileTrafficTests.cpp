// The soak server's traffic: a seed must give the same bytes again (a crash found with a seed is
// found again), and a recording must replay exactly what was sent.
#include "peer/HostileTraffic.h"

#include "fixtures/TempDir.h"
#include "net/PacketIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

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

// Server gumps and settings files come with numbers at the edges of the 32-bit range in their
// fields, so that a soak reaches the layout language, the HTML and the option readers with them.
TEST(HostileTraffic, ServerGumpsAndSettingsFilesCarryEdgeNumbers)
{
    peer::HostileTraffic traffic(11);
    int gumps = 0, settings = 0;
    std::set<std::string> edges;
    for (int i = 0; i < 20000; ++i) {
        const std::vector<uint8_t> p = traffic.Next();
        // An option file (3) or a macro file (11), compressed (random table packets are 0xD0 too).
        if (p[0] == 0xD0 && p.size() > 5 && (p[3] == 3 || p[3] == 11) && p[4] == 0x78)
            ++settings;
        if (p[0] != 0xB0 || p.size() < 21)
            continue;
        ++gumps;
        EXPECT_EQ(size_t{p[1]} << 8 | p[2], p.size());
        const std::string layout(p.begin() + 21, p.end());
        for (const char* edge : {" 2147483647", " -2147483648", " 4294967295", " -1"})
            if (layout.find(edge) != std::string::npos)
                edges.insert(edge);
    }
    EXPECT_GT(gumps, 100);
    EXPECT_GT(settings, 50);
    EXPECT_EQ(edges.size(), 4u);
}

} // namespace
