// The house customization gump as the window procedure sees it.
#pragma once

#include <cstdint>

// True while the house customization gump is open.
bool IsHouseCustomizationOpen();
// Drops the gump's current piece selection.
void CancelHousePlacement();

// While the player walks inside the house being designed: the floors above the player hide and
// the designer's window follows the player's floor. What the scene reads of the design (the
// player inside, hidden pieces, design hues) is world state (world/HouseDesignState.h) that the
// designer writes.
void HideHouseAbovePlayer();
void RefreshHouseGump();

// The world's notices the designer hears (the player's steps), registered at start-up;
// registering again changes nothing.
void RegisterHouseWorldNotices();

namespace HouseDesigner {
// A press on the world view while the designer's target is up (in its placing states) answers
// that target with nothing.
void OnWorldPress();
// The designer's hover test over the world view with no tool.
void HitTest();
} // namespace HouseDesigner
