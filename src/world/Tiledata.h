// Tiledata: one record per land graphic and one per item graphic, read once from "tiledata.mul"
// into two 16384-entry tables that the world model consults on every placement, walk and draw.
//
// Lookups never fail: a graphic outside 0..16383 (graphic plus a graphic offset can overflow)
// and any lookup before the tables exist read an all-zero record. Loading a short or damaged
// file keeps whatever whole records it held and leaves the rest zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int32_t kTiledataRecords = 16384;
inline constexpr size_t kLandRecordSize = 26;
inline constexpr size_t kItemRecordSize = 37;
inline constexpr size_t kLandGroupSize = 4 + 32 * kLandRecordSize; // 836
inline constexpr size_t kItemGroupSize = 4 + 32 * kItemRecordSize; // 1188
inline constexpr size_t kLandSectionSize = 512 * kLandGroupSize;   // 428,032
inline constexpr size_t kTiledataFileSize = kLandSectionSize + 512 * kItemGroupSize;

// Item flag bits the world model reads.
inline constexpr uint32_t kTileImpassable = 0x40;
inline constexpr uint32_t kTileWet = 0x80;
inline constexpr uint32_t kTileSurface = 0x200;
inline constexpr uint32_t kTileHalfHeight = 0x400;
inline constexpr uint32_t kTileStackable = 0x800;
inline constexpr uint32_t kTileArticleA = 0x4000;
inline constexpr uint32_t kTileArticleAn = 0x8000;
inline constexpr uint32_t kTileSeasonal = 0x20000;
inline constexpr uint32_t kTileMap = 0x100000;
inline constexpr uint32_t kTileContainer = 0x200000;
inline constexpr uint32_t kTileLightSource = 0x800000;
inline constexpr uint32_t kTileAnimated = 0x1000000;

struct TiledataLandRecord {
    uint32_t flags = 0;
    uint16_t textureId = 0;
    char name[20] = {};
};

struct TiledataItemRecord {
    uint32_t flags = 0;
    uint8_t weight = 0;
    uint8_t layer = 0;
    uint32_t value = 0;      // low 16 bits: the initial amount of map statics
    uint16_t animId = 0;     // equipment animation id
    uint16_t staticHue = 0;  // initial hue of map statics
    uint16_t value3 = 0;
    uint8_t height = 0;
    char name[20] = {};
};

// Allocates both tables zeroed (world-model start-up) and frees them (its exit handler).
void AllocateTiledataTables();
void FreeTiledataTables();
bool TiledataTablesExist();

// Parses a whole "tiledata.mul" image. Returns false when the bytes end before the last
// record; the records that were complete are kept.
[[nodiscard]] bool LoadTiledataFromBytes(const uint8_t* data, size_t size);
[[nodiscard]] bool LoadTiledataFromFile(const std::string& path);
// Reads "tiledata.mul" as a data file (core/DataFiles.h); a missing file leaves the tables as they are.
void LoadTiledata();

// The record of a graphic, or an all-zero record outside the table.
const TiledataLandRecord& GetLandTiledata(int32_t graphic);
const TiledataItemRecord& GetItemTiledata(int32_t graphic);

// Clears flag bits of an item record (the art remap of the definition tables); nothing outside
// the table.
void ClearItemTiledataFlag(int32_t graphic, uint32_t flag);
class DefTable;
// Start-up, once tiledata and the definition tables are loaded: an item whose art the art table
// (core/DefTables.h) remaps to an item lacking the art-remap flag 0x40000 loses the flag too.
// Nothing without a table.
void ApplyArtDefinitionsToTiledata(const DefTable* art);

// Run-time replacement of 32 records (the world-editing packet). data is the group header and
// 32 records in file layout, host order. Writes them into the file when it can be opened and
// always into the tables. False when the group or the size is wrong (nothing changes).
bool UpdateLandTiledata(int32_t group, const uint8_t* data, size_t size);
bool UpdateItemTiledata(int32_t groupIndex, const uint8_t* data, size_t size);

bool IsContainerGraphic(int32_t graphic);
bool IsMapGraphic(int32_t graphic);
bool IsDrawnByAmountGraphic(int32_t graphic);
// tests only: lets a test read what the program keeps.
bool IsPileGraphic(int32_t graphic);
// Graphics 1, 8600..8610, 8612 and 8636: never shown on the radar.
bool IsInvisibleGraphic(int32_t graphic);

// The tiledata name, singular or plural, with "a ", "an " or "the " by the article bits when
// plural is false.
std::string GetTileNameWithArticle(int32_t graphic, bool plural);
// The tiledata name with the plural or singular parts of its "%plural/singular%" segments.
std::string BuildTileName(const char* name, size_t length, bool plural);

// Which graphics are spellbooks is the spell tables' knowledge (the character windows), which
// install their answer with the spell table; until then no graphic is a spellbook. The source
// lives until the program ends (null forgets it).
class SpellbookGraphics {
public:
    virtual ~SpellbookGraphics() = default;
    // The spellbook type of the graphic, 0 when it is none.
    virtual int32_t BookTypeOf(int32_t graphic) const { return 0; }
};
void SetSpellbookGraphics(const SpellbookGraphics* source);
bool IsSpellbookGraphic(int32_t graphic);
