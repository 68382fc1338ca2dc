// War mode: the request the player sends and the state only the server's answer sets, which the
// windows showing the war flag hear.
#include "net/GameConnection.h"
#include "fixtures/SentPackets.h"
#include "world/Mobile.h"
#include "world/WarMode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Packet = std::vector<uint8_t>;

class WarModeTest : public ::testing::Test, public WarModeObserver {
protected:
    std::vector<Packet> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
    std::vector<bool> told;

    void SetUp() override
    {
        SetSentPacketSink(&m_sentRecorder);
        ResetWarState();
        AddWarModeObserver(this);
    }

    // Tests of other areas share the process: leave the war state as a fresh client has it.
    void TearDown() override
    {
        RemoveWarModeObserver(this);
        ResetWarState();
        SetSentPacketSink(nullptr);
    }

    void OnPlayerWarModeChanged(bool war) override { told.push_back(war); }

    static void ResetWarState()
    {
        ResetWarModeState();
        ApplyPlayerWarFlag(false);
    }
};

TEST_F(WarModeTest, RequestCarriesTheFightingStyleAndWaitsForTheServer)
{
    ToggleWarMode(-1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Packet{0x72, 1, 4, 0, 0}));
    EXPECT_EQ(GetPendingWarRequest(), 1);
    EXPECT_FALSE(GetPlayerWarFlag()); // only the server's answer changes it

    SetPlayerWarMode(1);
    EXPECT_EQ(GetPendingWarRequest(), -1);
    EXPECT_TRUE(GetPlayerWarFlag());

    SetFightingStyleValues({0x105, 2, 3});
    ToggleWarMode(-1);
    EXPECT_EQ(sent.back(), (Packet{0x72, 0, 5, 2, 3}));
    SetPlayerWarMode(1); // an answer other than the request keeps it pending
    EXPECT_EQ(GetPendingWarRequest(), 0);
    ToggleWarMode(7);
    EXPECT_EQ(sent.back()[1], 1);
}

TEST_F(WarModeTest, OnlyTheServersAnswerReachesTheWindows)
{
    ToggleWarMode(1);
    EXPECT_TRUE(told.empty());
    SetPlayerWarMode(1);
    SetPlayerWarMode(0);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

} // namespace
