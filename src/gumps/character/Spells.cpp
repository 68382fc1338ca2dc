// The spell table and its lookups, casting, and the spellbook packets (0xBF 0x1B and 0x25).
#include "gumps/character/Spells.h"

#include "gumps/character/CharacterGumps.h"
#include "gumps/character/SpellContent.h"

#include "core/Memory.h"
#include "core/Session.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "net/Socket.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "world/Items.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"

#include <map>
#include <string>

namespace {

// Handed back by the name, reagent and words lookups for an id the table lacks, so their callers
// get readable text instead of a null pointer.
constexpr const char* kBadSpell = "Bad Spell";
constexpr int32_t kNewerFeatureSetFlag = 5;

// Holds bare pointers into the content rows, not copies, so the text of those rows must outlive
// the table.
struct SpellTableEntry {
    const char* name;
    const char* reagents;
    const char* words;
};

// Keyed by spell id, which keeps the entries in ascending id order; GetSpellIdAt relies on that
// for its positions.
std::map<int32_t, SpellTableEntry> g_spellTable;
// Holds 1 or 0 per spell id. An id with no entry counts as off, so clearing the map switches every
// spell off.
std::map<int32_t, uint8_t> g_spellToggles;

// An inclusive id range of one book type, with the number of its spells listed on one index page.
struct BookRange {
    int32_t type;
    int32_t first;
    int32_t last;
    int32_t perIndexPage;
};
// The ranges must not overlap, because BookOf takes the first match. There is no type 4, and ids
// in the gaps, such as 65 to 100, belong to no book.
constexpr BookRange kBooks[] = {{1, 1, 64, 8}, {2, 101, 117, 8}, {3, 201, 210, 5}, {5, 401, 406, 3}, {6, 501, 508, 4}};

const BookRange* BookOf(int32_t id)
{
    for (const BookRange& book : kBooks)
        if (id >= book.first && id <= book.last)
            return &book;
    return nullptr;
}

const SpellTableEntry* Find(int32_t id)
{
    auto it = g_spellTable.find(id);
    return it != g_spellTable.end() ? &it->second : nullptr;
}

// Big-endian fields of a sub-command's body, with a sticky failure past its end.
class BodyFields {
public:
    explicit BodyFields(std::span<const uint8_t> body) : m_body(body) {}
    uint32_t Take(size_t count)
    {
        // Comparing with the bytes left, rather than adding to m_at, cannot wrap, since m_at never
        // exceeds the size. A failure moves m_at to the end, so later reads fail too and a caller
        // need check ok() only once, after its last field.
        if (count > m_body.size() - m_at) {
            m_ok = false;
            m_at = m_body.size();
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = value << 8 | m_body[m_at++];
        return value;
    }
    bool ok() const { return m_ok; }

private:
    std::span<const uint8_t> m_body;
    size_t m_at = 0;
    bool m_ok = true;
};

bool NewerFeatureSet() { return HasFeatureFlag(kNewerFeatureSetFlag) || IsEditServerMode(); }

// Mana and minimum skill of the books past the first, as (value, ids) rows.
struct CostRow {
    int32_t value;
    std::initializer_list<int32_t> ids;
};
// An id belongs in one row only: LookUpCost returns the first row that lists it.
const CostRow kManaRows[] = {
    {5, {109, 404, 405}},
    {7, {104}},
    {10, {201, 202, 203, 204, 207, 210, 402, 403, 406, 508}},
    {11, {103, 105, 106}},
    {13, {102}},
    {15, {205, 507}},
    {17, {108, 110, 112, 116}},
    {20, {206, 208, 209, 501, 505}},
    {23, {101, 107, 113, 115}},
    {25, {504}},
    {29, {111}},
    {30, {502, 506}},
    {40, {117}},
    {41, {114}},
};
const CostRow kMinSkillRows[] = {
    {5, {201, 209}},
    {15, {203, 210}},
    {20, {102, 103, 105, 109, 116, 506}},
    {25, {205, 401, 402}},
    {30, {108, 112, 505}},
    {35, {204}},
    {40, {101, 106, 404, 508}},
    {45, {206}},
    {50, {110, 405, 507}},
    {55, {207}},
    {60, {115, 403, 501}},
    {65, {111, 208}},
    {70, {107, 406}},
    {80, {114, 117, 504}},
    {85, {502}},
    {99, {113}},
};

// Returns 0 for an unlisted id, so a caller cannot tell a cost of zero from an unknown spell.
int32_t LookUpCost(std::span<const CostRow> rows, int32_t id)
{
    for (const CostRow& row : rows)
        for (int32_t listed : row.ids)
            if (listed == id)
                return row.value;
    return 0;
}

class SpellbookGraphicsOfTables final : public SpellbookGraphics {
public:
    int32_t BookTypeOf(int32_t graphic) const override { return SpellbookTypeOfGraphic(graphic); }
};

} // namespace

void BuildSpellTable()
{
    // A second call leaves a filled table alone. If two rows share an id, emplace keeps the first.
    if (g_spellTable.empty())
        for (const SpellContentRow& row : kSpellContent)
            g_spellTable.emplace(row.id, SpellTableEntry{row.name, row.reagents, row.words});
    // Static because its address is handed over and must stay valid after this function returns.
    static const SpellbookGraphicsOfTables spellbooks;
    SetSpellbookGraphics(&spellbooks);
}

int32_t GetSpellCount() { return static_cast<int32_t>(g_spellTable.size()); }

// Positions count from 0 in ascending id order, and one out of range gives -1. The map iterator
// advances one entry at a time, so the cost grows with the position.
int32_t GetSpellIdAt(int32_t position)
{
    if (position < 0 || position >= GetSpellCount())
        return -1;
    auto it = g_spellTable.begin();
    std::advance(it, position);
    return it->first;
}

const char* GetSpellName(int32_t spellId)
{
    const SpellTableEntry* entry = Find(spellId);
    return entry != nullptr ? entry->name : kBadSpell;
}
const char* GetSpellReagents(int32_t spellId)
{
    const SpellTableEntry* entry = Find(spellId);
    return entry != nullptr ? entry->reagents : kBadSpell;
}
const char* GetSpellWords(int32_t spellId)
{
    const SpellTableEntry* entry = Find(spellId);
    return entry != nullptr ? entry->words : kBadSpell;
}
const char* GetSpellRunes(int32_t spellId) { return spellId >= 1 && spellId <= 64 ? kSpellRunes[spellId - 1] : ""; }

// An id outside every range gives 255, whereas SpellbookTypeOfGraphic reports an unknown graphic
// as 0; the two results need different checks.
int32_t GetSpellBookType(int32_t spellId)
{
    const BookRange* book = BookOf(spellId);
    return book != nullptr ? book->type : 255;
}

int32_t SpellbookTypeOfGraphic(int32_t graphic)
{
    switch (graphic) {
    case 0x0E3B:
    case 0x0EFA: return 1;
    case 0x2253: return 2;
    case 0x2252: return 3;
    case 0x238C: return 5;
    case 0x23A0: return 6;
    default: return 0;
    }
}

// The counts are even, as pages are shown in pairs: the 17 spells of type 2 fill only three pages
// at 8 a page, yet it has four.
int32_t GetSpellbookIndexPageCount(int32_t bookType) { return bookType == 1 ? 8 : bookType == 2 ? 4 : 2; }

// Pages count from 1. Spell 117 gives (117 - 101) / 8 + 1 = 3; an id of no book falls back to page
// 1.
int32_t GetSpellPageNumber(int32_t spellId)
{
    const BookRange* book = BookOf(spellId);
    return book != nullptr ? (spellId - book->first) / book->perIndexPage + 1 : 1;
}

int32_t GetSpellManaCost(int32_t spellId)
{
    // Ids 1 to 64 run in groups of eight that share a cost: spell 25 has index 24 / 8 = 3 and
    // costs 11. These ids are not in kManaRows, so they must be handled before the lookup.
    static constexpr int32_t kCircleMana[8] = {4, 6, 9, 11, 14, 20, 40, 50};
    if (spellId >= 1 && spellId <= 64)
        return kCircleMana[(spellId - 1) / 8];
    return LookUpCost(kManaRows, spellId);
}

int32_t GetSpellMinSkill(int32_t spellId) { return LookUpCost(kMinSkillRows, spellId); }

int32_t GetSpellTithingCost(int32_t spellId)
{
    if (spellId < 201 || spellId > 210)
        return 0;
    return spellId == 208 ? 30 : spellId == 210 ? 15 : 10;
}

// Each book's pictures are consecutive, so one offset per type is enough: spell 101 gives 20480
// and spell 401 gives 21504. An id of no book gives 0.
int32_t GetSpellPageIconArt(int32_t spellId)
{
    switch (GetSpellBookType(spellId)) {
    case 1: return spellId + 2239;
    case 2: return spellId + 20379;
    case 3: return spellId + 20535;
    case 5: return spellId + 21103;
    case 6: return spellId + 20747;
    default: return 0;
    }
}

// Types 5 and 6 have a separate picture for the icon gump, 32 past the one on the page: spell 401
// gives 21504 + 32 = 21536. The other types use the same picture for both.
int32_t GetSpellIconGumpArt(int32_t spellId)
{
    const int32_t type = GetSpellBookType(spellId);
    const int32_t page = GetSpellPageIconArt(spellId);
    return type == 5 || type == 6 ? page + 32 : page;
}

int32_t GetSpellNameNumber(int32_t spellId)
{
    switch (GetSpellBookType(spellId)) {
    case 1: return spellId + 3002010;
    case 2: return spellId + 1060408;
    case 3: return spellId + 1060384;
    case 5: return spellId + 1060194;
    case 6: return spellId + 1060109;
    default: return 0;
    }
}

// Unlike GetSpellNameNumber, the default case also serves ids of no book, so the result is never 0
// for them.
int32_t GetSpellTooltipNumber(int32_t spellId)
{
    switch (GetSpellBookType(spellId)) {
    case 5: return spellId + 1062862;
    case 6: return spellId + 1062778;
    default: return spellId + 1061289;
    }
}

// Sends one of three forms. With the newer feature set it is a general-info packet, where a
// leading 1 announces a book serial and a 2 says there is none. Otherwise it is a text command,
// 0x27 with "id serial" or 0x56 with the id alone. A bookSerial of 0 means no book.
void SendCastSpell(int32_t spellId, int32_t bookSerial, int32_t remember)
{
    if (NewerFeatureSet()) {
        PacketWriter w = BeginGeneralInfo(GeneralInfoCommand::CastSpell);
        if (bookSerial != 0)
            w.U16(1).U32(static_cast<uint32_t>(bookSerial));
        else
            w.U16(2);
        w.U16(static_cast<uint16_t>(spellId));
        SendPacket(w.Finish());
    } else if (bookSerial != 0) {
        SendPacket(BuildTextCommand(0x27, std::to_string(spellId) + " " + std::to_string(bookSerial)));
    } else {
        SendPacket(BuildTextCommand(0x56, std::to_string(spellId)));
    }
    // Applies to all three forms; a caller passing 0 leaves the last spell as it was.
    if (remember != 0)
        SetLastSpell(spellId);
}

void RequestOpenSpellbook(int32_t type)
{
    const char* text = nullptr;
    // The text is not the type itself: types 5 and 6 are sent as "4" and "5", because type 4 does
    // not exist. An unknown type sends nothing.
    switch (type) {
    case 1: text = "1"; break;
    case 2: text = "2"; break;
    case 3: text = "3"; break;
    case 5: text = "4"; break;
    case 6: text = "5"; break;
    default: return;
    }
    SendPacket(BuildTextCommand(0x43, text));
}

// Replaces the spell list of a book with the one the server sent as a 64-bit mask. The body must
// hold at least 18 bytes; a shorter one, or a serial that is not a known spellbook, leaves
// everything unchanged.
void HandleSpellbookContent(std::span<const uint8_t> body)
{
    BodyFields r(body);
    r.Take(2);
    const uint32_t serial = r.Take(4);
    r.Take(2);
    const auto first = static_cast<int32_t>(r.Take(2));
    uint8_t bits[8] = {};
    for (uint8_t& b : bits)
        b = static_cast<uint8_t>(r.Take(1));
    if (!r.ok())
        return;
    Item* object = FindObjectBySerial(serial);
    if (object == nullptr || !object->IsSpellbook())
        return;
    // The cast relies on the IsSpellbook check above.
    auto* book = static_cast<SpellbookItem*>(object);
    book->m_spells.clear();
    // The lowest bit of the first byte stands for the spell id in first. With first = 101, bit 3
    // of byte 1 adds 101 + 8 + 3 = 112. The list therefore comes out in ascending id order.
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 8; ++j)
            if (bits[i] >> j & 1)
                book->m_spells.push_back(first + 8 * i + j);
    // Told only once the list is complete, so an observer that reads the book sees the new
    // contents.
    for (SpellStateObserver* observer : SpellStateObservers())
        observer->OnSpellbookContent();
}

void HandleSpellToggle(std::span<const uint8_t> body)
{
    BodyFields r(body);
    const auto spell = static_cast<int32_t>(r.Take(2));
    const uint32_t on = r.Take(1);
    if (!r.ok())
        return;
    // Stored before the observers run, so IsSpellToggled already gives them the new state. Any
    // nonzero byte counts as on.
    g_spellToggles[spell] = on != 0 ? 1 : 0;
    for (SpellStateObserver* observer : SpellStateObservers())
        observer->OnSpellToggled(spell);
}

// Asking about an id not seen before inserts an entry of 0 and returns false, so this lookup
// changes the map.
bool IsSpellToggled(int32_t spellId) { return g_spellToggles[spellId] != 0; }

void RegisterSpellPacketHandlers()
{
    SetGeneralInfoHandler(GeneralInfoCommand::SpellbookContent, HandleSpellbookContent);
    SetGeneralInfoHandler(GeneralInfoCommand::SpellToggle, HandleSpellToggle);
    // The message itself is the whole order, so its body is ignored.
    SetGeneralInfoHandler(GeneralInfoCommand::ClearWeaponAbility, [](std::span<const uint8_t>) { ClearAbility(); });
}

// Builds pairs of message number and English text, two for each spell and two for each ability,
// under the same numbers the lookups return.
std::vector<std::pair<int32_t, std::string>> SpellAndAbilityMessages()
{
    std::vector<std::pair<int32_t, std::string>> out;
    for (const SpellContentRow& row : kSpellContent) {
        out.emplace_back(GetSpellNameNumber(row.id), row.name);
        std::string tip = row.name;
        // A spell without words gets no colon, so its tip reads "name (mana 4)" rather than "name:
        // (mana 4)".
        if (row.words[0] != '\0')
            tip += std::string(": ") + row.words;
        out.emplace_back(GetSpellTooltipNumber(row.id), tip + " (mana " + std::to_string(GetSpellManaCost(row.id)) + ")");
    }
    // Ability numbers start at 1, not 0.
    for (int32_t n = 1; n <= 23; ++n) {
        out.emplace_back(GetAbilityNameNumber(n), GetAbilityName(n));
        out.emplace_back(GetAbilityTooltipNumber(n), std::string(GetAbilityName(n)) + ": a special move of the weapon in hand");
    }
    return out;
}

// Drops the toggles and the ability state but keeps the spell table, which is fixed content. The
// spell observers are not called from here for the cleared toggles.
void ResetSpellState()
{
    g_spellToggles.clear();
    ResetWeaponAbilityState();
}
