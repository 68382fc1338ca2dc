// The tile kinds the house designer tells apart by the item tiledata. Main thread only.
#pragma once

#include "world/Tiledata.h"

#include <cstdint>

namespace design_tiles {

constexpr uint32_t kTileWall = 0x10;
constexpr uint32_t kTileRoof = 0x10000000;

inline bool IsFlatGraphic(int32_t graphic) { return GetItemTiledata(graphic).height < 2; }
inline bool IsRoofGraphic(int32_t graphic) { return (GetItemTiledata(graphic).flags & kTileRoof) != 0; }
inline bool IsWallGraphic(int32_t graphic) { return (GetItemTiledata(graphic).flags & kTileWall) != 0; }

} // namespace design_tiles
