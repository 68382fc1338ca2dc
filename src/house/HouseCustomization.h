// The house customization gump as the window procedure sees it.
#pragma once

#include <cstdint>

class WorldObject;

// True while the house customization gump is open.
bool IsHouseCustomizationOpen();
// Drops the gump's current piece selection.
void CancelHousePlacement();

// True while the player stands inside the footprint of the house being designed.
bool IsPlayerInDesignHouse();
// Registers the designer's view of the world view with ui at start-up (ui/WindowServices.h).
void RegisterHouseDesigner();

// Roof pieces that sit low on their floor: graphics 1436, 1454, 1466, 1481, 1527, 9953, 9983,
// 10425 and 10447.
bool IsLowRoofTile(int32_t graphic);

// While the player walks inside the house being designed: the floors above the player hide and
// the designer's window follows the player's floor.
void HideHouseAbovePlayer();
void RefreshHouseGump();

namespace HouseDesigner {
// A press on the world view while the designer's target is up (in its placing states) answers
// that target with nothing.
void OnWorldPress();
// The designer's hover test over the world view with no tool.
void HitTest();
// While the player is in the design house: an object above the floor being edited is hidden.
bool HidesObject(const WorldObject* object);
// The hue of a component of the house being designed, or -1.
int32_t GetDesignHue(const WorldObject* object);
} // namespace HouseDesigner
