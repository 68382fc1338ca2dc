// The radar's land pass: the colour and altitude of each grid cell from the map's land under it,
// shaded by the land's slope and lit; and the lay of the finished grid into the frame. They lie
// apart from the rest of the radar because they only compare grid columns, map cells, block slots
// and picture positions they worked out themselves, the bytes of the map files and the frame's
// pixels; where the view lies, and whether it lies beyond the wrap edge, the radar decides before.
// Main thread only (the land pass keeps its working rows between calls).
#pragma once

#include <cstdint>
#include <vector>

// The light step of the radar's colours: a 555 colour darkened by level / 32 and given in the
// screen's pixel format.
struct RadarLight {
    int32_t level = 0;
    bool use565 = false;

    // Always inlined: the land pass lights every cell, and a call to the copy the radar's other
    // passes share cost as much as the rest of the cell.
    [[gnu::always_inline]] uint16_t Apply(uint16_t colour) const
    {
        int32_t r = ((colour >> 10) & 31) * (32 - level) / 32;
        int32_t g = ((colour >> 5) & 31) * (32 - level) / 32;
        int32_t b = (colour & 31) * (32 - level) / 32;
        if (use565)
            return static_cast<uint16_t>(r << 11 | g << 6 | b);
        return static_cast<uint16_t>(r << 10 | g << 5 | b | 0x8000);
    }
};

// The grid: its first column and row as map cells, its size, and whether the view centre lies
// beyond the wrap edge (there cells west of the edge or off the map have no land).
struct RadarLandView {
    int32_t left = 0, top = 0;
    int32_t width = 0, height = 0;
    bool outside = false;
};

// Fills grid and depth (width x height, row by row) with the land's lit colours and altitudes + 128.
// colours is the radar colour table (65,536 entries); black the colour of a graphic past its land
// part; remapArt translates a land graphic, or is null when no art is remapped.
void ComputeRadarLand(const RadarLandView& view, const std::vector<uint16_t>& colours, uint16_t black,
                      int32_t (*remapArt)(int32_t), RadarLight light, uint16_t* grid, uint8_t* depth);

// Lays the grid (gridWidth x gridHeight) into the frame picture (width x height) turned by 45
// degrees: grid row g runs down and to the right from the top edge's middle, two picture rows per
// grid row, and each cell colours the frame pixel it lands on only where that pixel is black (the
// frame's map area).
void LayRadarGrid(const uint16_t* grid, int32_t gridWidth, int32_t gridHeight, uint16_t black, uint16_t* pixels,
                  int32_t width, int32_t height);
