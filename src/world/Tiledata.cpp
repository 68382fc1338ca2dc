/*
 * Keeps the land and item records of tiledata.mul in two in-memory tables and answers questions
 * about graphics from them. Loading decodes the land section and then the item section, both cut
 * into groups of 32 records behind a 4-byte header. Lookups fall back to a zero record, so they
 * work before the tables exist and for graphics out of range. Updates replace one group at a time
 * in the file, where it may be written, and in memory, then have the placed objects and lists that
 * depend on the changed fields refreshed.
 */
#include "world/Tiledata.h"

#include "core/DataFiles.h"
#include "core/WritableDataFiles.h"
#include "core/DefTables.h"
#include "core/LittleEndian.h"
#include "world/SceneGrid.h"
#include "world/WorldLists.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<TiledataLandRecord[]> g_landTable;
std::unique_ptr<TiledataItemRecord[]> g_itemTable;
// Not owned: the object must outlive its use here, or be replaced through SetSpellbookGraphics
// first.
const SpellbookGraphics* g_spellbookGraphics = nullptr;

// The lookups return these by reference, so they have to live as long as the program.
const TiledataLandRecord kEmptyLand{};
const TiledataItemRecord kEmptyItem{};

// The name is copied as raw bytes, so one that fills its field has no terminator and must be read
// with the field's size as its limit.
TiledataLandRecord DecodeLand(const uint8_t* p)
{
    TiledataLandRecord record;
    record.flags = ReadLe32(p);
    record.textureId = ReadLe16(p + 4);
    std::memcpy(record.name, p + 6, sizeof record.name);
    return record;
}

TiledataItemRecord DecodeItem(const uint8_t* p)
{
    TiledataItemRecord record;
    record.flags = ReadLe32(p);
    record.weight = p[4];
    record.layer = p[5];
    record.value = ReadLe32(p + 6);
    record.animId = ReadLe16(p + 10);
    record.staticHue = ReadLe16(p + 12);
    record.value3 = ReadLe16(p + 14);
    record.height = p[16];
    std::memcpy(record.name, p + 17, sizeof record.name);
    return record;
}

bool WriteAt(size_t offset, const uint8_t* data, size_t size)
{
    // Installed data stays as it is: only a file the user may write is changed.
    if (!IsDataFileWritable("tiledata.mul"))
        return false;
    // "r+b" changes the bytes in place: it neither truncates the file nor creates a missing one.
    std::FILE* file = std::fopen(FindDataFile("tiledata.mul").c_str(), "r+b");
    if (!file)
        return false;
    bool ok = std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    return ok;
}

bool InTable(int32_t graphic) { return graphic >= 0 && graphic < kTiledataRecords; }

} // namespace

void AllocateTiledataTables()
{
    g_landTable = std::make_unique<TiledataLandRecord[]>(kTiledataRecords);
    g_itemTable = std::make_unique<TiledataItemRecord[]>(kTiledataRecords);
}

void FreeTiledataTables()
{
    g_landTable.reset();
    g_itemTable.reset();
}

bool TiledataTablesExist() { return g_landTable && g_itemTable; }

// Stops with false at the first record that does not fit whole; the records decoded before it stay
// in the tables. Tables that exist already are overwritten in place, not cleared first.
bool LoadTiledataFromBytes(const uint8_t* data, size_t size)
{
    if (!TiledataTablesExist())
        AllocateTiledataTables();
    // With size 0 the first bounds check fails before the null pointer is read.
    if (!data)
        size = 0;
    size_t pos = 0;
    for (int32_t i = 0; i < kTiledataRecords; ++i) {
        // Skips the group header before records 0, 32, 64 and so on; record 32 thus starts 8 bytes
        // beyond the size of the 32 records before it.
        if (i % 32 == 0)
            pos += 4;
        if (pos + kLandRecordSize > size)
            return false;
        g_landTable[i] = DecodeLand(data + pos);
        pos += kLandRecordSize;
    }
    for (int32_t i = 0; i < kTiledataRecords; ++i) {
        if (i % 32 == 0)
            pos += 4;
        if (pos + kItemRecordSize > size)
            return false;
        g_itemTable[i] = DecodeItem(data + pos);
        pos += kItemRecordSize;
    }
    return true;
}

bool LoadTiledataFromFile(const std::string& path)
{
    return ParseWholeFile(path, kTiledataFileSize * 2, LoadTiledataFromBytes).value_or(false);
}

void LoadTiledata()
{
    // A missing or short file leaves zero records where it has none.
    (void)LoadTiledataFromFile(FindDataFile("tiledata.mul").string());
}

// The reference points into the table itself, so a later update shows through it and freeing or
// reallocating the tables leaves it dangling.
const TiledataLandRecord& GetLandTiledata(int32_t graphic)
{
    return g_landTable && InTable(graphic) ? g_landTable[graphic] : kEmptyLand;
}

const TiledataItemRecord& GetItemTiledata(int32_t graphic)
{
    return g_itemTable && InTable(graphic) ? g_itemTable[graphic] : kEmptyItem;
}

// Changes the table only, not the file. UpdateItemTiledata stores whole records, so it can bring a
// cleared flag back.
void ClearItemTiledataFlag(int32_t graphic, uint32_t flag)
{
    if (g_itemTable && InTable(graphic))
        g_itemTable[graphic].flags &= ~flag;
}

void ApplyArtDefinitionsToTiledata(const DefTable* art)
{
    constexpr uint32_t kTileFlagArtRemap = 0x40000;
    constexpr int32_t kTiledataItemCount = 16384;
    constexpr uint16_t kItemArtBase = 0x4000; // item graphics are asked as 0x4000 plus the graphic
    if (art == nullptr)
        return;
    // An item remapped to an item whose art is not itself remapped loses the flag.
    for (int32_t item = 0; item < kTiledataItemCount; ++item) {
        if ((GetItemTiledata(item).flags & kTileFlagArtRemap) == 0)
            continue;
        // Item 5 is asked as 0x4005; if that gives 0x4009 and item 9 lacks the flag, item 5 loses
        // it. Flags are cleared during the pass, so a later item remapped to item 5 then loses its
        // own too. Results below 0x4000 are not item art and are passed over, which also keeps the
        // subtraction from going negative.
        uint16_t to = TranslateId(art, static_cast<uint16_t>(kItemArtBase + item), 0);
        if (to >= kItemArtBase && (GetItemTiledata(to - kItemArtBase).flags & kTileFlagArtRemap) == 0)
            ClearItemTiledataFlag(item, kTileFlagArtRemap);
    }
}

bool UpdateLandTiledata(int32_t group, const uint8_t* data, size_t size)
{
    if (group < 0 || group >= 512 || !data || size < kLandGroupSize || !TiledataTablesExist())
        return false;
    // The file copy is best effort: without a writable file the session still sees the change.
    WriteAt(static_cast<size_t>(group) * kLandGroupSize, data, kLandGroupSize);
    for (int32_t r = 0; r < 32; ++r) {
        int32_t graphic = group * 32 + r;
        TiledataLandRecord record = DecodeLand(data + 4 + r * kLandRecordSize);
        // The comparison needs the old texture, so it comes before the store.
        if (record.textureId != g_landTable[graphic].textureId)
            InvalidateLandTilesOfGraphic(graphic);
        g_landTable[graphic] = record;
    }
    return true;
}

bool UpdateItemTiledata(int32_t groupIndex, const uint8_t* data, size_t size)
{
    if (groupIndex < 512 || groupIndex >= 1024 || !data || size < kItemGroupSize || !TiledataTablesExist())
        return false;
    // Item groups are numbered on from the 512 land groups: index 513 is item group 1, graphics 32
    // to 63, one group past the start of the item section.
    int32_t group = groupIndex - 512;
    WriteAt(kLandSectionSize + static_cast<size_t>(group) * kItemGroupSize, data, kItemGroupSize);
    bool listsChanged = false;
    for (int32_t r = 0; r < 32; ++r) {
        int32_t graphic = group * 32 + r;
        TiledataItemRecord record = DecodeItem(data + 4 + r * kItemRecordSize);
        // This is a reference to the slot, not a copy: once the new record is stored it reads the
        // new values, so both comparisons have to be made before that.
        const TiledataItemRecord& old = g_itemTable[graphic];
        bool resort = record.flags != old.flags || record.staticHue != old.staticHue;
        // The XOR leaves just the bits that changed. The lists are rebuilt once after the loop,
        // however many records of the group changed them.
        if ((record.flags ^ old.flags) & (kTileLightSource | kTileAnimated))
            listsChanged = true;
        g_itemTable[graphic] = record;
        if (resort)
            ReinsertObjectsOfGraphic(graphic);
    }
    if (listsChanged)
        RebuildLightAndAnimatedLists();
    return true;
}

bool IsContainerGraphic(int32_t graphic) { return (GetItemTiledata(graphic).flags & kTileContainer) != 0; }
bool IsMapGraphic(int32_t graphic) { return (GetItemTiledata(graphic).flags & kTileMap) != 0; }
bool IsDrawnByAmountGraphic(int32_t graphic) { return graphic == 654 || graphic == 3821 || graphic == 3824; }

bool IsPileGraphic(int32_t graphic)
{
    return (GetItemTiledata(graphic).flags & kTileStackable) != 0 && !IsDrawnByAmountGraphic(graphic);
}

bool IsInvisibleGraphic(int32_t graphic)
{
    return graphic == 1 || (graphic >= 8600 && graphic <= 8610) || graphic == 8612 || graphic == 8636;
}

// "loa%ves/f%" gives "loaves" in the plural and "loaf" otherwise; "arrow%s%" gives "arrows" and
// "arrow". Reading ends at length or at a zero byte, whichever comes first.
std::string BuildTileName(const char* name, size_t length, bool plural)
{
    std::string out;
    size_t i = 0;
    while (i < length && name[i] != '\0') {
        if (name[i] != '%') {
            out += name[i++];
            continue;
        }
        // A segment: %plural/singular% or %plural%; an unclosed one runs to the end.
        ++i;
        std::string pluralPart, singularPart;
        bool inSingular = false;
        while (i < length && name[i] != '\0' && name[i] != '%') {
            // Only the first slash separates the two forms; a further one is kept as a character
            // of the singular.
            if (name[i] == '/' && !inSingular)
                inSingular = true;
            else
                (inSingular ? singularPart : pluralPart) += name[i];
            ++i;
        }
        if (i < length && name[i] == '%')
            ++i;
        out += plural ? pluralPart : singularPart;
    }
    return out;
}

std::string GetTileNameWithArticle(int32_t graphic, bool plural)
{
    const TiledataItemRecord& record = GetItemTiledata(graphic);
    std::string name = BuildTileName(record.name, sizeof record.name, plural);
    if (plural)
        return name;
    // The two article bits are read together as one value: both set means "the", neither means no
    // article.
    switch (record.flags & (kTileArticleA | kTileArticleAn)) {
    case kTileArticleA: return "a " + name;
    case kTileArticleAn: return "an " + name;
    case kTileArticleA | kTileArticleAn: return "the " + name;
    default: return name;
    }
}

void SetSpellbookGraphics(const SpellbookGraphics* source) { g_spellbookGraphics = source; }

bool IsSpellbookGraphic(int32_t graphic)
{
    // Book type 0 stands for a graphic that is no spellbook; without a source no graphic is one.
    return g_spellbookGraphics != nullptr && g_spellbookGraphics->BookTypeOf(graphic) != 0;
}
