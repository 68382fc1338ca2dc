// The connection API against the loopback peer, driven through the bare network pump: moving a
// connection to the game server and the logout notice before a close. The whole login through
// the main loop is in ClientLoginTests.cpp.
#include "net/Ciphers.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "peer/TestServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

class GameConnectionLoopbackTest : public testing::Test, public ConnectionObserver {
protected:
    void SetUp() override
    {
        SetConnectionSeed(0x0A0B0C0D);
        SetEditServerMode(false);
        AddConnectionObserver(this);
    }
    void TearDown() override
    {
        ShutdownConnections();
        RemoveConnectionObserver(this);
        SetConnectionSeed(0);
    }

    // Pumps client and server until the condition holds (or about two seconds pass).
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int pass = 0; pass < 2000; ++pass) {
            NetworkPump();
            m_server.Poll(1);
            if (done())
                return true;
        }
        return false;
    }

    peer::TestServer m_server;
    void OnConnectionLost(GameConnection&) override { ++m_losses; }

    int m_losses = 0;
};

TEST_F(GameConnectionLoopbackTest, RelayKeepsTheConnectionOnlyForTheSameAddressAndPort)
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

TEST_F(GameConnectionLoopbackTest, DisconnectSendsTheLogoutNoticeBeforeClosing)
{
    EnsureConnection();
    ASSERT_TRUE(ConnectMainConnection(kLoopback, m_server.LoginPort()));
    SendPacket(BuildLogoutNotice());
    Disconnect();
    EXPECT_FALSE(IsConnected());
    ASSERT_TRUE(PumpUntil([this] { return m_server.ClientClosed(peer::Side::Login); }));
    ASSERT_EQ(m_server.Received(peer::Side::Login).size(), 1u);
    EXPECT_EQ(m_server.Received(peer::Side::Login)[0].bytes, (std::vector<uint8_t>{0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(m_losses, 0);
}

} // namespace
