#include "world/TerrainTestSupport.h"

#include "core/Memory.h"
#include "core/MulFiles.h"
#include "fixtures/AnimWriters.h"
#include "fixtures/TempDir.h"
#include "fixtures/WorldWriters.h"
#include "world/BodyTables.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Multis.h"
#include "world/ObjectUpdates.h"
#include "world/SceneGridLocal.h"
#include "world/TerrainLocal.h"
#include "world/Tiledata.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using fixtures::kSceneGrass;
using fixtures::kSceneTree;
using fixtures::kSceneWall;
using fixtures::MapWriter;
using fixtures::StaticDef;

// What a build made of each place of the square around the centre: graphic, place, keys,
// rectangle, corners and their light, and the tile's position in its cell.
using Snapshot = std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>>;
Snapshot SquareSnapshot()
{
    Snapshot cells;
    for (int32_t y = MapCenterY - 18; y <= MapCenterY + 18; ++y)
        for (int32_t x = MapCenterX - 18; x <= MapCenterX + 18; ++x) {
            std::vector<int32_t>& v = cells[{x, y}];
            int32_t position = 0;
            for (WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext, ++position) {
                if (!o->IsLand() || o->m_x != x || o->m_y != y)
                    continue;
                auto* tile = static_cast<LandTile*>(o);
                v.insert(v.end(), {position, tile->m_landGraphic, tile->m_z, tile->m_placed, tile->m_columnKey,
                                   tile->m_rowKey, tile->m_altitudeKey, tile->m_screenRect.left,
                                   tile->m_screenRect.top, tile->m_screenRect.right, tile->m_screenRect.bottom,
                                   tile->IsStretchedLand() ? 1 : 0});
                if (tile->IsStretchedLand()) {
                    auto* s = static_cast<StretchedLandTile*>(tile);
                    for (int32_t k = 0; k < 4; ++k)
                        v.insert(v.end(), {s->m_corners[k], s->m_cornerLight[k]});
                    v.insert(v.end(), {s->m_steep, s->m_splitAlong02 ? 1 : 0, s->m_highestCorner[0],
                                       s->m_highestCorner[1], s->m_triangles[0][0], s->m_triangles[1][2]});
                }
            }
        }
    return cells;
}

// Facet 0: textured grass with hills around (1000, 1000) and a flat cell next to a slope; the
// strip beyond the wrap area near (5125, 100); statics in a few blocks. Facet 4: flat grass.
class TerrainFilesTest : public fixtures::TerrainTest {
protected:
    void WriteTerrain() override
    {
        MapWriter map(6144, 4096, kSceneGrass, 0);
        for (int32_t y = 960; y < 1040; ++y)
            for (int32_t x = 960; x < 1040; ++x)
                map.SetCell(x, y, kSceneGrass, 0);
        map.SetCell(1012, 1000, kSceneGrass, 9); // two cells east of the flat cell (1010, 1000)
        // Terraces around (2000, 2000): 6 x 6 flat patches of altitudes unlike their neighbours',
        // flat tiles inside them and stretched ones along their edges.
        for (int32_t y = 1970; y < 2030; ++y)
            for (int32_t x = 1970; x < 2030; ++x)
                map.SetCell(x, y, kSceneGrass, static_cast<int8_t>((x / 6 * 7 + y / 6 * 13) % 11 - 5));
        for (int32_t y = 96; y < 104; ++y)
            for (int32_t x = 5096; x < 5136; ++x)
                map.SetCell(x, y, x >= 5120 ? 113 : kSceneGrass, 0);
        for (int32_t y = 96; y < 104; ++y)
            for (int32_t x = 0; x < 24; ++x)
                map.SetCell(x, y, kSceneGrass, 0);
        // Slopes and two graphics where a square in the wrap area reaches past the seam and over
        // the map's last row: the corners of those cells are read across both.
        for (int32_t y : {4090, 4091, 4092, 4093, 4094, 4095, 0, 1, 2, 3})
            for (int32_t x = 5108; x < 5124; ++x)
                map.SetCell(x, y, (x + y) % 3 == 0 ? 113 : kSceneGrass, static_cast<int8_t>((x * 3 + y * 5) % 9 - 4));
        for (int32_t y : {4090, 4091, 4092, 4093, 4094, 4095, 0, 1, 2, 3})
            for (int32_t x = 0; x < 8; ++x)
                map.SetCell(x, y, kSceneGrass, static_cast<int8_t>((x * 7 + y) % 5 - 2));
        // Slopes around (3000, 3000) in a checker of grass and a graphic of the same low byte
        // that has no texture (259).
        for (int32_t y = 2970; y < 3030; ++y)
            for (int32_t x = 2970; x < 3030; ++x)
                map.SetCell(x, y, (x + y) % 2 == 0 ? kSceneGrass : kSceneGrass + 256,
                            static_cast<int8_t>((x * 3 + y * 5) % 9 - 4));
        // Slopes of a textured graphic whose winter one (282) has no texture, around (4000, 1000).
        for (int32_t y = 970; y < 1030; ++y)
            for (int32_t x = 3970; x < 4030; ++x)
                map.SetCell(x, y, kWinterTurned, static_cast<int8_t>((x * 5 + y * 3) % 7 - 3));
        std::vector<fixtures::LandTileDef> land = fixtures::SceneLandTiles();
        land.push_back({kWinterTurned, 0, kSceneGrass, "turns to snow"});
        fixtures::WriteFileBytes(File("tiledata.mul"), fixtures::MakeTiledata(land, fixtures::SceneItemTiles()));
        map.Write(File("map0.mul"));
        fixtures::WriteStatics(File("staidx0.mul"), File("statics0.mul"), 4096,
                               {{1001, 1001, static_cast<uint16_t>(kSceneTree), 0, 0},
                                {1003, 1001, static_cast<uint16_t>(kSceneWall), 0, 0},
                                {1030, 1001, static_cast<uint16_t>(kSceneWall), 0, 0},
                                {5117, 100, static_cast<uint16_t>(kSceneWall), 0, 0}});
        MapWriter facet4(1448, 1448, kSceneGrass, 0);
        for (int32_t y = 96; y < 104; ++y)
            for (int32_t x = 1424; x < 1448; ++x)
                facet4.SetCell(x, y, kSceneGrass, 0);
        facet4.Write(File("map4.mul"));
    }

    int32_t LiveStatics() const { return GetPoolStats(PoolKind::Static).live; }

    static constexpr int32_t kWinterTurned = 196;
};

// A step east across the seam of the wrap area puts the centre at x 0 and moves every placed
// object by the wrap width exactly once, on a facet whose width is a multiple of the grid side
// (5120) and on one that is not (1448: an object moved into a later cell must not move again).
// Each cell keeps its objects in their order, each object's rectangle that of its new place.
TEST_F(TerrainFilesTest, StepAcrossTheSeamWrapsTheCentreAndShiftsEachObjectOnce)
{
    struct Case {
        int32_t facet, width;
    };
    for (Case c : {Case{0, 5120}, Case{4, 1448}}) {
        SCOPED_TRACE(c.facet);
        SetFacet(c.facet);
        EnterAt(c.width - 1, 100);
        std::vector<Item*> items;
        for (int32_t dx = -8; dx <= 0; ++dx) {
            Item* item = CreateItem(0x40000100u + static_cast<uint32_t>(dx + 8), fixtures::kSceneCoin, 0);
            item->PlaceAt(PackXY(c.width - 1 + dx, 100 + dx), 0);
            items.push_back(item);
        }
        // The cells that stay in the window on both sides of the step, by their x after it.
        auto cellsInOrder = [](int32_t shift) {
            std::vector<std::vector<WorldObject*>> cells;
            for (int32_t x = -16; x <= 16; ++x)
                for (int32_t y = 84; y <= 116; ++y) {
                    cells.emplace_back();
                    for (WorldObject* o = GetCellHead(CellIndexOf(x + shift, y)); o; o = o->m_cellNext)
                        cells.back().push_back(o);
                }
            return cells;
        };
        const auto before = cellsInOrder(c.width);
        MoveView(1, 0, 0);
        EXPECT_EQ(MapCenterX, 0);
        EXPECT_EQ(cellsInOrder(0), before);
        for (const std::vector<WorldObject*>& cell : before)
            for (WorldObject* o : cell) {
                const WorldRect kept = o->m_screenRect;
                o->ComputeScreenRect();
                EXPECT_TRUE(kept.left == o->m_screenRect.left && kept.top == o->m_screenRect.top &&
                            kept.right == o->m_screenRect.right && kept.bottom == o->m_screenRect.bottom)
                    << o->m_x << "," << o->m_y;
            }
        for (int32_t i = 0; i < static_cast<int32_t>(items.size()); ++i) {
            EXPECT_EQ(items[i]->m_x, i - 9) << i;
            EXPECT_EQ(items[i]->m_y, 92 + i) << i;
        }
        EXPECT_EQ(m_player->m_x, -1);
        // Every cell of the land square has exactly one tile afterwards.
        for (int32_t x = -18; x <= 18; ++x)
            for (int32_t y = 82; y <= 118; ++y) {
                int32_t count = 0;
                for (WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext)
                    count += o->IsLand() && o->m_x == x && o->m_y == y;
                ASSERT_EQ(count, 1) << x << "," << y;
            }
        for (Item* item : items)
            item->Release();
        SetFacet(0);
    }
}

// A mobile cut into slices, moved across the seam with the land under it: each slice stays before
// the land of its cell, where its owner's placement puts it, so the cell draws in the order it
// drew before the step.
TEST_F(TerrainFilesTest, SlicesStayBeforeTheLandOfTheirCellsAcrossTheSeam)
{
    LoadMobTypesFromText(fixtures::MakeMobTypes(fixtures::DemoMobTypes()));
    EnterAt(5119, 100);
    auto* mobile = new Mobile(0x100, 200, 0); // an animal body: drawn in slices
    mobile->PlaceAt(PackXY(5115, 100), 0);
    auto slicesBeforeLand = [] {
        int32_t slices = 0;
        for (int32_t cell = 0; cell < kCellCount; ++cell) {
            bool landSeen = false;
            for (WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext) {
                landSeen = landSeen || o->IsLand();
                if (o->IsSpriteSlice()) {
                    EXPECT_FALSE(landSeen) << o->m_x << "," << o->m_y;
                    ++slices;
                }
            }
        }
        return slices;
    };
    ASSERT_GT(slicesBeforeLand(), 0);
    MoveView(1, 0, 0);
    ASSERT_EQ(mobile->m_x, -5);
    EXPECT_GT(slicesBeforeLand(), 0);
    mobile->Release();
    FreeMobTypes();
}

// Near the seam the statics of the far side are loaded beside the near side, and a wrap keeps
// them loaded under their shifted place: the static at 5117 shows at -3 once wrapped, once.
TEST_F(TerrainFilesTest, StaticsAcrossTheSeamAreLoadedOnceUnderTheirWrappedPlace)
{
    EnterAt(5, 100);
    auto wallsAt = [](int32_t x, int32_t y) {
        int32_t count = 0;
        for (WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext)
            count += o->IsStaticBased() && !o->IsItem() && o->m_x == x && o->m_y == y;
        return count;
    };
    EXPECT_EQ(wallsAt(-3, 100), 1);
    MoveView(-1, 0, 0);
    MoveView(-1, 0, 0);
    MoveView(-1, 0, 0);
    MoveView(-1, 0, 0);
    MoveView(-1, 0, 0);
    MoveView(-1, 0, 0); // now at 5119, everything shifted by +5120
    EXPECT_EQ(MapCenterX, 5119);
    EXPECT_EQ(wallsAt(5117, 100), 1);
    EXPECT_EQ(wallsAt(-3, 100), 0);
}

TEST_F(TerrainFilesTest, LandBeyondTheWrapAreaIsTheMapsAndOffItIsTheVoidGraphic)
{
    EnterAt(5130, 100);
    ASSERT_NE(LandAt(5115, 100), nullptr);
    EXPECT_EQ(LandAt(5115, 100)->m_landGraphic, kVoidLandGraphic);
    ASSERT_NE(LandAt(5125, 100), nullptr);
    EXPECT_EQ(LandAt(5125, 100)->m_landGraphic, 113);
}

// A textured cell is stretched when its corners differ or, flat itself, when a cell of the 4 x 4
// around it differs (the slope two cells east of (1010, 1000)).
TEST_F(TerrainFilesTest, FlatTexturedCellNextToASlopeIsStretched)
{
    EnterAt(1000, 1000);
    struct Case {
        int32_t x, y;
        bool stretched;
    };
    for (Case c : {Case{1010, 1000, true}, Case{1011, 1000, true}, Case{1005, 1005, false}, Case{1009, 1003, false}}) {
        LandTile* tile = LandAt(c.x, c.y);
        ASSERT_NE(tile, nullptr) << c.x << "," << c.y;
        EXPECT_EQ(tile->IsStretchedLand(), c.stretched) << c.x << "," << c.y;
    }
}

// Each tile of a square built over terraced ground has the corners the map holds for its cell,
// read one by one outside any build: a flat tile its one altitude, a stretched one its four and
// the light of the slopes of the nine cells around it.
TEST_F(TerrainFilesTest, EachTileOfABuildHasTheCornersOfItsCell)
{
    EnterAt(2000, 2000);
    auto cornersOf = [](int32_t x, int32_t y, int8_t corners[4]) {
        const int32_t read[4] = {GetMapAltitude(x, y), GetMapAltitude(x + 1, y), GetMapAltitude(x + 1, y + 1),
                                 GetMapAltitude(x, y + 1)};
        for (int32_t k = 0; k < 4; ++k)
            corners[k] = static_cast<int8_t>(read[k]);
    };
    int32_t flat = 0, stretched = 0;
    for (int32_t y = 2000 - 18; y <= 2000 + 18; ++y)
        for (int32_t x = 2000 - 18; x <= 2000 + 18; ++x) {
            LandTile* tile = LandAt(x, y);
            ASSERT_NE(tile, nullptr) << x << "," << y;
            int8_t cells[9][4];
            for (int32_t i = 0; i < 9; ++i)
                cornersOf(x - 1 + i % 3, y - 1 + i / 3, cells[i]);
            const int8_t* corners = cells[4];
            if (!tile->IsStretchedLand()) {
                ++flat;
                for (int32_t k = 0; k < 4; ++k)
                    EXPECT_EQ(tile->m_z, corners[k]) << x << "," << y;
                continue;
            }
            ++stretched;
            auto* s = static_cast<StretchedLandTile*>(tile);
            StretchedLandTile* expected = AllocStretchedLandTile(tile->m_landGraphic, x, y, tile->m_z, corners);
            expected->ComputeCornerDarkness(cells);
            for (int32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(s->m_corners[k], corners[k]) << x << "," << y << " corner " << k;
                EXPECT_EQ(s->m_cornerLight[k], expected->m_cornerLight[k]) << x << "," << y << " corner " << k;
            }
            expected->Release();
        }
    EXPECT_GT(flat, 100);
    EXPECT_GT(stretched, 100);
}

// A square built across the wrap area's seam and over the map's last row holds, for each place,
// the graphic and corners of the map cell it is made from, as the cell's reads give them one by
// one: inside the wrap area the cell it wraps to; beyond it the map's own cell, or the void
// graphic where the map has none for it (with the corners of the cell where the map does).
TEST_F(TerrainFilesTest, ASquareAcrossTheSeamAndTheLastRowHasEachCellsGraphicAndCorners)
{
    for (int32_t centreX : {2, 5125}) {
        SCOPED_TRACE(centreX);
        FlushCellGrid();
        EnterAt(centreX, 4094);
        const bool wrapped = centreX < WrapWidth;
        int32_t stretched = 0;
        for (int32_t y = 4094 - 18; y <= 4094 + 18; ++y)
            for (int32_t x = centreX - 18; x <= centreX + 18; ++x) {
                int32_t mapX = x, mapY = y, graphic = kVoidLandGraphic;
                if (wrapped) {
                    mapX = terrain::WrapOnce(x, WrapWidth);
                    mapY = terrain::WrapOnce(y, WrapHeight);
                    graphic = terrain::RawLandGraphic(mapX, mapY);
                } else if (x >= WrapWidth && y < WrapHeight) {
                    graphic = terrain::RawLandGraphic(x, y);
                }
                LandTile* tile = LandAt(x, y);
                ASSERT_NE(tile, nullptr) << x << "," << y;
                EXPECT_EQ(tile->m_landGraphic, graphic & 0x7FFF) << x << "," << y;
                int8_t corners[4];
                GetCornerAltitudes(mapX, mapY, corners);
                if (!tile->IsStretchedLand()) {
                    EXPECT_EQ(tile->m_z, corners[0]) << x << "," << y;
                    continue;
                }
                ++stretched;
                for (int32_t k = 0; k < 4; ++k)
                    EXPECT_EQ(static_cast<StretchedLandTile*>(tile)->m_corners[k], corners[k]) << x << "," << y;
            }
        EXPECT_GT(stretched, 20);
    }
}

// A view that jumps takes its land tiles out of the grid and places them again in the new square:
// each square, reached by a jump or built on an empty grid, holds the tiles a new build makes
// (graphic, place, keys, rectangle, corners and their light, order in the cell), and no tile is
// left alive outside the grid.
TEST_F(TerrainFilesTest, LandPlacedAgainAfterAJumpIsAsNewlyBuilt)
{
    auto snapshot = SquareSnapshot;
    auto liveTiles = [] { return GetPoolStats(PoolKind::Land).live + GetPoolStats(PoolKind::StretchedLand).live; };
    // A short move keeps the tiles of the cells still in the window, inside the square or not.
    auto tilesInGrid = [] {
        int32_t count = 0;
        for (int32_t cell = 0; cell < kCellCount; ++cell)
            for (WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext)
                count += o->IsLand() ? 1 : 0;
        return count;
    };
    auto newlyBuilt = [&](int32_t x, int32_t y) {
        FlushCellGrid();
        EnterAt(x, y);
        return snapshot();
    };
    const Snapshot hills = newlyBuilt(1000, 1000);
    const Snapshot seam = newlyBuilt(5130, 100);
    const Snapshot edge = newlyBuilt(1025, 1010);
    // Far jumps (the whole grid flushed) and a short one (a few columns flushed), each way.
    struct Step {
        int32_t x, y;
        const Snapshot* expected;
    };
    for (Step step : {Step{1000, 1000, &hills}, Step{5130, 100, &seam}, Step{1000, 1000, &hills},
                      Step{1025, 1010, &edge}, Step{1000, 1000, &hills}}) {
        SCOPED_TRACE(testing::Message() << step.x << "," << step.y);
        EnterAt(step.x, step.y);
        EXPECT_TRUE(snapshot() == *step.expected);
        // Every tile taken out and not placed again was released.
        EXPECT_EQ(liveTiles(), tilesInGrid());
    }
}

// While flushed land is held, the tiles a flush of the grid takes out stay live for the next
// build, which places them again: each square, built over and over after flushes, holds what a
// build on a fresh grid makes, and the tiles are the held ones rather than new; ending the hold
// releases the tiles still waiting.
TEST_F(TerrainFilesTest, LandHeldAcrossFlushesIsPlacedAgainAsNewlyBuilt)
{
    auto placedTiles = [] {
        std::set<WorldObject*> tiles;
        for (int32_t cell = 0; cell < kCellCount; ++cell)
            for (WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext)
                if (o->IsLand())
                    tiles.insert(o);
        return tiles;
    };
    std::map<std::pair<int32_t, int32_t>, Snapshot> fresh;
    const std::pair<int32_t, int32_t> places[] = {{1000, 1000}, {2000, 2000}, {5130, 100}, {1025, 1010}};
    for (auto [x, y] : places) {
        FlushCellGrid();
        EnterAt(x, y);
        fresh[{x, y}] = SquareSnapshot();
    }
    HoldFlushedLand(true);
    std::set<WorldObject*> everHeld = placedTiles();
    for (auto [x, y] : {places[1], places[0], places[3], places[2], places[1]}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        FlushCellGrid();
        EXPECT_TRUE(placedTiles().empty());
        for (WorldObject* tile : everHeld)
            EXPECT_TRUE(IsValidObject(tile));
        EnterAt(x, y);
        const bool asFresh = SquareSnapshot() == fresh[{x, y}];
        EXPECT_TRUE(asFresh);
        const std::set<WorldObject*> placed = placedTiles();
        everHeld.insert(placed.begin(), placed.end());
    }
    // Every live tile is one the grid held or holds: none was made and lost on the way.
    FlushCellGrid();
    EXPECT_EQ(static_cast<size_t>(GetPoolStats(PoolKind::Land).live + GetPoolStats(PoolKind::StretchedLand).live),
              everHeld.size());
    HoldFlushedLand(false);
    for (WorldObject* tile : everHeld)
        EXPECT_FALSE(IsValidObject(tile));
    EXPECT_EQ(GetPoolStats(PoolKind::Land).live + GetPoolStats(PoolKind::StretchedLand).live, 0);
}

// The land a build leaves waiting is made, when its cells are used, as a build making it all at
// once makes it: the same steps (items placed in waiting cells, a cell read, a step that flushes a
// column and builds one, a build at the same place, a change of season in between) give the same
// grid, every cell's entries in their order with their keys and rectangles, and the same bounds,
// on hills, terraces with stretched tiles and across the seam. Land never used is never made, and
// a flush takes it out.
TEST_F(TerrainFilesTest, LandLeftWaitingIsMadeAsABuildMakesIt)
{
    auto grid = [] {
        std::vector<std::vector<int32_t>> cells(kCellCount);
        for (int32_t cell = 0; cell < kCellCount; ++cell) {
            const WorldRect b = GetCellBounds(cell);
            cells[cell] = {b.left, b.top, b.right, b.bottom};
            for (WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext) {
                cells[cell].insert(cells[cell].end(),
                                   {o->IsLand() ? 1 : 0, o->IsStretchedLand() ? 1 : 0, o->m_x, o->m_y, o->m_z,
                                    o->m_columnKey, o->m_rowKey, o->m_altitudeKey, o->m_screenRect.left,
                                    o->m_screenRect.top, o->m_screenRect.right, o->m_screenRect.bottom});
                if (o->IsLand())
                    cells[cell].push_back(static_cast<LandTile*>(o)->m_landGraphic);
            }
        }
        return cells;
    };
    auto liveTiles = [] { return GetPoolStats(PoolKind::Land).live + GetPoolStats(PoolKind::StretchedLand).live; };
    struct Case {
        int32_t x, y;
    };
    for (Case c : {Case{1000, 1000}, Case{2000, 2000}, Case{5130, 100}, Case{4000, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        auto steps = [&](bool wait) {
            scene::LetLandWait(wait);
            CurrentSeason = 1;
            // A jump: the whole grid is flushed and the square built anew.
            EnterAt(c.x, c.y + 200);
            EnterAt(c.x, c.y);
            if (wait) {
                // Only the cells holding something (the player, the statics) were made.
                EXPECT_LT(liveTiles(), 100);
            }
            CurrentSeason = 3;
            std::vector<Item*> items;
            for (int32_t k = 0; k < 4; ++k) {
                Item* item = CreateItem(0x40000200u + static_cast<uint32_t>(k), fixtures::kSceneCoin, 0);
                item->PlaceAt(PackXY(c.x - 9 + 5 * k, c.y + 7 - 3 * k), GetMapAltitude(c.x - 9 + 5 * k, c.y + 7 - 3 * k));
                items.push_back(item);
            }
            EXPECT_NE(LandAt(c.x + 11, c.y - 13), nullptr);
            MoveView(1, 0, GetMapAltitude(c.x + 1, c.y));
            SetMapPosition(c.x + 1, c.y, GetMapAltitude(c.x + 1, c.y), 0);
            auto result = grid();
            for (Item* item : items)
                item->Release();
            CurrentSeason = 1;
            return result;
        };
        const auto made = steps(false);
        const auto waited = steps(true);
        EXPECT_TRUE(waited == made);
    }
    // A flush takes out the land never used, none of it made.
    scene::LetLandWait(true);
    EnterAt(1000, 1200);
    FlushCellGrid();
    const int32_t before = liveTiles();
    EnterAt(1000, 1000);
    EXPECT_TRUE(scene::AnyLandPlaced());
    EXPECT_TRUE(scene::HasLandAt(1010, 990));
    FlushCellGrid();
    EXPECT_FALSE(scene::HasLandAt(1010, 990));
    EXPECT_LT(liveTiles() - before, 100);
}

// Only textured land is stretched over its slope: over a checker of a textured graphic and an
// untextured one that share their low byte, each sloped grass tile is stretched and no tile of
// the other graphic is, whichever of the two the build asked about last.
TEST_F(TerrainFilesTest, OnlyTexturedLandIsStretchedOverItsSlope)
{
    EnterAt(3000, 3000);
    int32_t stretched = 0, plain = 0;
    for (int32_t y = 2982; y <= 3018; ++y)
        for (int32_t x = 2982; x <= 3018; ++x) {
            const LandTile* tile = LandAt(x, y);
            ASSERT_NE(tile, nullptr) << x << "," << y;
            int8_t corners[4];
            GetCornerAltitudes(x, y, corners);
            const bool sloped = corners[0] != corners[1] || corners[1] != corners[2] || corners[2] != corners[3];
            if (tile->m_landGraphic == kSceneGrass + 256) {
                EXPECT_FALSE(tile->IsStretchedLand()) << x << "," << y;
                ++plain;
            } else if (sloped) {
                EXPECT_TRUE(tile->IsStretchedLand()) << x << "," << y;
                ++stretched;
            }
        }
    EXPECT_GT(stretched, 300);
    EXPECT_GT(plain, 600);
}

// A view the server put beyond the wrap area's height (its land read from the map one wrap height
// up) that steps back across the seam keeps the land it moved along: the tiles of the cells that
// stay are the same objects, and the square holds what a new build there makes.
TEST_F(TerrainFilesTest, AStepBackFromBeyondTheWrapHeightKeepsTheLandItMoved)
{
    auto squareTiles = [] {
        std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> cells;
        for (int32_t y = MapCenterY - 18; y <= MapCenterY + 18; ++y)
            for (int32_t x = MapCenterX - 18; x <= MapCenterX + 18; ++x) {
                LandTile* tile = LandAt(x, y);
                if (tile == nullptr)
                    continue;
                cells[{x, y}] = {tile->m_landGraphic, tile->m_z, tile->IsStretchedLand() ? 1 : 0,
                                 tile->m_screenRect.left, tile->m_screenRect.top};
            }
        return cells;
    };
    FlushCellGrid();
    EnterAt(1000, 999);
    const auto built = squareTiles();
    ASSERT_EQ(built.size(), 37u * 37u);
    FlushCellGrid();
    EnterAt(1000, 1000 + WrapHeight);
    const LandTile* staying = LandAt(1000, 1010 + WrapHeight);
    ASSERT_NE(staying, nullptr);
    MoveView(0, -1, 0);
    ASSERT_EQ(MapCenterY, 999);
    EXPECT_EQ(LandAt(1000, 1010), staying);
    EXPECT_TRUE(squareTiles() == built);
}

// A step after the grid lost all its land (a flush that kept the window where it was) builds
// the whole square, each place once; a step with the land in place adds only what it enters.
TEST_F(TerrainFilesTest, AStepBuildsEachPlaceOfTheSquareOnceWhateverLandTheGridKept)
{
    auto landCounts = [] {
        std::map<std::pair<int32_t, int32_t>, int32_t> counts;
        for (int32_t cell = 0; cell < kCellCount; ++cell)
            for (WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext)
                if (o->IsLand())
                    ++counts[{o->m_x, o->m_y}];
        return counts;
    };
    auto expectSquareOnce = [&](int32_t centerX, int32_t centerY) {
        const auto counts = landCounts();
        int32_t missing = 0, doubled = 0;
        for (int32_t y = centerY - 18; y <= centerY + 18; ++y)
            for (int32_t x = centerX - 18; x <= centerX + 18; ++x) {
                auto found = counts.find({x, y});
                missing += found == counts.end();
                doubled += found != counts.end() && found->second > 1;
            }
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(doubled, 0);
    };
    EnterAt(1000, 1000);
    FlushCellGrid();
    ASSERT_TRUE(landCounts().empty());
    m_player->PlaceAt(PackXY(1001, 1000), GetMapAltitude(1001, 1000));
    MoveView(1, 0, GetMapAltitude(1001, 1000));
    expectSquareOnce(1001, 1000);
    const size_t afterRebuild = landCounts().size();
    MoveView(0, 1, GetMapAltitude(1001, 1001));
    expectSquareOnce(1001, 1001);
    // One row of 37 entered; the window kept the row that left.
    EXPECT_EQ(landCounts().size(), afterRebuild + 37);
    // Land taken out since the last build, by a cell's flush or a tile's release, comes back in a
    // build at the same place and in a step; with nothing taken out the tiles stay as they were.
    FlushCell(995, 1004);
    SetMapPosition(1001, 1001, GetMapAltitude(1001, 1001), 0);
    expectSquareOnce(1001, 1001);
    LandAt(1001, 1010)->Release();
    MoveView(1, 0, GetMapAltitude(1002, 1001));
    expectSquareOnce(1002, 1001);
    const LandTile* kept = LandAt(1010, 1001);
    const size_t tiles = landCounts().size();
    SetMapPosition(1002, 1001, GetMapAltitude(1002, 1001), 0);
    EXPECT_EQ(LandAt(1010, 1001), kept);
    EXPECT_EQ(landCounts().size(), tiles);
}

// Each build of the land square reads the map it is built on: the same place on a flat facet
// and back on the hilly one, the altitudes of the build before must not carry over.
TEST_F(TerrainFilesTest, ABuildOnAnotherFacetReadsThatFacetsAltitudes)
{
    struct Case {
        int32_t facet;
        bool slope;
    };
    for (Case c : {Case{0, true}, Case{4, false}, Case{0, true}}) {
        SCOPED_TRACE(c.facet);
        SetFacet(c.facet);
        EnterAt(1000, 1000);
        LandTile* tile = LandAt(1012, 1000);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->IsStretchedLand(), c.slope);
        if (!c.slope) {
            EXPECT_EQ(tile->m_z, 0);
        }
    }
    SetFacet(0);
}

TEST_F(TerrainFilesTest, MovingInsideTheWindowLoadsNoStaticsAndLeavingItLoadsTheNewBlocks)
{
    EnterAt(1000, 1000); // window blocks 122..127 in x: the wall at 1030 (block 128) is outside
    int32_t live = LiveStatics();
    EXPECT_EQ(live, 2);
    MoveView(1, 0, 0); // (1001 - 18) >> 3 is still 122
    EXPECT_EQ(LiveStatics(), live);
    MoveView(1, 0, 0); // 123: the wall at 1030 comes in
    EXPECT_EQ(LiveStatics(), 3);
    for (int32_t step = 0; step < 58; ++step)
        MoveView(1, 0, 0);
    EXPECT_EQ(MapCenterX, 1060);
    EXPECT_EQ(LiveStatics(), 0);
}

TEST_F(TerrainFilesTest, LineOfSightTestsOnlyThePointsBetween)
{
    EnterAt(1000, 1000);
    struct Case {
        int32_t fromX, toX;
        bool expected;
    };
    // The wall stands at (1003, 1001), 20 high; the tree at (1001, 1001) blocks nothing (flags 0x40).
    for (Case c : {Case{1002, 1003, true}, Case{1003, 1004, true}, Case{1001, 1005, false}, Case{1005, 1001, false},
                   Case{1004, 1008, true}}) {
        EXPECT_EQ(HasLineOfSight(PackXY(c.fromX, 1001), 5, PackXY(c.toX, 1001), 5, 0x10), c.expected)
            << c.fromX << " -> " << c.toX;
    }
    EXPECT_TRUE(HasLineOfSight(PackXY(1003, 1001), 5, PackXY(1003, 1001), 5, 0x10));
}

// Within reach means within three cells and nothing impassable between the thing (or what holds
// it) and the player: the tree at (1001, 1001) stands between the player and an item beyond it.
TEST_F(TerrainFilesTest, AThingBehindSomethingImpassableIsOutOfReach)
{
    EnterAt(1000, 1001);
    struct Case {
        int32_t x, y;
        bool reachable;
    } cases[] = {{1002, 1001, false}, {1000, 1003, true}, {1001, 1002, true}, {1004, 1001, false}};
    uint32_t serial = 0x40000100;
    for (const Case& c : cases) {
        Item* item = CreateObjectOfClass(serial++, fixtures::kSceneCoin, 0);
        item->PlaceAt(PackXY(c.x, c.y), GetMapAltitude(c.x, c.y));
        EXPECT_EQ(CanReachObject(item), c.reachable) << c.x << "," << c.y;
        item->Release();
    }
}

TEST_F(TerrainFilesTest, SurfaceAltitudeIsTheHighestTopOfTheCell)
{
    EnterAt(1000, 1000);
    EXPECT_EQ(GetTopSurfaceZ(1002, 1002), 0);
    EXPECT_EQ(GetTopSurfaceZ(1003, 1001), 20);
    EXPECT_EQ(GetTopSurfaceZ(1011, 1000), 4); // the mean of (1012, 1000) = 9 and (1011, 1001) = 0
}

TEST(TerrainQueryTest, TileDistanceAcrossTheSeamAndBetweenAreas)
{
    struct Case {
        int32_t ax, ay, bx, by, expected;
    };
    for (Case c : {Case{5000, 10, 5200, 10, kFarDistance}, Case{10, 10, 5110, 10, 20}, Case{10, 4090, 10, 5, 11},
                   Case{5200, 10, 5300, 40, 100}, Case{3, 4, 7, 5, 4}}) {
        EXPECT_EQ(TileDistance(PackXY(c.ax, c.ay), PackXY(c.bx, c.by)), c.expected)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
    }
}

TEST(TerrainQueryTest, UnknownFacetsReadAsTheUnknownRow)
{
    EXPECT_FALSE(IsValidFacetIndex(5));
    EXPECT_FALSE(IsValidFacetIndex(-1));
    EXPECT_STREQ(GetFacetName(200), "Unknown");
    EXPECT_EQ(GetFacetInfo(-7).mapWidth, 0);
    EXPECT_EQ(GetFacetInfo(2).mapWidth, 2304);
    EXPECT_EQ(FacetIndexFromText(std::string_view("You are now in Duskhollow.")), 3);
    EXPECT_EQ(FacetIndexFromText(std::u16string_view(u"nowhere")), kUnknownFacet);
    SetFacet(9);
    EXPECT_EQ(CurrentFacet, 0);
    EXPECT_EQ(MapWidth, 6144);
    EXPECT_TRUE(IsCriminalWarningFacet());
}

class SlopeTest : public fixtures::TerrainTest {
protected:
    void WriteTerrain() override
    {
        MapWriter map(6144, 4096, kSceneGrass, 0);
        // Cells (2k, 0..1) hold d = z(x, y), g = z(x+1, y), f = z(x, y+1), e = z(x+1, y+1).
        for (size_t i = 0; i < std::size(kCases); ++i) {
            int32_t x = 16 + 2 * static_cast<int32_t>(i) * 2;
            const Case& c = kCases[i];
            map.SetCell(x, 8, kSceneGrass, static_cast<int8_t>(c.d));
            map.SetCell(x + 1, 8, kSceneGrass, static_cast<int8_t>(c.g));
            map.SetCell(x, 9, kSceneGrass, static_cast<int8_t>(c.f));
            map.SetCell(x + 1, 9, kSceneGrass, static_cast<int8_t>(c.e));
        }
        map.Write(File("map0.mul"));
    }
    struct Case {
        int32_t d, e, f, g, expected, steepness;
    };
    static constexpr Case kCases[] = {
        {0, 10, 0, 0, 1, 10}, {0, 10, 0, 10, 0, 20}, {0, 10, 10, 0, 2, 20}, {10, 0, 0, 0, 5, 10},
        {10, 0, 10, 0, 4, 20}, {10, 0, 0, 10, 6, 20}, {0, 0, 0, 10, 7, 10}, {0, 0, 10, 0, 3, 10},
        {0, 2, 1, 0, 0, 3},
    };
};

TEST_F(SlopeTest, SlopeClassesFollowTheDiagonalDifferences)
{
    for (size_t i = 0; i < std::size(kCases); ++i) {
        int32_t steepness = -1;
        int32_t x = 16 + 2 * static_cast<int32_t>(i) * 2;
        EXPECT_EQ(GetLandSlopeClass(x, 8, 2, &steepness), kCases[i].expected) << i;
        EXPECT_EQ(steepness, kCases[i].steepness) << i;
    }
}

class DiffListTest : public fixtures::TerrainTest {
protected:
    void WriteTerrain() override
    {
        MapWriter map(6144, 4096, kSceneGrass, 0);
        map.SetCell(0, 0, kSceneGrass, 0);
        map.Write(File("map0.mul"));
        MapWriter patch(8, 8, 113, 7);
        patch.SetCell(0, 0, 113, 7);
        patch.Write(File("mapdif0.mul"));
        fixtures::WriteDiffList(File("mapdifl0.mul"), {0});
    }
};

// The difference lists' remembered last answer belongs to the lists it came from: reloading
// them without block 0 must show the map's own block again.
TEST_F(DiffListTest, ReloadedListsForgetTheRememberedAnswer)
{
    SetDiffListLimits(0, 1, 0);
    LoadDiffLists();
    EXPECT_EQ(GetLandGraphic(1, 1), 113);
    EXPECT_EQ(GetMapAltitude(1, 1), 7);
    fixtures::WriteDiffList(File("mapdifl0.mul"), {});
    LoadDiffLists();
    EXPECT_EQ(GetLandGraphic(1, 1), kSceneGrass);
    EXPECT_EQ(GetMapAltitude(1, 1), 0);
}

} // namespace
