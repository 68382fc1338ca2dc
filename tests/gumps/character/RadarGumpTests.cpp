// The radar over a small synthetic map: golden grid cells for land (slope classes, the unshaded
// graphics, light grey), statics (depth, roofs, foliage blobs at the view's edge and in winter),
// multi pieces, standing beyond the wrap area and wrapping at the west edge; the colour scaling,
// light and hue rules; when it recomputes; the diagonal composition and the blinking marker; the
// mouse (size swap on a double click, the drag limits).
#include "core/DataFiles.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/RadarArt.h"
#include "fixtures/TerrainWriters.h"
#include "fixtures/WorldWriters.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/RadarGump.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "ui/GumpRegistry.h"
#include "ui/UiFixture.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Multis.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldLists.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr int32_t kGrass = 3, kBare = 4, kWater = 168, kMarked = 5;
constexpr int32_t kBlock = 0x100, kLow = 0x101, kRoof = 0x102, kTree = 0x103, kPiece = 0x104, kLava = 4846;
constexpr uint16_t kGrassColour = 0x0210; // green 16, blue 16
constexpr uint16_t kWaterColour = 0x0011;
constexpr uint16_t kMarkedColour = 0x4000;
constexpr uint16_t kBlockColour = 0x294A; // 10, 10, 10
constexpr uint16_t kLowColour = 0x7C00;
constexpr uint16_t kRoofColour = 0x0010;
constexpr uint16_t kTreeColour = 0x2108; // 8, 8, 8
constexpr uint16_t kPieceColour = 0x1CE7; // 7, 7, 7
constexpr uint16_t kLightGrey = 0x7BDE;
constexpr uint16_t kFrameRim = 0x4210;
constexpr uint16_t kBlack555 = 0x0421;

// A 20 x 20 frame (grid 10 x 10) whose middle 16 x 16 is map area, and a 40 x 40 one.
uint16_t SmallFrame(int32_t x, int32_t y) { return x < 2 || y < 2 || x >= 18 || y >= 18 ? kFrameRim : kBlack555; }
uint16_t LargeFrame(int32_t, int32_t) { return kBlack555; }

uint16_t Lit(uint16_t c) { return static_cast<uint16_t>(c | 0x8000); }

struct RoughPatch {
    int32_t x, y, width, height;
};
constexpr RoughPatch kRoughPatches[] = {
    {0, 0, 12, 12},         {5108, 0, 24, 12},    {6132, 0, 12, 12},   {0, 4084, 12, 12},
    {5108, 4084, 24, 12},   {6132, 4084, 12, 12}, {5108, 1990, 24, 20}, {88, 796, 36, 24},
    {3540, 3604, 24, 24},   {5412, 2756, 24, 24},
};

class RadarTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        fixtures::MapWriter map(6144, 4096, kGrass, 0);
        for (int32_t y = 88; y < 112; ++y)
            for (int32_t x = 88; x < 112; ++x)
                map.SetCell(x, y, kGrass, 0);
        map.SetCell(100, 100, kGrass, 10);  // darkens (99, 99), brightens (100, 100)
        map.SetCell(104, 100, kGrass, 10);  // would darken (103, 99): water there is not shaded
        map.SetCell(103, 99, kWater, 0);
        map.SetCell(101, 103, 2, 0);        // the "nodraw" land shows light grey
        map.SetCell(102, 103, kBare, 0);    // its radar colour 0x7FFF shows light grey
        map.SetCell(1, 100, kGrass, 0);
        map.SetCell(5118, 100, kMarked, 0); // seen across the west edge, and beside the wrap edge
        map.SetCell(5121, 100, kMarked, 0);
        // Rough land (every kind of graphic, altitudes up and down past the steepness cap) where
        // the land comparison below looks: the corners of the map and of the wrap area, the seam,
        // and where far-off view centres read.
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int32_t>((seed >> 8) % n);
        };
        constexpr uint16_t kRoughGraphics[] = {kGrass, kBare, kWater, kMarked, 2, 500, 0x5000};
        for (const RoughPatch& patch : kRoughPatches)
            for (int32_t y = patch.y; y < patch.y + patch.height; ++y)
                for (int32_t x = patch.x; x < patch.x + patch.width; ++x)
                    map.SetCell(x, y, kRoughGraphics[next(std::size(kRoughGraphics))],
                                static_cast<int8_t>(next(8) == 0 ? next(200) - 100 : next(21) - 10));
        map.Write(m_folder / "map0.mul");
        fixtures::WriteStatics(m_folder / "staidx0.mul", m_folder / "statics0.mul", 4096,
                               {{97, 97, kBlock, 0, 0},
                                {97, 97, kLow, 2, 0},   // lower than the block: hidden
                                {99, 97, kRoof, 20, 0}, // drawn at (98, 96)
                                {95, 102, kTree, 0, 0}, // at the view's left edge
                                {101, 97, kBlock, 0, 10},   // hued (hue number 10)
                                {102, 97, kBlock, 0, 3001}, // hue past the table
                                {103, 97, kLava, 0, 0},
                                {5118, 100, kBlock, 0, 0},
                                {5121, 101, kBlock, 0, 0}});
        m_folder.WriteFile("tiledata.mul",
                           fixtures::MakeTiledata({{kGrass, 0, 0, "grass"}, {kWater, 0, 0, "water"}},
                                                  {{kBlock, 0, 0, 0, 0, 0, 0, 0, 5, "block"},
                                                   {kLow, 0, 0, 0, 0, 0, 0, 0, 0, "low"},
                                                   {kRoof, 0x10000000, 0, 0, 0, 0, 0, 0, 0, "roof"},
                                                   {kTree, 0x20000, 0, 0, 0, 0, 0, 0, 0, "leaves"},
                                                   {kPiece, 0, 0, 0, 0, 0, 0, 0, 0, "piece"},
                                                   {kLava, 0, 0, 0, 0, 0, 0, 0, 0, "lava"}}));
        m_folder.WriteFile("radarcol.mul",
                           fixtures::MakeRadarColours({{kGrass, kGrassColour},
                                                       {kWater, kWaterColour},
                                                       {kBare, 0x7FFF},
                                                       {kMarked, kMarkedColour},
                                                       {0x4000 + kBlock, kBlockColour},
                                                       {0x4000 + kLow, kLowColour},
                                                       {0x4000 + kRoof, kRoofColour},
                                                       {0x4000 + kTree, kTreeColour},
                                                       {0x4000 + kPiece, kPieceColour},
                                                       {0x4000 + kLava, kBlockColour}}));
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        const std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(9, 0x001F, "Blue")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
        WorldModelStartup();
        ClearCellGrid();
        CurrentFacet = 0;
        ResetView();
        GlobalLightLevel = 0;
        PersonalLightLevel = 0;
        CurrentSeason = 0;
        platform::SetDoubleClickTimeForTesting(500);
    }
    void TearDown() override
    {
        DeleteAllGumps();
        FlushCellGrid();
        WorldModelShutdown();
        ClearCellGrid();
        ResetView();
        GlobalLightLevel = 0;
        PersonalLightLevel = 0;
        CurrentSeason = 0;
        SetBoolOption(u"Use565$", false);
        RefreshDrawingOptions();
        UiTest::TearDown();
        SetDataDirectory({});
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        return {{5010, fixtures::MakeGumpFrom(20, 20, SmallFrame)}, {5011, fixtures::MakeGumpFrom(40, 40, LargeFrame)}};
    }
    // A small radar with the view centred on (x, y): cells cover x - 5 .. x + 4.
    RadarGump* OpenAt(int32_t x, int32_t y)
    {
        MapCenterX = x;
        MapCenterY = y;
        return GumpCast<RadarGump>(OpenGump(nullptr, kRadarGumpKind, nullptr, false, false));
    }
    // The grid cell that shows map tile (x, y).
    static uint16_t Cell(RadarGump* r, int32_t x, int32_t y)
    {
        return r->GridPixel(x - (MapCenterX - r->m_gridWidth / 2), y - (MapCenterY - r->m_gridHeight / 2));
    }
};

TEST_F(RadarTest, LandCellsTakeTheirColourShadedBySlope)
{
    RadarGump* radar = OpenAt(100, 100);
    ASSERT_NE(radar, nullptr);
    ASSERT_EQ(radar->m_gridWidth, 10);
    EXPECT_EQ(Cell(radar, 95, 95), Lit(kGrassColour));           // flat
    EXPECT_EQ(Cell(radar, 99, 99), Lit(0x018C));                 // class 1, steepness 10: x 0.8
    EXPECT_EQ(Cell(radar, 100, 100), Lit(0x0273));               // class 5: x 1.2
    EXPECT_EQ(Cell(radar, 103, 99), Lit(kWaterColour));          // water is not shaded
    EXPECT_EQ(Cell(radar, 101, 103), Lit(kLightGrey));           // graphic 2
    EXPECT_EQ(Cell(radar, 102, 103), Lit(kLightGrey));           // colour 0x7FFF
    EXPECT_EQ(radar->Depth(100 - 95, 100 - 95), 138);            // altitude 10 + 128
}

TEST_F(RadarTest, StaticsObeyDepthRoofsFoliageAndHues)
{
    RadarGump* radar = OpenAt(100, 100);
    ASSERT_NE(radar, nullptr);
    // The block (top 5, height 5: x 1.3) hides the lower static listed after it.
    EXPECT_EQ(Cell(radar, 97, 97), Lit(0x35AD));
    EXPECT_EQ(radar->Depth(2, 2), 133);
    // A roof stands one tile up and left of its tile.
    EXPECT_EQ(Cell(radar, 98, 96), Lit(kRoofColour));
    EXPECT_EQ(Cell(radar, 99, 97), Lit(kGrassColour));
    // The tree at the left edge: pattern (95 + 102 + 0 + 0x103) mod 3 = 0; points outside the
    // view are dropped, the others scaled by 1000 + 200 (dy - dx), without a depth test.
    EXPECT_EQ(Cell(radar, 95, 102), Lit(kTreeColour));
    EXPECT_EQ(Cell(radar, 96, 101), Lit(0x1084)); // (1, -1): x 0.6
    EXPECT_EQ(Cell(radar, 96, 102), Lit(0x18C6)); // (1, 0): x 0.8
    EXPECT_EQ(Cell(radar, 95, 104), Lit(0x2D6B)); // (0, 2): x 1.4
    EXPECT_EQ(radar->Depth(0, 9), 255);
    // Hue 10 takes colour 10 (the red channel) of hue-table entry 9, then the height scaling; a
    // hue past the table leaves the colour; lava is brightened (x 1.28).
    EXPECT_EQ(Cell(radar, 101, 97), Lit(ScaleRadarColour(GetHueColors(9)[10], 1300)));
    EXPECT_EQ(Cell(radar, 102, 97), Lit(0x35AD));
    EXPECT_EQ(Cell(radar, 103, 97), Lit(0x318C));
}

TEST_F(RadarTest, InWinterWithoutCanopiesATreeIsOnePixel)
{
    CurrentSeason = 3;
    RadarGump* radar = OpenAt(100, 100);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(Cell(radar, 95, 102), Lit(kTreeColour));
    EXPECT_EQ(Cell(radar, 96, 101), Lit(kGrassColour));
    EXPECT_EQ(radar->Depth(0, 7), 128);
}

TEST_F(RadarTest, BeyondTheWrapAreaAndAcrossTheWestEdge)
{
    // Standing beyond the wrap area: tiles west of it have no land, statics come only from blocks
    // at x 5120 or more.
    RadarGump* radar = OpenAt(5122, 100);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(Cell(radar, 5118, 100), Lit(kBlack555));
    EXPECT_EQ(Cell(radar, 5121, 100), Lit(kMarkedColour));
    EXPECT_EQ(Cell(radar, 5121, 101), Lit(0x35AD));
    CloseRadar();

    // Near the west edge inside the wrap area the land wraps around; the statics do not.
    radar = OpenAt(2, 100);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(Cell(radar, -2, 100), Lit(kMarkedColour));
    EXPECT_EQ(Cell(radar, 0, 100), Lit(kGrassColour));
}

// The land of the grid as a plain cell-by-cell read gives it: the cell's own block asked of the
// map, its slope from GetLandSlope, which reads all four corners itself (no art is remapped here).
struct LandGrid {
    std::vector<uint16_t> colours;
    std::vector<uint8_t> depths;
};
LandGrid CellByCellLand(RadarGump& radar)
{
    const int32_t gw = radar.m_gridWidth, gh = radar.m_gridHeight;
    const int32_t left = MapCenterX - gw / 2, top = MapCenterY - gh / 2;
    const bool outside = MapCenterX >= WrapWidth;
    LandGrid land;
    for (int32_t r = 0; r < gh; ++r) {
        for (int32_t c = 0; c < gw; ++c) {
            int32_t x = left + c, y = top + r;
            int32_t graphic = 0, altitude = 0;
            bool hasLand = true;
            if (outside) {
                hasLand = x >= WrapWidth && x < MapWidth && y >= 0 && y < MapHeight;
                if (!hasLand)
                    graphic = kNoLandGraphic;
            } else {
                x += x < 0 ? WrapWidth : (x >= WrapWidth ? -WrapWidth : 0);
                y += y < 0 ? WrapHeight : (y >= WrapHeight ? -WrapHeight : 0);
            }
            if (hasLand && x >= 0 && y >= 0) {
                std::span<const uint8_t> block = GetMapBlock((x / 8) * MapBlocksY + y / 8);
                if (!block.empty()) {
                    const uint8_t* cell = block.data() + 4 + 3 * ((y % 8) * 8 + x % 8);
                    graphic = cell[0] | cell[1] << 8;
                    altitude = static_cast<int8_t>(cell[2]);
                }
            }
            uint16_t colour = graphic == 2 ? kLightGrey : graphic < 0x4000 ? radar.ColourTable()[graphic] : RadarBlack();
            if (colour == 0x7FFF)
                colour = kLightGrey;
            const bool unshaded = (graphic >= 168 && graphic <= 171) || graphic == 310 || graphic == 311 ||
                                  (graphic >= 500 && graphic <= 503);
            if (!unshaded) {
                int32_t steepness = 0;
                const int32_t slope = GetLandSlope(x, y, 2, &steepness);
                steepness = std::min(steepness, 20);
                if (slope >= 1 && slope <= 4)
                    colour = ScaleRadarColour(colour, 1000 - 20 * steepness);
                else if (slope >= 5 && slope <= 7)
                    colour = ScaleRadarColour(colour, 1000 + 20 * steepness);
            }
            land.colours.push_back(LightRadarColour(colour));
            land.depths.push_back(static_cast<uint8_t>(altitude + 128));
        }
    }
    return land;
}

TEST_F(RadarTest, LandReadOnceACornerAndThePictureMatchACellByCellRead)
{
    // The recompute reads each corner altitude once and each block once a few cells; a seam in
    // the grid (wrap edges, the map's foot, the wrap width) is where shared corners could be
    // mixed up. Centres at the corners of the map and of the wrap area, across the seam, beyond
    // the wrap width, and far off the map (wrapped once, the radar's own block numbers run past
    // the map while the slopes wrap by whole map sizes).
    const struct {
        int32_t x, y;
    } kCentres[] = {{0, 0},        {2, 2},       {-3, -3},     {5119, 4095}, {5117, 2000},
                    {5120, 2000},  {5125, 2000}, {5122, 4094}, {6143, 4095}, {6140, 2},
                    {100, 9000},   {-20000, 20000}, {30000, -30000}};
    GlobalLightLevel = 6;
    // With the map-block check on the cells ask GetLandSlope themselves (in the order the check
    // must see); the grid is the same.
    for (bool checked : {false, true})
    for (int32_t kind : {kRadarGumpKind, kSmallRadarGumpKind}) {
        SetMapBlockCheckEnabled(checked);
        for (const auto& centre : kCentres) {
            CloseRadar();
            MapCenterX = static_cast<int16_t>(centre.x);
            MapCenterY = static_cast<int16_t>(centre.y);
            auto* radar = GumpCast<RadarGump>(OpenGump(nullptr, kind, nullptr, false, false));
            ASSERT_NE(radar, nullptr);
            const LandGrid expected = CellByCellLand(*radar);
            for (int32_t r = 0; r < radar->m_gridHeight; ++r)
                for (int32_t c = 0; c < radar->m_gridWidth; ++c) {
                    const size_t cell = static_cast<size_t>(r) * radar->m_gridWidth + c;
                    ASSERT_EQ(radar->GridPixel(c, r), expected.colours[cell])
                        << "centre " << centre.x << "," << centre.y << " cell " << c << "," << r << " kind " << kind
                        << " checked " << checked;
                    ASSERT_EQ(radar->Depth(c, r), expected.depths[cell])
                        << "centre " << centre.x << "," << centre.y << " cell " << c << "," << r << " kind " << kind
                        << " checked " << checked;
                }
            // The picture: the frame, then the grid along the diagonals over its map area,
            // pixel by pixel with every bound checked, and the marker lit.
            const int32_t w = radar->m_width, h = radar->m_height;
            std::vector<uint16_t> picture(static_cast<size_t>(w) * h, 0);
            DrawGump(SpanCopyOpaque, radar->m_artId, 0, 0, picture.data(), w, h);
            for (int32_t k = 0; k < h && k / 2 < radar->m_gridHeight; ++k)
                for (int32_t j = 1; j < radar->m_gridWidth && j <= w; ++j) {
                    const int32_t tx = w / 2 - 1 - k / 2 + j, ty = (k + 1) / 2 + j;
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                        break;
                    uint16_t& pixel = picture[static_cast<size_t>(ty) * w + tx];
                    if (pixel == RadarBlack())
                        pixel = radar->GridPixel(j, k / 2);
                }
            picture[static_cast<size_t>(h / 2) * w + w / 2] = 0x7FFF;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(radar->ComposedPixel(x, y), picture[static_cast<size_t>(y) * w + x])
                        << "centre " << centre.x << "," << centre.y << " pixel " << x << "," << y << " kind " << kind;
        }
    }
    SetMapBlockCheckEnabled(false);
}

TEST_F(RadarTest, ANewRadarSeesAChangedColourFile)
{
    // Radars share the colour table while radarcol.mul stays as it was read. A file changed in
    // place to the same size, its modification time put back, is read again by the next radar.
    // (A table is kept only from a file left alone for a while: file times are kept to a clock
    // tick, so the wait.)
    const std::filesystem::path path = m_folder.Path() / "radarcol.mul";
    auto writeGrass = [&](uint16_t colour) {
        std::string bytes = fixtures::MakeRadarColours({{kGrass, colour}});
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    RadarGump* radar = OpenAt(95, 95);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(Cell(radar, 92, 92), Lit(kGrassColour));
    CloseRadar();

    writeGrass(0x0001);
    std::filesystem::last_write_time(path, written);
    radar = OpenAt(95, 95);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(Cell(radar, 92, 92), Lit(0x0001));
}

TEST_F(RadarTest, AMissingColourFileReadsBlackUntilItComes)
{
    // Radars opened without radarcol.mul share a table of 0s; the first radar opened once the
    // file is there reads it.
    const std::filesystem::path path = m_folder.Path() / "radarcol.mul";
    const std::string bytes = fixtures::MakeRadarColours({{kGrass, kGrassColour}});
    std::filesystem::remove(path);
    for (int32_t open = 0; open < 2; ++open) {
        RadarGump* radar = OpenAt(95, 95);
        ASSERT_NE(radar, nullptr);
        EXPECT_EQ(Cell(radar, 92, 92), Lit(0)) << open;
        CloseRadar();
    }
    m_folder.WriteFile("radarcol.mul", bytes);
    RadarGump* radar = OpenAt(95, 95);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(Cell(radar, 92, 92), Lit(kGrassColour));
}

TEST_F(RadarTest, MultiPiecesDrawAboveTheLandOnly)
{
    Item* house = CreateItem(0x40000900, 0x4000, 0);
    house->PlaceAt(PackXY(101, 101), 0);
    const MultiComponent pieces[] = {{kPiece, 0, 0, 0, 5}, {kPiece, 0, 1, 0, -100}};
    BuildMultiFromComponents(house, pieces);
    RadarGump* radar = OpenAt(100, 100);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(Cell(radar, 101, 101), Lit(kPieceColour));
    EXPECT_EQ(radar->Depth(6, 6), 133);
    EXPECT_EQ(Cell(radar, 102, 101), Lit(kGrassColour)); // below the land
}

TEST_F(RadarTest, ColourScalingLightAndHueRules)
{
    struct Scale {
        uint16_t colour;
        int32_t f;
        uint16_t expected;
    };
    for (Scale c : {Scale{0x7FFF, 1300, 0x7FFF}, Scale{0x4210, 2000, 0x7BDE}, Scale{0x7C00, 500, 0x3C00},
                    Scale{0x0000, 1280, 0x0000}, Scale{0x294A, 600, 0x18C6}})
        EXPECT_EQ(ScaleRadarColour(c.colour, c.f), c.expected) << std::hex << c.colour << " " << std::dec << c.f;

    struct Light {
        int32_t global, personal;
        bool dead;
        uint16_t expected;
    };
    PlayerMobile* player = CreatePlayerObject(0x00000ABC);
    for (Light c : {Light{0, 0, false, 0xC210}, Light{16, 0, false, 0xA108}, Light{16, 8, false, 0xB18C},
                    Light{40, 0, false, 0x8000}, Light{16, 20, false, 0xC210}, Light{16, 0, true, 0xC210}}) {
        GlobalLightLevel = c.global;
        PersonalLightLevel = c.personal;
        player->m_graphic = static_cast<uint16_t>(c.dead ? 0x192 : 0x190);
        EXPECT_EQ(LightRadarColour(0x4210), c.expected) << c.global << " " << c.personal << " " << c.dead;
    }
    GlobalLightLevel = PersonalLightLevel = 0;
    player->m_graphic = 0x190;
    SetBoolOption(u"Use565$", true);
    RefreshDrawingOptions();
    EXPECT_EQ(LightRadarColour(0x4210), 0x8410);

    EXPECT_EQ(HueRadarColour(0x294A, 0), 0x294A);
    EXPECT_EQ(HueRadarColour(0x294A, 10), GetHueColors(9)[10]);
    EXPECT_EQ(HueRadarColour(0x294A, 3001), 0x294A);
}

TEST_F(RadarTest, RecomputesOnlyOnChangeWhenForcedOrAfterHalfASecond)
{
    RadarGump* radar = OpenAt(100, 100);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(radar->RecomputeCount(), 1);
    RebuildRadar();
    radar->SettleRebuild();
    EXPECT_EQ(radar->RecomputeCount(), 1);
    RebuildRadar(true);
    radar->SettleRebuild();
    EXPECT_EQ(radar->RecomputeCount(), 2);
    // A burst of moves between two frames recomputes once, for the last position, before the
    // radar is drawn.
    MapCenterX = 103;
    RebuildRadar();
    GlobalLightLevel = 5;
    RebuildRadar();
    MapCenterX = 100;
    RebuildRadar();
    EXPECT_EQ(radar->RecomputeCount(), 2);
    radar->Draw(ScreenRect{0, 0, 640, 480});
    EXPECT_EQ(radar->RecomputeCount(), 3);
    EXPECT_EQ(radar->m_lastX, 100);
    EXPECT_EQ(radar->m_lastLight, 5);
    radar->Draw(ScreenRect{0, 0, 640, 480});
    EXPECT_EQ(radar->RecomputeCount(), 3);

    radar->Update(); // the first periodic check (the tick of the last one was 0)
    EXPECT_EQ(radar->RecomputeCount(), 3);
    MapCenterX = 101; // the player stepped; nobody called
    now += 499;
    radar->Update();
    EXPECT_EQ(radar->RecomputeCount(), 3);
    now += 1;
    radar->Update();
    EXPECT_EQ(radar->RecomputeCount(), 4);
}

TEST_F(RadarTest, TheGridLiesAlongTheDiagonalsAndTheMarkerBlinks)
{
    RadarGump* radar = OpenAt(100, 100);
    ASSERT_NE(radar, nullptr);
    // Diagonal k runs from (9 - k / 2, (k + 1) / 2) down and right and shows grid row k / 2 from
    // column 1; only map-area pixels take the grid.
    EXPECT_EQ(radar->ComposedPixel(10, 1), kFrameRim);
    EXPECT_EQ(radar->ComposedPixel(17, 8), radar->GridPixel(8, 0));
    EXPECT_EQ(radar->ComposedPixel(18, 9), kFrameRim);
    EXPECT_EQ(radar->ComposedPixel(8, 3), radar->GridPixel(1, 2));  // k = 4
    EXPECT_EQ(radar->ComposedPixel(8, 4), radar->GridPixel(1, 2));  // k = 5
    EXPECT_EQ(radar->ComposedPixel(7, 2), kBlack555);                // column 0 is not drawn
    // The marker in the middle is white at once, and toggles every fifth frame.
    const uint16_t under = radar->m_markerSaved;
    EXPECT_EQ(radar->ComposedPixel(10, 10), 0x7FFF);
    for (int i = 0; i < 4; ++i)
        radar->BlinkMarker();
    EXPECT_EQ(radar->ComposedPixel(10, 10), 0x7FFF);
    radar->BlinkMarker();
    EXPECT_EQ(radar->ComposedPixel(10, 10), under);
    for (int i = 0; i < 5; ++i)
        radar->BlinkMarker();
    EXPECT_EQ(radar->ComposedPixel(10, 10), 0x7FFF);
}

TEST_F(RadarTest, APictureMadeAtTheNextReadIsTheOneItsCheckDecidedOn)
{
    // The radar at (100, 100) in summer, seven blinks after its picture was made: the marker has
    // gone dark again.
    RadarGump* radar = OpenAt(100, 100);
    ASSERT_NE(radar, nullptr);
    std::vector<uint16_t> grid, picture;
    const auto snapshot = [](RadarGump* r, std::vector<uint16_t>& cells, std::vector<uint16_t>& pixels) {
        cells.clear();
        pixels.clear();
        for (int32_t row = 0; row < r->m_gridHeight; ++row)
            for (int32_t column = 0; column < r->m_gridWidth; ++column)
                cells.push_back(static_cast<uint16_t>(r->GridPixel(column, row) ^ r->Depth(column, row) << 8));
        for (int32_t y = 0; y < r->m_height; ++y)
            for (int32_t x = 0; x < r->m_width; ++x)
                pixels.push_back(r->ComposedPixel(x, y));
    };
    snapshot(radar, grid, picture);
    for (int i = 0; i < 7; ++i)
        radar->BlinkMarker();
    std::vector<uint16_t> expectedGrid, expectedPicture;
    snapshot(radar, expectedGrid, expectedPicture);
    EXPECT_NE(expectedPicture, picture); // the blinks show

    // The same view reached by a step from (101, 100): a frame's check decides on it, seven frames pass
    // undrawn, then winter comes before anything reads the radar. It came after the check, so the
    // picture is the summer one (the tree's blob in view), blinked seven times.
    CloseRadar();
    radar = OpenAt(101, 100);
    ASSERT_NE(radar, nullptr);
    MapCenterX = 100;
    RebuildRadar();
    for (int i = 0; i < 7; ++i)
        radar->Update();
    CurrentSeason = 3;
    snapshot(radar, grid, picture);
    EXPECT_EQ(grid, expectedGrid);
    EXPECT_EQ(picture, expectedPicture);
    // The picture of the opening was never read, so never made.
    EXPECT_EQ(radar->RecomputeCount(), 1);
}

TEST_F(RadarTest, DoubleClickSwapsTheSizeAndDragsKeepItReachable)
{
    RadarGump* radar = OpenAt(100, 100);
    ASSERT_NE(radar, nullptr);
    MoveGumpTo(radar, 300, 200, 1, nullptr, 0);
    auto click = [this](int32_t x, int32_t y) {
        Mouse(platform::MessageType::LeftButtonDown, x, y);
        Mouse(platform::MessageType::LeftButtonUp, x, y);
    };
    // A press moved 5 pixels is a drag: no double click follows.
    Mouse(platform::MessageType::LeftButtonDown, 310, 210);
    MoveTo(315, 210);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, 315, 210);
    click(315, 210);
    EXPECT_EQ(GetRadarGump(), radar);
    EXPECT_EQ(radar->m_x, 305);
    // Two clicks, the second pressed 3 pixels off: the large radar takes its place.
    now += 1000;
    click(315, 210);
    Mouse(platform::MessageType::LeftButtonDown, 315, 210);
    MoveTo(318, 210);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, 318, 210);
    RadarGump* large = GetRadarGump();
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->m_artId, 5011);
    EXPECT_EQ(large->m_gridWidth, 20);
    EXPECT_EQ(large->m_x, 308); // where the 3-pixel drag left the small one
    EXPECT_EQ(GetRadarKindFlag(large), 0);
    // Dragged far left, it stops with its right edge at x 160.
    now += 1000;
    Mouse(platform::MessageType::LeftButtonDown, 310, 210);
    MoveTo(-200, 210);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, -200, 210);
    EXPECT_EQ(large->m_x, 120);
    EXPECT_EQ(large->m_y, 200);
    // A right click closes it.
    Mouse(platform::MessageType::RightButtonDown, 130, 210);
    Mouse(platform::MessageType::RightButtonUp, 130, 210);
    EXPECT_EQ(GetRadarGump(), nullptr);
}

} // namespace
