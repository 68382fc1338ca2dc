// Small packets from the shard that set state the player meets later, each sent by the loopback
// shard into the running client: the game clock (0x5B), a mobile's status flags replaced whole
// (0x16, beside 0x17 which only changes the flags it names), and the map-block check (0xC6),
// after which a block that does not match the expected table goes back to the shard as 0xC5.
#include "fixtures/DemoShardTest.h"

#include "app/GameTick.h"
#include "core/Memory.h"
#include "core/Memory.h"
#include "net/Packet.h"
#include "world/Mobile.h"
#include "world/Terrain.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class ServerStatePacketTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        SetMapBlockCheckTable({});
        SetMapBlockCheckEnabled(false);
        DemoShardTest::TearDown();
    }
    static Bytes Flags(PacketId id, uint32_t serial, const std::vector<std::pair<uint16_t, uint8_t>>& flags)
    {
        PacketWriter w(id);
        w.U32(serial).U16(static_cast<uint16_t>(flags.size()));
        for (const auto& [type, value] : flags)
            w.U16(type).U8(value);
        return w.Finish().WireBytes();
    }
};

TEST_F(ServerStatePacketTest, TheGameClockTakesTheShardsTime)
{
    EnterDemoWorld();
    m_server.Send(peer::Side::Game, Bytes{0x5B, 21, 37, 4});
    ASSERT_TRUE(RunUntil([] { return GetGameClock().hour == 21; }));
    EXPECT_EQ(GetGameClock().minute, 37);
    EXPECT_GE(GetGameClock().tick, 4) << "the clock runs on from the shard's tick";
}

TEST_F(ServerStatePacketTest, AReplaceDropsTheFlagsItDoesNotNameWhereAnUpdateKeepsThem)
{
    EnterDemoWorld();
    const uint32_t serial = m_server.World().player.serial;
    m_server.Send(peer::Side::Game, Flags(PacketId::StatusFlagsUpdate, serial, {{1, 1}, {2, 3}}));
    m_server.Send(peer::Side::Game, Flags(PacketId::StatusFlagsUpdate, serial, {{4, 1}}));
    ASSERT_TRUE(RunUntil([] { return IsValidObject(ThePlayer) && ThePlayer->m_statusFlags.contains(4); }));
    EXPECT_EQ(ThePlayer->m_statusFlags.size(), 3u) << "an update adds to the flags there are";

    m_server.Send(peer::Side::Game, Flags(PacketId::StatusFlagsReplace, serial, {{2, 5}, {7, 0}}));
    ASSERT_TRUE(RunUntil([] { return !ThePlayer->m_statusFlags.contains(4); }));
    const std::map<uint16_t, uint8_t> expected{{2, 5}};
    EXPECT_EQ(ThePlayer->m_statusFlags, expected) << "only the named flag with a value stays";
}

TEST_F(ServerStatePacketTest, AfterTheMapBlockCheckAMismatchedBlockGoesBackToTheShard)
{
    EnterDemoWorld();
    ASSERT_FALSE(MapBlockCheckEnabled());
    // An expected table that every block of the demo map misses by one.
    std::vector<uint8_t> table;
    for (int32_t block = 0;; block += 2) {
        std::span<const uint8_t> even = GetMapBlock(block);
        if (even.empty())
            break;
        std::span<const uint8_t> odd = GetMapBlock(block + 1);
        const uint8_t high = (MapBlockDigestNibble(even) ^ 1) & 0x0F;
        const uint8_t low = odd.empty() ? 0 : (MapBlockDigestNibble(odd) ^ 1) & 0x0F;
        table.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    ASSERT_FALSE(table.empty());
    SetMapBlockCheckTable(table);
    // Before the shard asks, the blocks the client reads are not reported.
    for (int i = 0; i < 20; ++i)
        Pass();
    EXPECT_TRUE(GameReceived(PacketId::MapBlock).empty());

    m_server.Send(peer::Side::Game, Bytes{0xC6});
    ASSERT_TRUE(RunUntil([] { return MapBlockCheckEnabled(); }));
    // The player steps east: the walk reads the land it enters through the check, and a missed
    // block goes back whole.
    ASSERT_TRUE(RunUntil([this] {
        MouseWalkCommand(2, 0);
        return !GameReceived(PacketId::MapBlock).empty();
    }, 400));
    const Bytes sent = GameReceived(PacketId::MapBlock).front();
    ASSERT_EQ(sent.size(), 203u);
    const uint32_t block = uint32_t{sent[1]} << 24 | uint32_t{sent[2]} << 16 | uint32_t{sent[3]} << 8 | sent[4];
    std::span<const uint8_t> bytes = GetMapBlock(static_cast<int32_t>(block));
    ASSERT_EQ(bytes.size(), 196u);
    EXPECT_EQ(Bytes(sent.begin() + 7, sent.end()), Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(sent[5], 0);
    EXPECT_EQ(sent[6], 0);
}

} // namespace
