/*
 * Gives a static object its look, its place in the world and its way out of it. SetGraphic settles
 * the drawn art and hue, and the size, pile and art queries are then answered from the graphic,
 * its offset and the tiledata. PlaceAt links an object into the placed list, the cell grid and
 * whichever side lists its flags call for, and RemoveFromWorld undoes this. Previews and house
 * design markers reuse that path but have their own ways of being listed, allocated and released.
 */
#include "world/WorldObject.h"

#include "core/DefTables.h"
#include "core/FreedSlots.h"
#include "core/Options.h"
#include "world/MultiPreview.h"
#include "world/Terrain.h"
#include "world/BodyTables.h"
#include "world/HouseDesignState.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/Tiledata.h"
#include "world/WorldObserversLocal.h"
#include "world/WorldLists.h"
#include "world/WorldListsLocal.h"

#include <cstdlib>

namespace {

bool IsLightGraphic(int32_t graphic)
{
    return (graphic >= 15874 && graphic <= 15883) || (graphic >= 14612 && graphic <= 14633);
}

// Foliage that stays drawn in the leafless seasons.
bool KeepsFoliage(int32_t graphic) { return graphic == 1 || (graphic >= 15935 && graphic <= 16108); }

} // namespace

StaticObject::~StaticObject()
{
    // Either mark is enough: an object not yet removed, or one still linked into the placed list,
    // would leave pointers to freed memory behind.
    if (!m_removed || m_linkedIn)
        StaticObject::RemoveFromWorld();
    // An item's release has already let its texts go; most objects never had one.
    if (m_overheadText != nullptr)
        DeleteOverheadTexts();
    if (m_inRangeList)
        RemoveFromRangeCheckedList(this);
    m_placedNext = m_placedPrev = nullptr;
}

void StaticObject::Release()
{
    // A refused release leaves the object untouched.
    if (!BeginRelease())
        return;
    // The destructor runs by hand because the memory belongs to a pool; it must finish before the
    // slot is handed back.
    this->~StaticObject();
    ReturnToPool(PoolKind::Static, this);
}

// Writes replacementHue only when the art is remapped, so the caller sets its default first.
uint16_t DrawnArtGraphic(uint16_t graphic, uint16_t* replacementHue)
{
    const DefTable* art = GetDefTable(kDefArt);
    // Item art ids start at 0x4000: graphic 5 is looked up as 0x4005, and the mask on the
    // translated id brings it back to the item range.
    const auto artId = static_cast<uint16_t>(graphic + 0x4000);
    if (art == nullptr || !art->IsRemapped(artId))
        return graphic;
    if (replacementHue != nullptr)
        *replacementHue = static_cast<uint16_t>(art->GetValue(artId));
    return static_cast<uint16_t>(TranslateId(art, artId, 0) & 0x3FFF);
}

void StaticObject::SetGraphic(int32_t graphic)
{
    m_graphic = static_cast<uint16_t>(graphic & 0x3FFF);
    uint16_t replacementHue = 0;
    m_drawnGraphic = DrawnArtGraphic(m_graphic, &replacementHue);
    // The object's own hue wins and 0 means it has none, so m_hue must be set before this call for
    // the drawn hue to follow it.
    m_drawnHue = m_hue != 0 ? m_hue : replacementHue;
}

int32_t StaticObject::TileIndex() const
{
    // Tiledata follows the object's own graphic, not the remapped one that is drawn.
    int32_t index = m_graphic + m_graphicOffset;
    return index >= 0 && index < kTiledataRecords ? index : -1;
}

uint32_t StaticObject::GetTileFlags() const { return GetItemTiledata(TileIndex()).flags; }

int32_t StaticObject::GetHeight() const { return GetItemTiledata(TileIndex()).height; }

int32_t StaticObject::GetTileValue3() const { return GetItemTiledata(TileIndex()).value3; }

int32_t StaticObject::GetTopZ() const
{
    int32_t height = GetHeight();
    // Half-height tiles count half, rounded down: at z 10 with height 5 the top is 12, otherwise
    // 15.
    return (GetTileFlags() & kTileHalfHeight) ? m_z + height / 2 : m_z + height;
}

bool StaticObject::IsDrawnByAmount() const { return IsDrawnByAmountGraphic(m_graphic); }

bool StaticObject::IsPile() const
{
    return (GetTileFlags() & kTileStackable) && !IsDrawnByAmount() && m_amount > 1;
}

int32_t StaticObject::GetArtImageId() const
{
    if (m_drawnGraphic > 0x4000)
        return -1;
    if (!IsDrawnByAmount())
        return m_drawnGraphic + m_graphicOffset + 0x4000;
    if (m_amount < 2)
        return m_drawnGraphic + 0x4000;
    // Three neighbouring images stand for the amount: below 2 the base one, 2 to 5 the next, 6 and
    // up the third.
    return m_drawnGraphic + (m_amount <= 5 ? 0x4001 : 0x4002);
}

void StaticObject::GetScreenPoint(int32_t& x, int32_t& y) const
{
    x = (m_screenRect.left + m_screenRect.right) / 2;
    y = (m_screenRect.top + m_screenRect.bottom) / 2;
}

bool StaticObject::IsInRange(int32_t range, int32_t centerX, int32_t centerY) const
{
    // Something inside a container is measured from whatever holds it outermost, since that is
    // what stands in the world.
    const StaticObject* holder = GetOutermostHolder(this);
    int32_t x = holder->m_x;
    int32_t y = holder->m_y;
    if (holder->IsMobile())
        static_cast<const Mobile*>(holder)->GetRangePosition(x, y);
    // The range is a square: with range 2 a point 2 off on both axes is inside, one 3 off on a
    // single axis is not.
    return std::abs(x - centerX) <= range && std::abs(y - centerY) <= range;
}

void StaticObject::PlaceAt(uint32_t xy, int32_t z)
{
    // Placing twice would thread the object into the placed list twice.
    if (m_linkedIn || !m_removed)
        RemoveFromWorld();
    // Tested again because the append below needs the object unlinked, whatever the removal left.
    if (m_linkedIn)
        UnlinkPlacement();

    worldlists::PlacedAppend(this);
    // x is the low half of xy and y the high half: 0x00640032 is x 50, y 100. The position is set
    // before the grid placement that depends on it.
    m_x = static_cast<int16_t>(xy & 0xFFFF);
    m_y = static_cast<int16_t>(xy >> 16);
    m_z = static_cast<int16_t>(z);
    m_removed = 0;

    if (!IsItem() || m_placeable)
        PlaceInCellGrid();
    if (GetItemTiledata(m_graphic).flags & kTileAnimated)
        worldlists::AnimatedListAdd(this);

    uint32_t flags = GetTileFlags();
    if (flags & kTileSeasonal) {
        worldlists::SeasonalListAdd(this);
        // Bare foliage leaves only the grid; it stays in the placed and seasonal lists, so it
        // still counts as being in the world.
        if ((CurrentSeason == 3 || CurrentSeason == 4) && !GetOption(BoolOpt::TreeCanopies) && !KeepsFoliage(m_graphic))
            RemoveFromCellGrid();
    }
    if (((flags & kTileLightSource) || IsLightGraphic(m_graphic)) && !m_inLightList)
        worldlists::LightListAdd(this);

    if (IsPlayer() && static_cast<Item*>(this)->m_personalLight != 0)
        worldlists::ChangePersonalLight(static_cast<Item*>(this)->m_personalLight);
}

void StaticObject::MoveTo(uint32_t xy, int32_t z)
{
    if (!m_removed)
        RemoveFromWorld();
    PlaceAt(xy, z);
}

void StaticObject::LeaveListedSideLists()
{
    worldlists::AnimatedListRemove(this);
    worldlists::LightListRemove(this);
    worldlists::SeasonalListRemove(this);
}

void StaticObject::UnlinkLinkedPlacement() { worldlists::PlacedUnlink(this); }

void StaticObject::RemoveFromWorld()
{
    // An object held out of the grid has no cell to leave but still has lists to leave.
    if (m_placed)
        RemoveFromCellGrid();
    LeaveSideLists();
    UnlinkPlacement();
}

void StaticObject::DeleteOverheadTexts()
{
    while (m_overheadText) {
        Gump* text = m_overheadText;
        // Each text unlinks itself as it goes; one that does not must not loop us forever.
        Gump* handle = text;
        worldobservers::DropWindow(handle);
        if (m_overheadText == text)
            break;
    }
    m_overheadText = nullptr;
}

// --- Previews and markers -----------------------------------------------------------------

MultiPreviewStatic::MultiPreviewStatic(int32_t graphic, int32_t x, int32_t y, uint16_t hue, int32_t value)
    : m_callerValue(value)
{
    worldlists::PreviewListPushFront(this);
    m_graphicOffset = 0;
    SetGraphic(graphic);
    // Overrides what SetGraphic chose, even with hue 0, so a remapped art's hue never shows on a
    // preview.
    m_drawnHue = hue;
    // A piece of a house being placed sits at the placement's altitude; any other preview on
    // whatever surface is there.
    int32_t z = 0;
    if (!MultiPreview::GetPlacementAltitude(&z))
        z = GetTopSurfaceZ(x, y);
    PlaceAt(PackXY(x, y), z);
}

MultiPreviewStatic::~MultiPreviewStatic()
{
    if (!m_removed || m_linkedIn)
        StaticObject::RemoveFromWorld();
    worldlists::PreviewListUnlink(this);
}

// Bypasses StaticObject::Release, which would give the memory to the static pool.
void MultiPreviewStatic::Release() { WorldObject::Release(); }

namespace {

// A design start makes a marker for every cell of every upper floor, and the last design's were
// freed a moment before.
FreedSlots g_freeMarkers(sizeof(HouseDesignMarker), 4096);

} // namespace

void* HouseDesignMarker::operator new(size_t size) { return g_freeMarkers.Take(size); }

void HouseDesignMarker::operator delete(void* slot, size_t size) { g_freeMarkers.Give(slot, size); }

HouseDesignMarker::HouseDesignMarker(int32_t x, int32_t y, int32_t z, uint16_t hue, bool placed)
{
    m_graphicOffset = 0;
    m_hue = hue;
    SetGraphic(kArt);
    m_drawnHue = hue;
    if (placed) {
        PlaceAt(PackXY(x, y), z);
        return;
    }
    // An unplaced marker only records its position and joins neither the placed list nor the grid.
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
    m_z = static_cast<int16_t>(z);
}

// The callback runs while the marker's own fields are still alive; the base destructor takes it
// out of the world afterwards.
HouseDesignMarker::~HouseDesignMarker() { HouseDesignMarkerGone(*this); }

// Markers take their slots from g_freeMarkers, so they must not end in the static pool.
void HouseDesignMarker::Release() { WorldObject::Release(); }

void HouseDesignMarker::SetMarkerHue(uint16_t hue)
{
    // Both hues change together, so a later SetGraphic keeps a nonzero marker hue.
    m_hue = hue;
    m_drawnHue = hue;
}
