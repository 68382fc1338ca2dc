#include "world/Terrain.h"

#include "core/Placeholder.h"

int32_t MapCenterX = 0;
int32_t MapCenterY = 0;

void ResetView() { VELMORA_PLACEHOLDER("terrain blocks and facets"); }
bool IsMapCenterKnown()
{
    VELMORA_PLACEHOLDER("terrain blocks and facets");
    return false;
}
void UpdatePlayerView() { VELMORA_PLACEHOLDER("terrain blocks and facets"); }
