// The scene's cell grid: empty at start-up.
#pragma once

void ClearCellGrid();
void ResetSceneFlags();
