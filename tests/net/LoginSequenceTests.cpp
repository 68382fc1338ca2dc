// The client side of the login sequence against the loopback peer, driven through the network
// pump with injected clocks: the test plays the login flow with the builders and the connection
// API, as the login subsystem does.
#include "net/Ciphers.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "peer/TestServer.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
const char kAccount[30] = "account";
const char kPassword[30] = "secret";

std::vector<std::vector<uint8_t>> g_dispatched;

void RecordPacket(uint8_t* packet)
{
    g_dispatched.emplace_back(packet, packet + PacketLength(packet));
}

void HandleRelayForTest(uint8_t* packet)
{
    RecordPacket(packet);
    int32_t cursor = 0;
    uint32_t address = 0, key = 0;
    uint16_t port = 0;
    PacketReadLong(packet, cursor, address);
    PacketReadShort(packet, cursor, port);
    PacketReadLong(packet, cursor, key);
    SetConnectionSeed(key);
    ScheduleGameServerConnect(address, port);
}

void ConnectToGameServerForTest(uint32_t address, uint16_t port)
{
    if (ConnectMainToGameServer(address, port) == GameServerConnectResult::Failed)
        return;
    EnableGameMode(true);
    uint8_t packet[65];
    BuildGameServerLogin(packet, GetConnectionSeed(), kAccount, kPassword);
    SendPacket(packet);
}

int32_t DispatchedCount(uint8_t id)
{
    int32_t n = 0;
    for (const auto& p : g_dispatched)
        n += p[0] == id ? 1 : 0;
    return n;
}

class LoginSequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_dispatched.clear();
        ClearPacketHandlers();
        for (uint8_t id : {0xA8, 0xA9, 0xB9})
            SetPacketHandler(id, RecordPacket);
        SetPacketHandler(0x8C, HandleRelayForTest);
        SetGameServerConnector(ConnectToGameServerForTest);
        SetConnectionSeed(0x0A0B0C0D);
        SetEditServerMode(false);
        platform::SetCalendarSourceForTesting([this] { return m_seconds; });
        platform::SetTickSourceForTesting([this] { return m_ticks; });
        SetConnectionLostObserverForTesting([this](GameConnection*) { ++m_losses; });
        m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    }
    void TearDown() override
    {
        ShutdownConnections();
        ClearPacketHandlers();
        SetGameServerConnector(nullptr);
        SetConnectionLostObserverForTesting(nullptr);
        platform::SetCalendarSourceForTesting(nullptr);
        platform::SetTickSourceForTesting(nullptr);
        SetConnectionSeed(0);
        SetConnectionExpected(false);
        SetWorldEntered(false);
    }

    // Pumps client and server until the condition holds (or about two seconds pass).
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int pass = 0; pass < 2000; ++pass) {
            NetworkPump();
            m_server.Poll(1);
            m_ticks += 50;
            if (done())
                return true;
        }
        return false;
    }

    // Account login, server choice, relay and game-server login up to the character list.
    void LogIn()
    {
        EnsureConnection();
        AddConnectionRecord("Velmora Test", GetMainConnection());
        ASSERT_TRUE(ConnectMainConnection(kLoopback, m_server.LoginPort()));
        SetConnectionExpected(true);
        uint8_t packet[64];
        BuildAccountLogin(packet, kAccount, kPassword, 0);
        SendPacket(packet);
        ASSERT_TRUE(PumpUntil([] { return DispatchedCount(0xA8) == 1; }));
        BuildServerSelect(packet, 0);
        SendPacket(packet);
        ASSERT_TRUE(PumpUntil([] { return DispatchedCount(0xA9) == 1; }));
    }

    peer::TestServer m_server;
    int64_t m_seconds = 1000;
    uint32_t m_ticks = 5000;
    int m_losses = 0;
};

TEST_F(LoginSequenceTest, LoginRelayAndGameServerLoginReachTheCharacterList)
{
    ASSERT_TRUE(m_server.IsListening());
    LogIn();

    // Login connection: the seed, then 0x80 and 0xA0 under the login cipher.
    EXPECT_EQ(m_server.Seed(peer::Side::Login), 0x0A0B0C0Du);
    const auto& login = m_server.Received(peer::Side::Login);
    ASSERT_EQ(login.size(), 2u);
    uint8_t expected[128];
    BuildAccountLogin(expected, kAccount, kPassword, 0);
    EXPECT_EQ(login[0].bytes, std::vector<uint8_t>(expected, expected + 62));
    EXPECT_EQ(login[1].bytes, (std::vector<uint8_t>{0xA0, 0, 0}));

    // The relay key became the seed of the game connection, keyed as a game-server connection.
    EXPECT_EQ(DispatchedCount(0x8C), 1);
    EXPECT_EQ(m_server.Seed(peer::Side::Game), 0x11223344u);
    const auto& game = m_server.Received(peer::Side::Game);
    ASSERT_EQ(game.size(), 1u);
    BuildGameServerLogin(expected, 0x11223344, kAccount, kPassword);
    EXPECT_EQ(game[0].bytes, std::vector<uint8_t>(expected, expected + 65));

    // 0xB9 and 0xA9 arrived masked and coded, each dispatched once with a host-order length.
    ASSERT_EQ(g_dispatched.size(), 4u);
    EXPECT_EQ(g_dispatched[2], m_server.FeaturesPacket());
    std::vector<uint8_t> list = m_server.CharacterListPacket();
    SwapPacketLengthField(list.data());
    EXPECT_EQ(g_dispatched[3], list);
    EXPECT_TRUE(GetMainConnection()->IsGameMode());
    EXPECT_EQ(m_losses, 0);
}

TEST_F(LoginSequenceTest, KeepAliveGoesOutAfterSixtyOneSecondsNotSixty)
{
    SendKeepAlive(); // outside the game: only resets the keep-alive time
    LogIn();
    m_seconds += 60;
    SendKeepAlive();
    for (int pass = 0; pass < 20; ++pass) {
        NetworkPump();
        m_server.Poll(2);
    }
    EXPECT_EQ(m_server.CountReceived(peer::Side::Game, 0x73), 0);

    m_seconds += 1;
    SendKeepAlive();
    SendKeepAlive();
    ASSERT_TRUE(PumpUntil([this] { return m_server.CountReceived(peer::Side::Game, 0x73) > 0; }));
    EXPECT_EQ(m_server.CountReceived(peer::Side::Game, 0x73), 1);
    EXPECT_EQ(m_server.Received(peer::Side::Game).back().bytes, (std::vector<uint8_t>{0x73, 0}));
}

TEST_F(LoginSequenceTest, ALostGameConnectionIsReportedOnce)
{
    LogIn();
    m_server.CloseNow(peer::Side::Game);
    ASSERT_TRUE(PumpUntil([this] { return m_losses > 0; }));
    for (int pass = 0; pass < 50; ++pass)
        NetworkPump();
    EXPECT_EQ(m_losses, 1);
    EXPECT_TRUE(GetConnectionRecords().empty());
    // The lost connection was replaced by a fresh, unconnected main connection.
    ASSERT_NE(GetMainConnection(), nullptr);
    EXPECT_FALSE(IsConnected());
}

TEST_F(LoginSequenceTest, RelayKeepsTheConnectionOnlyForTheSameAddressAndPort)
{
    EnsureConnection();
    ASSERT_TRUE(ConnectMainConnection(kLoopback, m_server.LoginPort()));
    GameConnection* before = GetMainConnection();
    EXPECT_EQ(ConnectMainToGameServer(kLoopback, m_server.LoginPort()), GameServerConnectResult::Kept);
    // The game server on this host listens on a port of its own: the connection moves there.
    EXPECT_EQ(ConnectMainToGameServer(kLoopback, m_server.GamePort()), GameServerConnectResult::Connected);
    EXPECT_EQ(GetMainConnection(), before);
    EXPECT_TRUE(before->HasGameServerKey());
    ASSERT_TRUE(PumpUntil([this] { return m_server.HasSeed(peer::Side::Game); }));
}

TEST_F(LoginSequenceTest, DisconnectSendsTheLogoutNoticeBeforeClosing)
{
    EnsureConnection();
    ASSERT_TRUE(ConnectMainConnection(kLoopback, m_server.LoginPort()));
    uint8_t packet[8];
    BuildLogoutNotice(packet);
    SendPacket(packet);
    Disconnect();
    EXPECT_FALSE(IsConnected());
    ASSERT_TRUE(PumpUntil([this] { return m_server.ClientClosed(peer::Side::Login); }));
    ASSERT_EQ(m_server.Received(peer::Side::Login).size(), 1u);
    EXPECT_EQ(m_server.Received(peer::Side::Login)[0].bytes, (std::vector<uint8_t>{0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(m_losses, 0);
}

} // namespace
