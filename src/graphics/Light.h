// The light data files.
#pragma once

void LoadLightData();
void FreeLightData();
