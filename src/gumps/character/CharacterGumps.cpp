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

void SetSkillsRequested(int32_t) { VELMORA_PLACEHOLDER("skills gump"); }
void ResetPropertyRequests() { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void OpenAttackerGump(Mobile*) { VELMORA_PLACEHOLDER("health bars"); }
void OpenTargetGump(Mobile*) { VELMORA_PLACEHOLDER("health bars"); }
void CloseTargetGumpByKind(int32_t) { VELMORA_PLACEHOLDER("health bars"); }
void SetTargetBarHits(uint32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("health bars"); }
void RefreshStatusVitals(Mobile*, int32_t) { VELMORA_PLACEHOLDER("status gump and paperdoll"); }
void RefreshPlayerStatus() { VELMORA_PLACEHOLDER("status gump and paperdoll"); }
void CloseRadar() { VELMORA_PLACEHOLDER("radar"); }
void ShowItemProps(uint32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
bool WantsPropertyList(const WorldObject*)
{
    VELMORA_PLACEHOLDER("tooltips and object properties");
    return false;
}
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
int32_t GetRadarKindFlag(Gump*)
{
    VELMORA_PLACEHOLDER("radar");
    return 1;
}
void OpenPartyGump() { VELMORA_PLACEHOLDER("party"); }
void SendProfileRequest(uint32_t) { VELMORA_PLACEHOLDER("profile gump"); }
Gump* OpenPartyChatGump()
{
    VELMORA_PLACEHOLDER("party");
    return nullptr;
}
