/*
 * Keeps the piece list of the one placement preview and turns it into ghost statics in the scene.
 * Init must come first, since both loaders do nothing until the preview exists. A loader fills the
 * list and sets state 1; PlaceMultiPreviewAtCursor then asks the cursor for a tile, and Place
 * makes one ghost per piece there. The ghosts hang on PreviewList, apart from the piece list, so
 * freeing the list leaves them in the scene until RemovePieces runs.
 */
#include "world/MultiPreview.h"

#include "core/FreedSlots.h"
#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "world/HouseDesignState.h"
#include "world/Multis.h"
#include "world/ObjectPools.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <new>
#include <vector>

namespace {

// The offsets already have the loader's reference offset taken off, so Place only adds the target
// tile.
struct Piece {
    int16_t dx = 0, dy = 0, dz = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
};

// hasList and pieces are separate because a loaded list may be empty and still count as pending.
// After Place, currentZ keeps the altitude of the last piece.
struct PreviewState {
    bool exists = false;
    int32_t currentZ = 0;
    int32_t state = 0;
    bool hasList = false;
    std::string name;
    std::vector<Piece> pieces;
};

PreviewState g_preview;
MultiPreviewCursor* g_cursor = nullptr;

// A repaint makes and frees every ghost.
FreedSlots g_freeGhosts(sizeof(MultiPreviewStatic), 4096);

// Leaves altitude and state to the caller: Cancel resets both, Clear only the altitude, and the
// loaders set the state anew.
void FreeList()
{
    g_preview.pieces.clear();
    g_preview.name.clear();
    g_preview.hasList = false;
}

} // namespace

void* MultiPreviewStatic::operator new(size_t size) { return g_freeGhosts.Take(size); }

void MultiPreviewStatic::operator delete(void* slot, size_t size) { g_freeGhosts.Give(slot, size); }

void MultiPreview::Init()
{
    g_preview = {};
    g_preview.exists = true;
}

void MultiPreview::Release()
{
    // Resetting the state also clears exists, so the loaders refuse until the next Init.
    RemovePieces();
    FreeList();
    g_preview = {};
}

bool MultiPreview::IsPending() { return g_preview.hasList; }

bool MultiPreview::Cancel()
{
    if (!g_preview.hasList || g_preview.state != 1)
        return false;
    FreeList();
    g_preview.currentZ = 0;
    g_preview.state = 0;
    return true;
}

void MultiPreview::RemovePieces()
{
    // The loop advances only because Release takes the ghost off the head of PreviewList. If the
    // head has not changed it stops, as it would otherwise spin forever. The ghost's neighbour is
    // read before the release, and afterwards only the pointer is compared.
    while (MultiPreviewStatic* ghost = PreviewList) {
        if (ghost->m_cellPrev)
            InvalidateObjectRect(ghost->m_cellPrev);
        ghost->Release();
        if (PreviewList == ghost) // a release already under way
            break;
    }
}

// A null z merely asks whether a placement is in use.
bool MultiPreview::GetPlacementAltitude(int32_t* z)
{
    if (g_preview.state != 1)
        return false;
    if (z)
        *z = g_preview.currentZ;
    return true;
}

bool MultiPreview::LoadMulti(int32_t multiId, int32_t xOffset, int32_t yOffset, int32_t zOffset)
{
    if (!g_preview.exists)
        return false;
    int32_t length = 0;
    const uint8_t* bytes = GetMulEntry(kMulMultiIdx, kMulMulti, multiId, &length, nullptr);
    if (bytes == nullptr || length <= 0)
        return false;
    FreeList();
    // A partial record at the end is dropped: 30 bytes give 2 pieces. Unlike AddMultiComponent,
    // this reads neither the flags nor treats the first record apart, so every whole record
    // becomes a piece, with hue 0.
    const int32_t count = length / kMultiRecordBytes;
    g_preview.pieces.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes + static_cast<size_t>(i) * kMultiRecordBytes;
        Piece& p = g_preview.pieces[static_cast<size_t>(i)];
        p.graphic = ReadLe16(r);
        // A stored -3 with an xOffset of 2 becomes -5.
        p.dx = static_cast<int16_t>(static_cast<int16_t>(ReadLe16(r + 2)) - xOffset);
        p.dy = static_cast<int16_t>(static_cast<int16_t>(ReadLe16(r + 4)) - yOffset);
        p.dz = static_cast<int16_t>(static_cast<int16_t>(ReadLe16(r + 6)) - zOffset);
    }
    g_preview.name = "multi";
    g_preview.hasList = true;
    g_preview.state = 1;
    return true;
}

void MultiPreview::LoadObjectList(int32_t count, const int32_t* values, int32_t xOffset, int32_t yOffset,
                                  int32_t zOffset)
{
    if (!g_preview.exists)
        return;
    FreeList();
    // A count of 0 or null values leaves an empty list that is still pending with state 1.
    if (count > 0 && values != nullptr) {
        g_preview.pieces.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const int32_t* v = values + static_cast<size_t>(i) * 5;
            Piece& p = g_preview.pieces[static_cast<size_t>(i)];
            p.graphic = static_cast<uint16_t>(v[0]);
            p.hue = static_cast<uint16_t>(v[1]);
            p.dx = static_cast<int16_t>(static_cast<int16_t>(v[2]) - xOffset);
            p.dy = static_cast<int16_t>(static_cast<int16_t>(v[3]) - yOffset);
            p.dz = static_cast<int16_t>(static_cast<int16_t>(v[4]) - zOffset);
        }
    }
    g_preview.name = "objlist";
    g_preview.hasList = true;
    g_preview.state = 1;
}

void MultiPreview::Place(int32_t x, int32_t y)
{
    if (!g_preview.hasList)
        return;
    const int32_t tool = GetHouseDesignTool();
    int32_t base = 0, high = 0;
    int32_t value = 0;
    // Only base is used below; high is there because the call fills both. Ghosts on the top
    // surface are made with value 1, the others with 0.
    if (tool == 0 || tool == 2 || tool == 3) {
        GetHouseDesignFloorZRange(base, high, -1);
    } else if (tool == 4) {
        GetHouseDesignFloorZRange(base, high, HouseDesignContainsPoint(x, y) ? 0 : -1);
    } else {
        base = GetTopSurfaceZ(x, y);
        value = 1;
    }
    // Ghosts of a previous placement that no repaint took away go first.
    RemovePieces();
    for (const Piece& p : g_preview.pieces) {
        // Set before the ghost is made: the constructor is given no altitude, and
        // GetPlacementAltitude answers with this one meanwhile. Base 7 and dz 5 give 12.
        g_preview.currentZ = base + p.dz;
        auto* ghost = new MultiPreviewStatic(p.graphic, x + p.dx, y + p.dy, p.hue, value);
        if (ghost->m_cellPrev)
            InvalidateObjectRect(ghost->m_cellPrev);
    }
}

// Ghosts already in the scene keep their hue; the next Place uses the new one.
void MultiPreview::SetHue(uint16_t hue)
{
    for (Piece& p : g_preview.pieces)
        p.hue = hue;
}

void MultiPreview::Clear()
{
    // The state stays, so after a load GetPlacementAltitude still answers true, with 0.
    FreeList();
    g_preview.currentZ = 0;
}

int32_t MultiPreview::PieceCount() { return static_cast<int32_t>(g_preview.pieces.size()); }

const std::string& MultiPreview::SourceName() { return g_preview.name; }

int32_t MultiPreview::GhostCount()
{
    int32_t count = 0;
    for (MultiPreviewStatic* ghost = PreviewList; ghost; ghost = ghost->m_previewNext)
        ++count;
    return count;
}

void SetMultiPreviewCursor(MultiPreviewCursor* cursor) { g_cursor = cursor; }

void PlaceMultiPreviewAtCursor()
{
    int32_t x = 0, y = 0;
    // The cursor is asked only while a list is pending; without a tile under it nothing is placed
    // or removed.
    if (MultiPreview::IsPending() && g_cursor != nullptr && g_cursor->TileUnderCursor(x, y))
        MultiPreview::Place(x, y);
}
