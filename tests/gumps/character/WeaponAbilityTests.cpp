// Weapon abilities: the weapon in hand and its pair of abilities, selecting and clearing, and the
// combat ability book's index rows, icons and weapon lists.
#include "SpellFixture.h"
#include "net/PacketIds.h"

namespace gumptest {
namespace {

constexpr uint32_t kWeapon = 0x40000400;

// Counts its redraws.
class CountingBook : public CombatAbilityBookGump {
public:
    CountingBook() : CombatAbilityBookGump(0, 0) {}
    void RedrawPages() override
    {
        ++redraws;
        CombatAbilityBookGump::RedrawPages();
    }
    int32_t redraws = 0;
};

class WeaponAbilityTest : public SpellTest {
protected:
    void Wield(int32_t graphic, uint8_t layer)
    {
        Receive(HandleEquipItem, Equip(kWeapon, graphic, layer, kPlayerSerial));
        UpdateWeaponAbilities();
    }
    std::vector<Bytes> Selections() const { return SentOnWire(PacketId::EncodedCommand); }
    static Bytes Selection(uint8_t ability) { return {0xD7, 0, 15, 0, 0, 0x0A, 0xBC, 0, 25, 0, 0, 0, 0, ability, 0x0A}; }
};

TEST_F(WeaponAbilityTest, TheWeaponInHandGivesThePair)
{
    struct Case {
        int32_t graphic;
        uint8_t layer;
        int32_t primary, secondary;
    };
    UpdateWeaponAbilities();
    EXPECT_EQ(GetPrimaryAbility(), 5);
    EXPECT_EQ(GetSecondaryAbility(), 11);
    for (const Case& c : {Case{kAxeGraphic, 1, 1, 5}, Case{kGreatAxeGraphic, 2, 13, 11},
                          Case{0x0E75 /* not a weapon */, 2, 5, 11}, Case{10149, 1, 23, 22}}) {
        Wield(c.graphic, c.layer);
        EXPECT_EQ(GetCurrentWeaponGraphic(), c.graphic);
        EXPECT_EQ(GetPrimaryAbility(), c.primary) << c.graphic;
        EXPECT_EQ(GetSecondaryAbility(), c.secondary) << c.graphic;
    }
    EXPECT_EQ(PrimaryAbilityOf(3714), 4);
    EXPECT_EQ(SecondaryAbilityOf(5117), 6);
    EXPECT_EQ(GetAbilityWeapons(5).size(), 9u);
    EXPECT_EQ(GetAbilityWeapons(5).back(), 0);
    EXPECT_EQ(GetAbilityWeapons(11).size(), 11u);
    EXPECT_EQ(GetAbilityWeapons(19)[0], GetAbilityWeapons(21)[0]);
    EXPECT_TRUE(GetAbilityWeapons(24).empty());
    EXPECT_STREQ(GetAbilityName(0), "Invalid");
    EXPECT_EQ(GetAbilityNameNumber(24), 1028838);
    EXPECT_EQ(GetAbilityIconGump(24), 0x5200);
}

TEST_F(WeaponAbilityTest, SelectingSendsAndASecondSelectionClears)
{
    SelectAbility(24);
    SelectAbility(0);
    EXPECT_TRUE(sent.empty());
    SelectAbility(5);
    EXPECT_EQ(GetSelectedAbility(), 5);
    SelectAbility(5);
    EXPECT_EQ(GetSelectedAbility(), 0);
    EXPECT_EQ(Selections(), (std::vector<Bytes>{Selection(5), Selection(0)}));

    // The server's clearing sends nothing; the macros take the legacy moves without the newer set.
    SelectAbility(7);
    sent.clear();
    ClearAbility();
    EXPECT_EQ(GetSelectedAbility(), 0);
    EXPECT_TRUE(sent.empty());
    SetFeatureFlags(0);
    UseWeaponAbility(true);
    UseWeaponAbility(false);
    EXPECT_EQ(SentOnWire(), (std::vector<Bytes>{{0xBF, 0, 5, 0, 9}, {0xBF, 0, 5, 0, 10}}));
    EXPECT_EQ(GetSelectedAbility(), 0);
}

TEST_F(WeaponAbilityTest, BookAndIconsRedrawOncePerChange)
{
    auto* book = new CountingBook;
    auto* icon = new AbilityIconGump(500, 10, 1);
    AttachGump(icon, nullptr);
    // Bare hands: the icons of abilities 5 and 11 on the index spread.
    EXPECT_EQ(ImagePixel(book, 218 + 1, 105 + 1), 5 << 10);
    EXPECT_EQ(ImagePixel(book, 218 + 1, 150 + 1), 11 << 10);
    EXPECT_EQ(ImagePixel(icon, 1, 1), 5 << 10);

    Wield(kAxeGraphic, 1);
    UpdateWeaponAbilities();
    UpdateWeaponAbilities();
    EXPECT_EQ(book->redraws, 1);
    EXPECT_EQ(ImagePixel(book, 218 + 1, 105 + 1), 1 << 10);
    EXPECT_EQ(ImagePixel(icon, 1, 1), 1 << 10);
    EXPECT_EQ(icon->m_tooltipTextId, GetAbilityNameNumber(1));

    // The selected ability's icon is drawn through hue 33.
    SelectAbility(1);
    EXPECT_EQ(book->redraws, 2);
    EXPECT_NE(ImagePixel(icon, 1, 1), 1 << 10);
    ClearAbility();
    EXPECT_EQ(ImagePixel(icon, 1, 1), 1 << 10);

    Receive(HandleDeleteObject, U32({0x1D}, kWeapon));
    UpdateWeaponAbilities();
    EXPECT_EQ(book->redraws, 4);
    EXPECT_EQ(GetCurrentWeaponGraphic(), 0);
}

// The book composes its spread when next shown or read: the changes before a draw give the
// picture that reading after each change gives.
TEST_F(WeaponAbilityTest, ChangesBeforeADrawGiveThePictureOfDrawingAfterEachChange)
{
    auto* eager = new CombatAbilityBookGump(0, 0);
    auto* waiting = new CombatAbilityBookGump(0, 0);
    auto picture = [](Gump* g) {
        const uint16_t* pixels = GumpBlockPixels(g->ImageBlock(0));
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(g->m_stride) * g->m_height);
    };
    EXPECT_EQ(ImagePixel(eager, 218 + 1, 105 + 1), 5 << 10);
    // One book is read after each change, the other drawn once after all of them.
    auto change = [&](auto what) {
        what();
        eager->GetPixels();
    };
    change([&] { Wield(kAxeGraphic, 1); });
    change([] { SelectAbility(1); });
    change([&] {
        for (CombatAbilityBookGump* b : {eager, waiting})
            b->OnClick(60, 45 + kLineHeight); // ability 2's spread
    });
    change([&] {
        for (CombatAbilityBookGump* b : {eager, waiting})
            b->NextSpread();
    });
    EXPECT_TRUE(waiting->ComposePending());
    waiting->Draw(ScreenRect{0, 0, 640, 480});
    EXPECT_EQ(waiting->m_currentPage, 9);
    EXPECT_EQ(picture(waiting), picture(eager));
    EXPECT_EQ(ImagePixel(waiting, 56 + 1, 35 + 1), 3 << 10) << "ability 3's icon";
}

TEST_F(WeaponAbilityTest, IndexRowsAndWeaponLists)
{
    auto* book = new CombatAbilityBookGump(0, 0);
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::CombatAbilityBook), book);
    // First spread: the left rows give 1 to 9, the right rows 10 to 13, 10 pixels a row from 43.
    struct Row {
        int32_t page, x, y, ability;
    };
    for (const Row& r : {Row{1, 60, 43, 1}, Row{1, 60, 43 + 8 * kLineHeight, 9}, Row{1, 60, 43 + 9 * kLineHeight, -1},
                         Row{1, 220, 43, 10}, Row{1, 220, 43 + 3 * kLineHeight, 13},
                         Row{1, 220, 43 + 4 * kLineHeight, -1}, Row{3, 60, 43, 14},
                         Row{3, 60, 43 + 9 * kLineHeight, -1}, Row{3, 220, 43 + 4 * kLineHeight, -1},
                         Row{3, 220, 43 + 1 * kLineHeight, -1} /* ability 24 */, Row{5, 60, 43, -1},
                         Row{1, 205, 50, -1}}) {
        book->m_currentPage = static_cast<uint16_t>(r.page);
        EXPECT_EQ(book->IndexEntryAt(r.x, r.y), r.ability) << r.page << " " << r.x << "," << r.y;
    }

    // Clicking the first row opens ability 1's spread (pages 5 and 6).
    book->m_currentPage = 1;
    book->OnClick(60, 45);
    EXPECT_EQ(book->m_currentPage, 5);
    // Ability 1's list holds eight graphics, both facings of four weapons: each weapon is listed
    // once, on the left page from y = 87 + L, one row of L + 2 each (baselines; the uniform
    // font's glyphs reach 7 rows above), and the right page stays empty.
    auto drawn = [&](int32_t x, int32_t baseline) { return ImagePixel(book, x, baseline - 2) != kBookColour; };
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_TRUE(drawn(56, 87 + kLineHeight + row * (kLineHeight + 2))) << row;
    EXPECT_FALSE(drawn(56, 87 + kLineHeight + 4 * (kLineHeight + 2)));
    EXPECT_FALSE(drawn(218, 22 + kLineHeight));
    // A double click on the next corner goes to the last spread.
    book->OnDoubleClick(321 + 2, 8 + 2);
    EXPECT_EQ(book->m_currentPage, 49);
}

} // namespace
} // namespace gumptest
