// The whole client against the demo shard on the loopback: "design" puts the player on the
// foundation's second floor in design mode, the floor markers show and the design is answered
// with command 15; "place" shows the foundation's ghost under the cursor.
#include "fixtures/DemoShardTest.h"
#include "fixtures/HouseWriters.h"

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "house/DesignCommands.h"
#include "house/HouseDesigner.h"
#include "house/HouseToolbar.h"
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

class HouseLoopbackTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        DemoShardTest::TearDown();
        peer::ClearDemoItems();
        TheHouseDesigner().Reset();
    }
    void Snapshot(const char* variable)
    {
        if (const char* shot = std::getenv(variable)) {
            for (int i = 0; i < 5; ++i)
                m_client.Pass([this] { m_server.Poll(1); });
            (void)platform::WriteFramePng(m_client.Backend().Frames().back(), shot);
        }
    }

};

TEST_F(HouseLoopbackTest, SayingDesignEntersDesignModeShowsTheMarkersAndAnswersTheDesign)
{
    EnterDemoWorld();
    ASSERT_NE(FindObjectBySerial(m_server.World().foundation), nullptr);
    SendUnicodeSpeech(u"design", 0);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::EncodedCommand).empty(); }));
    const std::vector<uint8_t> answer = GameReceived(PacketId::EncodedCommand)[0];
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
    // The toolbar is up at (50, 50), moved left so that all of its 640 pixels lie on the 640-pixel
    // screen, with the demo art composed: the cell area's tiles and the walls page's icon in
    // cell 0.
    HouseCustomizationGump* toolbar = TheHouseToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(std::make_pair(toolbar->m_x, toolbar->m_y), std::make_pair(0, 50));
    const uint16_t* pixels = GumpBlockPixels(toolbar->ImageBlock(0));
    ASSERT_NE(pixels, nullptr);
    EXPECT_NE(pixels[40 * HouseCustomizationGump::kWidth + 125], 0);
    EXPECT_NE(toolbar->Cells()[0], 0);
    Snapshot("VELMORA_DESIGN_SNAPSHOT");
}

// A design on the shard's copy: a floor choice moves the player, a board far from any support
// makes the commit refuse, erasing it lets the commit through, and the shard's end of design
// mode answers with command 12 and puts the player outside.
TEST_F(HouseLoopbackTest, AWholeDesignOnTheDemoShard)
{
    EnterDemoWorld();
    SendUnicodeSpeech(u"design", 0);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::EncodedCommand).empty(); }));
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
    for (const auto& p : GameReceived(PacketId::EncodedCommand))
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
