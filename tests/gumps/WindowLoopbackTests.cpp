// The whole client against the demo shard on the loopback: the quest arrow toward a house after
// entering the world and the clicks that move and hide it (0xBF 7, 0xBA), the word "radar"
// opening the large radar (0x24), the fighting style sent and echoed (0x72), and the dye tub's
// picker whose OK answers 0x95 and dyes the shirt.
#include "fixtures/ClientTestHarness.h"

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/FightingStyleGump.h"
#include "gumps/character/HueGump.h"
#include "gumps/character/PointerGump.h"
#include "gumps/character/RadarGump.h"
#include "login/LoginFlow.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "peer/DragAnswers.h"
#include "peer/TestServer.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "ui/Targeting.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WarMode.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
const char kAccount[30] = "account";
const char kPassword[30] = "secret";
std::vector<uint8_t> g_dispatched;

void RecordPacket(std::span<const uint8_t> packet) { g_dispatched.push_back(packet[0]); }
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
bool Dispatched(uint8_t id) { return std::count(g_dispatched.begin(), g_dispatched.end(), id) > 0; }

class WindowLoopbackTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_dispatched.clear();
        m_client.InstallDemoData();
        ASSERT_EQ(RunStartup(), std::nullopt);
        for (PacketId id : {PacketId::ServerList, PacketId::CharacterList, PacketId::Features, PacketId::LoginComplete})
            SetPacketHandler(id, RecordPacket);
        SetPacketHandler(PacketId::Relay, HandleRelayForTest);
        SetGameServerConnector(ConnectToGameServerForTest);
        SetConnectionSeed(0x0A0B0C0D);
        SetEditServerMode(false);
        m_server.ServeLoginSequence(peer::LoginSequenceScript{});
        m_server.ServeWorld();
    }
    void TearDown() override
    {
        RunShutdown(0);
        ClearPacketHandlers();
        SetGameServerConnector(ConnectToGameServer);
        SetConnectionSeed(0);
        SetConnectionExpected(false);
        SetInGame(false);
        SetInWorld(false);
        SetLoginConfirmed(false);
        ResetTargetingState();
        ResetWarModeState();
        peer::ClearDemoItems();
    }
    bool RunUntil(const std::function<bool()>& done)
    {
        return m_client.RunUntil(done, [this] { m_server.Poll(1); }, 2000);
    }
    void EnterDemoWorld()
    {
        AddConnectionRecord("Velmora Test", GetMainConnection());
        SetShardName("Velmora Test");
        SetCharacterName("Tester");
        ASSERT_TRUE(ConnectMainConnection(kLoopback, m_server.LoginPort()));
        SetConnectionExpected(true);
        SendPacket(BuildAccountLogin(kAccount, kPassword, 0));
        ASSERT_TRUE(RunUntil([] { return Dispatched(0xA8); }));
        SendPacket(BuildServerSelect(0));
        ASSERT_TRUE(RunUntil([] { return Dispatched(0xA9); }));
        const std::array<uint8_t, 30> block{};
        SendPacket(BuildPlayCharacter("Tester", block, 0));
        ASSERT_TRUE(RunUntil([] { return Dispatched(0x55); }));
    }
    std::vector<std::vector<uint8_t>> GameReceived(uint8_t id) const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const peer::ClientPacket& p : m_server.Received(peer::Side::Game))
            if (p.id == id)
                out.push_back(p.bytes);
        return out;
    }

    fixtures::ClientHarness m_client;
    peer::TestServer m_server;
};

TEST_F(WindowLoopbackTest, ArrowRadarFightingStyleAndDyeTub)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    ASSERT_GE(world.pointerTargets.size(), 2u);

    // The arrow points at the first house; a left click moves it to the next, a right click hides it.
    ASSERT_TRUE(RunUntil([] { return GetPointerGump() != nullptr; }));
    PointerGump* arrow = GetPointerGump();
    EXPECT_EQ(arrow->m_visible, 1);
    EXPECT_EQ(arrow->m_targetX, world.pointerTargets[0].first);
    arrow->OnLeftButtonUp(1, 1);
    ASSERT_TRUE(RunUntil([&] { return arrow->m_targetX == world.pointerTargets[1].first; }));
    EXPECT_EQ(arrow->m_targetY, world.pointerTargets[1].second);
    arrow->OnRightButtonUp(1, 1);
    ASSERT_TRUE(RunUntil([&] { return arrow->m_visible == 0; }));

    // "radar" opens the large radar.
    SendUnicodeSpeech(u"radar", 0);
    ASSERT_TRUE(RunUntil([] { return GetRadarGump() != nullptr; }));
    EXPECT_EQ(GetRadarGump()->m_artId, 5011);

    // The default desktop brings the fighting-style window, minimised (the login's own handler of
    // 0x55, which restores it, is replaced here); its choice goes out as 0x72 and the shard's echo
    // stores it.
    RestoreDesktop();
    FightingStyleGump* style = GetFightingStyleGump();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->m_minimised, 1);
    style->m_modeOne->OnLeftButtonDown(1, 1);
    style->m_modeOne->OnLeftButtonUp(1, 1);
    style->Apply();
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(0x72).empty(); }));
    EXPECT_EQ(GameReceived(0x72)[0], (std::vector<uint8_t>{0x72, 0x00, 0x01, 0x00, 0x00}));
    SetFightingStyleValues({4, 0, 0});
    ASSERT_TRUE(RunUntil([] { return GetFightingStyleValues()[0] == 1; }));

    // The dye tub: its picker's OK answers 0x95 with the chosen hue, which dyes the shirt.
    Item* tub = FindObjectBySerial(world.dyeTub);
    ASSERT_NE(tub, nullptr);
    UseObject(tub);
    ASSERT_TRUE(RunUntil([] { return FindTopGumpOfKind(GumpKind::Hue) != nullptr; }));
    auto* picker = GumpCast<HueGump>(FindTopGumpOfKind(GumpKind::Hue));
    picker->OnLeftButtonDown(34 + 8 * 4, 34 + 8);
    picker->OnLeftButtonUp(34 + 8 * 4, 34 + 8);
    const uint16_t hue = picker->m_hue;
    EXPECT_EQ(hue, 100 + 20 + 1 + 2);
    delete picker; // as its OK button does
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(0x95).empty(); }));
    const std::vector<uint8_t> reply = GameReceived(0x95)[0];
    EXPECT_EQ(reply, (std::vector<uint8_t>{0x95, 0x40, 0x00, 0x02, 0x20, 0x00, 0x01, static_cast<uint8_t>(hue >> 8),
                                           static_cast<uint8_t>(hue)}));
    const uint32_t shirt = world.playerEquipment[0].serial;
    ASSERT_TRUE(RunUntil([shirt, hue] {
        Item* item = FindObjectBySerial(shirt);
        return item != nullptr && item->m_hue == hue;
    }));
}

} // namespace
