// Two players on the demo shard: the real client and a scripted second player log in to the same
// shard over the loopback. A second player once dropped the first ("the server closed the
// connection"); now both stay in the world and each sees the other come, walk, speak and go.
#include "fixtures/DemoShardTest.h"

#include "core/Memory.h"
#include "gumps/interaction/Journal.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "net/PacketIds.h"
#include "ui/Gump.h"
#include "ui/SpeechQueue.h"
#include "peer/ScriptedPlayer.h"
#include "world/Mobile.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t U32(const Bytes& b, size_t at)
{
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

class TwoPlayersLoopbackTest : public fixtures::DemoShardTest {
protected:
    // Passes of the client and the shard, the second player reading between them.
    bool RunBoth(const std::function<bool()>& done)
    {
        return RunUntil([&] {
            m_second.Poll(0);
            return done();
        });
    }
    // The newest packet of the id the second player got about the serial (its first field).
    std::optional<Bytes> SecondGot(PacketId id, uint32_t serial) const
    {
        std::optional<Bytes> found;
        const size_t at = IsVariableLengthId(ToByte(id)) ? 3 : 1;
        for (const Bytes& p : m_second.Received())
            if (p.size() >= at + 4 && p[0] == ToByte(id) && U32(p, at) == serial)
                found = p;
        return found;
    }
    // The second player in the world: its serial from its log-in confirmation.
    void EnterSecond()
    {
        ASSERT_TRUE(m_second.Connect(m_server.GamePort(), 0x01020304));
        m_second.LogIn("second", "Bob");
        ASSERT_TRUE(RunBoth([&] {
            for (const Bytes& p : m_second.Received())
                if (p[0] == ToByte(PacketId::LoginConfirm) && p.size() >= 5)
                    m_secondSerial = U32(p, 1);
            return m_secondSerial != 0 && FindObjectBySerial(m_secondSerial) != nullptr;
        }));
    }

    peer::ScriptedPlayer m_second;
    uint32_t m_secondSerial = 0;
};

TEST_F(TwoPlayersLoopbackTest, EachPlayerSeesTheOtherComeWalkSpeakAndGo)
{
    EnterDemoWorld();
    const uint32_t first = ThePlayer->Serial();
    EnterSecond();
    ASSERT_NE(m_secondSerial, first) << "each player has a character of its own";
    EXPECT_TRUE(FindObjectBySerial(m_secondSerial)->IsMobile());
    // The first player is still connected, and the second sees it standing where it stands.
    EXPECT_TRUE(m_server.HasClient(peer::Side::Game));
    EXPECT_FALSE(m_server.ClientClosed(peer::Side::Game));
    ASSERT_TRUE(RunBoth([&] { return SecondGot(PacketId::MobileIncoming, first).has_value(); }));
    EXPECT_EQ(U16(*SecondGot(PacketId::MobileIncoming, first), 9), ThePlayer->m_x);
    // The clothes each sees on the other are not its own.
    const Bytes seen = *SecondGot(PacketId::MobileIncoming, first);
    for (const peer::Equipment& own : m_server.World().playerEquipment)
        for (size_t at = 19; at + 4 <= seen.size(); ++at)
            EXPECT_NE(U32(seen, at), own.serial) << "at " << at;

    // The first walks south with the arrow key's command: the second sees it arrive a step on.
    const int32_t startY = ThePlayer->m_y;
    // Facing east, the first command turns and the second steps.
    for (int command = 0; command < 2; ++command) {
        PlayerWalkCommand(4, 0);
        ASSERT_TRUE(RunBoth([&] { return GetUnacknowledgedWalkRequests() == 0; }));
    }
    ASSERT_TRUE(RunBoth([&] { return ThePlayer->m_y == startY + 1; }));
    ASSERT_TRUE(RunBoth([&] {
        auto moving = SecondGot(PacketId::MobileMoving, first);
        return moving && U16(*moving, 9) == startY + 1;
    }));

    // The second turns north, then steps: the first sees it a cell further north.
    Item* other = FindObjectBySerial(m_secondSerial);
    const int32_t otherY = other->m_y;
    m_second.Walk(0);
    m_second.Walk(0);
    ASSERT_TRUE(RunBoth([&] {
        Item* moved = FindObjectBySerial(m_secondSerial);
        return moved != nullptr && moved->m_y == otherY - 1;
    }));

    // What each says the other hears, under the speaker's name.
    m_second.Say(u"Well met");
    ASSERT_TRUE(RunBoth([] {
        const auto& journal = GetJournal();
        return !journal.empty() && journal.back().wide == u"Bob: Well met";
    }));
    // The words over the second follow it as it steps on.
    const Gump* words = FindObjectBySerial(m_secondSerial)->m_overheadText;
    ASSERT_NE(words, nullptr);
    const int32_t wordsX = words->m_x, wordsY = words->m_y;
    m_second.Walk(0);
    ASSERT_TRUE(RunBoth([&] {
        Item* moved = FindObjectBySerial(m_secondSerial);
        return moved != nullptr && moved->m_y == otherY - 2;
    }));
    ASSERT_TRUE(RunBoth([&] {
        return IsValidObject(words) && (words->m_x != wordsX || words->m_y != wordsY);
    })) << "the words stayed where the second stood";
    SendUnicodeSpeech(u"hello Bob", 0);
    ASSERT_TRUE(RunBoth([&] { return SecondGot(PacketId::UnicodeSpeech, first).has_value(); }));
    const Bytes said = *SecondGot(PacketId::UnicodeSpeech, first);
    ASSERT_GE(said.size(), 48u + 18u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&said[18]), 6), "Tester");
    std::u16string text;
    for (size_t at = 48; at + 1 < said.size() && (said[at] | said[at + 1]) != 0; at += 2)
        text.push_back(static_cast<char16_t>(said[at] << 8 | said[at + 1]));
    EXPECT_EQ(text, u"hello Bob");

    // The second's status is its own character's, under its name.
    m_second.Send({ToByte(PacketId::StatusRequest), 0xED, 0xED, 0xED, 0xED, 4, static_cast<uint8_t>(m_secondSerial >> 24),
                   static_cast<uint8_t>(m_secondSerial >> 16), static_cast<uint8_t>(m_secondSerial >> 8),
                   static_cast<uint8_t>(m_secondSerial)});
    ASSERT_TRUE(RunBoth([&] { return SecondGot(PacketId::Status, m_secondSerial).has_value(); }));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&SecondGot(PacketId::Status, m_secondSerial)->at(7))), "Bob");

    // The second leaves: it goes from the first's world, and the first plays on.
    m_second.Close();
    ASSERT_TRUE(RunUntil([&] { return FindObjectBySerial(m_secondSerial) == nullptr; }));
    EXPECT_TRUE(m_server.HasClient(peer::Side::Game));
    EXPECT_TRUE(m_server.GameClientInWorld());
}

// The first player leaving hands the shard's unasked updates to the one still there, and a
// player who comes back sees the others again.
TEST_F(TwoPlayersLoopbackTest, TheSecondPlaysOnWhenTheFirstLeaves)
{
    EnterDemoWorld();
    const uint32_t first = ThePlayer->Serial();
    EnterSecond();
    ASSERT_TRUE(RunBoth([&] { return SecondGot(PacketId::MobileIncoming, first).has_value(); }));
    SendPacket(BuildLogoutNotice());
    ShutdownConnections();
    ASSERT_TRUE(RunBoth([&] { return SecondGot(PacketId::DeleteObject, first).has_value(); }));
    EXPECT_TRUE(m_server.HasClient(peer::Side::Game)) << "the second player's connection";
    EXPECT_TRUE(m_server.GameClientInWorld());
    m_second.Say(u"alone");
    ASSERT_TRUE(RunBoth([&] { return SecondGot(PacketId::UnicodeSpeech, m_secondSerial).has_value(); }));
}

} // namespace
