// The weapon-ability table, the weapon in hand, the selected ability and the requests that select
// one.
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/SpellContent.h"
#include "gumps/character/Spells.h"

#include "core/Memory.h"
#include "core/Session.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "net/Socket.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

// Keeps the graphic of the weapon in hand and the selected ability, and answers ability queries
// from them and the fixed tables. UpdateWeaponAbilities reads the player's hand layers into the
// graphic, and the primary and secondary getters look that graphic up again on each call.
// SelectAbility changes the selection, tells the observers and sends it to the server;
// UseWeaponAbility arrives there through the getters or sends a legacy move instead.
constexpr int32_t kDefaultPrimary = 5;
constexpr int32_t kDefaultSecondary = 11;
constexpr uint16_t kSelectAbilityCommand = 25;
constexpr uint16_t kEquipLastWeaponCommand = 30;
constexpr int32_t kOneHandedLayer = 1;
constexpr int32_t kTwoHandedLayer = 2;

int32_t g_currentWeaponGraphic = 0;
int32_t g_selectedAbility = 0;

// Scans the table in order, so the first matching row wins; null tells the callers to fall back to
// their defaults.
const WeaponAbilityRow* RowOf(int32_t graphic)
{
    for (const WeaponAbilityRow& row : kWeaponAbilityRows)
        if (row.graphic == graphic)
            return &row;
    return nullptr;
}

// Guards the ability - 1 indexing of the name and weapon tables; 0 stands for no selection and
// fails here.
bool IsAbility(int32_t n) { return n >= 1 && n <= 23; }

// The combat books and the ability icons show the change.
void RefreshAbilityWindows()
{
    for (SpellStateObserver* observer : SpellStateObservers())
        observer->OnAbilitiesChanged();
}

} // namespace

void ResetWeaponAbilityState()
{
    g_currentWeaponGraphic = 0;
    g_selectedAbility = 0;
}

const char* GetAbilityName(int32_t ability) { return IsAbility(ability) ? kAbilityNames[ability - 1] : "Invalid"; }
int32_t GetAbilityNameNumber(int32_t ability) { return IsAbility(ability) ? 1028837 + ability : 1028838; }
int32_t GetAbilityTooltipNumber(int32_t ability) { return 1061692 + ability; }
// Ability 23 gives 21014; an invalid number gives 0x5200, which is 20992, the icon of ability 1.
int32_t GetAbilityIconGump(int32_t ability) { return IsAbility(ability) ? 20991 + ability : 0x5200; }

int32_t PrimaryAbilityOf(int32_t graphic)
{
    const WeaponAbilityRow* row = RowOf(graphic);
    return row != nullptr ? row->primary : kDefaultPrimary;
}

int32_t SecondaryAbilityOf(int32_t graphic)
{
    const WeaponAbilityRow* row = RowOf(graphic);
    // A row whose secondary is 0 counts as having none and gets the default, just as a missing row
    // does.
    return row != nullptr && row->secondary != 0 ? row->secondary : kDefaultSecondary;
}

std::span<const uint16_t> GetAbilityWeapons(int32_t ability)
{
    if (!IsAbility(ability))
        return {};
    const AbilityWeaponList& list = kAbilityWeapons[ability - 1];
    return {list.graphics, static_cast<size_t>(list.count)};
}

int32_t GetPrimaryAbility() { return PrimaryAbilityOf(g_currentWeaponGraphic); }
int32_t GetSecondaryAbility() { return SecondaryAbilityOf(g_currentWeaponGraphic); }
int32_t GetPrimaryAbilityIcon() { return GetAbilityIconGump(GetPrimaryAbility()); }
int32_t GetSecondaryAbilityIcon() { return GetAbilityIconGump(GetSecondaryAbility()); }
int32_t GetCurrentWeaponGraphic() { return g_currentWeaponGraphic; }
int32_t GetSelectedAbility() { return g_selectedAbility; }

void UpdateWeaponAbilities()
{
    if (!IsValidObject(ThePlayer))
        return;
    Item* weapon = ThePlayer->GetLayerItem(kOneHandedLayer);
    // The two-handed layer counts only when the one-handed layer is empty; with both empty the
    // graphic becomes 0.
    if (weapon == nullptr)
        weapon = ThePlayer->GetLayerItem(kTwoHandedLayer);
    const int32_t graphic = weapon != nullptr ? weapon->m_graphic : 0;
    // The same graphic again leaves the observers alone, so repeated calls cause no redraws.
    if (graphic == g_currentWeaponGraphic)
        return;
    g_currentWeaponGraphic = graphic;
    RefreshAbilityWindows();
}

void SelectAbility(int32_t ability)
{
    if (!IsAbility(ability))
        return;
    // Choosing the selected ability again switches it off: 5 while 5 is selected becomes 0, and
    // that 0 is also what the server is sent.
    if (ability == g_selectedAbility)
        ability = 0;
    g_selectedAbility = ability;
    RefreshAbilityWindows();
    if (!IsValidObject(ThePlayer))
        return;
    EncodedArgument argument;
    argument.value = static_cast<uint32_t>(ability);
    SendEncodedCommand(ThePlayer->Serial(), kSelectAbilityCommand, {&argument, 1});
}

// Clears the selection on this side only: the windows are told, but no command is sent.
void ClearAbility()
{
    g_selectedAbility = 0;
    RefreshAbilityWindows();
}

// The ability macros: the newer feature set selects the ability; older servers take the legacy
// moves of 0xBF.
void UseWeaponAbility(bool primary)
{
    if (HasFeatureFlag(5) || IsEditServerMode()) {
        SelectAbility(primary ? GetPrimaryAbility() : GetSecondaryAbility());
        return;
    }
    if (primary)
        SendLegacyPrimaryMove();
    else
        SendLegacySecondaryMove();
}

void SendEquipLastWeapon()
{
    if (IsValidObject(ThePlayer))
        SendEncodedCommand(ThePlayer->Serial(), kEquipLastWeaponCommand, {});
}
