// The terrain around the view: facets, the view centre, the map and statics blocks that follow
// it, altitude lookups, line of sight and tile distance.
//
// The world is split into facets (separate maps). Each facet's land comes in blocks of 8 x 8
// cells from a map file of 196-byte blocks, its statics from an index and data file; both may be
// replaced block by block by the difference files (core/MulFiles.h). Around the view centre the
// terrain keeps a window of 6 x 6 statics blocks as placed StaticObjects and a 37 x 37 square of
// land cells as LandTiles or StretchedLandTiles, all placed in the scene's cell grid; a move
// inside the same 8 x 8 block loads no statics, and land tiles are made only for cells of the
// square that have none yet. Map and statics bytes are read from the mapped data files without
// copying.
//
// Facets 0 and 1 wrap around inside their wrap area (5120 x 4096 of a 6144 x 4096 map): while
// the view centre lies in it, crossing the seam moves the centre to the other side and shifts
// every placed object by the wrap width, so the view never sees the seam. The strip beyond the
// wrap area does not wrap.
//
// A facet index from outside (a server packet) is checked: an unknown one keeps the current facet
// and reads as the table's "Unknown" row; nothing here ends the program on outside data. Main
// thread only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

// --- Facets ---------------------------------------------------------------------------------

inline constexpr int32_t kFacetTableRows = 6; // 0..4 and the "Unknown" row
inline constexpr int32_t kUnknownFacet = 5;

struct FacetInfo {
    int32_t mapWidth;
    int32_t mapHeight;
    int32_t wrapWidth;
    int32_t wrapHeight;
    int32_t staticsData;      // rows of the data-file table (core/MulFiles.h), -1 for none
    int32_t staticsIndex;
    int32_t mapDiff;
    int32_t staticsDiffData;
    int32_t staticsDiffIndex;
    int32_t map;
    bool criminalWarning;
    const char* name;
};

// The row of a facet index; the "Unknown" row (all sizes 0, no files) outside 0..4.
const FacetInfo& GetFacetInfo(int32_t index);
bool IsValidFacetIndex(int32_t index);
// The display name; "Unknown" outside 0..4.
const char* GetFacetName(int32_t index);
// The first facet 0..4 whose name occurs in the text; 5 when none does.
int32_t FacetIndexFromText(std::u16string_view text);
int32_t FacetIndexFromText(std::string_view text);

// The current facet and its sizes (tiles); MapBlocksX / MapBlocksY count 8 x 8 blocks.
extern uint8_t CurrentFacet;
extern int32_t MapWidth;
extern int32_t MapHeight;
extern int32_t WrapWidth;
extern int32_t WrapHeight;
extern int32_t MapBlocksX;
extern int32_t MapBlocksY;

// Switches the facet: sizes from the table, the statics window forgotten, the cell grid and the
// object grid flushed. Nothing when the index is current; an unknown index is reported and
// keeps the current facet.
void SetFacet(int32_t index);
// Whether a warning comes before actions that could flag the player criminal: everywhere when
// the server said so (its feature flag 0x4), else the current facet's column.
bool IsCriminalWarningFacet();
// tests only: a test sets up the state directly.
void SetCriminalWarningEverywhere(bool everywhere);

// --- The view centre ------------------------------------------------------------------------

// The tile at the centre of the view (the player's) and the view altitude.
extern int32_t MapCenterX;
extern int32_t MapCenterY;
extern int32_t MapCenterZ;
// The map value the server gave with the last position (-1 when none).
extern int32_t CurrentMapIndex;
// False until the terrain follows a view centre; range checks then measure from the player.
bool IsMapCenterKnown();

// Start-up: centre and altitude 0, statics window unset, block table free, map value -1.
void ResetView();
// Logout and connection switch: forgets the statics window, the block table and the map value,
// and flushes the cell grid.
void ResetTerrainCache();
// A position from the server: repaints the whole view, sets the centre unless x is -1, stores the
// map value and, with a player in the world, rebuilds the terrain around it.
void SetMapPosition(int32_t x, int32_t y, int32_t z, int32_t mapIndex);
// One step of the view centre (walking): wraps across the seam, then rebuilds the terrain.
void MoveView(int32_t dx, int32_t dy, int32_t z);
// After every view move: moves the cell window, loads the statics window, makes the missing land
// tiles of the 37 x 37 square and switches the z-cut.
void RebuildTerrain();
// Before the map's data change under a built square (difference lists loaded again): the land its
// build left waiting for use is made from the data the build read.
void MakeWaitingLand();
// While held (on), the land tiles a flush of the cell grid takes out stay made and live, unplaced,
// for the next build to place again, instead of being released and made anew by it: for a caller
// that empties the grid of land and builds it again over and over. Off releases those waiting.
// tests only: a test sets up the state directly.
void HoldFlushedLand(bool hold);
// Loads the 6 x 6 statics blocks around the centre and releases the statics that left them.
void LoadStaticsWindow();
// Adds (dx, dy) to every object of the cell grid and places each again, exactly once each.
void ShiftWorldObjects(int32_t dx, int32_t dy);
// Releases everything the terrain placed (statics, land tiles) and forgets the loaded blocks;
// items and multi components stay. Used by the facet switch and the season change.
void FlushObjectGrid();
// The player object's view follows a new game-area size.
void UpdatePlayerView();

// --- Map and statics data -------------------------------------------------------------------

inline constexpr int32_t kMapBlockBytes = 196;
inline constexpr int32_t kStaticsRecordBytes = 7;
inline constexpr int32_t kNoLandGraphic = 0x8001; // a cell without data
inline constexpr int32_t kVoidLandGraphic = 580;  // outside the wrap area, off the map

// The 196 bytes of a map block of the current facet (a difference record when the block is
// patched), or empty for a block outside the facet or without data.
std::span<const uint8_t> GetMapBlock(int32_t block);
// The 7-byte statics records of a block (whole records only), or empty.
std::span<const uint8_t> GetStaticsBlock(int32_t block);
// The cell's land graphic through the season substitution; 0x8001 outside the map or without data.
// tests only: lets a test read what the program keeps.
int32_t GetLandGraphic(int32_t x, int32_t y);
// The cell's altitude (x, y wrapped into the map first); 0 without data.
int32_t GetMapAltitude(int32_t x, int32_t y);
// A map coordinate wrapped as the map's reads wrap it: by whole map sizes (0 on a map of no
// size). Most coordinates asked about lie on the map already and take no division.
inline int32_t WrapIntoMap(int32_t value, int32_t size)
{
    if (size <= 0)
        return 0;
    if (value >= 0 && value < size)
        return value;
    value %= size;
    return value < 0 ? value + size : value;
}
// Altitudes of (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1); all 0 when (x, y) is off the map.
void GetCornerAltitudes(int32_t x, int32_t y, int8_t corners[4]);

// The map-block check: with it enabled (packet 0xC6), the first read of each block compares a
// 4-bit digest of its bytes with the table of expected values and reports a mismatch to the
// server (0xC5). The table is empty unless one is given; blocks beyond it are not checked.
void SetMapBlockCheckEnabled(bool enabled);
// Whether the check is on: while it is off a cell's altitude may be read from its block without
// going through GetMapAltitude, whose first read of each block is what the check sees.
bool MapBlockCheckEnabled();
// tests only: the expected values come from no source the program knows; an empty table checks nothing.
void SetMapBlockCheckTable(std::span<const uint8_t> expected);
// The 4-bit value compared for a block's bytes (the low nibble of the digest's first byte).
uint8_t MapBlockDigestNibble(std::span<const uint8_t> block);

// --- Queries --------------------------------------------------------------------------------

// The altitude a thing set down at (x, y) stands on: the mean of two corner altitudes (0 while
// the z-cut is on), raised to the highest top of the placed, drawn objects of the cell.
int32_t GetTopSurfaceZ(int32_t x, int32_t y);
// Slope class 0..7 of the land at (x, y) for the radar; steepness gets the sum of the two
// diagonal altitude differences.
int32_t GetLandSlopeClass(int32_t x, int32_t y, int32_t threshold, int32_t* steepness);
// The same class from the four altitudes already read: (x, y), (x + 1, y + 1), (x, y + 1) and
// (x + 1, y), for a caller that shares them between neighbouring cells. Inline: the radar asks
// it for every cell of its grid at every recompute.
inline int32_t LandSlopeClassOf(int32_t here, int32_t southEast, int32_t south, int32_t east, int32_t threshold,
                                int32_t* steepness)
{
    const int32_t d = here, e = southEast, f = south, g = east, t = threshold;
    if (steepness)
        *steepness = std::abs(e - d) + std::abs(f - g);
    if (e - d > t)
        return f == g ? 1 : (f - g <= t ? 0 : 2);
    if (d - e > t) {
        if (f == g)
            return 5;
        if (f - g > t)
            return 4;
        return g - f <= t ? 0 : 6;
    }
    if (g - f > t)
        return 7;
    return f - g <= t ? 0 : 3;
}
inline int32_t GetLandSlope(int32_t x, int32_t y, int32_t threshold, int32_t* steepness)
{
    return GetLandSlopeClass(x, y, threshold, steepness);
}
// False when an object whose tiledata flags meet the mask stands on a point strictly between
// the two ends (x | y << 16 each).
bool HasLineOfSight(uint32_t fromXY, int32_t fromZ, uint32_t toXY, int32_t toZ, uint32_t flagMask);
// Cells between two points (x | y << 16 each), across the seam inside the wrap area; 9999 when
// one lies inside the wrap area and the other beyond it.
inline constexpr int32_t kFarDistance = 9999;
int32_t TileDistance(uint32_t a, uint32_t b);
