// Until the scene lands the grid holds nothing.
#include "world/SceneGrid.h"

void ClearCellGrid() {}
void ResetSceneFlags() {}
