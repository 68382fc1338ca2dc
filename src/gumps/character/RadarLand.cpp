#include "gumps/character/RadarLand.h"

#include "gumps/character/RadarGump.h"

#include "core/LittleEndian.h"
#include "world/Terrain.h"

#include <algorithm>
#include <span>

namespace {

constexpr uint16_t kLightGrey = 0x7BDE;
constexpr int32_t kItemColours = 0x4000;

// Land graphics whose slope does not shade (water and the like).
bool IsUnshadedLand(int32_t graphic)
{
    return (graphic >= 168 && graphic <= 171) || graphic == 310 || graphic == 311 || (graphic >= 500 && graphic <= 503);
}

// The recompute's working rows, kept between recomputes (there is one radar, on the main thread):
// each recompute made a dozen small vectors and freed them again.
struct LandScratch {
    struct Run {
        int32_t first, end;
        bool read; // land there and x not negative
        int32_t blockRow = -1; // the block row block was read for
        std::span<const uint8_t> block;
    };
    std::vector<int32_t> xs, ys, eastSlot, readSlots, slotX, slotBlockX, slotCell, graphics, altitudes;
    std::vector<const uint8_t*> slotBlocks;
    std::vector<uint8_t> columnHasLand, rowHasLand;
    std::vector<int8_t> northCorners, southCorners;
    std::vector<Run> runs;
} g_landScratch;

// The vector made count long, every element value.
template <typename T>
std::vector<T>& Sized(std::vector<T>& v, int32_t count, T value)
{
    v.assign(static_cast<size_t>(count), value);
    return v;
}

} // namespace

void ComputeRadarLand(const RadarLandView& view, const std::vector<uint16_t>& colours, uint16_t black,
                      int32_t (*remapArt)(int32_t), RadarLight light, uint16_t* grid, uint8_t* depth)
{
    const int32_t gw = view.width, gh = view.height;
    const int32_t left = view.left, top = view.top;
    const bool outside = view.outside;
    // The map column and row of each grid column and row: wrapped once into the wrap area
    // while standing in it; beyond it, cells west of the wrap edge or off the map have no land.
    LandScratch& scratch = g_landScratch;
    std::vector<int32_t>& xs = Sized(scratch.xs, gw, 0);
    std::vector<int32_t>& ys = Sized(scratch.ys, gh, 0);
    std::vector<uint8_t>& columnHasLand = Sized(scratch.columnHasLand, gw, uint8_t{1});
    std::vector<uint8_t>& rowHasLand = Sized(scratch.rowHasLand, gh, uint8_t{1});
    const bool wraps = !outside && WrapWidth > 0 && WrapHeight > 0;
    for (int32_t c = 0; c < gw; ++c) {
        int32_t x = left + c;
        if (outside)
            columnHasLand[static_cast<size_t>(c)] = x >= WrapWidth && x < MapWidth;
        else if (wraps)
            x += x < 0 ? WrapWidth : (x >= WrapWidth ? -WrapWidth : 0);
        xs[static_cast<size_t>(c)] = x;
    }
    for (int32_t r = 0; r < gh; ++r) {
        int32_t y = top + r;
        if (outside)
            rowHasLand[static_cast<size_t>(r)] = y >= 0 && y < MapHeight;
        else if (wraps)
            y += y < 0 ? WrapHeight : (y >= WrapHeight ? -WrapHeight : 0);
        ys[static_cast<size_t>(r)] = y;
    }

    // The slope of cell (x, y) compares the altitudes of (x, y), (x + 1, y + 1), (x, y + 1) and
    // (x + 1, y): each corner is shared with up to three neighbours, so each is read once into
    // two rows of corners, y and y + 1. A corner slot per grid column for x, and for x + 1 the
    // next column's slot unless the wrap seam lies between them (then a slot of its own). With
    // the map-block check on, each cell asks GetLandSlope as it always did: the check reports
    // the blocks in the order they are first read.
    const bool checked = MapBlockCheckEnabled();
    const int32_t slots = 2 * gw;
    std::vector<int32_t>& eastSlot = Sized(scratch.eastSlot, gw, 0);
    std::vector<int32_t>& readSlots = scratch.readSlots; // the slots a corner row fills, in column order
    readSlots.clear();
    std::vector<int32_t>& slotX = Sized(scratch.slotX, slots, 0);
    for (int32_t c = 0; c < gw; ++c) {
        const int32_t x = xs[static_cast<size_t>(c)];
        const bool joined = c + 1 < gw && xs[static_cast<size_t>(c) + 1] == x + 1;
        eastSlot[static_cast<size_t>(c)] = joined ? c + 1 : gw + c;
        slotX[static_cast<size_t>(c)] = x;
        readSlots.push_back(c);
        if (!joined) {
            slotX[static_cast<size_t>(gw + c)] = x + 1;
            readSlots.push_back(gw + c);
        }
    }
    // Each slot's cell as GetMapAltitude finds it (wrapped into the map by whole map sizes): its
    // block column and its place in a block row, or -1 off the map.
    std::vector<int32_t>& slotBlockX = Sized(scratch.slotBlockX, slots, -1);
    std::vector<int32_t>& slotCell = Sized(scratch.slotCell, slots, 0);
    for (int32_t slot : readSlots) {
        const int32_t mapX = WrapIntoMap(slotX[static_cast<size_t>(slot)], MapWidth);
        if (mapX >= 0 && mapX < MapWidth) {
            slotBlockX[static_cast<size_t>(slot)] = mapX / 8;
            slotCell[static_cast<size_t>(slot)] = mapX & 7;
        }
    }
    std::vector<int8_t>& northCorners = Sized(scratch.northCorners, slots, int8_t{0});
    std::vector<int8_t>& southCorners = Sized(scratch.southCorners, slots, int8_t{0});
    // Each slot's map block, looked up once for the eight rows of a block row rather than for
    // every corner row (null where the slot has no block).
    std::vector<const uint8_t*>& slotBlocks = Sized(scratch.slotBlocks, slots, static_cast<const uint8_t*>(nullptr));
    int32_t slotBlocksRow = -1;
    auto readCorners = [&](std::vector<int8_t>& row, int32_t y) {
        const int32_t mapY = WrapIntoMap(y, MapHeight);
        if (mapY < 0 || mapY >= MapHeight) {
            std::fill(row.begin(), row.end(), int8_t{0});
            return;
        }
        if (mapY / 8 != slotBlocksRow) {
            slotBlocksRow = mapY / 8;
            int32_t blockX = -1;
            const uint8_t* block = nullptr;
            for (int32_t slot : readSlots) {
                const int32_t slotBlock = slotBlockX[static_cast<size_t>(slot)];
                if (slotBlock != blockX) {
                    blockX = slotBlock;
                    std::span<const uint8_t> bytes =
                        slotBlock < 0 ? std::span<const uint8_t>{} : GetMapBlock(slotBlock * MapBlocksY + mapY / 8);
                    block = bytes.empty() ? nullptr : bytes.data();
                }
                slotBlocks[static_cast<size_t>(slot)] = block;
            }
        }
        const size_t rowAt = 4 + 3 * static_cast<size_t>((mapY & 7) * 8) + 2;
        for (int32_t slot : readSlots) {
            const uint8_t* block = slotBlocks[static_cast<size_t>(slot)];
            row[static_cast<size_t>(slot)] =
                block == nullptr ? int8_t{0}
                                 : static_cast<int8_t>(block[rowAt + 3 * static_cast<size_t>(slotCell[static_cast<size_t>(slot)])]);
        }
    };

    // The grid columns in runs that share a map block column (the radar's own block numbers: not
    // wrapped into the map, so a row past the map's foot names a block of the next column).
    std::vector<LandScratch::Run>& runs = scratch.runs;
    runs.clear();
    for (int32_t c = 0; c < gw;) {
        const int32_t x = xs[static_cast<size_t>(c)];
        const bool read = columnHasLand[static_cast<size_t>(c)] != 0 && x >= 0;
        int32_t end = c + 1;
        while (end < gw && xs[static_cast<size_t>(end)] == xs[static_cast<size_t>(end) - 1] + 1 &&
               xs[static_cast<size_t>(end)] / 8 == x / 8 && (columnHasLand[static_cast<size_t>(end)] != 0) == (columnHasLand[static_cast<size_t>(c)] != 0) &&
               (xs[static_cast<size_t>(end)] >= 0) == (x >= 0))
            ++end;
        runs.push_back({c, end, read, -1, {}});
        c = end;
    }
    std::vector<int32_t>& graphics = Sized(scratch.graphics, gw, 0);
    std::vector<int32_t>& altitudes = Sized(scratch.altitudes, gw, 0);

    for (int32_t r = 0; r < gh; ++r) {
        const int32_t y = ys[static_cast<size_t>(r)];
        if (!checked) {
            // Row y's corners were the south corners of the row before unless the seam lies between.
            if (r > 0 && ys[static_cast<size_t>(r) - 1] + 1 == y)
                northCorners.swap(southCorners);
            else
                readCorners(northCorners, y);
            readCorners(southCorners, y + 1);
        }
        const bool rowLand = rowHasLand[static_cast<size_t>(r)] != 0;
        for (LandScratch::Run& run : runs) {
            std::span<const uint8_t> block;
            if (rowLand && run.read && y >= 0) {
                // A run's block is the same for the eight rows of a block row.
                if (run.blockRow != y / 8) {
                    run.blockRow = y / 8;
                    run.block = GetMapBlock((xs[static_cast<size_t>(run.first)] / 8) * MapBlocksY + y / 8);
                }
                block = run.block;
            }
            const bool whole = block.size() >= static_cast<size_t>(kMapBlockBytes);
            for (int32_t c = run.first; c < run.end; ++c) {
                int32_t graphic = rowLand && columnHasLand[static_cast<size_t>(c)] != 0 ? 0 : kNoLandGraphic;
                int32_t altitude = 0;
                if (whole) {
                    const int32_t x = xs[static_cast<size_t>(c)];
                    size_t at = 4 + 3 * static_cast<size_t>((y % 8) * 8 + x % 8);
                    graphic = ReadLe16(block.data() + at);
                    altitude = static_cast<int8_t>(block[at + 2]);
                }
                graphics[static_cast<size_t>(c)] = graphic;
                altitudes[static_cast<size_t>(c)] = altitude;
            }
        }
        // The rows read through pointers taken once a row: the depth row's bytes may alias
        // anything, so each store to it made every vector's storage be looked up again.
        const int32_t* rowGraphics = graphics.data();
        const int32_t* rowAltitudes = altitudes.data();
        const int32_t* east = eastSlot.data();
        const int8_t* north = northCorners.data();
        const int8_t* south = southCorners.data();
        const uint16_t* colourTable = colours.data();
        uint16_t* gridRow = grid + static_cast<size_t>(r) * gw;
        uint8_t* depthRow = depth + static_cast<size_t>(r) * gw;
        for (int32_t c = 0; c < gw; ++c) {
            const int32_t stored = rowGraphics[c];
            const int32_t graphic = remapArt != nullptr ? remapArt(stored) : stored;
            uint16_t colour;
            if (graphic == 2)
                colour = kLightGrey;
            else if (graphic < kItemColours)
                colour = colourTable[static_cast<size_t>(graphic)];
            else
                colour = black;
            if (colour == 0x7FFF)
                colour = kLightGrey;
            if (!IsUnshadedLand(graphic)) {
                int32_t steepness = 0, slope = 0;
                if (checked)
                    slope = GetLandSlope(xs[static_cast<size_t>(c)], y, 2, &steepness);
                else
                    slope = LandSlopeClassOf(north[c], south[east[c]], south[c], north[east[c]], 2, &steepness);
                steepness = std::min(steepness, 20);
                if (slope >= 1 && slope <= 4)
                    colour = ScaleRadarColour(colour, 1000 - 20 * steepness);
                else if (slope >= 5 && slope <= 7)
                    colour = ScaleRadarColour(colour, 1000 + 20 * steepness);
            }
            gridRow[c] = light.Apply(colour);
            depthRow[c] = static_cast<uint8_t>(rowAltitudes[c] + 128);
        }
    }
}

void LayRadarGrid(const uint16_t* grid, int32_t gridWidth, int32_t gridHeight, uint16_t black, uint16_t* pixels,
                  int32_t width, int32_t height)
{
    const int32_t w = width, h = height;
    for (int32_t k = 0; k < h && k / 2 < gridHeight; ++k) {
        const int32_t g = k / 2;
        const int32_t c0 = w / 2 - 1 - g, r0 = (k + 1) / 2;
        // The diagonal ends at the grid's last column or where it leaves the picture; one that
        // starts outside it draws nothing. The bounds found once, not checked at every pixel.
        if (c0 + 1 < 0 || r0 + 1 < 0)
            continue;
        const int32_t end = std::min({gridWidth, w + 1, w - c0, h - r0});
        if (end <= 1)
            continue;
        const uint16_t* source = grid + static_cast<size_t>(g) * gridWidth;
        uint16_t* first = pixels + static_cast<size_t>(r0 + 1) * w + (c0 + 1);
        for (int32_t j = 1; j < end; ++j) {
            uint16_t& pixel = first[static_cast<size_t>(j - 1) * (w + 1)];
            if (pixel == black)
                pixel = source[j];
        }
    }
}
