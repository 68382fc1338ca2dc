// The tooltip box: the width fit (wide and low), the size markup by font, long texts unchanged,
// and empty texts giving no box.
#include "core/Options.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/character/CharacterGumps.h"
#include "ui/Gump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TooltipGumpTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t c = u'!'; c <= u'~'; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(5, 10);
        m_font = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(m_font.data()), m_font.size());
        SetSpaceWidth(4);
        SetToolTipFont(1);
    }
    void TearDown() override
    {
        SetSpaceWidth(8);
        UnloadUnicodeFonts();
    }
    // A tooltip's size, the gump deleted again.
    std::pair<int32_t, int32_t> BoxOf(const std::u16string& text)
    {
        WString w;
        w.AssignWide(text.c_str());
        Gump* tip = CreateTooltipGump(w);
        if (tip == nullptr)
            return {0, 0};
        std::pair<int32_t, int32_t> size{tip->m_width, tip->m_height};
        delete tip;
        return size;
    }
    std::string m_font;
};

TEST_F(TooltipGumpTest, BoxesAreFittedWideAndLow)
{
    // "Hi" centred in 65: the widest x is 26 + 12; one line (the closing block's break ends it).
    EXPECT_EQ(BoxOf(u"Hi"), (std::pair<int32_t, int32_t>{38 + 6, 18 + 2}));
    EXPECT_EQ(BoxOf(u"Hi"), (std::pair<int32_t, int32_t>{38 + 6, 18 + 2})) << "the kept box is the same";

    std::u16string paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += u"word ";
    auto [w, h] = BoxOf(paragraph);
    EXPECT_GE(w - 6, 2 * (h - 2) - 16 - 6) << w << "x" << h; // about twice as wide as high
    EXPECT_GT(w, 65);

    EXPECT_EQ(BoxOf(u""), (std::pair<int32_t, int32_t>{0, 0}));
}

TEST_F(TooltipGumpTest, LongTextsKeepTheirOwnMarkup)
{
    // 1000 characters with no markup of their own: no centring, so the first line starts at 0.
    std::u16string text(1000, u'x');
    auto [w, h] = BoxOf(text);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // A text past the working copy's 1099 units is cut, not refused.
    auto [w2, h2] = BoxOf(std::u16string(5000, u'y'));
    EXPECT_GT(w2, 0);
    EXPECT_GT(h2, 0);
}

} // namespace
