// The profession screen over a small "prof.txt": the top level's buttons, a category's children
// with the three-skills message over them, a preset profession filling the creation choices
// (values clamped to the sliders), a profession the shard's features refuse, and the advanced
// panel with its balanced sliders and skills picked from the list, and Back out of it.
#include "core/DataFiles.h"
#include "core/Session.h"
#include "fixtures/FontWriters.h"
#include "graphics/AsciiFonts.h"
#include "login/ProfessionGump.h"
#include "login/Professions.h"
#include "net/Socket.h"
#include "ui/Dialogs.h"
#include "ui/Macros.h"
#include "ui/UiFixture.h"

#include <cstring>

namespace {

const char kProfessions[] =
    "Begin\nName Fighters\nType Category\nTopLevel true\nDesc -1\nGump 5571\nChildren Warrior Ninja\nEnd\n"
    "Begin\nName Warrior\nTrueName \"Warrior\"\nDesc 1\nGump 5571\nStat Str 70\nStat Dex 5\nStat Int 20\n"
    "Skill Anatomy 60\nSkill Tactics 30\nSkill Healing 10\nEnd\n"
    "Begin\nName Ninja\nDesc 6\nGump 5571\nStat Str 40\nStat Dex 30\nStat Int 10\nSkill Hiding 50\n"
    "Skill Stealth 30\nSkill Fencing 20\nEnd\n"
    "Begin\nName Mage\nTopLevel true\nDesc 2\nGump 5571\nStat Str 10\nStat Dex 20\nStat Int 50\n"
    "Skill Magery 50\nSkill Meditation 30\nSkill EvaluateIntelligence 20\nEnd\n";

class ProfessionGumpTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        m_folder.WriteFile("prof.txt", kProfessions);
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        ResetProfessions();
        m_savedSkills = SkillNameTable;
        SkillNameTable = {};
        const char* names[] = {"Alchemy", "Anatomy", "Animal Lore", "Item Identification", "Stealth", "Tactics"};
        for (size_t i = 0; i < std::size(names); ++i)
            std::strcpy(SkillNameTable.entries[i].name, names[i]);
        SkillNameTable.count = static_cast<int32_t>(std::size(names));
        CreationChoices() = {};
        m_backend->SetEchoMessageBoxes(false);
    }
    void TearDown() override
    {
        DeleteAllGumps();
        ResetProfessions();
        FreeAsciiFonts();
        SkillNameTable = m_savedSkills;
        ResetEnabledFeatures();
        SetFeatureFlags(0);
        UiTest::TearDown();
        SetDataDirectory({});
    }
    ProfessionGump* Open()
    {
        auto* screen = new ProfessionGump;
        AttachGump(screen, nullptr);
        return screen;
    }
    static void Click(Gump* g)
    {
        g->OnLeftButtonDown(5, 5);
        g->OnLeftButtonUp(5, 5);
    }
    static std::vector<std::string> ButtonNames(const ProfessionGump* screen)
    {
        std::vector<std::string> names;
        for (const ProfessionButton* b : screen->buttons)
            names.push_back(b->record != nullptr ? b->record->name : "advanced");
        return names;
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        return {{5571, fixtures::MakeSolidGump(60, 60, 0x0AAA)}, {5572, fixtures::MakeSolidGump(60, 60, 0x0BBB)},
                {5504, fixtures::MakeSolidGump(60, 60, 0x0CCC)}, {5506, fixtures::MakeSolidGump(60, 60, 0x0DDD)},
                {5545, fixtures::MakeSolidGump(100, 30, 0x0EEE)}};
    }
    static uint16_t ButtonPixel(const ProfessionButton* b, int32_t x, int32_t y)
    {
        return GumpBlockPixels(b->ImageBlock(0))[static_cast<size_t>(y) * b->m_stride + x];
    }
    SkillNameTableRecord m_savedSkills;
};

TEST_F(ProfessionGumpTest, CategoriesPresetsAndTheRefusedProfession)
{
    ProfessionGump* screen = Open();
    EXPECT_EQ(ButtonNames(screen), (std::vector<std::string>{"Fighters", "Mage", "advanced"}));
    EXPECT_EQ(screen->buttons[1]->m_x, 330);
    EXPECT_EQ(screen->buttons[2]->m_y, 155 + 70);
    // The button's art at (130, 0); pressed, the next art (the advanced button's pressed art is
    // 5506).
    EXPECT_EQ(ButtonPixel(screen->buttons[0], 160, 30), 0x0AAA);
    EXPECT_EQ(ButtonPixel(screen->buttons[2], 160, 30), 0x0CCC);
    screen->buttons[2]->OnLeftButtonDown(5, 5);
    EXPECT_EQ(ButtonPixel(screen->buttons[2], 160, 30), 0x0DDD);
    screen->buttons[2]->pressed = 0;
    screen->buttons[2]->Render();
    EXPECT_EQ(ButtonPixel(screen->buttons[2], 160, 30), 0x0CCC);
    EXPECT_EQ(ButtonPixel(screen->buttons[2], 129, 30), 0);
    // The skill list offers what the skill table holds, without Stealth.
    EXPECT_EQ(screen->skillList->rowCount, 5);

    // A category shows its children and runs Next at once: no three distinct skills yet.
    Click(screen->buttons[0]);
    EXPECT_EQ(ButtonNames(screen), (std::vector<std::string>{"Warrior", "Ninja"}));
    EXPECT_EQ(screen->m_visible, 0);
    EXPECT_NE(ModalGump, nullptr);
    DeleteAllGumps();

    screen = Open();
    Click(screen->buttons[0]);
    delete ModalGump;
    screen->m_visible = 1;
    // Ninja (profession 6) needs the 0x40 feature with flag bit 7: refused with its message.
    ProfessionButton* ninja = screen->buttons[1];
    Click(ninja);
    EXPECT_EQ(screen->buttons.size(), 2u);
    EXPECT_NE(ModalGump, nullptr);
    delete ModalGump;

    // Warrior: strength 70 shows 60, the first skill's 60 shows 50; the choices are stored and
    // the screen steps aside for the appearance screen.
    Click(screen->buttons[0]);
    EXPECT_TRUE(screen->buttons.empty());
    EXPECT_EQ(screen->m_visible, 0);
    const CreationChoicesRecord& c = CreationChoices();
    EXPECT_EQ(c.strength, 60);
    EXPECT_EQ(c.dexterity, 10);
    EXPECT_EQ(c.intelligence, 20);
    EXPECT_EQ(c.skill1, 1);
    EXPECT_EQ(c.skill1Value, 50);
    EXPECT_EQ(c.skill2, 27);
    EXPECT_EQ(c.skill2Value, 30);
    EXPECT_EQ(c.skill3, 17);
    EXPECT_EQ(c.skill3Value, 10);
    EXPECT_EQ(c.profession, 1u);

    // The up hot spot climbs a level at a time: the Warrior's category, then the top level.
    screen->m_visible = 1;
    screen->OnLeftButtonDown(231, 60); // on the spot's left edge: outside
    EXPECT_TRUE(screen->buttons.empty());
    screen->OnLeftButtonDown(240, 60);
    EXPECT_EQ(ButtonNames(screen), (std::vector<std::string>{"Warrior", "Ninja"}));
    screen->OnLeftButtonDown(240, 60);
    EXPECT_EQ(ButtonNames(screen), (std::vector<std::string>{"Fighters", "Mage", "advanced"}));
}

// A page's values drawn where another page's were leave nothing of those, and a category page
// after them shows the bare frame again: each picture is the one a fresh screen draws. The font's
// digits hang below their baseline, and its colour is not grey, which the text's hue would recolour.
TEST_F(ProfessionGumpTest, EachPageShowsOnlyItsOwnValues)
{
    fixtures::AsciiFontSpec font = fixtures::DemoAsciiFont(0x7C1F);
    for (int32_t digit = '0'; digit <= '9'; ++digit)
        font[digit].descent = static_cast<uint8_t>(font[digit].height - 1);
    const std::string fonts = fixtures::MakeFontsMul({std::nullopt, font});
    ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(fonts.data()), fonts.size()), 0);
    auto picture = [](ProfessionGump* screen) {
        const uint16_t* pixels = screen->GetPixels();
        return std::vector<uint16_t>(pixels, pixels + 640 * 480);
    };
    // The screen reads "prof.txt" as it opens.
    auto alone = [&](const char* name) {
        DeleteAllGumps();
        ProfessionGump* screen = Open();
        screen->ShowCategory(name != nullptr ? FindProfession(name) : nullptr);
        return picture(screen);
    };
    const std::vector<uint16_t> mageAlone = alone("Mage"), warriorAlone = alone("Warrior"), topAlone = alone(nullptr);
    ASSERT_NE(mageAlone, warriorAlone);
    ASSERT_NE(mageAlone, topAlone);
    DeleteAllGumps();
    ProfessionGump* screen = Open();
    const ProfessionEntry* warrior = FindProfession("Warrior");
    screen->ShowCategory(warrior);
    screen->ShowCategory(FindProfession("Mage"));
    EXPECT_EQ(picture(screen), mageAlone);
    screen->ShowCategory(FindProfession("Fighters"));
    EXPECT_EQ(picture(screen), topAlone);
    screen->ShowCategory(warrior);
    EXPECT_EQ(picture(screen), warriorAlone);
}

TEST_F(ProfessionGumpTest, TheAdvancedPanelBalancesAndTakesThreeDistinctSkills)
{
    ProfessionGump* screen = Open();
    Click(screen->buttons.back());
    EXPECT_TRUE(IsAdvancedProfessionMode());
    EXPECT_TRUE(screen->buttons.empty());
    EXPECT_EQ(screen->statSliders[0]->m_visible, 1);
    EXPECT_EQ(screen->skillFields[2]->m_visible, 1);
    // Dragging the first stat to 40 keeps the sum at 80; the choices follow at once.
    screen->statSliders[0]->value = 40;
    screen->statBalancer.Notify(1);
    EXPECT_EQ(CreationChoices().strength, 40);
    EXPECT_EQ(CreationChoices().dexterity, 20);
    EXPECT_EQ(CreationChoices().intelligence, 20);

    // Each field picks a skill from the list.
    for (int32_t field = 0; field < 3; ++field) {
        Click(screen->skillFields[field]);
        EXPECT_EQ(screen->skillList->m_visible, 1);
        EXPECT_EQ(screen->fieldBeingChosen, field);
        const int32_t row = field + 1; // Anatomy, Animal Lore, Item Identification
        screen->skillList->SelectRowAt(30, screen->skillList->listTop + row * screen->skillList->RowHeight());
        EXPECT_EQ(screen->skillList->m_visible, 0);
    }
    EXPECT_EQ(std::string(screen->skillFields[0]->text), "Anatomy");
    EXPECT_EQ(CreationChoices().skill1, 1);
    EXPECT_EQ(CreationChoices().skill2, 2);
    EXPECT_EQ(CreationChoices().skill3, 3);
    ProfessionGump::Next(screen);
    EXPECT_EQ(screen->m_visible, 0);
    EXPECT_EQ(ModalGump, nullptr);

    // Back on the panel returns to the top level.
    screen->m_visible = 1;
    ProfessionGump::Back(screen);
    EXPECT_FALSE(IsAdvancedProfessionMode());
    EXPECT_EQ(ButtonNames(screen), (std::vector<std::string>{"Fighters", "Mage", "advanced"}));
    EXPECT_EQ(screen->statSliders[0]->m_visible, 0);
}

} // namespace
