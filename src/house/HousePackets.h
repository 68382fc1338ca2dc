// The packets that carry house designs: the compressed design 0xD8 into the design cache, and the
// 0xBF sub-commands 0x1D (a design's revision: restore it from the cache or ask for it with 0x1E)
// and 0x20 (design mode begins or ends; components added or removed).
#pragma once

#include "house/HouseDesigner.h"
#include "world/Multis.h"

#include <cstdint>
#include <span>
#include <vector>

struct DecodedHouseDesign {
    uint8_t format = 0;
    bool acknowledge = false;
    uint32_t serial = 0;
    int32_t revision = 0;
    // The design's components, the first always {1, 0, 0, 0, 0}; never more than the count + 1.
    std::vector<MultiComponent> components;
};

// The z of a plane's level: 1 and 5 give 7, 2 and 6 give 27, 3 and 7 give 47, 4 and 8 give 67.
int32_t DesignLevelZ(int32_t level);
// Decodes a whole 0xD8; bounds are the house multi's offsets (format 3 fills its floor grids
// from them). False for a packet cut short, an unknown format or a format-1 block that does not
// inflate: nothing is stored then.
bool DecodeHouseDesign(std::span<const uint8_t> packet, const HouseBounds& multiBounds, DecodedHouseDesign& out);

void HandleHouseDesign(std::span<const uint8_t> packet);
void HandleHouseDesignRevision(std::span<const uint8_t> body);
void HandleHouseCustomization(std::span<const uint8_t> body);
