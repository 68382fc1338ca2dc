// Until light lands there is no light data.
#include "graphics/Light.h"

void LoadLightData() {}
void FreeLightData() {}
