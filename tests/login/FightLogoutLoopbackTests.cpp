// A fight on the demo shard does not outlive the character in it: logged out (or cut off) in the
// middle of a fight, the player logs in again through the screens and reaches the world, while the
// shard's clock runs a second per pass so that its fight updates would come between any two steps.
#include "LoginFixture.h"

#include "net/PacketBuilders.h"

namespace logintest {
namespace {

using peer::Side;

constexpr uint32_t kTrainingDummy = 0x00000303;

class FightLogoutTest : public LoginClientTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        LoginClientTest::SetUp();
        m_server.ServeLoginSequence(peer::LoginSequenceScript{});
        m_server.ServeWorld();
        m_server.SetClock([this] { return m_shardTime += std::chrono::seconds(1); });
    }

    void ReachTheWorld(const std::string& typed)
    {
        const int32_t plays = m_server.CountReceived(Side::Game, ToByte(PacketId::PlayCharacter));
        Type(typed);
        ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
        Type("\r");
        ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->RowCount() == 1; }));
        Type("\r");
        ASSERT_TRUE(RunUntil([this, plays] { return m_server.CountReceived(Side::Game, ToByte(PacketId::PlayCharacter)) == plays + 1; }));
        ASSERT_TRUE(RunUntil([] { return IsInWorld() && IsConnected(); }));
    }

    peer::DemoStatus::Clock::time_point m_shardTime = peer::DemoStatus::Clock::now();
};

TEST_P(FightLogoutTest, AFightEndsWithTheSessionAndTheNextLoginReachesTheWorld)
{
    const bool logOut = GetParam();
    ReachTheWorld("user\r");
    SendPacket(BuildAttackRequest(kTrainingDummy));
    ASSERT_TRUE(RunUntil([this] { return m_server.Status().DummyHits() < 90; }));

    if (logOut) {
        LogOutToLoginScreen();
        ASSERT_TRUE(RunUntil([this] { return m_server.ClientClosed(Side::Game); }));
        ASSERT_TRUE(RunUntil([] { return Login().mainMenu != nullptr && Login().acctLogin != nullptr; }));
    } else {
        // The shard loses the connection: the client shows it lost and goes back to the menu.
        m_server.CloseNow(Side::Game);
        ASSERT_TRUE(RunUntil([] { return !IsConnected(); }));
        LogOutToLoginScreen();
        ASSERT_TRUE(RunUntil([] { return Login().mainMenu != nullptr && Login().acctLogin != nullptr; }));
    }
    EXPECT_FALSE(m_server.Status().Fighting());
    const uint16_t hitsAtLogout = m_server.Status().DummyHits();

    ReachTheWorld("\r");
    for (int i = 0; i < 20; ++i)
        Pass();
    EXPECT_TRUE(IsInWorld());
    EXPECT_TRUE(IsConnected());
    EXPECT_EQ(m_server.Status().DummyHits(), hitsAtLogout);
}

INSTANTIATE_TEST_SUITE_P(LogOutOrCutOff, FightLogoutTest, testing::Bool());

} // namespace
} // namespace logintest
