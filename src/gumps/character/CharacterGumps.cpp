#include "gumps/character/CharacterGumps.h"

#include "core/Placeholder.h"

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
int32_t GetRadarKindFlag(Gump*)
{
    VELMORA_PLACEHOLDER("radar");
    return 1;
}
void SendProfileRequest(uint32_t) { VELMORA_PLACEHOLDER("profile gump"); }
