#include "world/Picking.h"

#include "core/Placeholder.h"

WorldObject* PickObjectAt(int32_t, int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("picking");
    return nullptr;
}
WorldObject* PickValidObjectAt(int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("picking");
    return nullptr;
}
LandTile* PickLandTileAt(int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("picking");
    return nullptr;
}
Gump* GetMapGump()
{
    VELMORA_PLACEHOLDER("world-view gump");
    return nullptr;
}
void GetViewScroll(int32_t& x, int32_t& y)
{
    VELMORA_PLACEHOLDER("world-view gump");
    x = y = 0;
}
