#include "graphics/SurfacePrimitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int>> Plotted(const PixelBlock& block, uint16_t color)
{
    std::vector<std::pair<int, int>> points;
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x)
            if (block.At(x, y) == color)
                points.emplace_back(x, y);
    return points;
}

TEST(SurfacePrimitives, FillRectWritesWholePairsFromTheEvenColumn)
{
    PixelBlock block(6, 2);
    FillRect16(1, 0, 4, 0, 7, block);
    EXPECT_EQ(Plotted(block, 7), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    PixelBlock odd(6, 1);
    FillRect16(0, 0, 2, 0, 7, odd); // three columns: the last is lost
    EXPECT_EQ(Plotted(odd, 7).size(), 2u);
    // A left edge of -3 starts at column -4, so three pairs end at column 1.
    PixelBlock cut(6, 1);
    FillRect16(-3, 0, 2, 0, 7, cut);
    EXPECT_EQ(Plotted(cut, 7), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
}

TEST(SurfacePrimitives, FillSetsExactlyTheCountedPixelsForEveryColour)
{
    // Colours whose two bytes match take a byte fill; the rest are filled by doubling copies,
    // whose last copy is a part one.
    for (uint16_t colour : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x4242}, uint16_t{0x7C1F}, uint16_t{0x0001},
                            uint16_t{0x00FF}})
        for (size_t count : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{129}, size_t{1000}}) {
            std::vector<uint16_t> pixels(count + 2, 0xABCD);
            FillPixels(pixels.data() + 1, count, colour);
            EXPECT_EQ(pixels.front(), 0xABCD);
            EXPECT_EQ(pixels.back(), 0xABCD) << colour << " x " << count;
            EXPECT_EQ(std::count(pixels.begin() + 1, pixels.end() - 1, colour), static_cast<long>(count))
                << colour << " x " << count;
        }
}

TEST(SurfacePrimitives, LineStepsInFixedPointAndStopsShortOfTheFarEnd)
{
    PixelBlock block(5, 3);
    DrawLine16(0, 0, 3, 1, 9, block);
    EXPECT_EQ(Plotted(block, 9), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    PixelBlock steep(3, 5);
    DrawLine16(0, 4, 0, 0, 9, steep);
    EXPECT_EQ(Plotted(steep, 9).size(), 5u);
}

// The pixels a line sets walked step by step from its start, as the fixed-point walk defines them.
std::vector<std::pair<int, int>> WalkedFromTheStart(int x0, int y0, int x1, int y1, int width, int height)
{
    std::vector<std::pair<int, int>> points;
    auto plot = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            points.emplace_back(static_cast<int>(x), static_cast<int>(y));
    };
    int64_t dx = std::abs(int64_t{x1} - x0), dy = std::abs(int64_t{y1} - y0), steps = std::max(dx, dy);
    int64_t xStep = steps == 0 || dx == 0 ? 0 : dy < dx ? 65536 * (x1 > x0 ? 1 : -1) : ((int64_t{x1} - x0) * 65536) / dy;
    int64_t yStep = steps == 0 || dy == 0 ? 0 : dy >= dx ? 65536 * (y1 > y0 ? 1 : -1) : ((int64_t{y1} - y0) * 65536) / dx;
    int64_t x = int64_t{x0} * 65536, y = int64_t{y0} * 65536;
    for (int64_t k = 0; k <= steps; ++k, x += xStep, y += yStep)
        plot(x >> 16, y >> 16);
    std::sort(points.begin(), points.end(), [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
    return points;
}

// A line from far outside the picture plots exactly what walking it from its start would, and
// ends a billion pixels away cost no more than the picture's width.
TEST(SurfacePrimitives, LinesFromFarOutsideMatchTheWalkFromTheirStart)
{
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {{-3000, 5, 3000, 9},   {3000, 9, -3000, 5},  {7, -2500, 11, 2600}, {11, 2600, 7, -2500},
                 {-4000, -3999, 40, 41}, {40, 41, -4000, -3999}, {-900, 30, 900, 30}, {30, 900, 30, -900},
                 {5, 5, 5, 5},           {63, -1, 63, 5000},   {-7, 17, 5000, 17}, {70, 0, 90, 40}};
    for (const Case& c : cases) {
        PixelBlock block(64, 48);
        DrawLine16(c.x0, c.y0, c.x1, c.y1, 9, block);
        EXPECT_EQ(Plotted(block, 9), WalkedFromTheStart(c.x0, c.y0, c.x1, c.y1, 64, 48))
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
    PixelBlock wide(64, 48), tall(64, 48);
    DrawLine16(-2000000000, 1, 2000000000, 40, 9, wide);
    DrawLine16(1, 2000000000, 60, -2000000000, 9, tall);
    EXPECT_EQ(Plotted(wide, 9).size(), 64u);
    EXPECT_EQ(Plotted(tall, 9).size(), 48u);
}

TEST(SurfacePrimitives, TranslucentLineHalvesAndLifts)
{
    PixelBlock block(2, 1);
    block.At(1, 0) = 0x7FFF;
    DrawTranslucentLine16(0, 0, 1, 0, block);
    EXPECT_EQ(block.At(0, 0), 0x3DEF);
    EXPECT_EQ(block.At(1, 0), 0x7BDE);
}

TEST(SurfacePrimitives, CopyLineTakesTheSourcePixelAtEachPoint)
{
    PixelBlock source(4, 4), destination(4, 4);
    for (int i = 0; i < 16; ++i)
        source.pixels[i] = static_cast<uint16_t>(100 + i);
    CopyLine16(0, 0, 3, 3, destination, source);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(destination.At(i, i), source.At(i, i));
    EXPECT_EQ(destination.At(1, 0), 0);
}

TEST(SurfacePrimitives, PixelRectIsClippedToThePictureAndInvertsZeroApart)
{
    // A 6 x 4 picture in rows 8 apart: the two columns past its width stay untouched.
    struct Case {
        int x, y, w, h;
        std::vector<std::pair<int, int>> corners; // first and last pixel set, or none
    } cases[] = {{1, 1, 2, 2, {{1, 1}, {2, 2}}}, {-3, -2, 5, 4, {{0, 0}, {1, 1}}}, {4, 2, 9, 9, {{4, 2}, {5, 3}}},
                 {6, 0, 2, 2, {}},               {0, -5, 3, 5, {}}};
    for (const Case& c : cases) {
        std::vector<uint16_t> pixels(8 * 4, 0);
        FillPixelRect(pixels.data(), 8, 6, 4, c.x, c.y, c.w, c.h, 9);
        std::vector<std::pair<int, int>> set;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                if (pixels[y * 8 + x] == 9)
                    set.emplace_back(x, y);
        if (c.corners.empty()) {
            EXPECT_TRUE(set.empty()) << c.x << "," << c.y;
            continue;
        }
        const auto [x0, y0] = c.corners.front();
        const auto [x1, y1] = c.corners.back();
        EXPECT_EQ(set.size(), static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1))) << c.x << "," << c.y;
        EXPECT_EQ(set.front(), c.corners.front()) << c.x << "," << c.y;
        EXPECT_EQ(set.back(), c.corners.back()) << c.x << "," << c.y;
    }

    std::vector<uint16_t> row = {0, 0x7FFF, 0x1234, 0, 0x0001};
    InvertPixelRect(row.data(), 5, 0, 0, 4, 1, 0x7FFF, 1);
    EXPECT_EQ(row, (std::vector<uint16_t>{1, 0, 0x6DCB, 1, 0x0001}));
    InvertPixelRect(row.data(), 5, 1, 0, 3, 1, 0x7FFF, 0x7FFF);
    EXPECT_EQ(row, (std::vector<uint16_t>{1, 0x7FFF, 0x1234, 1, 0x0001}));
}

// The checker starts with the rectangle's own top-left pixel, wherever the image cuts it. The
// wide image's rows run through several whole words and every length of tail.
TEST(SurfacePrimitives, CheckerClearsEveryOtherPixelFromTheRectanglesCorner)
{
    struct Case {
        int x, y, w, h;
    } cases[] = {{1, 1, 2, 2},  {-3, -2, 6, 5}, {-2, 0, 9, 9},  {3, 2, 9, 9},   {0, 0, 0, 3},
                 {6, 0, 4, 4},  {0, 0, 23, 4},  {-1, 0, 30, 4}, {2, 1, 17, 2},  {3, 0, 8, 3},
                 {1, 0, 9, 4},  {4, 2, 10, 2},  {5, 1, 11, 3},  {-6, -1, 28, 3}, {19, 0, 9, 4}};
    for (const Case& c : cases)
        for (const uint16_t width : {uint16_t{5}, uint16_t{23}}) {
        PixelBlock block(width, 4, 7);
        CheckerPixels(block.pixels.data(), block.width, block.height, c.x, c.y, c.w, c.h);
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const bool cleared = inside && ((x - c.x) + (y - c.y)) % 2 == 0;
                EXPECT_EQ(block.At(x, y), cleared ? 0 : 7)
                    << c.x << "," << c.y << " " << c.w << " in " << width << " at " << x << "," << y;
            }
        }
}

// One pixel in four: the odd columns of the odd rows, whatever the block's size.
TEST(SurfacePrimitives, ClearOddPixelsLeavesEvenRowsAndColumns)
{
    for (const auto& [w, h] : {std::pair{0, 3}, std::pair{1, 4}, std::pair{2, 2}, std::pair{5, 3}, std::pair{6, 5}}) {
        PixelBlock block(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 7);
        ClearOddPixels(block);
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x)
                EXPECT_EQ(block.At(x, y), x % 2 == 1 && y % 2 == 1 ? 0 : 7) << w << "x" << h << " at " << x << "," << y;
    }
}

// The bounds of the set pixels, whichever of a row's four-pixel steps and odd tail they fall in,
// at the picture's corners and edges as inside it, with clear rows above, between and below.
TEST(SurfacePrimitives, NonZeroBoundsHoldEverySetPixelAndNoMore)
{
    struct Case {
        int32_t w, h;
        std::vector<std::pair<int32_t, int32_t>> set;
        ScreenRect bounds;
    } cases[] = {
        {9, 3, {}, {0, 0, 0, 0}},
        {0, 3, {}, {0, 0, 0, 0}},
        {1, 1, {{0, 0}}, {0, 0, 1, 1}},
        {9, 3, {{8, 2}}, {8, 2, 9, 3}},
        {9, 3, {{0, 0}, {8, 2}}, {0, 0, 9, 3}},
        {13, 5, {{5, 1}, {6, 1}}, {5, 1, 7, 2}},
        {13, 5, {{3, 1}, {9, 3}}, {3, 1, 10, 4}},
        {13, 5, {{12, 0}, {4, 4}}, {4, 0, 13, 5}},
        {7, 6, {{2, 2}, {1, 4}, {3, 4}}, {1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> pixels(static_cast<size_t>(c.w) * c.h, 0);
        for (const auto& [x, y] : c.set)
            pixels[static_cast<size_t>(y) * c.w + x] = 0x8000;
        const ScreenRect b = NonZeroBounds(pixels.data(), c.w, c.h);
        EXPECT_EQ(std::tuple(b.left, b.top, b.right, b.bottom),
                  std::tuple(c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom))
            << c.w << "x" << c.h << " with " << c.set.size() << " set";
    }
}

// Every primitive with ends or rectangles past each edge of a 4x4 block: the sanitizer catches
// a write outside, and the inside part is still drawn.
TEST(SurfacePrimitives, EverythingIsClippedAtEachEdge)
{
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {{-5, 1, 2, 1}, {1, -5, 1, 2}, {2, 2, 9, 2}, {2, 2, 2, 9}, {-3, -3, 8, 8}, {6, -2, -2, 6}};
    for (const Case& c : cases) {
        PixelBlock line(4, 4), block(4, 4), source(4, 4, 5);
        DrawLine16(c.x0, c.y0, c.x1, c.y1, 3, line);
        EXPECT_FALSE(Plotted(line, 3).empty()) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        DrawTranslucentLine16(c.x0, c.y0, c.x1, c.y1, block);
        CopyLine16(c.x0, c.y0, c.x1, c.y1, block, source);
        FillRect16(c.x0, c.y0, c.x1, c.y1, 2, block);
        FillRect16(std::min(c.x0, c.x1), std::min(c.y0, c.y1), std::max(c.x0, c.x1) + 1, std::max(c.y0, c.y1), 2, block);
        EXPECT_FALSE(Plotted(block, 2).empty()) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

} // namespace

TEST(SurfacePrimitives, ResetPixelBlockClearsAKeptBlockAndKeepsItsMemoryAcrossSizes)
{
    PixelBlock block;
    ResetPixelBlock(block, 4, 3);
    ASSERT_EQ(block.pixels.size(), 12u);
    FillRect16(0, 0, 3, 2, 9, block);
    const uint16_t* kept = block.pixels.data();
    ResetPixelBlock(block, 4, 3);
    EXPECT_EQ(block.pixels.data(), kept);
    EXPECT_EQ(std::count(block.pixels.begin(), block.pixels.end(), 0), 12);
    ResetPixelBlock(block, 3, 4); // same pixel count, other shape
    EXPECT_EQ(block.width, 3);
    EXPECT_EQ(block.height, 4);
    FillRect16(0, 0, 3, 3, 9, block);
    ResetPixelBlock(block, 5, 2);
    EXPECT_EQ(block.pixels.size(), 10u);
    EXPECT_EQ(std::count(block.pixels.begin(), block.pixels.end(), 0), 10);
    FillRect16(0, 0, 5, 2, 9, block);
    ResetPixelBlock(block, 4, 3); // back to the larger size: the memory held is used again, cleared
    EXPECT_EQ(block.pixels.data(), kept);
    ASSERT_EQ(block.pixels.size(), 12u);
    EXPECT_EQ(std::count(block.pixels.begin(), block.pixels.end(), 0), 12);
}

TEST(SurfacePrimitives, FillPixelVectorLeavesExactlyCountPixelsOfTheColour)
{
    // From nothing, grown past one copied stretch of clear pixels, shrunk, and grown again over
    // old pixels: none of what was there before may show.
    struct Case {
        size_t count;
        uint16_t colour;
    } cases[] = {{5, 0}, {20000, 0}, {3, 0x7C1F}, {8192, 0}, {8193, 0x0101}, {40000, 0x1234}, {0, 0}, {17, 0}};
    std::vector<uint16_t> pixels;
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), uint16_t{0xBEEF});
        FillPixelVector(pixels, c.count, c.colour);
        ASSERT_EQ(pixels.size(), c.count);
        EXPECT_EQ(static_cast<size_t>(std::count(pixels.begin(), pixels.end(), c.colour)), c.count)
            << c.count << " pixels of " << c.colour;
        const PixelBlock block(static_cast<uint16_t>(c.count % 200), 3, c.colour);
        EXPECT_EQ(static_cast<size_t>(std::count(block.pixels.begin(), block.pixels.end(), c.colour)), c.count % 200 * 3);
    }
}
