#include "fixtures/GraphicsWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/RleBlit.h"
#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"
#include "graphics/SpansKernels.h"

#include <gtest/gtest.h>

#include "core/Options.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// 5 x 4 with transparent holes, so rows hold several runs with gaps.
uint16_t Pattern(int32_t x, int32_t y) { return ((x + y) % 3 == 0) ? 0 : static_cast<uint16_t>(0x100 + y * 16 + x); }

struct Surface {
    int32_t width, height;
    std::vector<uint16_t> pixels;
    Surface(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xEEEE) {}
    void Target() { SetBlitTarget(pixels.data(), width, width, height); }
};

// What an opaque copy must give, pixel by pixel from the record.
Surface Reference(const ArtRecord& art, int32_t w, int32_t h, const ScreenRect& clip, int32_t x, int32_t y)
{
    Surface s(w, h);
    int32_t aw = 0, ah = 0;
    GetArtRecordSize(art, aw, ah);
    for (int32_t py = 0; py < ah; ++py)
        for (int32_t px = 0; px < aw; ++px) {
            int32_t sx = x + px, sy = y + py;
            uint16_t c = ArtRecordPixel(art, px, py);
            if (c != 0 && sx >= std::max(clip.left, 0) && sy >= std::max(clip.top, 0) && sx < std::min(clip.right, w) &&
                sy < std::min(clip.bottom, h))
                s.pixels[static_cast<size_t>(sy) * w + sx] = c;
        }
    return s;
}

// A whole-record read must give what the pixel lookup gives at every pixel.
// Every instruction level this processor runs, each walking the copies its own way (the AVX2
// pass is held to the others on AVX-512 processors too).
std::vector<SpanLevel> LevelsHere()
{
    std::vector<SpanLevel> levels;
    for (SpanLevel level : {SpanLevel::Portable, SpanLevel::Avx2, SpanLevel::Avx512})
        if (static_cast<int32_t>(level) <= static_cast<int32_t>(BestSpanLevel()))
            levels.push_back(level);
    return levels;
}

void ExpectWholeReadMatchesLookups(const ArtRecord& art, const std::string& name)
{
    int32_t width = 0, height = 0;
    if (!GetArtRecordSize(art, width, height) || width * height == 0)
        return;
    std::vector<uint16_t> read(static_cast<size_t>(width) * height, 0xEEEE);
    const bool valid = ReadArtRecordPixels(art, read);
    std::vector<uint16_t> row(static_cast<size_t>(width), 0xEEEE);
    for (int32_t y = 0; y < height; ++y) {
        ASSERT_EQ(ReadArtRecordRow(art, y, row), valid) << name << " row " << y;
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t expected = ArtRecordPixel(art, x, y);
            ASSERT_EQ(valid ? read[static_cast<size_t>(y) * width + x] : uint16_t{0}, expected)
                << name << " at " << x << "," << y;
            if (valid) {
                ASSERT_EQ(row[static_cast<size_t>(x)], expected) << name << " row read at " << x << "," << y;
            }
        }
    }
}

TEST(RleBlit, ArtPixelReadsRunsGapsAndOutside)
{
    std::vector<uint8_t> bytes = fixtures::MakeArtRecord(8, 1, {{{1, {5, 6}}, {2, {7}}}});
    ArtRecord art{bytes.data(), bytes.size()};
    EXPECT_EQ(ArtRecordPixel(art, 0, 0), 0);
    EXPECT_EQ(ArtRecordPixel(art, 1, 0), 5);
    EXPECT_EQ(ArtRecordPixel(art, 2, 0), 6);
    EXPECT_EQ(ArtRecordPixel(art, 3, 0), 0); // gap between runs
    EXPECT_EQ(ArtRecordPixel(art, 5, 0), 7);
    EXPECT_EQ(ArtRecordPixel(art, 6, 0), 0); // beyond the last run
    EXPECT_EQ(ArtRecordPixel(art, 8, 0), 0);
    EXPECT_EQ(ArtRecordPixel(art, 1, 1), 0);
    EXPECT_EQ(ArtRecordPixel({}, 0, 0), 0);

    std::vector<uint16_t> whole(8, 0xEEEE);
    ASSERT_TRUE(ReadArtRecordPixels(art, whole));
    EXPECT_EQ(whole, (std::vector<uint16_t>{0, 5, 6, 0, 0, 7, 0, 0}));
    std::vector<uint16_t> small(7);
    EXPECT_FALSE(ReadArtRecordPixels(art, small));
    EXPECT_FALSE(ReadArtRecordPixels({}, whole));
}

TEST(RleBlit, ClippedWithAWholeClipDrawsTheSameAsUnclipped)
{
    std::vector<uint8_t> bytes = fixtures::MakeArtRecordFrom(5, 4, Pattern);
    ArtRecord art{bytes.data(), bytes.size()};
    Surface a(9, 7), b(9, 7);
    a.Target();
    DrawArtImage(SpanCopyOpaque, art, 2, 3);
    b.Target();
    DrawArtImageClipped(SpanCopyOpaque, art, ScreenRect{0, 0, 9, 7}, 2, 3);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.pixels, Reference(art, 9, 7, {0, 0, 9, 7}, 2, 3).pixels);
    EXPECT_EQ(a.pixels[6 * 9 + 3], Pattern(1, 3)); // the last row is drawn
}

TEST(RleBlit, ClipsAtEveryEdgeOfTheClipRectAndOfTheSurface)
{
    std::vector<uint8_t> bytes = fixtures::MakeArtRecordFrom(5, 4, Pattern);
    ArtRecord art{bytes.data(), bytes.size()};
    struct Case {
        ScreenRect clip;
        int32_t x, y;
    } cases[] = {
        {{2, 0, 9, 7}, 0, 1},       {{0, 2, 9, 7}, 1, 0},         {{0, 0, 4, 7}, 2, 1},
        {{0, 0, 9, 3}, 1, 1},       {{-50, -50, 50, 50}, -2, -1}, {{-50, -50, 50, 50}, 6, 5},
        {{-50, -50, 50, 50}, -3, 4}, {{3, 3, 4, 4}, 1, 1},        {{0, 0, 9, 7}, 9, 0},
        {{0, 0, 9, 7}, -5, 0},      {{0, 0, 9, 7}, 0, -4},        {{5, 5, 2, 2}, 0, 0},
        {{0, 0, 9, 7}, -2147483647, 2147483600},
    };
    for (const Case& c : cases) {
        Surface s(9, 7);
        s.Target();
        DrawArtImageClipped(SpanCopyOpaque, art, c.clip, c.x, c.y);
        EXPECT_EQ(s.pixels, Reference(art, 9, 7, c.clip, c.x, c.y).pixels)
            << "clip " << c.clip.left << "," << c.clip.top << "," << c.clip.right << "," << c.clip.bottom << " at "
            << c.x << "," << c.y;
    }
}

TEST(RleBlit, DamagedRecordsDrawOnlyWhatLiesInsideThemAndTheSurface)
{
    std::vector<uint8_t> good = fixtures::MakeArtRecordFrom(5, 4, Pattern);
    // A run wider than the image, and one whose pixels pass the end of the record.
    std::vector<uint8_t> wide = fixtures::MakeArtRecord(2, 1, {{{0, {1, 2, 3, 4, 5, 6}}}});
    std::vector<uint8_t> cut(good.begin(), good.end() - 7);
    std::vector<uint8_t> farRow = good;
    farRow[8] = 0xFF; // row 0 starts past the end
    farRow[9] = 0x7F;
    std::vector<uint8_t> tall = good;
    tall[6] = 0xFF; // height 65535 with four rows of data
    tall[7] = 0xFF;
    std::vector<std::vector<uint8_t>> records = {wide, cut, farRow, tall, {1, 2, 3}};
    for (const auto& bytes : records) {
        Surface s(4, 3);
        s.Target();
        DrawArtImage(SpanCopy, {bytes.data(), bytes.size()}, 0, 0);
        DrawArtImage(SpanCopy, {bytes.data(), bytes.size()}, -1, -1);
    }
    Surface s(4, 3);
    s.Target();
    DrawArtImage(SpanCopy, {wide.data(), wide.size()}, 0, 0);
    EXPECT_EQ(s.pixels[0], 1);
    EXPECT_EQ(s.pixels[1], 2);
    EXPECT_EQ(s.pixels[2], 0xEEEE); // clipped to the image's width of 2
}

TEST(RleBlit, RecordsAtAnOddAddressDrawTheSame)
{
    std::vector<uint8_t> bytes = fixtures::MakeArtRecordFrom(5, 4, Pattern);
    std::vector<uint8_t> shifted(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 1);
    Surface a(6, 5), b(6, 5);
    a.Target();
    DrawArtImage(SpanCopyOpaque, {bytes.data(), bytes.size()}, 0, 0);
    b.Target();
    DrawArtImage(SpanCopyOpaque, {shifted.data() + 1, bytes.size()}, 0, 0);
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(RleBlit, RotateRectBoundsTurnsTheCorners)
{
    ScreenRect r{0, 0, 10, 20};
    RotateRectBounds(0, r);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{0, 0, 10, 20}));
    ScreenRect q{0, 0, 10, 20};
    RotateRectBounds(64, q);
    EXPECT_EQ((std::vector<int32_t>{q.left, q.top, q.right, q.bottom}), (std::vector<int32_t>{-5, 5, 15, 15}));
}

TEST(RleBlit, RotatedArtAtAngleZeroLandsUnturnedAndSkipsPixelsOffTheBuffer)
{
    SetBackBufferSize(640, 480);
    SetGameAreaSize(640, 480);
    std::vector<uint8_t> bytes = fixtures::MakeArtRecordFrom(5, 4, Pattern);
    ArtRecord art{bytes.data(), bytes.size()};
    ScreenRect bounds{0, 0, 5, 4};
    RotateRectBounds(0, bounds);
    ScreenRect clip{0, 0, 640, 480};
    DrawArtRotated(art, bounds, 10, 20, 0, clip);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            if (Pattern(x, y) != 0) {
                EXPECT_EQ(BackBuffer.pixels[(20 + y) * 640 + 10 + x], Pattern(x, y)) << x << "," << y;
            }
        }
    }
    // Off every corner of the buffer: only the sanitizer has something to say.
    for (auto [x, y] : {std::pair{-3, -2}, std::pair{637, 478}, std::pair{-3, 478}, std::pair{637, -2}}) {
        DrawArtRotated(art, bounds, x, y, 37, ScreenRect{-100, -100, 800, 600});
        DrawArtRotatedHueGrey(art, bounds, x, y, 200, ScreenRect{-100, -100, 800, 600}, 5000);
        SelectBlendTable(3);
        DrawArtRotatedBlend(art, bounds, x, y, 100, ScreenRect{-100, -100, 800, 600});
        DrawArtRotatedHueBlend(art, bounds, x, y, 100, ScreenRect{-100, -100, 800, 600}, -7);
    }
}

// Random rows of runs (short and long, pixels of 0 among them, runs past the width) drawn
// through the in-place copies and through a callback, against the runs applied pixel by pixel.
TEST(RleBlit, DrawsMatchTheRunsPixelByPixel)
{
    std::mt19937 rng(6);
    const SpanCallback callbacks[] = {SpanCopy, SpanCopyOpaque, SpanBlend75Opaque};
    for (int32_t n = 0; n < 240; ++n) {
        auto width = static_cast<uint16_t>(1 + rng() % 90), height = static_cast<uint16_t>(1 + rng() % 10);
        std::vector<std::vector<fixtures::ArtRun>> rows(height);
        std::vector<std::optional<uint16_t>> image(static_cast<size_t>(width) * height);
        for (uint16_t r = 0; r < height; ++r) {
            int32_t column = 0;
            while (column < width + 4 && rng() % 12 != 0) {
                fixtures::ArtRun run;
                run.xOffset = static_cast<uint16_t>(rng() % 3 == 0 ? rng() % 5 : 0);
                uint32_t kind = rng() % 8;
                size_t length = kind < 4 ? 1 + rng() % 8 : kind < 7 ? 9 + rng() % 20 : 30 + rng() % 60;
                column += run.xOffset;
                for (size_t i = 0; i < length; ++i, ++column) {
                    auto p = static_cast<uint16_t>(rng() % 9 == 0 ? 0 : 1 + rng() % 0x7FFF);
                    run.pixels.push_back(p);
                    if (column < width)
                        image[static_cast<size_t>(r) * width + column] = p;
                }
                rows[r].push_back(run);
            }
        }
        std::vector<uint8_t> bytes = fixtures::MakeArtRecord(width, height, rows);
        const int32_t surfaceWidth = 1 + static_cast<int32_t>(rng() % 100), surfaceHeight = 1 + static_cast<int32_t>(rng() % 14);
        const int32_t x = static_cast<int32_t>(rng() % (surfaceWidth + width)) - width;
        const int32_t y = static_cast<int32_t>(rng() % (surfaceHeight + height)) - height;
        ScreenRect clip{static_cast<int32_t>(rng() % surfaceWidth) - 2, static_cast<int32_t>(rng() % surfaceHeight) - 2, 0, 0};
        clip.right = clip.left + 1 + static_cast<int32_t>(rng() % (surfaceWidth + 4));
        clip.bottom = clip.top + 1 + static_cast<int32_t>(rng() % (surfaceHeight + 4));
        SpanCallback callback = callbacks[n % 3];
        SetBoolOption(u"Use565$", n % 7 == 0);
        RefreshDrawingOptions();
        Surface drawn(surfaceWidth, surfaceHeight);
        for (auto& p : drawn.pixels)
            p = static_cast<uint16_t>(rng());
        Surface expected = drawn;
        drawn.Target();
        DrawArtImageClipped(callback, {bytes.data(), bytes.size()}, clip, x, y);
        for (int32_t sy = std::max(clip.top, 0); sy < std::min(clip.bottom, surfaceHeight); ++sy)
            for (int32_t sx = std::max(clip.left, 0); sx < std::min(clip.right, surfaceWidth); ++sx) {
                int32_t ix = sx - x, iy = sy - y;
                if (ix < 0 || iy < 0 || ix >= width || iy >= height || !image[static_cast<size_t>(iy) * width + ix])
                    continue;
                uint16_t source = *image[static_cast<size_t>(iy) * width + ix];
                uint16_t* d = &expected.pixels[static_cast<size_t>(sy) * surfaceWidth + sx];
                callback(d, &source, 1);
                if (n % 7 == 0)
                    ConvertWrittenSpan(callback, d, &source, 1);
            }
        ASSERT_EQ(drawn.pixels, expected.pixels) << "case " << n << ": " << width << "x" << height << " at " << x << ","
                                                 << y;
    }
    SetBoolOption(u"Use565$", false);
    RefreshDrawingOptions();
}

// The plain and opaque copies walk several rows at once and leave the common case only for the
// row's end, a run the clip cuts or a damaged run. Every drawing must equal the record read pixel
// by pixel, at each instruction level: rows of different lengths and run counts (so rows end at
// different times), runs of every length class, runs ending on the clip's edges, huge offsets,
// empty rows, zero pixels inside runs, the record cut at every length, and records of more rows
// than the walk starts at a time.
TEST(RleBlit, CopiesEqualTheRecordReadPixelByPixel)
{
    std::mt19937 rng(61);
    auto pixel = [&](bool zeros) {
        return static_cast<uint16_t>(zeros && rng() % 7 == 0 ? 0 : 1 + rng() % 0x7FFF);
    };
    auto run = [&](uint16_t offset, size_t length, bool zeros) {
        fixtures::ArtRun r;
        r.xOffset = offset;
        for (size_t i = 0; i < length; ++i)
            r.pixels.push_back(pixel(zeros));
        return r;
    };
    // Rows (13 unless asked) of 1 to 40 pixel runs (lengths around 8, 16 and 32 included), some
    // rows empty.
    auto mixed = [&](bool zeros, size_t height = 13) {
        std::vector<std::vector<fixtures::ArtRun>> rows(height);
        const size_t lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40};
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r % 5 == 3)
                continue; // a row with no runs
            size_t runs = 1 + (r * 3) % 7, column = 0;
            for (size_t k = 0; k < runs && column < 70; ++k) {
                auto offset = static_cast<uint16_t>(k == 0 ? r % 4 : rng() % 4);
                size_t length = lengths[rng() % std::size(lengths)];
                rows[r].push_back(run(offset, length, zeros));
                column += offset + length;
            }
        }
        return fixtures::MakeArtRecord(70, static_cast<uint16_t>(height), rows);
    };
    std::vector<std::vector<fixtures::ArtRun>> far(6);
    for (size_t r = 0; r < far.size(); ++r)
        far[r] = {run(1, 3, false), run(r % 2 == 0 ? 60000 : 2, 5, false), run(0, 4, false), run(65535, 2, false)};
    // Runs of 63 to 68 pixels, copied in three steps of up to 32, among short ones; the widest
    // row's last run passes the image's width.
    std::vector<std::vector<fixtures::ArtRun>> longRuns(6);
    for (size_t r = 0; r < longRuns.size(); ++r)
        longRuns[r] = {run(1, 63 + r, true), run(0, 1, false), run(2, 3, false), run(0, 2, false)};

    struct Record {
        const char* name;
        std::vector<uint8_t> bytes;
        bool zeros; // runs hold 0 pixels: the plain copy writes them, so only the opaque one is compared
    };
    std::vector<Record> records = {
        {"mixed runs", mixed(false), false},
        {"mixed runs holding 0 pixels", mixed(true), true},
        {"huge offsets", fixtures::MakeArtRecord(70, 6, far), false},
        {"long runs", fixtures::MakeArtRecord(76, 6, longRuns), true},
        {"empty rows", fixtures::MakeArtRecord(70, 9, {}), false},
        {"many rows", mixed(false, 57), false},
        {"many rows holding 0 pixels", mixed(true, 57), true},
    };
    {
        // Every row starting at one place, and one starting past the end of the record.
        std::vector<uint8_t> shared = mixed(false);
        for (size_t r = 1; r < 13; ++r)
            std::copy(shared.begin() + 8, shared.begin() + 10, shared.begin() + 8 + 2 * r);
        shared[8 + 2 * 6] = 0xFF;
        shared[9 + 2 * 6] = 0xFF;
        records.push_back({"shared and far row starts", shared, false});
    }
    // The record cut at many lengths: runs passing the end, headers cut in two, a cut table.
    const std::vector<uint8_t> whole = mixed(false);
    for (size_t size = 0; size <= whole.size(); size += size < 40 ? 1 : 7)
        records.push_back({"cut record", std::vector<uint8_t>(whole.begin(), whole.begin() + size), false});

    constexpr int32_t kSurfaceRows = 64;
    struct Placement {
        ScreenRect clip;
        int32_t x, y;
    };
    const Placement placements[] = {
        {{0, 0, 80, 16}, 3, 1},     // whole image inside the surface
        {{0, 0, 80, 16}, -9, -2},   // off the surface's left and top
        {{0, 0, 80, 16}, 30, 8},    // off the surface's right and bottom
        {{5, 2, 39, 11}, 0, 0},     // the clip cuts rows at both sides
        {{11, 0, 12, 16}, 2, 0},    // one column
        {{0, 4, 80, 5}, 1, 0},      // one row
        {{7, 0, 80, 16}, 7, 0},     // the clip's left edge on the image's
        {{-30, -30, 500, 500}, 10, 3},
        {{0, 0, 80, kSurfaceRows}, 3, 2},   // every row of the tall records
        {{6, 0, 41, kSurfaceRows}, -2, 1},  // the same cut at both sides
    };
    for (const Record& record : records)
        ExpectWholeReadMatchesLookups({record.bytes.data(), record.bytes.size()}, record.name);
    for (SpanLevel level : LevelsHere()) {
        SpanLevel before = SetSpanLevel(level);
        for (const Record& record : records) {
            ArtRecord art{record.bytes.data(), record.bytes.size()};
            int32_t width = 0, height = 0;
            GetArtRecordSize(art, width, height);
            for (const Placement& at : placements) {
                Surface expected(80, kSurfaceRows);
                for (auto& p : expected.pixels)
                    p = static_cast<uint16_t>(rng());
                const Surface background = expected;
                for (int32_t py = 0; py < height; ++py)
                    for (int32_t px = 0; px < width; ++px) {
                        int64_t sx = int64_t{at.x} + px, sy = int64_t{at.y} + py;
                        uint16_t c = ArtRecordPixel(art, px, py);
                        if (c != 0 && sx >= std::max(at.clip.left, 0) && sy >= std::max(at.clip.top, 0) &&
                            sx < std::min(at.clip.right, 80) && sy < std::min(at.clip.bottom, kSurfaceRows))
                            expected.pixels[static_cast<size_t>(sy * 80 + sx)] = c;
                    }
                for (SpanCallback callback : {SpanCopyOpaque, SpanCopy}) {
                    if (record.zeros && callback == SpanCopy)
                        continue;
                    Surface drawn = background;
                    drawn.Target();
                    DrawArtImageClipped(callback, art, at.clip, at.x, at.y);
                    ASSERT_EQ(drawn.pixels, expected.pixels)
                        << record.name << " (" << record.bytes.size() << " bytes), "
                        << (callback == SpanCopy ? "plain" : "opaque") << " copy, level "
                        << static_cast<int32_t>(level) << ", clip " << at.clip.left << "," << at.clip.top << ","
                        << at.clip.right << "," << at.clip.bottom << " at " << at.x << "," << at.y;
                }
            }
        }
        SetSpanLevel(before);
    }
}
// Records with a few bytes damaged at random, each in a buffer of its exact size (the sanitizer
// build sees a read past it): every instruction level draws exactly what the portable one does,
// and nothing outside the surface's rows.
TEST(RleBlit, DamagedRecordsDrawTheSameAtEveryLevel)
{
    std::mt19937 rng(1861);
    auto record = [&rng] {
        const auto width = static_cast<int32_t>(8 + rng() % 60), height = static_cast<int32_t>(4 + rng() % 12);
        std::vector<std::vector<fixtures::ArtRun>> rows(static_cast<size_t>(height));
        for (auto& row : rows)
            for (auto runs = static_cast<int32_t>(rng() % 9); runs > 0; --runs) {
                fixtures::ArtRun run;
                run.xOffset = static_cast<uint16_t>(rng() % 3);
                const auto length = static_cast<int32_t>(1 + (rng() % 4 == 0 ? rng() % 40 : rng() % 8));
                for (int32_t i = 0; i < length; ++i)
                    run.pixels.push_back(static_cast<uint16_t>(rng() % 9 == 0 ? 0 : 1 + rng() % 0x7FFF));
                row.push_back(std::move(run));
            }
        std::vector<uint8_t> bytes = fixtures::MakeArtRecord(width, height, rows);
        for (int32_t n = static_cast<int32_t>(rng() % 4); n > 0 && bytes.size() > 8; --n)
            bytes[8 + rng() % (bytes.size() - 8)] = static_cast<uint8_t>(rng());
        if (rng() % 4 == 0)
            bytes.resize(rng() % (bytes.size() + 1));
        return bytes;
    };
    for (int32_t n = 0; n < 3000; ++n) {
        const std::vector<uint8_t> bytes = record();
        auto exact = std::make_unique<uint8_t[]>(std::max<size_t>(bytes.size(), 1));
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const ArtRecord art{exact.get(), bytes.size()};
        ExpectWholeReadMatchesLookups(art, "damaged record " + std::to_string(n));
        const auto x = static_cast<int32_t>(rng() % 90) - 30, y = static_cast<int32_t>(rng() % 30) - 10;
        const ScreenRect clip{static_cast<int32_t>(rng() % 20) - 5, static_cast<int32_t>(rng() % 8) - 2,
                              static_cast<int32_t>(20 + rng() % 70), static_cast<int32_t>(8 + rng() % 12)};
        const SpanCallback copy = rng() % 2 == 0 ? SpanCopyOpaque : SpanCopy;
        std::optional<Surface> first;
        for (SpanLevel level : LevelsHere()) {
            const SpanLevel before = SetSpanLevel(level);
            Surface drawn(64, 16);
            drawn.Target();
            DrawArtImageClipped(copy, art, clip, x, y);
            SetSpanLevel(before);
            if (!first)
                first = std::move(drawn);
            else
                ASSERT_EQ(drawn.pixels, first->pixels) << "record " << n << " at " << x << "," << y;
        }
    }
}

} // namespace
