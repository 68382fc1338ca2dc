// The appearance screen: the name check behind Next and Enter, Back and Escape towards the
// profession screen (a fresh one after a preset, the kept one after the advanced panel), the
// gender switch with the female-only "Buns" and the dead facial hair of a female, the style
// lists, and the hue pickers colouring the preview and the swatches.
#include "core/Config.h"
#include "core/DataFiles.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/Hues.h"
#include "gumps/character/HueGump.h"
#include "login/CharCreationGump.h"
#include "login/CharacterCreation.h"
#include "login/CharacterSelect.h"
#include "login/LoginFlow.h"
#include "login/LoginState.h"
#include "fixtures/SentPackets.h"
#include "fixtures/TempDir.h"
#include "fixtures/TextWriters.h"
#include "core/StringTable.h"
#include "net/PacketIds.h"
#include "net/Socket.h"
#include "login/ProfessionGump.h"
#include "login/TownMapGump.h"
#include "ui/ChoiceLists.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"
#include "ui/TextEntry.h"
#include "ui/UiFixture.h"

#include <cstring>

namespace {

constexpr uint16_t kGold = 0x7EE0, kPlum = 0x5015, kGrey = 0x4210;
constexpr int32_t kGoldHue = 40, kPlumHue = 41;

fixtures::HueFixture SolidHue(int32_t number, uint16_t colour)
{
    fixtures::HueFixture hue;
    hue.number = number;
    for (uint16_t& c : hue.colors)
        c = colour;
    hue.tableStart = hue.tableEnd = colour;
    hue.name = "solid";
    return hue;
}

class CharCreationGumpTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        m_folder.WriteFile("prof.txt", "Begin\nName Mage\nTopLevel true\nDesc 2\nGump 5571\nStat Str 10\nStat Dex 20\n"
                                       "Stat Int 50\nSkill Magery 50\nSkill Meditation 30\nSkill Alchemy 20\nEnd\n");
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        ResetProfessions();
        const std::string bytes = fixtures::MakeHuesMul({SolidHue(kGoldHue, kGold), SolidHue(kPlumHue, kPlum)});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        m_backend->SetEchoMessageBoxes(false);
        CreationChoices() = {};
    }
    void TearDown() override
    {
        DeleteAllGumps();
        // The town map an accepted name makes is never attached (it waits for the server's
        // answer), so the gump tree's clean-up leaves it to the next test's creation.
        DeleteTownMap();
        ResetProfessions();
        UiTest::TearDown();
        SetDataDirectory({});
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        // The figure's pieces are stacked squares of growing size, so each piece shows a corner
        // of its own: body 40, pants 30 (rows 20-29), shirt 20, hair 10.
        std::map<int32_t, fixtures::GumpArtSpec> art;
        for (int32_t body : {1888, 1889})
            art[body] = fixtures::MakeSolidGump(40, 40, kGrey);
        for (int32_t pants : {1848, 1892})
            art[pants] = fixtures::MakeSolidGump(30, 30, kGrey);
        for (int32_t shirt : {1849, 1812})
            art[shirt] = fixtures::MakeSolidGump(20, 20, kGrey);
        for (int32_t hair : {1875, 1847, 1841})
            art[hair] = fixtures::MakeSolidGump(10, 10, kGrey);
        art[1883] = fixtures::MakeSolidGump(6, 6, kGrey);
        return art;
    }
    CharCreationGump* Open()
    {
        OpenAppearanceScreen();
        return GetCharCreationGump();
    }
    static uint16_t Pixel(const CharCreationGump* g, int32_t x, int32_t y)
    {
        return GumpBlockPixels(g->ImageBlock(0))[static_cast<size_t>(y) * g->m_stride + x];
    }
    static void Choose(CharCreationGump* g, HueControl* picker, int32_t hue)
    {
        picker->m_selectedHue = static_cast<uint16_t>(hue);
        g->OnChildChanged(picker);
    }
    // The list a style field opens (attached at the top level), or null.
    static ListBoxControlGump* OpenList(CharCreationGump* g, Gump* field)
    {
        g->OnChildClicked(field);
        for (Gump* top = GetTopGumpHead(); top != nullptr; top = top->m_next)
            if (auto* list = GumpCast<ListBoxControlGump>(top); list != nullptr && list->target == field)
                return list;
        return nullptr;
    }
    static void Pick(CharCreationGump* g, StyledInputControlGump* field, int32_t row)
    {
        field->value = row;
        g->OnChildChanged(field);
    }
};

TEST_F(CharCreationGumpTest, TheNameCheckKeepsShortAndUnacceptableNamesOnTheScreen)
{
    struct Case {
        const char* name;
        const char* message; // null: accepted
    } const cases[] = {{"", "Your character name is too short."},
                       {"A", "Your character name is too short."},
                       {"Al", nullptr},
                       {"Iris Vale", nullptr},
                       {"9lives", "Unacceptable name."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharCreationGump* g = Open();
        ASSERT_NE(g, nullptr);
        g->nameField->SetText(c.name);
        SetCharacterName("Before");
        CharCreationGump::CheckCharacterName(g);
        EXPECT_EQ(g->m_visible, 0);
        if (c.message != nullptr) {
            ASSERT_NE(ModalGump, nullptr);
            EXPECT_EQ(GetCharacterName(), "Before");
            // Dismissing the message shows the screen again.
            delete ModalGump;
            g->m_visible = 1;
        } else {
            EXPECT_EQ(ModalGump, nullptr);
            EXPECT_EQ(GetCharacterName(), c.name);
        }
        DeleteAllGumps();
    }
    // Enter does what Next does.
    CharCreationGump* g = Open();
    g->nameField->SetText("Bo");
    g->OnEnterKey();
    EXPECT_EQ(GetCharacterName(), "Bo");
    EXPECT_EQ(g->m_visible, 0);
}

TEST_F(CharCreationGumpTest, GenderSwitchesTheOfferedStylesAndThePanels)
{
    CharCreationGump* g = Open();
    EXPECT_EQ(g->hairItem, 8251);
    EXPECT_EQ(std::string(g->hairField->text), "Short");
    ListBoxControlGump* list = OpenList(g, g->hairField);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount, 10);
    delete list;

    CharCreationGump::ToggleGender(g->maleButton);
    EXPECT_EQ(g->female, 1);
    EXPECT_EQ(g->femaleButton->m_visible, 1);
    EXPECT_EQ(g->maleButton->m_visible, 0);
    EXPECT_EQ(g->facialHairField->m_visible, 0);
    EXPECT_EQ(g->panels[CharCreationGump::kPantsColour]->m_visible, 0);
    EXPECT_EQ(g->panels[CharCreationGump::kSkirtColour]->m_visible, 1);
    list = OpenList(g, g->hairField);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount, 11);
    EXPECT_STREQ(list->names[10], "Buns");
    delete list;
    Pick(g, g->hairField, 10);
    EXPECT_EQ(g->hairItem, 8262);
    EXPECT_EQ(std::string(g->hairField->text), "Buns");

    // A female's facial hair list never opens and its colour panel opens nothing.
    EXPECT_EQ(OpenList(g, g->facialHairField), nullptr);
    g->OnChildChanged(g->panels[CharCreationGump::kFacialHairColour]);
    EXPECT_EQ(g->pickers[CharCreationGump::kFacialHair]->m_visible, 0);
    // The skirt panel opens the pants picker.
    g->OnChildChanged(g->panels[CharCreationGump::kSkirtColour]);
    EXPECT_EQ(g->pickers[CharCreationGump::kPants]->m_visible, 1);

    // Back to male: "Buns" is not offered, so the hair becomes "NONE".
    CharCreationGump::ToggleGender(g->femaleButton);
    EXPECT_EQ(g->female, 0);
    EXPECT_EQ(g->hairStyle, 0);
    EXPECT_EQ(g->hairItem, 0);
    EXPECT_EQ(std::string(g->hairField->text), "NONE");
    EXPECT_EQ(g->facialHairField->m_visible, 1);
    EXPECT_EQ(g->panels[CharCreationGump::kSkirtColour]->m_visible, 0);
    list = OpenList(g, g->facialHairField);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount, 8);
    delete list;
    // A male cannot take row 10 even when a list writes it.
    Pick(g, g->hairField, 10);
    EXPECT_EQ(g->hairItem, 0);
    Pick(g, g->facialHairField, 2);
    EXPECT_EQ(g->facialHairItem, 8254);
    Pick(g, g->facialHairField, 99);
    EXPECT_EQ(g->facialHairItem, 8254);
}

TEST_F(CharCreationGumpTest, PickersColourThePreviewAndTheSwatches)
{
    CharCreationGump* g = Open();
    // Shirt and pants start on a random cell; the skin on the palette's first.
    EXPECT_EQ(g->hues[CharCreationGump::kSkin], g->pickers[CharCreationGump::kSkin]->CellValue(0, 0));
    Choose(g, g->pickers[CharCreationGump::kSkin], kGoldHue);
    Choose(g, g->pickers[CharCreationGump::kPants], kPlumHue);
    Choose(g, g->pickers[CharCreationGump::kShirt], kPlumHue);
    Choose(g, g->pickers[CharCreationGump::kHair], kGoldHue);
    // Body corner (rows 30-39), pants (20-29), shirt (10-19), hair (0-9), from the preview point.
    EXPECT_EQ(Pixel(g, 238 + 35, 98 + 35), kGold);
    EXPECT_EQ(Pixel(g, 238 + 25, 98 + 25), kPlum);
    EXPECT_EQ(Pixel(g, 238 + 15, 98 + 15), kPlum);
    EXPECT_EQ(Pixel(g, 238 + 5, 98 + 5), kGold);
    // Swatches: skin at y 154, pants at 244.
    EXPECT_EQ(Pixel(g, 500, 160), kGold);
    EXPECT_EQ(Pixel(g, 500, 250), kPlum);

    // A panel opens its picker; the pants hue colours a female's skirt.
    g->OnChildChanged(g->panels[CharCreationGump::kHairColour]);
    EXPECT_EQ(g->pickers[CharCreationGump::kHair]->m_visible, 1);
    CharCreationGump::ToggleGender(g);
    Choose(g, g->pickers[CharCreationGump::kPants], kGoldHue);
    EXPECT_EQ(Pixel(g, 238 + 25, 98 + 25), kGold);
    // The female hair art of "Short" is 1847, hued the same.
    EXPECT_EQ(Pixel(g, 238 + 5, 98 + 5), kGold);
}

// The captions and the name field are boxes of a given size; called with plain numbers they once
// became fields drawn on the gump art whose number equalled the width (and took that art's size).
TEST_F(CharCreationGumpTest, CaptionsAndTheNameFieldAreBoxesOfTheirOwnSize)
{
    using Size = std::pair<int32_t, int32_t>;
    auto plainFields = [](const Gump* screen) {
        std::vector<Size> sizes;
        for (Gump* child = screen->m_firstChild; child != nullptr; child = child->m_next)
            if (dynamic_cast<InputControlGump*>(child) != nullptr && dynamic_cast<StyledInputControlGump*>(child) == nullptr)
                sizes.emplace_back(child->m_width, child->m_height);
        return sizes;
    };
    auto* profession = new ProfessionGump;
    AttachGump(profession, nullptr, 1);
    EXPECT_EQ(plainFields(profession), (std::vector<Size>{{400, 30}}));

    CharCreationGump* g = Open();
    EXPECT_EQ(Size(g->nameField->m_width, g->nameField->m_height), Size(210, 30));
    std::vector<Size> captions = plainFields(g);
    std::erase(captions, Size(210, 30));
    ASSERT_FALSE(captions.empty());
    for (const Size& caption : captions)
        EXPECT_EQ(caption, Size(160, 30));
}

TEST_F(CharCreationGumpTest, BackBuildsAFreshProfessionScreenAfterAPresetAndShowsTheKeptOneAfterTheAdvancedPanel)
{
    auto* profession = new ProfessionGump;
    AttachGump(profession, nullptr, 1);
    profession->m_visible = 0;
    profession->profession = 77; // a fresh screen starts from 0 (its address may be reused)
    CharCreationGump* g = Open();
    g->OnEscapeKey();
    EXPECT_EQ(g->m_visible, 0);
    ASSERT_NE(GetProfessionGump(), nullptr);
    EXPECT_EQ(GetProfessionGump()->profession, 0);
    EXPECT_EQ(GetProfessionGump()->m_visible, 1);

    // The advanced panel: the same screen comes back; reopening keeps this screen's choices.
    profession = GetProfessionGump();
    profession->buttons.back()->OnLeftButtonDown(5, 5);
    profession->buttons.back()->OnLeftButtonUp(5, 5);
    ASSERT_TRUE(IsAdvancedProfessionMode());
    profession->m_visible = 0;
    g->m_visible = 1;
    g->nameField->SetText("Kept");
    CharCreationGump::OpenProfessionGump(g);
    EXPECT_EQ(GetProfessionGump(), profession);
    EXPECT_EQ(profession->m_visible, 1);
    EXPECT_EQ(g->m_visible, 0);
    EXPECT_EQ(Open(), g);
    EXPECT_EQ(g->m_visible, 1);
    EXPECT_EQ(std::string(g->nameField->text), "Kept");
}

TEST_F(CharCreationGumpTest, TheNewCharacterGoesOutAs0x00)
{
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    CreationChoicesRecord& c = CreationChoices();
    c.strength = 45;
    c.dexterity = 25;
    c.intelligence = 10;
    c.skill1 = 3;
    c.skill1Value = 50;
    c.skill2 = 7;
    c.skill2Value = 30;
    c.skill3 = 9;
    c.skill3Value = 20;
    c.profession = 2;
    Login().locations = {{"Brindle: Inn", 4}, {"", -1}, {"Sallow: Dock", 7}};
    Login().creationServerIndex = 3;
    auto* list = new LoginGump;
    AttachGump(list, nullptr, 1);
    Login().loginGump = list;
    list->rowKeys = {0, 1, 3, -1, -1, -1};

    CharCreationGump* g = Open();
    Choose(g, g->pickers[CharCreationGump::kSkin], 1001);
    Choose(g, g->pickers[CharCreationGump::kHair], 40);
    Choose(g, g->pickers[CharCreationGump::kFacialHair], 41);
    Choose(g, g->pickers[CharCreationGump::kShirt], 0);
    Choose(g, g->pickers[CharCreationGump::kPants], 0x1233);
    Pick(g, g->facialHairField, 1); // a goatee chosen while male
    CharCreationGump::ToggleGender(g);
    SetCharacterName("Iris");

    struct Case {
        int32_t town;
        uint8_t location;
    } const cases[] = {{2, 7}, {1, 4} /* a hole */, {8, 4} /* past the list */};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.town);
        sent.clear();
        ApplyCharacterCreation(k.town, g);
        ASSERT_EQ(sent.size(), 1u);
        const std::vector<uint8_t>& p = sent[0];
        ASSERT_EQ(p.size(), 104u);
        EXPECT_EQ(p[0], ToByte(PacketId::CreateCharacter));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[10])), "Iris");
        for (size_t i = 15; i < 40; ++i)
            EXPECT_EQ(p[i], 0) << i;
        EXPECT_EQ(p[40 + 14], 2); // the profession
        const std::vector<uint8_t> choices(p.begin() + 70, p.begin() + 92);
        EXPECT_EQ(choices, (std::vector<uint8_t>{1, 45, 25, 10, 3, 50, 7, 30, 9, 20, 0x03, 0xEA, 0x20, 0x3B, 0, 41,
                                                 0, 0, 0, 42, 3, k.location}));
        EXPECT_EQ(p[95], 2); // keys 0, 1 and 3 taken
        EXPECT_EQ(std::vector<uint8_t>(p.begin() + 100, p.end()), (std::vector<uint8_t>{0, 1, 0x12, 0x34}));
    }
    EXPECT_EQ(Login().slots[2].name, "Iris");
    EXPECT_NE(Login().loginPopup, nullptr); // "Creating character... "

    // Without a location list the town is 0xFF; without the character list the slot is 0.
    delete list;
    Login().loginGump = nullptr;
    Login().locations.clear();
    sent.clear();
    ApplyCharacterCreation(2, g);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][91], 0xFF);
    EXPECT_EQ(sent[0][95], 0);
    SetSentPacketSink(nullptr);
    ResetLoginStateForTesting();
}

TEST_F(CharCreationGumpTest, CityTextsAreTheBlocksAfterTheFirstEndMark)
{
    fixtures::StringTableContent table;
    table.tableName = "citytext";
    table.strings = {u"Preface",  u".END",       u"Brindle lies", u"by the river.", u".end",
                     u".End",     u"Sallow has", u".END",         u"Last words"};
    fixtures::WriteFileBytes(m_folder.Path() / "citytext.enu", fixtures::StringTableBytes(table));
    FreeStringTables();
    struct Case {
        int32_t town;
        std::optional<std::u16string> text;
    } const cases[] = {{0, u"Brindle lies\n\nby the river."},
                       {1, std::nullopt}, // an empty block
                       {2, u"Sallow has"},
                       {3, u"Last words"}, // the table ends without its mark
                       {4, std::nullopt},
                       {8, std::nullopt},
                       {-1, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.town);
        EXPECT_EQ(ReadCityText(c.town), c.text);
    }
    FreeStringTables();
}

} // namespace
