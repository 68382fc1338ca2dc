// The lives of world objects: registered as live when made, unregistered and unlinked when
// released, and land tiles made, placed and released as the terrain needs them (a tile a flush
// took out of the grid made again in place for the next square). The fuzz build does not trace
// the comparisons here: they test only the client's own bookkeeping (placed and releasing flags,
// list links), and every object a view builds passes through them.
#include "world/WorldObject.h"

#include "core/Memory.h"
#include "world/ObjectPools.h"
#include "world/SceneGridLocal.h"
#include "world/TerrainLocal.h"

#include <algorithm>

WorldObject::WorldObject() : m_validity(kValidityWord) { RegisterLiveObject(this); }

WorldObject::~WorldObject()
{
    if (m_placed)
        WorldObject::RemoveFromCellGrid();
    UnregisterLiveObject(this);
    m_validity = 0;
    m_screenRect = {};
    m_cellNext = m_cellPrev = nullptr;
}

void WorldObject::Release()
{
    if (BeginRelease())
        delete this;
}

// One placement for every class: the altitude key, the insertion rule, the container shift and
// the slices follow from the object's type tests (world/SceneGrid.cpp).
void WorldObject::PlaceInCellGrid() { scene::PlaceObject(this); }

void WorldObject::RemoveFromCellGrid() { scene::RemoveObject(this); }

// --- Land tiles ---------------------------------------------------------------------------

LandTile::LandTile(int32_t landGraphic, int32_t x, int32_t y, int32_t z) : m_landGraphic(landGraphic)
{
    m_land = true;
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
    m_z = static_cast<int16_t>(z);
}

void LandTile::Reuse(int32_t landGraphic, int32_t x, int32_t y, int32_t z)
{
    m_screenRect = {};
    m_cellNext = m_cellPrev = nullptr;
    m_placed = 0;
    m_columnKey = m_rowKey = m_altitudeKey = 0;
    m_overheadText = m_nameBar = nullptr;
    m_heldByWindow = false;
    m_landGraphic = landGraphic;
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
    m_z = static_cast<int16_t>(z);
}

void LandTile::PlaceInCellGrid() { scene::PlaceLand(this); }

void LandTile::Release()
{
    if (!BeginRelease())
        return;
    this->~LandTile();
    ReturnToPool(PoolKind::Land, this);
}

void StretchedLandTile::Release()
{
    if (!BeginRelease())
        return;
    this->~StretchedLandTile();
    ReturnToPool(PoolKind::StretchedLand, this);
}

namespace {

// The flushed tiles are taken from the back, in the order the flush found them: those a few
// places ahead are asked for now, so that a square's tiles, out of the cache since the flush
// (another input, another view), are fetched side by side rather than one wait a tile.
template <typename Tile>
[[gnu::always_inline]] inline void PrefetchFlushed(const std::vector<Tile*>& flushed)
{
    constexpr size_t kAhead = 8;
    if (flushed.size() > kAhead) {
        // A tile is larger than a cache line and lies across two or three.
        const char* tile = reinterpret_cast<const char*>(flushed[flushed.size() - 1 - kAhead]);
        for (size_t at = 0; at < sizeof(Tile); at += 64)
            __builtin_prefetch(tile + at, 1);
        __builtin_prefetch(tile + sizeof(Tile) - 1, 1);
    }
}

} // namespace

void terrain::PlaceLandTile(std::vector<LandTile*>& flushed, int32_t landGraphic, int32_t x, int32_t y, int32_t z)
{
    LandTile* tile = nullptr;
    if (flushed.empty()) {
        tile = AllocLandTile(landGraphic, x, y, z);
    } else {
        PrefetchFlushed(flushed);
        tile = flushed.back();
        flushed.pop_back();
        tile->Reuse(landGraphic, x, y, z);
    }
    scene::PlaceLand(tile);
}

void terrain::PlaceLandTiles(std::vector<LandTile*>& flushed, const int32_t* graphics, const int8_t (*corners)[4],
                             int32_t count, int32_t xFirst, int32_t y)
{
    LandTile* tiles[LandCells::kMax];
    for (int32_t at = 0; at < count; at += LandCells::kMax) {
        const int32_t n = std::min(count - at, LandCells::kMax);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t graphic = graphics[at + i] & 0x7FFF, x = xFirst + at + i, z = corners[at + i][0];
            if (flushed.empty()) {
                tiles[i] = AllocLandTile(graphic, x, y, z);
                continue;
            }
            PrefetchFlushed(flushed);
            tiles[i] = flushed.back();
            flushed.pop_back();
            tiles[i]->Reuse(graphic, x, y, z);
        }
        scene::PlaceFlatLand(tiles, n);
    }
}

void terrain::PlaceStretchedLandTile(std::vector<StretchedLandTile*>& flushed, int32_t landGraphic, int32_t x,
                                     int32_t y, int32_t z, const int8_t corners[4], const int8_t around[9][4])
{
    StretchedLandTile* tile = nullptr;
    if (flushed.empty()) {
        tile = AllocStretchedLandTile(landGraphic, x, y, z, corners);
    } else {
        PrefetchFlushed(flushed);
        tile = flushed.back();
        flushed.pop_back();
        tile->Reuse(landGraphic, x, y, z, corners);
    }
    tile->ComputeCornerDarkness(around);
    scene::PlaceLand(tile);
}
