// Walking against the loopback test server: every request goes out as 0x02 over the game
// connection, the server's 0x22 acknowledgements come back through the receive path, and a
// mismatch asks for the position, which the server's 0x21 restores.
#include "WalkTestSupport.h"

#include "net/Ciphers.h"
#include "net/Dispatcher.h"
#include "peer/TestServer.h"

#include <functional>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// The receive handlers the world packets will register; here only what the test needs.
void AcceptMove(std::span<const uint8_t> packet)
{
    if (packet.size() >= 2)
        HandleWalkAck(packet[1]);
}

void RejectMove(std::span<const uint8_t> packet)
{
    if (packet.size() < 8 || ThePlayer == nullptr)
        return;
    int32_t x = packet[2] << 8 | packet[3], y = packet[4] << 8 | packet[5];
    ResyncPlayerPosition(static_cast<int32_t>(ThePlayer->Serial()), x, y, static_cast<int8_t>(packet[7]));
}

class WalkLoopbackTest : public fixtures::WalkWorldTest {
protected:
    void SetUp() override
    {
        WalkWorldTest::SetUp();
        SetSentPacketSink(nullptr);
        m_savedAccept = GetPacketHandler(0x22);
        m_savedReject = GetPacketHandler(0x21);
        SetPacketHandler(PacketId::MoveAccept, AcceptMove);
        SetPacketHandler(PacketId::MoveRejection, RejectMove);
        SetConnectionSeed(0x0A0B0C0D);
        EnsureConnection();
        ASSERT_TRUE(ConnectMainConnection(kLoopback, m_server.LoginPort()));
        ASSERT_EQ(ConnectMainToGameServer(kLoopback, m_server.GamePort()), GameServerConnectResult::Connected);
        EnableGameMode(true);
        ASSERT_TRUE(PumpUntil([this] { return m_server.HasSeed(peer::Side::Game); }));
        SetCurrentConnectionRecord(AddConnectionRecord("loopback", GetMainConnection()));
    }
    void TearDown() override
    {
        SetPacketHandler(PacketId::MoveAccept, m_savedAccept);
        SetPacketHandler(PacketId::MoveRejection, m_savedReject);
        SetConnectionSeed(0);
        WalkWorldTest::TearDown();
    }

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
    int32_t Walks() const { return m_server.CountReceived(peer::Side::Game, 0x02); }
    uint8_t LastSequence() const
    {
        for (auto it = m_server.Received(peer::Side::Game).rbegin(); it != m_server.Received(peer::Side::Game).rend();
             ++it)
            if (it->id == 0x02)
                return it->bytes[2];
        return 0;
    }

    peer::TestServer m_server;
    PacketHandler m_savedAccept = nullptr;
    PacketHandler m_savedReject = nullptr;
};

TEST_F(WalkLoopbackTest, TenAcknowledgedStepsThenARejectionResyncs)
{
    m_player->m_direction = 2;
    for (int32_t i = 0; i < 10; ++i) {
        ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1) << i;
        ASSERT_TRUE(PumpUntil([&] { return Walks() == i + 1; }));
        EXPECT_EQ(LastSequence(), i);
        m_server.Send(peer::Side::Game, std::vector<uint8_t>{0x22, LastSequence(), 0x01});
        ASSERT_TRUE(PumpUntil([] { return GetUnacknowledgedWalkRequests() == 0; }));
        AnimateAll();
    }
    EXPECT_EQ(m_player->m_x, 20);
    EXPECT_EQ(MapCenterX, 20);
    EXPECT_EQ(GetWalkQueueCount(), 0);

    // An acknowledgement of a step never asked for: the client asks for its position once.
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return Walks() == 11; }));
    m_server.Send(peer::Side::Game, std::vector<uint8_t>{0x22, static_cast<uint8_t>(LastSequence() + 5), 0x01});
    ASSERT_TRUE(PumpUntil([this] { return m_server.CountReceived(peer::Side::Game, 0x22) == 1; }));
    EXPECT_TRUE(IsWalkBlocked());
    EXPECT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 0);

    // The server's position (the step refused) puts the player there and walking goes on.
    m_server.Send(peer::Side::Game, std::vector<uint8_t>{0x21, 0, 0, 19, 0, 10, 2, 0});
    ASSERT_TRUE(PumpUntil([] { return !IsWalkBlocked(); }));
    EXPECT_EQ(m_player->m_x, 19);
    EXPECT_EQ(MapCenterX, 19);
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return Walks() == 12; }));
    // Sequences start again from 0 after the position.
    EXPECT_EQ(LastSequence(), 0);
}

} // namespace
