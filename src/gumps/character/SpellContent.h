// The written content behind the spell and ability tables (gumps/character/Spells.h reads it).
#pragma once

#include <cstdint>

struct SpellContentRow {
    int32_t id;
    const char* name;
    const char* reagents; // "\n" between reagents; empty for the books without reagents
    const char* words;    // blank-separated; empty for the books without words of power
};
inline constexpr int32_t kSpellContentCount = 105;
// Every spell id of the five books, ascending.
extern const SpellContentRow kSpellContent[kSpellContentCount];
// The rune letters of spells 1-64.
extern const char* const kSpellRunes[64];

extern const char* const kAbilityNames[23];

struct WeaponAbilityRow {
    uint16_t graphic;
    uint8_t primary;
    uint8_t secondary; // 0: not in the secondary lookup (the default answers)
};
inline constexpr int32_t kWeaponAbilityRowCount = 132;
extern const WeaponAbilityRow kWeaponAbilityRows[kWeaponAbilityRowCount];

struct AbilityWeaponList {
    int32_t count;
    uint16_t graphics[11]; // 0 stands for bare hands
};
extern const AbilityWeaponList kAbilityWeapons[23];

// The weapon in hand and the selected ability back to none (ResetSpellState).
void ResetWeaponAbilityState();
