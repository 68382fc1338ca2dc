// Questions about the terrain: surface altitude, slope, line of sight and tile distance.
#include "world/Terrain.h"

#include "world/SceneGrid.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <algorithm>
#include <cstdlib>

int32_t GetTopSurfaceZ(int32_t x, int32_t y)
{
    // The ground height is the mean of the corners at (x + 1, y) and (x, y + 1), rounded toward
    // zero: -3 and 0 give -1. With ZCutActive set the ground is left out and the search starts
    // from 0.
    int32_t top = ZCutActive ? 0 : (GetMapAltitude(x + 1, y) + GetMapAltitude(x, y + 1)) / 2;
    for (WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext) {
        if (o->m_x != x || o->m_y != y || !o->IsStaticBased() || o->IsCulled())
            continue;
        auto* s = static_cast<const StaticObject*>(o);
        top = std::max(top, s->m_z + GetItemTiledata(s->m_graphic + s->m_graphicOffset).height);
    }
    // Two corners at -127 with no static above them come out as 0, not as a real depth.
    return top == -127 ? 0 : top;
}

int32_t GetLandSlopeClass(int32_t x, int32_t y, int32_t threshold, int32_t* steepness)
{
    int32_t d = GetMapAltitude(x, y), e = GetMapAltitude(x + 1, y + 1);
    int32_t f = GetMapAltitude(x, y + 1), g = GetMapAltitude(x + 1, y);
    return LandSlopeClassOf(d, e, f, g, threshold, steepness);
}

bool HasLineOfSight(uint32_t fromXY, int32_t fromZ, uint32_t toXY, int32_t toZ, uint32_t flagMask)
{
    int32_t x0 = static_cast<int16_t>(fromXY & 0xFFFF), y0 = static_cast<int16_t>(fromXY >> 16);
    int32_t x1 = static_cast<int16_t>(toXY & 0xFFFF), y1 = static_cast<int16_t>(toXY >> 16);
    int32_t dx = x1 - x0, dy = y1 - y0;
    // Dividing by the longer axis keeps each step to at most one cell per axis. From (0, 0) to (4,
    // 2), n is 4 and stepY is 32768, so the cells tested are (1, 0), (2, 1) and (3, 1).
    int32_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0)
        return true;
    // 16.16 fixed point; the end points themselves are never tested.
    int64_t stepX = int64_t{dx} * 65536 / n, stepY = int64_t{dy} * 65536 / n;
    int64_t stepZ = int64_t{toZ - fromZ} * 65536 / n;
    int64_t px = int64_t{x0} * 65536, py = int64_t{y0} * 65536, pz = int64_t{fromZ} * 65536;
    for (int32_t i = 1; i < n; ++i) {
        px += stepX;
        py += stepY;
        pz += stepZ;
        StaticObject* blocker = FindStaticAt(PackXY(static_cast<int32_t>(px >> 16), static_cast<int32_t>(py >> 16)),
                                             static_cast<int32_t>(pz >> 16));
        if (blocker && (blocker->GetTileFlags() & flagMask))
            return false;
    }
    return true;
}

int32_t TileDistance(uint32_t a, uint32_t b)
{
    int32_t ax = static_cast<int16_t>(a & 0xFFFF), ay = static_cast<int16_t>(a >> 16);
    int32_t bx = static_cast<int16_t>(b & 0xFFFF), by = static_cast<int16_t>(b >> 16);
    // Only x decides which side of the wrap area a point is on.
    bool aWraps = ax < WrapWidth, bWraps = bx < WrapWidth;
    if (aWraps != bWraps)
        return kFarDistance;
    int32_t dx = std::abs(ax - bx), dy = std::abs(ay - by);
    if (aWraps) {
        // The way across the seam may be shorter: with WrapWidth 100, x 2 and x 98 differ by 96
        // directly but by 4 around.
        dx = std::min(dx, std::abs(WrapWidth - dx));
        dy = std::min(dy, std::abs(WrapHeight - dy));
    }
    return std::max(dx, dy);
}
