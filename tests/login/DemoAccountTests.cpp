// The demo shard's account over the loopback, played by a scripted client: a character made there
// joins the list beside the one already there (it once replaced it), each keeps its own looks, and
// a deletion takes only the character of its slot.
#include "fixtures/AnimWriters.h"
#include "net/PacketIds.h"
#include "peer/ScriptedPlayer.h"
#include "peer/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class DemoAccountTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_server.ServeLoginSequence(peer::LoginSequenceScript{});
        m_server.ServeWorld();
    }
    bool RunUntil(peer::ScriptedPlayer& player, const std::function<bool()>& done)
    {
        for (int pass = 0; pass < 2000; ++pass) {
            m_server.Poll(1);
            player.Poll(0);
            if (done())
                return true;
        }
        return false;
    }
    // The body of the newest 0x1B the player got, 0 before any.
    static uint16_t BodyEntered(const peer::ScriptedPlayer& player)
    {
        uint16_t body = 0;
        for (const Bytes& p : player.Received())
            if (p[0] == ToByte(PacketId::LoginConfirm) && p.size() >= 11)
                body = static_cast<uint16_t>(p[9] << 8 | p[10]);
        return body;
    }
    // The names of the character list's five slots.
    static std::vector<std::string> Slots(const Bytes& list, size_t first)
    {
        std::vector<std::string> names;
        for (size_t slot = 0; slot < 5; ++slot)
            names.emplace_back(reinterpret_cast<const char*>(&list[first + slot * 60]));
        return names;
    }
    // 0x00: a female character of the name, in the second town.
    static Bytes Creation(const std::string& name)
    {
        Bytes b(104, 0);
        b[0] = ToByte(PacketId::CreateCharacter);
        for (size_t i = 0; i < name.size(); ++i)
            b[10 + i] = static_cast<uint8_t>(name[i]);
        b[70] = 1;
        b[71] = b[72] = b[73] = 30;
        b[91] = 1;
        return b;
    }

    peer::TestServer m_server;
};

TEST_F(DemoAccountTest, ANewCharacterJoinsTheListAndEachKeepsItsLooks)
{
    {
        peer::ScriptedPlayer player;
        ASSERT_TRUE(player.Connect(m_server.GamePort(), 0x01020304));
        player.Send(Creation("Iris Vale"));
        ASSERT_TRUE(RunUntil(player, [&] { return BodyEntered(player) != 0; }));
        EXPECT_EQ(BodyEntered(player), fixtures::kDemoFemaleBody);
    }
    EXPECT_EQ(Slots(m_server.CharacterListPacket(), 4),
              (std::vector<std::string>{"Tester", "Iris Vale", "", "", ""}));

    // Each character plays in its own body again.
    for (const auto& [name, body] : {std::pair{std::string("Tester"), fixtures::kDemoHumanBody},
                                     std::pair{std::string("Iris Vale"), fixtures::kDemoFemaleBody}}) {
        peer::ScriptedPlayer player;
        ASSERT_TRUE(player.Connect(m_server.GamePort(), 0x01020304));
        player.LogIn("account", name);
        ASSERT_TRUE(RunUntil(player, [&] { return BodyEntered(player) != 0; })) << name;
        EXPECT_EQ(BodyEntered(player), body) << name;
        player.Close();
        ASSERT_TRUE(RunUntil(player, [&] { return !m_server.HasClient(peer::Side::Game); }));
    }

    // Deleting the first slot leaves the other, moved up; an empty slot is refused.
    Bytes deletion(39, 0);
    deletion[0] = ToByte(PacketId::DeleteCharacter);
    const Bytes list = m_server.DeleteCharacterAnswer(deletion);
    ASSERT_EQ(list[0], ToByte(PacketId::CharacterListUpdate));
    EXPECT_EQ(Slots(list, 4), (std::vector<std::string>{"Iris Vale", "", "", "", ""}));
    deletion[34] = 3;
    EXPECT_EQ(m_server.DeleteCharacterAnswer(deletion), (Bytes{ToByte(PacketId::DeleteResult), 1}));
}

// The round table once seated every player as "Tester": it seats the character that plays.
TEST_F(DemoAccountTest, TheRoundTableSeatsThePlayerUnderItsCharactersName)
{
    peer::ScriptedPlayer player;
    ASSERT_TRUE(player.Connect(m_server.GamePort(), 0x01020304));
    player.LogIn("account", "Bob");
    ASSERT_TRUE(RunUntil(player, [&] { return BodyEntered(player) != 0; }));
    const uint32_t table = m_server.World().mahjongTable;
    player.Send({ToByte(PacketId::DoubleClick), static_cast<uint8_t>(table >> 24), static_cast<uint8_t>(table >> 16),
                 static_cast<uint8_t>(table >> 8), static_cast<uint8_t>(table)});
    auto seated = [&](const std::string& name) {
        for (const Bytes& p : player.Received())
            if (p[0] == ToByte(PacketId::Mahjong) && std::search(p.begin(), p.end(), name.begin(), name.end()) != p.end())
                return true;
        return false;
    };
    ASSERT_TRUE(RunUntil(player, [&] { return seated("Bob"); }));
    EXPECT_FALSE(seated("Tester"));
}

} // namespace
