// What the scene leaves out: the roof cut over the player, the z-cut below the land, hidden
// graphics and the foliage that would hide the player.
#include "world/SceneGrid.h"

#include "world/Mobile.h"
#include "world/SceneGridLocal.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/HouseDesignState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kFlagNoRoofCut = 0x10; // a roof piece that stays when the roof is cut
constexpr uint32_t kFlagHidden = 0x10000;
constexpr uint32_t kFlagFoliage = 0x20000;
constexpr uint32_t kFlagRoof = 0x10000000;

// One byte a cell, cleared before each flood from UpdateCeilingZ; without it Flood would run back
// and forth between neighbours.
uint8_t g_visited[kCellCount];

// The foliage groups: pieces of one tree whose graphics differ by their distance in tiles.
constexpr int32_t kFoliageGroups[][2] = {{3397, 3404}, {3405, 3411}, {3420, 3426}, {3427, 3433}, {3443, 3449},
                                         {3450, 3455}, {3463, 3467}, {3468, 3472}, {4798, 4807}};

int32_t FoliageGroupOf(int32_t graphic)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kFoliageGroups)); ++i)
        if (graphic >= kFoliageGroups[i][0] && graphic <= kFoliageGroups[i][1])
            return i;
    return -1;
}

int32_t TileDistance(const WorldObject* a, const WorldObject* b)
{
    return std::max(std::abs(a->m_x - b->m_x), std::abs(a->m_y - b->m_y));
}

bool OverlapsPlayer(const WorldObject* object)
{
    return ThePlayer && RectsIntersect(scene::ToScreenRect(object->m_screenRect),
                                       scene::ToScreenRect(ThePlayer->m_screenRect));
}

// Needs ThePlayer set; StaticObject::IsCulled returns earlier when it is null. A graphic outside
// the groups is judged by its own overlap, a grouped one by another placed piece of its tree that
// covers the player.
bool FoliageHidesPlayer(const StaticObject* object)
{
    const PlayerMobile* player = ThePlayer;
    int32_t playerRow = player->m_x + player->m_y;
    int32_t row = object->m_x + object->m_y;
    int32_t group = FoliageGroupOf(object->m_graphic);
    if (group < 0)
        return OverlapsPlayer(object) && playerRow < row;
    for (const StaticObject* other = SeasonalList.head; other; other = other->m_seasonNext) {
        if (other == object || !other->m_placed || FoliageGroupOf(other->m_graphic) != group)
            continue;
        if (!OverlapsPlayer(other) || other->m_x + other->m_y != row || playerRow >= row)
            continue;
        // 3397 at (10, 20) and 3399 at (12, 18) share row 30, lie 2 tiles apart and differ by 2,
        // so they count as one tree.
        if (TileDistance(object, other) == std::abs(object->m_graphic - other->m_graphic))
            return true;
    }
    return false;
}

// A roof-like object at least 20 above the mobile in the cell (x, y).
bool CellCoversMobile(int32_t x, int32_t y, int32_t mobileZ)
{
    for (const WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext) {
        if (o->IsMobile() || o->IsLand() || o->IsSpriteSlice() || o->m_z < mobileZ + 20)
            continue;
        // A roof that is itself culled covers nobody, so a mobile under a cut roof stays in view.
        if ((o->GetTileFlags() & (kFlagRoof | kTileSurface)) && !o->IsCulled())
            return true;
    }
    return false;
}

bool IsRoofPieceAbove(const WorldObject* o, int32_t floorZ, int32_t ceiling)
{
    // Both bounds are exclusive. Callers pass their running ceiling, so each piece they accept
    // lowers it.
    return !o->IsLand() && !o->IsMobile() && !o->IsSpriteSlice() && o->m_z < ceiling && o->m_z > floorZ;
}

// Follows roof pieces through the four neighbouring cells and returns the lowest z met, or lowest
// unchanged. Each step is measured from the piece just left, not from the first: 40, 34 and 28
// connect, but a next piece at 21 is 7 lower and ends the path.
int32_t Flood(int32_t lowest, int32_t x, int32_t y, int32_t z)
{
    int32_t cell = CellIndexOf(x, y);
    if (g_visited[cell])
        return lowest;
    g_visited[cell] = 1;
    for (const WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext) {
        if (!o->IsStaticBased() || o->IsMobile() || !(o->GetTileFlags() & kFlagRoof) || std::abs(z - o->m_z) >= 7)
            continue;
        int32_t roofZ = o->m_z;
        int32_t m = std::min(lowest, roofZ);
        m = Flood(m, x - 1, y, roofZ);
        m = Flood(m, x + 1, y, roofZ);
        m = Flood(m, x, y - 1, roofZ);
        return Flood(m, x, y + 1, roofZ);
    }
    return lowest;
}

int32_t g_ceilingCopy = kNoCeiling;

} // namespace

bool LandTile::IsCulled() const { return !m_placed || (ZCutActive && m_z > ZCutLimit); }

bool StretchedLandTile::IsCulled() const
{
    if (!m_placed)
        return true;
    // Both corners must be above the limit; a tile with one of them at or below it stays.
    return ZCutActive && m_corners[m_highestCorner[0]] > ZCutLimit && m_corners[m_highestCorner[1]] > ZCutLimit;
}

bool Mobile::IsCulled() const
{
    if (!m_placed || m_z >= CeilingZ)
        return true;
    // A mobile goes with the land linked before it in its cell, once that land is above the limit.
    if (ZCutActive && scene::LandBeforeAbove(this, ZCutLimit, false))
        return true;
    return CellCoversMobile(m_x, m_y, m_z) && CellCoversMobile(m_x + 1, m_y + 1, m_z) &&
           CellCoversMobile(m_x + 1, m_y, m_z) && CellCoversMobile(m_x, m_y + 1, m_z) &&
           CellCoversMobile(m_x + 2, m_y + 2, m_z);
}

bool StaticObject::IsCulled() const
{
    if (!m_placed || ThePlayer == nullptr)
        return true;
    // Flat land exactly at the limit stays, but a static there is cut.
    if (ZCutActive && (m_z >= ZCutLimit || scene::LandBeforeAbove(this, ZCutLimit, true)))
        return true;
    if (m_z >= CeilingZ)
        return true;
    uint32_t flags = GetTileFlags();
    if (flags & kFlagRoof) {
        bool low = IsLowRoofTile(m_graphic);
        if (IsPlayerInDesignHouse()) {
            if (m_z >= CeilingZ - (low ? 6 : 3))
                return true;
        } else if (!(flags & kFlagNoRoofCut)) {
            // With CeilingZ at 50, a multi's low roof pieces go from z 44 and its others from 47.
            // A roof outside a multi goes at any height once there is a ceiling.
            if (IsMultiComponent() ? m_z >= CeilingZ - (low ? 6 : 3) : CeilingZ != kNoCeiling)
                return true;
        }
    }
    if ((flags & kFlagHidden) || IsHiddenByHouseDesign(*this))
        return true;
    if (!(flags & kFlagFoliage))
        return false;
    // The test can walk the whole seasonal list, so it runs only in UpdateCeilingZ's re-test;
    // other calls reuse the stored answer.
    if (scene::ReevaluatingFoliage)
        m_foliageCulled = FoliageHidesPlayer(this) ? 1 : 0;
    return m_foliageCulled != 0;
}

// Looks for the lowest piece more than 14 above the player: in the player's own cell anything but
// foliage, 0x4 pieces and roofs that are no surface, then in the cell at (+1, +1) only such roofs.
void UpdateCeilingZ()
{
    int32_t oldCeiling = CeilingZ, oldCopy = g_ceilingCopy;
    int32_t ceiling = kNoCeiling, copy = kNoCeiling;
    PlayerMobile* player = ThePlayer;
    if (player == nullptr)
        return;
    int32_t px = player->m_x, py = player->m_y, pz = player->m_z;
    if (player->m_placed) {
        for (const WorldObject* o = GetCellHead(CellIndexOf(px, py)); o; o = o->m_cellNext) {
            if (!IsRoofPieceAbove(o, pz + 14, ceiling))
                continue;
            uint32_t flags = o->GetTileFlags();
            if ((flags & (kFlagFoliage | 0x4)) == 0 && (!(flags & kFlagRoof) || (flags & kTileSurface)))
                ceiling = o->m_z;
        }
        copy = ceiling;
    }
    for (const WorldObject* o = GetCellHead(CellIndexOf(px + 1, py + 1)); o; o = o->m_cellNext) {
        if (!IsRoofPieceAbove(o, pz + 14, ceiling))
            continue;
        uint32_t flags = o->GetTileFlags();
        if ((flags & kFlagRoof) && !(flags & (kTileSurface | 0x4))) {
            ceiling = copy = o->m_z;
            std::memset(g_visited, 0, sizeof g_visited);
            // ceiling keeps the z of the piece found, while copy takes the lowest z of the roof
            // connected to it.
            copy = Flood(o->m_z, o->m_x, o->m_y, o->m_z);
        }
    }
    // The roof may now hide (or show) foliage differently: re-test it.
    CeilingZ = ceiling;
    scene::ReevaluatingFoliage = true;
    for (StaticObject* o = SeasonalList.head; o; o = o->m_seasonNext) {
        if (!o->m_placed)
            continue;
        uint8_t before = o->m_foliageCulled;
        // Called for its effect on m_foliageCulled; the result is not needed.
        o->IsCulled();
        if (o->m_foliageCulled != before)
            InvalidateObjectRect(o);
    }
    scene::ReevaluatingFoliage = false;
    // The floor of pz + 16 keeps the player below the ceiling: with pz 10 and a roof reaching down
    // to 8, CeilingZ becomes 26, where 8 would cull the player.
    CeilingZ = std::max(copy, pz + 16);
    g_ceilingCopy = copy;
    // The copy can change while pz + 16 holds CeilingZ still, so both are compared.
    if (CeilingZ != oldCeiling || g_ceilingCopy != oldCopy)
        InvalidateWholeView();
}
