/*
 * Both calls ignore the graphic and report success without doing anything.
 */
#include "graphics/ArtHooks.h"

int32_t InvalidateLandTilesOfGraphic(int32_t) { return 1; }
int32_t ReinsertObjectsOfGraphic(int32_t) { return 1; }
