// Until the terrain lands there is no block table.
#include "world/Terrain.h"

void ResetView() {}
