/*
 * Checks the colour, blend, shade and trigonometry tables, the land tile rows, the pixel
 * conversions, the palette and the tile projection against worked values. The palette and the data
 * directory are shared state, so the test that loads a palette file ends by emptying both.
 */
#include "core/DataFiles.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/TempDir.h"
#include "graphics/ColorTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ColorTables, RgbTo16KeepsTheTopFiveBitsOfEachChannel)
{
    EXPECT_EQ(RgbTo16(255, 255, 255), 0x7FFF);
    EXPECT_EQ(RgbTo16(0, 170, 170), 0x02B5);
    // Each channel loses its low three bits: 8, 16 and 24 become 1, 2 and 3, and 1 << 10 | 2 << 5
    // | 3 is 0x0443.
    EXPECT_EQ(RgbTo16(8, 16, 24), 0x0443);
}

TEST(ColorTables, GreyAndGreyLevelTablesMatchTheirFormulas)
{
    LoadPaletteFromBytes({});
    EXPECT_EQ(GreyTable[0], 0);
    EXPECT_EQ(GreyTable[0x7FFF], 0x7FFF);
    EXPECT_EQ(GreyTable[0x001F], 0x18C6);
    EXPECT_EQ(GreyLevelTable[0x7FFF], 25);
    // The top bit does not change the level: 0xFFFF reads the same as 0x7FFF.
    EXPECT_EQ(GreyLevelTable[0xFFFF], 25);
    EXPECT_EQ(GreyLevelTable[0], 0);
}

TEST(ColorTables, BlendShadeAndTrigTablesHoldTheirEndValues)
{
    // Products are divided by 32 (31 * 31 / 32 gives 30), sums stop at 31 and differences at 0.
    EXPECT_EQ(BlendTables[kBlendMultiply][31][31], 30);
    EXPECT_EQ(BlendTables[kBlendAdd][20][20], 31);
    EXPECT_EQ(BlendTables[kBlendAddProduct][10][10], 23);
    EXPECT_EQ(BlendTables[kBlendHalfSumProduct][31][31], 31);
    EXPECT_EQ(BlendTables[kBlendQuarterSumProduct][8][8], 6);
    EXPECT_EQ(BlendTables[kBlendSubtractSource][5][9], 0);
    EXPECT_EQ(BlendTables[kBlendSubtractDestination][5][9], 4);
    EXPECT_EQ(ShadeTable[0][31], 31);
    EXPECT_EQ(ShadeTable[16][31], 15);
    EXPECT_EQ(ShadeChannelTables.red[31][16], 15 << 10);
    EXPECT_EQ(CosTable[0], 65536);
    EXPECT_EQ(SinTable[64], 65536);
    EXPECT_EQ(CosTable[64], 0);
    EXPECT_EQ(CosTable[128], -65536);
}

// The tables are built at compile time by series of their own; every entry must be the one the C
// library's cos and sin give, as the effects' rotations were drawn with.
TEST(ColorTables, TheCosineAndSineTablesTruncateTheLibrarysValues)
{
    for (int32_t i = 0; i < 256; ++i) {
        // The step is 2 pi / 256, so index 64 is a quarter turn. The casts cut toward zero, for
        // negative values too.
        const double angle = i * 0.024543692606171875;
        EXPECT_EQ(CosTable[i], static_cast<int32_t>(std::cos(angle) * 65536.0)) << i;
        EXPECT_EQ(SinTable[i], static_cast<int32_t>(std::sin(angle) * 65536.0)) << i;
    }
}

TEST(ColorTables, LandTileRowsCoverTheDiamond)
{
    EXPECT_EQ(LandTileRows.left[21], 0);
    EXPECT_EQ(LandTileRows.width[21], 44);
    EXPECT_EQ(LandTileRows.offset[21], 462);
    EXPECT_EQ(LandTileRows.end[21], 44);
    EXPECT_EQ(LandTileRows.left[22], 1);
    EXPECT_EQ(LandTileRows.width[22], 42);
    // Row 21's 44 pixels and one more are passed, 462 + 44 + 1, as the row now starts at column 1.
    EXPECT_EQ(LandTileRows.offset[22], 507);
    EXPECT_EQ(LandTileRows.end[22], 43);
    EXPECT_EQ(LandTileRows.offset[43], 1011);
    EXPECT_EQ(LandTileRows.width[43], 0);
}

TEST(ColorTables, PixelFormatConversionsMoveGreenAndRed)
{
    // Red and green move up one bit and blue stays, which leaves green's new lowest bit, 0x0020,
    // clear.
    EXPECT_EQ(Convert555To565(0x7FFF), 0xFFDF);
    EXPECT_EQ(Convert555To565(0x001F), 0x001F);
    EXPECT_EQ(Convert565To555(0xFFDF), 0x7FFF);
}

TEST(ColorTables, PaletteLoadsFromTheDataDirectoryAndAMissingFileLeavesItZero)
{
    fixtures::TempDir dir;
    SetDataDirectory(dir.Path());
    LoadPalette();
    // Each palette entry takes three bytes, so this is the first byte of entry 200.
    EXPECT_EQ(GetPalette()[3 * 200], 0);
    dir.WriteFile("palette.mul", fixtures::MakePaletteMul());
    LoadPalette();
    EXPECT_EQ(GetPalette()[3 * 200], 200);
    EXPECT_EQ(GetPalette()[3 * 200 + 1], 55);
    EXPECT_EQ(GreyTable[0x7FFF], 0x7FFF);
    SetDataDirectory({});
    LoadPaletteFromBytes({});
}

TEST(ColorTables, TileToScreenProjectsTheDiamondGrid)
{
    int32_t x = 0, y = 0;
    TileToScreen(10, 4, 100, 2000, 100, x, y);
    EXPECT_EQ(x, (100 + 10 - 4) * 22 - 2000);
    EXPECT_EQ(y, 14 * 22 - 100 + 20);
}

} // namespace
