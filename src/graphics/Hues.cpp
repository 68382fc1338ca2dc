/*
 * Fills one static table of hues from little-endian bytes and answers lookups by hue number.
 * Loading from a file goes through LoadHuesFromBytes, which clears the table, parses whole entries
 * and then repairs the colours, so a failed read leaves the same table as empty input. The
 * pointers that lookups return lead into that table, so a later load changes the colours behind
 * them.
 */
#include "graphics/Hues.h"

#include "core/DataFiles.h"
#include "core/LittleEndian.h"

#include <cstring>
#include <vector>

namespace {

HueEntry g_hues[kHueCount];

// A colour that would draw as transparent or carries the high bit becomes visible black.
void RepairColors()
{
    for (HueEntry& entry : g_hues)
        for (uint16_t& c : entry.colors)
            if (c == 0 || c > 0x7FFF)
                c = 1;
}

} // namespace

void LoadHuesFromBytes(std::span<const uint8_t> bytes)
{
    std::memset(g_hues, 0, sizeof g_hues);
    size_t pos = 0;
    for (int32_t h = 0; h < kHueCount; ++h) {
        // A header precedes each group of eight entries, so hue 8 starts at byte 4 + 8 * 88 + 4 =
        // 712.
        if (h % kHuesPerGroup == 0)
            pos += kHueGroupHeaderSize;
        if (pos + kHueEntrySize > bytes.size())
            break; // a short file leaves the rest zero
        const uint8_t* p = bytes.data() + pos;
        HueEntry& entry = g_hues[h];
        for (int32_t i = 0; i < 32; ++i)
            entry.colors[i] = ReadLe16(p + 2 * i);
        entry.tableStart = ReadLe16(p + 64);
        entry.tableEnd = ReadLe16(p + 66);
        std::memcpy(entry.name, p + 68, sizeof entry.name);
        pos += kHueEntrySize;
    }
    RepairColors();
}

bool LoadHuesFromFile(const std::filesystem::path& path)
{
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
    if (!bytes) {
        LoadHuesFromBytes({});
        return false;
    }
    LoadHuesFromBytes(*bytes);
    return true;
}

void LoadHues()
{
    // A missing file is no error: every hue then draws unchanged.
    (void)LoadHuesFromFile(FindDataFile("hues.mul"));
}

bool IsValidHueNumber(int32_t hue) { return hue >= 0 && hue < kHueCount; }

const uint16_t* GetHueColors(int32_t hue) { return g_hues[IsValidHueNumber(hue) ? hue : 0].colors; }

// The mask keeps the low five bits: 33 reads colour 1 and -1 reads colour 31.
uint16_t HueColor(int32_t hue, int32_t intensity) { return GetHueColors(hue)[intensity & 31]; }

const HueEntry* GetHueEntry(int32_t hue) { return IsValidHueNumber(hue) ? &g_hues[hue] : nullptr; }

int32_t FindNearestHue(uint16_t color)
{
    int32_t red = (color >> 10) & 31, green = (color >> 5) & 31, blue = color & 31;
    // Above the largest possible squared distance, 3 * 31 * 31 = 2883, so the first hue that
    // qualifies is always taken.
    int32_t bestDistance = 320000;
    int32_t bestHue = 0;
    for (int32_t h = 1; h <= 1000; ++h) {
        const HueEntry& entry = g_hues[h];
        if (entry.tableStart == 0 && entry.tableEnd == 0)
            continue;
        uint16_t e = entry.tableEnd;
        int32_t dr = ((e >> 10) & 31) - red, dg = ((e >> 5) & 31) - green, db = (e & 31) - blue;
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            bestHue = h;
        }
    }
    return bestHue;
}
