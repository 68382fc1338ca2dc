// The town map of character creation: town 2 first with its description, the label boxes (the
// lower town wins where two overlap, only towns 1-4 after a preset), pressing, hovering, the
// double click anywhere that sends the character with the selected town, the long press that
// sends nothing, Back to the appearance screen, and the preset path that never shows the map.
#include "core/DataFiles.h"
#include "core/StringTable.h"
#include "fixtures/CreationArt.h"
#include "fixtures/FontWriters.h"
#include "fixtures/SentPackets.h"
#include "fixtures/TempDir.h"
#include "fixtures/TextWriters.h"
#include "graphics/AsciiFonts.h"
#include "html/Html.h"
#include "login/CharCreationGump.h"
#include "login/CharacterCreation.h"
#include "login/LoginFlow.h"
#include "login/LoginState.h"
#include "login/ProfessionGump.h"
#include "login/TownMapGump.h"
#include "net/PacketIds.h"
#include "net/Socket.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "ui/UiFixture.h"

#include <algorithm>

namespace {

constexpr uint16_t kMarker = 0x03E0, kChosenMarker = 0x7C00, kLand = 0x2108;

class TownMapTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        m_folder.WriteFile("prof.txt", "Begin\nName Mage\nTopLevel true\nDesc 2\nGump 5571\nStat Str 10\nStat Dex 20\n"
                                       "Stat Int 50\nSkill Magery 50\nSkill Meditation 30\nSkill Alchemy 20\nEnd\n");
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        // Tall labels, so that the boxes of towns 1 and 8 overlap.
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(4);
        fonts[3] = fixtures::UniformAsciiFont(6, 24, 0, 0x7FFF);
        m_folder.WriteFile("fonts.mul", fixtures::MakeFontsMul(fonts));
        InitAsciiFonts();
        fixtures::StringTableContent table;
        table.tableName = "citytext";
        table.strings = {u"Preface", u".END"};
        for (int32_t n = 0; n < kTownCount; ++n) {
            table.strings.push_back(u"Town " + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u" text");
            table.strings.push_back(u".END");
        }
        fixtures::WriteFileBytes(m_folder.Path() / "citytext.enu", fixtures::StringTableBytes(table));
        FreeStringTables();
        ResetProfessions();
        m_backend->SetEchoMessageBoxes(false);
        CreationChoices() = {};
        Login().locations.clear();
        for (int32_t n = 0; n < kTownCount; ++n)
            Login().locations.push_back({"Town", 20 + n});
        SetSentPacketSink(&m_recorder);
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        DeleteAllGumps();
        ResetLoginStateForTesting();
        ResetProfessions();
        FreeStringTables();
        FreeAsciiFonts();
        UiTest::TearDown();
        SetDataDirectory({});
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> art;
        art[5528] = fixtures::MakeSolidGump(380, 380, kLand);
        art[1209] = fixtures::MakeSolidGump(4, 4, kMarker);
        art[1210] = fixtures::MakeSolidGump(4, 4, kChosenMarker);
        return art;
    }
    // The appearance screen's Next with an accepted name; the advanced panel shows the map.
    TownMapGump* OpenMap(bool advanced)
    {
        auto* profession = new ProfessionGump;
        AttachGump(profession, nullptr);
        if (advanced) {
            profession->buttons.back()->OnLeftButtonDown(5, 5);
            profession->buttons.back()->OnLeftButtonUp(5, 5);
        }
        profession->m_visible = 0;
        OpenAppearanceScreen();
        CharCreationGump* screen = GetCharCreationGump();
        screen->nameField->SetText("Iris");
        CharCreationGump::CheckCharacterName(screen);
        return GetTownMapGump();
    }
    std::vector<std::vector<uint8_t>> Creations() const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& p : m_sent)
            if (!p.empty() && p[0] == ToByte(PacketId::CreateCharacter))
                out.push_back(p);
        return out;
    }
    static bool IsTopLevel(const Gump* gump)
    {
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            if (g == gump)
                return true;
        return false;
    }
    static uint16_t Pixel(const Gump* g, int32_t x, int32_t y)
    {
        return GumpBlockPixels(g->ImageBlock(0))[static_cast<size_t>(y) * g->m_stride + x];
    }
    // A point inside town n's label box.
    static std::pair<int32_t, int32_t> OnLabel(int32_t n)
    {
        int32_t w = 0, h = 0, baseline = 0;
        GetAsciiTextExtent(3, kTowns[n].name, &w, &h, &baseline);
        return {kTowns[n].labelX + w / 2, kTowns[n].labelY};
    }
    void Click(TownMapGump* map, std::pair<int32_t, int32_t> at)
    {
        map->OnLeftButtonDown(at.first, at.second);
        map->OnLeftButtonUp(at.first, at.second);
    }
    std::vector<std::vector<uint8_t>> m_sent;
    fixtures::SentPacketRecorder m_recorder{m_sent};
};

TEST_F(TownMapTest, TheMapOpensOnTownTwoWithItsDescriptionAndMarksTheChosenTown)
{
    TownMapGump* map = OpenMap(true);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(IsTopLevel(map));
    EXPECT_EQ(map->selectedTown, 2);
    EXPECT_EQ(map->describedTown, 2);
    EXPECT_EQ(map->hoveredTown, 2);
    ASSERT_NE(map->description, nullptr);
    EXPECT_NE(map->description->Text().find(u"Town 2 text"), std::u16string::npos);
    EXPECT_EQ(GetCharCreationGump()->m_visible, 0);
    EXPECT_TRUE(Creations().empty());
    // The map art at (57, 49); the chosen town's marker in its own art, the others in theirs.
    EXPECT_EQ(Pixel(map, 57 + 300, 49 + 300), kLand);
    for (int32_t n = 0; n < kTownCount; ++n)
        EXPECT_EQ(Pixel(map, kTowns[n].markerX + 1, kTowns[n].markerY + 1), n == 2 ? kChosenMarker : kMarker) << n;

    // A press on town 5 selects and describes it; the old description goes.
    Click(map, OnLabel(5));
    EXPECT_EQ(map->selectedTown, 5);
    EXPECT_EQ(map->describedTown, 5);
    EXPECT_NE(map->description->Text().find(u"Town 5 text"), std::u16string::npos);
    int32_t views = 0;
    for (Gump* c = map->m_firstChild; c != nullptr; c = c->m_next)
        views += dynamic_cast<HtmlGump*>(c) != nullptr ? 1 : 0;
    EXPECT_EQ(views, 1);
    EXPECT_EQ(Pixel(map, kTowns[5].markerX + 1, kTowns[5].markerY + 1), kChosenMarker);
    EXPECT_EQ(Pixel(map, kTowns[2].markerX + 1, kTowns[2].markerY + 1), kMarker);
}

TEST_F(TownMapTest, LabelBoxesHoverAndPressesOnEmptyGround)
{
    TownMapGump* map = OpenMap(true);
    ASSERT_NE(map, nullptr);
    for (int32_t n = 0; n < kTownCount; ++n) {
        auto [x, y] = OnLabel(n);
        EXPECT_EQ(map->TownAt(x, y), n) << n;
    }
    // The box reaches one text height above and below the label point, bounds included.
    int32_t w = 0, h = 0, baseline = 0;
    GetAsciiTextExtent(3, kTowns[6].name, &w, &h, &baseline);
    const TownLabel& t = kTowns[6];
    struct Case {
        int32_t x, y, town;
    } const cases[] = {{t.labelX, t.labelY - h, 6}, {t.labelX + w, t.labelY + h, 6}, {t.labelX - 1, t.labelY, -1},
                       {t.labelX + w + 1, t.labelY, -1}, {t.labelX, t.labelY + h + 1, -1}, {600, 20, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(map->TownAt(c.x, c.y), c.town) << c.x << "," << c.y;

    // Where two boxes overlap the lower town number wins.
    bool overlapSeen = false;
    for (int32_t a = 0; a < kTownCount && !overlapSeen; ++a) {
        for (int32_t b = a + 1; b < kTownCount && !overlapSeen; ++b) {
            int32_t wa = 0, ha = 0, wb = 0, hb = 0;
            GetAsciiTextExtent(3, kTowns[a].name, &wa, &ha, &baseline);
            GetAsciiTextExtent(3, kTowns[b].name, &wb, &hb, &baseline);
            const int32_t left = std::max(kTowns[a].labelX, kTowns[b].labelX);
            const int32_t top = std::max(kTowns[a].labelY - ha, kTowns[b].labelY - hb);
            if (left <= std::min(kTowns[a].labelX + wa, kTowns[b].labelX + wb) &&
                top <= std::min(kTowns[a].labelY + ha, kTowns[b].labelY + hb)) {
                EXPECT_EQ(map->TownAt(left, top), a) << a << " over " << b;
                overlapSeen = true;
            }
        }
    }
    EXPECT_TRUE(overlapSeen);

    // Hovering marks a town, empty ground marks none; leaving keeps the last mark.
    map->OnMouseOver(OnLabel(4).first, OnLabel(4).second);
    EXPECT_EQ(map->hoveredTown, 4);
    map->OnMouseOver(600, 20);
    EXPECT_EQ(map->hoveredTown, -1);
    map->OnMouseOver(OnLabel(7).first, OnLabel(7).second);
    map->OnMouseLeave();
    EXPECT_EQ(map->hoveredTown, 7);

    // A press on empty ground changes nothing but the press bookkeeping.
    map->OnLeftButtonDown(600, 20);
    EXPECT_EQ(map->selectedTown, 2);
    EXPECT_EQ(map->describedTown, 2);
    EXPECT_EQ(map->press.held, 1);
    EXPECT_EQ(map->press.clickState, 1);
    map->OnLeftButtonUp(600, 20);
    EXPECT_EQ(map->press.held, 0);
    EXPECT_TRUE(Creations().empty());
}

TEST_F(TownMapTest, ADoubleClickOnEmptyGroundSendsTheSelectedTownAndALongPressSendsNothing)
{
    platform::SetDoubleClickTimeForTesting(500);
    TownMapGump* map = OpenMap(true);
    ASSERT_NE(map, nullptr);
    Click(map, OnLabel(5));
    // Past the double-click time: the click is single.
    now += 600;
    map->OnMouseTick();
    EXPECT_EQ(map->press.clickState, 0);

    // A long press: held past the double-click time, its release sends nothing.
    map->OnLeftButtonDown(600, 20);
    now += 600;
    map->OnMouseTick();
    EXPECT_EQ(map->press.dragging, 1);
    map->OnLeftButtonUp(600, 20);
    EXPECT_EQ(map->press.dragging, 0);
    EXPECT_EQ(map->press.clickState, 0);
    EXPECT_TRUE(Creations().empty());

    // Two quick presses on empty ground: the creation goes with town 5's location index.
    Click(map, {600, 20});
    now += 100;
    map->OnMouseTick();
    Click(map, {600, 20});
    const auto sent = Creations();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][91], 25);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[0][10])), "Iris");
    // The map stays (owning the waiting box) until the server answers.
    EXPECT_EQ(GetTownMapGump(), map);
    // Next again on the appearance screen only hides it.
    CharCreationGump::CheckCharacterName(GetCharCreationGump());
    EXPECT_EQ(Creations().size(), 1u);
}

TEST_F(TownMapTest, BackShowsTheAppearanceScreenAgainAndAPresetNeverShowsTheMap)
{
    TownMapGump* map = OpenMap(true);
    ASSERT_NE(map, nullptr);
    map->backButton->OnLeftButtonDown(2, 2);
    map->backButton->OnLeftButtonUp(2, 2);
    EXPECT_EQ(GetTownMapGump(), nullptr);
    ASSERT_NE(GetCharCreationGump(), nullptr);
    EXPECT_EQ(GetCharCreationGump()->m_visible, 1);
    EXPECT_EQ(std::string(GetCharCreationGump()->nameField->text), "Iris");
    // Next there builds a new map, whose Next sends town 2.
    CharCreationGump::CheckCharacterName(GetCharCreationGump());
    map = GetTownMapGump();
    ASSERT_NE(map, nullptr);
    map->nextButton->OnLeftButtonDown(2, 2);
    map->nextButton->OnLeftButtonUp(2, 2);
    ASSERT_EQ(Creations().size(), 1u);
    EXPECT_EQ(Creations()[0][91], 22);
    DeleteAllGumps();
    m_sent.clear();

    // After a preset the map is made but never attached, only towns 1 to 4 are on it, and the
    // creation goes at once with a town among the server's locations.
    map = OpenMap(false);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(IsTopLevel(map));
    EXPECT_EQ(map->m_parent, nullptr);
    EXPECT_EQ(map->TownAt(OnLabel(0).first, OnLabel(0).second), -1);
    EXPECT_EQ(map->TownAt(OnLabel(4).first, OnLabel(4).second), 4);
    EXPECT_EQ(map->TownAt(OnLabel(5).first, OnLabel(5).second), -1);
    ASSERT_EQ(Creations().size(), 1u);
    EXPECT_GE(Creations()[0][91], 20);
    EXPECT_LE(Creations()[0][91], 28);
    EXPECT_EQ(Creations()[0][91], 20 + map->describedTown);
    DeleteTownMap();
}

} // namespace

namespace {

// The demo data's town map once drew Harrowgate's marker (and three others) in the sea: every
// town's marker lies on land or shore where the screen draws the map (at 57, 49).
TEST(DemoTownMapTest, EveryTownsMarkerLiesOnLand)
{
    const fixtures::GumpArtSpec art = fixtures::DemoCreationGumpArt().at(5528);
    const int32_t width = static_cast<int32_t>(static_cast<uint32_t>(art.extra) >> 16);
    const int32_t height = art.extra & 0xFFFF;
    auto u32 = [&art](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(art.bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < height; ++y) {
        const size_t end = y + 1 < height ? u32(static_cast<size_t>(y + 1) * 4) : art.bytes.size() / 4;
        for (size_t run = u32(static_cast<size_t>(y) * 4); run < end; ++run)
            pixels.insert(pixels.end(), u32(run * 4) >> 16, static_cast<uint16_t>(u32(run * 4)));
    }
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
    for (const TownLabel& town : kTowns) {
        int32_t water = 0;
        for (int32_t dy = 0; dy < 8; ++dy)
            for (int32_t dx = 0; dx < 8; ++dx) {
                const uint16_t c = pixels[static_cast<size_t>((town.markerY - 49 + dy) * width + town.markerX - 57 + dx)];
                const int32_t r = c >> 10 & 31, g = c >> 5 & 31, b = c & 31;
                water += b > r && b > g ? 1 : 0;
            }
        EXPECT_EQ(water, 0) << town.name;
    }
}

} // namespace
