// The house being designed as the scene sees it. The house designer (house/) writes this state
// while its window is open; the scene (culling, drawing, picking, walking) only reads it, so the
// world never asks the designer's window anything. Main thread only.
#pragma once

#include <cstdint>

class StaticObject;

// True while the player stands inside the footprint of the house being designed: the roof cut
// follows the player's floor, the transparency circle is off and every step is allowed.
bool IsPlayerInDesignHouse();
void SetPlayerInDesignHouse(bool inside);

// Roof pieces that sit low on their floor: graphics 1436, 1454, 1466, 1481, 1527, 9953, 9983,
// 10425 and 10447.
bool IsLowRoofTile(int32_t graphic);

// The designer's marks on an object: hidden above the floor being edited (only while the player
// is in the design house), and the hue of a component of the house being designed (-1 for none).
void SetHouseDesignMarks(StaticObject& object, bool hidden, int32_t hue);
bool IsHiddenByHouseDesign(const StaticObject& object);
int32_t GetHouseDesignHue(const StaticObject& object);
