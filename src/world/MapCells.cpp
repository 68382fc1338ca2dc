// The map's cells: where a cell's bytes lie, its stored graphic and its altitude, and the altitude
// memo of a land build. Only coordinates, block numbers and memo slots are tested here; the map's
// values are handed on untouched to the terrain code that decides what they mean.
#include "world/Terrain.h"

#include "core/LittleEndian.h"
#include "world/TerrainLocal.h"

#include <climits>
#include <span>

namespace {

using terrain::InMap;

// The altitudes read while a terrain::AltitudeMemoScope lives, by the cell's low 6 bits of x and
// y; an entry holds its whole cell and the build it belongs to, so a collision is only a miss.
struct AltitudeMemo {
    struct Entry {
        int32_t x = 0;
        int32_t y = 0;
        uint32_t build = 0;
        int32_t altitude = 0;
    };
    uint32_t build = 0;
    bool active = false;
    Entry entries[64 * 64];
    // The blocks read, by the low three bits of their block column and row: a build reads the
    // 6 x 6 blocks under its square, each for 64 cells and more, going back and forth between
    // neighbours (a cell's corners and its neighbours lie in the blocks east and south), so one
    // block remembered was asked for again and again. Two blocks a place: a square in the wrap
    // area reads both the blocks at its seam and those beyond the wrap width, 640 columns apart.
    struct Block {
        uint32_t build = 0;
        int32_t number = 0;
        std::span<const uint8_t> bytes;
    };
    struct BlockPair {
        Block block[2];
        int32_t older = 0; // the one to give up next
    };
    BlockPair blocks[8 * 8];
    // The corners given last: a build goes along rows, and a cell's west corners are the east
    // corners of the cell before it.
    uint32_t cornersBuild = 0;
    int32_t cornersX = 0;
    int32_t cornersY = 0;
    int8_t corners[4] = {};
};
AltitudeMemo g_memo;

bool g_mapBlockCheckOn = false;

// The bytes of block (blockX, blockY) of the map.
std::span<const uint8_t> MapBlockOf(int32_t blockX, int32_t blockY)
{
    const int32_t number = terrain::BlockNumber(blockX, blockY);
    if (!g_memo.active)
        return GetMapBlock(number);
    AltitudeMemo::BlockPair& pair = g_memo.blocks[(blockX & 7) | (blockY & 7) << 3];
    for (int32_t k = 0; k < 2; ++k) {
        const AltitudeMemo::Block& block = pair.block[k];
        if (block.build == g_memo.build && block.number == number) {
            pair.older = 1 - k;
            return block.bytes;
        }
    }
    AltitudeMemo::Block& block = pair.block[pair.older];
    pair.older = 1 - pair.older;
    block = {g_memo.build, number, GetMapBlock(number)};
    return block.bytes;
}

// The 3 bytes {graphic, altitude} of the cell (x, y) in its block's bytes.
const uint8_t* CellInBlock(const uint8_t* block, int32_t x, int32_t y)
{
    return block + 4 + 3 * ((y & 7) * 8 + (x & 7));
}

// The cell's 3 bytes {graphic, altitude}, or null without data.
const uint8_t* MapCell(int32_t x, int32_t y, bool check)
{
    int32_t block = terrain::BlockNumber(x / 8, y / 8);
    std::span<const uint8_t> bytes = MapBlockOf(x / 8, y / 8);
    if (bytes.empty())
        return nullptr;
    if (check && g_mapBlockCheckOn)
        terrain::CheckMapBlock(block, bytes);
    return CellInBlock(bytes.data(), x, y);
}

int32_t ReadMapAltitude(int32_t x, int32_t y)
{
    x = WrapIntoMap(x, MapWidth);
    y = WrapIntoMap(y, MapHeight);
    if (!InMap(x, y))
        return 0;
    const uint8_t* cell = MapCell(x, y, true);
    return cell ? static_cast<int8_t>(cell[2]) : 0;
}

} // namespace

bool terrain::MapBlockCheckOn() { return g_mapBlockCheckOn; }

void terrain::SetMapBlockCheckOn(bool on) { g_mapBlockCheckOn = on; }

terrain::AltitudeMemoScope::AltitudeMemoScope()
{
    // A new build number forgets every entry at once.
    ++g_memo.build;
    if (g_memo.build == 0)
        g_memo.build = 1;
    g_memo.active = true;
}

terrain::AltitudeMemoScope::~AltitudeMemoScope() { g_memo.active = false; }

// The stored graphic of a cell, before the season substitution.
int32_t terrain::RawLandGraphic(int32_t x, int32_t y)
{
    if (!InMap(x, y))
        return kNoLandGraphic;
    const uint8_t* cell = MapCell(x, y, false);
    return cell ? ReadLe16(cell) : kNoLandGraphic;
}

terrain::LandRowReader::LandRowReader(int32_t mapY) : m_mapY(mapY)
{
    // The graphic is read where the cell lies; the altitudes as ReadMapAltitude reads them, the
    // row brought into the map.
    m_graphics.y = mapY;
    m_graphics.inMap = mapY >= 0 && mapY < MapHeight;
    m_top.y = WrapIntoMap(mapY, MapHeight);
    m_top.inMap = m_top.y >= 0 && m_top.y < MapHeight;
    m_bottom.y = WrapIntoMap(mapY + 1, MapHeight);
    m_bottom.inMap = m_bottom.y >= 0 && m_bottom.y < MapHeight;
}

// Inlined into the row's reads: they ask it for every cell and corner of a square.
[[gnu::always_inline]] inline const uint8_t* terrain::LandRowReader::CellOf(Row& row, int32_t x)
{
    const int32_t blockX = x / 8;
    if (blockX != row.blockX) {
        row.blockX = blockX;
        const std::span<const uint8_t> bytes = MapBlockOf(blockX, row.y / 8);
        row.bytes = bytes.empty() ? nullptr : bytes.data();
    }
    return row.bytes ? CellInBlock(row.bytes, x, row.y) : nullptr;
}

[[gnu::always_inline]] inline int8_t terrain::LandRowReader::AltitudeOf(Row& row, int32_t x)
{
    x = WrapIntoMap(x, MapWidth);
    if (!row.inMap || x < 0 || x >= MapWidth)
        return 0;
    const uint8_t* cell = CellOf(row, x);
    return cell ? static_cast<int8_t>(cell[2]) : 0;
}

void terrain::LandRowReader::Graphics(const int32_t* mapXs, int32_t count, int32_t* raws)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t mapX = mapXs[i];
        const uint8_t* cell = m_graphics.inMap && mapX >= 0 && mapX < MapWidth ? CellOf(m_graphics, mapX) : nullptr;
        raws[i] = cell ? ReadLe16(cell) : kNoLandGraphic;
    }
}

void terrain::LandRowReader::CornersOf(const int32_t* mapXs, int32_t count, int8_t (*corners)[4])
{
    // The map column whose corners were read last (its east corners are the next cell's west ones).
    int32_t last = INT32_MIN;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t mapX = mapXs[i];
        int8_t* c = corners[i];
        if (!InMap(mapX, m_mapY)) {
            c[0] = c[1] = c[2] = c[3] = 0;
            last = INT32_MIN;
            continue;
        }
        if (last != INT32_MIN && mapX == last + 1) {
            c[0] = corners[i - 1][1];
            c[3] = corners[i - 1][2];
        } else {
            c[0] = AltitudeOf(m_top, mapX);
            c[3] = AltitudeOf(m_bottom, mapX);
        }
        c[1] = AltitudeOf(m_top, mapX + 1);
        c[2] = AltitudeOf(m_bottom, mapX + 1);
        last = mapX;
    }
}

int32_t GetMapAltitude(int32_t x, int32_t y)
{
    if (!g_memo.active)
        return ReadMapAltitude(x, y);
    AltitudeMemo::Entry& entry = g_memo.entries[(x & 63) | (y & 63) << 6];
    if (entry.build != g_memo.build || entry.x != x || entry.y != y)
        entry = {x, y, g_memo.build, ReadMapAltitude(x, y)};
    return entry.altitude;
}

void GetCornerAltitudes(int32_t x, int32_t y, int8_t corners[4])
{
    if (!InMap(x, y)) {
        corners[0] = corners[1] = corners[2] = corners[3] = 0;
        return;
    }
    if (!g_memo.active) {
        corners[0] = static_cast<int8_t>(GetMapAltitude(x, y));
        corners[1] = static_cast<int8_t>(GetMapAltitude(x + 1, y));
        corners[2] = static_cast<int8_t>(GetMapAltitude(x + 1, y + 1));
        corners[3] = static_cast<int8_t>(GetMapAltitude(x, y + 1));
        return;
    }
    // Read in the order of a lone call: the first read of a block is what the map-block check
    // sees first.
    int8_t* last = g_memo.corners;
    const bool follows = g_memo.cornersBuild == g_memo.build && y == g_memo.cornersY && x == g_memo.cornersX + 1;
    const int8_t southWest = last[2];
    last[0] = follows ? last[1] : static_cast<int8_t>(GetMapAltitude(x, y));
    last[1] = static_cast<int8_t>(GetMapAltitude(x + 1, y));
    last[2] = static_cast<int8_t>(GetMapAltitude(x + 1, y + 1));
    last[3] = follows ? southWest : static_cast<int8_t>(GetMapAltitude(x, y + 1));
    g_memo.cornersBuild = g_memo.build;
    g_memo.cornersX = x;
    g_memo.cornersY = y;
    for (int32_t k = 0; k < 4; ++k)
        corners[k] = last[k];
}
