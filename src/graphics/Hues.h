// The hue table: 3000 hues read from "hues.mul", each 32 colours indexed by a grey intensity
// 0..31, plus the colour range the hue picker shows and a name. Loaded once at start-up; after
// loading no colour is 0 (transparent) or has bit 15 set, so a hued pixel always shows.
//
// Hue numbers come from the server and from files, so every lookup here checks the number:
// a number outside 0..2999 reads hue 0 instead of indexing past the table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

constexpr int32_t kHueCount = 3000;
constexpr int32_t kHuesPerGroup = 8;
constexpr size_t kHueGroupHeaderSize = 4;
constexpr size_t kHueEntrySize = 88;

struct HueEntry {
    uint16_t colors[32];
    uint16_t tableStart;
    uint16_t tableEnd;
    char name[20];
};
static_assert(sizeof(HueEntry) == kHueEntrySize);

// Start-up step: reads "hues.mul" as a data file (core/DataFiles.h). A missing
// file leaves every colour 1 (black), as does a short file for the entries past its end.
void LoadHues();
[[nodiscard]] bool LoadHuesFromFile(const std::filesystem::path& path);
void LoadHuesFromBytes(std::span<const uint8_t> bytes);

bool IsValidHueNumber(int32_t hue);
// The 32 colours of a hue; hue 0's for a number outside the table.
const uint16_t* GetHueColors(int32_t hue);
// Colour i (taken mod 32) of a hue, with the same check.
uint16_t HueColor(int32_t hue, int32_t intensity);
// The whole entry, or nullptr for a number outside the table.
// tests only: lets a test read what the program keeps.
const HueEntry* GetHueEntry(int32_t hue);

// The hue 1..1000 whose table-end colour lies nearest to a 15-bit colour (the lower number on a
// tie), skipping hues whose start and end are both 0; 0 when none qualifies.
// tests only: lets a test read what the program keeps.
int32_t FindNearestHue(uint16_t color);
