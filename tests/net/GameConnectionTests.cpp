// The connection list, the network pump and the loss of a connection, on connections that own
// one end of a socket pair (no server, no ciphers). Login's part of a loss (the switch to a
// remaining connection, the message) listens as start-up registers it.
#include "core/Report.h"
#include "login/LoginFlow.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int g_deleted = 0;
std::vector<uint8_t> g_handledIds;

class CountedConnection : public GameConnection {
public:
    ~CountedConnection() override { ++g_deleted; }
};

void RecordId(std::span<const uint8_t> packet)
{
    g_handledIds.push_back(packet[0]);
}

class GameConnectionTest : public testing::Test, public ConnectionObserver {
protected:
    void SetUp() override
    {
        ShutdownConnections(); // also starts the loss count afresh
        g_deleted = 0;
        g_handledIds.clear();
        ClearPacketHandlers();
        SetPacketHandler(PacketId::KeepAlive, RecordId);
        RegisterLoginConnectionObserver();
        AddConnectionObserver(this);
        platform::SetSleepForTesting([this](uint32_t ms) { m_waits.push_back(ms); });
    }
    void TearDown() override
    {
        ShutdownConnections();
        RemoveConnectionObserver(this);
        platform::SetSleepForTesting(nullptr);
        ClearPacketHandlers();
        SetConnectionExpected(false);
        SetInGame(false);
        for (int fd : m_peers)
            ::close(fd);
    }

    // A login-mode connection on one end of a socket pair; the other end is kept for the test.
    CountedConnection* OpenConnection()
    {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        auto* connection = new CountedConnection;
        connection->AdoptHandle(pair[0], false, 0);
        connection->SetNonBlocking();
        m_peers.push_back(pair[1]);
        return connection;
    }

    void OnConnectionLost(GameConnection& lost) override { m_lost.push_back(&lost); }
    void OnConnectionLossReported() override { ++m_reported; }
    void OnNetworkPumped() override { ++m_pumped; }

    std::vector<GameConnection*> m_lost;
    int m_reported = 0;
    int m_pumped = 0;
    std::vector<int> m_peers;
    std::vector<uint32_t> m_waits; // milliseconds, one entry per wait
};

TEST_F(GameConnectionTest, ADroppedRecordIsLostInTheSamePassAndLaterRecordsArePolledInTheNext)
{
    EnsureConnection();
    CountedConnection* dropped = OpenConnection();
    CountedConnection* later = OpenConnection();
    ConnectionRecord* first = AddConnectionRecord("first", dropped);
    AddConnectionRecord("second", later);
    first->drop = 1;
    const uint8_t keepAlive[2] = {0x73, 0x00};
    ASSERT_EQ(::write(m_peers[1], keepAlive, 2), 2);

    NetworkPump();
    EXPECT_EQ(m_lost, (std::vector<GameConnection*>{dropped}));
    ASSERT_EQ(GetConnectionRecords().size(), 1u);
    EXPECT_EQ(GetConnectionRecords().front()->connection, later);
    EXPECT_TRUE(g_handledIds.empty());
    EXPECT_EQ(g_deleted, 0); // deleted at the next pump, never while a handler may use it
    EXPECT_EQ(GetCurrentConnectionRecord(), nullptr);

    NetworkPump();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(g_handledIds, (std::vector<uint8_t>{0x73}));
    EXPECT_EQ(m_lost.size(), 1u);
    EXPECT_EQ(m_pumped, 2); // told after each pass
}

TEST_F(GameConnectionTest, ASocketScheduledTwiceIsDeletedOnceAndAMissingMainIsRecreated)
{
    CountedConnection* main = OpenConnection();
    SetMainConnection(main);
    ScheduleSocketDelete(main);
    ScheduleSocketDelete(main);
    NetworkPump(); // the connection list is empty
    EXPECT_EQ(g_deleted, 1);
    ASSERT_NE(GetMainConnection(), nullptr);
    // A fresh connection of the library's own, not the deleted one (whose address it may reuse).
    EXPECT_EQ(dynamic_cast<CountedConnection*>(GetMainConnection()), nullptr);
    EXPECT_FALSE(IsConnected());
}

TEST_F(GameConnectionTest, SendPacketQueuesTheWireFormOnTheMainConnectionOnly)
{
    const Packet packet = BuildNameRequest(0x1234);
    SendPacket(packet); // no main connection: nothing happens
    EXPECT_EQ(PacketLength(packet.Bytes().data()), 7);

    EnsureConnection();
    SendPacket(packet);
    // Queued with its length field big-endian; the caller's packet stays in host order.
    GameConnection* main = GetMainConnection();
    ASSERT_EQ(main->SendLength(), 7);
    EXPECT_EQ(std::vector<uint8_t>(main->SendBuffer(), main->SendBuffer() + 7), packet.WireBytes());
    EXPECT_EQ(PacketLength(packet.Bytes().data()), 7);

    // A packet its writer refused is not queued.
    SendPacket(Packet());
    EXPECT_EQ(main->SendLength(), 7);
}

TEST_F(GameConnectionTest, LosingTheMainConnectionSwitchesToTheFirstRemainingRecord)
{
    CountedConnection* main = OpenConnection();
    CountedConnection* other = OpenConnection();
    SetMainConnection(main);
    AddConnectionRecord("main", main);
    ConnectionRecord* remaining = AddConnectionRecord("other", other);
    SetConnectionExpected(true);
    ReportMessage("before");

    main->OnConnectionLost("");
    EXPECT_FALSE(main->IsOpen());
    EXPECT_EQ(GetConnectionRecords().size(), 1u);
    EXPECT_EQ(GetConnectionRecords().front(), remaining);
    EXPECT_EQ(GetMainConnection(), other);
    EXPECT_STREQ(LastReportText(), "before"); // no loss shown while another connection remains
    EXPECT_EQ(m_reported, 0);
}

TEST_F(GameConnectionTest, LossIsShownOnlyWhileAConnectionIsExpected)
{
    GameConnection* main = OpenConnection();
    SetMainConnection(main);
    ReportMessage("before");
    main->OnConnectionLost("");
    EXPECT_STREQ(LastReportText(), "before");
    EXPECT_TRUE(IsConnected()); // nothing happens at all
    EXPECT_TRUE(m_waits.empty());
    EXPECT_EQ(m_reported, 0);
    EXPECT_EQ(m_lost.size(), 1u); // yet the observers heard of it

    SetConnectionExpected(true);
    main->OnConnectionLost("");
    EXPECT_STREQ(LastReportText(), "Connection lost");
    EXPECT_EQ(m_reported, 1);
    // The message stays up for a moment before the client goes on.
    EXPECT_EQ(m_waits, std::vector<uint32_t>{76});
}

TEST_F(GameConnectionTest, TheFirstLossReportDisconnectsAndThenEveryThirteenth)
{
    SetConnectionExpected(true);
    GameConnection* main = OpenConnection();
    SetMainConnection(main);
    main->OnConnectionLost("");
    EXPECT_FALSE(IsConnected());

    // Reopened: the next twelve reports keep it, the thirteenth after the first disconnects.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    m_peers.push_back(pair[1]);
    main->AdoptHandle(pair[0], false, 0);
    for (int report = 2; report <= 13; ++report) {
        main->OnConnectionLost("");
        ASSERT_TRUE(IsConnected()) << "report " << report;
    }
    main->OnConnectionLost("");
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(m_waits, std::vector<uint32_t>(14, 76));
}

TEST_F(GameConnectionTest, InGameTheLossReportNeverDisconnects)
{
    SetConnectionExpected(true);
    SetInGame(true);
    GameConnection* main = OpenConnection();
    SetMainConnection(main);
    main->OnConnectionLost("");
    EXPECT_TRUE(IsConnected());
}

} // namespace
