/*
 * Works out distances and projected view points for world objects, and the shape of sloped land
 * tiles. Range tests funnel into the virtual IsInRange, so a class that overrides it changes them
 * all. For stretched land, SetCorners stores the four altitudes and derives the steepness, split
 * and darkness from them; the altitude queries then read that state, so corners must change
 * through it.
 */
#include "world/WorldObject.h"

#include "graphics/ArtImages.h"
#include "world/Mobile.h"
#include "world/Terrain.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

bool WorldObject::IsInRange(int32_t range, int32_t centerX, int32_t centerY) const
{
    // A square, not a circle: with range 2, an offset of (2, 2) is inside.
    return std::abs(m_x - centerX) <= range && std::abs(m_y - centerY) <= range;
}

bool WorldObject::IsInRangeOfCenter(int32_t range) const
{
    int32_t x = 0, y = 0;
    // With neither a map centre nor a player, the distance is measured from (0, 0).
    if (IsMapCenterKnown()) {
        x = MapCenterX;
        y = MapCenterY;
    } else if (ThePlayer) {
        x = ThePlayer->m_x;
        y = ThePlayer->m_y;
    }
    return IsInRange(range, x, y);
}

bool WorldObject::IsInUpdateRange() const
{
    return IsInRangeOfCenter(ThePlayer ? ThePlayer->GetUpdateRange() : kDefaultUpdateRange);
}

ArtRecord WorldObject::GetArtImage() const
{
    int32_t id = GetArtImageId();
    return id >= 0 ? ::GetArtImage(id) : ArtRecord{};
}

void WorldObject::GetScreenPoint(int32_t& x, int32_t& y) const
{
    // For (10, 4) at altitude 5 this gives x = 132 and y = 308 - 20 = 288.
    x = (m_x - m_y) * 22;
    y = (m_x + m_y) * 22 - m_z * 4;
}

// --- Land tiles ---------------------------------------------------------------------------

bool UseDiagonalSplit(const int8_t corners[4])
{
    // Splits along the diagonal whose ends differ less; a tie goes to corners 0 and 2.
    return std::abs(corners[1] - corners[3]) >= std::abs(corners[0] - corners[2]);
}

StretchedLandTile::StretchedLandTile(int32_t landGraphic, int32_t x, int32_t y, int32_t z, const int8_t corners[4])
    : LandTile(landGraphic, x, y, z)
{
    m_stretchedLand = true;
    SetCorners(corners);
}

void StretchedLandTile::Reuse(int32_t landGraphic, int32_t x, int32_t y, int32_t z, const int8_t corners[4])
{
    LandTile::Reuse(landGraphic, x, y, z);
    // Cleared before SetCorners, which computes the darkness anew.
    std::fill(std::begin(m_cornerScreenY), std::end(m_cornerScreenY), 0);
    std::fill(std::begin(m_cornerLight), std::end(m_cornerLight), uint8_t{0});
    for (auto& triangle : m_triangles)
        std::fill(std::begin(triangle), std::end(triangle), uint8_t{0});
    std::fill(std::begin(m_highestCorner), std::end(m_highestCorner), uint8_t{0});
    SetCorners(corners);
}

void StretchedLandTile::SetCorners(const int8_t corners[4])
{
    std::copy(corners, corners + 4, m_corners);
    m_steep = m_corners[2] - m_corners[0] >= 11 ? 1 : 0;
    m_splitAlong02 = UseDiagonalSplit(m_corners);
    int8_t cells[9][4];
    for (auto& cell : cells)
        std::copy(corners, corners + 4, cell);
    ComputeCornerDarkness(cells);
}

int32_t StretchedLandTile::GetTopZ() const
{
    // The shift rounds down, so a sum of -3 gives -2.
    return m_splitAlong02 ? (m_corners[0] + m_corners[2]) >> 1 : (m_corners[1] + m_corners[3]) >> 1;
}

int32_t StretchedLandTile::GetLowZ() const { return *std::min_element(m_corners, m_corners + 4); }

int32_t StretchedLandTile::GetEdgeZ(int32_t index) const
{
    // Odd indices are corners and even ones edge midpoints: 0 lies between corners 0 and 1, and 7
    // wraps to corner 0.
    index &= 7;
    int32_t a = index / 2;
    int32_t b = (a + 1) % 4;
    if (index % 2 == 1)
        return m_corners[b];
    return (m_corners[a] + m_corners[b]) >> 1;
}
