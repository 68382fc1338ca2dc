#include "graphics/ColorTables.h"


#include "core/Config.h"
#include "core/DataFiles.h"
#include "core/Options.h"
#include "graphics/ArtImages.h"
#include "graphics/Spans.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

uint16_t GreyTable[32768];

namespace {

bool g_use565 = false;
uint8_t g_palette[768];

// Constant data, computed by the compiler: nothing runs at start-up, and a page of a table is
// read from the program file only when something first reads it.
// std::cos and std::sin are not constant expressions for every compiler. Over [-pi, pi] these
// series stay within a few units in the last place of the C library's values, and each of the
// 256 table entries truncates to the same integer (checked against the library in the tests).
constexpr double kTablePi = 3.141592653589793;

constexpr double ReduceAngle(double x)
{
    while (x > kTablePi)
        x -= 2 * kTablePi;
    return x;
}

constexpr double ConstantCos(double x)
{
    x = ReduceAngle(x);
    const double x2 = x * x;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 30; ++k) {
        term = -term * x2 / ((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

constexpr double ConstantSin(double x)
{
    x = ReduceAngle(x);
    const double x2 = x * x;
    double term = x, sum = x;
    for (int k = 1; k < 30; ++k) {
        term = -term * x2 / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

struct StaticTables {
    uint8_t greyLevel[65536] = {};
    BlendTable blend[kBlendTableCount] = {};
    uint8_t shade[32][32] = {};
    ShadeChannelTableSet shadeChannels = {};
    int32_t cosTable[256] = {};
    int32_t sinTable[256] = {};
    LandTileRowTables landRows = {};

    constexpr StaticTables()
    {
        for (uint32_t v = 0; v < 65536; ++v)
            greyLevel[v] = static_cast<uint8_t>((((v >> 5) & 31) + ((v >> 11) & 15) + (v & 31)) / 3);

        for (int32_t d = 0; d < 32; ++d) {
            for (int32_t s = 0; s < 32; ++s) {
                int32_t product = (d * s) >> 5;
                auto clamp = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 31)); };
                blend[kBlendMultiply][d][s] = clamp(product);
                blend[kBlendAdd][d][s] = clamp(d + s);
                blend[kBlendAddProduct][d][s] = clamp(d + s + product);
                blend[kBlendHalfSumProduct][d][s] = clamp(((d + s) >> 1) + product);
                blend[kBlendQuarterSumProduct][d][s] = clamp(((d + s) >> 2) + product);
                blend[kBlendSubtractSource][d][s] = clamp(d - s);
                blend[kBlendSubtractDestination][d][s] = clamp(s - d);
            }
        }

        for (int32_t j = 0; j < 32; ++j)
            for (int32_t v = 0; v < 32; ++v)
                shade[j][v] = static_cast<uint8_t>(v * (32 - j) / 32);
        for (int32_t v = 0; v < 32; ++v) {
            for (int32_t j = 0; j < 32; ++j) {
                shadeChannels.blue[v][j] = shade[j][v];
                shadeChannels.green[v][j] = shade[j][v] << 5;
                shadeChannels.red[v][j] = shade[j][v] << 10;
            }
        }

        for (int32_t i = 0; i < 256; ++i) {
            double angle = i * 0.024543692606171875;
            cosTable[i] = static_cast<int32_t>(ConstantCos(angle) * 65536.0);
            sinTable[i] = static_cast<int32_t>(ConstantSin(angle) * 65536.0);
        }

        int32_t rawOffset = 0;
        for (int32_t r = 0; r < 44; ++r) {
            if (r < 22) {
                landRows.left[r] = 21 - r;
                landRows.width[r] = 2 * r + 2;
                landRows.offset[r] = r * (r + 1);
                landRows.end[r] = r + 23;
                rawOffset += 2 * r + 2;
            } else {
                // The lower rows leave out the first and last raw pixel of their row.
                landRows.left[r] = r - 21;
                landRows.width[r] = 86 - 2 * r;
                landRows.offset[r] = rawOffset + 1;
                landRows.end[r] = 65 - r;
                rawOffset += 2 * (43 - r) + 2;
            }
        }
    }
};

constexpr StaticTables g_tablesAtStart;

uint16_t Pack(uint32_t red, uint32_t green, uint32_t blue)
{
    return static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

void FillGreyTable()
{
    GreyTable[0] = 0;
    for (uint32_t c = 1; c < 32768; ++c) {
        uint32_t r = c >> 10, g = (c >> 5) & 31, b = c & 31;
        uint32_t grey = ((536 * r + 104 * g + 160 * b) / 100) >> 3;
        GreyTable[c] = static_cast<uint16_t>(grey | grey << 5 | grey << 10);
    }
}

} // namespace

const uint8_t* const GreyLevelTable = g_tablesAtStart.greyLevel;
const BlendTable* const BlendTables = g_tablesAtStart.blend;
const uint8_t (*const ShadeTable)[32] = g_tablesAtStart.shade;
const ShadeChannelTableSet& ShadeChannelTables = g_tablesAtStart.shadeChannels;
const int32_t* const CosTable = g_tablesAtStart.cosTable;
const int32_t* const SinTable = g_tablesAtStart.sinTable;
const LandTileRowTables& LandTileRows = g_tablesAtStart.landRows;

bool IsUse565() { return g_use565; }

void RefreshDrawingOptions()
{
    g_use565 = GetOption(AdvancedOpt::Use565);
    // A configuration value, not an option row: the option lookup by that name always read 0, so
    // a configured colour never reached the blood span.
    SetCensoredBloodColor(static_cast<uint16_t>(GetConfigSettings().censoredBloodColor));
}

uint16_t RgbTo16(uint8_t red, uint8_t green, uint8_t blue) { return Pack(red, green, blue); }

void LoadPaletteFromBytes(std::span<const uint8_t> bytes)
{
    std::memset(g_palette, 0, sizeof g_palette);
    if (!bytes.empty())
        std::memcpy(g_palette, bytes.data(), std::min(bytes.size(), sizeof g_palette));
    FillGreyTable();
}

bool LoadPaletteFromFile(const std::filesystem::path& path)
{
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
    if (!bytes) {
        // The palette stays as it was (all zero at start); the grey table does not need it.
        FillGreyTable();
        return false;
    }
    LoadPaletteFromBytes(*bytes);
    return true;
}

void LoadPalette()
{
    // There is no palettized desktop on this platform, so no system palette is created.
    // Without the file the palette stays all zero.
    (void)LoadPaletteFromFile(FindDataFile("palette.mul"));
    LoadAnimInfo();
}

void FreePalette() {}

const uint8_t* GetPalette() { return g_palette; }

void TileToScreen(int32_t tileX, int32_t tileY, int32_t mapWidth, int32_t viewX, int32_t viewY,
                  int32_t& screenX, int32_t& screenY)
{
    screenX = (mapWidth + tileX - tileY) * 22 - viewX;
    screenY = (tileX + tileY) * 22 - viewY + 20;
}
