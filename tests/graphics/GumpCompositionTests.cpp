#include "graphics/GumpComposition.h"

#include "core/Random.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Frame pieces base + i are solid colour 0x100 + i; sizes chosen so every strip is distinct.
constexpr int32_t kFrame = 100;
constexpr int32_t kNoTopEdge = 200; // base + 1 missing
constexpr int32_t kTile = 300;      // 3 x 2, one transparent pixel
constexpr int32_t kBar = 400;
constexpr int32_t kWideOrnaments = 500; // a pair that leaves no room for the second piece
constexpr int32_t kPatternedCentre = 600; // kFrame's sizes, the centre the 3 x 2 tile
constexpr uint16_t kBackground = 0x7FFF;

uint16_t TilePixel(int32_t x, int32_t y) { return x == 2 && y == 1 ? 0 : static_cast<uint16_t>(0x20 + y * 3 + x); }

class GumpCompositionTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> gumps;
        const uint16_t sizes[9][2] = {{4, 3}, {5, 3}, {4, 3}, {4, 6}, {7, 5}, {4, 6}, {4, 3}, {5, 3}, {4, 3}};
        for (int32_t i = 0; i < 9; ++i) {
            gumps[kFrame + i] = fixtures::MakeSolidGump(sizes[i][0], sizes[i][1], static_cast<uint16_t>(0x100 + i));
            if (i != 1)
                gumps[kNoTopEdge + i] = fixtures::MakeSolidGump(sizes[i][0], sizes[i][1], 0x222);
            gumps[kPatternedCentre + i] = i == 4 ? fixtures::MakeGumpFrom(3, 2, TilePixel)
                                                 : fixtures::MakeSolidGump(sizes[i][0], sizes[i][1], 0x333);
        }
        for (int32_t i = 11; i <= 18; ++i)
            gumps[kFrame + i] = fixtures::MakeSolidGump(6, 6, static_cast<uint16_t>(0x300 + i));
        gumps[kWideOrnaments] = fixtures::MakeSolidGump(1, 1, 0x111);
        gumps[kWideOrnaments + 1] = fixtures::MakeSolidGump(1, 1, 0x111);
        gumps[kWideOrnaments + 11] = fixtures::MakeSolidGump(100, 2, 0x411);
        gumps[kWideOrnaments + 12] = fixtures::MakeSolidGump(10, 2, 0x412);
        gumps[kTile] = fixtures::MakeGumpFrom(3, 2, TilePixel);
        gumps[kBar] = fixtures::MakeSolidGump(3, 2, 0x0401);
        gumps[kBar + 1] = fixtures::MakeSolidGump(4, 2, 0x0402);
        gumps[kBar + 2] = fixtures::MakeGumpFromPixels(3, 2, {0x0403, 0x0403, 0, 0x0403, 0x0403, 0});
        fixtures::WriteGumpArt(m_folder.Path(), gumps);
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    }
    void TearDown() override { m_files.reset(); }

    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
};

// The piece (0..8) each pixel of a W x H frame must show.
int32_t FramePieceAt(int32_t x, int32_t y, int32_t W, int32_t H)
{
    bool left = x < 4, right = x >= W - 4;
    bool top = y < 3, bottom = y >= H - 3;
    if (top)
        return left ? 0 : right ? 2 : 1;
    if (bottom)
        return left ? 6 : right ? 8 : 7;
    return left ? 3 : right ? 5 : 4;
}

TEST_F(GumpCompositionTest, NinePieceFrameCoversEachRegionWithItsPiece)
{
    for (auto [w, h] : {std::pair{20, 15}, std::pair{9, 7}, std::pair{31, 29}}) {
        PixelBlock block(static_cast<uint16_t>(w), static_cast<uint16_t>(h), kBackground);
        DrawGumpFrame(kFrame, block, true);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(block.At(x, y), 0x100 + FramePieceAt(x, y, w, h)) << w << "x" << h << " at " << x << "," << y;
    }
    // Inside a rectangle of a larger block: nothing outside it changes.
    PixelBlock block(40, 30, kBackground);
    DrawGumpFrameOrnamented(5, 6, 20, 15, kFrame, block, true);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            bool inside = x >= 5 && x < 25 && y >= 6 && y < 21;
            uint16_t expected = inside ? static_cast<uint16_t>(0x100 + FramePieceAt(x - 5, y - 6, 20, 15)) : kBackground;
            ASSERT_EQ(block.At(x, y), expected) << x << "," << y;
        }
}

TEST_F(GumpCompositionTest, FrameHangingOffTheBlockKeepsItsCentreTilesInStep)
{
    // At (-5, -4) the edges fall outside a 20 x 12 block and the centre, from (-1, -1), covers
    // it: its tiles are cut on the left and top, so the block starts one column and one row into
    // the pattern.
    PixelBlock block(20, 12, kBackground);
    DrawGumpFrameOrnamented(-5, -4, 30, 20, kPatternedCentre, block, true);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const uint16_t tile = TilePixel((x + 1) % 3, (y + 1) % 2);
            ASSERT_EQ(block.At(x, y), tile != 0 ? tile : kBackground) << x << "," << y;
        }
}

TEST_F(GumpCompositionTest, FrameWithoutTopEdgeShowsOnlyTheTopLeftCorner)
{
    PixelBlock block(20, 15, kBackground);
    DrawGumpFrame(kNoTopEdge, block, false);
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(block.At(x, y), x < 4 && y < 3 ? 0x222 : kBackground) << x << "," << y;
}

TEST_F(GumpCompositionTest, OrnamentsOnlyOnEdgesLongEnough)
{
    auto ornamentColours = [](const PixelBlock& block) {
        std::set<uint16_t> found;
        for (uint16_t p : block.pixels)
            if (p >= 0x300 + 11 && p <= 0x300 + 18)
                found.insert(p);
        return found;
    };
    RandomSeed(7);
    // 6 + 6 + 80 = 92: 92 wide is too short, 93 holds the top and bottom pairs; 40 high holds no side pair.
    PixelBlock narrow(92, 40, kBackground);
    DrawGumpFrame(kFrame, narrow, false);
    EXPECT_TRUE(ornamentColours(narrow).empty());
    PixelBlock wide(93, 40, kBackground);
    DrawGumpFrame(kFrame, wide, false);
    EXPECT_EQ(ornamentColours(wide), (std::set<uint16_t>{0x30B, 0x30C, 0x311, 0x312}));
    PixelBlock tall(93, 93, kBackground);
    DrawGumpFrame(kFrame, tall, false);
    EXPECT_EQ(ornamentColours(tall).size(), 8u);
    PixelBlock plain(93, 93, kBackground);
    DrawGumpFrame(kFrame, plain, true);
    EXPECT_TRUE(ornamentColours(plain).empty());
    // A pair whose second piece has no place at least first piece width away ends, drawing the pair not at all.
    PixelBlock cramped(200, 20, kBackground);
    DrawGumpFrame(kWideOrnaments, cramped, false);
}

TEST_F(GumpCompositionTest, TiledRectStopsAtTheBlockAndStipples)
{
    // Rectangles past the block's edges, starting before its left and top, and ending inside it.
    struct Rect {
        int32_t x, y, width, height;
    };
    for (const Rect r : {Rect{10, 20, 190, 130}, Rect{-4, -3, 150, 90}, Rect{-2, 5, 300, 200}, Rect{7, 1, 50, 33}}) {
        PixelBlock block(200, 100, kBackground);
        DrawTiledGumpRect(r.x, r.y, r.width, r.height, kTile, block, false);
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                bool inside = x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
                uint16_t tile = TilePixel((x - r.x) % 3, (y - r.y) % 2);
                uint16_t expected = inside && tile != 0 ? tile : kBackground;
                ASSERT_EQ(block.At(x, y), expected) << r.x << " " << r.y << ": " << x << "," << y;
            }
    }
    PixelBlock stippled(12, 4, kBackground);
    ResetStipplePhase(); // the phase runs on from whatever drew last
    DrawTiledGumpRect(0, 0, 12, 4, kTile, stippled, true);
    int32_t drawn = 0;
    for (uint16_t p : stippled.pixels)
        drawn += p != kBackground;
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 24);
    PixelBlock untouched(12, 4, kBackground);
    DrawTiledGumpRect(0, 0, 12, 4, 9999, untouched, false);
    DrawTiledGumpArea(9999, untouched);
    EXPECT_EQ(untouched.pixels, PixelBlock(12, 4, kBackground).pixels);
}

TEST_F(GumpCompositionTest, TiledAreaCoversTheBlock)
{
    PixelBlock block(8, 5, kBackground);
    DrawTiledGumpArea(kTile, block);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            uint16_t tile = TilePixel(x % 3, y % 2);
            ASSERT_EQ(block.At(x, y), tile != 0 ? tile : kBackground) << x << "," << y;
        }
}

TEST_F(GumpCompositionTest, BarTilesItsMiddleUnderTheRightCap)
{
    PixelBlock block(12, 3, kBackground);
    DrawGumpBar(kBar, block);
    // Left cap 0..2, middle tiles from 3 while x < 9 (3..6, 7..10), right cap at 9 drawn last; its last
    // column is transparent and the middle's second tile ends at 10.
    const uint16_t row[12] = {0x401, 0x401, 0x401, 0x402, 0x402, 0x402, 0x402, 0x402, 0x402, 0x403, 0x403, kBackground};
    for (int32_t x = 0; x < 12; ++x) {
        EXPECT_EQ(block.At(x, 0), row[x]) << x;
        EXPECT_EQ(block.At(x, 2), kBackground) << x;
    }
    PixelBlock missing(12, 3, kBackground);
    DrawGumpBar(kNoTopEdge, missing);
    EXPECT_EQ(missing.pixels, PixelBlock(12, 3, kBackground).pixels);
}

TEST_F(GumpCompositionTest, LightenedBarShapeFollowsTheCaps)
{
    // Left cap kBar + 1 (4 x 2 solid), right cap kBar + 2 (3 x 2, last column transparent).
    PixelBlock block(20, 4, 0);
    LightenGumpBarShape(2, 1, 12, kBar + 1, block);
    const uint16_t lit = 0x3DEF, litTwice = 0x5AD6;
    // Middle width 12 - 4 - 3 = 5: columns 2..5 left cap, 6..10 middle, right cap from 10 (one pixel
    // into the middle, so column 10 is lightened twice), its opaque columns 10 and 11.
    for (int32_t x = 0; x < 20; ++x) {
        uint16_t expected = x == 10 ? litTwice : x >= 2 && x <= 11 ? lit : 0;
        EXPECT_EQ(block.At(x, 1), expected) << x;
        EXPECT_EQ(block.At(x, 2), expected) << x;
        EXPECT_EQ(block.At(x, 0), 0) << x;
        EXPECT_EQ(block.At(x, 3), 0) << x;
    }
}

} // namespace
