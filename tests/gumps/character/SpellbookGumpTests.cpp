// The spellbook window: opening from 0x24, the contents and toggle packets, page turns by tab,
// index entry and corner, click timing, casting, spell icons pulled out by dragging, and the
// pixels of index and spell spreads.
#include "SpellFixture.h"

#include "net/PacketIds.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <array>
#include <functional>

namespace gumptest {
namespace {

constexpr uint32_t kBook = 0x40000300;

class SpellbookGumpTest : public SpellTest {
protected:
    static Bytes ContentPacketBody(uint32_t book, uint16_t first, const std::array<uint8_t, 8>& bits)
    {
        Bytes b = U16(U32(U16({}, 1), book), 0x0EFA);
        b = U16(b, first);
        b.insert(b.end(), bits.begin(), bits.end());
        return b;
    }
    int32_t CountIcons() const
    {
        int32_t n = 0;
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            n += g->IsKind(GumpKind::SpellIcon) ? 1 : 0;
        return n;
    }
};

TEST_F(SpellbookGumpTest, ContentPacketKeepsTheBitOrderAndRedrawsOpenBooks)
{
    SpellbookItem* book = MakeBook(kBook, kSpellbookGraphic, {});
    ASSERT_NE(book, nullptr);
    SpellbookGump* window = OpenBook(kBook);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_pageCount, 8);

    HandleSpellbookContent(ContentPacketBody(kBook, 1, {0x01, 0, 0, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(book->m_spells, (std::vector<int32_t>{1, 64}));
    EXPECT_EQ(window->m_spellCount, 2);
    EXPECT_EQ(window->m_pageCount, 10);

    // Another object, or a packet cut short, changes nothing.
    HandleSpellbookContent(ContentPacketBody(kBackpack, 1, {0xFF, 0, 0, 0, 0, 0, 0, 0}));
    Bytes cut = ContentPacketBody(kBook, 1, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0});
    cut.pop_back();
    HandleSpellbookContent(cut);
    EXPECT_EQ(book->m_spells, (std::vector<int32_t>{1, 64}));
}

TEST_F(SpellbookGumpTest, OnlyASpellbookItemOpensTheWindow)
{
    HandleOpenContainer(OpenPacket(kBackpack, 0xFFFF));
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::Spellbook), nullptr);
    MakeBook(kBook, kSpellbookGraphic, {1});
    SpellbookGump* first = OpenBook(kBook);
    ASSERT_NE(first, nullptr);
    // A second 0x24 redraws the open window instead of making another.
    HandleOpenContainer(OpenPacket(kBook, 0xFFFF));
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::Spellbook), first);
    EXPECT_EQ(first->m_next == nullptr || !first->m_next->IsKind(GumpKind::Spellbook), true);
    EXPECT_EQ(GetSpellbookGumpType(first), 1);
}

TEST_F(SpellbookGumpTest, TabsIndexEntriesCornersAndClickTiming)
{
    MakeBook(kBook, kSpellbookGraphic, {1, 2, 9, 25, 64});
    SpellbookGump* book = OpenBook(kBook);
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->m_currentPage, 1);

    // Circle 4's tab opens the spread of pages 3 and 4, only once the double-click time is over.
    ClickAt(164 + 5, 180);
    EXPECT_EQ(book->m_currentPage, 1);
    Wait(600);
    EXPECT_EQ(book->m_currentPage, 3);

    // A press held past the double-click time is no click (here on the previous-page corner).
    MoveTo(50 + 5, 8 + 5);
    Mouse(platform::MessageType::LeftButtonDown, 50 + 5, 8 + 5);
    Wait(600);
    Mouse(platform::MessageType::LeftButtonUp, 50 + 5, 8 + 5);
    Wait(600);
    EXPECT_EQ(book->m_currentPage, 3);

    // The first row of an index page opens the spell's page: B + 1 for the first spell.
    ClickAt(50 + 5, 8 + 5);
    Wait(600);
    ASSERT_EQ(book->m_currentPage, 1);
    EXPECT_EQ(book->IndexEntryAt(60, 48 - 9), 0); // the first row takes the line above it
    EXPECT_EQ(book->IndexEntryAt(60, 48 + kLineHeight), 1);
    EXPECT_EQ(book->IndexEntryAt(60, 48 + 2 * kLineHeight), -1);
    EXPECT_EQ(book->IndexEntryAt(230, 50), 2); // the right page: circle 2, spell 9
    ClickAt(60, 50);
    Wait(600);
    EXPECT_EQ(book->m_currentPage, 9);
    EXPECT_EQ(book->SpellAt(60, 45, true), 1);
    EXPECT_EQ(book->SpellAt(230, 45, true), 2);
    EXPECT_EQ(book->SpellAt(60, 45 + kIconSize + 1, true), -1);

    // Next-page corner: on to the last spell spread, then no further.
    ClickAt(321 + 5, 8 + 5);
    Wait(600);
    ClickAt(321 + 5, 8 + 5);
    Wait(600);
    EXPECT_EQ(book->m_currentPage, 13);
    EXPECT_EQ(ImagePixel(book, 321 + 5, 8 + 5), kBookColour); // no next corner on the last spread
}

TEST_F(SpellbookGumpTest, DoubleClickCastsThenMinimises)
{
    SetFeatureFlags(0x20);
    MakeBook(kBook, kSpellbookGraphic, {1, 2});
    SpellbookGump* book = OpenBook(kBook);
    ASSERT_NE(book, nullptr);
    sent.clear();
    // On the index page: the second row's spell.
    ClickAt(60, 48 + kLineHeight);
    now += 100;
    ClickAt(60, 48 + kLineHeight);
    EXPECT_EQ(SentOnWire(PacketId::GeneralInfo), (std::vector<Bytes>{{0xBF, 0, 9, 0, 0x1C, 0, 2, 0, 2}}));
    EXPECT_EQ(GetLastSpell(), 2);
    EXPECT_EQ(book->m_minimised, 1);
    // The book reopens at the last spell's index page, with the bookmark on its row.
    delete book;
    book = OpenBook(kBook);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->m_currentPage, 1);
    EXPECT_EQ(ImagePixel(book, 184 + 1, 48 + kLineHeight - 2 + 6), 0x0333);
}

TEST_F(SpellbookGumpTest, DraggingASpellIconOutMakesOneIconThenReusesIt)
{
    MakeBook(kBook, kSpellbookGraphic, {1, 2});
    SpellbookGump* book = OpenBook(kBook);
    ASSERT_NE(book, nullptr);
    book->m_currentPage = 9;
    book->RedrawPages();

    auto drag = [&](int32_t dx) {
        MoveTo(60, 45);
        Mouse(platform::MessageType::LeftButtonDown, 60, 45);
        MoveTo(60 + dx, 45);
        UpdateMouseHover();
        if (CaptureGump != book) {
            MoveTo(200, 300);
            UpdateMouseHover();
        }
        int32_t x = 0, y = 0;
        GetCursorPoint(x, y);
        Mouse(platform::MessageType::LeftButtonUp, x, y);
        Wait(1000);
    };
    drag(4);
    EXPECT_EQ(CountIcons(), 0);
    EXPECT_EQ(book->m_x, 0); // a pressed spell does not move the book

    drag(5);
    ASSERT_EQ(CountIcons(), 1);
    auto* icon = GumpCast<SpellIconGump>(FindTopGumpOfKind(GumpKind::SpellIcon));
    EXPECT_EQ(icon->m_spell, 1);
    // It followed the cursor: its middle lies under the release point.
    EXPECT_EQ(icon->m_x + icon->m_width / 2, 200);
    EXPECT_EQ(icon->m_y + icon->m_height / 2, 300);
    EXPECT_EQ(book->m_x, 0);

    book->BringToFront(0);
    drag(5);
    EXPECT_EQ(CountIcons(), 1);
    EXPECT_EQ(GetTopGumpHead(), icon);
}

TEST_F(SpellbookGumpTest, ToggleRedrawsTheBookAndTheSpellsIcons)
{
    MakeBook(kBook, kSpellbookGraphic, {1, 2});
    SpellbookGump* book = OpenBook(kBook);
    ASSERT_NE(book, nullptr);
    book->m_currentPage = 9;
    book->RedrawPages();
    auto* icon1 = new SpellIconGump(300, 300, 1);
    AttachGump(icon1, nullptr);
    auto* icon2 = new SpellIconGump(340, 300, 3);
    AttachGump(icon2, nullptr);
    EXPECT_EQ(ImagePixel(book, 56 + 5, 40 + 5), kIconGrey);
    EXPECT_EQ(ImagePixel(icon1, 5, 5), kIconGrey);

    HandleSpellToggle(Bytes{0, 1, 1});
    EXPECT_TRUE(IsSpellToggled(1));
    const uint16_t toggled = ImagePixel(icon1, 5, 5);
    EXPECT_NE(toggled, kIconGrey);
    EXPECT_EQ(ImagePixel(icon1, 0, 0), 0); // the icon hues only drawn pixels
    EXPECT_EQ(ImagePixel(icon2, 5, 5), kIconGrey);
    EXPECT_NE(ImagePixel(book, 56 + 5, 40 + 5), kIconGrey);

    HandleSpellToggle(Bytes{0, 1, 0});
    EXPECT_FALSE(IsSpellToggled(1));
    EXPECT_EQ(ImagePixel(icon1, 5, 5), kIconGrey);
    EXPECT_EQ(ImagePixel(book, 56 + 5, 40 + 5), kIconGrey);
    EXPECT_EQ(ImagePixel(book, 56, 40), 0); // copied pixel for pixel
}

// Golden pixels of the spreads: what stands where on an index and on a spell spread.
TEST_F(SpellbookGumpTest, SpreadPixelsForTheFirstAndThePaladinBook)
{
    MakeBook(kBook, kSpellbookGraphic, {1, 2, 9});
    SpellbookGump* book = OpenBook(kBook);
    ASSERT_NE(book, nullptr);
    constexpr uint16_t kText = 0x6318;
    struct Probe {
        int32_t x, y;
        uint16_t colour; // kDrawn: anything but the page
        const char* what;
    };
    constexpr uint16_t kDrawn = 0xFFFF;
    auto check = [&](Gump* g, std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) {
            if (p.colour == kDrawn)
                EXPECT_NE(ImagePixel(g, p.x, p.y), kBookColour) << p.what << " at " << p.x << "," << p.y;
            else
                EXPECT_EQ(ImagePixel(g, p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
        }
    };
    // Index spread of book type 1: tabs, no previous corner, "INDEX" (baseline 7 + 10), the names
    // from y 46 one row of 10 apart, the next corner.
    check(book, {{5, 5, kBookColour, "background"},
                 {58, 175, 0x0300, "tab 1"},
                 {332 + 29, 189, 0x0307, "tab 8"},
                 {55, 12, kBookColour, "no previous corner"},
                 {321, 8, kNextCornerColour, "next corner"},
                 {100, 17 - 2, kText, "INDEX"},
                 {56, 46 + 7 - 2, kDrawn, "first name"},
                 {56, 56 + 7 - 2, kDrawn, "second name"},
                 {56, 66 + 7 - 2, kBookColour, "no third name"},
                 {223, 46 + 7 - 2, kDrawn, "right page name"},
                 {0, 215 + 10, 0, "the 20 rows below the art"}});

    // Spell spread of book type 1: icon at (56, 40) pixel for pixel, separator at H + 44,
    // "Reagents:" and no mana line.
    book->m_currentPage = 9;
    book->RedrawPages();
    check(book, {{56, 40, 0, "icon's own colour 0"},
                 {57, 41, kIconGrey, "icon"},
                 {56, kIconSize + 44, 0x0444, "separator"},
                 {184, kIconSize + 44, 0x0444, "separator's last copy"},
                 {186, kIconSize + 44, kBookColour, "separator cut at 185"},
                 {56, 178 - 2, kBookColour, "no mana line"},
                 {50, 8, kPrevCornerColour, "previous corner"}});

    // Paladin book: index with tithing lines; spell spread with the tithing cost and mana lines.
    delete book;
    MakeBook(kBook + 1, kPaladinBookGraphic, {201, 202, 203});
    m_player->m_tithingPoints = 75;
    book = OpenBook(kBook + 1);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->m_indexPages, 2);
    check(book, {{332 + 5, 180, kBookColour, "no tabs"}, {56, 182 - 2, kText, "Available"},
                 {56, 170 - 2, kText, "Tithing Points"},
                 {56, 46 + 7 - 2, kDrawn, "first name"},
                 {223, 46 + 7 - 2, kBookColour, "right page: nothing on page 2"}});
    book->m_currentPage = 3;
    book->RedrawPages();
    check(book, {{223 + 1, 40 + 1, kIconGrey, "right page's icon"},
                 {56, 164 - 2, kText, "tithing cost"},
                 {56, 178 - 2, kText, "mana cost"},
                 {56, 192 - 2, kText, "min skill"},
                 {56, kIconSize + 44, kBookColour, "no separator"}});
}

// A book whose art is smaller than its pages (a data folder with another book picture): the
// index lists are cut to the picture, not written past it when the contents arrive.
class SmallSpellbookArtTest : public SpellbookGumpTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> g = SpellbookGumpTest::ExtraGumpArt();
        g[2220] = fixtures::MakeSolidGump(120, 60, kBookColour);
        return g;
    }
};

TEST_F(SmallSpellbookArtTest, IndexListsStayInsideAPictureSmallerThanThePages)
{
    MakeBook(kBook, kSpellbookGraphic, {});
    SpellbookGump* book = OpenBook(kBook);
    ASSERT_NE(book, nullptr);
    ASSERT_LT(book->m_height, 194);
    HandleSpellbookContent(ContentPacketBody(kBook, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(book->m_spellCount, 64);
    EXPECT_NE(ImagePixel(book, 56, 46 + 7 - 2), kBookColour) << "the first name is still drawn";
}

// The first book's picture with a hole where the next-page corner goes: only the corner makes those
// pixels solid, so a hit test there tells which spread the picture holds.
class NotchedSpellbookArtTest : public SpellbookGumpTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> g = SpellbookGumpTest::ExtraGumpArt();
        g[2220] = fixtures::MakeGumpFrom(400, 215, [](int32_t x, int32_t y) -> uint16_t {
            return x >= 321 && x < 336 && y >= 8 && y < 23 ? 0 : kBookColour;
        });
        return g;
    }
    // Image 0 as it stands, without composing a waiting spread.
    static std::vector<uint16_t> HeldPicture(Gump* g)
    {
        const uint16_t* pixels = GumpBlockPixels(g->ImageBlock(0));
        return {pixels, pixels + static_cast<size_t>(g->m_stride) * g->m_height};
    }
    static constexpr ScreenRect kScreen{0, 0, 640, 480};
};

TEST_F(NotchedSpellbookArtTest, ChangesBeforeADrawGiveThePictureOfDrawingAfterEachChange)
{
    MakeBook(kBook, kSpellbookGraphic, {});
    MakeBook(kBook + 1, kSpellbookGraphic, {});
    SpellbookGump* eager = OpenBook(kBook);
    SpellbookGump* waiting = OpenBook(kBook + 1);
    ASSERT_NE(eager, nullptr);
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(eager, waiting);
    waiting->Draw(kScreen);
    const std::array<uint8_t, 8> bits = {0xFF, 0x01, 0, 0, 0, 0, 0, 0x80}; // spells 1 to 9 and 64
    const std::vector<std::function<void()>> changes = {
        [&] {
            HandleSpellbookContent(ContentPacketBody(kBook, 1, bits));
            HandleSpellbookContent(ContentPacketBody(kBook + 1, 1, bits));
        },
        [&] { HandleSpellToggle(Bytes{0, 8, 1}); },
        [&] {
            for (SpellbookGump* b : {eager, waiting})
                b->OnDoubleClick(321 + 2, 8 + 2); // the last spread
        },
        [&] {
            for (SpellbookGump* b : {eager, waiting})
                b->PreviousSpread();
        },
        [&] { HandleSpellToggle(Bytes{0, 64, 1}); },
    };
    // One book is read after each change, the other drawn once after all of them.
    for (const auto& change : changes) {
        change();
        eager->GetPixels();
    }
    EXPECT_TRUE(waiting->ComposePending());
    waiting->Draw(kScreen);
    EXPECT_FALSE(waiting->ComposePending());
    EXPECT_EQ(waiting->m_currentPage, 15);
    EXPECT_EQ(HeldPicture(waiting), HeldPicture(eager));
    EXPECT_NE(ImagePixel(waiting, 223 + 5, 40 + 5), kIconGrey) << "spell 8's icon is toggled";
}

TEST_F(NotchedSpellbookArtTest, HitTestsAndReadsAfterAChangeSeeTheNewSpread)
{
    MakeBook(kBook, kSpellbookGraphic, {1, 2});
    SpellbookGump* book = OpenBook(kBook);
    ASSERT_NE(book, nullptr);
    book->Draw(kScreen);
    EXPECT_TRUE(book->HitTest(321 + 5, 8 + 5));
    book->OnDoubleClick(321 + 2, 8 + 2);
    ASSERT_EQ(book->m_currentPage, 9);
    EXPECT_FALSE(book->HitTest(321 + 5, 8 + 5)) << "no next corner on the last spread";
    // A third spell adds a spread after this one.
    HandleSpellbookContent(ContentPacketBody(kBook, 1, {0x07, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(book->HitTest(321 + 5, 8 + 5));
    HandleSpellbookContent(ContentPacketBody(kBook, 1, {0x03, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ImagePixel(book, 321 + 5, 8 + 5), 0);
    book->PreviousSpread();
    EXPECT_EQ(ImagePixel(book, 321 + 5, 8 + 5), kNextCornerColour);
    // A minimised book is hit on its small picture and leaves the spread waiting.
    book->OnDoubleClick(321 + 2, 8 + 2);
    book->Minimize();
    EXPECT_TRUE(book->HitTest(5, 5));
    book->Draw(kScreen);
    EXPECT_TRUE(book->ComposePending());
}

} // namespace
} // namespace gumptest
