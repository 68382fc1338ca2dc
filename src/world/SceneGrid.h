// The scene's cell grid: every world object the view can show lives in one of 4096 cell lists,
// a 64 x 64 grid of map cells that wraps around and follows the view centre.
//
// Walking the draw-order list (1977 cells, the screen-shaped band around the window centre,
// back rows first, each row left to right) and each cell list from head to tail is the
// isometric back-to-front order; the repaint walks it forwards, picking backwards. A cell list
// is ordered by the objects' altitude keys (land first among equals, then insertion order).
//
// Objects enter the grid only through WorldObject::PlaceInCellGrid, which computes the draw keys
// (column x - y + W, row x + y, a per-class altitude key), links the object, recomputes its
// screen rectangle and invalidates it; RemoveFromCellGrid invalidates and unlinks it. Corpses
// and mobiles whose images reach below their tile are cut into sprite slices placed in the cells
// in front of them. Everything runs on the main thread.
#pragma once

#include "graphics/ScreenRect.h"

#include <cstdint>
#include <vector>

class WorldObject;
class LandTile;
class StretchedLandTile;
class ContainerItem;
class Mobile;

inline constexpr int32_t kCellGridSide = 64;
inline constexpr int32_t kCellCount = kCellGridSide * kCellGridSide;
inline constexpr int32_t kDrawOrderLength = 1977;
// The ceiling while nothing covers the player.
inline constexpr int32_t kNoCeiling = 127;

// Start-up: fills the draw-order list (once).
void BuildDrawOrder();
// Start-up: empties all cells (without touching the objects), grid offset 0, 0 and the
// remembered window corner -128, -128.
void ClearCellGrid();
// Start-up: the z-cut, the ceiling and the show-invisible flag back to their defaults.
void ResetSceneFlags();

// The facet the grid lays out: its map size (W of the column key) and the wrap area that the
// view wraps around. Facet 0's sizes until the terrain sets them.
void SetSceneFacetSize(int32_t mapWidth, int32_t mapHeight, int32_t wrapWidth, int32_t wrapHeight);
int32_t GetSceneFacetWidth();

// The grid cell of map position (x, y) (the low six bits of each).
inline constexpr int32_t CellIndexOf(int32_t x, int32_t y) { return (y & 63) * kCellGridSide + (x & 63); }
// The first object of a cell (0..4095), or null.
WorldObject* GetCellHead(int32_t cell);
// The grid cell of draw-order entry i (0..1976) under the current grid offset.
int32_t DrawOrderCell(int32_t i);
// The cells of the whole draw order under the current grid offset (DrawOrderCell of entries
// 0..1976), made again only once the window has moved: every repaint walks them.
const int32_t* DrawOrderCells();
// The raw offset r x 64 + c of draw-order entry i.
int32_t DrawOrderOffset(int32_t i);

// After the view centre (MapCenterX, MapCenterY) moved: flushes the cells leaving the window.
// While the view is in the facet's wrap area, a move across the seam counts as the one step it
// is, so the seam flushes one column or row, not the whole grid. True when the whole grid was
// flushed (no land tile is left in it).
bool MoveCellWindow();
// The window's corner cell (its least column and row).
void GetCellWindowCorner(int32_t& x, int32_t& y);
// Moves the window by (dx, dy) cells with the objects in it, which the caller has moved as far
// (a step across the wrap seam): the next move sees the step rather than a jump, and keeps them.
void ShiftCellWindow(int32_t dx, int32_t dy);
// Unlinks every item and land tile of all cells (or of one, by column and row); statics stay.
// Released are the unlinked objects that answer ReleaseOnFlush; the player is placed again.
void FlushCellGrid();
void FlushCell(int32_t column, int32_t row);
// While set, the land tiles a flush unlinks go to these lists (plain and stretched tiles apart),
// unplaced but not released, for the terrain to place again; null releases them as before.
void SetFlushedLandLists(std::vector<LandTile*>* plain, std::vector<StretchedLandTile*>* stretched);

// The roof cut: the lowest roof altitude above the player (at least player z + 16), or
// kNoCeiling. Recomputed after the player moved or was placed.
extern int32_t CeilingZ;
void UpdateCeilingZ();
// The z-cut that the terrain switches on while the view sinks below the land: land above the
// limit and everything standing at or above it is not drawn or picked.
extern int32_t ZCutActive;
extern int32_t ZCutLimit;
// When set, the invisible graphics (IsInvisibleGraphic, world/Tiledata.h) are drawn and picked.
extern bool ShowInvisibleGraphics;

// The object drawn last in the cell of (x, y), or the one before it when that is a roof-flagged
// multi component under a surface; null for an empty cell.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
WorldObject* TopObjectAtCell(int32_t x, int32_t y);

// Adds the object's rectangle, in view coordinates, to the dirty list. Nothing for null, for a
// dead object (IsValidObject) and for an object that is not placed.
void InvalidateObjectRect(const WorldObject* object);
// The light shapes of a placed mobile's worn lights.
void InvalidateEquipmentLights(const Mobile* mobile);
// Redraws every placed land tile showing the land graphic (season-translated, low 15 bits).
int32_t InvalidateLandTilesOfGraphic(int32_t landGraphic);
// Re-places every placed static-based object (not a mobile) whose graphic plus offset is the value.
int32_t ReinsertObjectsOfGraphic(int32_t graphic);
// Half-open rectangles overlap.
bool RectsIntersect(const ScreenRect& a, const ScreenRect& b);

// Releases the sprite slices cut from a corpse or mobile (its removal and its destructor).
void ReleaseSpriteSlices(ContainerItem* owner);
