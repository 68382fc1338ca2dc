#include "gumps/character/CharacterGumps.h"

#include "core/Placeholder.h"

Gump* OpenStatusWindow(const GumpOpenRequest&)
{
    VELMORA_PLACEHOLDER("status gump and paperdoll");
    return nullptr;
}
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
void RebuildRadar() { VELMORA_PLACEHOLDER("radar"); }

void SetSkillsRequested(int32_t) { VELMORA_PLACEHOLDER("skills gump"); }
void OpenAttackerGump(Mobile*) { VELMORA_PLACEHOLDER("health bars"); }
void OpenTargetGump(Mobile*) { VELMORA_PLACEHOLDER("health bars"); }
void CloseTargetGumpByKind(int32_t) { VELMORA_PLACEHOLDER("health bars"); }
void SetTargetBarHits(uint32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("health bars"); }
void RefreshStatusVitals(Mobile*, int32_t) { VELMORA_PLACEHOLDER("status gump and paperdoll"); }
void RefreshPlayerStatus() { VELMORA_PLACEHOLDER("status gump and paperdoll"); }
void OpenSpellbookGump(ContainerItem*) { VELMORA_PLACEHOLDER("spellbooks and the spell tables"); }
void CloseRadar() { VELMORA_PLACEHOLDER("radar"); }
Gump* OpenStatusGump(WorldObject*, int32_t, int32_t, bool)
{
    VELMORA_PLACEHOLDER("status gump and paperdoll");
    return nullptr;
}
bool IsPartyMember(uint32_t)
{
    VELMORA_PLACEHOLDER("party");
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
void OpenPartyGump() { VELMORA_PLACEHOLDER("party"); }
void SendProfileRequest(uint32_t) { VELMORA_PLACEHOLDER("profile gump"); }
Gump* OpenPartyChatGump()
{
    VELMORA_PLACEHOLDER("party");
    return nullptr;
}
