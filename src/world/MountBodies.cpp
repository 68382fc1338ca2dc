/*
 * Turns a mount item's graphic into a body number by binary search over a fixed table, with body
 * 200 for a graphic the table lacks.
 */
#include "world/BodyTables.h"

#include <algorithm>
#include <iterator>

namespace {

struct MountBody {
    int16_t graphic;
    int16_t body;
};

// Sorted by graphic.
constexpr MountBody kMountBodies[] = {
    {16020, 243}, {16021, 169}, {16023, 195}, {16024, 194}, {16026, 193}, {16027, 192}, {16028, 191},
    {16029, 192}, {16030, 190}, {16032, 226}, {16033, 228}, {16034, 204}, {16035, 210}, {16036, 218},
    {16037, 219}, {16038, 220}, {16039, 116}, {16040, 117}, {16041, 114}, {16042, 115}, {16043, 170},
    {16044, 171}, {16045, 132}, {16047, 120}, {16048, 121}, {16049, 119}, {16050, 118}, {16051, 144},
    {16052, 122}, {16053, 177}, {16054, 178}, {16055, 179}, {16056, 188}, {16058, 187}, {16059, 793},
    {16060, 791}, {16061, 794}, {16062, 799},
};

} // namespace

int32_t MountItemToBody(int32_t graphic)
{
    // The search relies on ascending graphics, so a new row must go in at its sorted place. 16020
    // gives 243; 16022 stops at the row of 16023, fails the equality test and gives 200.
    auto it = std::lower_bound(std::begin(kMountBodies), std::end(kMountBodies), graphic,
                               [](const MountBody& entry, int32_t g) { return entry.graphic < g; });
    return it != std::end(kMountBodies) && it->graphic == graphic ? it->body : 200;
}
