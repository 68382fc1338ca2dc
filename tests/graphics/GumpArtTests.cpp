/*
 * Checks gump art from its stored runs to the pixels on a surface: sizes, pixel lookup, plain,
 * clipped and turned drawing, kept pictures and bitmap blits. The fixture writes a small set of
 * sound and damaged gumps to a folder and opens it, and tests draw them by id onto surfaces filled
 * with a known background. The later tests make random gumps and compare each draw with a
 * reference built one pixel at a time from the lookup, so the lookup itself is checked by
 * hand-worked cases first. The 565 option, the span level and the current hue are shared state
 * that changes what a draw gives.
 */
#include "graphics/GumpArt.h"
#include "graphics/KeptArt.h"

#include "core/Options.h"
#include "core/RangeChecks.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "graphics/ColorTables.h"
#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"
#include "graphics/SpansKernels.h"
#include "ui/GumpManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using fixtures::GumpArtSpec;
using fixtures::GumpRun;

// No gump written by the fixture uses this colour, so finding it in a surface means that the pixel
// was not written.
constexpr uint16_t kBackground = 0x1111;
constexpr int32_t kPattern = 10; // 5 x 4, a transparent pixel at (1, 1)
constexpr int32_t kTwoRuns = 11;
constexpr int32_t kShortRows = 12;  // runs that fall short of the width
constexpr int32_t kLongRuns = 13;   // runs past the width
constexpr int32_t kBadOffsets = 14; // row offsets past the record
constexpr int32_t kTruncated = 15;  // height larger than the row table
constexpr int32_t kWide = 16;       // 1500 pixels wide
constexpr int32_t kEmpty = 17;      // absent entry

// Each opaque pixel has a value of its own, so a shifted or mirrored draw cannot pass: (4, 3)
// gives 0x100 + 48 + 4 = 0x134. The value 0 at (1, 1) is the clear pixel.
uint16_t PatternPixel(int32_t x, int32_t y) { return x == 1 && y == 1 ? 0 : static_cast<uint16_t>(0x100 + y * 16 + x); }

class GumpArtTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::map<int32_t, GumpArtSpec> gumps;
        gumps[kPattern] = fixtures::MakeGumpFrom(5, 4, PatternPixel);
        gumps[kTwoRuns] = fixtures::MakeGumpFromRuns(6, {{{0x0AAA, 2}, {0x0BBB, 4}}});
        gumps[kShortRows] = fixtures::MakeGumpFromRuns(6, {{{0x0CCC, 2}}, {}});
        // The first run alone is 60000 pixels for a row of 3, so an expansion must cut it at the
        // width and never reach the second.
        gumps[kLongRuns] = fixtures::MakeGumpFromRuns(3, {{{0x0DDD, 60000}, {0x0EEE, 9}}});
        GumpArtSpec bad = fixtures::MakeGumpFromRuns(4, {{{0x0AAA, 4}}, {{0x0BBB, 4}}});
        // The record opens with one 32-bit offset for each row, low byte first. Bytes 4 to 7 are
        // row 1's, and setting its low and high bytes makes it larger than 0x7F000000, while row 0
        // stays readable.
        bad.bytes[4] = '\x7F'; // row 1 starts far past the end
        bad.bytes[7] = '\x7F';
        gumps[kBadOffsets] = bad;
        GumpArtSpec truncated = fixtures::MakeSolidGump(4, 2, 0x0AAA);
        // The width sits in the upper 16 bits and the height in the lower ones. A height of 5000
        // needs 20000 bytes of row offsets, far more than this two-row record has.
        truncated.extra = 4 << 16 | 5000;
        gumps[kTruncated] = truncated;
        gumps[kWide] = fixtures::MakeGumpFromRuns(1500, {{{0x0AAA, 1000}, {0x0BBB, 500}}});
        // An entry after kEmpty makes kEmpty a hole inside the index and not an id past its end;
        // 99999 covers that other case.
        gumps[kEmpty + 1] = fixtures::MakeSolidGump(1, 1, 1);
        fixtures::WriteGumpArt(m_folder.Path(), gumps);
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    }
    void TearDown() override
    {
        // The files are closed before the folder's own cleanup, and the option goes back to off,
        // with the refresh that puts it into effect, so that the next test draws in 555 again.
        m_files.reset();
        SetBoolOption(u"Use565$", false);
        RefreshDrawingOptions();
    }

    fixtures::ClientFolder m_folder;
    // Declared after the folder, so it is also destroyed before it. Tests that change the art
    // reset this, rewrite the folder and open it again.
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
};

// A destination whose rows follow each other without a gap, so its width is also the pitch passed
// to the draws. At checks no bounds: an x equal to the width reads the next row's first pixel.
struct Surface {
    int32_t width, height;
    std::vector<uint16_t> pixels;
    Surface(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kBackground) {}
    uint16_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

TEST_F(GumpArtTest, SizesOfPresentMissingAndDamagedEntries)
{
    struct Case {
        int32_t id;
        int32_t found, width, height;
    } cases[] = {
        {kPattern, 1, 5, 4}, {kTwoRuns, 1, 6, 1}, {kEmpty, 0, 0, 0}, {kTruncated, 0, 0, 0}, {-1, 0, 0, 0}, {99999, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that a failed lookup still writes both sizes, as 0.
        int32_t w = -1, h = -1;
        EXPECT_EQ(GetGumpSize(c.id, &w, &h), c.found) << c.id;
        EXPECT_EQ(w, c.width) << c.id;
        EXPECT_EQ(h, c.height) << c.id;
    }
}

TEST_F(GumpArtTest, PixelLookupWalksRuns)
{
    // The two-run row covers columns 0 to 1 and 2 to 5, so the cases stand on both sides of each
    // boundary, and one step outside the gump on the left, on the right and below. Short rows, a
    // bad row offset and an absent entry read as 0, the same value as a clear pixel.
    struct Case {
        int32_t id, x, y;
        uint16_t colour;
    } cases[] = {
        {kTwoRuns, 0, 0, 0x0AAA}, {kTwoRuns, 1, 0, 0x0AAA}, {kTwoRuns, 2, 0, 0x0BBB}, {kTwoRuns, 5, 0, 0x0BBB},
        {kTwoRuns, 6, 0, 0},      {kTwoRuns, -1, 0, 0},     {kTwoRuns, 0, 1, 0},      {kPattern, 1, 1, 0},
        {kPattern, 4, 3, 0x134},  {kShortRows, 4, 0, 0},    {kBadOffsets, 0, 1, 0},   {kEmpty, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGumpPixel(c.id, c.x, c.y), c.colour) << c.id << " " << c.x << "," << c.y;

    // The lookup follows the 565 option as drawing does, but only after the refresh.
    SetBoolOption(u"Use565$", true);
    RefreshDrawingOptions();
    EXPECT_EQ(GetGumpPixel(kTwoRuns, 2, 0), Convert555To565(0x0BBB));
}

// Every pixel of the surface: the gump's where it is visible and opaque, the background elsewhere.
void ExpectPatternAt(const Surface& s, int32_t x, int32_t y, const ScreenRect& clip)
{
    for (int32_t sy = 0; sy < s.height; ++sy)
        for (int32_t sx = 0; sx < s.width; ++sx) {
            // The surface position is turned back into a gump position. Left and top belong to the
            // clip, right and bottom do not, so a clip with equal left and right shows nothing.
            int32_t gx = sx - x, gy = sy - y;
            bool inside = gx >= 0 && gy >= 0 && gx < 5 && gy < 4 && sx >= clip.left && sx < clip.right &&
                          sy >= clip.top && sy < clip.bottom;
            uint16_t expected = inside && PatternPixel(gx, gy) != 0 ? PatternPixel(gx, gy) : kBackground;
            // A failed ASSERT here leaves only this helper; the calling test goes on with its next
            // case.
            ASSERT_EQ(s.At(sx, sy), expected) << "gump at " << x << "," << y << " pixel " << sx << "," << sy;
        }
}

TEST_F(GumpArtTest, KeptDecodingLaysOverAClearPictureAsTheArtIsDrawn)
{
    // Pictures wider and narrower, taller and shorter than the art, as wide as it (its rows laid
    // as one block), rows further apart than the picture is wide, a missing art: inside the picture's width x height (cleared) the pixels
    // are those the art's drawing makes, its clear pixel included; nothing outside is touched.
    struct Case {
        int32_t art, pitch, width, height;
    } cases[] = {{kPattern, 8, 8, 6}, {kPattern, 8, 3, 2}, {kPattern, 5, 5, 4}, {kPattern, 5, 5, 2},
                 {kPattern, 5, 5, 6}, {kPattern, 9, 4, 6}, {kEmpty, 4, 4, 2}};
    for (const Case& c : cases) {
        // The extra row below and the columns from width to pitch keep the background, so a write
        // outside the picture shows up. With pitch 9 and width 4, columns 4 to 8 of each row are
        // such a guard.
        Surface laid(c.pitch, c.height + 1);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                laid.pixels[static_cast<size_t>(y) * c.pitch + x] = 0;
        // Copied before anything is laid, so both ways start from the same pixels. The opaque draw
        // skips clear pixels and leaves the 0 already there, which is what laying must produce as
        // well.
        Surface drawn = laid;
        LayKeptDecodedArt(c.art, laid.pixels.data(), c.pitch, c.width, c.height);
        DrawGumpClipped(SpanCopyOpaque, c.art, ScreenRect{0, 0, c.width, c.height}, 0, 0, drawn.pixels.data(), c.pitch,
                        c.height + 1);
        EXPECT_EQ(laid.pixels, drawn.pixels) << "art " << c.art << " in " << c.width << " x " << c.height;
    }
    // The art's file changed under the same id: laid from its new pixels.
    std::map<int32_t, GumpArtSpec> gumps;
    gumps[kPattern] = fixtures::MakeSolidGump(2, 2, 0x0777);
    // The files are closed before they are rewritten and opened again afterwards, so the kept 5 x
    // 4 decoding belongs to art that is gone. The fresh surface holds only background, so all four
    // pixels must come from the new 2 x 2 art.
    m_files.reset();
    fixtures::WriteGumpArt(m_folder.Path(), gumps);
    m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    Surface again(2, 2);
    LayKeptDecodedArt(kPattern, again.pixels.data(), 2, 2, 2);
    EXPECT_EQ(again.pixels, std::vector<uint16_t>(4, 0x0777));
}

// A composed picture pushed out by many others and asked for again is the same picture: it keeps
// its making, so copies laid from it stay current. Pushed out and asked for after its art changed,
// it is made anew, from the new art, under a new making.
TEST_F(GumpArtTest, AComposedPictureMadeAgainAsItWasKeepsItsMaking)
{
    // These are the ids that compose draws. The list has to agree with it, as a change in one of
    // them is what must lead to a new making.
    const int32_t arts[] = {kPattern, kTwoRuns};
    // The pattern fills rows 0 to 3 and the two-run gump row 4, which together take up the 6 x 5
    // picture.
    auto compose = [](uint16_t* pixels) {
        DrawGump(SpanCopyOpaque, kPattern, 0, 0, pixels, 6, 5);
        DrawGump(SpanCopyOpaque, kTwoRuns, 0, 4, pixels, 6, 5);
    };
    const int32_t key[] = {-77, 1};
    auto ask = [&] { return KeptComposedArt(key, arts, 6, 5, compose); };
    auto pushOut = [] {
        // Forty pictures under keys that start with -78, so none can be taken for the one under
        // -77.
        for (int32_t other = 0; other < 40; ++other) {
            const int32_t otherKey[] = {-78, other};
            const int32_t otherArts[] = {kShortRows};
            (void)KeptComposedArt(otherKey, otherArts, 1, 1, [](uint16_t* pixels) { pixels[0] = 1; });
        }
    };
    const KeptArt first = ask();
    pushOut();
    const KeptArt again = ask();
    EXPECT_EQ(again.made, first.made);
    EXPECT_EQ(again.pixels, first.pixels);

    pushOut();
    std::map<int32_t, GumpArtSpec> gumps;
    gumps[kPattern] = fixtures::MakeSolidGump(5, 4, 0x0777);
    // Written again just as it was, so only one of the two listed arts differs; that is enough to
    // require a new making.
    gumps[kTwoRuns] = fixtures::MakeGumpFromRuns(6, {{{0x0AAA, 2}, {0x0BBB, 4}}});
    m_files.reset();
    fixtures::WriteGumpArt(m_folder.Path(), gumps);
    m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    const KeptArt changed = ask();
    EXPECT_NE(changed.made, first.made);
    EXPECT_EQ(changed.pixels[0], 0x0777);
}

TEST_F(GumpArtTest, KeptDecodingLaidAtAPlaceMatchesTheArtDrawnThere)
{
    // Placed past every edge, cut by clips inside, across and beyond the picture, without a clip,
    // a missing art and a damaged one: over a picture cleared where the clip meets it, the laid
    // pixels are those the art's drawing makes, and nothing outside the clip is touched.
    const ScreenRect whole{0, 0, 8, 6};
    struct Case {
        int32_t art, x, y;
        ScreenRect clip;
        bool clipped;
    } cases[] = {
        {kPattern, 1, 1, whole, false},          {kPattern, -2, -1, whole, false},
        {kPattern, 6, 4, whole, true},           {kPattern, -5, 0, whole, true},
        {kPattern, 8, 0, whole, true},           {kPattern, 1, 1, {2, 2, 4, 3}, true},
        {kPattern, -1, -1, {0, 0, 2, 2}, true},  {kPattern, 1, 1, {3, 3, 3, 5}, true},
        {kPattern, 1, 1, {-5, -5, 50, 50}, true}, {kEmpty, 1, 1, whole, true},
        {kTruncated, 0, 0, whole, false},
    };
    for (const Case& c : cases) {
        Surface laid(8, 6);
        // Only the part of the clip that lies on the surface is cleared. The bounds matter for the
        // clip from -5 to 50, which would otherwise write outside the vector, and the empty clip
        // clears nothing.
        for (int32_t y = std::max(c.clip.top, 0); y < std::min(c.clip.bottom, 6); ++y)
            for (int32_t x = std::max(c.clip.left, 0); x < std::min(c.clip.right, 8); ++x)
                laid.pixels[static_cast<size_t>(y) * 8 + x] = 0;
        Surface drawn = laid;
        // A null clip stands for the whole surface; the unclipped cases carry the whole rectangle
        // only for the clearing above.
        LayKeptDecodedArtAt(c.art, laid.pixels.data(), 8, 6, c.x, c.y, c.clipped ? &c.clip : nullptr);
        if (c.clipped)
            DrawGumpClipped(SpanCopyOpaque, c.art, c.clip, c.x, c.y, drawn.pixels.data(), 8, 6);
        else
            DrawGump(SpanCopyOpaque, c.art, c.x, c.y, drawn.pixels.data(), 8, 6);
        EXPECT_EQ(laid.pixels, drawn.pixels) << "art " << c.art << " at " << c.x << "," << c.y << " clip "
                                             << c.clip.left << "," << c.clip.top << "," << c.clip.right << ","
                                             << c.clip.bottom;
    }
}

TEST_F(GumpArtTest, DrawsPixelExactAtEveryEdgeAndInsideClips)
{
    const ScreenRect whole{0, 0, 8, 6};
    // At (-2, -1) the surface shows source columns 2 to 4 and rows 1 to 3. At (6, 4) only a 2 x 2
    // corner is left, with the clear pixel in it. At x = -5 or 8 and at y = 6 the gump just misses
    // the surface.
    struct Case {
        int32_t x, y;
        ScreenRect clip;
    } cases[] = {
        {1, 1, whole},  {-2, -1, whole}, {6, 4, whole},      {-5, 0, whole},      {8, 0, whole},
        {0, 6, whole},  {1, 1, {2, 2, 4, 3}}, {-1, -1, {0, 0, 2, 2}}, {1, 1, {3, 3, 3, 5}}, {1, 1, {-5, -5, 50, 50}},
    };
    for (const Case& c : cases) {
        Surface s(8, 6);
        DrawGumpClipped(SpanCopyOpaque, kPattern, c.clip, c.x, c.y, s.pixels.data(), s.width, s.height);
        ExpectPatternAt(s, c.x, c.y, c.clip);
        // The same position is drawn again without a clip, and is then expected to be cut by the
        // surface's edges alone.
        Surface plain(8, 6);
        DrawGump(SpanCopyOpaque, kPattern, c.x, c.y, plain.pixels.data(), plain.width, plain.height);
        ExpectPatternAt(plain, c.x, c.y, whole);
    }
}

TEST_F(GumpArtTest, WideGumpLeftOfTheDestinationFillsExactlyTheRow)
{
    // At x = -10 the row shows source columns 10 to 309, all within the first run of 1000. The
    // second row would catch pixels written past the 300th.
    Surface s(300, 2);
    DrawGump(SpanCopy, kWide, -10, 0, s.pixels.data(), 300, 2);
    for (int32_t x = 0; x < 300; ++x)
        EXPECT_EQ(s.At(x, 0), 0x0AAA) << x;
    EXPECT_EQ(s.At(0, 1), kBackground);
    // Columns past 1024 of a wide row are drawn, not cut at a fixed buffer.
    Surface far(600, 1);
    DrawGump(SpanCopy, kWide, -1100, 0, far.pixels.data(), 600, 1);
    // Surface column 0 is source column 1100, which lies in the second run. Column 399 is source
    // column 1499, the last one, so column 400 must stay untouched.
    EXPECT_EQ(far.At(0, 0), 0x0BBB);
    EXPECT_EQ(far.At(399, 0), 0x0BBB);
    EXPECT_EQ(far.At(400, 0), kBackground);
}

TEST_F(GumpArtTest, DamagedRecordsDrawOnlyWhatTheyHold)
{
    Surface s(8, 3);
    DrawGump(SpanCopy, kShortRows, 0, 0, s.pixels.data(), 8, 3);
    // Columns the runs do not reach are transparent, not left from an earlier row.
    EXPECT_EQ(s.At(1, 0), 0x0CCC);
    // SpanCopy writes clear pixels as 0 where SpanCopyOpaque would skip them, so the value the
    // expansion gave to uncovered columns can be seen. Column 6 is past the gump's width and keeps
    // the background.
    EXPECT_EQ(s.At(2, 0), 0);
    EXPECT_EQ(s.At(0, 1), 0);
    EXPECT_EQ(s.At(6, 0), kBackground);

    Surface longRuns(8, 2);
    DrawGump(SpanCopy, kLongRuns, 0, 0, longRuns.pixels.data(), 8, 2);
    EXPECT_EQ(longRuns.At(2, 0), 0x0DDD);
    EXPECT_EQ(longRuns.At(3, 0), kBackground);

    Surface bad(8, 3);
    DrawGump(SpanCopyOpaque, kBadOffsets, 0, 0, bad.pixels.data(), 8, 3);
    // Damage to one row's offset does not stop the others: row 0 is drawn, and row 1 leaves the
    // background as it was.
    EXPECT_EQ(bad.At(0, 0), 0x0AAA);
    EXPECT_EQ(bad.At(0, 1), kBackground);

    Surface none(8, 3);
    DrawGump(SpanCopy, kTruncated, 0, 0, none.pixels.data(), 8, 3);
    DrawGump(SpanCopy, kEmpty, 0, 0, none.pixels.data(), 8, 3);
    EXPECT_EQ(none.pixels, Surface(8, 3).pixels);
}

TEST_F(GumpArtTest, Use565ConvertsOnlyWhatWasDrawn)
{
    SetBoolOption(u"Use565$", true);
    RefreshDrawingOptions();
    Surface s(6, 4);
    DrawGump(SpanCopyOpaque, kPattern, 0, 0, s.pixels.data(), 6, 4);
    // The background must not be converted along with the gump: 0x1111 would turn into 0x2211,
    // both under the clear pixel at (1, 1) and in column 5, past the gump's right edge.
    EXPECT_EQ(s.At(0, 0), Convert555To565(PatternPixel(0, 0)));
    EXPECT_EQ(s.At(1, 1), kBackground);
    EXPECT_EQ(s.At(5, 0), kBackground);
}

TEST_F(GumpArtTest, RotatedDrawTurnsAndMarksPixels)
{
    // 5 x 4 pattern; for each turn, where source (c, r) must land.
    struct Case {
        // Turn 1 is a quarter turn anticlockwise, 2 a half turn and 3 a quarter turn clockwise. In
        // turn 1 the source's (4, 3) lands at (3, 0) of the turned picture, which is (5, 3) on the
        // surface, and its 0x0134 becomes 0x8134.
        int32_t turn;
        int32_t (*column)(int32_t c, int32_t r);
        int32_t (*row)(int32_t c, int32_t r);
    } cases[] = {
        {0, [](int32_t c, int32_t) { return c; }, [](int32_t, int32_t r) { return r; }},
        {1, [](int32_t, int32_t r) { return r; }, [](int32_t c, int32_t) { return 4 - c; }},
        {2, [](int32_t c, int32_t) { return 4 - c; }, [](int32_t, int32_t r) { return 3 - r; }},
        {3, [](int32_t, int32_t r) { return 3 - r; }, [](int32_t c, int32_t) { return c; }},
    };
    const ScreenRect clip{0, 0, 9, 9};
    for (const Case& c : cases) {
        Surface s(9, 9);
        EXPECT_EQ(DrawGumpRotated(SpanCopyOpaque, kPattern, clip, 2, 3, s.pixels.data(), 9, 9, c.turn), 1);
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t col = 0; col < 5; ++col) {
                uint16_t p = PatternPixel(col, r);
                uint16_t expected = p != 0 ? static_cast<uint16_t>(p | 0x8000) : kBackground;
                EXPECT_EQ(s.At(2 + c.column(col, r), 3 + c.row(col, r)), expected) << "turn " << c.turn;
            }
    }
    Surface s(9, 9);
    // These two calls must return 0 and draw nothing, as the clip checks below use the same
    // surface and expect its background.
    EXPECT_EQ(DrawGumpRotated(SpanCopy, 0, clip, 0, 0, s.pixels.data(), 9, 9, 1), 0);
    EXPECT_EQ(DrawGumpRotated(SpanCopy, kEmpty, clip, 0, 0, s.pixels.data(), 9, 9, 1), 0);
    // Clipped to the clip rect and the destination.
    DrawGumpRotated(SpanCopy, kPattern, {1, 1, 3, 20}, -1, -2, s.pixels.data(), 9, 9, 3);
    // The turned picture is 4 x 5 and covers columns -1 to 2 and rows -2 to 2. Pixel (0, 0) is
    // inside it but outside the clip; (1, 1) is inside both and shows the source's (3, 1).
    EXPECT_EQ(s.At(0, 0), kBackground);
    EXPECT_NE(s.At(1, 1), kBackground);
    EXPECT_EQ(s.At(3, 1), kBackground);
}

TEST_F(GumpArtTest, BitmapBlitsStayInsideTheDestination)
{
    std::vector<uint16_t> source = {1, 2, 3, 4, 5, 6}; // 3 x 2
    // At (2, 2) only the bitmap's first two pixels fit. At (-1, -1) only 5 and 6 are left. The
    // last clip is column 1 of rows 1 and 2, and the bitmap ends at row 1, so a single 5 appears.
    struct Case {
        int32_t x, y;
        ScreenRect clip;
        std::vector<uint16_t> expected; // 4 x 3 surface, 9 = background
    } cases[] = {
        {0, 0, {0, 0, 4, 3}, {1, 2, 3, 9, 4, 5, 6, 9, 9, 9, 9, 9}},
        {2, 2, {0, 0, 4, 3}, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2}},
        {-1, -1, {-9, -9, 9, 9}, {5, 6, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {0, 0, {1, 1, 2, 3}, {9, 9, 9, 9, 9, 5, 9, 9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> surface(12, 9);
        BlitBitmapClipped(SpanCopy, source.data(), c.clip, 3, 2, c.x, c.y, surface.data(), 4, 3);
        EXPECT_EQ(surface, c.expected) << c.x << "," << c.y;
    }
    std::vector<uint16_t> surface(12, 9);
    BlitBitmap(SpanCopy, source.data(), 3, 2, -2, -1, surface.data(), 4, 3);
    EXPECT_EQ(surface, (std::vector<uint16_t>{6, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
    std::vector<uint16_t> turned(12, 9);
    BlitBitmapRotated(SpanCopy, source.data(), {0, 0, 4, 3}, 3, 2, 0, 0, turned.data(), 4, 3, 1);
    // Turn 1 goes the same way as for gumps: the right column, 3 and 6, becomes the top row, and 3
    // x 2 becomes 2 x 3.
    EXPECT_EQ(turned, (std::vector<uint16_t>{3, 6, 9, 9, 2, 5, 9, 9, 1, 4, 9, 9}));
}

// Random rows of short, long, empty and overlong runs, some rows falling short of the width:
// what the row expansion builds must be what the pixel lookup reads, pixel by pixel.
// Shaded art (mostly one-pixel runs) takes other paths than flat art, so both kinds are made.
GumpArtSpec RandomGump(std::mt19937& rng, uint16_t width, uint16_t height)
{
    const bool shaded = rng() % 2 == 0;
    std::vector<std::vector<GumpRun>> rows(height);
    for (auto& row : rows) {
        // The target can exceed the width by up to 39 or fall short by up to 29. For a narrow gump
        // it can drop to zero or below, which gives a row without runs.
        int32_t covered = 0, target = width + static_cast<int32_t>(rng() % 3 == 0 ? rng() % 40 : 0) -
                                      static_cast<int32_t>(rng() % 4 == 0 ? rng() % 30 : 0);
        while (covered < target) {
            // Flat art draws a kind below 16: 0 to 8 give one pixel, 9 to 11 give 2 to 8, 12 an
            // empty run and 13 to 15 give 9 to 98. Shaded art draws below 64, and kinds from 16 up
            // are short too, so long runs become rare there.
            uint32_t kind = shaded ? rng() % 64 : rng() % 16;
            auto length = static_cast<uint16_t>(kind < 9 || kind >= 16 ? (shaded && kind % 7 == 0 ? 2 + rng() % 3 : 1)
                                                : kind < 12                ? 2 + rng() % 7
                                                : kind < 13                ? 0
                                                                           : 9 + rng() % 90);
            // About one run in five is clear. About a third of the others are greys, as n * 0x0421
            // puts n in all three channels (2 gives 0x0842), and the rest take any 16 bits, the
            // top one included.
            auto colour = static_cast<uint16_t>(rng() % 5 == 0 ? 0 : (rng() % 3 == 0 ? (rng() & 31) * 0x0421 : rng()));
            row.push_back({colour, length});
            covered += length;
        }
    }
    return fixtures::MakeGumpFromRuns(width, rows);
}

// Every instruction level the processor runs expands rows its own way; each must match.
class GumpArtReference : public testing::TestWithParam<SpanLevel> {
protected:
    // SetSpanLevel returns the level it replaces, which TearDown puts back so that other tests are
    // not run at this one.
    void SetUp() override { m_before = SetSpanLevel(GetParam()); }
    void TearDown() override { SetSpanLevel(m_before); }
    SpanLevel m_before = SpanLevel::Portable;
};
INSTANTIATE_TEST_SUITE_P(Levels, GumpArtReference, testing::Values(SpanLevel::Portable, SpanLevel::Avx2, SpanLevel::Avx512));

TEST_P(GumpArtReference, DrawsMatchThePixelLookupThroughEveryCallback)
{
    // The seed is fixed, so a case number from a failure message leads to the same gump again.
    std::mt19937 rng(61);
    const SpanCallback callbacks[] = {SpanCopy, SpanCopyOpaque, SpanHueGrey, SpanBlend75Opaque};
    for (int32_t n = 0; n < 300; ++n) {
        auto width = static_cast<uint16_t>(1 + rng() % 150), height = static_cast<uint16_t>(1 + rng() % 12);
        GumpArtSpec spec = RandomGump(rng, width, height);
        GumpArtRecord record;
        ASSERT_TRUE(MakeGumpArtRecord(reinterpret_cast<const uint8_t*>(spec.bytes.data()), spec.bytes.size(),
                                      spec.extra, record));
        const int32_t pitch = 1 + static_cast<int32_t>(rng() % 160), rows = 1 + static_cast<int32_t>(rng() % 16);
        // The position runs from -width, where the gump just misses the left edge, to the last
        // column; y does the same with the rows.
        const int32_t x = static_cast<int32_t>(rng() % (pitch + width)) - width;
        const int32_t y = static_cast<int32_t>(rng() % (rows + height)) - height;
        // The clip may start up to three pixels before the surface and end past it, but it is at
        // least one pixel wide and high.
        ScreenRect clip{static_cast<int32_t>(rng() % pitch) - 3, static_cast<int32_t>(rng() % rows) - 3, 0, 0};
        clip.right = clip.left + 1 + static_cast<int32_t>(rng() % (pitch + 6));
        clip.bottom = clip.top + 1 + static_cast<int32_t>(rng() % (rows + 6));
        const bool clipped = n % 2 == 1;
        // The case number picks both the clip and the callback, so SpanCopy and SpanHueGrey run
        // without a clip, and the other two with one.
        SpanCallback callback = callbacks[n % 4];
        CurrentHue = static_cast<int32_t>(rng() % 8);
        std::vector<uint16_t> background(static_cast<size_t>(pitch) * rows);
        for (auto& p : background)
            p = static_cast<uint16_t>(rng());
        // Both start from the same random pixels, so a callback whose result depends on what lies
        // underneath is compared fairly, and pixels outside the gump must stay as they were.
        std::vector<uint16_t> drawn = background, expected = background;
        DrawGumpRecord(callback, record, clipped ? &clip : nullptr, x, y, drawn.data(), pitch, rows);
        for (int32_t sy = 0; sy < rows; ++sy)
            for (int32_t sx = 0; sx < pitch; ++sx) {
                bool visible = sx >= x && sx < x + width && sy >= y && sy < y + height &&
                               (!clipped || (sx >= clip.left && sx < clip.right && sy >= clip.top && sy < clip.bottom));
                if (!visible)
                    continue;
                uint16_t source = GetGumpRecordPixel(record, sx - x, sy - y);
                // The callback is run on one pixel at a time, with the same hue as the real draw,
                // so a span's result must not depend on its length or on where it starts.
                callback(&expected[static_cast<size_t>(sy) * pitch + sx], &source, 1);
            }
        ASSERT_EQ(drawn, expected) << "case " << n << ": " << width << "x" << height << " at " << x << "," << y;
    }
}

TEST_P(GumpArtReference, TurnedDrawsMatchThePixelLookup)
{
    std::mt19937 rng(16);
    std::map<int32_t, GumpArtSpec> gumps;
    // Turned drawing takes an id and not a record, so these gumps go through files.
    for (int32_t n = 1; n <= 80; ++n)
        gumps[n] = RandomGump(rng, static_cast<uint16_t>(1 + rng() % 40), static_cast<uint16_t>(1 + rng() % 40));
    fixtures::ClientFolder folder;
    fixtures::WriteGumpArt(folder.Path(), gumps);
    fixtures::OpenedDataFiles files(folder.Path());
    for (int32_t n = 1; n <= 80; ++n) {
        GumpArtRecord record;
        ASSERT_TRUE(FindGumpArt(n, record));
        const int32_t width = record.width, height = record.height;
        const int32_t turn = n % 4, size = 48;
        const int32_t x = static_cast<int32_t>(rng() % 30) - 10, y = static_cast<int32_t>(rng() % 30) - 10;
        const ScreenRect clip{static_cast<int32_t>(rng() % 8), static_cast<int32_t>(rng() % 8), 40, 44};
        std::vector<uint16_t> drawn(size * size, kBackground), expected = drawn;
        DrawGumpRotated(SpanCopyOpaque, n, clip, x, y, drawn.data(), size, size, turn);
        // A quarter turn swaps the sides of the picture.
        const int32_t tw = turn % 2 == 1 ? height : width, th = turn % 2 == 1 ? width : height;
        for (int32_t Y = 0; Y < th; ++Y)
            for (int32_t X = 0; X < tw; ++X) {
                int32_t sx = x + X, sy = y + Y;
                if (sx < clip.left || sy < clip.top || sx >= clip.right || sy >= clip.bottom)
                    continue;
                // This is the way back from a turned position to the source. For a gump 5 wide in
                // turn 1, (3, 0) gives column 5 - 1 - 0 = 4 and row 3.
                int32_t c = turn == 0 ? X : turn == 1 ? width - 1 - Y : turn == 2 ? width - 1 - X : Y;
                int32_t r = turn == 0 ? Y : turn == 1 ? X : turn == 2 ? height - 1 - Y : height - 1 - X;
                uint16_t p = GetGumpRecordPixel(record, c, r);
                if (p != 0)
                    expected[static_cast<size_t>(sy) * size + sx] = static_cast<uint16_t>(p | 0x8000);
            }
        ASSERT_EQ(drawn, expected) << "case " << n << " turn " << turn;
    }
}

// A record whose size says more than its bytes hold: the expansion reads its runs up to the
// size it was given, and a sanitizer build reports the read past the bytes.
TEST(GumpArtDeathTest, RunsReadPastTheRecordsBytesAreReported)
{
#if defined(VELMORA_ADDRESS_CHECKS)
    constexpr int32_t kWidth = 64;
    // One word for the row's offset and twelve one-pixel runs, 52 bytes in all. They cover 12 of
    // the 64 columns, so the expansion still wants runs when the bytes end.
    std::vector<uint8_t> bytes(4 + 4 * 12);
    bytes[0] = 1; // row 0's runs start at the second 32-bit word
    for (size_t i = 4; i < bytes.size(); i += 4) {
        bytes[i] = 0x1F;  // colour
        bytes[i + 2] = 1; // one pixel
    }
    GumpArtRecord record;
    // The size passed is 84, room for 20 runs, so the thirteenth passes the size check but lies
    // outside the vector.
    ASSERT_TRUE(MakeGumpArtRecord(bytes.data(), bytes.size() + 32, kWidth << 16 | 1, record));
    std::vector<uint16_t> drawn(kWidth);
    // The draw runs in a child process, whose error output has to match one of the two report
    // names.
    EXPECT_DEATH(DrawGumpRecord(SpanCopyOpaque, record, nullptr, 0, 0, drawn.data(), kWidth, 1),
                 "AddressSanitizer: (heap-buffer-overflow|unknown-crash)");
#else
    GTEST_SKIP() << "needs the address sanitizer";
#endif
}

} // namespace
