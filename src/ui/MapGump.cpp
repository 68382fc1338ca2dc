#include "ui/MapGump.h"

#include "core/Placeholder.h"

Gump* GetMapGump()
{
    VELMORA_PLACEHOLDER("world-view gump");
    return nullptr;
}
