/*
 * Checks the drawing of land in two forms: a flat tile copied from an art record, and a triangle
 * filled from a square texture with a darkness at each corner. Each case draws on a fresh 100 x 80
 * surface and then reads back which pixels changed and what they hold. Flat tiles go to the target
 * last given to SetBlitTarget, so that call must come before each draw on a new surface; the
 * triangle functions take their target as an argument.
 */
#include "graphics/ColorTables.h"
#include "graphics/LandRaster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 64;

// The 0x7FFF fill marks untouched pixels. Neither source can produce it: texels have 17 in their
// low five bits and the land record's values end at 1012, so a differing pixel was drawn.
struct Surface {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(100 * 80, 0x7FFF);
    BlitTarget Target() { return {pixels.data(), 100, 100, 80}; }
    uint16_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * 100 + x]; }
    int32_t Changed() const { return int32_t(std::count_if(pixels.begin(), pixels.end(), [](uint16_t p) { return p != 0x7FFF; })); }
};

std::vector<uint8_t> Texture(int32_t side)
{
    std::vector<uint8_t> bytes;
    for (int32_t v = 0; v < side; ++v)
        for (int32_t u = 0; u < side; ++u) {
            // The colour tells where a texel came from: u in the top channel, v in the middle one,
            // both mod 32, so a shift of exactly 32 texels would go unseen.
            auto c = static_cast<uint16_t>(((u & 31) << 10) | ((v & 31) << 5) | 17);
            bytes.push_back(uint8_t(c & 0xFF));
            bytes.push_back(uint8_t(c >> 8));
        }
    return bytes;
}

uint16_t Texel(int32_t u, int32_t v) { return static_cast<uint16_t>(((u & 31) << 10) | ((v & 31) << 5) | 17); }

// A land record whose raw pixel i is i + 1 (all visible).
std::vector<uint8_t> LandRecord()
{
    std::vector<uint8_t> bytes(2048, 0);
    // The tile is a 44-row diamond with rows of 2, 4, ... 44, 44, ... 2 pixels: 1012 in all, 2024
    // bytes, the rest of the record staying zero.
    for (int32_t i = 0; i < 1012; ++i) {
        bytes[2 * i] = uint8_t((i + 1) & 0xFF);
        bytes[2 * i + 1] = uint8_t((i + 1) >> 8);
    }
    return bytes;
}

TEST(LandRaster, FlatTileIsClippedAndNeverDrawsItsBottomTip)
{
    std::vector<uint8_t> record = LandRecord();
    ArtRecord art{record.data(), record.size()};
    Surface whole;
    SetBlitTarget(whole.pixels.data(), 100, 100, 80);
    DrawLandRecord(art, 0, 0, {0, 0, 100, 80}, false);
    int32_t rows = 0;
    for (int32_t y = 0; y < 80; ++y) {
        bool changed = false;
        for (int32_t x = 0; x < 100; ++x)
            changed |= whole.At(x, y) != 0x7FFF;
        rows += changed;
    }
    EXPECT_EQ(rows, 43);
    EXPECT_EQ(whole.At(21, 0), 1);        // row 0: raw pixels 0 and 1 at columns 21, 22
    // Rows 0 to 20 hold 2 + 4 + ... + 42 = 462 raw pixels, so row 21 starts at raw pixel 462,
    // whose value is 463.
    EXPECT_EQ(whole.At(0, 21), 21 * 22 + 1); // row 21 starts at column 0
    EXPECT_EQ(whole.At(1, 22), 506 + 1 + 1); // lower rows leave out their first raw pixel

    Surface clipped;
    SetBlitTarget(clipped.pixels.data(), 100, 100, 80);
    DrawLandRecord(art, -10, 0, {0, 0, 100, 80}, false);
    for (int32_t y = 0; y < 44; ++y)
        for (int32_t x = 0; x < 34; ++x)
            EXPECT_EQ(clipped.At(x, y), whole.At(x + 10, y)) << x << "," << y;
    // Column 34 here is column 44 of the unshifted tile, one past the end of its widest row.
    EXPECT_EQ(clipped.At(34, 21), 0x7FFF);

    Surface damaged;
    SetBlitTarget(damaged.pixels.data(), 100, 100, 80);
    // 2000 bytes are fewer than the 2024 the pixels take, and such a record draws nothing at all,
    // not even its complete rows.
    DrawLandRecord({record.data(), 2000}, 0, 0, {0, 0, 100, 80}, false);
    EXPECT_EQ(damaged.Changed(), 0);
}

TEST(LandRaster, DarknessZeroKeepsTheTextureAndDarkness31IsBlack)
{
    std::vector<uint8_t> texture = Texture(kSide);
    // The last member picks the side: 0 goes with the 64 x 64 texture, 1 with the 128 x 128 one.
    LandTexture tex{texture.data(), texture.size(), 0};
    // Corners 1, 2 and 4 of the texture on a right triangle as large as the texture.
    LandVertex a{10, 5, 1}, b{10 + 63, 5, 2}, c{10, 5 + 63, 4};
    Surface light;
    RasterizeLandTriangle(light.Target(), tex, a, b, c, 0, 0, 0, {0, 0, 100, 80});
    ASSERT_GT(light.Changed(), 1000);
    // Every written pixel is a texel of the texture.
    int32_t matched = 0;
    for (int32_t y = 5; y < 69; ++y)
        for (int32_t x = 9; x < 74; ++x) {
            uint16_t p = light.At(x, y);
            if (p == 0x7FFF)
                continue;
            EXPECT_EQ(p & 31, 17);
            // At one texel per pixel, (x, y) should show texel (x - 10, y - 5); stepping along the
            // row may land one column off, hence the neighbours and the nine-tenths limit.
            matched += p == Texel(x - 10, y - 5) || p == Texel(x - 9, y - 5) || p == Texel(x - 11, y - 5);
        }
    EXPECT_GT(matched, light.Changed() * 9 / 10);

    // A uniform darkness shades each channel through the shade table.
    Surface shaded;
    RasterizeLandTriangle(shaded.Target(), tex, a, b, c, 13, 13, 13, {0, 0, 100, 80});
    auto shade = [](uint16_t t) {
        return uint16_t(ShadeTable[13][(t >> 10) & 31] << 10 | ShadeTable[13][(t >> 5) & 31] << 5 |
                        ShadeTable[13][t & 31]);
    };
    for (int32_t y = 5; y < 69; ++y)
        for (int32_t x = 9; x < 74; ++x) {
            if (light.At(x, y) != 0x7FFF) {
                EXPECT_EQ(shaded.At(x, y), shade(light.At(x, y))) << x << "," << y;
            }
        }

    Surface dark;
    RasterizeLandTriangle(dark.Target(), tex, a, b, c, 31, 31, 31, {0, 0, 100, 80});
    // Darkness changes colours but not coverage: black pixels are written too, not skipped as
    // transparent.
    EXPECT_EQ(dark.Changed(), light.Changed());
    for (uint16_t p : dark.pixels)
        EXPECT_TRUE(p == 0x7FFF || p == 0);
}

TEST(LandRaster, DegenerateTrianglesAndBadTexturesDrawNothing)
{
    std::vector<uint8_t> texture = Texture(kSide);
    LandTexture tex{texture.data(), texture.size(), 0};
    struct Row {
        const char* name;
        LandTexture texture;
        LandVertex a, b, c;
    };
    // The second row is 2 bytes short of the 8192 a 64 x 64 texture needs, the third has 8192
    // where 128 x 128 needs 32768. The last triangle spans most of the surface yet must draw
    // nothing; its corners lie up to 4000000000 apart, more than int32_t holds.
    const Row rows[] = {
        {"all on one row", tex, {5, 10, 1}, {50, 10, 2}, {90, 10, 3}},
        {"texture shorter than its size", {texture.data(), texture.size() - 2, 0}, {5, 5, 1}, {50, 5, 2}, {5, 50, 4}},
        {"128 texture from 64 bytes", {texture.data(), texture.size(), 1}, {5, 5, 1}, {50, 5, 2}, {5, 50, 4}},
        {"no texture", {nullptr, 0, 0}, {5, 5, 1}, {50, 5, 2}, {5, 50, 4}},
        {"a sliver whose walkers cross", tex, {50, 5, 1}, {49, 40, 2}, {50, 70, 3}},
        {"far outside", tex, {-2000000000, 5, 1}, {2000000000, 6, 2}, {5, 2000000000, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Surface s;
        RasterizeLandTriangle(s.Target(), row.texture, row.a, row.b, row.c, 0, 0, 0, {0, 0, 100, 80});
        // Both variants draw on the same surface, so the limit below covers their pixels together.
        RasterizeLandTriangleGrey(s.Target(), row.texture, row.a, row.b, row.c, 0, 0, 0, {0, 0, 100, 80});
        // The sliver draws a few pixels; what matters is that crossing walkers divide by nothing.
        EXPECT_LE(s.Changed(), std::string(row.name) == "a sliver whose walkers cross" ? 200 : 0);
    }
}

TEST(LandRaster, MiddleVertexLevelWithTheTopFillsFromThatRow)
{
    std::vector<uint8_t> texture = Texture(kSide);
    LandTexture tex{texture.data(), texture.size(), 0};
    Surface s;
    RasterizeLandTriangle(s.Target(), tex, {10, 10, 1}, {60, 10, 2}, {35, 50, 3}, 0, 0, 0, {0, 0, 100, 80});
    int32_t topRow = 0;
    for (int32_t x = 0; x < 100; ++x)
        topRow += s.At(x, 10) != 0x7FFF;
    // The top edge runs from 10 to 60, about 50 pixels; one is allowed for rounding at the ends.
    EXPECT_GE(topRow, 49);
    EXPECT_NE(s.At(35, 30), 0x7FFF);
    // Clipped to rows 20..29 and columns 30..39: nothing outside.
    Surface c;
    // This 10 x 10 clip lies wholly inside the triangle, whose row 20 spans about 16 to 54, so
    // exactly 100 pixels means no gaps and exclusive right and bottom edges.
    RasterizeLandTriangle(c.Target(), tex, {10, 10, 1}, {60, 10, 2}, {35, 50, 3}, 0, 0, 0, {30, 20, 40, 30});
    EXPECT_EQ(c.Changed(), 100);
}

// A row's pixels do not depend on where the clip starts it: a skewed, unevenly shaded triangle
// on a 128 x 128 texture, drawn whole and with its left edge clipped at each of sixteen columns
// (the rows then start at every offset of a wide step).
TEST(LandRaster, ClippingARowLeavesItsPixelsAsTheWholeRowHasThem)
{
    std::vector<uint8_t> texture = Texture(128);
    LandTexture tex{texture.data(), texture.size(), 1};
    const LandVertex a{3, 2, 1}, b{97, 21, 2}, c{18, 77, 3};
    Surface whole;
    RasterizeLandTriangle(whole.Target(), tex, a, b, c, 2, 17, 29, {0, 0, 100, 80});
    ASSERT_GT(whole.Changed(), 2000);
    for (int32_t left = 20; left < 36; ++left) {
        SCOPED_TRACE(left);
        Surface clipped;
        // A row cut on the left must start with texture position and shade already advanced to the
        // clip's column; restarting them there would shift the pixels that follow.
        RasterizeLandTriangle(clipped.Target(), tex, a, b, c, 2, 17, 29, {left, 0, 100, 80});
        int32_t differ = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 100; ++x)
                differ += clipped.At(x, y) != (x < left ? 0x7FFF : whole.At(x, y));
        EXPECT_EQ(differ, 0);
    }
}

} // namespace
