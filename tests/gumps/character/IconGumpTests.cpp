// The icon gumps: the click timing that tells a double click from single clicks, held presses and
// drags; what each icon does when activated; the skill icon's wrapped name.
#include "SpellFixture.h"

#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "net/PacketIds.h"
#include "ui/MouseInput.h"

#include <cstring>

namespace gumptest {
namespace {

class IconGumpTest : public SpellTest {
protected:
    void SetUp() override
    {
        SpellTest::SetUp();
        platform::SetDoubleClickTimeForTesting(500);
        SetFeatureFlags(0x20);
    }
    // Plays a script of mouse steps on an icon at (300, 300): D press, U release, G drag 10 to
    // the right, t 100 ms over the icon, T 600 ms over the icon, O 600 ms away from it.
    int32_t CastsAfter(const char* script)
    {
        auto* icon = new SpellIconGump(300, 300, 12);
        AttachGump(icon, nullptr, 1);
        sent.clear();
        for (const char* step = script; *step != '\0'; ++step) {
            const int32_t x = icon->m_x + 5, y = icon->m_y + 5;
            switch (*step) {
            case 'D': MoveTo(x, y); Mouse(platform::MessageType::LeftButtonDown, x, y); break;
            case 'U': Mouse(platform::MessageType::LeftButtonUp, x, y); break;
            case 'G': MoveTo(x + 10, y); UpdateMouseHover(); break;
            case 't': MoveTo(x, y); Wait(100); break;
            case 'T': MoveTo(x, y); Wait(600); break;
            case 'O': MoveTo(10, 10); Wait(600); break;
            }
        }
        delete icon;
        return static_cast<int32_t>(SentOnWire(PacketId::GeneralInfo).size());
    }
};

TEST_F(IconGumpTest, ClickTiming)
{
    struct Case {
        const char* script;
        int32_t casts;
        const char* what;
    };
    for (const Case& c : {Case{"DUtDU", 1, "a double click"},
                          Case{"DGUtDU", 1, "a drag between the two presses"},
                          Case{"DU", 0, "a single click"},
                          Case{"DUTDU", 0, "the second click after the double-click time"},
                          Case{"DTU", 0, "a press held past the double-click time"},
                          Case{"DTUDU", 0, "held, then one new click"},
                          Case{"DTUDUtDU", 1, "held, then a double click"},
                          Case{"DUODU", 1, "the time runs only over the icon"}})
        EXPECT_EQ(CastsAfter(c.script), c.casts) << c.what;
}

TEST_F(IconGumpTest, ActionsOfTheThreeIcons)
{
    auto* spell = new SpellIconGump(100, 100, 12);
    spell->Activate(0, 0);
    EXPECT_EQ(SentOnWire(), (std::vector<Bytes>{{0xBF, 0, 9, 0, 0x1C, 0, 2, 0, 12}}));
    EXPECT_EQ(GetLastSpell(), 12);
    EXPECT_EQ(spell->m_tooltipTextId, GetSpellNameNumber(12));
    EXPECT_FALSE(spell->IsClosable());
    delete spell;

    sent.clear();
    auto* skill = new SkillIconGump(100, 100, 3);
    skill->Activate(0, 0);
    EXPECT_EQ(SentOnWire(), (std::vector<Bytes>{{0x12, 0, 8, 0x24, '3', ' ', '0', 0}}));
    EXPECT_EQ(GetLastSkill(), 3);
    delete skill;

    sent.clear();
    auto* ability = new AbilityIconGump(100, 100, 2);
    ability->Activate(0, 0);
    EXPECT_EQ(GetSelectedAbility(), 11);
    EXPECT_EQ(SentOnWire(),
              (std::vector<Bytes>{{0xD7, 0, 15, 0, 0, 0x0A, 0xBC, 0, 25, 0, 0, 0, 0, 11, 0x0A}}));
    delete ability;
}

TEST_F(IconGumpTest, SkillIconWrapsItsNameInsideItsBox)
{
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c = 0x21; c < 0x80; ++c)
        glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8);
    const std::string font = fixtures::MakeUnicodeFont(glyphs);
    for (int32_t f = 0; f < kUnicodeFontCount; ++f)
        SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
    const SkillNameTableRecord saved = SkillNameTable;
    SkillNameTable.count = 4;
    std::strcpy(SkillNameTable.entries[3].name, "Herbal lore of the northern marsh and the old woods");

    auto* icon = new SkillIconGump(0, 0, 3);
    EXPECT_EQ(icon->m_width, 80); // twice the box art, not raised
    EXPECT_EQ(icon->m_height, 50);
    auto rowHasText = [&](int32_t y) {
        for (int32_t x = 0; x < icon->m_width; ++x)
            if (ImagePixel(icon, x, y) == 0x7FFF)
                return true;
        return false;
    };
    EXPECT_TRUE(rowHasText(4 + 4));       // first line
    EXPECT_TRUE(rowHasText(4 + 18 + 4));  // the name wraps onto an 18-pixel line
    EXPECT_TRUE(rowHasText(4 + 36 + 3));  // the third line, cut at the clip
    EXPECT_FALSE(rowHasText(50 - 6));     // nothing below the clip
    for (int32_t y = 0; y < icon->m_height; ++y)
        EXPECT_NE(ImagePixel(icon, 78, y), 0x7FFF) << y; // nor right of it
    delete icon;
    SkillNameTable = saved;
    UnloadUnicodeFonts();
}

} // namespace
} // namespace gumptest
