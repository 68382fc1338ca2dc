// Services that gump art and art images call in subsystems not built yet. Each body is the least
// that keeps callers working; the owning subsystem replaces it.
#pragma once

#include <cstdint>

// Scene cell grid: repaint the placed land tiles of a land graphic. Returns nonzero when done.
int32_t InvalidateLandTilesOfGraphic(int32_t graphic);
// Scene cell grid: take out and place again every placed object of an item graphic.
int32_t ReinsertObjectsOfGraphic(int32_t graphic);
