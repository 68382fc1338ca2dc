// The whole client against the demo shard on the loopback: "design" puts the player on the
// foundation's second floor in design mode, the floor markers show and the design is answered
// with command 15; "place" shows the foundation's ghost under the cursor.
#include "fixtures/ClientTestHarness.h"
#include "fixtures/HouseWriters.h"

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "house/DesignCommands.h"
#include "house/HouseDesigner.h"
#include "login/LoginFlow.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "peer/DragAnswers.h"
#include "peer/TestServer.h"
#include "platform/headless/FramePng.h"
#include "ui/SpeechQueue.h"
#include "ui/Targeting.h"
#include "world/HouseDesignState.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/Multis.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

class HouseLoopbackTest : public testing::Test {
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
        peer::ClearDemoItems();
        TheHouseDesigner().Reset();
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
    void Snapshot(const char* variable)
    {
        if (const char* shot = std::getenv(variable)) {
            for (int i = 0; i < 5; ++i)
                m_client.Pass([this] { m_server.Poll(1); });
            (void)platform::WriteFramePng(m_client.Backend().Frames().back(), shot);
        }
    }

    fixtures::ClientHarness m_client;
    peer::TestServer m_server;
};

TEST_F(HouseLoopbackTest, SayingDesignEntersDesignModeShowsTheMarkersAndAnswersTheDesign)
{
    EnterDemoWorld();
    ASSERT_NE(FindObjectBySerial(m_server.World().foundation), nullptr);
    SendUnicodeSpeech(u"design", 0);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(0xD7).empty(); }));
    const std::vector<uint8_t> answer = GameReceived(0xD7)[0];
    ASSERT_EQ(answer.size(), 10u);
    EXPECT_EQ(answer[7] << 8 | answer[8], 15);
    HouseDesigner& designer = TheHouseDesigner();
    EXPECT_EQ(designer.HouseSerial(), m_server.World().foundation);
    EXPECT_TRUE(IsPlayerInDesignHouse());
    EXPECT_EQ(designer.GetDesignFloor(), 2);
    // Floor 2's markers where the landing is not, drawn; floor 3's above the player, out.
    int32_t shown = 0, out = 0;
    designer.ForEachMarker([&](HouseDesignMarker* m) { (m->m_removed ? out : shown) += 1; });
    EXPECT_EQ(shown, 49 - 9);
    EXPECT_EQ(out, 49);
    Snapshot("VELMORA_DESIGN_SNAPSHOT");
}

// A design on the shard's copy: a floor choice moves the player, a board far from any support
// makes the commit refuse, erasing it lets the commit through, and the shard's end of design
// mode answers with command 12 and puts the player outside.
TEST_F(HouseLoopbackTest, AWholeDesignOnTheDemoShard)
{
    EnterDemoWorld();
    SendUnicodeSpeech(u"design", 0);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(0xD7).empty(); }));
    HouseDesigner& designer = TheHouseDesigner();
    Item* house = designer.House();
    ASSERT_NE(house, nullptr);
    ASSERT_NE(designer.Grid(), nullptr);
    std::string message;
    EXPECT_TRUE(designer.Grid()->CheckFloorLegal(1, &message)) << message;

    SelectDesignFloor(2);
    ASSERT_TRUE(RunUntil([] { return ThePlayer->m_z == fixtures::kDemoFoundationZ + 27; }));
    designer.SetDesignTool(0);
    designer.SetSelectedPiece(fixtures::kHouseFloorB);
    PlaceSelectedPieceAt(house, house->m_x + 3, house->m_y + 2);
    ASSERT_NE(house->m_multiComponents->Find(PackXY(3, 2), 27, fixtures::kHouseFloorB), nullptr);
    EXPECT_FALSE(CommitDesign()) << "a board with nothing under it";
    StaticObject* board = house->m_multiComponents->Find(PackXY(3, 2), 27, fixtures::kHouseFloorB)->object;
    designer.SetDesignTool(1);
    EraseComponent(house, board);
    EXPECT_TRUE(CommitDesign());
    ASSERT_TRUE(RunUntil([] { return TheHouseDesigner().Tool() == -1; }));
    ASSERT_TRUE(RunUntil([] { return !IsPlayerInDesignHouse() && ThePlayer->m_z == fixtures::kDemoFoundationZ; }));
    std::vector<int32_t> commands;
    for (const auto& p : GameReceived(0xD7))
        commands.push_back(p[7] << 8 | p[8]);
    EXPECT_EQ(commands, (std::vector<int32_t>{15, 18, 6, 5, 4, 12}));
}

TEST_F(HouseLoopbackTest, SayingPlaceLoadsTheFoundationsGhost)
{
    EnterDemoWorld();
    SendUnicodeSpeech(u"place", 0);
    ASSERT_TRUE(RunUntil([] { return MultiPreview::IsPending(); }));
    EXPECT_EQ(MultiPreview::PieceCount(), static_cast<int32_t>(fixtures::DemoFoundationRecords().size()));
    EXPECT_TRUE(IsTargetCursorUp());
    Snapshot("VELMORA_PLACE_SNAPSHOT");
}

} // namespace
