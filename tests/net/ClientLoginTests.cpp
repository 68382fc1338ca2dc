// The whole client against the loopback peer: the real start-up, then the real main loop run
// headless pass by pass (messages, network pump, frame pacing and the game tick) on injected
// clocks. The login screens are not built, so the test plays the login flow's part with the
// builders, the connection API and handlers of its own, as the login subsystem does.
#include "fixtures/ClientTestHarness.h"

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "login/LoginFlow.h"
#include "net/Ciphers.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "net/Socket.h"
#include "peer/TestServer.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kPassLimit = 2000;
const char kAccount[30] = "account";
const char kPassword[30] = "secret";

std::vector<std::vector<uint8_t>> g_dispatched;

void RecordPacket(std::span<const uint8_t> packet)
{
    g_dispatched.emplace_back(packet.begin(), packet.end());
}

// The relay handler's network part: the key seeds the next connection, which the pump opens.
void HandleRelayForTest(std::span<const uint8_t> packet)
{
    RecordPacket(packet);
    HandleRelay(packet);
}

void ConnectToGameServerForTest(uint32_t address, uint16_t port)
{
    if (ConnectMainToGameServer(address, port) == GameServerConnectResult::Failed)
        return;
    EnableGameMode(true);
    SendPacket(BuildGameServerLogin(GetConnectionSeed(), kAccount, kPassword));
}
class ConnectorForTest final : public GameServerConnector {
public:
    void Connect(uint32_t address, uint16_t port) override { ConnectToGameServerForTest(address, port); }
};
ConnectorForTest g_connector;

int32_t DispatchedCount(PacketId id)
{
    return static_cast<int32_t>(
        std::count_if(g_dispatched.begin(), g_dispatched.end(), [id](const auto& p) { return p[0] == ToByte(id); }));
}

class ClientLoginTest : public testing::Test, public ConnectionObserver {
protected:
    void SetUp() override
    {
        g_dispatched.clear();
        m_client.InstallDemoData();
        // The calendar moves only when the test moves it; the millisecond clocks move every pass.
        platform::SetCalendarSourceForTesting([this] { return m_seconds; });
        ASSERT_EQ(RunStartup(), std::nullopt);
        ASSERT_NE(GetMainConnection(), nullptr);

        ClearPacketHandlers();
        for (PacketId id : {PacketId::ServerList, PacketId::CharacterList, PacketId::Features})
            SetPacketHandler(id, RecordPacket);
        SetPacketHandler(PacketId::Relay, HandleRelayForTest);
        SetGameServerConnector(&g_connector);
        SetConnectionSeed(0x0A0B0C0D);
        SetEditServerMode(false);
        AddConnectionObserver(this);
        m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    }

    void TearDown() override
    {
        RunShutdown(0);
        ClearPacketHandlers();
        RegisterLoginConnectionObserver(); // what start-up installs
        RemoveConnectionObserver(this);
        SetConnectionSeed(0);
        SetConnectionExpected(false);
        SetInWorld(false);
    }

    // One main-loop pass one frame interval later (so each pass runs one tick, and every second
    // tick its 76 ms group), then the server's turn.
    void Pass() { m_client.Pass([this] { m_server.Poll(1); }); }

    bool RunUntil(const std::function<bool()>& done)
    {
        return m_client.RunUntil(done, [this] { m_server.Poll(1); }, kPassLimit);
    }

    int32_t KeepAliveSteps() const
    {
        return static_cast<int32_t>(std::count(m_client.trace.begin(), m_client.trace.end(), "SendKeepAlive"));
    }

    // Runs passes until the tick's 76 ms group (with the keep-alive) has run `ticks` more times.
    void RunKeepAliveTicks(int32_t ticks)
    {
        const int32_t target = KeepAliveSteps() + ticks;
        ASSERT_TRUE(RunUntil([&] { return KeepAliveSteps() >= target; }));
        // The pass after the tick flushes whatever it queued.
        Pass();
    }

    int32_t KeepAlivesReceived() const { return m_server.CountReceived(peer::Side::Game, 0x73); }

    // Account login, server choice, relay and game-server login up to the character list.
    void LogIn()
    {
        AddConnectionRecord("Velmora Test", GetMainConnection());
        ASSERT_TRUE(ConnectMainConnection(kLoopback, m_server.LoginPort()));
        SetConnectionExpected(true);
        SendPacket(BuildAccountLogin(kAccount, kPassword, 0));
        ASSERT_TRUE(RunUntil([] { return DispatchedCount(PacketId::ServerList) == 1; }));
        SendPacket(BuildServerSelect(0));
        ASSERT_TRUE(RunUntil([] { return DispatchedCount(PacketId::CharacterList) == 1; }));
    }

    fixtures::ClientHarness m_client;
    peer::TestServer m_server;
    int64_t m_seconds = 1000;
    void OnConnectionLost(GameConnection&) override { ++m_losses; }

    int m_losses = 0;
};

TEST_F(ClientLoginTest, LoginRelayAndGameServerLoginReachTheCharacterListThroughTheMainLoop)
{
    ASSERT_TRUE(m_server.IsListening());
    LogIn();
    EXPECT_GT(DrawnFrameCount(), 0u);

    // Login connection: the seed, then 0x80 and 0xA0 under the login cipher.
    EXPECT_EQ(m_server.Seed(peer::Side::Login), 0x0A0B0C0Du);
    const auto& login = m_server.Received(peer::Side::Login);
    ASSERT_EQ(login.size(), 2u);
    EXPECT_EQ(login[0].bytes, BuildAccountLogin(kAccount, kPassword, 0).WireBytes());
    EXPECT_EQ(login[0].bytes.size(), 62u);
    EXPECT_EQ(login[1].bytes, (std::vector<uint8_t>{0xA0, 0, 0}));

    // The relay key became the seed of the game connection; 0x91 arrived under the stream cipher.
    EXPECT_EQ(m_server.Seed(peer::Side::Game), 0x11223344u);
    const auto& game = m_server.Received(peer::Side::Game);
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(game[0].bytes, BuildGameServerLogin(0x11223344, kAccount, kPassword).WireBytes());
    EXPECT_EQ(game[0].bytes.size(), 65u);

    // Every answer dispatched once, in order; 0xB9 and 0xA9 decoded with a host-order length.
    ASSERT_EQ(g_dispatched.size(), 4u);
    EXPECT_EQ(g_dispatched[0][0], ToByte(PacketId::ServerList));
    EXPECT_EQ(g_dispatched[1][0], ToByte(PacketId::Relay));
    EXPECT_EQ(g_dispatched[2], m_server.FeaturesPacket());
    std::vector<uint8_t> list = m_server.CharacterListPacket();
    SwapPacketLengthField(list.data());
    EXPECT_EQ(g_dispatched[3], list);
    EXPECT_TRUE(GetMainConnection()->IsGameMode());
    EXPECT_TRUE(GetMainConnection()->HasGameServerKey());
    EXPECT_EQ(m_losses, 0);
}

TEST_F(ClientLoginTest, KeepAliveGoesOutOnTheTickAtSixtyOneSecondsNotSixty)
{
    LogIn();
    RunKeepAliveTicks(2);
    EXPECT_EQ(KeepAlivesReceived(), 0); // entering the game mode sends none at once

    m_seconds += 60;
    RunKeepAliveTicks(1);
    EXPECT_EQ(KeepAlivesReceived(), 0);

    m_seconds += 1;
    // Between ticks the keep-alive still sees the second the last tick took.
    SendKeepAlive();
    EXPECT_FALSE(GetMainConnection()->HasPendingSend());
    ASSERT_TRUE(RunUntil([this] { return KeepAlivesReceived() > 0; }));
    RunKeepAliveTicks(3);
    EXPECT_EQ(KeepAlivesReceived(), 1);
    EXPECT_EQ(m_server.Received(peer::Side::Game).back().bytes, (std::vector<uint8_t>{0x73, 0}));
    EXPECT_EQ(m_losses, 0);
}

TEST_F(ClientLoginTest, ALostGameConnectionIsReportedOnce)
{
    LogIn();
    m_server.CloseNow(peer::Side::Game);
    ASSERT_TRUE(RunUntil([this] { return m_losses > 0; }));
    for (int pass = 0; pass < 50; ++pass)
        Pass();
    EXPECT_EQ(m_losses, 1);
    EXPECT_TRUE(GetConnectionRecords().empty());
    // The lost connection was replaced by a fresh, unconnected main connection.
    ASSERT_NE(GetMainConnection(), nullptr);
    EXPECT_FALSE(IsConnected());
}

} // namespace
