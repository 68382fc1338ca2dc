// Two shards on the loopback: the game master's "." line connects a second shard by name (once),
// the shard menu greys the current shard and a shard still connecting, a switch clears the world
// and asks the other shard to place the player at its saved position, "dis" closes the chosen
// shard's connection, and logging out sends 0x01 on every connection.
#include "LoginFixture.h"

#include "gumps/interaction/Journal.h"
#include "login/LoginScreens.h"
#include "ui/CommandMenu.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <string>

namespace {

using peer::Side;

class ShardLoopbackTest : public logintest::LoginClientTest {
protected:
    void SetUp() override
    {
        LoginClientTest::SetUp();
        peer::LoginSequenceScript second;
        second.serverName = "Velmora Test Two";
        second.characterName = "Second";
        m_second.ServeLoginSequence(second);
        m_second.GiveGameMasterBody(true);
        m_second.ServeWorld();
        m_server.GiveGameMasterBody(true);
        m_server.ServeWorld();
    }

    bool RunBoth(const std::function<bool()>& done, int passes = 800)
    {
        return m_client.RunUntil(done, [this] {
            m_server.Poll(1);
            m_second.Poll(0);
        }, passes);
    }

    void EnterFirstShard()
    {
        peer::LoginSequenceScript script;
        script.secondServerName = "Velmora Test Two";
        script.secondGamePort = m_second.GamePort();
        m_server.ServeLoginSequence(script);
        Type("user\r");
        ASSERT_TRUE(RunBoth([] { return Login().serverList != nullptr; }));
        Type("\r");
        ASSERT_TRUE(RunBoth([] { return Login().loginGump != nullptr; }));
        Type("\r");
        ASSERT_TRUE(RunBoth([] { return IsInWorld() && ThePlayer != nullptr; }));
        ASSERT_EQ(GetConfigSettings().shardName, "Velmora Test");
        ASSERT_EQ(ThePlayer->m_graphic, peer::kGameMasterBody);
    }

    ConnectionRecord* Record(const std::string& name) const
    {
        for (ConnectionRecord* r : GetConnectionRecords())
            if (r->name == name)
                return r;
        return nullptr;
    }

    // The open menu's entries as "text" or "text [grey]".
    static std::vector<std::string> MenuEntries()
    {
        std::vector<std::string> out;
        if (CommandMenuGump* menu = GetOpenCommandMenu())
            for (const CommandMenuItem& item : menu->CurrentItems())
                out.push_back(item.text + (item.greyed ? " [grey]" : ""));
        return out;
    }

    void ConnectSecondShard()
    {
        Type(".con Velmora Test Two\r");
        ASSERT_TRUE(RunBoth([this] { return Record("Velmora Test Two") != nullptr; }));
        ConnectionRecord* second = Record("Velmora Test Two");
        // Still logging in: the menu greys it, and the current shard too.
        SelectShard(kShardMenu);
        EXPECT_EQ(MenuEntries(),
                  (std::vector<std::string>{"Velmora Test [grey]", "Velmora Test Two (connecting) [grey]"}));
        EXPECT_FALSE(ChooseCommandMenuItem(static_cast<int32_t>(second->id)));
        GetOpenCommandMenu()->OnEscapeKey();
        // The same name again, in other letters, connects nothing more.
        Type(".con VELMORA test TWO\r");
        for (int i = 0; i < 5; ++i)
            Pass();
        EXPECT_EQ(GetConnectionRecords().size(), 2u);
        ASSERT_TRUE(RunBoth([second] { return second->connection != nullptr && second->connection->IsLoggedIn(); }));
        // The shard's own first character plays there.
        ASSERT_GE(m_second.CountReceived(Side::Game, 0x5D), 1);
        for (const peer::ClientPacket& p : m_second.Received(Side::Game)) {
            if (p.id == 0x5D) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p.bytes[5])), "Second");
            }
        }
    }

    peer::TestServer m_second;
};

TEST_F(ShardLoopbackTest, SwitchingToTheSecondShardTeleportsThereAndLogoutLeavesBoth)
{
    EnterFirstShard();
    ConnectSecondShard();
    ConnectionRecord* second = Record("Velmora Test Two");
    ASSERT_NE(second, nullptr);
    GameConnection* first = GetMainConnection();
    second->playerX = 1000;
    second->playerY = -20;
    second->playerZ = 5;

    Type(".sw\r");
    ASSERT_TRUE(RunBoth([] { return GetOpenCommandMenu() != nullptr; }));
    EXPECT_EQ(MenuEntries(), (std::vector<std::string>{"Velmora Test [grey]", "Velmora Test Two"}));
    ASSERT_TRUE(ChooseCommandMenuItem(static_cast<int32_t>(second->id)));
    EXPECT_EQ(GetMainConnection(), second->connection);
    EXPECT_EQ(m_client.Backend().Title(), "Velmora Online - " + GetAccountName() + " (Velmora Test Two)");
    // Only the player is left of the first shard's world.
    EXPECT_EQ(FindObjectBySerial(0x40000200), nullptr);
    std::string wanted;
    for (char c : std::string("=tp (1000 -20 5)")) {
        wanted.push_back('\0');
        wanted.push_back(c);
    }
    ASSERT_TRUE(RunBoth([&] {
        for (const peer::ClientPacket& p : m_second.Received(Side::Game))
            if (p.id == 0xAD && std::string(p.bytes.begin(), p.bytes.end()).find(wanted) != std::string::npos)
                return true;
        return false;
    }));
    EXPECT_NE(first, GetMainConnection());
    // The shard acts on the command; it is not said back as speech over the player.
    int32_t passes = 0;
    RunBoth([&] { return ++passes > 50; });
    for (const JournalEntry& line : GetJournal())
        EXPECT_EQ(line.text.find("=tp"), std::string::npos) << line.text;

    // ".dis" offers every shard, none greyed; dismissed it closes nothing.
    Type(".dis\r");
    ASSERT_TRUE(RunBoth([] { return GetOpenCommandMenu() != nullptr; }));
    EXPECT_EQ(MenuEntries(), (std::vector<std::string>{"Velmora Test", "Velmora Test Two"}));
    GetOpenCommandMenu()->OnEscapeKey();

    const int32_t before = m_server.CountReceived(Side::Game, 0x01), beforeSecond = m_second.CountReceived(Side::Game, 0x01);
    LogOutToLoginScreen();
    EXPECT_TRUE(GetConnectionRecords().empty());
    ASSERT_TRUE(RunBoth([&] {
        return m_server.CountReceived(Side::Game, 0x01) == before + 1 &&
               m_second.CountReceived(Side::Game, 0x01) == beforeSecond + 1;
    }));
}

TEST_F(ShardLoopbackTest, DisClosesTheChosenShardsConnection)
{
    EnterFirstShard();
    ConnectSecondShard();
    ConnectionRecord* second = Record("Velmora Test Two");
    ASSERT_NE(second, nullptr);
    Type(".dis\r");
    ASSERT_TRUE(RunBoth([] { return GetOpenCommandMenu() != nullptr; }));
    ASSERT_TRUE(ChooseCommandMenuItem(static_cast<int32_t>(second->id)));
    ASSERT_TRUE(RunBoth([this] { return m_second.ClientClosed(Side::Game); }));
    EXPECT_TRUE(RunBoth([this] { return Record("Velmora Test Two") == nullptr; }));
    // The first shard plays on.
    EXPECT_TRUE(IsInWorld());
    ASSERT_NE(Record("Velmora Test"), nullptr);
    EXPECT_EQ(GetMainConnection(), Record("Velmora Test")->connection);
}

} // namespace
