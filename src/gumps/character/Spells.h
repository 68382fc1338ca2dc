// The spells and the weapon abilities as the windows, the icons and the macros reach them: the
// spell table (names, reagents, words of power, rune letters, art and message numbers, mana,
// minimum skill and tithing cost of the 105 spells of the five book types), casting and the
// spellbook packets, the ability table and the selected ability. The table is constant after
// BuildSpellTable (gumps/character/CharacterGumps.h) and every lookup is pure; the toggles, the
// weapon in hand and the selected ability live for the whole run. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// --- Spell table.
// Book types: 1 (ids 1-64, eight circles of 8), 2 (101-117), 3 (201-210), 5 (401-406), 6
// (501-508); 4 has no spells and every other id belongs to 255.
int32_t GetSpellCount();
// Texts of an id; "Bad Spell" for an id outside the table. Book 3 has no reagents, books 5 and 6
// neither reagents nor words (empty texts).
const char* GetSpellReagents(int32_t spellId);
const char* GetSpellWords(int32_t spellId);
// The rune letters of spells 1-64 ("" for any other id).
const char* GetSpellRunes(int32_t spellId);
int32_t GetSpellBookType(int32_t spellId);
// The book type of a spellbook item by its graphic, 0 for a graphic that is no spellbook.
int32_t SpellbookTypeOfGraphic(int32_t graphic);
// 8 for type 1, 4 for type 2, 2 for every other value.
int32_t GetSpellbookIndexPageCount(int32_t bookType);
// The index page of a spell within its book, from 1 (1 for an id in no book).
int32_t GetSpellPageNumber(int32_t spellId);
// 0 for an id the tables do not list.
int32_t GetSpellManaCost(int32_t spellId);
int32_t GetSpellMinSkill(int32_t spellId);
int32_t GetSpellTithingCost(int32_t spellId);
// Gump art of the spell's icon on a book page and of its free-standing icon; 0 outside the books.
int32_t GetSpellPageIconArt(int32_t spellId);
int32_t GetSpellIconGumpArt(int32_t spellId);
// Localized message numbers of the name (0 outside the books) and of the tooltip.
int32_t GetSpellNameNumber(int32_t spellId);
int32_t GetSpellTooltipNumber(int32_t spellId);

// --- Spell packets.
// 0xBF 0x1B: the spell bits of a spellbook; the book's open windows turn to the last spell's page
// and redraw.
void HandleSpellbookContent(std::span<const uint8_t> body);
// 0xBF 0x25: a spell's toggle; open books and the spell's icons redraw.
void HandleSpellToggle(std::span<const uint8_t> body);
// The toggle the server last gave the spell (false until then).
bool IsSpellToggled(int32_t spellId);

// --- Weapon abilities (1-23; 0 none).
// "Invalid" outside 1-23.
const char* GetAbilityName(int32_t ability);
int32_t GetAbilityNameNumber(int32_t ability);
int32_t GetAbilityTooltipNumber(int32_t ability);
int32_t GetAbilityIconGump(int32_t ability);
// The abilities a weapon graphic offers: 5 and 11 for a graphic the lookups do not list.
int32_t PrimaryAbilityOf(int32_t graphic);
int32_t SecondaryAbilityOf(int32_t graphic);
// The weapons listed for an ability (0 stands for bare hands); empty outside 1-23.
std::span<const uint16_t> GetAbilityWeapons(int32_t ability);
// The abilities of the weapon in hand and their icon arts.
int32_t GetPrimaryAbility();
int32_t GetSecondaryAbility();
int32_t GetPrimaryAbilityIcon();
int32_t GetSecondaryAbilityIcon();
// tests only: lets a test read what the program keeps.
int32_t GetCurrentWeaponGraphic();
int32_t GetSelectedAbility();
// Selects an ability (a second selection of the same clears it), redraws the combat books and
// ability icons and tells the server (0xD7 command 25); nothing outside 1-23.
void SelectAbility(int32_t ability);
// The server cleared the selection (0xBF 0x21): nothing is sent.
void ClearAbility();

// --- What the spell windows hear.
// A change of the state the spellbooks, the combat book and the icons show. Each window file
// registers one at start-up (RegisterCharacterWindows), so the tables and the packets reach no
// window themselves.
class SpellStateObserver {
public:
    virtual ~SpellStateObserver() = default;
    // 0xBF 0x1B filled a spellbook item.
    virtual void OnSpellbookContent() {}
    // 0xBF 0x25 toggled the spell.
    virtual void OnSpellToggled(int32_t spell) {}
    // The weapon in hand or the selected ability changed.
    virtual void OnAbilitiesChanged() {}
};
// A second registration of the same observer is ignored.
void AddSpellStateObserver(SpellStateObserver* observer);
const std::vector<SpellStateObserver*>& SpellStateObservers();

// Start-up: the spellbook sub-commands of 0xBF (0x1B, 0x21, 0x25).
void RegisterSpellPacketHandlers();
// The spell toggles, the weapon in hand and the selected ability back to their start (tests).
// tests only: a test sets up the state directly.
void ResetSpellState();

// The localized message texts of the spell and ability numbers, from the same table (the demo
// data set's message table holds them).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
std::vector<std::pair<int32_t, std::string>> SpellAndAbilityMessages();
