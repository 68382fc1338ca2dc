// Map and statics blocks: reading them through the difference lists, the land cells and the
// statics made from them, the statics that leave the window, and the map-block check.
#include "world/Terrain.h"
#include "world/ItemOperations.h"

#include "core/DefTables.h"
#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/ObjectPools.h"
#include "world/SceneGrid.h"
#include "world/SceneGridLocal.h"
#include "world/TerrainLocal.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"

#include <nettle/md5.h>

#include <algorithm>
#include <vector>

namespace {

struct BlockCheck {
    std::vector<uint8_t> expected; // two 4-bit values per byte, even blocks in the high half
    std::vector<bool> checked;
} g_check;

} // namespace

void terrain::CheckMapBlock(int32_t block, std::span<const uint8_t> bytes)
{
    if (!MapBlockCheckOn() || block < 0)
        return;
    auto index = static_cast<size_t>(block);
    if (index / 2 >= g_check.expected.size())
        return;
    if (g_check.checked.size() <= index)
        g_check.checked.resize(index + 1, false);
    if (g_check.checked[index])
        return;
    g_check.checked[index] = true;
    uint8_t packed = g_check.expected[index / 2];
    uint8_t expected = (block & 1) ? (packed & 0x0F) : (packed >> 4);
    if (MapBlockDigestNibble(bytes) != expected)
        SendPacket(BuildMapBlockPacket(static_cast<uint32_t>(block), 0,
                                       std::span<const uint8_t, kMapBlockBytes>(bytes.data(), kMapBlockBytes)));
}

void terrain::ReleaseStaticsLeavingWindow()
{
    std::vector<StaticObject*> leaving;
    for (StaticObject* s = PlacedObjectList.head; s; s = s->m_placedNext)
        if (!s->IsItem() && !s->IsMultiComponent() && !s->IsPreview() &&
            !terrain::InsideStaticsWindow(s->m_x >> 3, s->m_y >> 3))
            leaving.push_back(s);
    for (StaticObject* s : leaving)
        s->Release();
}

void terrain::LoadStaticsBlock(int32_t blockX, int32_t blockY, int32_t dataX, int32_t dataY)
{
    std::span<const uint8_t> records = GetStaticsBlock(terrain::BlockNumber(dataX, dataY));
    const DefTable* art = GetDefTable(kDefArt);
    for (size_t at = 0; at + kStaticsRecordBytes <= records.size(); at += kStaticsRecordBytes) {
        const uint8_t* r = records.data() + at;
        int32_t graphic = ReadLe16(r);
        int32_t x = r[2], y = r[3];
        auto z = static_cast<int8_t>(r[4]);
        uint16_t hue = ReadLe16(r + 5);
        // A record that claims a cell outside its own block is damaged; it would stay out of
        // reach of the window's own bookkeeping.
        if (x > 7 || y > 7)
            continue;
        if (graphic >= 0x4000)
            graphic = 1;
        StaticObject* object = AllocStaticObject(graphic);
        if (object->GetTileFlags() & kTileLightSource)
            object->m_direction = GetItemTiledata(object->m_graphic).layer;
        object->m_hue = hue;
        auto artId = static_cast<uint16_t>(object->m_graphic + 0x4000);
        if (hue == 0 && art && art->IsRemapped(artId))
            object->m_drawnHue = static_cast<uint16_t>(art->GetValue(artId));
        else
            object->m_drawnHue = NormalizeHue(hue);
        object->PlaceAt(PackXY(blockX * 8 + x, blockY * 8 + y), z);
    }
}

namespace {

// Whether the 4 x 4 cells around a flat cell hold another altitude: a flat textured cell next to
// a slope is drawn stretched so that its edges meet the slope's. A cell off the map ends the test.
bool NeighboursDiffer(int32_t x, int32_t y, int32_t altitude)
{
    for (int32_t ny = y - 1; ny <= y + 2; ++ny)
        for (int32_t nx = x - 1; nx <= x + 2; ++nx) {
            if (!terrain::InMap(nx, ny))
                return false;
            if (GetMapAltitude(nx, ny) != altitude)
                return true;
        }
    return false;
}

// The tiles a ReusedLandScope holds for the land cells made while it lives.
struct ReusedLand {
    bool active = false;
    // HoldFlushedLand: the lists stay set between builds and keep what a build left over.
    bool held = false;
    std::vector<LandTile*> plain;
    std::vector<StretchedLandTile*> stretched;
    // Whether the land graphics asked about have a texture, by the graphic's low byte: a square
    // holds a few graphics, each over many cells, and neither the season nor the tiledata change
    // while it is made. A graphic of the slot's byte other than the one kept asks again.
    static constexpr size_t kTextureSlots = 256;
    // The graphic's index plus one: 0 is no graphic.
    int32_t textureKey[kTextureSlots] = {};
    // Bytes rather than bools: a bool read back is checked for a valid value by the sanitizer, and
    // that check is traced in the fuzz build, once for each cell of a square.
    uint8_t textured[kTextureSlots] = {};

    void ForgetTextures() { std::fill_n(textureKey, kTextureSlots, 0); }
};
ReusedLand g_reused;

bool IsTextured(int32_t landIndex)
{
    // Outside a build every slot is empty.
    const size_t slot = static_cast<size_t>(landIndex) % ReusedLand::kTextureSlots;
    if (landIndex + 1 == g_reused.textureKey[slot])
        return g_reused.textured[slot] != 0;
    const bool textured = GetLandTiledata(SeasonTranslate(landIndex) & 0x7FFF).textureId != 0;
    if (g_reused.active) {
        g_reused.textureKey[slot] = landIndex + 1;
        g_reused.textured[slot] = textured ? 1 : 0;
    }
    return textured;
}

} // namespace

// Makes the tile for map cell (mapX, mapY) and places it at (x, y).
void terrain::CreateLandTile(int32_t rawGraphic, int32_t mapX, int32_t mapY, int32_t x, int32_t y)
{
    int8_t corners[4];
    GetCornerAltitudes(mapX, mapY, corners);
    CreateLandTileWithCorners(rawGraphic, mapX, mapY, x, y, corners);
}

namespace {

// The tile of a textured cell: stretched unless it and the cells around it are flat.
void MakeTexturedLandTile(int32_t landIndex, int32_t mapX, int32_t mapY, int32_t x, int32_t y, const int8_t corners[4])
{
    const bool flat = corners[0] == corners[1] && corners[1] == corners[2] && corners[2] == corners[3];
    const bool stretched = !flat || NeighboursDiffer(mapX, mapY, corners[0]);
    if (stretched) {
        int32_t z = (corners[0] + corners[1] + corners[2] + corners[3]) >> 2;
        int8_t cells[9][4];
        for (int32_t i = 0; i < 9; ++i)
            GetCornerAltitudes(mapX - 1 + i % 3, mapY - 1 + i / 3, cells[i]);
        terrain::PlaceStretchedLandTile(g_reused.stretched, landIndex, x, y, z, corners, cells);
    } else {
        terrain::PlaceLandTile(g_reused.plain, landIndex, x, y, corners[0]);
    }
}

} // namespace

void terrain::CreateLandTileWithCorners(int32_t rawGraphic, int32_t mapX, int32_t mapY, int32_t x, int32_t y,
                                        const int8_t corners[4])
{
    const int32_t landIndex = rawGraphic & 0x7FFF;
    if (IsTextured(landIndex))
        MakeTexturedLandTile(landIndex, mapX, mapY, x, y, corners);
    else
        terrain::PlaceLandTile(g_reused.plain, landIndex, x, y, corners[0]);
}

bool terrain::IsLandTextured(int32_t landIndex) { return IsTextured(landIndex); }

void terrain::ForgetLandTextures() { g_reused.ForgetTextures(); }

void terrain::CreateTexturedLandTile(int32_t landIndex, int32_t mapX, int32_t mapY, int32_t x, int32_t y,
                                     const int8_t corners[4])
{
    MakeTexturedLandTile(landIndex, mapX, mapY, x, y, corners);
}

void terrain::PlaceFlatLandTiles(const LandCells& cells, int32_t from, int32_t to, int32_t xFirst, int32_t y)
{
    terrain::PlaceLandTiles(g_reused.plain, cells.raw + from, cells.corners + from, to - from, xFirst + from, y);
}

terrain::ReusedLandScope::ReusedLandScope()
{
    g_reused.active = true;
    g_reused.ForgetTextures();
    SetFlushedLandLists(&g_reused.plain, &g_reused.stretched);
}

namespace {

void ReleaseReusedLand()
{
    SetFlushedLandLists(nullptr, nullptr);
    for (LandTile* tile : g_reused.plain)
        tile->Release();
    for (StretchedLandTile* tile : g_reused.stretched)
        tile->Release();
    g_reused.plain.clear();
    g_reused.stretched.clear();
}

} // namespace

terrain::ReusedLandScope::~ReusedLandScope()
{
    g_reused.active = false;
    g_reused.ForgetTextures();
    if (!g_reused.held)
        ReleaseReusedLand();
}

void HoldFlushedLand(bool hold)
{
    g_reused.held = hold;
    if (hold)
        SetFlushedLandLists(&g_reused.plain, &g_reused.stretched);
    else if (!g_reused.active)
        ReleaseReusedLand();
}

// --- Blocks ---------------------------------------------------------------------------------

std::span<const uint8_t> GetMapBlock(int32_t block)
{
    if (block < 0 || block >= MapBlocksX * MapBlocksY)
        return {};
    const FacetInfo& facet = GetFacetInfo(CurrentFacet);
    const uint8_t* bytes = nullptr;
    int32_t diff = FindMapDiff(static_cast<uint32_t>(block), CurrentFacet);
    if (diff >= 0)
        bytes = GetMulRecord(facet.mapDiff, diff);
    if (bytes == nullptr)
        bytes = GetMulRecord(facet.map, block);
    return bytes ? std::span<const uint8_t>(bytes, kMapBlockBytes) : std::span<const uint8_t>{};
}

std::span<const uint8_t> GetStaticsBlock(int32_t block)
{
    if (block < 0 || block >= MapBlocksX * MapBlocksY)
        return {};
    const FacetInfo& facet = GetFacetInfo(CurrentFacet);
    int32_t length = 0;
    const uint8_t* bytes = nullptr;
    int32_t diff = FindStaticsDiff(static_cast<uint32_t>(block), CurrentFacet);
    if (diff >= 0)
        bytes = GetMulEntry(facet.staticsDiffIndex, facet.staticsDiffData, diff, &length, nullptr);
    else
        bytes = GetMulEntry(facet.staticsIndex, facet.staticsData, block, &length, nullptr);
    if (bytes == nullptr || length <= 0)
        return {};
    // Whole records only: a trailing part of one is no record.
    size_t whole = static_cast<size_t>(length) / kStaticsRecordBytes * kStaticsRecordBytes;
    return {bytes, whole};
}

int32_t GetLandGraphic(int32_t x, int32_t y)
{
    int32_t raw = terrain::RawLandGraphic(x, y);
    return raw == kNoLandGraphic ? raw : SeasonTranslate(raw);
}

// --- The map-block check ----------------------------------------------------------------------

void SetMapBlockCheckEnabled(bool enabled)
{
    // Land left waiting was to be read without the checks.
    if (enabled && !terrain::MapBlockCheckOn())
        scene::MakePendingLand();
    terrain::SetMapBlockCheckOn(enabled);
}

bool MapBlockCheckEnabled() { return terrain::MapBlockCheckOn(); }

void SetMapBlockCheckTable(std::span<const uint8_t> expected)
{
    g_check.expected.assign(expected.begin(), expected.end());
    g_check.checked.clear();
}

uint8_t MapBlockDigestNibble(std::span<const uint8_t> block)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, block.size(), block.data());
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return digest[0] & 0x0F;
}

void terrain::ResetMapBlockChecks() { g_check.checked.clear(); }

