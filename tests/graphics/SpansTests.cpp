/*
 * Checks the span callbacks against pixel values worked out by hand, mostly from a four-pixel
 * sample, and covers how hue numbers, render modes and options reach them. The table-driven part
 * draws each callback through the art blitter in both pixel formats; the other tests mostly call
 * the spans directly. Current hue, blend table, blood colour, stipple phase and drawing options
 * are globals, so a test has to set the ones its result depends on. Order matters with the blood
 * colour: RefreshDrawingOptions replaces it with the configured one, so a test's own colour must
 * be set after the refresh.
 */
#include "core/Config.h"
#include "core/Options.h"
#include "core/RangeChecks.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "ui/GumpManager.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Hue 7: colour i = 0x0800 + i; hue 0: colour i = 0x0040 + i. Everything else loads as black (1).
void LoadTestHues()
{
    fixtures::HueFixture hue0, hue7;
    hue0.number = 0;
    hue7.number = 7;
    // The two ranges do not overlap, so a result names both the hue and the entry used: 0x081F is
    // entry 31 of hue 7, 0x005F entry 31 of hue 0.
    for (int i = 0; i < 32; ++i) {
        hue0.colors[i] = static_cast<uint16_t>(0x0040 + i);
        hue7.colors[i] = static_cast<uint16_t>(0x0800 + i);
    }
    std::string bytes = fixtures::MakeHuesMul({hue0, hue7});
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// White, transparent, a grey of level 16 and pure red. The red one tells the hue lookups apart:
// its green is 0 and its red 31, so SpanHue gives 0x0800 and SpanHueByRed 0x081F, while the
// grey-only callbacks leave it at 0x7C00.
constexpr std::array<uint16_t, 4> kSource = {0x7FFF, 0x0000, 0x4210, 0x7C00};
constexpr std::array<uint16_t, 4> kDestination = {0x0001, 0x1234, 0x0421, 0x3DEF};

struct SpanCase {
    const char* name;
    SpanCallback callback;
    bool everyPixel; // writes under a source 0 too
    // For example, SpanBlendTable on the last pixel adds 0x7C00 to 0x3DEF: red 31 + 15 stops at
    // 31, green and blue stay 15, which gives 0x7DEF.
    std::array<uint16_t, 4> expected; // 5-5-5, over kDestination
};

// Worked out by hand from the channel formulas: hue 7, blend table "add", blood colour 0x7C1F.
const SpanCase kSpanCases[] = {
    {"SpanCopy", SpanCopy, true, {0x7FFF, 0x0000, 0x4210, 0x7C00}},
    {"SpanHue", SpanHue, true, {0x081F, 0x0800, 0x0810, 0x0800}},
    {"SpanHueGrey", SpanHueGrey, true, {0x081F, 0x0800, 0x0810, 0x7C00}},
    {"SpanBlend75", SpanBlend75, true, {0x5AD7, 0x0485, 0x318D, 0x6463}},
    {"SpanBlend25", SpanBlend25, true, {0x1CE7, 0x0D8F, 0x1085, 0x454B}},
    {"SpanHueBlend75", SpanHueBlend75, true, {0x0417, 0x0885, 0x040D, 0x1079}},
    {"SpanHueGreyBlend75", SpanHueGreyBlend75, true, {0x0417, 0x0885, 0x040D, 0x7C00}},
    {"SpanBlendTable", SpanBlendTable, true, {0x7FFF, 0x1234, 0x4631, 0x7DEF}},
    {"SpanHueBlendTable", SpanHueBlendTable, true, {0x081F, 0x1A34, 0x0C31, 0x45EF}},
    {"SpanCensorBlood", SpanCensorBlood, true, {0x7FFF, 0x0000, 0x4210, 0x7C1F}},
    {"SpanCopyOpaque", SpanCopyOpaque, false, {0x7FFF, 0x1234, 0x4210, 0x7C00}},
    {"SpanHueOpaque", SpanHueOpaque, false, {0x081F, 0x1234, 0x0810, 0x081F}},
    {"SpanHueGreyOpaque", SpanHueGreyOpaque, false, {0x081F, 0x1234, 0x0810, 0x7C00}},
    {"SpanBlendHalfOpaque", SpanBlendHalfOpaque, false, {0x3DEF, 0x1234, 0x2109, 0x58E7}},
    {"SpanBlend75Opaque", SpanBlend75Opaque, false, {0x5AD7, 0x1234, 0x318D, 0x6463}},
    {"SpanHueBlend75Opaque", SpanHueBlend75Opaque, false, {0x0417, 0x1234, 0x040D, 0x1079}},
    {"SpanHueGreyBlend75Opaque", SpanHueGreyBlend75Opaque, false, {0x0417, 0x1234, 0x040D, 0x7C00}},
    {"SpanHueByRed", SpanHueByRed, true, {0x081F, 0x0800, 0x0810, 0x081F}},
    // The names the window code uses: each must behave as the callback its description names.
    {"SpanCopyAll", SpanCopyAll, true, {0x7FFF, 0x0000, 0x4210, 0x7C00}},
    {"SpanHueFull", SpanHueFull, true, {0x081F, 0x0800, 0x0810, 0x081F}},
    {"SpanHuePartial", SpanHuePartial, true, {0x081F, 0x0800, 0x0810, 0x7C00}},
    {"SpanHuePartialOpaque", SpanHuePartialOpaque, false, {0x081F, 0x1234, 0x0810, 0x7C00}},
    {"SpanBlendThreeQuarters", SpanBlendThreeQuarters, false, {0x5AD7, 0x1234, 0x318D, 0x6463}},
};

// Runs each row of kSpanCases once per pixel format, the bool being true for 5-6-5. SetUp fixes
// the inputs the expected values were computed from; TearDown returns to 5-5-5 even after a failed
// check, so later tests are not drawn in the wrong format.
class SpanTable : public ::testing::TestWithParam<std::tuple<SpanCase, bool>> {
protected:
    void SetUp() override
    {
        LoadTestHues();
        CurrentHue = 7;
        SelectBlendTable(2);
        SetCensoredBloodColor(0x7C1F);
    }
    void TearDown() override
    {
        SetBoolOption(u"Use565$", false);
        RefreshDrawingOptions();
    }
};

// The samples repeat five times (20 pixels), so the eight-pixel fast paths and the scalar tails
// both run, drawn through the art blitter that does the 5-6-5 conversion.
TEST_P(SpanTable, WritesTheExpectedPixelsThroughTheArtBlitter)
{
    const auto& [c, use565] = GetParam();
    SetBoolOption(u"Use565$", use565);
    // The option takes effect only at a refresh. The refresh also loads the configured blood
    // colour over the one from SetUp, which is why the colour is set again right after it.
    RefreshDrawingOptions();
    SetCensoredBloodColor(0x7C1F);
    constexpr int kRepeat = 5;
    std::vector<uint16_t> run, surface;
    for (int k = 0; k < kRepeat; ++k) {
        run.insert(run.end(), kSource.begin(), kSource.end());
        surface.insert(surface.end(), kDestination.begin(), kDestination.end());
    }
    surface.push_back(0xABCD); // one pixel past the image, which must stay
    std::vector<uint8_t> art = fixtures::MakeArtRecord(20, 1, {{{0, run}}});
    // The target is 21 pixels wide, one more than the image, so the guard pixel lies inside it and
    // clipping cannot hide a write that runs too far.
    SetBlitTarget(surface.data(), 21, 21, 1);
    DrawArtImage(c.callback, {art.data(), art.size()}, 0, 0);
    for (int i = 0; i < 20; ++i) {
        uint16_t expected = c.expected[i % 4];
        // An opaque callback leaves the destination alone under a source 0, and such a pixel must
        // not be converted either: 0x1234 stays 0x1234 in both formats.
        bool written = c.everyPixel || kSource[i % 4] != 0;
        if (use565 && written)
            expected = Convert555To565(expected);
        EXPECT_EQ(surface[i], expected) << c.name << " pixel " << i << (use565 ? " (5-6-5)" : " (5-5-5)");
    }
    EXPECT_EQ(surface[20], 0xABCD);
}

// The suffix is needed because each callback appears twice and test names within a suite must be
// unique.
INSTANTIATE_TEST_SUITE_P(Callbacks, SpanTable, ::testing::Combine(::testing::ValuesIn(kSpanCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_565" : "_555");
                         });

TEST(Spans, ZeroCountWritesNothingForEveryCallback)
{
    uint16_t d[2] = {0x1111, 0x2222};
    const uint16_t s[2] = {0x7FFF, 0x7FFF};
    for (const SpanCase& c : kSpanCases) {
        c.callback(d, s, 0);
        EXPECT_EQ(d[0], 0x1111) << c.name;
    }
    // These two are not in the table: the stipple's result depends on its phase, and
    // SpanHueGreyOnly takes the hue as an extra argument.
    SpanStipple(d, s, 0);
    SpanHueGreyOnly(d, s, 0, 7);
    EXPECT_EQ(d[0], 0x1111);
}

// A plain copy within one picture (a scroll) may overlap its source either way or just touch it.
TEST(Spans, CopyWithinOnePictureMovesThePixelsWhereverTheSpansLie)
{
    // The spans are eight pixels long, so a shift of 8 either way only touches the source, while 5
    // and 1 overlap it.
    for (const int32_t shift : {-8, -5, -1, 1, 5, 8}) {
        // With the source at pixels 8 to 15, the shifts put the destination between 0 and 23, just
        // within the 24 pixels.
        std::array<uint16_t, 24> pixels{}, expected{};
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = expected[i] = static_cast<uint16_t>(0x100 + i);
        const size_t from = 8, to = static_cast<size_t>(8 + shift);
        // Computed from the starting values rather than copied, so overlap cannot disturb it. A
        // plain forward copy at shift 1 would instead spread 0x108 over the whole span.
        for (size_t i = 0; i < 8; ++i)
            expected[to + i] = static_cast<uint16_t>(0x100 + from + i);
        SpanCopy(pixels.data() + to, pixels.data() + from, 8);
        EXPECT_EQ(pixels, expected) << shift;
    }
}

// Sanitizer builds check each span's pixels as one range in the dispatch all callbacks share: a
// span one pixel past its destination or its source is reported (one callback of each family).
TEST(SpansDeathTest, ASpanPastItsPixelsIsReported)
{
#if defined(VELMORA_ADDRESS_CHECKS)
    std::vector<uint16_t> d(40, 0x1111), s(40, 0x7FFF), wide(41, 0x7FFF);
    for (SpanCallback callback : {SpanCopyOpaque, SpanHueOpaque, SpanBlend75, SpanBlendTable}) {
        // Pixel 39 is the last of 40, so the second pixel written falls just past the buffer.
        // EXPECT_DEATH runs the call in a child process, and the loop carries on after the report.
        EXPECT_DEATH(callback(d.data() + 39, s.data(), 2), "heap-buffer-overflow");
        EXPECT_DEATH(callback(d.data(), wide.data() + 1, 41), "heap-buffer-overflow");
    }
#else
    GTEST_SKIP() << "needs the address sanitizer";
#endif
}

TEST(Spans, BlendsNeverProduceTransparentBlack)
{
    // Black over black averages to 0, which the opaque callbacks would take for transparent if the
    // result were drawn again. The lowest blue bit is set to prevent that, hence 1.
    uint16_t d = 0;
    const uint16_t s = 0;
    SpanBlend75(&d, &s, 1);
    EXPECT_EQ(d, 1);
    uint16_t d2 = 0x0001;
    const uint16_t white = 0x7FFF;
    SpanBlendHalfOpaque(&d2, &white, 1);
    EXPECT_EQ(d2, 0x3DEF);
}

TEST(Spans, StippleAlternatesItsStartingColumnFromCallToCall)
{
    // The phase lives on between calls and between tests, so the columns are only predictable
    // after a reset. The source holds no 0, which a stipple would skip and so blur the pattern.
    ResetStipplePhase();
    const uint16_t s[4] = {1, 2, 3, 4};
    uint16_t first[4] = {}, second[4] = {};
    SpanStipple(first, s, 4);
    SpanStipple(second, s, 4);
    EXPECT_EQ((std::array<uint16_t, 4>{first[0], first[1], first[2], first[3]}), (std::array<uint16_t, 4>{0, 2, 0, 4}));
    EXPECT_EQ((std::array<uint16_t, 4>{second[0], second[1], second[2], second[3]}),
              (std::array<uint16_t, 4>{1, 0, 3, 0}));
}

TEST(Spans, StippleUnder565ConvertsOnlyThePixelsItWrote)
{
    SetBoolOption(u"Use565$", true);
    RefreshDrawingOptions();
    ResetStipplePhase();
    // White shows a wrong conversion: 0x7FFF would change if the pixels the stipple left were
    // converted as well. The written ones go from 0x7C00 to 0xF800.
    std::vector<uint16_t> surface(4, 0x7FFF);
    std::vector<uint8_t> art = fixtures::MakeArtRecord(4, 1, {{{0, {0x7C00, 0x7C00, 0x7C00, 0x7C00}}}});
    SetBlitTarget(surface.data(), 4, 4, 1);
    DrawArtImage(SpanStipple, {art.data(), art.size()}, 0, 0);
    EXPECT_EQ(surface, (std::vector<uint16_t>{0x7FFF, 0xF800, 0x7FFF, 0xF800}));
    // There is no fixture to restore the format here, so the test does it itself; EXPECT_EQ does
    // not return early, so this is reached after a failure too.
    SetBoolOption(u"Use565$", false);
    RefreshDrawingOptions();
}

// The drawing options once read the blood colour as an option row that does not exist, so the
// configured "CensoredBloodColor" was replaced by black at every refresh.
TEST(Spans, CensorBloodTakesTheConfiguredColourAtRefresh)
{
    GetConfigSettings().censoredBloodColor = 0x03E0;
    RefreshDrawingOptions();
    // Pure red has the full red level of 31, so the blood colour comes through unshaded and can be
    // compared directly.
    const uint16_t s[1] = {0x7C00};
    uint16_t d[1] = {};
    SpanCensorBlood(d, s, 1);
    EXPECT_EQ(d[0], 0x03E0);
    GetConfigSettings().censoredBloodColor = 0;
    RefreshDrawingOptions();
}

TEST(Spans, CensorBloodShadesTheColourByTheRedLevel)
{
    SetCensoredBloodColor(0x7FFF);
    // Both pixels have more red than green and blue together, so both are replaced. The red levels
    // are 31, which keeps the colour whole, and 16, which darkens it.
    const uint16_t s[2] = {0x7C00, 0x4000};
    uint16_t d[2] = {};
    SpanCensorBlood(d, s, 2);
    EXPECT_EQ(d[0], 0x7FFF);
    // 527 / 32 rounds down to 16, so the expected pixel is 0x4210.
    uint16_t c = 31 * 17 / 32; // each channel times (16 + 1) / 32
    EXPECT_EQ(d[1], c << 10 | c << 5 | c);
}

TEST(Spans, HueNumbersOutsideTheTableDrawWithHueZero)
{
    LoadTestHues();
    const uint16_t s[1] = {0x7FFF};
    // Values just past the table, far past it, and negative down to the smallest int32_t. Falling
    // back to hue 0 gives 0x005F; stopping at the last hue would give black, as that one is not
    // loaded with colours.
    for (int32_t hue : {3000, 65535, -1, INT32_MIN}) {
        CurrentHue = hue;
        uint16_t d[1] = {};
        SpanHueOpaque(d, s, 1);
        EXPECT_EQ(d[0], 0x0040 + 31) << hue;
        SpanHueGreyOnly(d, s, 1, hue);
        EXPECT_EQ(d[0], 0x0040 + 31) << hue;
    }
}

TEST(Spans, RenderModesSelectTheirBlendTables)
{
    // Only the low four bits of a mode choose the table: 0x12 selects the same one as 2. Modes 8
    // and 15 have no table of their own here and share the multiply table with 1.
    struct Case {
        int32_t mode;
        int32_t table; // -1: the all-zero table
    } cases[] = {{1, kBlendMultiply}, {2, kBlendAdd},          {3, kBlendAddProduct},
                 {4, kBlendHalfSumProduct}, {5, kBlendQuarterSumProduct}, {6, kBlendSubtractSource},
                 {7, kBlendSubtractDestination}, {8, kBlendMultiply}, {15, kBlendMultiply},
                 {0x12, kBlendAdd}, {0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(SelectBlendTable(c.mode), c.mode & 15);
        if (c.table >= 0)
            EXPECT_EQ(SelectedBlendTable, &BlendTables[c.table]) << c.mode;
        else
            EXPECT_EQ((*SelectedBlendTable)[31][31], 0);
    }
    // The same low bits decide opacity: they are 0 in 0x30 and 1 in 0x31.
    EXPECT_TRUE(IsOpaqueRenderMode(0x30));
    EXPECT_FALSE(IsOpaqueRenderMode(0x31));
}

} // namespace

namespace {

// The long-run paths compute the blend tables' formulas directly; they must agree with the
// tables for every mode, every channel pair included.
TEST(Spans, TableBlendsOfLongRunsMatchTheTablesForEveryMode)
{
    std::vector<uint16_t> source, destination;
    for (uint16_t sc = 0; sc < 32; ++sc)
        for (uint16_t dc = 0; dc < 32; ++dc) {
            // Red pairs source sc with destination dc, green has the roles swapped, and blue uses
            // mixed values, so a blend that confuses channels or operands shows up. For sc = 2 and
            // dc = 31 the source is 0x0BE1 and the destination 0x7C46.
            source.push_back(static_cast<uint16_t>(sc << 10 | dc << 5 | ((sc + dc) & 31)));
            destination.push_back(static_cast<uint16_t>(dc << 10 | sc << 5 | ((sc * 3) & 31)));
        }
    for (int32_t mode = 0; mode < 16; ++mode) {
        SelectBlendTable(mode);
        const BlendTable& t = *SelectedBlendTable;
        // A fresh copy for each mode, since the blend overwrites the destination it reads and the
        // reference below needs the original.
        std::vector<uint16_t> out = destination;
        SpanBlendTable(out.data(), source.data(), static_cast<int32_t>(out.size()));
        for (size_t i = 0; i < out.size(); ++i) {
            // The pixels were built with bit 15 clear, so the shift by 10 below gives 0 to 31
            // without a mask and stays within the table.
            uint16_t s = source[i], d = destination[i];
            uint16_t expected = static_cast<uint16_t>(t[d >> 10][s >> 10] << 10 | t[(d >> 5) & 31][(s >> 5) & 31] << 5 |
                                                      t[d & 31][s & 31]);
            ASSERT_EQ(out[i], expected) << "mode " << mode << " pixel " << i;
        }
    }
}

} // namespace
