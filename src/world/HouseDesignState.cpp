#include "world/HouseDesignState.h"

#include "world/WorldObject.h"

namespace {

bool g_playerInDesignHouse = false;

} // namespace

bool IsPlayerInDesignHouse() { return g_playerInDesignHouse; }
void SetPlayerInDesignHouse(bool inside) { g_playerInDesignHouse = inside; }

bool IsLowRoofTile(int32_t graphic)
{
    switch (graphic) {
    case 1436: case 1454: case 1466: case 1481: case 1527: case 9953: case 9983: case 10425: case 10447:
        return true;
    default:
        return false;
    }
}

void SetHouseDesignMarks(StaticObject& object, bool hidden, int32_t hue)
{
    object.m_designHidden = hidden ? 1 : 0;
    object.m_designHue = static_cast<int16_t>(hue < 0 ? -1 : hue);
}

bool IsHiddenByHouseDesign(const StaticObject& object) { return g_playerInDesignHouse && object.m_designHidden != 0; }

int32_t GetHouseDesignHue(const StaticObject& object) { return object.m_designHue; }
