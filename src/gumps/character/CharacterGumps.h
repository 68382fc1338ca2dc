// The character and inventory windows as the rest of the client reaches them: the spell tables,
// the per-tick steps of the character windows, item-property display, the radar and the war-mode
// displays. Until those windows are built, these bodies are placeholders.
#pragma once

#include <cstdint>

class Gump;
class WString;

// The spell tables behind the spellbooks (start-up).
void BuildSpellTable();
// The weapon-ability buttons follow the held weapon (76 ms step).
void UpdateWeaponAbilities();
// Object-property requests go out in batches (76 ms step).
void RequestObjectProperties();

// How item properties show: 0 at the icon, 1 always up, 2 following the mouse, 3 on a single
// click (4 or more gives 0); with store set the mode's name is written to "ItemPropsMode".
void SetItemPropsMode(int32_t mode, int32_t store);
// The copy of the option ToolTipFont that the tooltips read.
void SetToolTipFont(int32_t font);
// The player's status window and the paperdoll's war button follow the war flag.
void RefreshPlayerWarDisplays(bool war);
// The radar redraws (light level changed, a multi was built).
void RebuildRadar();

// The hover tooltip over a gump: a new top-level tooltip gump showing the text (attached by its
// constructor), or null when none can be made.
Gump* CreateTooltipGump(const WString& text);
// Hides the item-properties display that hovering an object or a gump showed.
void HideItemProps();

class Item;
// True when another worn item hides the layer (layers 13 and 19 under a robe on 22, hair under
// some helmets); the mobile drawing skips such layers.
bool IsLayerHidden(int32_t layer, Item* const* layers);
class WorldObject;
// Shows the properties of the object with the serial (the world view's hover).
void ShowItemProps(uint32_t serial, int32_t atIcon, int32_t fromWorld);
// True when the object shows its property list on hover even though it cannot be moved.
bool WantsPropertyList(const WorldObject* object);
// Opens the player's own paperdoll (a double click on the player while not riding).
void RequestOwnPaperdoll();
// The mobile's status gump: found among the top-level gumps or made and attached, and moved to
// its party slot; null when none can be shown.
Gump* OpenStatusGump(WorldObject* mobile);
// True when the serial is a member of the player's party.
bool IsPartyMember(uint32_t serial);
