#include "gumps/character/CharacterGumps.h"

#include "core/Placeholder.h"

Gump* OpenRadarWindow(const GumpOpenRequest&)
{
    VELMORA_PLACEHOLDER("radar");
    return nullptr;
}
Gump* OpenCombatBookWindow(const GumpOpenRequest&)
{
    VELMORA_PLACEHOLDER("weapon abilities");
    return nullptr;
}

void BuildSpellTable() { VELMORA_PLACEHOLDER("spellbooks and the spell tables"); }
void UpdateWeaponAbilities() { VELMORA_PLACEHOLDER("weapon abilities"); }
void RequestObjectProperties() { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void SetItemPropsMode(int32_t, int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void SetToolTipFont(int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void RebuildRadar() { VELMORA_PLACEHOLDER("radar"); }
Gump* CreateTooltipGump(const WString&)
{
    VELMORA_PLACEHOLDER("tooltips and object properties");
    return nullptr;
}
void HideItemProps() { VELMORA_PLACEHOLDER("tooltips and object properties"); }

void ResetPropertyRequests() { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void OpenSpellbookGump(ContainerItem*) { VELMORA_PLACEHOLDER("spellbooks and the spell tables"); }
void CloseRadar() { VELMORA_PLACEHOLDER("radar"); }
void ShowItemProps(uint32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
bool WantsPropertyList(const WorldObject*)
{
    VELMORA_PLACEHOLDER("tooltips and object properties");
    return false;
}
Gump* OpenFightingStyleGump(int32_t, int32_t, bool)
{
    VELMORA_PLACEHOLDER("fighting style gump");
    return nullptr;
}
Gump* OpenIconGump(IconKind, int32_t, int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("icon gumps");
    return nullptr;
}
int32_t GetIconGumpId(Gump*)
{
    VELMORA_PLACEHOLDER("icon gumps");
    return 0;
}
int32_t GetRadarKindFlag(Gump*)
{
    VELMORA_PLACEHOLDER("radar");
    return 1;
}
int32_t GetSpellbookGumpType(Gump*)
{
    VELMORA_PLACEHOLDER("spellbooks and the spell tables");
    return 0;
}
int32_t GetSpellIdAt(int32_t)
{
    VELMORA_PLACEHOLDER("spellbooks and the spell tables");
    return -1;
}
const char* GetSpellName(int32_t)
{
    VELMORA_PLACEHOLDER("spellbooks and the spell tables");
    return nullptr;
}
void SendCastSpell(int32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("spellbooks and the spell tables"); }
void RequestOpenSpellbook(int32_t) { VELMORA_PLACEHOLDER("spellbooks and the spell tables"); }
void UseWeaponAbility(bool) { VELMORA_PLACEHOLDER("weapon abilities"); }
void SendEquipLastWeapon() { VELMORA_PLACEHOLDER("weapon abilities"); }
