// Operations on single items and mobiles that packet handlers and windows apply: hue rules,
// names, censored graphics, overhead texts, containment and equipment, reach, deaths and their
// corpses, notoriety, personal light and footsteps.
//
// Values from the server are checked against what they index: a layer of 30 or more is ignored,
// a hue past the table normalises to hue 1. Main thread only.
#pragma once

#include "core/WString.h"

#include <cstdint>

class ContainerItem;
class Item;
class Mobile;
class StaticObject;
class WorldObject;

// Low 14 bits 0: only bit 0x8000 kept; 3000 or more: (bits 0xC000) | 1; else unchanged.
uint16_t NormalizeHue(uint16_t hue);
// Whether an item of the graphic gives light when worn (it joins the light list).
bool IsLightSourceGraphic(int32_t graphic);
// The same from the graphic's tiledata flags, already read.
bool IsLightSourceTile(int32_t graphic, uint32_t flags);
// tests only: lets a test read what the program keeps.
bool IsCensoredFleshGraphicId(int32_t graphic);
bool IsBloodGraphicId(int32_t graphic);

// Puts the item into the container at (x | y << 16, z) in the container's order (ascending x in
// a vendor's stock, descending y in 4006, ascending amount in spell containers, else first) and
// tells the windows; a corpse on the ground is re-placed. False when containment would loop.
bool AddToContainer(Item* item, ContainerItem* container, uint32_t xy, int32_t z);
// Wears the item on layer 0..29 (anything else is ignored): hands and mount flags, a mount stops
// a mobile's action, light sources join the light list. False when ignored. Without
// tellObservers the caller tells them of the new equipment.
bool EquipOnLayer(Item* item, Mobile* mobile, int32_t layer, bool tellObservers = true);
// Within 3 cells of the view centre and in the player's line of sight.
bool CanReachObject(const StaticObject* object);
// |dx| and |dy| from the player (a mobile at the end of its queue, an item at its outermost holder).
void GetDistanceToObject(const StaticObject* object, int32_t x, int32_t y, int32_t* dx, int32_t* dy);

// Death table: corpses waiting for their dying mobile's death action.
struct DeathRecord {
    uint32_t corpseSerial = 0;
    uint32_t dyingSerial = 0; // the mobile's serial with bit 0x80000000
    int32_t direction = 0;
    int32_t pose = 0;
};
// Completes every record of the corpse or dying serial: the corpse turns to its death direction
// and is re-placed; the dying mobile is released unless destroying.
void CompleteDeath(uint32_t corpseSerial, uint32_t dyingSerial, bool destroying);
Mobile* FindDyingMobileForCorpse(uint32_t corpseSerial);
bool IsInDeathTable(uint32_t corpseSerial, uint32_t dyingSerial);
// tests only: lets a test read what the program keeps.
int32_t DeathRecordCount();
void ClearDeathTable();

// 1: "This may flag you criminal!"; 0 once a notoriety of 100 or more was read.
extern uint8_t CriminalWarningStyle;

// The player's own light level; the global level moves by the change, clamped to 0..31.
void SetPersonalLightLevel(int32_t level);
