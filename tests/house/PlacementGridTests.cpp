// The builder's rules over small layouts: the connection table of "suppinfo.txt", and the grid's
// floor, roof and object verdicts with the messages of the commit check.
#include "fixtures/HouseWriters.h"
#include "fixtures/TempDir.h"
#include "fixtures/WorldWriters.h"
#include "core/DataFiles.h"
#include "house/PlacementGrid.h"
#include "world/Multis.h"
#include "world/ObjectPools.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <chrono>
#include <filesystem>
#include <new>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using fixtures::kHouseFloor;
using fixtures::kHouseWall;

// Pieces of the fixture: a plain wall (supportable, load-bearing, connecting east-west on A), a
// wall that is not supportable, walls that extend east, south or both, and a stair block piece.
constexpr int32_t kPlainWall = kHouseWall;
constexpr int32_t kLooseWall = fixtures::kHouseWallVariant;
constexpr int32_t kEastWall = fixtures::kHouseMisc;
constexpr int32_t kBothWall = fixtures::kHouseDoor;
constexpr int32_t kStairBlock = fixtures::kHouseStairTop;

std::string SuppText()
{
    //         name  graphic   c2 sup nA nB eA eB sA sB wA wB load eE eS eSE
    return "suppinfo\r\ncolumns\r\n"
           "plain " + std::to_string(kPlainWall) + " 0 1 0 0 1 0 0 0 1 0 1 0 0 0\r\n"
           "loose " + std::to_string(kLooseWall) + " 0 0 0 0 1 0 0 0 1 0 1 0 0 0\r\n"
           "east  " + std::to_string(kEastWall) + " 0 1 0 0 0 0 0 0 0 0 1 1 0 0\r\n"
           "both  " + std::to_string(kBothWall) + " 0 1 0 0 0 0 0 0 0 0 1 1 1 1\r\n"
           "again " + std::to_string(kPlainWall) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
           "short 500 1 1 1\r\n"
           "long  501 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9\r\n";
}

class PlacementGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir.WriteFile("tiledata.mul", fixtures::MakeTiledata({{3, 0, 3, "grass"}}, fixtures::DemoHouseItemTiles()));
        m_dir.WriteFile("suppinfo.txt", SuppText());
        SetDataDirectory(m_dir.Path().string());
        WorldModelStartup();
    }
    void TearDown() override
    {
        WorldModelShutdown();
        SetDataDirectory({});
        ParseSuppInfo("");
    }
    // A grid over a house at (100, 100, 0) whose bounds run 0..w-1 by 0..d-1 from it.
    static PlacementGrid Grid(int32_t w, int32_t d, int32_t floors = 3)
    {
        return PlacementGrid(100, 100, 0, 100, 100 + w - 1, 100, 100 + d - 1, floors);
    }
    static std::string Verdict(const PlacementGrid& grid, int32_t slot)
    {
        std::string message;
        return grid.CheckFloorLegal(slot, &message) ? "legal" : message;
    }
    fixtures::TempDir m_dir;
};

TEST_F(PlacementGridTest, TheTableTakesLinesOfANameAndFifteenIntegersTheFirstOfAGraphicWinning)
{
    ReadSuppInfo();
    ASSERT_NE(FindSuppRecord(kPlainWall), nullptr);
    EXPECT_TRUE(HasSuppFlag(kPlainWall, kSuppSupportable)) << "the later line of the graphic is ignored";
    EXPECT_TRUE(HasSuppFlag(kPlainWall, kSuppLoadBearing));
    EXPECT_EQ(FindSuppRecord(500), nullptr);
    EXPECT_EQ(FindSuppRecord(501), nullptr) << "sixteen integers are one too many";
    EXPECT_TRUE(ExtendsEast(kBothWall) && ExtendsSouth(kBothWall) && ExtendsSouthEast(kBothWall));
    EXPECT_FALSE(ExtendsEast(0));
    // East A meets west A.
    EXPECT_TRUE(ConnectsTo(kPlainWall, kLooseWall, 1, 0));
    EXPECT_TRUE(ConnectsTo(kPlainWall, kLooseWall, -1, 0));
    EXPECT_FALSE(ConnectsTo(kPlainWall, kLooseWall, 0, 1));
    EXPECT_FALSE(ConnectsTo(kPlainWall, 999, 1, 0));
    EXPECT_TRUE(IsFloorLike(kHouseFloor));
    EXPECT_TRUE(IsFloorLike(kStairBlock));
    EXPECT_FALSE(IsFloorLike(kPlainWall));
    // A missing file empties the table.
    SetDataDirectory((m_dir.Path() / "nowhere").string());
    ReadSuppInfo();
    EXPECT_EQ(FindSuppRecord(kPlainWall), nullptr);
}

// A text's table stands until the file is asked for again; the file then gives its table, the one
// set aside when it was unchanged (its stamp an hour old, so kept) and its new lines when it was not.
TEST_F(PlacementGridTest, TheFilesTableComesBackAfterATextsChangedOrNot)
{
    const auto file = m_dir.Path() / "suppinfo.txt";
    const auto age = [&](int hours) {
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
    };
    const auto line = [](int32_t graphic) {
        return "suppinfo\r\ncolumns\r\nx " + std::to_string(graphic) + " 0 1 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    };
    age(2);
    ReadSuppInfo();
    ParseSuppInfo(line(7000));
    ParseSuppInfo(line(7001));
    EXPECT_EQ(FindSuppRecord(kPlainWall), nullptr);
    EXPECT_EQ(FindSuppRecord(7000), nullptr);
    EXPECT_NE(FindSuppRecord(7001), nullptr);
    ReadSuppInfo();
    EXPECT_TRUE(HasSuppFlag(kPlainWall, kSuppLoadBearing)) << "the file's table, not the first text's";
    EXPECT_EQ(FindSuppRecord(7001), nullptr);

    ParseSuppInfo(line(7002));
    m_dir.WriteFile("suppinfo.txt", line(7003));
    age(1);
    ReadSuppInfo();
    EXPECT_EQ(FindSuppRecord(kPlainWall), nullptr) << "the rewritten file's table, not the one set aside";
    EXPECT_NE(FindSuppRecord(7003), nullptr);
    ParseSuppInfo(line(7004));
    ReadSuppInfo();
    EXPECT_NE(FindSuppRecord(7003), nullptr);
    EXPECT_EQ(FindSuppRecord(7004), nullptr);
}

TEST_F(PlacementGridTest, FloorsObjectsAndRoofsOfTheFirstFloor)
{
    ReadSuppInfo();
    struct Case {
        const char* what;
        int32_t graphic, x, y;
        const char* verdict;
    } cases[] = {
        {"a floor inside", kHouseFloor, 3, 3, "legal"},
        {"a floor on the west column", kHouseFloor, 0, 3, "Illegal Floor!"},
        {"a floor on the north row", kHouseFloor, 3, 0, "Illegal Floor!"},
        {"a supportable wall", kPlainWall, 3, 3, "legal"},
        {"a wall that is not supportable", kLooseWall, 3, 3, "Illegal Object!"},
        {"a plain wall on the west column", kPlainWall, 0, 3, "Illegal Object!"},
        {"an east-extending wall on the west column", kEastWall, 0, 3, "legal"},
        {"a roof inside", fixtures::kHouseRoof, 3, 3, "legal"},
    };
    for (const Case& c : cases) {
        PlacementGrid grid = Grid(8, 8);
        grid.AddComponentToGrid(c.x, c.y, 7, c.graphic);
        grid.Resolve();
        EXPECT_EQ(Verdict(grid, 0), c.verdict) << c.what;
        EXPECT_EQ(grid.IsComponentLegal(c.graphic, 100 + c.x, 100 + c.y, 7), std::string(c.verdict) == "legal") << c.what;
    }
    PlacementGrid grid = Grid(8, 8);
    EXPECT_TRUE(grid.IsComponentLegal(kHouseFloor, 100, 100, 0)) << "the foundation has no slot";
    EXPECT_TRUE(grid.IsComponentLegal(kHouseFloor, 150, 100, 7)) << "outside the grid";
}

TEST_F(PlacementGridTest, AFloorSpansAtMostEighteenCellsBetweenSupports)
{
    ReadSuppInfo();
    for (auto [far, legal] : {std::pair{21, true}, {22, false}}) {
        PlacementGrid grid = Grid(32, 8);
        // Load-bearing walls under both ends on the first floor, a row of boards on the second.
        grid.AddComponentToGrid(1, 4, 7, kPlainWall);
        grid.AddComponentToGrid(far, 4, 7, kPlainWall);
        for (int32_t x = 1; x <= far; ++x)
            grid.AddComponentToGrid(x, 4, 27, kHouseFloor);
        grid.Resolve();
        EXPECT_EQ(grid.IsComponentLegal(kHouseFloor, 111, 104, 27), legal) << far;
        EXPECT_EQ(Verdict(grid, 1), legal ? "legal" : "Illegal Floor!") << far;
    }
}

// The passes look only where pieces are: random layouts give every cell the same verdicts and
// supports as the same layouts with two lone pieces in far corners, which make the passes walk
// the whole grid.
TEST_F(PlacementGridTest, VerdictsDoNotDependOnPiecesFarAway)
{
    ReadSuppInfo();
    const int32_t pieces[] = {kPlainWall, kLooseWall, kEastWall, kBothWall, kStairBlock, kHouseFloor,
                              fixtures::kHouseRoof, fixtures::kHouseLowRoof, fixtures::kHouseStairNorth};
    uint32_t seed = 2024;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int32_t layout = 0; layout < 60; ++layout) {
        PlacementGrid near = Grid(32, 32, 4), wide = Grid(32, 32, 4);
        wide.AddComponentToGrid(0, 0, 7, kPlainWall);
        wide.AddComponentToGrid(31, 31, 67, kPlainWall);
        for (int32_t n = static_cast<int32_t>(next(40)); n > 0; --n) {
            const auto x = static_cast<int32_t>(3 + next(24)), y = static_cast<int32_t>(3 + next(24));
            const auto z = static_cast<int32_t>(7 + 20 * next(4));
            const int32_t graphic = pieces[next(std::size(pieces))];
            near.AddComponentToGrid(x, y, z, graphic);
            wide.AddComponentToGrid(x, y, z, graphic);
        }
        near.Resolve();
        wide.Resolve();
        for (int32_t slot = 0; slot < 4; ++slot)
            for (int32_t x = 2; x < 30; ++x)
                for (int32_t y = 2; y < 30; ++y) {
                    const GridCell& a = *near.CellAt(x, y, slot);
                    const GridCell& b = *wide.CellAt(x, y, slot);
                    ASSERT_TRUE(a.floorLegal == b.floorLegal && a.roofLegal == b.roofLegal &&
                                a.objectLevel == b.objectLevel && a.carried == b.carried &&
                                a.floorSupport == b.floorSupport && a.roofSupport == b.roofSupport)
                        << "layout " << layout << " cell " << x << "," << y << " slot " << slot;
                }
        EXPECT_EQ(Verdict(near, 1), Verdict(wide, 1)) << layout;
    }
}

TEST_F(PlacementGridTest, StairsLandingsAndTheTopFloor)
{
    ReadSuppInfo();
    PlacementGrid grid = Grid(8, 8, 3);
    grid.AddComponentToGrid(3, 3, 7, kStairBlock);
    grid.AddComponentToGrid(3, 3, 27, kHouseFloor); // the landing above the block
    grid.Resolve();
    EXPECT_FALSE(grid.IsComponentLegal(kHouseFloor, 103, 103, 27));
    EXPECT_TRUE(grid.IsComponentLegal(kStairBlock, 103, 103, 7));

    PlacementGrid top = Grid(8, 8, 3);
    top.AddComponentToGrid(3, 3, 47, kStairBlock);
    top.AddComponentToGrid(3, 3, 27, kPlainWall); // carries the cell above
    top.Resolve();
    EXPECT_EQ(Verdict(top, 2), "Illegal Floor!") << "no stairs out of the top floor";
}

TEST_F(PlacementGridTest, AWallExtendingBothWaysCarriesOnlyEast)
{
    ReadSuppInfo();
    PlacementGrid grid = Grid(8, 8);
    grid.AddComponentToGrid(3, 3, 7, kBothWall);
    grid.Resolve();
    const GridCell* east = grid.CellAt(4, 3, 1);
    const GridCell* south = grid.CellAt(3, 4, 1);
    EXPECT_EQ(std::make_pair(east->floorSupport, east->roofSupport), std::make_pair(uint8_t{1}, uint8_t{1}));
    EXPECT_EQ(std::make_pair(south->floorSupport, south->roofSupport), std::make_pair(uint8_t{0}, uint8_t{0}));
}

TEST_F(PlacementGridTest, AGridWiderThanThirtyTwoFailsEveryFloorWithoutAMessage)
{
    ReadSuppInfo();
    PlacementGrid grid = Grid(33, 8);
    grid.AddComponentToGrid(3, 3, 7, kHouseFloor);
    grid.Resolve();
    std::string message;
    EXPECT_FALSE(grid.CheckFloorLegal(0, &message));
    EXPECT_TRUE(message.empty());
    EXPECT_FALSE(grid.IsComponentLegal(kHouseFloor, 103, 103, 7)) << "recorded, never marked legal";
}

// A rebuild from a house's pieces leaves the passes for the first verdict asked, so pieces
// placed one after another pass once; a table read meanwhile must not change what the rebuild
// would have found.
TEST_F(PlacementGridTest, ARebuildsVerdictsAreThoseOfTheTableItWasRebuiltUnder)
{
    ReadSuppInfo();
    MultiComponentList pieces(nullptr);
    auto add = [&](int32_t graphic, int32_t x, int32_t y, int32_t z) {
        auto* piece = new (TakeFromPool(PoolKind::Static)) StaticObject();
        piece->SetGraphic(graphic);
        pieces.Append(piece, x, y, z);
    };
    add(kPlainWall, 3, 3, 7);
    add(kHouseFloor, 0, 3, 7);
    PlacementGrid grid = Grid(8, 8);
    grid.Rebuild(pieces);
    EXPECT_TRUE(grid.IsComponentLegal(kPlainWall, 103, 103, 7));
    EXPECT_EQ(Verdict(grid, 0), "Illegal Floor!") << "the floor on the west column";

    // The table emptied after a rebuild: the plain wall was supportable when it was rebuilt.
    add(kHouseFloor, 3, 4, 7);
    grid.Rebuild(pieces);
    ParseSuppInfo("");
    EXPECT_TRUE(grid.IsComponentLegal(kPlainWall, 103, 103, 7));
    EXPECT_TRUE(grid.IsComponentLegal(kHouseFloor, 103, 104, 7));
    // Rebuilt under the empty table, it is not.
    grid.Rebuild(pieces);
    EXPECT_FALSE(grid.IsComponentLegal(kPlainWall, 103, 103, 7));
}

// A grid rebuilt after every change of a growing design holds the cells and verdicts of one
// rebuilt whole from the final list: a piece appended, one taken out between, the cells written
// by hand between two rebuilds.
TEST_F(PlacementGridTest, AGridRebuiltAfterEachChangeHoldsWhatOneRebuiltWholeDoes)
{
    ReadSuppInfo();
    MultiComponentList pieces(nullptr);
    PlacementGrid step = Grid(8, 8);
    auto add = [&](int32_t graphic, int32_t x, int32_t y, int32_t z) {
        auto* piece = new (TakeFromPool(PoolKind::Static)) StaticObject();
        piece->SetGraphic(graphic);
        pieces.Append(piece, x, y, z);
        step.Rebuild(pieces);
    };
    auto same = [&](const char* when) {
        PlacementGrid whole = Grid(8, 8); // new, so rebuilt whole
        whole.Rebuild(pieces);
        for (int32_t slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(Verdict(step, slot), Verdict(whole, slot)) << when << ", slot " << slot;
            for (int32_t gx = 0; gx < 8; ++gx)
                for (int32_t gy = 0; gy < 8; ++gy) {
                    const GridCell* a = step.CellAt(gx, gy, slot);
                    const GridCell* b = whole.CellAt(gx, gy, slot);
                    ASSERT_TRUE(a != nullptr && b != nullptr);
                    EXPECT_EQ(std::tie(a->floorGraphic, a->objectGraphic, a->roofGraphic, a->stairCell, a->stairLanding),
                              std::tie(b->floorGraphic, b->objectGraphic, b->roofGraphic, b->stairCell, b->stairLanding))
                        << when << " at " << gx << "," << gy << "," << slot;
                }
        }
    };
    add(kHouseFloor, 2, 2, 7);
    add(kPlainWall, 2, 2, 7);
    add(kStairBlock, 4, 4, 7);
    add(kHouseFloor, 2, 2, 7); // the later piece of a cell is the one written
    same("grown");
    EXPECT_TRUE(pieces.Remove({static_cast<uint16_t>(kPlainWall), 0, 2, 2, 7}));
    add(kLooseWall, 3, 3, 7);
    same("a piece taken out before the last came");
    step.AddComponentToGrid(5, 5, 7, kPlainWall);
    add(kHouseFloor, 6, 6, 7);
    same("cells written by hand before the last came");
}

// A design started again reopens the last grid instead of making one: nothing of its pieces,
// verdicts, bounds or pending passes may reach the new design's.
TEST_F(PlacementGridTest, AReopenedGridJudgesAsANewOneOverItsBounds)
{
    ReadSuppInfo();
    MultiComponentList before(nullptr), after(nullptr);
    auto add = [](MultiComponentList& list, int32_t graphic, int32_t x, int32_t y, int32_t z) {
        auto* piece = new (TakeFromPool(PoolKind::Static)) StaticObject();
        piece->SetGraphic(graphic);
        list.Append(piece, x, y, z);
    };
    // The old design fills every floor over a wide box, its stair leaving a landing above.
    for (int32_t x = 0; x < 12; ++x)
        for (int32_t z : {7, 27, 47, 67}) {
            add(before, kPlainWall, x, 5, z);
            add(before, kHouseFloor, x, 6, z);
            add(before, fixtures::kHouseRoof, x, 7, z);
        }
    add(before, kStairBlock, 4, 4, 7);
    // The new one, smaller and lower: a few pieces where the old ones stood and beyond.
    add(after, kLooseWall, 3, 5, 7);
    add(after, kHouseFloor, 4, 4, 27);
    add(after, kEastWall, 0, 2, 7);

    PlacementGrid reopened(90, 90, 0, 90, 90 + 13, 90, 90 + 13, 4);
    reopened.Rebuild(before);
    (void)reopened.IsHouseLegal();
    reopened.Rebuild(before); // left waiting for its passes
    reopened.Reopen(100, 100, 0, 100, 107, 100, 107, 3);
    reopened.Rebuild(after);
    PlacementGrid fresh = Grid(8, 8);
    fresh.Rebuild(after);

    EXPECT_EQ(reopened.Width(), 8);
    EXPECT_EQ(reopened.Depth(), 8);
    EXPECT_EQ(reopened.Floors(), 3);
    for (int32_t slot = 0; slot < PlacementGrid::kSlots; ++slot) {
        EXPECT_EQ(Verdict(reopened, slot), Verdict(fresh, slot)) << "floor " << slot;
        for (int32_t gx = 0; gx < PlacementGrid::kSide; ++gx)
            for (int32_t gy = 0; gy < PlacementGrid::kSide; ++gy) {
                const GridCell& a = *reopened.CellAt(gx, gy, slot);
                const GridCell& b = *fresh.CellAt(gx, gy, slot);
                ASSERT_TRUE(a.visited == b.visited && a.carried == b.carried && a.floorSupport == b.floorSupport &&
                            a.roofSupport == b.roofSupport && a.floorLegal == b.floorLegal &&
                            a.roofLegal == b.roofLegal && a.objectLevel == b.objectLevel &&
                            a.floorGraphic == b.floorGraphic && a.objectGraphic == b.objectGraphic &&
                            a.roofGraphic == b.roofGraphic && a.stairLanding == b.stairLanding &&
                            a.stairCell == b.stairCell)
                    << "cell " << gx << "," << gy << " of floor " << slot;
            }
    }
}

} // namespace
