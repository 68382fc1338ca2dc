// The transparency circle that keeps the player visible under roofs and behind walls.
#pragma once

#include <cstdint>

namespace TransparencyCircle {
void SetRadius(int32_t radius);
void SetCenter(int32_t x, int32_t y);
} // namespace TransparencyCircle
