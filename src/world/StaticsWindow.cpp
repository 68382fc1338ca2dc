// The statics window's bookkeeping (where it lies, which blocks are loaded) and the wrap rules
// that say which map cell a land cell of the view is made from. Only block and cell coordinates
// the terrain worked out are tested here; the blocks' records are read, and the statics that
// leave the window are found (markers stand where a server put their house), in TerrainBlocks.cpp.
#include "world/Terrain.h"

#include "world/TerrainLocal.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <algorithm>

namespace {

using terrain::kWindowBlocks;
using terrain::Window;

bool IsLoaded(int32_t blockX, int32_t blockY)
{
    for (const terrain::LoadedBlock& slot : Window.loaded)
        if (slot.used && slot.x == blockX && slot.y == blockY)
            return true;
    return false;
}

void MarkLoaded(int32_t blockX, int32_t blockY)
{
    for (terrain::LoadedBlock& slot : Window.loaded)
        if (!slot.used) {
            slot = {blockX, blockY, true};
            return;
        }
}

} // namespace

// --- The statics window -----------------------------------------------------------------------

void terrain::ForgetStaticsWindow()
{
    Window.baseX = Window.baseY = kUnsetBlock;
    for (LoadedBlock& slot : Window.loaded)
        slot = {};
}

void terrain::ShiftStaticsWindow(int32_t dx, int32_t dy)
{
    if (Window.baseX != kUnsetBlock) {
        Window.baseX += dx / 8;
        Window.baseY += dy / 8;
    }
    for (LoadedBlock& slot : Window.loaded)
        if (slot.used) {
            slot.x += dx / 8;
            slot.y += dy / 8;
        }
}

void LoadStaticsWindow()
{
    int32_t baseX = (MapCenterX - terrain::kLandRadius) >> 3;
    int32_t baseY = (MapCenterY - terrain::kLandRadius) >> 3;
    if (baseX == Window.baseX && baseY == Window.baseY)
        return;
    Window.baseX = baseX;
    Window.baseY = baseY;

    terrain::ReleaseStaticsLeavingWindow();
    for (terrain::LoadedBlock& slot : Window.loaded)
        if (slot.used && !terrain::InsideStaticsWindow(slot.x, slot.y))
            slot = {};

    // Inside the wrap area the blocks beyond the seam come from the other side of the map.
    bool wrapped = MapCenterX < WrapWidth;
    for (int32_t by = baseY; by < baseY + kWindowBlocks; ++by)
        for (int32_t bx = baseX; bx < baseX + kWindowBlocks; ++bx) {
            int32_t dataX = bx, dataY = by;
            if (wrapped) {
                dataX = terrain::WrapOnce(bx, WrapWidth / 8);
                dataY = terrain::WrapOnce(by, WrapHeight / 8);
            }
            if (dataX < 0 || dataX >= MapBlocksX || dataY < 0 || dataY >= MapBlocksY || IsLoaded(bx, by))
                continue;
            terrain::LoadStaticsBlock(bx, by, dataX, dataY);
            MarkLoaded(bx, by);
        }
}

// --- Land cells -------------------------------------------------------------------------------

void terrain::CreateLandTileWrapped(int32_t x, int32_t y)
{
    int32_t mapX = WrapOnce(x, WrapWidth), mapY = WrapOnce(y, WrapHeight);
    CreateLandTile(RawLandGraphic(mapX, mapY), mapX, mapY, x, y);
}

void terrain::CreateLandRowWrapped(int32_t y, int32_t xFirst, int32_t xLast)
{
    const int32_t mapY = WrapOnce(y, WrapHeight);
    if (MapBlockCheckOn()) {
        for (int32_t x = xFirst; x <= xLast; ++x)
            CreateLandTileWrapped(x, y);
        return;
    }
    LandRowReader row(mapY);
    // A run of cells read at once, then made.
    LandCells cells;
    for (int32_t first = xFirst; first <= xLast; first += LandCells::kMax) {
        const int32_t count = std::min(xLast - first + 1, LandCells::kMax);
        for (int32_t i = 0; i < count; ++i)
            cells.mapX[i] = WrapOnce(first + i, WrapWidth);
        row.Graphics(cells.mapX, count, cells.raw);
        row.CornersOf(cells.mapX, count, cells.corners);
        CreateLandCells(cells, count, first, y, mapY);
    }
}

void terrain::CreateLandCells(const LandCells& cells, int32_t count, int32_t xFirst, int32_t y, int32_t mapY)
{
    // Neighbouring cells mostly share their graphic: the texture memo is asked when it changes.
    // The flat cells between textured ones are made and placed a run at a time.
    int32_t lastIndex = -1;
    bool textured = false;
    int32_t run = 0; // the first cell of the run of flat ones not yet made
    for (int32_t i = 0; i < count; ++i) {
        const int32_t landIndex = cells.raw[i] & 0x7FFF;
        if (landIndex != lastIndex) {
            lastIndex = landIndex;
            textured = IsLandTextured(landIndex);
        }
        if (!textured)
            continue;
        if (run < i)
            PlaceFlatLandTiles(cells, run, i, xFirst, y);
        CreateTexturedLandTile(landIndex, cells.mapX[i], mapY, xFirst + i, y, cells.corners[i]);
        run = i + 1;
    }
    if (run < count)
        PlaceFlatLandTiles(cells, run, count, xFirst, y);
}

void terrain::CreateLandTileUnwrapped(int32_t x, int32_t y)
{
    bool beyondWrap = x >= WrapWidth && x < MapWidth && y >= 0 && y < WrapHeight;
    CreateLandTile(beyondWrap ? RawLandGraphic(x, y) : kVoidLandGraphic, x, y, x, y);
}

void terrain::CreateLandRowUnwrapped(int32_t y, int32_t xFirst, int32_t xLast)
{
    if (MapBlockCheckOn()) {
        for (int32_t x = xFirst; x <= xLast; ++x)
            CreateLandTileUnwrapped(x, y);
        return;
    }
    LandRowReader row(y);
    const bool rowBeyondWrap = y >= 0 && y < WrapHeight;
    LandCells cells;
    for (int32_t first = xFirst; first <= xLast; first += LandCells::kMax) {
        const int32_t count = std::min(xLast - first + 1, LandCells::kMax);
        for (int32_t i = 0; i < count; ++i) {
            cells.mapX[i] = first + i;
            cells.raw[i] = kVoidLandGraphic;
        }
        // The graphics of the cells beyond the wrap area, a run of the row; the rest are void.
        if (rowBeyondWrap) {
            const int32_t from = std::max(first, WrapWidth), to = std::min(first + count, MapWidth);
            if (from < to)
                row.Graphics(cells.mapX + (from - first), to - from, cells.raw + (from - first));
        }
        row.CornersOf(cells.mapX, count, cells.corners);
        CreateLandCells(cells, count, first, y, y);
    }
}
