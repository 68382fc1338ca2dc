#include "SceneTestSupport.h"

#include "core/Memory.h"
#include "world/ItemOperations.h"
#include "world/SpriteSlice.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

using fixtures::SceneTest;

TEST(DrawOrder, IsTheScreenShapedBandBackRowsFirstLeftToRight)
{
    BuildDrawOrder();
    std::set<int32_t> seen;
    int32_t previousDiagonal = -1, previousColumn = -1;
    for (int32_t i = 0; i < kDrawOrderLength; ++i) {
        int32_t e = DrawOrderOffset(i), r = e / 64, c = e % 64;
        EXPECT_TRUE(seen.insert(e).second) << "offset " << e << " listed twice";
        EXPECT_LE(std::abs(c - r), 29);
        EXPECT_GE(r + c, 31);
        EXPECT_LE(r + c, 97);
        bool ordered = r + c > previousDiagonal || (r + c == previousDiagonal && c > previousColumn);
        EXPECT_TRUE(ordered) << "entry " << i;
        previousDiagonal = r + c;
        previousColumn = c;
    }
    // Every cell of the band is listed: the count is the band's size.
    int32_t band = 0;
    for (int32_t r = 0; r < 64; ++r)
        for (int32_t c = 0; c < 64; ++c)
            band += std::abs(c - r) <= 29 && r + c >= 31 && r + c <= 97;
    EXPECT_EQ(band, kDrawOrderLength);
    EXPECT_EQ(seen.size(), size_t{kDrawOrderLength});
}

TEST_F(SceneTest, InsertionKeepsAltitudeOrderLandFirstAndFlatComponentsFirst)
{
    using fixtures::kSceneFloor;
    using fixtures::kSceneWall;
    // Each row places objects in order into cell (10, 10) and names the expected list order by
    // placement index. Keys: floor at z -> z, wall at z -> z + 1 (height), land at z -> z - 1.
    struct Step {
        const char* kind; // "floor", "wall", "land", "multifloor"
        int32_t z;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::vector<int32_t> order;
    };
    const Row rows[] = {
        {"equal keys keep insertion order", {{"floor", 0}, {"floor", 0}, {"floor", 0}}, {0, 1, 2}},
        {"land goes before objects of its key", {{"floor", 0}, {"floor", 0}, {"land", 1}}, {2, 0, 1}},
        {"ordered by key", {{"wall", 5}, {"floor", 0}, {"land", 0}}, {2, 1, 0}},
        {"flat multi component before its key", {{"floor", 0}, {"wall", -1}, {"multifloor", 0}}, {2, 0, 1}},
        {"flat multi component after lower keys", {{"land", 0}, {"floor", 3}, {"multifloor", 3}}, {0, 2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<WorldObject*> placed;
        for (const Step& step : row.steps) {
            std::string kind = step.kind;
            if (kind == "land") {
                placed.push_back(PlaceLand(fixtures::kSceneGrass, 10, 10, step.z));
            } else {
                StaticObject* object = AllocStaticObject(kind == "wall" ? kSceneWall : kSceneFloor);
                if (kind == "multifloor")
                    object->MarkMultiComponent();
                object->PlaceAt(PackXY(10, 10), step.z);
                placed.push_back(object);
            }
        }
        std::vector<WorldObject*> expected;
        for (int32_t index : row.order)
            expected.push_back(placed[static_cast<size_t>(index)]);
        EXPECT_EQ(CellList(10, 10), expected);
        for (WorldObject* o : placed)
            o->Release();
        EXPECT_EQ(GetCellHead(CellIndexOf(10, 10)), nullptr);
    }
}

TEST_F(SceneTest, ContainerIsDrawnLaterInItsRowAndLeavesTheShiftedCell)
{
    auto* chest = new ContainerItem(0x40000010, fixtures::kSceneWall, 0, true);
    chest->m_overhangCells = 2;
    chest->PlaceAt(PackXY(20, 20), 0);
    ASSERT_EQ(CellList(22, 18), std::vector<WorldObject*>{chest});
    EXPECT_EQ(chest->m_rowKey, 40);
    EXPECT_TRUE(CellList(20, 20).empty());
    chest->RemoveFromCellGrid();
    EXPECT_TRUE(CellList(22, 18).empty());
    EXPECT_EQ(chest->m_placed, 0);
    chest->Release();
}

TEST_F(SceneTest, MovingTheWindowFlushesWhatLeavesIt)
{
    struct Row {
        const char* name;
        int32_t fromX, toX;
        int32_t flushedColumns; // of the 64 tiles placed from the old corner on
    };
    const Row rows[] = {
        {"one tile east", 100, 101, 1},
        {"one tile west", 100, 99, 1},
        {"64 tiles at once", 100, 164, 64},
        // The seam of the wrap area (5120 wide): 5119 -> 0 is a single step east.
        {"across the seam", 5119, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearCellGrid();
        MapCenterX = row.fromX;
        MapCenterY = 100;
        MoveCellWindow();
        int32_t corner = row.fromX - 32;
        for (int32_t x = corner; x < corner + 64; ++x)
            PlaceLand(fixtures::kSceneGrass, x, 100, 0);
        MapCenterX = row.toX;
        MoveCellWindow();
        int32_t remaining = 0;
        for (int32_t x = corner; x < corner + 64; ++x)
            remaining += GetCellHead(CellIndexOf(x, 100)) != nullptr;
        EXPECT_EQ(64 - remaining, row.flushedColumns);
        // The draw order's cells a repaint walks follow the window.
        const int32_t* order = DrawOrderCells();
        int32_t stale = 0;
        for (int32_t i = 0; i < kDrawOrderLength; ++i)
            stale += order[i] != DrawOrderCell(i);
        EXPECT_EQ(stale, 0);
        if (row.flushedColumns == 1) {
            // The column that left is the old corner's going east, the old far edge's going west.
            int32_t gone = row.toX > row.fromX || row.toX == 0 ? corner : corner + 63;
            EXPECT_EQ(GetCellHead(CellIndexOf(gone, 100)), nullptr);
        }
        FlushCellGrid();
    }
}

// The whole-grid flush reaches every cell holding anything, the first and last of the grid and
// of a row among them, also a cell it emptied before and that was filled again since; the player
// is placed again in its cell each time, and the items are released.
TEST_F(SceneTest, FlushingTheGridReachesEveryCellFilledAgainSinceTheLast)
{
    const std::pair<int32_t, int32_t> places[] = {{0, 0}, {63, 0}, {0, 1}, {31, 17}, {0, 63}, {63, 63}};
    auto landInGrid = [] {
        int32_t count = 0;
        for (int32_t cell = 0; cell < kCellCount; ++cell)
            for (WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext)
                count += o->IsLand() ? 1 : 0;
        return count;
    };
    PlayerMobile* player = CreatePlayerObject(7);
    player->PlaceAt(PackXY(31, 17), 0);
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<Item*> items;
        for (auto [x, y] : places) {
            PlaceLand(fixtures::kSceneGrass, x, y, 0);
            Item* item = CreateItem(0x40000100u + static_cast<uint32_t>(items.size()), fixtures::kSceneCoin, 0);
            item->PlaceAt(PackXY(x, y), 5);
            items.push_back(item);
        }
        ASSERT_EQ(landInGrid(), static_cast<int32_t>(std::size(places)));
        FlushCellGrid();
        EXPECT_EQ(landInGrid(), 0);
        for (Item* item : items)
            EXPECT_FALSE(IsValidObject(item));
        EXPECT_EQ(CellList(31, 17), std::vector<WorldObject*>{player});
    }
}

TEST_F(SceneTest, FlushKeepsMapStaticsAndPlacesThePlayerAgain)
{
    StaticObject* wall = PlaceStatic(fixtures::kSceneWall, 5, 5, 0);
    PlaceLand(fixtures::kSceneGrass, 5, 5, 0);
    PlayerMobile* player = CreatePlayerObject(7);
    player->PlaceAt(PackXY(5, 5), 0);
    FlushCell(5, 5);
    std::vector<WorldObject*> list = CellList(5, 5);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_NE(std::find(list.begin(), list.end(), wall), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), player), list.end());
    EXPECT_EQ(player->m_placed, 1);
}

// The object-grid flush releases the land of every cell at once: what stays is linked again in
// its order, both ways, whether land stood before, between or after it, and in cells holding
// land alone nothing is left. A step afterwards finds no land to keep.
TEST_F(SceneTest, FlushingTheObjectGridReleasesAllLandAndKeepsTheItemsLinked)
{
    // Cell (5, 5) also holds the places 64 columns and rows on.
    LandTile* first = PlaceLand(fixtures::kSceneGrass, 5, 5, -5);
    Item* low = CreateItem(0x40000001, fixtures::kSceneFloor, 0);
    low->PlaceAt(PackXY(5, 5), 0);
    LandTile* between = PlaceLand(fixtures::kSceneGrass, 69, 5, 10);
    Item* high = CreateItem(0x40000002, fixtures::kSceneFloor, 0);
    high->PlaceAt(PackXY(5, 69), 20);
    LandTile* last = PlaceLand(fixtures::kSceneGrass, 69, 69, 40);
    LandTile* alone = PlaceLand(fixtures::kSceneGrass, 6, 6, 0);
    ASSERT_EQ(CellList(5, 5), (std::vector<WorldObject*>{first, low, between, high, last}));

    FlushObjectGrid();
    for (const WorldObject* tile : {first, between, last, alone})
        EXPECT_FALSE(IsValidObject(tile));
    EXPECT_EQ(CellList(5, 5), (std::vector<WorldObject*>{low, high}));
    EXPECT_EQ(low->m_cellPrev, nullptr);
    EXPECT_EQ(high->m_cellPrev, low);
    EXPECT_EQ(high->m_cellNext, nullptr);
    EXPECT_EQ(GetCellHead(CellIndexOf(6, 6)), nullptr);
    EXPECT_EQ(GetPoolStats(PoolKind::Land).live, 0);

    // The items still leave their cell as placed objects do.
    low->RemoveFromCellGrid();
    EXPECT_EQ(CellList(5, 5), (std::vector<WorldObject*>{high}));
    EXPECT_EQ(high->m_cellPrev, nullptr);
}

TEST_F(SceneTest, ZCutCullsWhatStandsAboveTheLimit)
{
    ZCutActive = 1;
    ZCutLimit = 20;
    LandTile* high = PlaceLand(fixtures::kSceneGrass, 3, 3, 21);
    LandTile* level = PlaceLand(fixtures::kSceneGrass, 4, 4, 20);
    CreatePlayerObject(7)->PlaceAt(PackXY(30, 30), 0);
    EXPECT_TRUE(high->IsCulled());
    EXPECT_FALSE(level->IsCulled());

    StaticObject* atLimit = PlaceStatic(fixtures::kSceneFloor, 6, 6, 20);
    EXPECT_TRUE(atLimit->IsCulled());
    PlaceLand(fixtures::kSceneGrass, 7, 7, 20);
    StaticObject* behindLand = PlaceStatic(fixtures::kSceneFloor, 7, 7, 19);
    EXPECT_TRUE(behindLand->IsCulled());
    StaticObject* low = PlaceStatic(fixtures::kSceneFloor, 8, 8, 5);
    EXPECT_FALSE(low->IsCulled());

    auto* onLevel = new Mobile(0x100, 400, 0);
    onLevel->PlaceAt(PackXY(4, 4), 20);
    EXPECT_FALSE(onLevel->IsCulled());
    auto* afterHigh = new Mobile(0x101, 400, 0);
    afterHigh->PlaceAt(PackXY(3, 3), 21);
    EXPECT_TRUE(afterHigh->IsCulled());
}

TEST_F(SceneTest, RoofOverThePlayerLowersTheCeilingToTheConnectedRoof)
{
    PlayerMobile* player = CreatePlayerObject(7);
    player->PlaceAt(PackXY(50, 50), 0);
    UpdateCeilingZ();
    EXPECT_EQ(CeilingZ, kNoCeiling);

    StaticObject* front = PlaceStatic(fixtures::kSceneRoof, 51, 51, 30);
    PlaceStatic(fixtures::kSceneRoof, 52, 51, 25);  // connected: 5 lower
    PlaceStatic(fixtures::kSceneRoof, 53, 51, 10);  // 15 lower: not connected
    UpdateCeilingZ();
    EXPECT_EQ(CeilingZ, 25);
    EXPECT_TRUE(front->IsCulled());

    // Never below player z + 16.
    player->PlaceAt(PackXY(50, 50), 12);
    UpdateCeilingZ();
    EXPECT_EQ(CeilingZ, 28);
}

TEST_F(SceneTest, MobileUnderAFullRoofIsCulledAndSoAreItsSlices)
{
    CreatePlayerObject(7)->PlaceAt(PackXY(90, 90), 0);
    auto* mobile = new Mobile(0x100, 200, 0); // an animal body: drawn in slices
    mobile->PlaceAt(PackXY(40, 40), 0);
    EXPECT_FALSE(mobile->IsCulled());
    ASSERT_NE(mobile->m_spriteSlices, nullptr);
    auto* slice = static_cast<SpriteSlice*>(mobile->m_spriteSlices);
    EXPECT_FALSE(slice->IsCulled());

    const int32_t cells[5][2] = {{40, 40}, {41, 41}, {41, 40}, {40, 41}, {42, 42}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(mobile->IsCulled()) << "covered cells: " << i;
        PlaceStatic(fixtures::kSceneFloor, cells[i][0], cells[i][1], 20);
    }
    EXPECT_TRUE(mobile->IsCulled());
    EXPECT_TRUE(slice->IsCulled());
}

TEST_F(SceneTest, SlicesLiveInTheCellsInFrontAndGoWithTheirOwner)
{
    auto* mobile = new Mobile(0x100, 200, 0);
    mobile->PlaceAt(PackXY(40, 40), 0);
    ASSERT_NE(mobile->m_spriteSlices, nullptr);
    auto* slice = static_cast<SpriteSlice*>(mobile->m_spriteSlices);
    EXPECT_EQ(slice->m_x, 41);
    EXPECT_EQ(slice->m_y, 41);
    EXPECT_EQ(slice->m_rowKey, 82);
    EXPECT_EQ(slice->m_bandTop, 80 * 22 + 20);
    EXPECT_EQ(CellList(41, 41), std::vector<WorldObject*>{slice});

    mobile->RemoveFromCellGrid();
    EXPECT_EQ(mobile->m_spriteSlices, nullptr);
    EXPECT_TRUE(CellList(41, 41).empty());

    // Placed again, then destroyed while placed: the slices go first.
    mobile->PlaceAt(PackXY(40, 40), 0);
    mobile->Release();
    EXPECT_TRUE(CellList(41, 41).empty());
    EXPECT_TRUE(CellList(40, 40).empty());
}

TEST_F(SceneTest, DeletingASliceKeepsTheOthersLinked)
{
    auto* owner = new Corpse(0x40000020, 0x2006);
    auto* c = new SpriteSlice(1, 1, 0, 44, owner);
    auto* b = new SpriteSlice(2, 2, 44, 88, owner);
    auto* a = new SpriteSlice(3, 3, 88, 100, owner);
    ASSERT_EQ(owner->m_spriteSlices, a);
    b->Release();
    EXPECT_EQ(a->m_nextSlice, c);
    EXPECT_EQ(c->m_prevSlice, a);
    a->Release();
    EXPECT_EQ(owner->m_spriteSlices, c);
    EXPECT_EQ(c->m_prevSlice, nullptr);
    owner->Release(); // releases c
}

TEST_F(SceneTest, ReinsertingAGraphicRecomputesItsObjects)
{
    StaticObject* wall = PlaceStatic(fixtures::kSceneWall, 12, 12, 0);
    PlaceLand(fixtures::kSceneGrass, 12, 12, 0);
    wall->m_z = 10;
    ReinsertObjectsOfGraphic(fixtures::kSceneWall);
    EXPECT_EQ(wall->m_altitudeKey, 11);
    EXPECT_EQ(CellList(12, 12).back(), wall);
    EXPECT_EQ(TopObjectAtCell(12, 12), wall);
}

} // namespace
