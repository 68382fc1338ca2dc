// The demo data set's fonts: a player types and reads more than ASCII in them, so every letter of
// Latin-1, the euro sign and Cyrillic has a shape of its own, and accents stay on their letter.
#include "fixtures/FontWriters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using fixtures::UnicodeGlyphSpec;

std::vector<uint8_t> Shape(const UnicodeGlyphSpec& g)
{
    std::vector<uint8_t> shape{static_cast<uint8_t>(g.yOffset), static_cast<uint8_t>(g.height)};
    shape.insert(shape.end(), g.bits.begin(), g.bits.end());
    return shape;
}

TEST(DemoFonts, EveryLetterOfLatin1TheEuroAndCyrillicHasAShapeOfItsOwn)
{
    const std::map<char16_t, UnicodeGlyphSpec> glyphs = fixtures::PatternUnicodeGlyphs();
    std::vector<char16_t> wanted{0x20AC, 0x401, 0x451};
    for (char16_t c = 0xA1; c <= 0xFF; ++c)
        wanted.push_back(c);
    for (char16_t c = 0x410; c <= 0x44F; ++c)
        wanted.push_back(c);
    // The shape a character without one of its own would get.
    const std::vector<uint8_t> box = Shape(fixtures::UnicodeGlyphFromRows(
        {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}, 0, 6));
    for (char16_t c : wanted) {
        auto it = glyphs.find(c);
        ASSERT_NE(it, glyphs.end()) << "U+" << std::hex << static_cast<int>(c);
        EXPECT_NE(Shape(it->second), box) << "U+" << std::hex << static_cast<int>(c);
    }
}

// é was drawn as ë, and ß as s: the letters a reader must tell apart differ, in both kinds of font.
TEST(DemoFonts, AccentedLettersDifferFromEachOtherAndFromTheirBase)
{
    const std::map<char16_t, UnicodeGlyphSpec> glyphs = fixtures::PatternUnicodeGlyphs();
    const fixtures::AsciiFontSpec ascii = fixtures::PatternAsciiFont(0x7FFF);
    const std::vector<std::u16string> groups = {
        u"e\u00e8\u00e9\u00ea\u00eb", u"E\u00c8\u00c9\u00ca\u00cb", u"a\u00e0\u00e1\u00e2\u00e3\u00e4\u00e5",
        u"o\u00f6\u00f8", u"s\u00df", u"c\u00e7", u"\u0418\u0419", u"\u0438\u0439",
    };
    for (const std::u16string& group : groups)
        for (size_t i = 0; i < group.size(); ++i)
            for (size_t j = i + 1; j < group.size(); ++j) {
                const char16_t a = group[i], b = group[j];
                EXPECT_NE(Shape(glyphs.at(a)), Shape(glyphs.at(b))) << std::hex << int(a) << " " << int(b);
                if (a < 0x100 && b < 0x100) {
                    EXPECT_NE(ascii.glyphs[a - 32].pixels, ascii.glyphs[b - 32].pixels) << std::hex << int(a) << " " << int(b);
                }
            }
}

// A small letter's accent sits in the letter's own box, no higher than a capital's top, so on
// tightly stacked lines (a book's) it does not read as part of the line above; a capital's accent
// rises no more than two rows above it.
TEST(DemoFonts, AccentsStayOnTheirLetter)
{
    const std::map<char16_t, UnicodeGlyphSpec> glyphs = fixtures::PatternUnicodeGlyphs();
    const int8_t capitalTop = glyphs.at(u'E').yOffset;
    for (char16_t c : std::u16string(u"\u00e0\u00e9\u00ea\u00eb\u00ed\u00f1\u00f6\u00fc\u00fd\u00ff\u0439\u0451"))
        EXPECT_GE(glyphs.at(c).yOffset, capitalTop) << std::hex << int(c);
    for (char16_t c : std::u16string(u"\u00c0\u00c9\u00d1\u00d6\u00dc\u0401\u0419"))
        EXPECT_GE(glyphs.at(c).yOffset, capitalTop - 2) << std::hex << int(c);
}

} // namespace
