// The designer's model on the 8 x 8 foundation: floors, limits, views, components, markers,
// hiding and the design's life from the server's begin to its end.
#include "house/HouseTestSupport.h"

#include "core/Memory.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/Hues.h"
#include "house/HouseCustomization.h"
#include "world/HouseDesignState.h"
#include "world/SceneGrid.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <tuple>

namespace {

using namespace housetest;
using fixtures::kHouseFloor;
using fixtures::kHouseFloorB;
using fixtures::kHouseWall;

// Tests drive the one shared designer on the house the base fixture places, with offsets from that
// house's tile. Where markers or hiding matter, the player has to stand at the right height before
// Begin, since what is hidden follows from it.
class HouseDesignerTest : public HouseTest {
protected:
    HouseDesigner& D() { return TheHouseDesigner(); }
    void Begin()
    {
        D().BeginHouseDesign(kHouseSerial);
        ASSERT_EQ(D().Tool(), 6);
    }
    // The record holds a 16-bit graphic and 16-bit offsets, hence the casts. dz counts from the
    // house's base: 7 is the level of floor 1, 27 that of floor 2.
    void Add(int32_t graphic, int32_t dx, int32_t dy, int32_t dz)
    {
        D().AddDesignComponent(kHouseSerial, {static_cast<uint16_t>(graphic), 0, static_cast<int16_t>(dx),
                                              static_cast<int16_t>(dy), static_cast<int16_t>(dz)});
    }
};

TEST_F(HouseDesignerTest, FloorsFollowThePlayersHeightAboveTheBase)
{
    Begin();
    // Floors start at 7 above the base and are 20 high: 7 to 26, 27 to 46, 47 to 66, and from 67
    // on floor 4. Below 7 is floor 0.
    for (auto [z, floor] : {std::pair{6, 0}, {7, 1}, {26, 1}, {27, 2}, {66, 3}, {67, 4}, {90, 4}}) {
        StandAt(kHouseX, kHouseY, z);
        EXPECT_EQ(D().GetDesignFloor(), floor) << "z " << z;
    }
    int32_t low = -1, high = -1;
    D().GetFloorZRange(low, high, 0);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0, 6));
    // Floor 3 starts at 7 + 2 * 20 = 47 and ends one below floor 4.
    D().GetFloorZRange(low, high, 3);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(47, 66));
    // Height 30 would be floor 2 inside the house; 20 tiles to the east it counts for nothing.
    StandAt(kHouseX + 20, kHouseY, 30);
    EXPECT_FALSE(D().IsPlayerInDesignHouse());
    EXPECT_EQ(D().GetDesignFloor(), 0) << "outside the house";

    // Without the house the base stays unknown: every window is 0..0.
    m_house->Release();
    // The tool is put down and taken up again with the house already gone; floor 3, 47 to 66
    // before, then has no window.
    D().SetDesignTool(-1);
    D().SetDesignTool(6);
    D().GetFloorZRange(low, high, 3);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0, 0));
}

TEST_F(HouseDesignerTest, FloorsAndLimitsFromTheFootprint)
{
    // In these rows the fixture limit is a twentieth of the component limit, rounded down: 302
    // gives 15, 1802 gives 90 and 1043 gives 52.
    struct Case {
        int32_t multi;
        int32_t floors, components, fixtures;
    } cases[] = {{fixtures::kDemoFoundationMulti, 3, 302, 15}, {kWideMulti, 4, 1802, 90}, {kOddMulti, 4, 1043, 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multi);
        // Adding the multi's number gives each house its own serial. The player has to stand there
        // before the design begins, because the house the player is in is the one designed.
        Item* house = PlaceHouse(0x40000800 + c.multi, c.multi, 1100, 1100);
        StandAt(1100, 1100, 0);
        D().BeginHouseDesign(house->Serial());
        EXPECT_EQ(std::make_tuple(D().GetFloorCount(), D().GetMaxComponents(), D().GetMaxFixtures()),
                  std::make_tuple(c.floors, c.components, c.fixtures));
        // Ends this design so that the next round starts on its own house, and so that the last
        // check finds none.
        D().EndHouseDesign();
    }
    EXPECT_EQ(D().GetMaxComponents(), 0) << "no design house, no bounds";
}

TEST_F(HouseDesignerTest, ViewsSetTheDrawStylesOfAFloorsTallAndFlatPieces)
{
    Begin();
    Add(kHouseWall, 1, 1, 7);
    Add(kHouseFloor, 1, 2, 7);
    Add(kHouseWall, 1, 1, 27);
    StaticObject* tall = ComponentAt(kHouseWall, 1, 1, 7);
    StaticObject* flat = ComponentAt(kHouseFloor, 1, 2, 7);
    StaticObject* above = ComponentAt(kHouseWall, 1, 1, 27);
    ASSERT_TRUE(tall && flat && above);
    // Indexed by view, as tall style and flat style. Views 1 and 2 change the tall pieces, 3 and 4
    // the flat ones, 5 and 6 both; the odd views give 8, the even ones 4, and view 0 gives the
    // normal look.
    const std::pair<int, int> styles[7] = {{0, 0}, {8, 0}, {4, 0}, {0, 8}, {0, 4}, {8, 8}, {4, 4}};
    for (int32_t view = 0; view <= 6; ++view) {
        // The last argument limits the view to the floor named. Each pass replaces the style of
        // the one before, so tall goes from 8 to 4 between views 1 and 2.
        D().ApplyFloorView(1, view, false);
        EXPECT_EQ((std::pair<int, int>(tall->m_drawStyle, flat->m_drawStyle)), styles[view]) << "view " << view;
        EXPECT_EQ(above->m_drawStyle, 0) << "floor 2 keeps its look";
    }
    D().ApplyFloorView(0, 6, true);
    EXPECT_EQ(above->m_drawStyle, 4) << "all: every component";
    D().ApplyFloorView(0, 0, true);

    D().SetFloorView(2, 6);
    // 6 is the last view, so the next step wraps to 0.
    D().CycleFloorView(2);
    EXPECT_EQ(D().GetFloorView(2), 0);
    // 0 and 5 are no floors: cycling them must leave the views of floors 1 to 4 as they are.
    D().CycleFloorView(0);
    D().CycleFloorView(5);
    EXPECT_EQ(std::make_tuple(D().GetFloorView(1), D().GetFloorView(2), D().GetFloorView(3), D().GetFloorView(4)),
              std::make_tuple(0, 0, 0, 0));
}

TEST_F(HouseDesignerTest, ALowRoofAtBasePlus21BelongsToTheFloorAbove)
{
    Begin();
    // Both pieces are at the same height, inside floor 1's window of 7 to 26; what sets them apart
    // is the graphic.
    Add(fixtures::kHouseLowRoof, 2, 2, 21);
    Add(fixtures::kHouseRoof, 3, 2, 21);
    StaticObject* low = ComponentAt(fixtures::kHouseLowRoof, 2, 2, 21);
    StaticObject* roof = ComponentAt(fixtures::kHouseRoof, 3, 2, 21);
    ASSERT_TRUE(low && roof);
    // View 2 gives tall pieces style 4, so the style shows which of the two the designer counts to
    // floor 2.
    D().ApplyFloorView(2, 2, false);
    EXPECT_EQ((std::pair<int, int>(low->m_drawStyle, roof->m_drawStyle)), std::make_pair(4, 0));
    // Floor 2 goes back to normal first, or the low roof would still carry the 4 from the call
    // above.
    D().ApplyFloorView(2, 0, false);
    D().ApplyFloorView(1, 2, false);
    EXPECT_EQ((std::pair<int, int>(low->m_drawStyle, roof->m_drawStyle)), std::make_pair(0, 4));
}

TEST_F(HouseDesignerTest, CountsLeaveOutGraphicsZeroAndOneAndCountFixtures)
{
    Begin();
    const int32_t foundation = D().ComponentCount();
    EXPECT_EQ(foundation, 63) << "the foundation's tiles but the item's own";
    // Asking clears the answer: it is true once after a change and false until the next.
    EXPECT_TRUE(D().CountsChanged());
    EXPECT_FALSE(D().CountsChanged());
    Add(0, 1, 1, 7);
    Add(1, 2, 1, 7);
    Add(fixtures::kHouseDoor, 3, 1, 7);
    // Adding counts graphics 0 and 1 like any other piece, so three more are there; the recount
    // below leaves those two out and keeps the door.
    EXPECT_EQ(std::make_pair(D().ComponentCount(), D().FixtureCount()), std::make_pair(foundation + 3, 1));
    EXPECT_TRUE(D().CountsChanged());
    D().RecountComponents();
    EXPECT_EQ(std::make_pair(D().ComponentCount(), D().FixtureCount()), std::make_pair(foundation + 1, 1));
    // The 63 tiles and the door, 64 pieces at 500, come to 32000.
    EXPECT_EQ(D().GetDesignCost(), (foundation + 1) * 500);
    Add(kHouseWall, 3, 1, 7);
    Add(kHouseWall, 3, 1, 7);
    // The two are the door and one wall.
    EXPECT_EQ(GraphicsAt(3, 1, 7).size(), 2u) << "a piece already there is not added twice";
}

TEST_F(HouseDesignerTest, MarkersCoverTheUpperFloorsTintedByFloorAndHideAboveThePlayer)
{
    StandAt(kHouseX, kHouseY, 7);
    Begin();
    // 8 x 8: floors 2 and 3, 7 x 7 cells each inside the outer rows.
    ASSERT_EQ(D().MarkerCount(), 98);
    ASSERT_NE(D().MarkerAt(998, 998, 27), nullptr);
    EXPECT_EQ(D().MarkerAt(997, 998, 27), nullptr) << "the west row stays free";
    EXPECT_EQ(D().MarkerAt(998, 1005, 27), nullptr) << "the front row stays free";
    // The hue goes up by 5 from floor to floor: 81 for floor 2, 86 for floor 3.
    EXPECT_EQ(D().MarkerAt(998, 998, 27)->m_hue, 81);
    EXPECT_EQ(D().MarkerAt(1004, 1004, 47)->m_hue, 86);
    EXPECT_EQ(D().MarkerAt(998, 998, 27)->m_graphic, HouseDesignMarker::kArt);
    // Counts the markers at height z that are out of the world. The comparison adds 1 or 0 to the
    // sum.
    auto removed = [this](int32_t z) {
        int32_t out = 0;
        D().ForEachMarker([&](HouseDesignMarker* m) { out += m->m_z == z && m->m_removed; });
        return out;
    };
    EXPECT_EQ(std::make_pair(removed(27), removed(47)), std::make_pair(49, 49)) << "all above the player";
    StandAt(kHouseX, kHouseY, 27);
    // Brings the markers in line with the player's new height: the 49 of floor 2 come back and the
    // 49 of floor 3 stay out.
    HideHouseAbovePlayer();
    EXPECT_EQ(std::make_pair(removed(27), removed(47)), std::make_pair(0, 49));
    // Made hidden, shown once the player came up: in the world with its picture's rectangle.
    const HouseDesignMarker* shown = D().MarkerAt(998, 998, 27);
    EXPECT_TRUE(shown->m_placed);
    EXPECT_GT(shown->m_screenRect.right, shown->m_screenRect.left);
    // The row key is x + y, here 1996; it has to be set although the marker was made while hidden.
    EXPECT_EQ(shown->m_rowKey, 998 + 998);

    // A flat piece takes the marker of its cell; removing it brings the marker back.
    Add(kHouseFloorB, 1, 1, 27);
    // Offset 1, 1 on the house is tile 1001, 1001.
    EXPECT_EQ(D().MarkerAt(1001, 1001, 27), nullptr);
    EXPECT_TRUE(D().RemoveDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseFloorB), 0, 1, 1, 27}));
    ASSERT_NE(D().MarkerAt(1001, 1001, 27), nullptr);
    EXPECT_EQ(D().MarkerAt(1001, 1001, 27)->m_hue, 81);
    Add(kHouseWall, 1, 1, 27);
    EXPECT_NE(D().MarkerAt(1001, 1001, 27), nullptr) << "a tall piece leaves the marker";
    // The piece is already gone, so there is nothing to remove and the answer is false.
    EXPECT_FALSE(D().RemoveDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseFloorB), 0, 1, 1, 27}));
}

// The markers of the floors above the player, never asked for, come into the world when the player
// comes up to them, in their floor's tint, and those still above stay out of it.
TEST_F(HouseDesignerTest, MarkersNotAskedForComeIntoTheWorldWhenThePlayerComesUp)
{
    StandAt(kHouseX, kHouseY, 7);
    Begin();
    // No marker is looked up between Begin and this move, so a look-up cannot be what places them.
    StandAt(kHouseX, kHouseY, 27);
    HideHouseAbovePlayer();
    ASSERT_EQ(D().MarkerCount(), 98);
    int32_t placed27 = 0, placed47 = 0;
    D().ForEachMarker([&](HouseDesignMarker* m) {
        // Both flags count: a marker is in the world when it has been placed and not taken out
        // since.
        if (m->m_placed && !m->m_removed)
            ++(m->m_z == 27 ? placed27 : placed47);
        // The tint is checked on hidden markers too; it must not wait until they are shown.
        EXPECT_EQ(m->m_hue, m->m_z == 27 ? 81 : 86);
    });
    EXPECT_EQ(std::make_pair(placed27, placed47), std::make_pair(49, 0));
    const HouseDesignMarker* shown = D().MarkerAt(1004, 1004, 27);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_rowKey, 1004 + 1004);
    EXPECT_GT(shown->m_screenRect.bottom, shown->m_screenRect.top);
}

TEST_F(HouseDesignerTest, ObjectsMoreThanFiveAboveThePlayerHideUnlessTheyAreTheHouses)
{
    StandAt(kHouseX, kHouseY, 7);
    Begin();
    Add(kHouseWall, 1, 1, 27);
    StaticObject* own = ComponentAt(kHouseWall, 1, 1, 27);
    // With the player at 7, the tree at 13 is six above and hides, the lamp at 12 is just five
    // above. The wall at 27 is far higher but belongs to the house.
    StaticObject* tree = AllocStaticObject(fixtures::kSceneTree);
    tree->PlaceAt(PackXY(kHouseX + 1, kHouseY), 13);
    StaticObject* lamp = AllocStaticObject(fixtures::kSceneLamp);
    lamp->PlaceAt(PackXY(kHouseX + 2, kHouseY), 12);
    EXPECT_TRUE(IsHiddenByHouseDesign(*tree));
    EXPECT_FALSE(IsHiddenByHouseDesign(*lamp)) << "five above is not hidden";
    EXPECT_FALSE(IsHiddenByHouseDesign(*own));
    // The general culling test must agree with the design rule, or the tree would still be drawn.
    EXPECT_TRUE(tree->IsCulled());
    StandAt(kHouseX + 30, kHouseY, 7);
    EXPECT_FALSE(IsHiddenByHouseDesign(*tree)) << "the player left the house";
}

TEST_F(HouseDesignerTest, ReplacingDisplacesOnlyPiecesThatClash)
{
    StandAt(kHouseX, kHouseY, 7);
    Begin();
    Add(kHouseFloor, 1, 1, 7);
    Add(kHouseWall, 1, 1, 7);
    Add(fixtures::kHouseRoof, 2, 1, 7);
    // The cases run in order on the same house and build on each other: the second finds the floor
    // the first one laid, and the fourth finds the low roof of the third.
    struct Case {
        int32_t graphic, x, z;
        std::vector<int32_t> after; // the graphics at (x, 1, 7) afterwards
    } cases[] = {
        {kHouseFloorB, 1, 7, {kHouseWall, kHouseFloorB}},           // flat over flat
        {fixtures::kHouseMisc, 1, 7, {kHouseFloorB, fixtures::kHouseMisc}}, // tall over tall
        {fixtures::kHouseLowRoof, 2, 7, {fixtures::kHouseLowRoof}},   // roof over roof
        {kHouseWall, 2, 9, {fixtures::kHouseLowRoof}},               // a wall never takes a roof
    };
    for (const Case& c : cases) {
        Item* house = D().House();
        D().ReplaceDesignComponent(house, c.x, 1, c.z, c.graphic, 0, 1);
        // Looks at height 7 even for the piece put at 9, to show that the low roof below it is
        // still there; the wall itself is checked after the loop.
        EXPECT_EQ(GraphicsAt(c.x, 1, 7), c.after) << c.graphic;
    }
    EXPECT_EQ(GraphicsAt(2, 1, 9), (std::vector<int32_t>{kHouseWall}));
    // A roof never takes a wall, but takes any other tall piece.
    Add(kHouseWall, 3, 1, 7);
    // At x 3 the roof joins the wall. At x 1 it takes the place of kHouseMisc, which the second
    // case put there and which is tall but no wall.
    D().ReplaceDesignComponent(D().House(), 3, 1, 7, fixtures::kHouseRoof, 0, 1);
    D().ReplaceDesignComponent(D().House(), 1, 1, 7, fixtures::kHouseRoof, 0, 1);
    EXPECT_EQ(GraphicsAt(3, 1, 7), (std::vector<int32_t>{kHouseWall, fixtures::kHouseRoof}));
    EXPECT_EQ(GraphicsAt(1, 1, 7), (std::vector<int32_t>{kHouseFloorB, fixtures::kHouseRoof}));
}

TEST_F(HouseDesignerTest, ErasingAStairPieceClearsItsRunAndPutsTheFloorBack)
{
    StandAt(kHouseX, kHouseY, 7);
    Begin();
    // The northward block at (1, 2): steps at y 2, 1, 0, -1 rising by 5.
    D().ApplyStairBlock(fixtures::kDemoStairBlockMulti, 1, 2, 7);
    // The run starts at y 2 on height 7, so y 1 is at 12, y 0 at 17 and y -1 at 22.
    ASSERT_EQ(GraphicsAt(1, 1, 12), (std::vector<int32_t>{fixtures::kHouseStairNorth}));
    ASSERT_EQ(GraphicsAt(1, -1, 22), (std::vector<int32_t>{fixtures::kHouseStairNorth}));
    // A step from the middle of the run is named, so the clearing has to go both ways from it.
    D().RemoveStairRun({static_cast<uint16_t>(fixtures::kHouseStairNorth), 0, 1, 1, 12});
    for (int32_t y = -1; y <= 2; ++y) {
        // Each cell is looked at on all four step heights: the default floor at 7 and nothing at
        // 12, 17 or 22.
        for (int32_t z = 7; z <= 22; z += 5)
            EXPECT_EQ(GraphicsAt(1, y, z), (z == 7 ? std::vector<int32_t>{kHouseFloor} : std::vector<int32_t>{}))
                << y << "/" << z;
    }
    EXPECT_TRUE(GraphicsAt(1, -2, 7).empty()) << "four cells of the run, no more";
}

// The world releases the placed markers when it empties (a logout or a shard switch in design
// mode). Their memory may go to any object, registered live again; the designer must not release
// that when it next clears its markers.
TEST_F(HouseDesignerTest, MarkersTheWorldReleasesAreForgotten)
{
    StandAt(kHouseX, kHouseY, 7);
    Begin();
    // Only placed markers are released with the world. Coming up to 27 places floor 2's 49 and
    // leaves floor 3's 49 unplaced, which gives both kinds.
    StandAt(kHouseX, kHouseY, 27);
    HideHouseAbovePlayer();
    HouseDesignMarker* placed = D().MarkerAt(998, 998, 27);
    ASSERT_NE(placed, nullptr);
    ASSERT_FALSE(placed->m_removed);
    // Kept as a bare address: after the release it is used as a number for the registry, and the
    // marker behind it is not read again.
    const void* address = placed;

    ReleaseAllWorldObjects();
    EXPECT_EQ(D().MarkerAt(998, 998, 27), nullptr);
    EXPECT_EQ(D().MarkerCount(), 49) << "the hidden floor's markers were not placed";
    // With the address live again, a check for live objects would take a kept pointer as valid, so
    // the designer must have dropped the pointer itself before Reset.
    RegisterLiveObject(address); // what a new object at the same address does
    D().Reset();
    // Taken off the list again, since no object was ever made at that address.
    UnregisterLiveObject(address);
    EXPECT_EQ(D().MarkerCount(), 0);
}

TEST_F(HouseDesignerTest, TheServerBeginsAndEndsDesignMode)
{
    // Both sets of handlers have to be in place before Dispatch, which hands the packet to them.
    RegisterNetPacketHandlers();
    RegisterHousePacketHandlers();
    StandAt(kHouseX, kHouseY, 7);
    // The second argument picks the action: 4 begins, 5 ends, 1 adds a piece, 2 removes the named
    // graphic and 3 clears the place.
    Dispatch(peer::HouseCustomizationPacket(kHouseSerial, 4));
    EXPECT_EQ(D().Tool(), 6);
    EXPECT_TRUE(IsHouseCustomizationOpen());
    EXPECT_TRUE(IsPlayerInDesignHouse());
    // Entering again: the old toolbar goes without leaving design mode, so no command 12.
    Dispatch(peer::HouseCustomizationPacket(kHouseSerial, 4));
    EXPECT_EQ(D().Tool(), 6);
    // Still 98 and not 196: the markers are made anew, not added to the old ones.
    EXPECT_EQ(D().MarkerCount(), 98);
    EXPECT_TRUE(SentCommands().empty());

    Dispatch(peer::HouseCustomizationPacket(kHouseSerial, 1, static_cast<uint16_t>(kHouseWall), 2, 2, 7));
    EXPECT_EQ(GraphicsAt(2, 2, 7), (std::vector<int32_t>{kHouseWall}));
    Dispatch(peer::HouseCustomizationPacket(kHouseSerial, 1, static_cast<uint16_t>(kHouseFloor), 2, 2, 7));
    // Names the wall, so the floor at the same place and height stays.
    Dispatch(peer::HouseCustomizationPacket(kHouseSerial, 2, static_cast<uint16_t>(kHouseWall), 2, 2, 7));
    EXPECT_EQ(GraphicsAt(2, 2, 7), (std::vector<int32_t>{kHouseFloor}));
    // Carries no graphic, yet the floor at that place goes.
    Dispatch(peer::HouseCustomizationPacket(kHouseSerial, 3, 0, 2, 2, 7));
    EXPECT_TRUE(GraphicsAt(2, 2, 7).empty());

    Dispatch(peer::HouseCustomizationPacket(kHouseSerial, 5));
    // Leaving tells the server once, with command 12; nothing else was sent during the whole
    // session.
    EXPECT_EQ(SentCommands(), (std::vector<int32_t>{12}));
    EXPECT_EQ(std::make_tuple(D().Tool(), D().HouseSerial(), D().MarkerCount(), IsHouseCustomizationOpen()),
              std::make_tuple(-1, 0u, 0, false));
    EXPECT_FALSE(IsPlayerInDesignHouse());
}

TEST_F(HouseDesignerTest, TheHouseThePlayerStandsInIsTheOneDesigned)
{
    RegisterNetPacketHandlers();
    RegisterHousePacketHandlers();
    StandAt(kHouseX, kHouseY, 7);
    // The packet names another serial than the house under the player; the designer goes by where
    // the player stands.
    Dispatch(peer::HouseCustomizationPacket(kHouseSerial + 1, 4));
    EXPECT_EQ(D().HouseSerial(), kHouseSerial);
    EXPECT_TRUE(IsPlayerInDesignHouse());
}

TEST_F(HouseDesignerTest, AHouseThatLeavesTheWorldEndsEverythingThatNeedsIt)
{
    StandAt(kHouseX, kHouseY, 27);
    Begin();
    m_house->Release();
    // The object is released, so the fixture's pointer to it is dropped as well.
    m_house = nullptr;
    EXPECT_FALSE(D().IsPlayerInDesignHouse());
    EXPECT_EQ(D().GetDesignFloor(), 0);
    // These four calls look for a house that no longer exists. They have no result to compare; it
    // is enough that they return.
    D().AddDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseWall), 0, 1, 1, 7});
    D().BuildFloorMarkers();
    D().HitTest(true);
    D().ApplyFloorViews();
    EXPECT_FALSE(D().RemoveDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseWall), 0, 1, 1, 7}));
    // Ending must work without the house too, and still put the tool back to -1.
    D().EndHouseDesign();
    EXPECT_EQ(D().Tool(), -1);
}

// Pieces the server adds and takes away one by one, each change drawn at a frame, show what the
// whole house placed again and drawn from nothing shows: the pieces a change makes legal or
// illegal repainted in their hue, a piece the range check had taken out placed again, every
// piece in its cell's order.
TEST_F(HouseDesignerTest, PiecesChangedOneByOneDrawAsTheWholeHousePlacedAgain)
{
    // Gives the hue for illegal pieces a colour ramp of its own, so that a piece left in the wrong
    // hue shows up when the pixels are compared.
    const std::string hues =
        fixtures::MakeHuesMul({fixtures::GradientHue(HouseDesigner::kIllegalHue, 0x7C00, "illegal")});
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
    StandAt(kHouseX, kHouseY, 27);
    Begin();
    // Starts from one fully drawn frame; from here on each step repaints just what its change
    // marked dirty.
    ClearViewBackdrop();
    RepaintDirtyRects();
    struct Step {
        bool add;
        int32_t graphic, dx, dy, dz;
    } steps[] = {
        {true, kHouseWall, 1, 1, 7},   // carries the boards above it
        {true, kHouseFloor, 1, 1, 27}, {true, kHouseFloor, 2, 1, 27},
        {true, kHouseWall, -3, 0, 7},  // on the west column: illegal from the start
        {false, kHouseWall, 1, 1, 7},  // the boards above lose their support
        {true, kHouseWall, 2, 2, 7},   {true, kHouseFloorB, 2, 2, 7},
        {true, kHouseWall, 2, 1, 7},   // they are carried again
        {false, kHouseFloor, 1, 1, 27},
    };
    // A tile of the foundation, not one of the pieces the steps add or remove.
    StaticObject* outOfRange = m_house->m_multiComponents->first->object;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Taken out just before the fourth step, so that the changes after it have to bring the
        // tile back; this is checked after the loop.
        if (i == 3)
            outOfRange->RemoveFromWorld();
        const DesignRecord record{static_cast<uint16_t>(s.graphic), 0, static_cast<int16_t>(s.dx),
                                  static_cast<int16_t>(s.dy), static_cast<int16_t>(s.dz)};
        if (s.add)
            D().AddDesignComponent(kHouseSerial, record);
        else
            ASSERT_TRUE(D().RemoveDesignComponent(kHouseSerial, record)) << i;
        // Drawn after each step, so that a change which marks too small an area cannot be covered
        // up by the next one.
        RepaintDirtyRects();
    }
    EXPECT_EQ(outOfRange->m_removed, 0);
    const size_t size = static_cast<size_t>(BackBuffer.width) * BackBuffer.height;
    // Copied now, because the back buffer is drawn over again for the comparison.
    const std::vector<uint16_t> framed(BackBuffer.pixels, BackBuffer.pixels + size);
    auto cells = [] {
        std::vector<const WorldObject*> order;
        for (int32_t cell = 0; cell < kCellCount; ++cell) {
            for (const WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext)
                order.push_back(o);
            // A null closes each cell. Without it a piece that slipped from the end of one cell to
            // the start of the next would give the same list.
            order.push_back(nullptr);
        }
        return order;
    };
    const std::vector<const WorldObject*> before = cells();
    // The house goes to the place it already has. The point is that all components are placed
    // again in one go, which gives the order the single changes have to match.
    m_house->MoveTo(PackXY(kHouseX, kHouseY), 0);
    m_house->m_multiComponents->MoveAll(PackXY(kHouseX, kHouseY), 0);
    EXPECT_EQ(cells(), before) << "every piece where placing the whole house puts it";
    // With the whole view cleared, this repaint draws from nothing and owes nothing to the earlier
    // frames.
    ClearViewBackdrop();
    RepaintDirtyRects();
    const std::vector<uint16_t> whole(BackBuffer.pixels, BackBuffer.pixels + size);
    EXPECT_EQ(framed, whole);
    // Makes sure the comparison covered an illegal piece: the wall on the west column, found by
    // its packed offset, height and graphic.
    const MultiComponentNode* west = m_house->m_multiComponents->Find(PackXY(-3, 0), 7, kHouseWall);
    ASSERT_NE(west, nullptr);
    EXPECT_FALSE(D().IsComponentLegal(*west->object)) << "an illegal piece among them";
    // Loads an empty table so that the test's hue does not stay on for later tests.
    LoadHuesFromBytes({});
}

} // namespace
