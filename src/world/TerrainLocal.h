// What the terrain's own files share: the statics window and its block table, the map's cells,
// the land cell creation and the map-block check.
#pragma once

#include "world/Terrain.h"

#include <cstdint>
#include <span>
#include <vector>

class LandTile;
class StretchedLandTile;

namespace terrain {

inline constexpr int32_t kWindowBlocks = 6;
inline constexpr int32_t kLoadedBlockSlots = kWindowBlocks * kWindowBlocks;
// Half the side of the land square around the view centre (37 x 37 cells).
inline constexpr int32_t kLandRadius = 18;
inline constexpr int32_t kUnsetBlock = -9999;

// Loaded blocks are kept by their block coordinates as placed, which inside the wrap area may
// lie beyond the seam (a block of the far side placed next to the near side).
struct LoadedBlock {
    int32_t x = 0;
    int32_t y = 0;
    bool used = false;
};
struct StaticsWindow {
    int32_t baseX = kUnsetBlock; // block coordinates of the window's corner
    int32_t baseY = kUnsetBlock;
    LoadedBlock loaded[kLoadedBlockSlots];
};
extern StaticsWindow Window;

// Whether block (blockX, blockY) lies inside the window.
inline bool InsideStaticsWindow(int32_t blockX, int32_t blockY)
{
    return blockX >= Window.baseX && blockX < Window.baseX + kWindowBlocks && blockY >= Window.baseY &&
           blockY < Window.baseY + kWindowBlocks;
}
// Releases the placed statics, other than items, multi pieces and previews, outside the window.
void ReleaseStaticsLeavingWindow();
// Forgets the window and frees every slot of the block table.
void ForgetStaticsWindow();
// The world shifted by (dx, dy) cells across the wrap seam (multiples of 8): the loaded blocks
// moved with it, so they stay loaded under their new coordinates.
void ShiftStaticsWindow(int32_t dx, int32_t dy);
// Makes the land tile of (x, y) and places it: wrapped into the wrap area while the view is in
// it, else the unwrapped rule with graphic 580 off the map.
void CreateLandTileWrapped(int32_t x, int32_t y);
void CreateLandTileUnwrapped(int32_t x, int32_t y);
// The cells xFirst..xLast of row y as CreateLandTileWrapped (or Unwrapped) makes them one by
// one, their map cells read along the row.
void CreateLandRowWrapped(int32_t y, int32_t xFirst, int32_t xLast);
void CreateLandRowUnwrapped(int32_t y, int32_t xFirst, int32_t xLast);
// Forgets which land graphics a build found textured (the season they were asked in changed).
void ForgetLandTextures();
// A run of a row's cells read from the map: cell i's map column, stored graphic and corners.
struct LandCells {
    static constexpr int32_t kMax = 64;
    int32_t mapX[kMax];
    int32_t raw[kMax];
    int8_t corners[kMax][4];
};
// Makes and places the tiles of cells x = xFirst .. xFirst + count - 1 of row y, cell i from map
// cell (cells.mapX[i], mapY), as CreateLandTileWithCorners makes them one by one.
void CreateLandCells(const LandCells& cells, int32_t count, int32_t xFirst, int32_t y, int32_t mapY);
// For CreateLandCells: whether a land graphic (its index) has a texture, through the build's memo;
// the tile of a textured cell (stretched unless it and its neighbours are flat); and the flat tiles
// of cells from .. to - 1 of a run at z of their first corner, taken from the flushed ones.
bool IsLandTextured(int32_t landIndex);
void CreateTexturedLandTile(int32_t landIndex, int32_t mapX, int32_t mapY, int32_t x, int32_t y,
                            const int8_t corners[4]);
void PlaceFlatLandTiles(const LandCells& cells, int32_t from, int32_t to, int32_t xFirst, int32_t y);
// Makes the tile of map cell (mapX, mapY) from its stored graphic and places it at (x, y).
void CreateLandTile(int32_t rawGraphic, int32_t mapX, int32_t mapY, int32_t x, int32_t y);
// The same with the cell's corner altitudes (GetCornerAltitudes) read already.
void CreateLandTileWithCorners(int32_t rawGraphic, int32_t mapX, int32_t mapY, int32_t x, int32_t y,
                               const int8_t corners[4]);

// What RawLandGraphic and GetCornerAltitudes give for the cells of one map row, taken west to
// east: each row of the map a cell's corners lie on keeps the block it read last, so a block is
// looked up once for its eight cells rather than for every read. Without the map-block check
// only: the check must see the blocks in the order the cell-by-cell reads reach them.
class LandRowReader {
public:
    explicit LandRowReader(int32_t mapY);
    // The raw land graphics and corner altitudes of the count cells mapXs[0..count) in one call: a cell's west corners
    // are the east corners of the cell before it when that one lies just west of it.
    void Graphics(const int32_t* mapXs, int32_t count, int32_t* raws);
    void CornersOf(const int32_t* mapXs, int32_t count, int8_t (*corners)[4]);

private:
    struct Row {
        int32_t y = 0;
        bool inMap = false;
        int32_t blockX = -1;
        const uint8_t* bytes = nullptr;
    };
    // The cell's 3 bytes in the row's block, or null without data.
    static const uint8_t* CellOf(Row& row, int32_t x);
    static int8_t AltitudeOf(Row& row, int32_t x);

    int32_t m_mapY;
    Row m_graphics;
    Row m_top;
    Row m_bottom;
};
// Makes and places the statics of the data block (dataX, dataY) at block (blockX, blockY).
void LoadStaticsBlock(int32_t blockX, int32_t blockY, int32_t dataX, int32_t dataY);
// The map-block check's set of checked blocks, emptied with the facet.
void ResetMapBlockChecks();
// Checks a block read for the first time against the server's table and sends it back when it
// differs (nothing while the check is off).
void CheckMapBlock(int32_t block, std::span<const uint8_t> bytes);
// Whether the check is on, kept with the map's cell reads: they ask it before calling the check,
// which a land build would otherwise call for every cell only to hear that it is off.
bool MapBlockCheckOn();
void SetMapBlockCheckOn(bool on);

inline bool InMap(int32_t x, int32_t y) { return x >= 0 && x < MapWidth && y >= 0 && y < MapHeight; }
inline int32_t BlockNumber(int32_t blockX, int32_t blockY) { return blockX * MapBlocksY + blockY; }
// The stored graphic of a cell, before the season substitution; kNoLandGraphic off the map or
// without data.
int32_t RawLandGraphic(int32_t x, int32_t y);

// While one lives, GetMapAltitude remembers what it read: a build of the land square reads each
// cell's altitude as the corner of four tiles, and up to forty times around stretched tiles. The
// map must not change while it lives. Not nested.
class AltitudeMemoScope {
public:
    AltitudeMemoScope();
    ~AltitudeMemoScope();
    AltitudeMemoScope(const AltitudeMemoScope&) = delete;
    AltitudeMemoScope& operator=(const AltitudeMemoScope&) = delete;
};

// While one lives, the land tiles the cell window's flush takes out of the grid wait to be placed
// again by the land cells made next (a view that jumps flushes its whole square and makes as many
// tiles at once); those left over are released when it ends. Not nested.
class ReusedLandScope {
public:
    ReusedLandScope();
    ~ReusedLandScope();
    ReusedLandScope(const ReusedLandScope&) = delete;
    ReusedLandScope& operator=(const ReusedLandScope&) = delete;
};

// Places a land tile at (x, y): the last of the tiles a flush took out (see ReusedLandScope),
// made again, or a new one when there is none; a stretched tile with its corner darkness from the
// corners of the 3 x 3 cells around it. With the objects' lives, where the fuzz build does not
// trace comparisons: which list a tile comes from, and the checks of the calls on it, are the
// client's own bookkeeping, done for every cell of a square.
void PlaceLandTile(std::vector<LandTile*>& flushed, int32_t landGraphic, int32_t x, int32_t y, int32_t z);
// PlaceLandTile for count flat tiles, tile i at x = xFirst + i with graphic graphics[i] & 0x7FFF and
// z corners[i][0]: all made, then all placed.
void PlaceLandTiles(std::vector<LandTile*>& flushed, const int32_t* graphics, const int8_t (*corners)[4],
                    int32_t count, int32_t xFirst, int32_t y);
void PlaceStretchedLandTile(std::vector<StretchedLandTile*>& flushed, int32_t landGraphic, int32_t x, int32_t y,
                            int32_t z, const int8_t corners[4], const int8_t around[9][4]);

// Brings x into 0..size - 1 by one addition or subtraction of size.
inline int32_t WrapOnce(int32_t value, int32_t size)
{
    if (value < 0)
        return value + size;
    if (value >= size)
        return value - size;
    return value;
}

} // namespace terrain
