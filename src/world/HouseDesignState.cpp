/*
 * Passes the scene's questions about the house being designed to one installed source. While
 * g_source is null, the functions that need it fall back to neutral answers: false, a hue or tool
 * of -1, zero offsets and bounds. IsLowRoofTile needs no source and tests a fixed list.
 */
#include "world/HouseDesignState.h"

#include "world/WorldObject.h"

namespace {

// Not owned: nothing here deletes it, so whoever installs a source must pass nullptr before
// destroying it.
HouseDesignSource* g_source = nullptr;

} // namespace

void SetHouseDesignSource(HouseDesignSource* source) { g_source = source; }

bool IsPlayerInDesignHouse() { return g_source != nullptr && g_source->IsPlayerInDesignHouse(); }

bool IsLowRoofTile(int32_t graphic)
{
    switch (graphic) {
    case 1436: case 1454: case 1466: case 1481: case 1527: case 9953: case 9983: case 10425: case 10447:
        return true;
    default:
        return false;
    }
}

bool IsHiddenByHouseDesign(const StaticObject& object) { return g_source != nullptr && g_source->HidesObject(object); }

int32_t GetHouseDesignHue(const StaticObject& object) { return g_source ? g_source->GetComponentHue(object) : -1; }

int32_t GetHouseDesignTool() { return g_source ? g_source->DesignTool() : -1; }

void GetHouseDesignFloorZRange(int32_t& low, int32_t& high, int32_t floor)
{
    // Cleared before the source is asked, so the caller gets defined bounds without one.
    low = high = 0;
    if (g_source)
        g_source->GetFloorZRange(low, high, floor);
}

bool HouseDesignContainsPoint(int32_t x, int32_t y) { return g_source != nullptr && g_source->ContainsPoint(x, y); }

int32_t GetHouseDesignFloorOffset() { return g_source ? g_source->GetFloorOffset() : 0; }

void HouseDesignMarkerGone(const StaticObject& marker)
{
    if (g_source != nullptr)
        g_source->OnMarkerGone(marker);
}
