// Facets, the view centre and its moves, the terrain rebuild and the object-grid flush.
#include "world/Terrain.h"

#include "core/Memory.h"
#include "core/Report.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "world/Effects.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/SceneGridLocal.h"
#include "world/TerrainLocal.h"
#include "world/UpdateRange.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

uint8_t CurrentFacet = 0;
int32_t MapWidth = 6144;
int32_t MapHeight = 4096;
int32_t WrapWidth = 5120;
int32_t WrapHeight = 4096;
int32_t MapBlocksX = 6144 / 8;
int32_t MapBlocksY = 4096 / 8;

int32_t MapCenterX = 0;
int32_t MapCenterY = 0;
int32_t MapCenterZ = 0;
int32_t CurrentMapIndex = -1;

namespace terrain {
StaticsWindow Window;
} // namespace terrain

namespace {

using terrain::kLandRadius;
using terrain::Window;

// Facets 0 and 1 share the map and statics files and differ only in their difference files.
constexpr FacetInfo kFacets[kFacetTableRows] = {
    {6144, 4096, 5120, 4096, 2, 1, 27, 18, 17, 0, true, "Aldmere"},
    {6144, 4096, 5120, 4096, 2, 1, 28, 20, 19, 0, false, "Brightmere"},
    {2304, 1600, 2304, 1600, 34, 33, 29, 22, 21, 32, false, "Cindervale"},
    {2560, 2048, 2560, 2048, 41, 40, 30, 24, 23, 39, false, "Duskhollow"},
    {1448, 1448, 1448, 1448, 46, 45, 31, 26, 25, 44, false, "Emberreach"},
    {0, 0, 0, 0, -1, -1, -1, -1, -1, -1, false, "Unknown"},
};

bool g_centerKnown = false;
bool g_criminalWarningEverywhere = false;

// The square the last build left whole: its centre and the grid's count of land changes then.
struct WholeSquare {
    bool known = false;
    int32_t x = 0;
    int32_t y = 0;
    uint64_t landChanges = 0;
};
WholeSquare g_wholeSquare;

void ApplyFacetSizes(int32_t index)
{
    const FacetInfo& facet = kFacets[index];
    MapWidth = facet.mapWidth;
    MapHeight = facet.mapHeight;
    WrapWidth = facet.wrapWidth;
    WrapHeight = facet.wrapHeight;
    MapBlocksX = MapWidth / 8;
    MapBlocksY = MapHeight / 8;
    SetSceneFacetSize(MapWidth, MapHeight, WrapWidth, WrapHeight);
}

bool PlayerRemoved() { return ThePlayer == nullptr || ThePlayer->m_removed != 0; }

// Puts the view centre in the middle of the game area.
void CentreViewOnMapCenter()
{
    ViewOffset.x = (MapCenterX - MapCenterY + GetSceneFacetWidth()) * 22 - GetGameAreaHalfWidth();
    ViewOffset.y = (MapCenterX + MapCenterY) * 22 - MapCenterZ * 4 - GetGameAreaHalfHeight();
}

// Switches the z-cut on while the view sinks below the land of its own cell.
void UpdateZCut()
{
    int32_t landZ = 0;
    for (WorldObject* o = GetCellHead(CellIndexOf(MapCenterX, MapCenterY)); o; o = o->m_cellNext)
        if (o->IsLand()) {
            landZ = o->m_z;
            break;
        }
    int32_t limit = MapCenterZ + 16;
    if (limit < landZ) {
        if (!ZCutActive) {
            ClearViewArea();
            ZCutActive = 1;
            ZCutLimit = limit;
            InvalidateWholeView();
        } else if (limit != ZCutLimit) {
            ZCutLimit = limit;
            InvalidateWholeView();
        }
    } else if (ZCutActive) {
        ZCutActive = 0;
        InvalidateWholeView();
    }
}

} // namespace

// --- Facets ---------------------------------------------------------------------------------

bool IsValidFacetIndex(int32_t index) { return index >= 0 && index < kFacetTableRows - 1; }

const FacetInfo& GetFacetInfo(int32_t index) { return kFacets[IsValidFacetIndex(index) ? index : kUnknownFacet]; }

const char* GetFacetName(int32_t index) { return GetFacetInfo(index).name; }

int32_t FacetIndexFromText(std::string_view text)
{
    for (int32_t index = 0; index < kUnknownFacet; ++index)
        if (text.find(kFacets[index].name) != std::string_view::npos)
            return index;
    return kUnknownFacet;
}

int32_t FacetIndexFromText(std::u16string_view text)
{
    // The names are ASCII: a UTF-16 character outside it can never be part of one.
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
    return FacetIndexFromText(std::string_view(narrow));
}

void SetFacet(int32_t index)
{
    if (!IsValidFacetIndex(index)) {
        ReportError("SetFacet: unknown facet %d ignored.\n", index);
        return;
    }
    if (index == CurrentFacet)
        return;
    CurrentFacet = static_cast<uint8_t>(index);
    ApplyFacetSizes(index);
    terrain::ForgetStaticsWindow();
    terrain::ResetMapBlockChecks();
    FlushCellGrid();
    ResetWalkQueue();
    FlushObjectGrid();
}

void SetCriminalWarningEverywhere(bool everywhere) { g_criminalWarningEverywhere = everywhere; }

bool IsCriminalWarningFacet() { return g_criminalWarningEverywhere || GetFacetInfo(CurrentFacet).criminalWarning; }

// --- The view centre ------------------------------------------------------------------------

bool IsMapCenterKnown() { return g_centerKnown; }

void ResetView()
{
    MapCenterX = MapCenterY = MapCenterZ = 0;
    CurrentMapIndex = -1;
    g_centerKnown = false;
    ApplyFacetSizes(CurrentFacet);
    terrain::ForgetStaticsWindow();
}

void ResetTerrainCache()
{
    terrain::ForgetStaticsWindow();
    CurrentMapIndex = -1;
    g_centerKnown = false;
    FlushCellGrid();
}

void SetMapPosition(int32_t x, int32_t y, int32_t z, int32_t mapIndex)
{
    InvalidateWholeView();
    if (x != -1) {
        MapCenterX = x;
        MapCenterY = y;
        MapCenterZ = z;
        g_centerKnown = true;
        CentreViewOnMapCenter();
    }
    CurrentMapIndex = mapIndex;
    if (x != -1 && !PlayerRemoved()) {
        RebuildTerrain();
        // Effects are anchored to the old view: their screen points, their companions' tiles
        // and the chains waiting on them would all go on in the wrong place.
        DeleteAllEffects();
    }
}

void MoveView(int32_t dx, int32_t dy, int32_t z)
{
    int32_t x = MapCenterX + dx, y = MapCenterY + dy;
    // Inside the wrap area a step across the seam comes back on the other side; the objects
    // already placed move along so that the view sees no seam.
    if (MapCenterX < WrapWidth) {
        if (x >= WrapWidth) {
            x -= WrapWidth;
            MapCenterX = x;
            ShiftWorldObjects(-WrapWidth, 0);
        } else if (x < 0) {
            x += WrapWidth;
            MapCenterX = x;
            ShiftWorldObjects(WrapWidth, 0);
        }
        if (y >= WrapHeight) {
            y -= WrapHeight;
            MapCenterY = y;
            ShiftWorldObjects(0, -WrapHeight);
        } else if (y < 0) {
            y += WrapHeight;
            MapCenterY = y;
            ShiftWorldObjects(0, WrapHeight);
        }
    }
    MapCenterX = x;
    MapCenterY = y;
    MapCenterZ = z;
    g_centerKnown = true;
    if (!PlayerRemoved()) {
        RebuildTerrain();
        UpdateRangeEdgeOnMove();
    }
}

void RebuildTerrain()
{
    {
        // The tiles of the cells the window leaves are placed again in the cells it enters.
        const terrain::ReusedLandScope reused;
        // After a whole flush, or on a grid whose land was all released, no cell holds land to
        // look for.
        const bool flushed = MoveCellWindow() || !scene::AnyLandPlaced();
        LoadStaticsWindow();
        bool wrapped = MapCenterX < WrapWidth;
        // No tile taken out or moved since the last build left its square whole: the cells the
        // two squares share hold their land still, and only the others are looked at (a view
        // told its own place again looks at none, a step at one row or column).
        const WholeSquare& last = g_wholeSquare;
        const bool kept = !flushed && last.known && last.landChanges == scene::LandChanges();
        const terrain::AltitudeMemoScope memo;
        auto makeRow = [wrapped](int32_t y, int32_t xFirst, int32_t xLast) {
            if (wrapped)
                terrain::CreateLandRowWrapped(y, xFirst, xLast);
            else
                terrain::CreateLandRowUnwrapped(y, xFirst, xLast);
        };
        // A whole square on a view that waits for its redraw: most of it waits until looked at.
        const bool deferred =
            flushed && scene::DeferSquareLand(MapCenterX - kLandRadius, MapCenterY - kLandRadius, wrapped);
        for (int32_t y = MapCenterY - kLandRadius; !deferred && y <= MapCenterY + kLandRadius; ++y) {
            // A whole row to make: its map cells are read along it.
            if (flushed) {
                makeRow(y, MapCenterX - kLandRadius, MapCenterX + kLandRadius);
                continue;
            }
            // The cells without their land, a run of the row at a time.
            const bool rowKept = kept && std::abs(y - last.y) <= kLandRadius;
            auto missing = [&](int32_t x) {
                return !(rowKept && std::abs(x - last.x) <= kLandRadius) && !scene::HasLandAt(x, y);
            };
            for (int32_t x = MapCenterX - kLandRadius; x <= MapCenterX + kLandRadius;) {
                int32_t end = x;
                while (end <= MapCenterX + kLandRadius && missing(end))
                    ++end;
                if (end > x)
                    makeRow(y, x, end - 1);
                x = end + 1;
            }
        }
        g_wholeSquare = {true, MapCenterX, MapCenterY, scene::LandChanges()};
    }
    worldobservers::MapLookChanged();
    UpdateZCut();
}

void MakeWaitingLand() { scene::MakePendingLand(); }

void ShiftWorldObjects(int32_t dx, int32_t dy)
{
    InvalidateWholeView();
    // A move by whole grid sides (the seams of the facets whose wrap sizes are multiples of 64)
    // leaves every object in its cell: land, which nothing else moves with, keeps its place in
    // the cell and only takes its new keys, instead of being unlinked and linked again. A slice
    // keeps its place before the land of its cell too, where its owner's placement puts it.
    const bool sameCells = dx % kCellGridSide == 0 && dy % kCellGridSide == 0;
    // Every cell is walked: the land waiting is made first, a run of a row at a time.
    scene::MakePendingLand();
    // A snapshot first: placing an object again may link it into a cell the walk has yet to
    // visit, and it must move once. Slices are left out; their owner cuts them anew.
    std::vector<WorldObject*> objects;
    for (int32_t cell = 0; cell < kCellCount; ++cell)
        for (WorldObject* o = GetCellHead(cell); o; o = static_cast<CellEntry*>(o)->m_cellNext) {
            if (sameCells && static_cast<CellEntry*>(o)->m_land)
                scene::ShiftPlacedLand(o, dx, dy);
            else if (!o->IsSpriteSlice())
                objects.push_back(o);
        }
    // Placed objects held out of the grid (bare foliage in winter) keep their place in the world.
    for (StaticObject* s = PlacedObjectList.head; s; s = s->m_placedNext)
        if (!s->m_placed)
            objects.push_back(s);
    terrain::ShiftStaticsWindow(dx, dy);
    for (WorldObject* o : objects) {
        if (!IsValidObject(o))
            continue;
        bool placed = o->m_placed != 0;
        if (placed)
            o->RemoveFromCellGrid();
        o->m_x = static_cast<int16_t>(o->m_x + dx);
        o->m_y = static_cast<int16_t>(o->m_y + dy);
        if (placed)
            o->PlaceInCellGrid();
    }
    // The cell window moves along when the land moved with the world is what a build at its new
    // place makes: when every column and row of the window reads the same map cell from either
    // side of the seam (a coordinate is brought back by one wrap size only). Then the build after
    // the step adds the cells it enters instead of starting over, which a view beyond the wrap
    // area (a position the server gave there) did at every step across. A view further out than
    // one wrap size read no map cell before the step and does after it: its window stays, and the
    // build starts over.
    int32_t cornerX = 0, cornerY = 0;
    GetCellWindowCorner(cornerX, cornerY);
    auto readsSameMapCells = [](int32_t first, int32_t d, int32_t size) {
        if (d == 0)
            return true;
        for (int32_t t = first; t < first + kCellGridSide; ++t)
            if (terrain::WrapOnce(t, size) != terrain::WrapOnce(t + d, size))
                return false;
        return true;
    };
    if (readsSameMapCells(cornerX, dx, WrapWidth) && readsSameMapCells(cornerY, dy, WrapHeight))
        ShiftCellWindow(dx, dy);
}

void FlushObjectGrid()
{
    GlobalLightLevel = 0;
    PersonalLightLevel = 0;
    if (ThePlayer) {
        ThePlayer->m_personalLight = 0;
        if (!ThePlayer->m_removed)
            ThePlayer->RemoveFromWorld();
    }
    std::vector<StaticObject*> statics;
    for (StaticObject* s = PlacedObjectList.head; s; s = s->m_placedNext)
        if (s != ThePlayer && !s->IsItem() && !s->IsMultiComponent())
            statics.push_back(s);
    for (StaticObject* s : statics)
        if (IsValidObject(s))
            s->Release();
    terrain::ForgetStaticsWindow();
    CurrentMapIndex = -1;
    scene::ReleaseAllLand();
    ResetWalkQueue();
}

void UpdatePlayerView()
{
    if (!g_centerKnown)
        return;
    CentreViewOnMapCenter();
    InvalidateWholeView();
}
