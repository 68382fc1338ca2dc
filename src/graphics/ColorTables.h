// Colour representation and the shared colour and geometry tables.
//
// Every colour the program computes is 16-bit 5-5-5 (blue bits 0-4, green 5-9, red 10-14); 0 is
// transparent, so code that must produce a visible black writes 1. With the option "Use565" the
// screen image is 5-6-5 instead, but the arithmetic stays 5-5-5: blitters convert the pixels
// they have just written (Convert555To565) and the presenter converts for a 5-6-5 display.
//
// The blend, grey-level, shade, sine/cosine and land-row tables are built by static
// initialisation and never change; the palette and GreyTable are filled by LoadPalette. All
// per-pixel colour work is a table lookup or a shift, so span loops never multiply or divide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

// --- Pixel format

constexpr int32_t kRedShift = 10;
constexpr int32_t kGreenShift = 5;
constexpr uint16_t kMaskHalf = 0x7BDE;    // each channel without its lowest bit
constexpr uint16_t kMaskQuarter = 0x739C; // each channel without its two lowest bits
constexpr uint16_t kMaskHalfShifted = 0x3DEF;

// Blue stays, green and red move up one bit; the new lowest green bit is 0.
constexpr uint16_t Convert555To565(uint16_t v)
{
    return static_cast<uint16_t>((v & 0x001F) | ((v & 0x7FE0) << 1));
}
// The inverse: drops the lowest green bit.
constexpr uint16_t Convert565To555(uint16_t v)
{
    return static_cast<uint16_t>((v & 0x001F) | ((v >> 1) & 0x7FE0));
}

// True when the screen image is 5-6-5. Cached: RefreshDrawingOptions re-reads "Use565$"
// (the back buffer's re-creation calls it), so span loops never look an option up.
bool IsUse565();
// Re-reads the options the drawing code caches: "Use565$" and "CensoredBloodColor".
void RefreshDrawingOptions();

uint16_t RgbTo16(uint8_t red, uint8_t green, uint8_t blue);

// --- Palette ("palette.mul": 256 RGB triples) and GreyTable

// Start-up step: reads "palette.mul" (found as core/DataFiles.h looks up data files) and fills GreyTable.
// A missing file leaves the palette all zero.
void LoadPalette();
// Same, from a path or from the file's bytes (at most the first 768 are used).
[[nodiscard]] bool LoadPaletteFromFile(const std::filesystem::path& path);
void LoadPaletteFromBytes(std::span<const uint8_t> bytes);
void FreePalette();
// The 768 palette bytes (red, green, blue per entry).
// tests only: lets a test read what the program keeps.
const uint8_t* GetPalette();
// Start-up, before the configuration is read: the pixel format and the game-area size follow
// the configuration (core/ConfigObserver.h).
void RegisterGraphicsConfigObserver();

// Grey of a 15-bit colour, indexed by the colour (entry 0 stays 0). Filled by LoadPalette.
extern uint16_t GreyTable[32768];
// (green + top four bits of red + blue) / 3 of any 16-bit value: 0..25.
extern const uint8_t* const GreyLevelTable;

// --- Blend tables: T[destination channel][source channel], results 0..31

enum BlendTableIndex : int32_t {
    kBlendMultiply,
    kBlendAdd,
    kBlendAddProduct,
    kBlendHalfSumProduct,
    kBlendQuarterSumProduct,
    kBlendSubtractSource,
    kBlendSubtractDestination,
    kBlendTableCount
};
using BlendTable = uint16_t[32][32];
extern const BlendTable* const BlendTables; // kBlendTableCount tables

// [shade level j][channel v] = v * (32 - j) / 32
extern const uint8_t (*const ShadeTable)[32];
// [channel v][shade level j]: ShadeTable[j][v] placed at the blue, green and red bits.
struct ShadeChannelTableSet {
    int32_t blue[32][32];
    int32_t green[32][32];
    int32_t red[32][32];
};
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
extern const ShadeChannelTableSet& ShadeChannelTables;

// cos and sin of i/256 of a turn, 16.16 fixed point, truncated toward zero.
extern const int32_t* const CosTable;
extern const int32_t* const SinTable;

// Rows of the 44-row diamond land tile: left x, width, offset into the 1012 raw pixels, end x.
struct LandTileRowTables {
    int32_t left[44];
    int32_t width[44];
    int32_t offset[44];
    int32_t end[44];
};
extern const LandTileRowTables& LandTileRows;

// Screen position of the top of map tile (x, y): column (mapWidth + x - y) * 22 - viewX, row
// (x + y) * 22 - viewY + 20. The scene supplies the facet width and its view position.
void TileToScreen(int32_t tileX, int32_t tileY, int32_t mapWidth, int32_t viewX, int32_t viewY,
                  int32_t& screenX, int32_t& screenY);

