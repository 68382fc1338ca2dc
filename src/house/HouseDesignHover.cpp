// What the designed house looks like in the scene and how it answers the cursor: which objects
// the scene hides and tints, the highlights of the hovered components and the hover feedback of
// each tool.
#include "house/HouseDesigner.h"
#include "house/DesignTiles.h"

#include "core/Memory.h"
#include "ui/Cursor.h"
#include "world/HouseDesignState.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Multis.h"
#include "world/MultiPreview.h"
#include "world/Picking.h"
#include "world/SceneGrid.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <algorithm>

using namespace design_tiles;

// --- Drawing and input ----------------------------------------------------------------------

bool HouseDesigner::IsHouseComponent(const StaticObject& object)
{
    Item* house = House();
    if (house == nullptr)
        return false;
    // The house item itself counts as part of the design. Other objects must be multi components
    // standing on a tile within the house bounds; height plays no part.
    if (&object == house)
        return true;
    if (!object.IsMultiComponent())
        return false;
    HouseBounds b;
    return GetHouseBounds(b) && object.m_x >= b.minX && object.m_x <= b.maxX && object.m_y >= b.minY &&
           object.m_y <= b.maxY;
}

// Looks highlights up by graphic and position, not by object address. The answer is -1 when there
// is none.
int32_t HouseDesigner::HighlightHue(int32_t graphic, int32_t x, int32_t y, int32_t z) const
{
    auto it = m_highlights.find(Key(graphic, x, y, z));
    return it == m_highlights.end() ? -1 : it->second.hue;
}

int32_t HouseDesigner::GetComponentHue(const StaticObject& object)
{
    // Highlights and legality are of the house's components only.
    if (m_tool == -1 || !object.IsMultiComponent())
        return -1;
    // With no highlights and no grid nothing could be coloured, so the house lookup below is
    // spared.
    if (m_highlights.empty() && !m_grid)
        return -1;
    // A hover highlight wins over the illegal tint, so a misplaced piece under the cursor still
    // shows the tool's feedback.
    if (IsPlayerInDesignHouse()) {
        int32_t hue = HighlightHue(object.m_graphic, object.m_x, object.m_y, object.m_z);
        if (hue >= 0)
            return hue;
    }
    if (m_grid && !IsComponentLegal(object))
        return kIllegalHue;
    return -1;
}

bool HouseDesigner::ShouldHideAboveDesign(const StaticObject& object)
{
    // Objects up to 5 units above the player stay visible: with the player at 27, one at 32 is
    // kept and one at 33 may be hidden.
    if (m_tool == -1 || ThePlayer == nullptr || object.IsPreview() || object.m_z <= ThePlayer->m_z + 5)
        return false;
    return IsPlayerInDesignHouse() && !IsHouseComponent(object);
}

int32_t HouseDesigner::GetDesignViewOffset()
{
    if (ThePlayer == nullptr || BaseZ() == kUnsetBase)
        return 0;
    // Four pixels per unit of height: a player 27 above the base gives 108. PlacementHover adds
    // this to the cursor's y so that it picks the land tile beneath the raised floor.
    return (ThePlayer->m_z - BaseZ()) * 4;
}

void HouseDesigner::SetHighlight(const StaticObject* object, uint16_t hue, bool& changed)
{
    // try_emplace leaves an existing entry as it is, so a redraw is asked for only when the entry
    // is new or its hue differs.
    auto [it, added] = m_highlights.try_emplace(Key(object->m_graphic, object->m_x, object->m_y, object->m_z),
                                                Highlight{hue, object});
    if (added || it->second.hue != hue) {
        it->second.hue = hue;
        it->second.object = object;
        InvalidateObjectRect(object);
        changed = true;
    }
}

void HouseDesigner::HighlightComponent(const StaticObject* object, uint16_t hue)
{
    bool changed = false;
    if (object != nullptr)
        SetHighlight(object, hue, changed);
}

void HouseDesigner::DropHighlight(const StaticObject* object, bool& changed)
{
    auto it = m_highlights.find(Key(object->m_graphic, object->m_x, object->m_y, object->m_z));
    // Illegal-hue entries stay when the cursor moves on; only hover highlights are dropped here.
    if (it == m_highlights.end() || it->second.hue == kIllegalHue)
        return;
    m_highlights.erase(it);
    InvalidateObjectRect(object);
    changed = true;
}

void HouseDesigner::RestoreHoverMarker()
{
    // The world may have released the marker since it was tinted, so it is checked before its hue
    // is written back.
    if (m_hoverMarker != nullptr && IsValidObject(m_hoverMarker)) {
        m_hoverMarker->SetMarkerHue(m_hoverSavedHue);
        InvalidateObjectRect(m_hoverMarker);
    }
    m_hoverMarker = nullptr;
}

void HouseDesigner::ClearHighlights()
{
    for (auto& [key, highlight] : m_highlights)
        InvalidateObjectRect(highlight.object);
    m_highlights.clear();
    RestoreHoverMarker();
}

void HouseDesigner::HitTest(bool force)
{
    Item* house = House();
    if (m_houseSerial == 0 || house == nullptr || house->m_multiComponents == nullptr)
        return;
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    x -= GameAreaPositionX;
    y -= GameAreaPositionY;
    // Tools 0, 2, 3 and 4 place pieces and work from the tile under the cursor; tool 1 erases and
    // works from the object under it.
    if (m_tool == 0 || m_tool == 2 || m_tool == 3 || m_tool == 4)
        PlacementHover(x, y, force);
    else if (m_tool == 1)
        EraseHover(x, y, force);
}

void HouseDesigner::PlacementHover(int32_t x, int32_t y, bool force)
{
    Item* house = House();
    WorldObject* land = PickLandTileAt(x, y + GetDesignViewOffset());
    if (land == nullptr)
        return;
    const int32_t tileX = land->m_x, tileY = land->m_y;
    // Movement within one tile changes nothing, so the component scan is skipped unless force asks
    // for it again.
    if (tileX == m_lastHoverX && tileY == m_lastHoverY && !force)
        return;
    m_lastHoverX = tileX, m_lastHoverY = tileY;

    int32_t low = 0, high = 0;
    const int32_t floor = GetDesignFloor();
    // On floor 1, tool 4 looks at the ground window (base to base + 6) instead of the storey's own
    // window.
    if (m_tool == 4 && floor == 1) {
        FloorWindow(0, low, high);
    } else {
        FloorWindow(floor, low, high);
        // A stair block reaches into the next storey, so its window is 20 higher: on floor 1 it
        // runs from base + 7 to base + 46.
        if (m_tool == 3)
            high += 20;
    }
    HouseBounds block{};
    bool haveBlock = false;
    if (m_tool == 3 && m_selected >= 0) {
        std::vector<MultiRecord> records;
        if (GetMultiData(m_selected, records) && !records.empty()) {
            // The box starts from the first record rather than from zero, because a block's
            // offsets need not include its origin.
            block = {records[0].dx, records[0].dy, records[0].dx, records[0].dy};
            for (const MultiRecord& r : records) {
                block.minX = std::min<int32_t>(block.minX, r.dx), block.minY = std::min<int32_t>(block.minY, r.dy);
                block.maxX = std::max<int32_t>(block.maxX, r.dx), block.maxY = std::max<int32_t>(block.maxY, r.dy);
            }
            block.minX += tileX, block.maxX += tileX, block.minY += tileY, block.maxY += tileY;
            haveBlock = true;
        }
    }
    const bool selectedFlat = m_selected >= 0 && IsFlatGraphic(m_selected);
    bool anyCandidate = false, changed = false;
    for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next) {
        const StaticObject* object = node->object;
        if (object == nullptr)
            continue;
        // A flat selected piece marks no components; highlights left by an earlier selection are
        // dropped instead.
        if (selectedFlat && m_tool != 3) {
            DropHighlight(object, changed);
            continue;
        }
        bool candidate = false;
        if (m_tool == 3) {
            candidate = haveBlock && object->m_x >= block.minX && object->m_x <= block.maxX &&
                        object->m_y >= block.minY && object->m_y <= block.maxY && object->m_z >= low &&
                        object->m_z <= high;
        } else {
            candidate = object->m_x == tileX && object->m_y == tileY && InRoofWindow(*object, low, high) &&
                        object->m_graphic != m_selected;
        }
        if (candidate) {
            anyCandidate = true;
            // Under a stair block, pieces that are not flat get the remove hue and flat ones the
            // replace hue. The other tools use the replace hue throughout.
            SetHighlight(object, m_tool == 3 && !IsFlatGraphic(object->m_graphic) ? kRemoveHue : kReplaceHue, changed);
        } else {
            DropHighlight(object, changed);
        }
    }
    if (anyCandidate) {
        RestoreHoverMarker();
    } else {
        // The old marker gets its hue back before the next one's is saved. Otherwise a forced pass
        // over the same tile would save the highlight as the marker's own hue.
        RestoreHoverMarker();
        int32_t floorLow = 0, floorHigh = 0;
        FloorWindow(floor, floorLow, floorHigh);
        // MarkerAt makes the marker if its slot is still empty, so hovering can create one.
        if (HouseDesignMarker* marker = MarkerAt(tileX, tileY, floorLow)) {
            m_hoverSavedHue = marker->m_hue;
            marker->SetMarkerHue(kReplaceHue);
            InvalidateObjectRect(marker);
            m_hoverMarker = marker;
        }
    }
    if (MultiPreview::IsPending())
        MultiPreview::SetHue(CanPlaceAt(tileX, tileY) ? 0 : kRemoveHue);
}

void HouseDesigner::EraseHover(int32_t x, int32_t y, bool force)
{
    Item* house = House();
    WorldObject* picked = PickObjectAt(x, y, true);
    if (picked == m_lastHovered && !force)
        return;
    m_lastHovered = picked;
    int32_t low = 0, high = 0;
    const int32_t floor = GetDesignFloor();
    FloorWindow(floor, low, high);
    // On the ground and first floors erasing covers both windows at once, base to base + 26, so
    // the player need not change level.
    if (floor <= 1 && BaseZ() != kUnsetBase) {
        low = BaseZ();
        high = BaseZ() + 26;
    }
    bool changed = false;
    for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next) {
        const StaticObject* object = node->object;
        if (object == nullptr)
            continue;
        // Only this house's components are walked, so picking a foreign object, or nothing, simply
        // drops the hover highlights.
        if (picked != nullptr && object == picked && InRoofWindow(*object, low, high))
            SetHighlight(object, kRemoveHue, changed);
        else
            DropHighlight(object, changed);
    }
}

void HouseDesigner::RefreshAfterDesign()
{
    // Draw styles sit on the objects, so changed pieces need their floor's view applied again. The
    // recount also makes the next CountsChanged report a change, and the markers come last because
    // they depend on the flat pieces present.
    ApplyFloorViews();
    RecountComponents();
    RebuildGrid();
    BuildFloorMarkers();
}
