// The designer's toolbar on the 8 x 8 foundation: which cell a press picks, the pages and their
// arrows, the tools the cells arm, the floor buttons, Escape and the right click that leaves.
#include "house/HouseTestSupport.h"

#include "house/HouseCustomization.h"
#include "house/HouseToolbar.h"
#include "html/Html.h"
#include "services/Help.h"
#include "ui/Controls.h"
#include "ui/GumpManager.h"

#include <fstream>

namespace {

using namespace housetest;
using fixtures::kHouseFloor;
using fixtures::kHouseFloorB;

class HouseToolbarTest : public HouseTest {
protected:
    HouseDesigner& D() { return TheHouseDesigner(); }
    HouseCustomizationGump& Begin()
    {
        D().BeginHouseDesign(kHouseSerial);
        HouseCustomizationGump* toolbar = TheHouseToolbar();
        EXPECT_NE(toolbar, nullptr);
        return *toolbar;
    }
};

TEST_F(HouseToolbarTest, APressPicksTheCellByColumnBoundaryAndRow)
{
    HouseCustomizationGump& t = Begin();
    t.OpenListPage(2);
    struct Case {
        int32_t x, y, cell;
    };
    for (Case c : {Case{132, 36, 0}, {178, 40, 0}, {179, 40, 1}, {507, 40, 7}, {140, 95, 0}, {140, 96, 8},
                   {500, 155, 15}, {131, 40, -1}, {508, 40, -1}, {140, 35, -1}, {140, 156, -1}})
        EXPECT_EQ(t.CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;

    t.ClickCell(179, 40);
    EXPECT_EQ(std::make_pair(D().SelectedPiece(), D().Tool()), std::make_pair(kHouseFloorB, 0));
    t.ClickCell(300, 40); // an empty cell changes nothing
    EXPECT_EQ(D().SelectedPiece(), kHouseFloorB);
    // Doors show one row of 8: the lower half of the area is still the first row.
    t.OpenListPage(3);
    EXPECT_EQ(t.CellAt(140, 120), 0);
}

TEST_F(HouseToolbarTest, CategoryIconsOpenTheirRowsAndBackReturns)
{
    HouseCustomizationGump& t = Begin();
    EXPECT_EQ(t.Page(), 0);
    ASSERT_NE(t.Cells()[0], 0);
    t.ClickCell(140, 40);
    EXPECT_EQ(std::make_tuple(t.Page(), t.Category(), t.BackButton()->m_visible), std::make_tuple(1, 0, 1));
    t.ClickCell(140, 40);
    EXPECT_EQ(std::make_pair(D().SelectedPiece(), D().Tool()), std::make_pair(fixtures::kHouseWall, 2));
    t.Back();
    EXPECT_EQ(std::make_tuple(t.Page(), D().SelectedPiece(), t.BackButton()->m_visible), std::make_tuple(0, -1, 0));

    // The roof row turns roof mode on and shows its height buttons; leaving it turns it off.
    t.OpenListPage(9);
    t.ClickCell(140, 40);
    EXPECT_EQ(std::make_tuple(t.Page(), D().RoofMode(), t.RoofUp()->m_visible), std::make_tuple(8, true, 1));
    t.OpenListPage(2);
    EXPECT_FALSE(D().RoofMode());

    // Stairs: the top row arms the stair-block tool with the block's multi, the lower row a single stair.
    t.OpenListPage(4);
    t.ClickCell(325, 40); // cell 4, the first block
    EXPECT_EQ(std::make_pair(D().SelectedPiece(), D().Tool()), std::make_pair(fixtures::kDemoStairBlockMulti, 3));
    t.ClickCell(466, 100); // cell 15
    EXPECT_EQ(D().Tool(), 4);
    EXPECT_EQ(D().SelectedPiece(), t.Cells()[15]);
}

TEST_F(HouseToolbarTest, ArrowsWrapAroundTheList)
{
    std::vector<int32_t> row = {0, kHouseFloor};
    row.resize(18, 0);
    std::ofstream floors(m_folder.Path() / "floors.txt", std::ios::binary);
    floors << "house catalogue\r\nthree rows\r\n";
    for (int32_t id = 0; id < 3; ++id) {
        row[0] = id;
        for (size_t i = 0; i < row.size(); ++i)
            floors << (i ? "\t" : "") << row[i];
        floors << "\r\n";
    }
    floors.close();
    HouseCustomizationGump& t = Begin();
    t.OpenListPage(2);
    ASSERT_EQ(t.PageCount(), 3);
    EXPECT_EQ(t.NextArrow()->m_visible, 1);
    t.StepPage(-1);
    EXPECT_EQ(t.Position(), 2);
    t.StepPage(1);
    EXPECT_EQ(t.Position(), 0);
    t.StepPage(1);
    t.StepPage(1);
    t.StepPage(1);
    EXPECT_EQ(t.Position(), 0);
}

TEST_F(HouseToolbarTest, FloorButtonsShowThePlayersFloorPressedAndHideTheFourthOnThreeFloors)
{
    StandAt(kHouseX, kHouseY, 27); // floor 2
    HouseCustomizationGump& t = Begin();
    const bool four = D().GetFloorCount() >= 4;
    EXPECT_EQ(t.FloorButton(2, true)->m_artId, 22259);
    EXPECT_EQ(t.FloorButton(2, false)->m_artId, 22226);
    EXPECT_EQ(t.FloorButton(1, true)->m_artId, 22262);
    EXPECT_EQ(t.FloorButton(4, true)->m_visible, four ? 1 : 0);
    EXPECT_EQ(t.FloorButton(3, true)->m_artId, four ? 22256 : 22250);
    EXPECT_EQ(t.ViewButton(3)->m_artId, four ? 22309 : 22300);
    D().CycleFloorView(1);
    RefreshHouseGump();
    EXPECT_EQ(t.ViewButton(1)->m_artId, D().GetFloorView(1) % 2 == 1 ? 22324 : 22321);
}

TEST_F(HouseToolbarTest, EscapeDropsTheSelectionAndARightClickLeavesDesignMode)
{
    HouseCustomizationGump& t = Begin();
    t.OpenListPage(2);
    t.ClickCell(140, 40);
    ASSERT_EQ(D().SelectedPiece(), kHouseFloor);
    CancelHousePlacement();
    EXPECT_EQ(std::make_pair(D().SelectedPiece(), D().Tool()), std::make_pair(-1, 6));
    EXPECT_TRUE(IsHouseCustomizationOpen());

    t.OnRightButtonUp(10, 10);
    EXPECT_EQ(TheHouseToolbar(), nullptr);
    EXPECT_FALSE(IsHouseCustomizationOpen());
    EXPECT_EQ(std::make_pair(D().Tool(), D().HouseSerial()), std::make_pair(-1, 0u));
    EXPECT_EQ(SentCommands(), (std::vector<int32_t>{12}));
}

TEST_F(HouseToolbarTest, RequestsPageShowsTheSixButtonsOnlyThere)
{
    HouseCustomizationGump& t = Begin();
    EXPECT_EQ(t.RequestButton(0)->m_visible, 0);
    t.ShowRequests();
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(t.RequestButton(i)->m_visible, 1);
    t.OpenListPage(0);
    EXPECT_EQ(t.RequestButton(5)->m_visible, 0);
}

TEST_F(HouseToolbarTest, TheStairsPageCaptionsItsRowsAndHelpOpensTheDesignersTopic)
{
    HouseCustomizationGump& t = Begin();
    EXPECT_EQ(t.StairCaption(0)->m_visible, 0);
    t.OpenListPage(4);
    ASSERT_TRUE(t.StairCaption(0)->document);
    EXPECT_EQ(t.StairCaption(0)->m_visible, 1);
    EXPECT_EQ(t.StairCaption(1)->m_y, 111);
    EXPECT_EQ(t.StairCaption(0)->document->runs.front().text, u"Stair blocks");
    t.OpenListPage(2);
    EXPECT_EQ(t.StairCaption(1)->m_visible, 0);

    ResetHelpForTesting();
    t.OnButton(0); // not a command: nothing
    for (Gump* child = t.m_firstChild; child != nullptr; child = child->m_next)
        if (child->m_tooltipTextId == 1061037)
            if (auto* help = GumpCast<ButtonGump>(child); help != nullptr && help->callback != nullptr)
                help->callback(&t);
    ASSERT_NE(GetContextHelpGump(), nullptr);
    EXPECT_EQ(HelpHistory().front().topic, 143);
    ResetHelpForTesting();
}

TEST_F(HouseToolbarTest, ButtonsReachTheDesignCommands)
{
    StandAt(kHouseX, kHouseY, 27);
    HouseCustomizationGump& t = Begin();
    t.FloorButton(3, false)->callback(&t);
    t.ShowRequests();
    for (int32_t i : {0, 2, 3, 5}) // Backup, Restore, Synch, Revert
        t.RequestButton(i)->callback(&t);
    EXPECT_EQ(SentCommands(), (std::vector<int32_t>{18, 2, 3, 14, 26}));

    // The erase toggle arms the erase tool and turning it off returns to no tool.
    t.EraseToggle()->isOn = 1;
    t.OnChildChanged(t.EraseToggle());
    EXPECT_EQ(D().Tool(), 1);
    t.EraseToggle()->isOn = 0;
    t.OnChildChanged(t.EraseToggle());
    EXPECT_EQ(D().Tool(), 6);
}

// With the demo's toolbar art, whose panels leave holes where the tool buttons sit (left and
// right of the cells): a press there must find the button, not fall through to the world.
class HouseToolbarArtTest : public HouseToolbarTest {
protected:
    void WriteTerrain() override
    {
        HouseToolbarTest::WriteTerrain();
        fixtures::WriteGumpArt(m_folder.Path(), fixtures::DemoHouseToolbarGumpArt());
    }
};

TEST_F(HouseToolbarArtTest, APressOnAToolButtonFindsItWhereverTheToolbarArtIsBare)
{
    HouseCustomizationGump& t = Begin();
    Gump* buttons[] = {t.EraseToggle(), t.ViewButton(1), t.FloorButton(1, false), t.FloorButton(1, true)};
    for (Gump* button : buttons) {
        int32_t x = button->m_width / 2, y = button->m_height / 2;
        GumpToScreen(button, x, y);
        EXPECT_EQ(FindGumpAt(x, y, nullptr, 0), button) << button->m_x << "," << button->m_y;
    }
    // Bare toolbar art with no button over it still lets the press through.
    int32_t x = 2, y = HouseCustomizationGump::kHeight - 2;
    GumpToScreen(&t, x, y);
    EXPECT_EQ(FindGumpAt(x, y, nullptr, 0), nullptr);
}

TEST(OpaqueBoundsTest, BoxOfTheNonzeroPixelsOrTheWholeImage)
{
    const uint16_t some[12] = {0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 7, 0};
    int32_t box[4];
    OpaqueBounds(some, 4, 3, box);
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{1, 1, 2, 2}));
    const uint16_t none[6] = {};
    OpaqueBounds(none, 3, 2, box);
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{0, 0, 2, 1}));
}

} // namespace
