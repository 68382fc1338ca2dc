#include "world/SceneGrid.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "world/Light.h"
#include "world/TransparencyCircle.h"
#include "world/BodyTables.h"
#include "world/Mobile.h"
#include "world/SceneGridLocal.h"
#include "world/SpriteSlice.h"
#include "world/Terrain.h"
#include "world/TerrainLocal.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/ViewLocal.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

int32_t CeilingZ = kNoCeiling;
int32_t ZCutActive = 0;
int32_t ZCutLimit = 0;
bool ShowInvisibleGraphics = false;

namespace scene {
FacetSize Facet;
bool ReevaluatingFoliage = false;
} // namespace scene

namespace {

using scene::Facet;

WorldObject* g_cells[kCellCount] = {};
// The cells that may hold objects, a bit each: set whenever an object becomes a cell's head (the
// only way into an empty cell), cleared by the whole-grid flush once it left a cell empty. Every
// cell holding anything has its bit, so the flush walks only those instead of all 4,096 heads,
// most of them empty.
uint64_t g_usedCells[kCellCount / 64] = {};
// Land tiles placed and not yet taken out: a terrain build on a grid holding none looks for none.
// Counted by the placement and removal of each tile rather than reset with the grid's heads, so
// that a tile the heads forgot still counts until it is taken out (a count too high costs a look).
int32_t g_placedLand = 0;
// Counts every land tile taken out of the grid or moved in it: a build that finds the count as
// the last build of the square left it knows that square's tiles are all still in place.
uint64_t g_landChanges = 0;
constexpr WorldRect kNoBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
struct CellBounds {
    WorldRect of[kCellCount];
    constexpr CellBounds() : of{}
    {
        for (WorldRect& b : of)
            b = kNoBounds;
    }
};
CellBounds g_cellBounds;

// The land of a whole square built while the view refused every rectangle (a view set down
// somewhere new: most inputs and many packets move it again, or flush the grid, before more than a
// few of its cells are looked at) waits in the cells that held nothing then, a bit each, to be
// made when its cell is first used. Every way to a cell's list or bounds makes it first, so a
// cell is never seen without its land, and a cell with its bit holds nothing. A tile made late is
// made as the build would have made it: from the square's place and season, with no rectangle
// invalidated (the view refused them at the build). Not counted in g_placedLand.
struct PendingLand {
    uint64_t cells[kCellCount / 64] = {};
    int32_t count = 0;
    int32_t xFirst = 0, yFirst = 0; // the square's first column and row
    bool wrapped = false;
    int32_t season = 0;
};
PendingLand g_pending;
// While pending land is made: its tiles invalidate nothing.
bool g_makingPending = false;
// Off: every build makes all its land at once.
bool g_landMayWait = true;

[[gnu::always_inline]] inline bool IsPending(int32_t cell)
{
    return ((g_pending.cells[cell >> 6] >> (cell & 63)) & 1) != 0;
}

// The place of the square whose land a cell waits for.
void PendingPlaceOf(int32_t cell, int32_t& x, int32_t& y)
{
    x = g_pending.xFirst + (((cell & 63) - g_pending.xFirst) & 63);
    y = g_pending.yFirst + (((cell >> 6) - g_pending.yFirst) & 63);
}

// Makes the waiting land of the cells of row y from x to last (bits already cleared), as the build
// made its rows, in the square's season.
void MakeLandRun(int32_t y, int32_t x, int32_t last)
{
    const int32_t season = CurrentSeason;
    const bool seasonChanged = season != g_pending.season;
    if (seasonChanged) {
        CurrentSeason = g_pending.season;
        terrain::ForgetLandTextures();
    }
    const bool making = g_makingPending;
    g_makingPending = true;
    if (g_pending.wrapped)
        terrain::CreateLandRowWrapped(y, x, last);
    else
        terrain::CreateLandRowUnwrapped(y, x, last);
    g_makingPending = making;
    if (seasonChanged) {
        CurrentSeason = season;
        terrain::ForgetLandTextures();
    }
}

[[gnu::noinline]] void MakePendingLand(int32_t cell)
{
    g_pending.cells[cell >> 6] &= ~(uint64_t{1} << (cell & 63));
    --g_pending.count;
    int32_t x = 0, y = 0;
    PendingPlaceOf(cell, x, y);
    MakeLandRun(y, x, x);
}

// Before a cell's list or bounds are used.
[[gnu::always_inline]] inline void EnsureLand(int32_t cell)
{
    if (g_pending.count != 0 && IsPending(cell))
        MakePendingLand(cell);
}

// Before the whole grid is walked: the square's rows, each run of waiting cells at once.
void MakeAllPendingLand()
{
    if (g_pending.count == 0)
        return;
    const int32_t side = 2 * terrain::kLandRadius + 1;
    for (int32_t y = g_pending.yFirst; y < g_pending.yFirst + side; ++y)
        for (int32_t x = g_pending.xFirst; x < g_pending.xFirst + side;) {
            if (!IsPending(CellIndexOf(x, y))) {
                ++x;
                continue;
            }
            int32_t last = x;
            for (; last < g_pending.xFirst + side && IsPending(CellIndexOf(last, y)); ++last) {
                const int32_t cell = CellIndexOf(last, y);
                g_pending.cells[cell >> 6] &= ~(uint64_t{1} << (cell & 63));
                --g_pending.count;
            }
            MakeLandRun(y, x, last - 1);
            x = last;
        }
}

// The waiting land of a cell flushed or released: as a tile taken out, a change of the land.
void DropPendingLand(int32_t cell)
{
    g_pending.cells[cell >> 6] &= ~(uint64_t{1} << (cell & 63));
    --g_pending.count;
    ++g_landChanges;
}

void DropAllPendingLand()
{
    if (g_pending.count == 0)
        return;
    std::fill_n(g_pending.cells, kCellCount / 64, 0);
    g_landChanges += static_cast<uint64_t>(g_pending.count);
    g_pending.count = 0;
}

[[gnu::always_inline]] inline void GrowCellBounds(int32_t cell, const WorldRect& r)
{
    scene::GrowToCover(g_cellBounds.of[cell], r);
}

int32_t g_drawOrder[kDrawOrderLength] = {};
int32_t g_drawOrderCount = 0;
int32_t g_cornerX = -128, g_cornerY = -128;
int32_t g_offsetX = 0, g_offsetY = 0;
// DrawOrderCells' list and the offsets it was made for (-1: none yet, or the order changed).
int32_t g_drawOrderCells[kDrawOrderLength] = {};
int32_t g_cellsOffsetX = -1, g_cellsOffsetY = -1;

// Slices a tall image may need at most: 32 bands of 44 rows are more than any view is high, so
// a damaged rectangle cannot make the placement loop for long.
constexpr int32_t kMaxSlices = 32;

bool IsMountSliceItem(int32_t graphic)
{
    return graphic == 16020 || graphic == 16024 || graphic == 16061 || graphic == 16062;
}

bool BodyDrawnInSlices(int32_t body)
{
    int32_t type = MobTypesTable::GetType(body);
    return body < 400 || type == kMobAnimal || type == kMobMonster || (MobTypesTable::GetFlags(body) & 0x2000) != 0;
}

// The kinds PlaceObject tells apart, asked once for each placement.
struct Kind {
    bool mobile;
    bool corpse;
    bool staticBased;
};

// The key of an object that is no land, of the kind given.
int32_t StandingAltitudeKey(const WorldObject* object, const Kind& kind)
{
    if (kind.corpse)
        return object->m_z + 1;
    if (kind.mobile)
        return object->m_z + (static_cast<const Mobile*>(object)->GetHeight() > 0 ? 1 : 0);
    if (kind.staticBased) {
        // Its flags and height, as GetTileFlags and GetHeight give them for what is neither
        // mobile nor corpse, from one look at its tile record.
        auto* s = static_cast<const StaticObject*>(object);
        const TiledataItemRecord& tile = GetItemTiledata(s->TileIndex());
        return s->m_z - ((tile.flags & 0x1) ? 1 : 0) + (tile.height > 0 ? 1 : 0);
    }
    return object->m_z;
}

// The cell the object is (or would be) linked into: step adjustment of walking mobiles, then
// the container shift that moves wide images later within their draw row. Inlined into the
// placement and the removal of every object.
[[gnu::always_inline]] inline void PlacementCellOf(const WorldObject* object, bool mobile, int32_t& x, int32_t& y)
{
    x = object->m_x;
    y = object->m_y;
    if (mobile) {
        auto* mobile = static_cast<const Mobile*>(object);
        int32_t direction = mobile->m_direction & 7;
        if (object->IsPlayer()) {
            if (mobile->m_stepFramesLeft != 0) {
                if (direction == 1 || direction == 2)
                    x += 1;
                else if (direction == 3)
                    x += 1, y += 1;
                else if (direction == 4 || direction == 5)
                    y += 1;
            }
        } else if (mobile->m_stepOffsetX != 0 || mobile->m_stepOffsetY != 0) {
            if (direction == 0 || direction == 1)
                y += 1;
            else if (direction == 5 || direction == 6)
                x += 1;
            else if (direction == 7)
                x += 1, y += 1;
        }
    }
    // A mobile is a container.
    if (mobile || object->IsContainer()) {
        int32_t shift = static_cast<const ContainerItem*>(object)->m_overhangCells;
        x += shift;
        y -= shift;
    }
}

// The grid's links, place and keys of an object, read as plain data.
CellEntry* Entry(WorldObject* object) { return object; }

void LinkAfter(WorldObject* object, WorldObject* predecessor, int32_t cell)
{
    CellEntry* e = Entry(object);
    e->m_inLayer = view::IsLayerKind(object);
    if (e->m_inLayer)
        view::NoteLayerChange();
    else
        view::NoteMovingLinked(cell);
    if (predecessor) {
        CellEntry* p = Entry(predecessor);
        e->m_cellPrev = predecessor;
        e->m_cellNext = p->m_cellNext;
        if (p->m_cellNext)
            Entry(p->m_cellNext)->m_cellPrev = object;
        p->m_cellNext = object;
    } else {
        e->m_cellPrev = nullptr;
        e->m_cellNext = g_cells[cell];
        if (g_cells[cell])
            Entry(g_cells[cell])->m_cellPrev = object;
        g_cells[cell] = object;
        g_usedCells[cell >> 6] |= uint64_t{1} << (cell & 63);
    }
}

// Corpses and mobiles: after the last entry whose key is not greater.
void InsertSimple(WorldObject* object, int32_t cell)
{
    EnsureLand(cell);
    WorldObject* predecessor = nullptr;
    for (WorldObject* r = g_cells[cell]; r && r->m_altitudeKey <= object->m_altitudeKey; r = r->m_cellNext)
        predecessor = r;
    LinkAfter(object, predecessor, cell);
}

// InsertFull for an object that is neither land nor a slice.
void InsertStanding(WorldObject* object, int32_t cell, bool staticBased)
{
    const bool flat = staticBased && static_cast<const StaticObject*>(object)->IsMultiComponent() &&
                      static_cast<const StaticObject*>(object)->GetHeight() <= 1;
    const int32_t key = object->m_altitudeKey;
    EnsureLand(cell);
    WorldObject* predecessor = nullptr;
    for (WorldObject* r = g_cells[cell]; r; r = r->m_cellNext) {
        if (flat && r->m_altitudeKey == key)
            continue;
        if (r->m_altitudeKey > key)
            break;
        predecessor = r;
    }
    LinkAfter(object, predecessor, cell);
}

void InsertFull(WorldObject* object, int32_t cell)
{
    EnsureLand(cell);
    WorldObject* predecessor = nullptr;
    if (object->IsSpriteSlice()) {
        // A slice sorts as the land of its cell: drawn before everything standing there.
        for (WorldObject* r = g_cells[cell]; r; r = r->m_cellNext) {
            if (r->IsLand()) {
                object->m_altitudeKey = r->m_altitudeKey;
                LinkAfter(object, r->m_cellPrev, cell);
                return;
            }
            predecessor = r;
        }
        LinkAfter(object, predecessor, cell);
        return;
    }
    bool flat = false;
    if (object->IsStaticBased()) {
        auto* s = static_cast<const StaticObject*>(object);
        flat = s->IsMultiComponent() && s->GetHeight() <= 1;
    }
    bool land = object->IsLand();
    int32_t key = object->m_altitudeKey;
    for (WorldObject* r = g_cells[cell]; r; r = r->m_cellNext) {
        if (flat && r->m_altitudeKey == key)
            continue;
        if (r->m_altitudeKey > key)
            break;
        if (r->m_altitudeKey == key && land && !r->IsLand())
            break;
        predecessor = r;
    }
    LinkAfter(object, predecessor, cell);
}

void Unlink(WorldObject* object, int32_t expectedCell)
{
    CellEntry* e = Entry(object);
    // Read as data: a tile taken out by its destructor no longer answers IsLand.
    if (e->m_land)
        ++g_landChanges;
    if (e->m_inLayer)
        view::NoteLayerChange();
    if (e->m_cellNext)
        Entry(e->m_cellNext)->m_cellPrev = e->m_cellPrev;
    if (e->m_cellPrev) {
        Entry(e->m_cellPrev)->m_cellNext = e->m_cellNext;
    } else if (expectedCell >= 0 && g_cells[expectedCell] == object) {
        g_cells[expectedCell] = e->m_cellNext;
    } else {
        // The object's cell moved since it was linked (a step, a new overhang): find its head.
        for (WorldObject*& head : g_cells)
            if (head == object)
                head = e->m_cellNext;
    }
    e->m_cellNext = e->m_cellPrev = nullptr;
}

void InvalidateUnlessCulled(const WorldObject* object)
{
    // Refused while the whole view waits for its redraw (a view built or shifted, every object
    // placed anew): the roof, foliage and house tests of culling would be worked out for nothing.
    // Land made late was built while the view refused it.
    if (!g_makingPending && !IsViewInvalidationRefused() && !object->IsCulled())
        InvalidateObjectRect(object);
}

void CreateSlice(ContainerItem* owner, int32_t cellX, int32_t cellY, int32_t top, int32_t bottom)
{
    auto* slice = new SpriteSlice(cellX, cellY, top, bottom, owner);
    scene::PlaceSlice(slice);
}

// The owner is a corpse or (mobile) a mobile, as its placement found.
void CreateSlices(ContainerItem* owner, bool mobile, int32_t cellX, int32_t cellY)
{
    int32_t ground = (owner->m_x + owner->m_y) * 22 - owner->m_z * 4 + 20;
    int32_t bottom = owner->m_screenRect.bottom;
    bool sliced = !mobile;
    if (mobile) {
        auto* mobile = static_cast<Mobile*>(owner);
        sliced = BodyDrawnInSlices(mobile->m_graphic);
        if (Item* mount = mobile->GetLayerItem(25)) {
            if (BodyDrawnInSlices(MountItemToBody(mount->m_graphic)))
                sliced = true;
            if (IsMountSliceItem(mount->m_graphic))
                CreateSlice(owner, cellX + 1, cellY + 1, ground - 22, std::min(bottom, ground + 22));
        }
    }
    if (!sliced)
        return;
    for (int32_t k = 1; k <= kMaxSlices; ++k) {
        int32_t top = ground + 44 * (k - 1);
        if (top >= bottom)
            break;
        CreateSlice(owner, cellX + k, cellY + k, top, std::min(bottom, top + 44));
    }
}

} // namespace

bool scene::DrawnInSlices(const ContainerItem* owner)
{
    if (owner->IsCorpse())
        return true;
    if (!owner->IsMobile())
        return false;
    auto* mobile = static_cast<const Mobile*>(owner);
    if (BodyDrawnInSlices(mobile->m_graphic))
        return true;
    const Item* mount = mobile->GetLayerItem(25);
    return mount != nullptr && BodyDrawnInSlices(MountItemToBody(mount->m_graphic));
}

// --- Placement ----------------------------------------------------------------------------

void scene::PlaceObject(WorldObject* object)
{
    if (object->m_placed)
        object->RemoveFromCellGrid();
    if (object->IsLand()) {
        scene::PlaceLand(static_cast<LandTile*>(object));
        return;
    }
    if (object->IsSpriteSlice()) {
        PlaceSlice(static_cast<SpriteSlice*>(object));
        return;
    }
    const Kind kind{object->IsMobile(), object->IsCorpse(), object->IsStaticBased()};
    if (kind.staticBased && !kind.mobile && !kind.corpse && static_cast<StaticObject*>(object)->m_placeable == 0)
        return;

    object->m_columnKey = object->m_x - object->m_y + Facet.mapWidth;
    object->m_rowKey = object->m_x + object->m_y;
    object->m_altitudeKey = StandingAltitudeKey(object, kind);

    bool tall = kind.mobile || kind.corpse;
    if (tall) {
        // Their overhang comes from the rectangle, so it is computed before the cell is chosen.
        object->m_placed = 1;
        object->ComputeScreenRect();
    }
    int32_t x, y;
    PlacementCellOf(object, kind.mobile, x, y);
    int32_t cell = CellIndexOf(x, y);
    if (tall) {
        InsertSimple(object, cell);
    } else {
        InsertStanding(object, cell, kind.staticBased);
        object->m_placed = 1;
        object->ComputeScreenRect();
    }
    GrowCellBounds(cell, object->m_screenRect);
    InvalidateUnlessCulled(object);
    if (tall)
        CreateSlices(static_cast<ContainerItem*>(object), kind.mobile, x, y);
}

namespace {

// PlaceLand's work once the tile's key is known and before its rectangle is.
[[gnu::always_inline]] inline int32_t LinkLand(CellEntry* t, WorldObject* tile, int32_t key)
{
    t->m_altitudeKey = key;
    const int32_t cell = CellIndexOf(t->m_x, t->m_y);
    EnsureLand(cell);
    // InsertFull's rule for land: after every entry of a lower key and the land of its own.
    WorldObject* predecessor = nullptr;
    for (WorldObject* r = g_cells[cell]; r; r = Entry(r)->m_cellNext) {
        const CellEntry* e = Entry(r);
        if (e->m_altitudeKey > key || (e->m_altitudeKey == key && !e->m_land))
            break;
        predecessor = r;
    }
    LinkAfter(tile, predecessor, cell);
    ++g_placedLand;
    t->m_placed = 1;
    return cell;
}

} // namespace

void scene::PlaceLand(LandTile* tile)
{
    CellEntry* t = Entry(tile);
    if (t->m_placed)
        tile->RemoveFromCellGrid();
    t->m_columnKey = t->m_x - t->m_y + Facet.mapWidth;
    t->m_rowKey = t->m_x + t->m_y;
    // A flat tile, most of a square, is placed from its entry alone: every call on the tile has
    // its dynamic type checked in the sanitized builds, several times for each of over 1,300.
    const bool stretched = t->m_stretchedLand;
    const int32_t cell = LinkLand(t, tile, (stretched ? tile->GetTopZ() : t->m_z) - 1);
    if (stretched)
        tile->ComputeScreenRect();
    else
        t->m_screenRect = LandTile::FlatScreenRect(t->m_columnKey, t->m_rowKey, t->m_z);
    GrowCellBounds(cell, t->m_screenRect);
    InvalidateUnlessCulled(tile);
}

void scene::PlaceFlatLand(LandTile* const* tiles, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        LandTile* tile = tiles[i];
        CellEntry* t = Entry(tile);
        if (t->m_placed)
            tile->RemoveFromCellGrid();
        t->m_columnKey = t->m_x - t->m_y + Facet.mapWidth;
        t->m_rowKey = t->m_x + t->m_y;
        const int32_t cell = LinkLand(t, tile, t->m_z - 1);
        t->m_screenRect = LandTile::FlatScreenRect(t->m_columnKey, t->m_rowKey, t->m_z);
        GrowCellBounds(cell, t->m_screenRect);
        InvalidateUnlessCulled(tile);
    }
}

void scene::ShiftPlacedLand(CellEntry* tile, int32_t dx, int32_t dy)
{
    // Nothing to invalidate: the shift that moves the tile has invalidated the whole view. The
    // rectangle, 22 pixels a column and a row of keys, moves as the keys do.
    CellEntry* t = tile;
    ++g_landChanges;
    const int32_t x = t->m_x + dx, y = t->m_y + dy;
    const int32_t columnKey = x - y + Facet.mapWidth, rowKey = x + y;
    const int32_t right = (columnKey - t->m_columnKey) * 22, down = (rowKey - t->m_rowKey) * 22;
    t->m_x = static_cast<int16_t>(x);
    t->m_y = static_cast<int16_t>(y);
    t->m_columnKey = columnKey;
    t->m_rowKey = rowKey;
    WorldRect& r = t->m_screenRect;
    r = {r.left + right, r.top + down, r.right + right, r.bottom + down};
    GrowCellBounds(CellIndexOf(x, y), r);
}

void scene::ReleaseAllLand()
{
    // The whole grid at once: each cell's list is linked again over the entries that stay (most
    // cells hold their land alone) instead of unlinking tile after tile from lists about to lose
    // every tile, and whether the view takes rectangles is asked once. A land tile's release
    // takes nothing else with it and reads no neighbour, so the walk's next link stays good.
    const bool invalidate = !IsViewInvalidationRefused();
    // Waiting land is released unmade unless its rectangles would be invalidated.
    if (invalidate)
        MakeAllPendingLand();
    else
        DropAllPendingLand();
    for (int32_t cell = 0; cell < kCellCount; ++cell) {
        WorldObject* o = g_cells[cell];
        if (o == nullptr)
            continue;
        WorldObject* kept = nullptr;
        g_cells[cell] = nullptr;
        while (o) {
            CellEntry* e = Entry(o);
            WorldObject* next = e->m_cellNext;
            if (e->m_land) {
                if (invalidate && !o->IsCulled())
                    InvalidateObjectRect(o);
                e->m_cellNext = e->m_cellPrev = nullptr;
                e->m_placed = 0;
                --g_placedLand;
                ++g_landChanges;
                o->Release();
            } else {
                e->m_cellPrev = kept;
                if (kept)
                    Entry(kept)->m_cellNext = o;
                else
                    g_cells[cell] = o;
                kept = o;
            }
            o = next;
        }
        if (kept)
            Entry(kept)->m_cellNext = nullptr;
    }
}

void scene::PlaceSlice(SpriteSlice* slice)
{
    InsertFull(slice, CellIndexOf(slice->m_x, slice->m_y));
    GrowCellBounds(CellIndexOf(slice->m_x, slice->m_y), slice->m_screenRect);
    slice->m_placed = 1;
    InvalidateUnlessCulled(slice);
}

void scene::RemoveObject(WorldObject* object)
{
    // Land has no slices and is linked into its own cell.
    if (object->IsLand()) {
        if (!object->m_placed)
            return;
        InvalidateUnlessCulled(object);
        Unlink(object, CellIndexOf(object->m_x, object->m_y));
        --g_placedLand;
        object->m_placed = 0;
        return;
    }
    const bool mobile = object->IsMobile();
    if (mobile || object->IsCorpse()) {
        if (mobile && !object->m_placed)
            return;
        ReleaseSpriteSlices(static_cast<ContainerItem*>(object));
    }
    if (!object->m_placed)
        return;
    InvalidateUnlessCulled(object);
    int32_t x, y;
    PlacementCellOf(object, mobile, x, y);
    Unlink(object, CellIndexOf(x, y));
    object->m_placed = 0;
}

void ReleaseSpriteSlices(ContainerItem* owner)
{
    if (owner == nullptr)
        return;
    // Each slice takes itself off the owner's list as it goes.
    for (int32_t guard = 0; owner->m_spriteSlices && guard < 4 * kMaxSlices; ++guard)
        owner->m_spriteSlices->Release();
}

// --- The grid and its window ----------------------------------------------------------------

void BuildDrawOrder()
{
    g_drawOrderCount = 0;
    g_cellsOffsetX = g_cellsOffsetY = -1;
    for (int32_t diagonal = 0; diagonal <= 126; ++diagonal) {
        for (int32_t c = 0; c < kCellGridSide; ++c) {
            int32_t r = diagonal - c;
            if (r < 0 || r >= kCellGridSide)
                continue;
            if (std::abs(c - r) <= 29 && diagonal >= 31 && diagonal <= 97 && g_drawOrderCount < kDrawOrderLength)
                g_drawOrder[g_drawOrderCount++] = r * kCellGridSide + c;
        }
    }
}

void ClearCellGrid()
{
    for (WorldObject*& head : g_cells)
        head = nullptr;
    std::fill_n(g_usedCells, kCellCount / 64, 0);
    DropAllPendingLand();
    ++g_landChanges;
    std::fill_n(g_cellBounds.of, kCellCount, kNoBounds);
    g_offsetX = g_offsetY = 0;
    g_cornerX = g_cornerY = -128;
    view::ForgetCrowd();
}

void ResetSceneFlags()
{
    ZCutActive = 0;
    ZCutLimit = 0;
    CeilingZ = kNoCeiling;
    ShowInvisibleGraphics = false;
    scene::ReevaluatingFoliage = false;
}

void SetSceneFacetSize(int32_t mapWidth, int32_t mapHeight, int32_t wrapWidth, int32_t wrapHeight)
{
    Facet = {mapWidth, mapHeight, wrapWidth, wrapHeight};
}

int32_t GetSceneFacetWidth() { return Facet.mapWidth; }

bool scene::AnyLandPlaced() { return g_placedLand > 0 || g_pending.count > 0; }

uint64_t scene::LandChanges() { return g_landChanges; }

bool scene::HasLandAt(int32_t x, int32_t y)
{
    if (IsPending(CellIndexOf(x, y))) {
        int32_t px = 0, py = 0;
        PendingPlaceOf(CellIndexOf(x, y), px, py);
        return px == x && py == y;
    }
    // The place first: an entry of another place (a cell holds every 64th) is passed at once.
    for (const CellEntry* e = Entry(g_cells[CellIndexOf(x, y)]); e; e = Entry(e->m_cellNext))
        if (e->m_x == x && e->m_y == y && e->m_land)
            return true;
    return false;
}

WorldObject* GetCellHead(int32_t cell)
{
    if (cell < 0 || cell >= kCellCount)
        return nullptr;
    EnsureLand(cell);
    return g_cells[cell];
}

WorldRect GetCellBounds(int32_t cell)
{
    if (cell < 0 || cell >= kCellCount)
        return kNoBounds;
    EnsureLand(cell);
    return g_cellBounds.of[cell];
}

WorldObject* const* CellHeads()
{
    MakeAllPendingLand();
    return g_cells;
}

WorldRect* CellBoundsTable()
{
    MakeAllPendingLand();
    return g_cellBounds.of;
}

bool scene::DeferSquareLand(int32_t xFirst, int32_t yFirst, bool wrapped)
{
    if (!g_landMayWait || g_pending.count != 0 || !IsViewInvalidationRefused() || terrain::MapBlockCheckOn())
        return false;
    g_pending.xFirst = xFirst;
    g_pending.yFirst = yFirst;
    g_pending.wrapped = wrapped;
    g_pending.season = CurrentSeason;
    const int32_t side = 2 * terrain::kLandRadius + 1;
    // A row of the grid is a word of cells: the square's columns in it, from its first one. A cell
    // without its bit in the used ones is empty; those with it are looked at.
    const uint64_t columns = std::rotl((uint64_t{1} << side) - 1, xFirst & 63);
    for (int32_t y = yFirst; y < yFirst + side; ++y) {
        const int32_t row = y & 63;
        uint64_t waiting = columns & ~g_usedCells[row];
        for (uint64_t used = columns & g_usedCells[row]; used != 0; used &= used - 1) {
            const int32_t bit = std::countr_zero(used);
            if (g_cells[row * kCellGridSide + bit] == nullptr)
                waiting |= uint64_t{1} << bit;
        }
        g_pending.cells[row] = waiting;
        g_pending.count += std::popcount(waiting);
    }
    // The cells holding objects are made now, a run of a row at a time, as the build made them.
    for (int32_t y = yFirst; y < yFirst + side; ++y)
        for (int32_t x = xFirst; x < xFirst + side;) {
            int32_t end = x;
            while (end < xFirst + side && !IsPending(CellIndexOf(end, y)))
                ++end;
            if (end > x)
                MakeLandRun(y, x, end - 1);
            x = end + 1;
        }
    return true;
}

void scene::MakePendingLand() { MakeAllPendingLand(); }

void scene::LetLandWait(bool wait)
{
    if (!wait)
        MakeAllPendingLand();
    g_landMayWait = wait;
}

int32_t DrawOrderOffset(int32_t i) { return i >= 0 && i < g_drawOrderCount ? g_drawOrder[i] : 0; }

int32_t DrawOrderCell(int32_t i)
{
    int32_t e = DrawOrderOffset(i);
    int32_t r = e / kCellGridSide, c = e % kCellGridSide;
    return ((g_offsetY + r) & 63) * kCellGridSide + ((g_offsetX + c) & 63);
}

const int32_t* DrawOrderCells()
{
    if (g_cellsOffsetX != g_offsetX || g_cellsOffsetY != g_offsetY) {
        for (int32_t i = 0; i < kDrawOrderLength; ++i)
            g_drawOrderCells[i] = DrawOrderCell(i);
        g_cellsOffsetX = g_offsetX;
        g_cellsOffsetY = g_offsetY;
    }
    return g_drawOrderCells;
}

namespace {

std::vector<LandTile*>* g_flushedPlainLand = nullptr;
std::vector<StretchedLandTile*>* g_flushedStretchedLand = nullptr;

// Takes a land tile out of the grid for a flush: released, or handed to the next build's lists.
// Inlined into the flush's walk, which takes a square's 1,369 tiles.
[[gnu::always_inline]] inline void TakeFlushedLand(WorldObject* entry)
{
    --g_placedLand;
    Entry(entry)->m_placed = 0;
    if (g_flushedPlainLand == nullptr)
        entry->Release();
    else if (Entry(entry)->m_stretchedLand)
        g_flushedStretchedLand->push_back(static_cast<StretchedLandTile*>(entry));
    else
        g_flushedPlainLand->push_back(static_cast<LandTile*>(entry));
}

// Most cells of a square hold their land tile alone: the cell is emptied without the walk, and
// true returned. (A head has no predecessor, and a lone one no successor: its links stay null.)
[[gnu::always_inline]] inline bool FlushLoneLandAt(int32_t cell)
{
    WorldObject* head = g_cells[cell];
    if (head == nullptr || !Entry(head)->m_land || Entry(head)->m_cellNext != nullptr)
        return false;
    g_cells[cell] = nullptr;
    ++g_landChanges;
    TakeFlushedLand(head);
    return true;
}

void FlushCellAt(int32_t cell)
{
    // A cell waiting for its land holds nothing else.
    if (IsPending(cell)) {
        DropPendingLand(cell);
        return;
    }
    if (FlushLoneLandAt(cell))
        return;
    bool placePlayer = false;
    WorldObject* entry = g_cells[cell];
    while (entry) {
        WorldObject* next = Entry(entry)->m_cellNext;
        if (Entry(entry)->m_land) {
            // Land takes nothing else with it: the walk goes on from the next entry.
            Unlink(entry, cell);
            TakeFlushedLand(entry);
            entry = next;
            continue;
        }
        if (!entry->IsItem()) {
            entry = next;
            continue;
        }
        Unlink(entry, cell);
        entry->m_placed = 0;
        if (entry->IsMobile() || entry->IsCorpse())
            ReleaseSpriteSlices(static_cast<ContainerItem*>(entry));
        if (entry == ThePlayer) {
            InvalidateWholeView();
            placePlayer = true;
        } else if (entry->ReleaseOnFlush()) {
            entry->Release();
            // A release may take other objects with it: start the walk over.
            next = g_cells[cell];
        }
        entry = next;
    }
    if (placePlayer && IsValidObject(ThePlayer))
        ThePlayer->PlaceInCellGrid();
}

} // namespace

void FlushCell(int32_t column, int32_t row) { FlushCellAt(CellIndexOf(column, row)); }

void SetFlushedLandLists(std::vector<LandTile*>* plain, std::vector<StretchedLandTile*>* stretched)
{
    const bool both = plain != nullptr && stretched != nullptr;
    g_flushedPlainLand = both ? plain : nullptr;
    g_flushedStretchedLand = both ? stretched : nullptr;
}

void FlushCellGrid()
{
    // Row by row, as the cells lie, through the cells that may hold objects; most of a grid outside
    // the view's square is empty. A flush may place an object again (the player) in a cell of the
    // same word: the word is read again after each cell, and the walk goes on past the cell it
    // left. The head of the next cell is fetched early: a square's tiles are mostly out of the
    // cache by the time it is flushed, and each cell's walk would wait on its own.
    DropAllPendingLand();
    for (int32_t word = 0; word < kCellCount / 64; ++word) {
        uint64_t after = ~uint64_t{0}; // the bits of the cells not yet walked in this word
        for (uint64_t bits = g_usedCells[word]; bits != 0; bits = g_usedCells[word] & after) {
            const int32_t bit = std::countr_zero(bits);
            const int32_t cell = word * 64 + bit;
            if (const uint64_t next = bits & (bits - 1); next != 0)
                if (WorldObject* head = g_cells[word * 64 + std::countr_zero(next)])
                    __builtin_prefetch(head, 1);
            if (g_cells[cell] != nullptr && !FlushLoneLandAt(cell))
                FlushCellAt(cell);
            if (g_cells[cell] == nullptr)
                g_usedCells[word] &= ~(uint64_t{1} << bit);
            after = bit == 63 ? 0 : ~uint64_t{0} << (bit + 1);
        }
    }
}

void GetCellWindowCorner(int32_t& x, int32_t& y)
{
    x = g_cornerX;
    y = g_cornerY;
}

void ShiftCellWindow(int32_t dx, int32_t dy)
{
    g_cornerX += dx;
    g_cornerY += dy;
    g_offsetX = g_cornerX & 63;
    g_offsetY = g_cornerY & 63;
}

bool MoveCellWindow()
{
    int32_t a = MapCenterX - 32, b = MapCenterY - 32;
    int32_t pa = g_cornerX, pb = g_cornerY;
    if (a == pa && b == pb)
        return false;
    // Across the wrap area's seam the corner jumps by the wrap size; seen from the ring of cells
    // that is a single step.
    int32_t ww = Facet.wrapWidth, wh = Facet.wrapHeight;
    if (pa + 32 < ww && ww > 64 && wh > 64) {
        if (pa >= ww - 64 && a < 0)
            pa -= ww;
        if (pa < 0 && a > ww - 64)
            pa += ww;
        if (pb >= wh - 64 && b < 0)
            pb -= wh;
        if (pb < 0 && b > wh - 64)
            pb += wh;
    }
    const bool whole = std::abs(a - pa) >= kCellGridSide || std::abs(b - pb) >= kCellGridSide;
    if (whole) {
        FlushCellGrid();
    } else {
        for (int32_t column = std::min(a, pa); column < std::max(a, pa); ++column)
            for (int32_t row = 0; row < kCellGridSide; ++row)
                FlushCell(column, row);
        for (int32_t row = std::min(b, pb); row < std::max(b, pb); ++row)
            for (int32_t column = 0; column < kCellGridSide; ++column)
                FlushCell(column, row);
    }
    g_cornerX = a;
    g_cornerY = b;
    g_offsetX = a & 63;
    g_offsetY = b & 63;
    return whole;
}

// --- Queries and invalidation -------------------------------------------------------------

WorldObject* TopObjectAtCell(int32_t x, int32_t y)
{
    WorldObject* tail = GetCellHead(CellIndexOf(x, y));
    if (!tail)
        return nullptr;
    while (tail->m_cellNext)
        tail = tail->m_cellNext;
    WorldObject* before = tail->m_cellPrev;
    if (before && before->IsStaticBased() && static_cast<StaticObject*>(before)->IsMultiComponent() &&
        (before->GetTileFlags() & 0x10000000) && (tail->GetTileFlags() & kTileSurface))
        return before;
    return tail;
}

bool RectsIntersect(const ScreenRect& a, const ScreenRect& b)
{
    return b.left < a.right && a.left < b.right && b.top < a.bottom && a.top < b.bottom;
}

void InvalidateObjectRect(const WorldObject* object)
{
    // Asked first: while the whole view waits for its redraw (a view rebuilt or shifted, every
    // object placed anew) the lookup of each object would be for nothing.
    if (object == nullptr || IsViewInvalidationRefused() || !IsValidObject(object) || !object->m_placed)
        return;
    // Land and statics are redrawn only when they change: the layer kept of them is stale.
    if (object->m_inLayer)
        view::NoteLayerChange();
    const WorldRect& r = object->m_screenRect;
    InvalidateRect({r.left - ViewOffset.x, r.top - ViewOffset.y, r.right - ViewOffset.x, r.bottom - ViewOffset.y});
}

void InvalidateEquipmentLights(const Mobile* mobile)
{
    if (mobile == nullptr || !IsValidObject(mobile) || !mobile->m_placed)
        return;
    for (int32_t layer = 0; layer < 26; ++layer) {
        const Item* item = mobile->m_layers[layer];
        if (item && (item->GetTileFlags() & kTileLightSource))
            InvalidateLightRect(item);
    }
    if (mobile->IsPlayer() && GetOption(BoolOpt::UseCircleTrans))
        InvalidateRect(GetTransparencyCircleRect());
}

int32_t InvalidateLandTilesOfGraphic(int32_t landGraphic)
{
    view::NoteLayerChange();
    MakeAllPendingLand();
    for (WorldObject* head : g_cells)
        for (WorldObject* o = head; o; o = o->m_cellNext)
            if (o->IsLand() &&
                (SeasonTranslate(static_cast<LandTile*>(o)->m_landGraphic) & 0x7FFF) == (landGraphic & 0x7FFF))
                InvalidateObjectRect(o);
    return 1;
}

int32_t ReinsertObjectsOfGraphic(int32_t graphic)
{
    std::vector<WorldObject*> matches;
    for (WorldObject* head : g_cells)
        for (WorldObject* o = head; o; o = o->m_cellNext)
            if (o->IsStaticBased() && !o->IsMobile() &&
                static_cast<StaticObject*>(o)->m_graphic + static_cast<StaticObject*>(o)->m_graphicOffset == graphic)
                matches.push_back(o);
    for (WorldObject* o : matches) {
        if (!IsValidObject(o))
            continue;
        o->RemoveFromCellGrid();
        o->PlaceInCellGrid();
    }
    return 1;
}

bool scene::LandBeforeAbove(const WorldObject* object, int32_t limit, bool orEqual)
{
    for (const WorldObject* r = object->m_cellPrev; r; r = r->m_cellPrev)
        if (r->IsLand() && (orEqual ? r->m_z >= limit : r->m_z > limit))
            return true;
    return false;
}
