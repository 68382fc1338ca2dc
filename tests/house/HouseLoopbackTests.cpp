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
#include "graphics/BackBuffer.h"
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
#include "ui/Controls.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "ui/Targeting.h"
#include "world/HouseDesignState.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/Multis.h"
#include "world/Picking.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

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

// The erase tool through the window: a floor piece chosen as its toolbar cell chooses it and
// placed with a click on its tile, the toolbar's erase button, the pointer resting on the piece
// (it shows the erase highlight) and a left click there. The second board goes with command 5
// carrying its graphic and offsets; the default floor tile, first on the floors page, shows the
// same highlight but stays and nothing is sent.
struct EraseClickCase {
    int32_t graphic;
    bool erased;
};

class HouseEraseClickTest : public HouseLoopbackTest, public testing::WithParamInterface<EraseClickCase> {};

TEST_P(HouseEraseClickTest, AClickWithTheEraseToolOnAPlacedFloorPiece)
{
    const EraseClickCase c = GetParam();
    m_client.Backend().SetHasPointingDevice(true);
    EnterDemoWorld();
    // The test took the world's arrival in place of the login flow: entering the world as the
    // flow does shows the world view (which takes the clicks) and closes the login screens.
    EnterWorld();
    SendUnicodeSpeech(u"design", 0);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::EncodedCommand).empty(); }));
    HouseDesigner& designer = TheHouseDesigner();
    Item* house = designer.House();
    ASSERT_NE(house, nullptr);
    SelectDesignFloor(2);
    ASSERT_TRUE(RunUntil([] { return ThePlayer->m_z == fixtures::kDemoFoundationZ + 27; }));
    auto click = [this](int32_t x, int32_t y) {
        m_client.Backend().SetCursorPosition(x, y);
        for (int i = 0; i < 3; ++i)
            Pass();
        m_client.Backend().PostMessage({platform::MessageType::LeftButtonDown, 0, 0, x, y});
        m_client.Backend().PostMessage({platform::MessageType::LeftButtonUp, 0, 0, x, y});
    };
    // The house's components are rebuilt after a change: the piece is looked up when needed.
    auto findPiece = [house, c]() -> StaticObject* {
        MultiComponentNode* node = house->m_multiComponents->Find(PackXY(3, 2), 27, c.graphic);
        return node != nullptr ? node->object : nullptr;
    };
    ASSERT_EQ(findPiece(), nullptr);

    designer.SetSelectedPiece(c.graphic);
    designer.SetDesignTool(0);
    RefreshToolPreview();
    std::optional<std::pair<int32_t, int32_t>> tile;
    for (int32_t y = 0; y < GetGameAreaHeight() && !tile; y += 2)
        for (int32_t x = 0; x < GetGameAreaWidth() && !tile; x += 2) {
            WorldObject* land = PickLandTileAt(x, y + designer.GetDesignViewOffset());
            if (land != nullptr && land->m_x == house->m_x + 3 && land->m_y == house->m_y + 2 &&
                !WindowStandsAt(x, y, nullptr))
                tile = std::pair{x, y};
        }
    ASSERT_TRUE(tile.has_value());
    click(tile->first, tile->second);
    ASSERT_TRUE(RunUntil([&] { return findPiece() != nullptr; }, 20));

    HouseCustomizationGump* toolbar = TheHouseToolbar();
    ASSERT_NE(toolbar, nullptr);
    click(toolbar->m_x + toolbar->EraseToggle()->m_x + 5, toolbar->m_y + toolbar->EraseToggle()->m_y + 5);
    ASSERT_TRUE(RunUntil([&] { return designer.Tool() == 1 && IsTargetCursorUp(); }, 20));

    StaticObject* piece = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        piece = findPiece();
        return piece != nullptr && piece->m_screenRect.right > piece->m_screenRect.left;
    }));
    std::optional<std::pair<int32_t, int32_t>> point;
    const WorldRect r = piece->m_screenRect;
    int32_t viewX = 0, viewY = 0;
    GumpToScreen(GetMapGump(), viewX, viewY);
    for (int32_t y = r.top; y < r.bottom && !point; ++y)
        for (int32_t x = r.left; x < r.right && !point; ++x) {
            const int32_t vx = x - ViewOffset.x, vy = y - ViewOffset.y;
            if (vx >= 0 && vy >= 0 && PickObjectAt(vx, vy, true) == piece &&
                !WindowStandsAt(viewX + vx, viewY + vy, nullptr))
                point = std::pair{viewX + vx, viewY + vy};
        }
    ASSERT_TRUE(point.has_value());
    const size_t sent = GameReceived(PacketId::EncodedCommand).size();
    const int32_t px = piece->m_x, py = piece->m_y, pz = piece->m_z;
    click(point->first, point->second);
    EXPECT_GE(designer.HighlightHue(c.graphic, px, py, pz), 0) << "the piece under the pointer shows the highlight";
    if (!c.erased) {
        for (int i = 0; i < 20; ++i)
            Pass();
        EXPECT_EQ(GameReceived(PacketId::EncodedCommand).size(), sent);
        EXPECT_NE(findPiece(), nullptr);
        return;
    }
    ASSERT_TRUE(RunUntil([&] { return GameReceived(PacketId::EncodedCommand).size() > sent; }, 40))
        << "the click sent nothing";
    const std::vector<uint8_t> erase = GameReceived(PacketId::EncodedCommand)[sent];
    ASSERT_EQ(erase.size(), 9u + 5 * 4 + 1);
    EXPECT_EQ(erase[7] << 8 | erase[8], 5);
    auto value = [&erase](size_t i) {
        const size_t at = 10 + 5 * i;
        return static_cast<int32_t>(erase[at] << 24 | erase[at + 1] << 16 | erase[at + 2] << 8 | erase[at + 3]);
    };
    EXPECT_EQ(std::vector<int32_t>({value(0), value(1), value(2), value(3)}),
              std::vector<int32_t>({c.graphic, 3, 2, 27}));
    EXPECT_EQ(findPiece(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pieces, HouseEraseClickTest,
                         testing::Values(EraseClickCase{fixtures::kHouseFloorB, true},
                                         EraseClickCase{HouseDesigner::kDefaultFloorTile, false}));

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
