/*
 * The tooltip and object-property calls all pass one shared label to VELMORA_PLACEHOLDER; their
 * parameters are unnamed because no body reads them.
 */
#include "gumps/character/CharacterGumps.h"

#include "core/Placeholder.h"

void RequestObjectProperties() { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void SetItemPropsMode(int32_t, int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void SetToolTipFont(int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
Gump* CreateTooltipGump(const WString&)
{
    VELMORA_PLACEHOLDER("tooltips and object properties");
    // Null is the header's answer when no tooltip can be made, so callers must test for it.
    return nullptr;
}
void HideItemProps() { VELMORA_PLACEHOLDER("tooltips and object properties"); }

void ResetPropertyRequests() { VELMORA_PLACEHOLDER("tooltips and object properties"); }
void ShowItemProps(uint32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("tooltips and object properties"); }
bool WantsPropertyList(const WorldObject*)
{
    VELMORA_PLACEHOLDER("tooltips and object properties");
    // The same answer for a null object, since the pointer is not read.
    return false;
}
