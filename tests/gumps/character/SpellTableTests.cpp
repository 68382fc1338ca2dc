// The spell tables, casting and the open-book request: the lookups at the books' edges, the
// written content's shape, and the bytes each cast form puts on the wire.
#include "SpellFixture.h"

#include "world/Tiledata.h"

#include <cctype>
#include <cstring>

namespace gumptest {
namespace {

// Pins the spell tables to literal values and the cast and open-book requests to literal packets.
// The tests rely on the inherited set-up, which builds the tables and puts the last spell at -1.
// Table lookups are compared directly, while the request tests let the senders fill the recorder
// and read it through SentOnWire, which puts the length bytes back in wire order.
class SpellTableTest : public SpellTest {};

TEST_F(SpellTableTest, LookupsAtTheBooksEdges)
{
    for (int32_t id : {0, 65, 300}) {
        EXPECT_STREQ(GetSpellName(id), "Bad Spell") << id;
        EXPECT_STREQ(GetSpellReagents(id), "Bad Spell") << id;
        EXPECT_STREQ(GetSpellWords(id), "Bad Spell") << id;
    }
    // A listed spell whose book lacks the field gives an empty string, unlike the text for an
    // unknown id.
    EXPECT_STREQ(GetSpellReagents(205), "");
    EXPECT_STREQ(GetSpellWords(403), "");
    EXPECT_EQ(GetSpellCount(), 105);
    EXPECT_EQ(GetSpellIdAt(0), 1);
    // Indexes are dense but ids are not: index 63 is spell 64 and index 64 jumps to 101.
    EXPECT_EQ(GetSpellIdAt(64), 101);
    EXPECT_EQ(GetSpellIdAt(104), 508);
    EXPECT_EQ(GetSpellIdAt(105), -1);

    struct Page {
        int32_t id, page, type;
    };
    // Ids outside the books still report page 1, so only type 255 tells them apart.
    for (const Page& p : {Page{64, 8, 1}, Page{65, 1, 255}, Page{117, 3, 2}, Page{210, 2, 3}, Page{406, 2, 5},
                          Page{508, 2, 6}, Page{0, 1, 255}, Page{350, 1, 255}}) {
        EXPECT_EQ(GetSpellPageNumber(p.id), p.page) << p.id;
        EXPECT_EQ(GetSpellBookType(p.id), p.type) << p.id;
    }

    struct Art {
        int32_t id, page, icon, name, tooltip;
    };
    // Spells 401 and 501 have separate page and icon art, 32 apart. Spell 65 has no art or name,
    // yet its tooltip number still continues from spell 1: 1061290 + 64 = 1061354.
    for (const Art& a : {Art{1, 2240, 2240, 3002011, 1061290}, Art{401, 21504, 21536, 1060595, 1063263},
                         Art{501, 21248, 21280, 1060610, 1063279}, Art{210, 20745, 20745, 1060594, 1061499},
                         Art{65, 0, 0, 0, 1061354}}) {
        EXPECT_EQ(GetSpellPageIconArt(a.id), a.page) << a.id;
        EXPECT_EQ(GetSpellIconGumpArt(a.id), a.icon) << a.id;
        EXPECT_EQ(GetSpellNameNumber(a.id), a.name) << a.id;
        EXPECT_EQ(GetSpellTooltipNumber(a.id), a.tooltip) << a.id;
    }

    struct Cost {
        int32_t id, mana, skill, tithing;
    };
    for (const Cost& c : {Cost{8, 4, 0, 0}, Cost{57, 50, 0, 0}, Cost{401, 0, 25, 0}, Cost{503, 0, 0, 0},
                          Cost{113, 23, 99, 0}, Cost{208, 20, 65, 30}, Cost{210, 10, 15, 15}, Cost{202, 10, 0, 10},
                          Cost{600, 0, 0, 0}}) {
        EXPECT_EQ(GetSpellManaCost(c.id), c.mana) << c.id;
        EXPECT_EQ(GetSpellMinSkill(c.id), c.skill) << c.id;
        EXPECT_EQ(GetSpellTithingCost(c.id), c.tithing) << c.id;
    }
}

TEST_F(SpellTableTest, BookTypesOfGraphics)
{
    struct Row {
        int32_t graphic, type, indexPages;
    };
    // Type 0 means no spellbook, but its index page count is still 2, so the count cannot serve as
    // the check.
    for (const Row& r : {Row{3643, 1, 8}, Row{3834, 1, 8}, Row{8787, 2, 4}, Row{8786, 3, 2}, Row{9100, 5, 2},
                         Row{9120, 6, 2}, Row{0x0E75, 0, 2}}) {
        EXPECT_EQ(SpellbookTypeOfGraphic(r.graphic), r.type) << r.graphic;
        EXPECT_EQ(GetSpellbookIndexPageCount(SpellbookTypeOfGraphic(r.graphic)), r.indexPages) << r.graphic;
    }
    // The world makes spellbook items of these graphics once the tables are built.
    EXPECT_TRUE(IsSpellbookGraphic(3834));
    EXPECT_FALSE(IsSpellbookGraphic(0x0E75));
}

// Which fields each book fills, and the rune letters: two to four capitals between single blanks.
TEST_F(SpellTableTest, ContentHasTheShapeOfItsBook)
{
    for (int32_t i = 0; i < GetSpellCount(); ++i) {
        const int32_t id = GetSpellIdAt(i);
        const int32_t type = GetSpellBookType(id);
        EXPECT_GT(std::strlen(GetSpellName(id)), 0u) << id;
        // Comparing both sides as booleans also catches text in a book that should have none.
        EXPECT_EQ(std::strlen(GetSpellReagents(id)) > 0, type <= 2) << id;
        EXPECT_EQ(std::strlen(GetSpellWords(id)) > 0, type <= 3) << id;
    }
    for (int32_t id = 1; id <= 64; ++id) {
        const std::string runes = GetSpellRunes(id);
        // n letters with blanks between take 2n - 1 characters, hence 3, 5 or 7, with letters at
        // even positions.
        ASSERT_TRUE(runes.size() == 3 || runes.size() == 5 || runes.size() == 7) << id << " " << runes;
        for (size_t i = 0; i < runes.size(); ++i)
            EXPECT_TRUE(i % 2 == 0 ? std::isupper(static_cast<unsigned char>(runes[i])) != 0 : runes[i] == ' ')
                << id << " " << runes;
    }
    EXPECT_STREQ(GetSpellRunes(101), "");
}

TEST_F(SpellTableTest, OpenBookRequests)
{
    for (int32_t type : {0, 4, 7})
        RequestOpenSpellbook(type);
    EXPECT_TRUE(sent.empty());
    RequestOpenSpellbook(6);
    RequestOpenSpellbook(1);
    // The book goes out as an ASCII digit that is not always the type: type 6 is sent as '5'.
    EXPECT_EQ(SentOnWire(), (std::vector<Bytes>{{0x12, 0x00, 0x06, 0x43, '5', 0}, {0x12, 0x00, 0x06, 0x43, '1', 0}}));
}

TEST_F(SpellTableTest, CastBytesInBothModes)
{
    struct Case {
        uint32_t flags;
        bool edit;
        int32_t book;
        Bytes expected;
    };
    // The length counts the id, two length bytes, type, text and closing zero: "12" gives 4 + 2 +
    // 1 = 7.
    auto text = [](uint8_t type, const std::string& t) {
        Bytes b{0x12, 0, static_cast<uint8_t>(4 + t.size() + 1), type};
        b.insert(b.end(), t.begin(), t.end());
        b.push_back(0);
        return b;
    };
    // Flag 0x20 or edit mode selects the binary form; otherwise the cast is text. A book serial
    // adds four bytes to the binary form, and in text follows the spell in decimal: 0x40000100 is
    // 1073742080.
    const Case cases[] = {
        {0x20, false, 0x40000100, {0xBF, 0, 13, 0, 0x1C, 0, 1, 0x40, 0, 0x01, 0, 0, 12}},
        {0x20, false, 0, {0xBF, 0, 9, 0, 0x1C, 0, 2, 0, 12}},
        {0, true, 0, {0xBF, 0, 9, 0, 0x1C, 0, 2, 0, 12}},
        {0, false, 0x40000100, text(0x27, "12 1073742080")},
        {0, false, 0, text(0x56, "12")},
    };
    for (const Case& c : cases) {
        sent.clear();
        SetFeatureFlags(c.flags);
        SetEditServerMode(c.edit);
        SendCastSpell(12, c.book, 0);
        EXPECT_EQ(SentOnWire(), std::vector<Bytes>{c.expected}) << c.flags << " " << c.book;
    }
    SetEditServerMode(false);
    // The casts above passed 0 as the third argument, which leaves the last spell alone; passing 1
    // records it.
    EXPECT_EQ(GetLastSpell(), -1);
    SendCastSpell(12, 0, 1);
    EXPECT_EQ(GetLastSpell(), 12);
}

} // namespace
} // namespace gumptest
