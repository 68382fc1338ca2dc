// What the scene's own files share: placement and removal behind WorldObject's cell-grid
// operations, the facet sizes and the roof cut's bookkeeping.
#pragma once

#include "world/SceneGrid.h"
#include "world/WorldObject.h"

#include <algorithm>

class SpriteSlice;

namespace scene {

// Grows b to cover r. A rectangle may be inverted: its span is the one between its edges. Pairwise
// rather than over a list of three, which was a call per side for every object placed in the
// instrumented builds; and inlined, which the instrumentation made it too large to be.
[[gnu::always_inline]] inline void GrowToCover(WorldRect& b, const WorldRect& r)
{
    const auto [left, right] = std::minmax(r.left, r.right);
    const auto [top, bottom] = std::minmax(r.top, r.bottom);
    b.left = std::min(b.left, left);
    b.right = std::max(b.right, right);
    b.top = std::min(b.top, top);
    b.bottom = std::max(b.bottom, bottom);
}

struct FacetSize {
    int32_t mapWidth = 6144;
    int32_t mapHeight = 4096;
    int32_t wrapWidth = 5120;
    int32_t wrapHeight = 4096;
};
extern FacetSize Facet;

// Set while the ceiling update re-tests foliage: foliage recomputes its stored culled state.
extern bool ReevaluatingFoliage;

void PlaceObject(WorldObject* object);
// PlaceObject for a land tile, without the tests of the kinds land is not: a view's square holds
// over 1,300 tiles, all made and placed again when the view jumps.
void PlaceLand(LandTile* tile);
// PlaceLand for each of count flat tiles (no stretched one), in their order: a square's row of
// them at a time, without a call for each.
void PlaceFlatLand(LandTile* const* tiles, int32_t count);
void RemoveObject(WorldObject* object);
// A placed land tile moved by whole grid sides (dx and dy multiples of 64) in the world: it keeps
// its cell and, its key being its altitude, its place in the cell; only its draw keys and screen
// rectangle follow. For a shift that has invalidated the whole view.
void ShiftPlacedLand(CellEntry* tile, int32_t dx, int32_t dy);
// Takes every land tile out of the grid and releases it; the other objects stay linked.
void ReleaseAllLand();
// Whether any land tile is linked into the grid.
bool AnyLandPlaced();
// How many times a land tile was taken out of the grid or moved in it so far: while it holds,
// every tile placed since stays linked at its place.
uint64_t LandChanges();
// Whether a land tile of map position (x, y) is linked into the grid, or waits to be.
bool HasLandAt(int32_t x, int32_t y);
// For a build of the whole square from (xFirst, yFirst) on a grid holding no land: while the view
// refuses rectangles, the land of the square's empty cells waits to be made when its cell is
// first used (through the cell's head or bounds, or an object placed in it), that of the others
// (already holding objects) is made, and true is returned. False when it must all be made now.
bool DeferSquareLand(int32_t xFirst, int32_t yFirst, bool wrapped);
// Makes all the land waiting.
void MakePendingLand();
// Whether builds may leave land waiting (on by default); turned off, the land waiting is made.
// tests only: a test sets up the state directly.
void LetLandWait(bool wait);
// Links a slice into its cell with the slice rule, marks it placed and invalidates it.
void PlaceSlice(SpriteSlice* slice);

// Whether a mobile or corpse is cut into sprite slices below its ground line (its own draw then
// stops at the ground line and the slices draw the rest).
bool DrawnInSlices(const ContainerItem* owner);

// True when a land tile between the object and its cell's head has z above (or, with
// orEqual, at) the limit.
bool LandBeforeAbove(const WorldObject* object, int32_t limit, bool orEqual);

inline ScreenRect ToScreenRect(const WorldRect& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace scene

// Bounds, in world pixels, of the rectangles of the objects linked into a cell (0..4095): never
// smaller than what the cell holds, since placing an object widens them (an object's rectangle
// changes only when it is placed again); taking an object out leaves them as they are until a
// walk of the whole cell sets them exact. The world pass skips the cells whose bounds miss every
// rectangle it draws. Empty bounds have left > right.
// tests only: lets a test read what the program keeps.
WorldRect GetCellBounds(int32_t cell);
// The cells' heads and bounds by cell index, for the repaint's walks over every cell of the draw
// order (most of them empty): a call for each cell's head and each bounds read and written cost
// more than the cell's test.
WorldObject* const* CellHeads();
WorldRect* CellBoundsTable();

namespace scene {

} // namespace scene

namespace scene {

// The options the draws read, taken once per world pass instead of once per object.
struct DrawSettings {
    bool useCircleTrans = false;
    bool colorOutOfRange = false;
    bool censorFlesh = false;
    bool censorBlood = false;
    bool omitBlood = false;
    bool playerDeadBody = false;
    bool operator==(const DrawSettings&) const = default;
};
extern DrawSettings Drawing;
void RefreshDrawSettings();

} // namespace scene
