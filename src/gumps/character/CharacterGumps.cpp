#include "gumps/character/CharacterGumps.h"

#include "core/Placeholder.h"

void BuildSpellTable() { VELMORA_PLACEHOLDER("spellbooks and the spell tables"); }
void UpdateWeaponAbilities() { VELMORA_PLACEHOLDER("weapon abilities"); }
void RequestObjectProperties() { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void SetItemPropsMode(int32_t, int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void SetToolTipFont(int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void RefreshPlayerWarDisplays(bool) { VELMORA_PLACEHOLDER("status gump and paperdoll"); }
void RebuildRadar() { VELMORA_PLACEHOLDER("radar"); }
Gump* CreateTooltipGump(const WString&)
{
    VELMORA_PLACEHOLDER("tooltips and object properties");
    return nullptr;
}
void HideItemProps() { VELMORA_PLACEHOLDER("tooltips and object properties"); }

bool IsLayerHidden(int32_t, Item* const*)
{
    VELMORA_PLACEHOLDER("status gump and paperdoll");
    return false;
}

void SetSkillsRequested(uint8_t) { VELMORA_PLACEHOLDER("skills window"); }
void ResetPropertyRequests() { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void OpenAttackerGump(Mobile*) { VELMORA_PLACEHOLDER("health bars"); }
void OpenTargetGump(Mobile*) { VELMORA_PLACEHOLDER("health bars"); }
void CloseTargetGumpByKind(int32_t) { VELMORA_PLACEHOLDER("health bars"); }
void SetTargetBarHits(uint32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("health bars"); }
void RefreshStatusVitals(Mobile*, int32_t) { VELMORA_PLACEHOLDER("status gump and paperdoll"); }
void RefreshPlayerStatus() { VELMORA_PLACEHOLDER("status gump and paperdoll"); }
void RedrawContainerWindow(ContainerItem*) { VELMORA_PLACEHOLDER("containers"); }
void OpenSpellbookGump(ContainerItem*) { VELMORA_PLACEHOLDER("spellbooks and the spell tables"); }
void CloseRadar() { VELMORA_PLACEHOLDER("radar"); }
void ShowItemProps(uint32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
bool WantsPropertyList(const WorldObject*)
{
    VELMORA_PLACEHOLDER("tooltips and object properties");
    return false;
}
void RequestOwnPaperdoll() { VELMORA_PLACEHOLDER("status gump and paperdoll"); }
Gump* OpenStatusGump(WorldObject*)
{
    VELMORA_PLACEHOLDER("status gump and paperdoll");
    return nullptr;
}
bool IsPartyMember(uint32_t)
{
    VELMORA_PLACEHOLDER("party");
    return false;
}
