// The house being designed as the scene sees it. The house designer (house/) installs a source
// at start-up; the scene (culling, drawing, picking, walking) and the placement preview only ask
// it, so the world never names the designer. Without a source every answer is "not designing".
// Main thread only.
#pragma once

#include <cstdint>

class StaticObject;

class HouseDesignSource {
public:
    virtual ~HouseDesignSource() = default;
    // True while the player stands inside the footprint of the house being designed.
    virtual bool IsPlayerInDesignHouse() = 0;
    // The hue a static draws in while the house is designed (highlights, illegal pieces); -1 none.
    virtual int32_t GetComponentHue(const StaticObject& object) = 0;
    // True for an object the designer hides above the player's floor.
    virtual bool HidesObject(const StaticObject& object) = 0;
    // The designer's tool: -1 outside design mode.
    virtual int32_t DesignTool() = 0;
    // The z window of a floor of the design house (-1: the player's floor); 0, 0 without a base.
    virtual void GetFloorZRange(int32_t& low, int32_t& high, int32_t floor) = 0;
    // True when the tile lies inside the design house's footprint, front row included.
    virtual bool ContainsPoint(int32_t x, int32_t y) = 0;
    // (the player's drawn altitude - the design's base altitude) x 4, in pixels.
    virtual int32_t GetFloorOffset() = 0;
    // A floor marker leaves life (the world releases the placed ones when it empties): the
    // designer forgets it, as its memory may go to any other object.
    virtual void OnMarkerGone(const StaticObject& marker) {}
};
// Installs (or with nullptr removes) the designer's answers.
void SetHouseDesignSource(HouseDesignSource* source);

// True while the player stands inside the footprint of the house being designed: the roof cut
// follows the player's floor, the transparency circle is off and every step is allowed.
bool IsPlayerInDesignHouse();

// Roof pieces that sit low on their floor: graphics 1436, 1454, 1466, 1481, 1527, 9953, 9983,
// 10425 and 10447.
bool IsLowRoofTile(int32_t graphic);

// What the designer says of one object: hidden above the floor being edited, and the hue of a
// component of the house being designed (-1 for none).
bool IsHiddenByHouseDesign(const StaticObject& object);
int32_t GetHouseDesignHue(const StaticObject& object);

// The designer's tool (-1 outside design mode), the floor window and the footprint test the
// placement preview places its ghosts by, and the cursor's floor offset in pixels.
int32_t GetHouseDesignTool();
void GetHouseDesignFloorZRange(int32_t& low, int32_t& high, int32_t floor);
bool HouseDesignContainsPoint(int32_t x, int32_t y);
int32_t GetHouseDesignFloorOffset();
// The design marker's destructor tells the designer.
void HouseDesignMarkerGone(const StaticObject& marker);
