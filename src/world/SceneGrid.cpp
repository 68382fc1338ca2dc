#include "world/SceneGrid.h"

#include "core/Placeholder.h"

void ClearCellGrid() { VELMORA_PLACEHOLDER("scene cell grid"); }
void ResetSceneFlags() { VELMORA_PLACEHOLDER("scene cell grid"); }
void InvalidateObjectRect(const WorldObject*) { VELMORA_PLACEHOLDER("scene cell grid"); }
int32_t InvalidateLandTilesOfGraphic(int32_t)
{
    VELMORA_PLACEHOLDER("scene cell grid");
    return 1;
}
int32_t ReinsertObjectsOfGraphic(int32_t)
{
    VELMORA_PLACEHOLDER("scene cell grid");
    return 1;
}
void ReleaseSpriteSlices(ContainerItem*) { VELMORA_PLACEHOLDER("sprite slices"); }
