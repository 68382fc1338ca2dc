// The seven catalogue files as rows, and the pages and look-ups the toolbar and the designer ask.
#include "fixtures/HouseWriters.h"
#include "house/HouseCatalogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two lines, because the parser drops that many before it reads rows, whatever they hold.
const std::string kHeaders = "header one\r\nheader two\r\n";

// One catalogue line of consecutive numbers: Ints(3, 10) gives "10 11 12". As the columns all
// differ, a value found in a field tells which column it came from.
std::string Ints(int32_t count, int32_t first = 1)
{
    std::string line;
    for (int32_t i = 0; i < count; ++i)
        line += (i ? " " : "") + std::to_string(first + i);
    return line + "\r\n";
}

TEST(HouseCatalog, RowsNeedTheirLeastColumnsAndKeepFileOrder)
{
    struct Case {
        CatalogType type;
        int32_t enough;
    } cases[] = {{CatalogType::Walls, 17}, {CatalogType::Floors, 17}, {CatalogType::Doors, 9}, {CatalogType::Stairs, 14},
                 {CatalogType::Misc, 11}, {CatalogType::Teleporters, 17}, {CatalogType::Roof, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CatalogFileName(c.type));
        // Three lines follow the headers: one with just enough columns, one that is a column
        // short, and a full one. Their different first numbers show which of them survived.
        HouseCatalog rows = ParseHouseCatalog(kHeaders + Ints(c.enough, 10) + Ints(c.enough - 1, 20) +
                                                  Ints(CatalogColumns(c.type), 30),
                                              c.type);
        ASSERT_EQ(rows.size(), 2u) << "the short line is dropped, the lines around it read";
        EXPECT_EQ(rows[0].featureMask, 0) << "a missing feature mask stays 0";
        // The mask is the last column of a full line. For walls, with 18 columns counted from 30,
        // that is 47.
        EXPECT_EQ(rows[1].featureMask, 30 + CatalogColumns(c.type) - 1);
    }
    EXPECT_TRUE(ParseHouseCatalog(kHeaders, CatalogType::Walls).empty());
    // Without headers the two good rows are taken for them, and nothing is left.
    EXPECT_TRUE(ParseHouseCatalog(Ints(18) + Ints(18), CatalogType::Walls).empty()) << "two header lines skipped";
}

TEST(HouseCatalog, ColumnsLandInTheirFields)
{
    HouseCatalogRow wall, stair, roof;
    ASSERT_TRUE(ParseCatalogRow(CatalogType::Walls, Ints(18), wall));
    // Wall columns in order: category, row id, tooltip, eight graphics (4 to 11), six variants (12
    // to 17), mask.
    EXPECT_EQ(std::make_tuple(wall.category, wall.rowId, wall.categoryTooltip, wall.graphics[0], wall.graphics[7],
                              wall.variants[0], wall.variants[5], wall.featureMask),
              std::make_tuple(1, 2, 3, 4, 11, 12, 17, 18));
    ASSERT_TRUE(ParseCatalogRow(CatalogType::Stairs, Ints(15), stair));
    // Stairs have no category in front, and their second column goes to the last graphic slot, 8;
    // columns 3 to 10 then fill slots 0 to 7, and four blocks and the mask follow.
    EXPECT_EQ(std::make_tuple(stair.rowId, stair.graphics[8], stair.graphics[0], stair.graphics[7], stair.blocks[0],
                              stair.blocks[3], stair.featureMask),
              std::make_tuple(1, 2, 3, 10, 11, 14, 15));
    ASSERT_TRUE(ParseCatalogRow(CatalogType::Roof, Ints(18), roof));
    // 18 columns are enough for a roof row but do not reach its last graphic slot or its mask,
    // which keep their 0.
    EXPECT_EQ(std::make_tuple(roof.category, roof.graphics[15], roof.featureMask), std::make_tuple(1, 0, 0));
}

// Rows are put straight into the lists that List hands out by reference, so most page tests need
// no catalogue text.
class CatalogPages : public testing::Test {
protected:
    HouseCatalogs m_catalogs;
};

TEST_F(CatalogPages, SeventeenLeadersMakeTwoIconPagesAndARowPageShowsItsVariants)
{
    HouseCatalog& walls = m_catalogs.List(CatalogType::Walls);
    for (int32_t i = 0; i < 17; ++i) {
        // A leader keeps the default row id and stands for its category on the icon pages, with
        // graphic slot 4 as its icon.
        HouseCatalogRow leader;
        leader.category = i;
        leader.categoryTooltip = 1060000 + i;
        leader.graphics[4] = 500 + i;
        walls.push_back(leader);
    }
    HouseCatalogRow row;
    row.category = 3, row.rowId = 1, row.featureMask = 8;
    for (int32_t i = 0; i < 8; ++i)
        row.graphics[static_cast<size_t>(i)] = 100 + i;
    // 0 means no variant for that place; the row's normal graphic stays there.
    row.variants = {0, 201, 202, 0, 0, 0};
    walls.push_back(row);

    // Category -1 asks for the icon pages: 17 leaders at 16 to a page make 2. Category 3 has its
    // leader's page and the page of row 1.
    EXPECT_EQ(m_catalogs.CountWallPages(-1), 2);
    EXPECT_EQ(m_catalogs.CountWallPages(3), 2);
    int32_t cells[16], tips[16] = {}, feature = -1;
    // Pages count from 0, so page 1 holds the seventeenth leader alone: icon 500 + 16 and tooltip
    // 1060000 + 16. The call still returns 16 and clears the other cells.
    EXPECT_EQ(m_catalogs.GetWallPage(-1, 1, false, cells, &feature, tips), 16);
    EXPECT_EQ(std::make_tuple(cells[0], tips[0], cells[1], feature), std::make_tuple(516, 1060016, 0, 0));
    m_catalogs.GetWallPage(-1, 9, false, cells, &feature, tips);
    EXPECT_EQ(cells[15], 515) << "a page past the last shows the first";

    EXPECT_EQ(m_catalogs.GetWallPage(3, 1, true, cells, &feature, nullptr), 8);
    // With two variants given, 201 replaces cell 1 and 202 cell 5.
    EXPECT_EQ(std::vector<int32_t>(cells, cells + 8), (std::vector<int32_t>{100, 201, 102, 103, 104, 202, 106, 107}));
    EXPECT_EQ(feature, 8);
    // The place of a variant depends on which are filled: the third one went to cell 5 above, but
    // with all six given it goes to cell 4 and the fourth to cell 5. Cells 3 and 7 keep their
    // normal graphic. The row is the last one pushed, hence back().
    m_catalogs.List(CatalogType::Walls).back().variants = {301, 302, 303, 304, 305, 306};
    m_catalogs.GetWallPage(3, 1, true, cells, &feature, nullptr);
    EXPECT_EQ(std::vector<int32_t>(cells, cells + 8), (std::vector<int32_t>{301, 302, 305, 103, 303, 304, 306, 107}));
    // A missing row does not fall back to the first page as the icon pages do; cells and mask are
    // cleared, so the 8 from the call before is gone.
    m_catalogs.GetWallPage(3, 7, false, cells, &feature, nullptr);
    EXPECT_EQ(std::make_tuple(cells[0], feature), std::make_tuple(0, 0)) << "no such row";
}

TEST_F(CatalogPages, StairsPagesBlocksAndDirections)
{
    HouseCatalogRow first, later;
    first.rowId = 0;
    first.graphics = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    first.blocks = {40, 41, 42, 43};
    later.rowId = 1;
    later.graphics = {19, 22, 23, 24};
    m_catalogs.List(CatalogType::Stairs) = {first, later};

    int32_t cells[16], feature = 0;
    m_catalogs.GetStairsPage(0, cells, 0, &feature);
    // Slots 0 to 3 fill cells 4 to 7, slots 4 to 8 fill cells 10 to 14, and cell 15 shows slot 0
    // again.
    EXPECT_EQ(std::vector<int32_t>(cells, cells + 16),
              (std::vector<int32_t>{0, 0, 0, 0, 11, 12, 13, 14, 0, 0, 15, 16, 17, 18, 19, 11}));
    m_catalogs.GetStairsPage(0, cells, 1, &feature);
    EXPECT_EQ(std::vector<int32_t>(cells, cells + 8), (std::vector<int32_t>{0, 0, 0, 0, 40, 41, 42, 43}));
    m_catalogs.GetStairsPage(0, cells, 2, &feature);
    EXPECT_EQ(cells[4], 0);
    // Blocks answer by cell: cell 5 is the second block, 41. Cell 3 holds none and cell 16 is off
    // the page, so both give 0.
    EXPECT_EQ(std::make_tuple(m_catalogs.GetStairBlock(5, 0), m_catalogs.GetStairBlock(3, 0), m_catalogs.GetStairBlock(16, 0)),
              std::make_tuple(41, 0, 0));
    // 19 is slot 8 of the first row and slot 0 of the later one: the first row decides.
    EXPECT_EQ(std::make_tuple(m_catalogs.GetStairDirection(19), m_catalogs.GetStairDirection(12),
                              m_catalogs.GetStairDirection(24), m_catalogs.GetStairDirection(99)),
              std::make_tuple(0, 2, 4, -1));
}

TEST_F(CatalogPages, PiecesAreFoundInCatalogueOrderAndFixturesAreDoorsAndTeleporters)
{
    // The demo files come as name and text; each is matched to its type by the file name, then
    // parsed into that type's list.
    for (const auto& [name, text] : fixtures::DemoHouseCatalogs())
        for (int32_t t = 1; t <= 7; ++t)
            if (name == CatalogFileName(static_cast<CatalogType>(t)))
                m_catalogs.List(static_cast<CatalogType>(t)) = ParseHouseCatalog(text, static_cast<CatalogType>(t));
    CatalogType type{};
    int32_t category = -1, row = -1;
    // Starts as true so that the false expected below must have been written by the call.
    bool variant = true;
    ASSERT_TRUE(m_catalogs.FindPieceInCatalogues(fixtures::kHouseFloorB, &type, &category, &row, &variant));
    EXPECT_EQ(std::make_tuple(type, row, variant), std::make_tuple(CatalogType::Floors, 0, false));
    ASSERT_TRUE(m_catalogs.FindPieceInCatalogues(fixtures::kHouseLowRoof, &type, &category, &row, &variant));
    EXPECT_EQ(type, CatalogType::Roof);
    EXPECT_FALSE(m_catalogs.FindPieceInCatalogues(0, &type, &category, &row, &variant)) << "empty slots hold 0";
    // A graphic only among a wall row's variants.
    m_catalogs.List(CatalogType::Walls)[0].variants[3] = 777;
    ASSERT_TRUE(m_catalogs.FindPieceInCatalogues(777, &type, &category, &row, &variant));
    EXPECT_EQ(std::make_tuple(type, variant), std::make_tuple(CatalogType::Walls, true));

    EXPECT_TRUE(m_catalogs.IsFixture(fixtures::kHouseDoor));
    EXPECT_TRUE(m_catalogs.IsFixture(fixtures::kHouseTeleporter));
    EXPECT_FALSE(m_catalogs.IsFixture(fixtures::kHouseWall));
    EXPECT_FALSE(m_catalogs.IsFixture(0));
}

TEST(HouseCatalog, RoofTooltipsByCategoryAndPage)
{
    // Tooltips rise by one per cell and may run on over the page: category 7 has 1070656 in cell
    // 15 of page 0 and 1070659 in cell 2 of page 1.
    struct Case {
        int32_t category, page, cell, expected;
    } cases[] = {{6, 0, 9, 1070649},  {6, 0, 10, 1070650}, {7, 0, 15, 1070656}, {7, 1, 2, 1070659},
                 {8, 0, 6, 1070680},  {13, 0, 15, 1070673}, {9, 1, 12, 1070679}, {9, 1, 5, -1},
                 {3, 0, 14, 1070654}, {3, 0, 15, -1},      {14, 1, 5, 1070682}, {14, 1, 14, -1},
                 {15, 1, 14, 1070689}, {16, 0, 0, -1}};
    for (const Case& c : cases) {
        int32_t out[16];
        // A cell the call leaves alone reads as -1, the same as no tooltip.
        std::fill(std::begin(out), std::end(out), -1);
        GetRoofTooltips(c.category, c.page, out);
        EXPECT_EQ(out[c.cell], c.expected) << c.category << "/" << c.page << "/" << c.cell;
    }
}

} // namespace
