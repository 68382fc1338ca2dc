#include "core/Utf16.h"
#include "graphics/UnicodeFonts.h"

#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "graphics/TextStyle.h"
#include "ui/GumpManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fixtures::SolidUnicodeGlyph;

constexpr uint16_t kBackground = 0x7FFF;
constexpr uint16_t kInk = 0x1234;
constexpr int32_t kW = 48, kH = 24;

// Letters and marks are 2 x 2 (advance 3); 'b' is 4 x 2 with x offset 1 (advance 6); 'i' is 1 x 9;
// two ideographs are 4 x 4 (advance 5); 'q' has no glyph.
std::map<char16_t, fixtures::UnicodeGlyphSpec> TestGlyphs()
{
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c : std::u16string(u"acdefghjkmnoprstuvwxyzAMRFLXn^.\u3002"))
        glyphs[c] = SolidUnicodeGlyph(2, 2);
    glyphs[u'b'] = SolidUnicodeGlyph(4, 2, 1, 0);
    glyphs[u'i'] = SolidUnicodeGlyph(1, 9);
    glyphs[u'\u4E00'] = SolidUnicodeGlyph(4, 4);
    glyphs[u'\u4E01'] = SolidUnicodeGlyph(4, 4);
    return glyphs;
}

class UnicodeFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_font = fixtures::MakeUnicodeFont(TestGlyphs());
        SetUnicodeFontData(0, Bytes(m_font), m_font.size());
        SetUnicodeFontData(1, nullptr, 0);
        SetUnicodeFontData(2, Bytes(m_font), m_font.size());
        SetUnicodeFont(0);
        SetSpaceWidth(3);
    }
    void TearDown() override
    {
        SetTextStyle(0);
        SetSpaceWidth(8);
        SetTextAntiAlias(0);
        UnicodeColorEscapes = false;
        UnloadUnicodeFonts();
    }
    static const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
    void Clear() { std::fill(m_surface.begin(), m_surface.end(), kBackground); }
    uint16_t At(int32_t x, int32_t y) const { return m_surface[static_cast<size_t>(y) * kW + x]; }
    // Row y as text: '#' for kInk, '-' for the background, 'o' for anything else.
    std::string Row(int32_t y) const
    {
        std::string out;
        for (int32_t x = 0; x < kW; ++x)
            out.push_back(At(x, y) == kBackground ? '-' : At(x, y) == kInk ? '#' : 'o');
        while (!out.empty() && out.back() == '-')
            out.pop_back();
        return out;
    }

    std::string m_font;
    std::vector<uint16_t> m_surface = std::vector<uint16_t>(kW * kH, kBackground);
    ScreenRect m_clip{0, 0, kW, kH};
};

TEST_F(UnicodeFontTest, GlyphLookupAndDamagedFontData)
{
    int32_t xo = -1, yo = -1, w = -1, h = -1;
    EXPECT_NE(GetUnicodeGlyph(u'b', &xo, &yo, &w, &h), nullptr);
    EXPECT_EQ((std::vector<int32_t>{xo, yo, w, h}), (std::vector<int32_t>{1, 0, 4, 2}));
    EXPECT_EQ(GetUnicodeGlyph(u' ', &xo, &yo, &w, &h), nullptr);
    EXPECT_EQ((std::vector<int32_t>{xo, yo, w, h}), (std::vector<int32_t>{0, 0, 3, 0}));
    EXPECT_EQ(GetUnicodeGlyph(u'q', &xo, &yo, &w, &h), nullptr);
    EXPECT_EQ((std::vector<int32_t>{xo, yo, w, h}), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_TRUE(HasUnicodeGlyph(u' '));
    EXPECT_FALSE(HasUnicodeGlyph(u'q'));

    // A glyph whose bitmap runs past the end, one with a negative width, an offset past the end
    // and a file too short for its offset table: all missing, nothing read outside the bytes.
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs{{u'a', SolidUnicodeGlyph(2, 2)}, {u'c', SolidUnicodeGlyph(9, 3)}};
    std::string damaged = fixtures::MakeUnicodeFont(glyphs);
    damaged.resize(damaged.size() - 1);         // 'c', the last glyph, loses a byte
    damaged[65536 * 4 + 2] = static_cast<char>(-2); // 'a' width -2
    damaged[u'd' * 4 + 3] = 0x7F;                   // 'd' points far past the end
    SetUnicodeFontData(0, Bytes(damaged), damaged.size());
    for (char16_t c : {u'a', u'c', u'd'})
        EXPECT_FALSE(HasUnicodeGlyph(c)) << static_cast<char>(c);
    std::string stub = m_font.substr(0, 100);
    SetUnicodeFontData(0, Bytes(stub), stub.size());
    EXPECT_FALSE(HasUnicodeGlyph(u'\u4E00'));
    DrawUnicodeText(m_surface.data(), kW, u"a\u4E00 b", 0, 0, kInk, m_clip);
    EXPECT_EQ(Row(0), "");
}

TEST_F(UnicodeFontTest, FontFilesAreMappedOnFirstUse)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("UNIFONT.MUL", m_font);
    folder.WriteFile("unifont2.mul", m_font);
    UnloadUnicodeFonts();
    EXPECT_FALSE(AreUnicodeFontsLoaded());
    EXPECT_TRUE(HasUnicodeGlyph(u'b')); // the first lookup loads
    EXPECT_TRUE(AreUnicodeFontsLoaded());
    EXPECT_TRUE(IsUnicodeFontPresent(0));
    EXPECT_FALSE(IsUnicodeFontPresent(1));
    EXPECT_TRUE(IsUnicodeFontPresent(2));
    SetUp(); // back to the in-memory fonts before the folder goes
}

TEST_F(UnicodeFontTest, AdvancesFollowStyleAndAntiAlias)
{
    struct Case {
        int32_t style;
        uint8_t antiAlias;
        char16_t ch;
        int32_t advance;
    } cases[] = {
        {0, 0, u'a', 3},       {0, 0, u'b', 6},          {kStyleBold, 0, u'a', 4}, {kStyleItalic, 0, u'a', 4},
        {kStyleH1, 0, u'a', 4}, {0x1000 /* H5 */, 0, u'a', 4}, {kStyleBold | kStyleEm, 0, u'a', 5},
        {0, 1, u'a', 2},       {0, 0, u'q', 1},          {kStyleBold, 1, u'q', 1}, {kStyleBold, 0, u' ', 3},
    };
    for (const Case& c : cases) {
        SetTextStyle(c.style);
        SetTextAntiAlias(c.antiAlias);
        EXPECT_EQ(GetUnicodeCharWidth(c.ch), c.advance) << c.style << " " << int(c.antiAlias) << " " << char(c.ch);
    }
    SetTextStyle(0);
    SetTextAntiAlias(0);
    int32_t w = -1, h = -1, b = -1;
    GetUnicodeTextExtent(u"aqb", &w, &h, &b); // a missing glyph advances A but not D
    EXPECT_EQ((std::vector<int32_t>{w, h, b}), (std::vector<int32_t>{9, 18, 0}));
    EXPECT_EQ(GetUnicodeTextWidth(u"aqb"), 10);
    EXPECT_EQ(GetUnicodeTextWidthN(2, u"aqb"), 4);
    GetUnicodeTextExtent(nullptr, &w, &h, &b);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(CountUnicodeCharsFitting(u"aaa", 6), 1); // the second would fill the rest exactly
    EXPECT_EQ(CountUnicodeCharsFitting(u"aaa", 7), 2);
    int32_t plain = GetUnicodeTextWidth(u"ab");
    SetTextAntiAlias(1);
    EXPECT_EQ(GetUnicodeTextWidth(u"ab"), plain - 2);
}

TEST_F(UnicodeFontTest, StyleChoosesTheFontAndRestoresOneLevel)
{
    struct Case {
        int32_t style, font;
    } cases[] = {{0, 0 /* font 1 absent */}, {kStyleSmall, 2}, {kStyleBig, 0}, {kStyleH1 << 2, 0}, {kStyleBold, 0}};
    for (const Case& c : cases) {
        SetTextStyle(c.style);
        EXPECT_EQ(GetUnicodeFont(), c.font) << c.style;
        EXPECT_EQ(GetTextStyle(), c.style);
    }
    SetTextStyle(kStyleSmall | kStyleRight);
    SetTextStyle(kStyleCenter | kStyleLink);
    EXPECT_TRUE(IsTextStyleCentered());
    EXPECT_TRUE(IsTextStyleUnderlined());
    EXPECT_FALSE(IsTextStyleRight());
    RestoreTextStyle();
    EXPECT_EQ(GetUnicodeFont(), 2);
    EXPECT_TRUE(IsTextStyleRight());
    EXPECT_FALSE(IsTextStyleUnderlined());
    EXPECT_EQ(SetUnicodeFont(1), 0);
    EXPECT_EQ(SetUnicodeFont(2), 2);
    EXPECT_EQ(SetUnicodeFont(3), 0);
    EXPECT_EQ(SetUnicodeFont(-1), 0);
}

TEST_F(UnicodeFontTest, HtmlColourTexts)
{
    struct Case {
        const char16_t* text;
        int32_t name, value;
    } cases[] = {
        {u"darkred", 0x3C00, -1}, {u"REDDISH", 0x7C00, -1}, {u"ORANGE", -1, -1},   {u"Grey", 0x3DEF, -1},
        {u"black", 0x0001, -1},   {u"#FF8000", -1, 0x7E00}, {u"#ff8000", -1, 0x7E00}, {u"123", -1, 123},
        {u"12-3", -1, -123},      {u"-5", -1, -1},          {u"7+1x", -1, 71},     {u"", -1, -1},
        {u"#", -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseHtmlColorName(c.text), c.name);
        EXPECT_EQ(ParseHtmlColorValue(c.text), c.value);
    }
    EXPECT_EQ(ParseHtmlColorName(nullptr), -1);
    EXPECT_EQ(ParseHtmlColorValue(nullptr), -1);
}

TEST_F(UnicodeFontTest, LineBreaksAtBlanksLineEndsAndBetweenIdeographs)
{
    struct Case {
        const char16_t* text;
        int32_t width, end;
    } cases[] = {
        {u"ac de", 12, 2},                        // the blank ends the line (the pair blank-letter may break)
        {u"acde", 12, -2},                        // fits exactly
        {u"acdefg", 6, 1},                        // no break point: before the overflowing character
        {u"acd\nef", 100, 2},                     // a line feed breaks even when all fits
        {u"\racd", 100, -1},
        {u"a", 2, -2},                            // the first character alone is too wide
        {u"", 10, -2},
        {u"\u4E00\u4E01\u4E00\u4E01", 12, 1},     // between ideographs
        {u"\u4E00\u4E01\u4E00\u3002", 14, 1},     // never before a closing mark
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindUnicodeLineBreak(c.text, c.width), c.end) << c.width;
}

TEST_F(UnicodeFontTest, WrappedMeasureAndCarets)
{
    struct Measure {
        const char16_t* text;
        int32_t width, widest, height;
    } measures[] = {
        {u"ac de", 12, 9, 36},   // "ac " and "de"
        {u"ab\ncd", 100, 9, 36}, // the line feed is dropped
        {u"", 10, 0, 18},
    };
    for (const Measure& m : measures) {
        int32_t w = -1, h = -1, b = -1;
        MeasureUnicodeText(m.text, m.width, &w, &h, &b);
        EXPECT_EQ(w, m.widest);
        EXPECT_EQ(h, m.height);
        EXPECT_EQ(b, 0);
    }
    // A line far longer than any line buffer, with no break point.
    std::u16string longText(500, u'a');
    int32_t w, h, b;
    MeasureUnicodeText(longText.c_str(), 30, &w, &h, &b);
    EXPECT_EQ(h, 18 * 50);

    struct Caret {
        int32_t n, x, y;
    } carets[] = {{0, 0, 0}, {2, 6, 0}, {3, 0, 18}, {4, 3, 18}, {5, 6, 18}, {9, 6, 18}, {-1, 0, 0}};
    for (const Caret& c : carets) {
        int32_t x = -1, y = -1;
        GetUnicodeCaretPos(c.n, u"ac de", 12, &x, &y);
        EXPECT_EQ(x, c.x) << c.n;
        EXPECT_EQ(y, c.y) << c.n;
    }
    EXPECT_EQ(FindUnicodeCaretIndex(u"ac de", 12, 4, 20), 4);
    EXPECT_EQ(FindUnicodeCaretIndex(u"ac de", 12, 100, 5), 2); // index 3 already lies on the second line
}

TEST_F(UnicodeFontTest, DrawsGlyphsWithStyles)
{
    DrawUnicodeText(m_surface.data(), kW, u"ab a", 2, 3, kInk, m_clip);
    EXPECT_EQ(Row(3), "--##--####----##");
    EXPECT_EQ(Row(4), "--##--####----##");
    EXPECT_EQ(Row(5), "");

    Clear();
    SetTextStyle(kStyleUnderline);
    DrawUnicodeText(m_surface.data(), kW, u"a q a", 0, 0, kInk, m_clip);
    EXPECT_EQ(Row(0), "##-------##"); // the missing 'q' neither draws nor advances
    EXPECT_EQ(Row(14), "############");

    Clear();
    SetTextStyle(kStyleItalic);
    DrawUnicodeText(m_surface.data(), kW, u"i", 0, 0, kInk, m_clip);
    EXPECT_EQ(Row(0), "----#");
    EXPECT_EQ(Row(8), "#");

    Clear();
    SetTextStyle(kStyleBold);
    SetTextAntiAlias(1);
    DrawUnicodeText(m_surface.data(), kW, u"aa", 0, 0, kInk, m_clip);
    // Advance 2 + 1 + 1 - 1 = 3; the first pixel of each row is halved (its bold twin too, but
    // the next ink pixel covers that).
    EXPECT_EQ(Row(0), "o##o##");
    EXPECT_EQ(At(0, 0), (kInk >> 1) & 0x3DEF);

    // Clips that reach outside the destination are kept inside it.
    Clear();
    SetTextStyle(0);
    SetTextAntiAlias(0);
    DrawUnicodeText(m_surface.data(), kW, u"aaaaaaaaaaaaaaaaaaaa", -4, -1, kInk, ScreenRect{-50, -50, 500, 500});
    std::string expected;
    for (int32_t x = 0; x < kW; ++x)
        expected.push_back((x + 4) % 3 < 2 && x < 56 ? '#' : '-');
    EXPECT_EQ(Row(0), expected);
    EXPECT_EQ(At(0, 1), kBackground);
}

TEST_F(UnicodeFontTest, AClipKeepsExactlyTheInkInsideIt)
{
    // Drawn into a clip, the text is its whole drawing cut to the clip: glyphs beside it, a
    // slanted or doubled column reaching just into it, and edges falling inside glyphs. (A bold
    // pixel just left of a clip does not double into it, so bold is cut on the other sides only.)
    const char16_t* text = u"ib\u4E00ai bia";
    struct Case {
        ScreenRect clip;
        bool bold;
    } cases[] = {{{5, 0, 9, kH}, false},  {{12, 0, 13, kH}, false}, {{3, 1, 20, 2}, false}, {{19, 2, 30, 7}, false},
                 {{0, 0, 3, kH}, true},   {{0, 0, 9, kH}, true},    {{0, 0, 13, kH}, true}, {{0, 4, kW, 6}, true},
                 {{0, 9, kW, kH}, true}, {{0, 0, 20, 1}, true}};
    for (int32_t style : {0, int32_t{kStyleItalic}, int32_t{kStyleBold}, kStyleItalic | kStyleBold}) {
        SetTextStyle(style);
        Clear();
        DrawUnicodeText(m_surface.data(), kW, text, 1, 0, kInk, m_clip);
        const std::vector<uint16_t> whole = m_surface;
        for (const Case& c : cases) {
            if ((style & kStyleBold) != 0 && !c.bold)
                continue;
            const ScreenRect& clip = c.clip;
            Clear();
            DrawUnicodeText(m_surface.data(), kW, text, 1, 0, kInk, clip);
            std::vector<uint16_t> cut = whole;
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
                        cut[static_cast<size_t>(y) * kW + x] = kBackground;
            EXPECT_EQ(m_surface, cut) << "style " << style << ", clip " << clip.left << "," << clip.top << " "
                                      << clip.right << "," << clip.bottom;
        }
    }
}

TEST_F(UnicodeFontTest, TheInkedRectangleIsTheBoundsOfEveryPixelWritten)
{
    // Wrapped text, styled and cut by clips, into a rectangle that starts empty or already holds
    // a corner of its own.
    const char16_t* text = u"ib a \u4E00 bia";
    const ScreenRect clips[] = {{0, 0, kW, kH}, {5, 1, 13, kH}, {0, 2, 30, 19}, {20, 0, kW, kH}};
    const ScreenRect starts[] = {{0, 0, 0, 0}, {40, 20, 41, 21}};
    for (int32_t style : {0, int32_t{kStyleItalic}, int32_t{kStyleBold}, kStyleItalic | kStyleBold}) {
        SetTextStyle(style);
        for (const ScreenRect& clip : clips)
            for (const ScreenRect& start : starts) {
                Clear();
                ScreenRect inked = start;
                DrawUnicodeTextWrapped(m_surface.data(), 16, kW, text, 1, 0, kInk, clip, false, &inked);
                ScreenRect expected = start;
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = 0; x < kW; ++x) {
                        if (At(x, y) == kBackground)
                            continue;
                        if (expected.right <= expected.left) {
                            expected = {x, y, x + 1, y + 1};
                            continue;
                        }
                        expected = {std::min(expected.left, x), std::min(expected.top, y),
                                    std::max(expected.right, x + 1), std::max(expected.bottom, y + 1)};
                    }
                EXPECT_TRUE(inked.left == expected.left && inked.top == expected.top &&
                            inked.right == expected.right && inked.bottom == expected.bottom)
                    << "style " << style << ", clip " << clip.left << "," << clip.top << ": " << inked.left << ","
                    << inked.top << " " << inked.right << "," << inked.bottom;
            }
    }
}

TEST_F(UnicodeFontTest, ColourEscapes)
{
    UnicodeColorEscapes = true;
    struct Case {
        const char16_t* text;
        const char* row;
    } cases[] = {
        {u"a^Ma", "##-oo"},         // red from the escape on, nothing drawn for it
        {u"a^Ma^na", "##-oo-##"},   // back to the starting colour
        {u"a^Xa", "##-##-##-##"},   // an unknown letter while the colour is the starting one: drawn
        {u"^Ma^", "oo"},            // a trailing escape draws nothing and reads nothing past the end
        {u"a^", "##-##"},
    };
    for (const Case& c : cases) {
        Clear();
        DrawUnicodeText(m_surface.data(), kW, c.text, 0, 0, kInk, m_clip);
        EXPECT_EQ(Row(0), c.row);
    }
    Clear();
    DrawUnicodeText(m_surface.data(), kW, u"^Ma", 0, 0, kInk, m_clip);
    EXPECT_EQ(At(0, 0), 0x7C00);
    UnicodeColorEscapes = false;
    Clear();
    DrawUnicodeText(m_surface.data(), kW, u"^M", 0, 0, kInk, m_clip);
    EXPECT_EQ(Row(0), "##-##");
}

TEST_F(UnicodeFontTest, HighlightedRangesCountEveryCharacter)
{
    const uint16_t hl = 0x0055;
    DrawUnicodeTextHighlighted(m_surface.data(), kW, u"ac defg", 0, 0, kInk, m_clip, hl, 4, 6);
    EXPECT_EQ(Row(0), "##-##----##-oo-oo-oo");
    // Wrapped: "ac ", "de" at width 12; range 3..4 is the second line's "de".
    Clear();
    DrawUnicodeTextWrappedHighlighted(m_surface.data(), 12, kW, u"ac de", 0, 0, kInk, m_clip, hl, 3, 4);
    EXPECT_EQ(Row(0), "##-##");
    EXPECT_EQ(Row(18), "oo-oo");
}

TEST_F(UnicodeFontTest, EllipsisAndWrappedDrawing)
{
    DrawUnicodeTextEllipsis(m_surface.data(), kW, u"aaaaaa", 0, 0, kInk, ScreenRect{0, 0, 12, kH});
    EXPECT_EQ(Row(0), "##-##-##-##"); // one 'a', then three dots
    Clear();
    DrawUnicodeTextEllipsis(m_surface.data(), kW, u"aaaa", 0, 0, kInk, ScreenRect{0, 0, 12, kH});
    EXPECT_EQ(Row(0), "##-##-##-##");
    Clear();
    DrawUnicodeTextWrapped(m_surface.data(), 12, kW, u"ac de", 0, 0, kInk, m_clip, true);
    EXPECT_EQ(Row(0), "-##-##");  // (12 - 9) / 2
    EXPECT_EQ(Row(18), "---##-##"); // (12 - 6) / 2
}

} // namespace
