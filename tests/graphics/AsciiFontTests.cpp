#include "graphics/AsciiFonts.h"

#include "core/Options.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/Hues.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using fixtures::AsciiFontSpec;

constexpr uint16_t kBackground = 0x7FFF;
constexpr int32_t kW = 40, kH = 30;

// Every glyph 5 x 6 with descent 1, coloured 0x100 + its character (the space transparent); '.' is 2 wide, 'W' 9 wide,
// character 200 is 7 wide, 'x' has no glyph and 'g' is a 2 x 1 glyph of a grey and a red pixel.
AsciiFontSpec CodedFont()
{
    AsciiFontSpec font;
    for (int32_t c = 32; c < 256; ++c)
        font[c] = fixtures::SolidAsciiGlyph(5, 6, 1, static_cast<uint16_t>(0x100 + c));
    font['.'] = fixtures::SolidAsciiGlyph(2, 6, 1, 0x100 + '.');
    font['W'] = fixtures::SolidAsciiGlyph(9, 6, 1, 0x100 + 'W');
    font[200] = fixtures::SolidAsciiGlyph(7, 6, 1, 0x100 + 200);
    font[' '] = fixtures::SolidAsciiGlyph(5, 6, 1, 0);
    font['x'] = {};
    font['g'] = {2, 1, 0, {0x4210, 0x7C00}};
    return font;
}

class AsciiFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Slots 0 (grey-only hue mode) and 4 (full hue mode) hold the coded font; 1..3 are empty.
        std::string bytes = fixtures::MakeFontsMul({CodedFont(), std::nullopt, std::nullopt, std::nullopt, CodedFont()});
        ASSERT_EQ(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 2);
        std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(4, 0x03E0, "Green")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
    }
    void TearDown() override
    {
        FreeAsciiFonts();
        SetBoolOption(u"ShadedFonts", false);
    }

    std::vector<uint16_t> m_surface = std::vector<uint16_t>(kW * kH, kBackground);
    ScreenRect m_clip{0, 0, kW, kH};
    uint16_t At(int32_t x, int32_t y) const { return m_surface[static_cast<size_t>(y) * kW + x]; }
    // The characters drawn along a row, one letter per column ('-' for the background).
    std::string Row(int32_t y) const
    {
        std::string out;
        for (int32_t x = 0; x < kW; ++x)
            out.push_back(At(x, y) == kBackground ? '-' : static_cast<char>(At(x, y) - 0x100));
        while (!out.empty() && out.back() == '-')
            out.pop_back();
        return out;
    }
};

TEST_F(AsciiFontTest, SlotsGlyphsAndTruncatedFiles)
{
    struct Case {
        int32_t font, character;
        int32_t width;
    } cases[] = {{0, 'A', 5}, {0, 'W', 9}, {0, 200, 7}, {0, 'x', 0}, {0, 31, 0}, {0, 256, 0},
                 {1, 'A', 0}, {4, '.', 2}, {25, 'A', 0}, {-1, 'A', 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetAsciiGlyphWidth(c.font, c.character), c.width) << c.font << " " << c.character;
        EXPECT_EQ(HasAsciiGlyph(c.font, c.character), c.width != 0) << c.font << " " << c.character;
    }
    EXPECT_TRUE(IsAsciiFontLoaded(4));
    EXPECT_FALSE(IsAsciiFontLoaded(25));
    EXPECT_EQ(GetAsciiFont(0)->hueMode, 1);
    EXPECT_EQ(GetAsciiFont(4)->hueMode, 0);

    // A file cut inside glyph 'B': the font keeps 'A', later glyphs and slots are absent.
    std::string bytes = fixtures::MakeFontsMul({CodedFont(), CodedFont()});
    size_t cut = 1 + ('B' - 32) * (3 + 5 * 6 * 2) + 10;
    EXPECT_EQ(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), cut), 1);
    EXPECT_EQ(GetAsciiGlyphWidth(0, 'A'), 5);
    EXPECT_EQ(GetAsciiGlyphWidth(0, 'B'), 0);
    EXPECT_FALSE(IsAsciiFontLoaded(1));
}

TEST_F(AsciiFontTest, StartUpReadsFontsMulThroughTheFileManager)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("Fonts.MUL", fixtures::MakeFontsMul({std::nullopt, CodedFont()}));
    InitAsciiFonts();
    EXPECT_FALSE(IsAsciiFontLoaded(0));
    EXPECT_EQ(GetAsciiGlyphWidth(1, 'W'), 9);
    std::filesystem::remove(folder / "Fonts.MUL");
    folder.Restart();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InitAsciiFonts(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
                "Cannot open 'fonts.mul'");
}

TEST_F(AsciiFontTest, GlyphSitsOnTheBaselineAndIsNeverCutSideways)
{
    EXPECT_EQ(DrawAsciiGlyph(GetAsciiFont(0), 3, 10, 0, 'A', m_surface.data(), kW, m_clip), 5);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            bool inside = x >= 3 && x < 8 && y >= 6 && y <= 11; // one row below the baseline
            ASSERT_EQ(At(x, y), inside ? 0x100 + 'A' : kBackground) << x << "," << y;
        }
    const AsciiFont* font = GetAsciiFont(0);
    ScreenRect clip{10, 0, 30, 20};
    EXPECT_EQ(DrawAsciiGlyph(font, 26, 10, 0, 'A', m_surface.data(), kW, clip), 0); // one column over
    EXPECT_EQ(At(26, 10), kBackground);
    EXPECT_EQ(DrawAsciiGlyph(font, 25, 10, 0, 'A', m_surface.data(), kW, clip), 5);
    EXPECT_EQ(At(29, 10), 0x100 + 'A');
    EXPECT_EQ(DrawAsciiGlyph(font, 9, 10, 0, 'A', m_surface.data(), kW, clip), 0);
    // Rows are clipped, and the width is still returned when none is left.
    EXPECT_EQ(DrawAsciiGlyph(font, 12, 10, 0, 'A', m_surface.data(), kW, ScreenRect{10, 8, 30, 10}), 5);
    EXPECT_EQ(At(12, 7), kBackground);
    EXPECT_EQ(At(12, 8), 0x100 + 'A');
    EXPECT_EQ(At(12, 10), kBackground);
    EXPECT_EQ(DrawAsciiGlyph(font, 12, 40, 0, 'A', m_surface.data(), kW, m_clip), 5);
    EXPECT_EQ(DrawAsciiGlyph(font, 12, 10, 0, 'x', m_surface.data(), kW, m_clip), 0);
}

TEST_F(AsciiFontTest, HueModesAndShading)
{
    const uint16_t green = HueColor(4, 16); // the red channel of 0x4210 is 16
    DrawAsciiGlyph(GetAsciiFont(0), 0, 0, 5, 'g', m_surface.data(), kW, m_clip);
    EXPECT_EQ(At(0, 0), green);
    EXPECT_EQ(At(1, 0), 0x7C00); // not grey: kept in the grey-only mode
    DrawAsciiGlyph(GetAsciiFont(4), 0, 1, 5, 'g', m_surface.data(), kW, m_clip);
    EXPECT_EQ(At(0, 1), green);
    EXPECT_EQ(At(1, 1), HueColor(4, 31));

    SetBoolOption(u"ShadedFonts", true);
    // 'A' is 0x141 (red 0, green 10, blue 1): row k loses (k + 1) / 2 per channel, never below 1.
    DrawAsciiGlyph(GetAsciiFont(0), 10, 10, 0, 'A', m_surface.data(), kW, m_clip);
    EXPECT_EQ(At(10, 6), 1 << 10 | 10 << 5 | 1);
    EXPECT_EQ(At(10, 7), 1 << 10 | 9 << 5 | 1);
    EXPECT_EQ(At(10, 9), 1 << 10 | 8 << 5 | 1);
}

TEST_F(AsciiFontTest, TextStopsAtTheFirstGlyphNotDrawn)
{
    EXPECT_EQ(DrawAsciiText(0, 10, 0, 0, "AWxB", m_surface.data(), kW, m_clip), 1);
    EXPECT_EQ(Row(10), "AAAAAWWWWWWWWW");
    std::fill(m_surface.begin(), m_surface.end(), kBackground);
    DrawAsciiText(0, 10, 0, 0, "ABCDEFGHI", m_surface.data(), kW, m_clip);
    EXPECT_EQ(Row(10), "AAAAABBBBBCCCCCDDDDDEEEEEFFFFFGGGGGHHHHH");

    auto& backend = dynamic_cast<platform::HeadlessBackend&>(platform::GetBackend());
    size_t boxes = backend.MessageBoxes().size();
    EXPECT_EQ(DrawAsciiText(0, 10, 1, 0, "A", m_surface.data(), kW, m_clip), 0);
    EXPECT_EQ(DrawAsciiTextEllipsis(0, 10, 25, 0, "A", m_surface.data(), kW, m_clip), 0);
    EXPECT_EQ(DrawAsciiTextWide(0, 10, -1, 0, u"A", m_surface.data(), kW, m_clip), 0);
    ASSERT_EQ(backend.MessageBoxes().size(), boxes + 3);
    EXPECT_EQ(backend.MessageBoxes().back().text, "Missing Font!");
    EXPECT_EQ(backend.MessageBoxes().back().caption, "Error");
    EXPECT_EQ(DrawAsciiTextWrapped(0, 10, 1, 0, "A", 50, m_surface.data(), kW, m_clip, 0, 0, false), 0);
    EXPECT_EQ(backend.MessageBoxes().size(), boxes + 3);
}

TEST_F(AsciiFontTest, EllipsisKeepsWhatFitsAndAddsThreeDots)
{
    ScreenRect clip{0, 0, 30, kH};
    EXPECT_EQ(DrawAsciiTextWide(0, 10, 0, 0, u"ABCDEFG", m_surface.data(), kW, clip), 1);
    EXPECT_EQ(Row(10), "AAAAABBBBBCCCCCDDDDD......");
    std::fill(m_surface.begin(), m_surface.end(), kBackground);
    // Units without a glyph (past 255, 'x') add nothing and do not stop the line.
    DrawAsciiTextWide(0, 10, 0, 0, u"A\u0100xB", m_surface.data(), kW, clip);
    EXPECT_EQ(Row(10), "AAAAABBBBB");
    std::fill(m_surface.begin(), m_surface.end(), kBackground);
    DrawAsciiTextEllipsis(0, 10, 0, 0, "ABCDEF", m_surface.data(), kW, clip);
    EXPECT_EQ(Row(10), "AAAAABBBBBCCCCCDDDDDEEEEEFFFFF");
}

TEST_F(AsciiFontTest, WordBreaks)
{
    struct Case {
        const char* text;
        int32_t width;
        int32_t end;
    } cases[] = {
        {"ab cd", 20, 1},        // the space drops with the break
        {"abcd", 20, -1},        // fits exactly
        {"a bcdef", 20, 3},      // a space at position 1 is no break point
        {"abcdef", 4, -1},       // the first character alone is too wide
        {"", 10, -1},
        {"ab cd ef", 35, 4},     // the last break point before the overflow
        {"abcdefgh ij", 20, 3},  // a long word breaks before the overflowing character
        {"abcd ", 20, 3},        // a space that itself overflows still counts
        {"\xC8\xC8\xC8", 15, 1}, // characters past 127 measure with their own widths (7)
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAsciiWordBreak(0, c.text, c.width), c.end) << '"' << c.text << "\" " << c.width;
}

TEST_F(AsciiFontTest, WrappedLayoutCaretsAndExtents)
{
    // Lines are 6 high (ascent 5, descent 1).
    struct Caret {
        int32_t n, x, y;
    } carets[] = {{0, 0, 0}, {1, 5, 0}, {2, 10, 0}, {3, 0, 6}, {4, 5, 6}, {5, 10, 6}, {9, 10, 6}};
    for (const Caret& c : carets) {
        int32_t x = -1, y = -1;
        GetAsciiCaretPos(0, c.n, "ab cd", 20, &x, &y);
        EXPECT_EQ(x, c.x) << c.n;
        EXPECT_EQ(y, c.y) << c.n;
    }
    EXPECT_EQ(FindAsciiCaretIndex(0, "ab cd", 20, 7, 7), 4);
    EXPECT_EQ(FindAsciiCaretIndex(0, "ab cd", 20, 100, 0), 2);
    EXPECT_EQ(FindAsciiCaretIndex(0, "ab cd", 20, -1, -1), 0);

    struct Extent {
        const char* text;
        int32_t width, indent;
        int32_t widest, height;
    } extents[] = {
        {"ab cd", 20, 0, 10, 12},
        {"ab cd", 20, 2, 20, 12},       // "ab", then two spaces and "cd"
        {"abc def", 10, 5, 30, 30},     // an indent wider than the line still moves on: ab, c, d, e, f
        {"abc def", 10, 30, 155, 30},
        {"W", 3, 0, 9, 6},
    };
    for (const Extent& e : extents) {
        int32_t widest = -1, height = -1, baseline = -1;
        EXPECT_EQ(GetAsciiWrappedExtent(0, e.text, e.width, &widest, &height, &baseline, e.indent), 1);
        EXPECT_EQ(widest, e.widest) << e.text << " indent " << e.indent;
        EXPECT_EQ(height, e.height) << e.text << " indent " << e.indent;
        EXPECT_EQ(baseline, 4);
    }

    EXPECT_EQ(DrawAsciiTextWrapped(0, 0, 0, 0, "ab cd", 20, m_surface.data(), kW, m_clip, 2, 0, false), 12);
    EXPECT_EQ(Row(4), "aaaaabbbbb");
    EXPECT_EQ(Row(10), "----------cccccddddd");
    std::fill(m_surface.begin(), m_surface.end(), kBackground);
    EXPECT_EQ(DrawAsciiTextWrapped(0, 0, 0, 0, "ab cd", 30, m_surface.data(), kW, m_clip, 0, 8, true), 8);
    EXPECT_EQ(Row(4), "--aaaaabbbbb-----cccccddddd");
    EXPECT_EQ(DrawAsciiTextWrapped(0, 0, 0, 0, nullptr, 30, m_surface.data(), kW, m_clip, 0, 8, true), 0);
}

TEST_F(AsciiFontTest, MeasuringTextAndFittingCharacters)
{
    int32_t w = -1, h = -1, b = 0;
    EXPECT_EQ(GetAsciiTextExtent(0, "Ag", &w, &h, &b), 1);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(GetAsciiTextExtent(0, "\x01\x02", &w, &h, &b), 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(GetAsciiTextExtent(2, "A", &w, &h, &b), 0);

    EXPECT_EQ(GetAsciiTextWidth(0, 2, "AWB"), 14);
    EXPECT_EQ(GetAsciiTextWidth(0, 9, "AW"), 14);
    EXPECT_EQ(CountAsciiCharsFitting(0, "ab", 10), 1);
    EXPECT_EQ(CountAsciiCharsFitting(0, "ab", 11), 2);
    EXPECT_EQ(CountAsciiCharsFitting(0, "abc", 0), 0);
}

} // namespace

namespace {

TEST_F(AsciiFontTest, DemoFontLinesStackedAtTheirHeightKeepAGap)
{
    // Text laid out at its measured line height: the ink of one line must not touch the next
    // (an accent over the second line may come within one row of the first's lowest letters).
    std::string bytes = fixtures::MakeFontsMul({fixtures::DemoAsciiFont(0x7C00)});
    ASSERT_EQ(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
    const struct {
        const char* text;
        int32_t gap;
    } cases[] = {{"gyp gyp", 2}, {"ABC jqy", 2}, {"gyp \xC9\xC9\xC9", 1}};
    for (const auto& c : cases) {
        std::fill(m_surface.begin(), m_surface.end(), kBackground);
        const int32_t drawn = DrawAsciiTextWrapped(0, 0, 0, 0, c.text, 20, m_surface.data(), kW, m_clip, 0, 0, false);
        ASSERT_GT(drawn, 0);
        auto inked = [&](int32_t y) {
            for (int32_t x = 0; x < kW; ++x)
                if (At(x, y) != kBackground)
                    return true;
            return false;
        };
        int32_t lastOfFirst = -1, firstOfSecond = -1;
        for (int32_t y = 0; y < drawn / 2; ++y)
            lastOfFirst = inked(y) ? y : lastOfFirst;
        for (int32_t y = drawn / 2; y < drawn && firstOfSecond < 0; ++y)
            firstOfSecond = inked(y) ? y : -1;
        ASSERT_GE(lastOfFirst, 0) << c.text;
        ASSERT_GE(firstOfSecond, 0) << c.text;
        EXPECT_GE(firstOfSecond - lastOfFirst - 1, c.gap) << c.text;
    }
}

} // namespace
