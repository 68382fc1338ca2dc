/*
 * Keeps the state of the one house being designed, answers the scene's questions about it and
 * edits it piece by piece. BeginHouseDesign loads the catalogues and then sets up the grid,
 * counts, toolbar and markers; EndHouseDesign and CloseHouseDesign take the state down again.
 * Edits by column or stair block end in AddDesignComponent and RemoveDesignComponent, which keep
 * the house's component list, MultiCache, markers, counts and grid in step. Height tests rest on
 * BaseZ and on storeys 20 units apart. CanPlaceAt decides beforehand whether the current tool may
 * place on a tile.
 */
#include "house/HouseDesigner.h"
#include "house/DesignTiles.h"

#include "core/Memory.h"
#include "graphics/ScreenRect.h"
#include "ui/Cursor.h"
#include "ui/Targeting.h"
#include "world/HouseDesignState.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/Multis.h"
#include "world/Picking.h"
#include "world/SceneGrid.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <algorithm>
#include <cmath>

using namespace design_tiles;

namespace {

// Markers start at floor 2, so the lower floors, and a height that matched no floor, share hue 0.
uint16_t MarkerHueOfFloor(int32_t floor)
{
    switch (floor) {
    case 2: return 81;
    case 3: return 86;
    case 4: return 91;
    default: return 0;
    }
}

// The draw styles of a view: {tall, flat}; 0 normal, 4 not drawn, 8 translucent.
constexpr uint16_t kViewStyles[7][2] = {{0, 0}, {8, 0}, {4, 0}, {0, 8}, {0, 4}, {8, 8}, {4, 4}};

// Passes the scene's questions on to the designer, so the scene depends only on the
// HouseDesignSource interface.
class DesignerSource final : public HouseDesignSource {
public:
    // Gone before the designer at the program's exit: a marker the world releases later asks nobody.
    ~DesignerSource() override { SetHouseDesignSource(nullptr); }
    bool IsPlayerInDesignHouse() override { return TheHouseDesigner().IsPlayerInDesignHouse(); }
    int32_t GetComponentHue(const StaticObject& object) override
    {
        return TheHouseDesigner().GetComponentHue(object);
    }
    bool HidesObject(const StaticObject& object) override { return TheHouseDesigner().ShouldHideAboveDesign(object); }
    int32_t DesignTool() override { return TheHouseDesigner().Tool(); }
    void GetFloorZRange(int32_t& low, int32_t& high, int32_t floor) override
    {
        TheHouseDesigner().GetFloorZRange(low, high, floor);
    }
    bool ContainsPoint(int32_t x, int32_t y) override { return TheHouseDesigner().ContainsPoint(x, y); }
    int32_t GetFloorOffset() override { return TheHouseDesigner().GetDesignViewOffset(); }
    void OnMarkerGone(const StaticObject& marker) override { TheHouseDesigner().ForgetMarker(marker); }
};

} // namespace

HouseDesigner& TheHouseDesigner()
{
    // Order matters: statics are destroyed in reverse, so the source, built after the designer,
    // goes first and uninstalls itself while the designer still exists.
    static HouseDesigner designer;
    static DesignerSource source;
    // The initializer runs once, on the first call, which is what installs the source.
    static bool installed = (SetHouseDesignSource(&source), true);
    (void)installed;
    return designer;
}

HouseDesigner::HouseDesigner() = default;

HouseDesigner::~HouseDesigner()
{
    // At the program's exit the world may be gone: the markers are forgotten, not released.
    m_markers.clear();
    m_highlights.clear();
}

// Packs the graphic into the top 16 bits above the position key, so different pieces on one spot
// have separate highlights.
uint64_t HouseDesigner::Key(int32_t graphic, int32_t x, int32_t y, int32_t z)
{
    return static_cast<uint64_t>(graphic & 0xFFFF) << 48 | PositionKey(x, y, z);
}

uint64_t HouseDesigner::PositionKey(int32_t x, int32_t y, int32_t z)
{
    // x, y and z take 16 bits each, z lowest. The masks stop a negative value from spilling into
    // its neighbours: z = -5 is stored as 0xFFFB, and a cast to int16_t gives -5 back.
    return static_cast<uint64_t>(x & 0xFFFF) << 32 | static_cast<uint64_t>(y & 0xFFFF) << 16 |
           static_cast<uint64_t>(z & 0xFFFF);
}

void HouseDesigner::Reset()
{
    // Highlights go before the markers, because clearing them also restores the hovered marker's
    // hue.
    ClearHighlights();
    DeleteMarkers();
    DeleteGrid();
    m_tool = -1;
    m_selected = -1;
    m_baseZ = kUnsetBase;
    ResetFloorViews();
    m_houseSerial = 0;
    m_houseItem = nullptr;
    m_componentCount = m_fixtureCount = 0;
    m_shownComponents = m_shownFixtures = -1;
    m_roofHeight = 0;
    m_roofMode = false;
    m_boundsCached = false;
    m_lastHoverX = m_lastHoverY = -1;
    m_lastHovered = nullptr;
    m_hoverMarker = nullptr;
    m_hoverSavedHue = 81;
    // Closed with false, so the toolbar goes without setting the tool again or sending command 12.
    if (m_toolbarOpen)
        CloseHouseToolbar(*this, false);
}

// --- Design mode and state ------------------------------------------------------------------

Item* HouseDesigner::House() const
{
    if (m_houseSerial == 0)
        return nullptr;
    // The item is cached and searched for again only when the serial has changed or nothing was
    // found. OnItemReleased must clear the cache, since the serial test itself reads the cached
    // item.
    if (m_houseItem == nullptr || m_houseItem->Serial() != m_houseSerial)
        m_houseItem = FindObjectBySerial(m_houseSerial);
    return m_houseItem;
}

void HouseDesigner::OnItemReleased(const Item& item)
{
    if (&item == m_houseItem)
        m_houseItem = nullptr;
}

void HouseDesigner::BeginHouseDesign(uint32_t serial)
{
    // A toolbar still open goes without leaving design mode: no command 12, and the state below
    // is made afresh anyway.
    if (m_toolbarOpen)
        CloseHouseToolbar(*this, false);
    // Done first, while the highlighted objects and the hovered marker of the previous design are
    // still recorded.
    ClearHighlights();
    m_catalogs.Clear();
    m_catalogs.LoadAll();
    m_houseSerial = serial;
    // Unsetting the base makes the next BaseZ call take the height of the new house instead of
    // keeping the old one.
    m_baseZ = kUnsetBase;
    m_componentCount = m_fixtureCount = 0;
    m_shownComponents = m_shownFixtures = -1;
    m_boundsCached = false;
    m_lastHoverX = m_lastHoverY = -1;
    m_lastHovered = nullptr;
    DeleteGrid();
    // The grid takes its size from the house bounds, so the serial must be set and the bounds
    // cache dropped before this point. RebuildGrid then fills it from the components.
    CreateGrid();
    RecountComponents();
    RebuildGrid();
    OpenHouseToolbar(*this);
    // Comes after the toolbar, because opening it may switch m_houseSerial to the house the player
    // stands in.
    BuildFloorMarkers();
    InvalidateWholeView();
}

// Forgets the house but leaves the tool, selection and highlights alone; those are reset by
// SetDesignTool(-1).
void HouseDesigner::ClearDesignState()
{
    m_houseSerial = 0;
    m_componentCount = m_fixtureCount = 0;
    m_shownComponents = m_shownFixtures = -1;
    m_boundsCached = false;
    DeleteGrid();
    DeleteMarkers();
    InvalidateWholeView();
}

void HouseDesigner::EndHouseDesign()
{
    // With an open toolbar this already leaves design mode and sends command 12. The clearing
    // below also covers the case where the toolbar was closed.
    if (m_toolbarOpen)
        CloseHouseToolbar(*this, true);
    ClearDesignState();
}

void HouseDesigner::CloseHouseDesign()
{
    ClearDesignState();
    if (ThePlayer != nullptr)
        SendDesignCommand(12);
}

void HouseDesigner::SetDesignTool(int32_t tool)
{
    m_tool = tool;
    // Any other tool is only stored; -1 means no design is active and undoes the rest of the
    // state.
    if (tool != -1)
        return;
    // Gives every piece its normal look back. It must run before the serial is zeroed, or House()
    // would return null and hidden pieces would stay hidden.
    ApplyFloorView(0, 0, true);
    ClearHighlights();
    ClearTargetCursor();
    m_baseZ = kUnsetBase;
    m_selected = -1;
    m_houseSerial = 0;
}

bool HouseDesigner::IsPlayerInDesignHouse() const
{
    if (m_tool == -1 || m_houseSerial == 0 || ThePlayer == nullptr)
        return false;
    Item* house = House();
    if (house == nullptr || house->m_multiComponents == nullptr)
        return false;
    HouseBounds b;
    // The cast is needed because GetHouseBounds may fill its cache, although the answer itself
    // changes nothing the caller sees.
    if (!const_cast<HouseDesigner*>(this)->GetHouseBounds(b))
        return false;
    return ThePlayer->m_x >= b.minX && ThePlayer->m_x <= b.maxX && ThePlayer->m_y >= b.minY && ThePlayer->m_y <= b.maxY;
}

int32_t HouseDesigner::BaseZ()
{
    // Read from the house on first use and then kept. While the house is not in the world the
    // result stays kUnsetBase, which callers must test before doing arithmetic with it.
    if (m_baseZ == kUnsetBase)
        if (Item* house = House())
            m_baseZ = house->m_z;
    return m_baseZ;
}

int32_t HouseDesigner::GetDesignFloor()
{
    if (!IsPlayerInDesignHouse())
        return 0;
    int32_t d = ThePlayer->m_z - BaseZ();
    // The first step is 7 units and the later ones 20: a player 6 above the base is on floor 0, at
    // 7 on floor 1, at 27 on floor 2. Nothing goes beyond 4, and outside the house the floor is 0.
    return d < 7 ? 0 : d < 27 ? 1 : d < 47 ? 2 : d < 67 ? 3 : 4;
}

// Inclusive world heights of a floor. Neighbouring windows touch without overlapping: 0 to 6, 7 to
// 26, 27 to 46 above the base, and so on. An unset base gives 0 to 0.
void HouseDesigner::FloorWindow(int32_t floor, int32_t& low, int32_t& high)
{
    int32_t base = BaseZ();
    if (base == kUnsetBase) {
        low = high = 0;
    } else if (floor <= 0) {
        low = base;
        high = base + 6;
    } else {
        low = base + 20 * floor - 13;
        high = base + 20 * floor + 6;
    }
}

void HouseDesigner::GetFloorZRange(int32_t& low, int32_t& high, int32_t floor)
{
    // A negative floor stands for the one the player is on.
    FloorWindow(floor < 0 ? GetDesignFloor() : floor, low, high);
}

// Inclusive world-tile bounds taken from the multi's own records, so adding or erasing pieces does
// not change them. Serial 0 means the designed house. On failure it returns false and leaves
// bounds untouched.
bool HouseDesigner::GetHouseBounds(HouseBounds& bounds, uint32_t serial, bool frontRow)
{
    const bool design = serial == 0;
    Item* house = design ? House() : FindObjectBySerial(serial);
    if (house == nullptr || house->m_multiComponents == nullptr)
        return false;
    // The cache holds just one case, the designed house with its front row; other requests are
    // worked out afresh.
    if (design && frontRow && m_boundsCached) {
        bounds = m_boundsCache;
        return true;
    }
    std::vector<MultiRecord> records;
    if (!GetMultiData(house->m_multiComponents->multiId, records) || records.empty())
        return false;
    HouseBounds b{records[0].dx, records[0].dy, records[0].dx, records[0].dy};
    for (const MultiRecord& r : records) {
        b.minX = std::min<int32_t>(b.minX, r.dx);
        b.minY = std::min<int32_t>(b.minY, r.dy);
        b.maxX = std::max<int32_t>(b.maxX, r.dx);
        b.maxY = std::max<int32_t>(b.maxY, r.dy);
    }
    // The front row is one extra row to the south. Offsets -3 to 3 both ways at (100, 200) give x
    // 97 to 103 and y 197 to 204.
    if (frontRow)
        ++b.maxY;
    b.minX += house->m_x, b.maxX += house->m_x;
    b.minY += house->m_y, b.maxY += house->m_y;
    if (design && frontRow) {
        m_boundsCache = b;
        m_boundsCached = true;
    }
    bounds = b;
    return true;
}

int32_t HouseDesigner::GetFloorCount(int32_t width, int32_t depth)
{
    // Both at -1 means measuring the designed house, with 3 as the answer when it cannot be
    // measured.
    if (width == -1 && depth == -1) {
        HouseBounds b;
        if (!GetHouseBounds(b))
            return 3;
        width = b.maxX - b.minX + 1;
        // No + 1 here, unlike the width: y from 197 to 204 gives a depth of 7.
        depth = b.maxY - b.minY;
    }
    // More than 13 tiles on either side earns a fourth floor: 13 by 13 has 3, 14 by 8 has 4.
    return width > 13 || depth > 13 ? 4 : 3;
}

bool HouseDesigner::ContainsPoint(int32_t x, int32_t y)
{
    HouseBounds b;
    return GetHouseBounds(b) && x >= b.minX && x <= b.maxX && y >= b.minY && y <= b.maxY;
}

// Returns the first match in world-list order. Passing each item's serial makes GetHouseBounds
// measure that item instead of answering from the design house's cache.
Item* HouseDesigner::FindHouseAt(int32_t x, int32_t y)
{
    for (Item* item = WorldObjectList.head; item != nullptr; item = item->m_worldNext) {
        if (item->m_multiComponents == nullptr)
            continue;
        HouseBounds b;
        if (GetHouseBounds(b, item->Serial()) && x >= b.minX && x <= b.maxX && y >= b.minY && y <= b.maxY)
            return item;
    }
    return nullptr;
}

void HouseDesigner::ChangeRoofHeight(int32_t delta)
{
    // The height stays within -3 to 12: at 12 another +3 changes nothing. AddDesignComponent adds
    // it to pieces the player places in roof mode.
    m_roofHeight = std::clamp(m_roofHeight + delta, -3, 12);
    RefreshToolPreview();
}

// --- Floors and views -----------------------------------------------------------------------

bool HouseDesigner::InRoofWindow(const StaticObject& object, int32_t low, int32_t high) const
{
    int32_t z = object.m_z;
    if (object.GetTileFlags() & kTileRoof) {
        // Roof tiles sit lower than the storey they belong to, so their window is shifted down.
        // For 27 to 46, an ordinary roof tile belongs at 24 to 43 and a low one at 21 to 40.
        int32_t lower = IsLowRoofTile(object.m_graphic) ? 6 : 3;
        return z >= low - lower && z <= high - lower;
    }
    return z >= low && z <= high;
}

// Sets the draw style of the pieces on one floor. With all set, the floor and its window are
// ignored and the whole house gets the view.
void HouseDesigner::ApplyFloorView(int32_t floor, int32_t view, bool all)
{
    if (view < 0 || view > 6 || (!all && (floor < 1 || floor > 4)))
        return;
    Item* house = House();
    if (house == nullptr || house->m_multiComponents == nullptr)
        return;
    int32_t low = 0, high = 0;
    FloorWindow(floor, low, high);
    for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next) {
        StaticObject* object = node->object;
        if (object == nullptr)
            continue;
        if (!all && !InRoofWindow(*object, low, high))
            continue;
        // A height of 2 or more picks the tall column, less the flat one. View 1 thus makes walls
        // translucent and leaves floor tiles normal.
        object->m_drawStyle = kViewStyles[view][object->GetHeight() >= 2 ? 0 : 1];
        InvalidateObjectRect(object);
    }
}

void HouseDesigner::ApplyFloorViews()
{
    for (int32_t floor = 1; floor <= 4; ++floor)
        ApplyFloorView(floor, m_floorViews[floor - 1], false);
}

void HouseDesigner::CycleFloorView(int32_t floor)
{
    if (floor < 1 || floor > 4)
        return;
    int32_t& view = m_floorViews[floor - 1];
    // Steps through views 0 to 6 and wraps to 0.
    view = view >= 6 ? 0 : view + 1;
    ApplyFloorView(floor, view, false);
}

void HouseDesigner::ResetFloorViews()
{
    for (int32_t& view : m_floorViews)
        view = 0;
}

int32_t HouseDesigner::GetFloorView(int32_t floor) const { return floor >= 1 && floor <= 4 ? m_floorViews[floor - 1] : 0; }

// Only stores the view; the pieces change when ApplyFloorViews next runs. Values out of range are
// ignored.
void HouseDesigner::SetFloorView(int32_t floor, int32_t view)
{
    if (floor >= 1 && floor <= 4 && view >= 0 && view <= 6)
        m_floorViews[floor - 1] = view;
}

void HouseDesigner::HideHouseAbovePlayer()
{
    if (ThePlayer == nullptr)
        return;
    // Markers at or below the player's height belong in the world, higher ones do not: at 27 the
    // markers at 27 show and those at 47 are taken out.
    const int32_t playerZ = ThePlayer->m_z;
    for (auto& entry : m_markers) {
        HouseDesignMarker* marker = entry.second.marker;
        if (marker == nullptr) {
            // Not made yet: out of the world, as a marker made then would be.
            if (static_cast<int16_t>(entry.first) <= playerZ)
                MadeMarker(entry)->PlaceAt(PackXY(static_cast<int16_t>(entry.first >> 32),
                                                  static_cast<int16_t>(entry.first >> 16)),
                                           static_cast<int16_t>(entry.first));
            continue;
        }
        // The world emptied (a logout) releases placed markers with it.
        if (!IsValidObject(marker))
            continue;
        if (marker->m_z > playerZ) {
            if (!marker->m_removed)
                marker->RemoveFromWorld();
        } else if (marker->m_removed) {
            // A marker taken out keeps its coordinates, so it can be put back where it stood.
            marker->PlaceAt(PackXY(marker->m_x, marker->m_y), marker->m_z);
        }
    }
}

// --- Markers --------------------------------------------------------------------------------

HouseDesignMarker* HouseDesigner::MadeMarker(MarkerMap::value_type& entry)
{
    // Fills an empty slot on demand. The position is unpacked from the key through int16_t, which
    // restores negative values, and the marker is made without being placed in the world.
    MarkerSlot& slot = entry.second;
    if (slot.marker == nullptr) {
        const uint64_t key = entry.first;
        slot.marker = new HouseDesignMarker(static_cast<int16_t>(key >> 32), static_cast<int16_t>(key >> 16),
                                            static_cast<int16_t>(key), slot.hue, false);
    }
    return slot.marker;
}

HouseDesignMarker* HouseDesigner::MarkerAt(int32_t x, int32_t y, int32_t z) const
{
    // Null means there is no slot at this position. A slot whose marker was put off gets it made
    // now, which is why the map's values can change in a const method.
    auto it = m_markers.find(PositionKey(x, y, z));
    return it == m_markers.end() ? nullptr : MadeMarker(*it);
}

void HouseDesigner::DeleteMarkers()
{
    // Taken out first: each release tells ForgetMarker, which must not change the map walked.
    MarkerMap markers(&m_markerNodes);
    markers.swap(m_markers);
    m_hoverMarker = nullptr;
    for (auto& [key, slot] : markers)
        if (slot.marker != nullptr && IsValidObject(slot.marker))
            slot.marker->Release();
}

// Called when the world lets a marker go, so neither the hover pointer nor the map keeps a dead
// address. Empty slots hold null and cannot match.
void HouseDesigner::ForgetMarker(const StaticObject& marker)
{
    if (m_hoverMarker == &marker)
        m_hoverMarker = nullptr;
    for (auto it = m_markers.begin(); it != m_markers.end(); ++it)
        if (it->second.marker == &marker) {
            m_markers.erase(it);
            return;
        }
}

void HouseDesigner::AddFloorMarker(int32_t x, int32_t y, int32_t z)
{
    const uint64_t key = PositionKey(x, y, z);
    // One marker per position: a second request keeps the first.
    if (m_markers.count(key))
        return;
    int32_t floor = 0;
    // Finds the floor whose window holds z, which decides the hue: 47 above the base lies in 47 to
    // 66, so floor 3. With an unset base the floor stays 0.
    for (int32_t f = 1; f <= 4 && floor == 0; ++f) {
        int32_t low = 0, high = 0;
        FloorWindow(f, low, high);
        if (z >= low && z <= high && BaseZ() != kUnsetBase)
            floor = f;
    }
    // A marker above the player is hidden until the player comes up to it: it is not made until
    // then (or until asked for), rather than made and placed and taken out at once (most floors
    // of a house lie above).
    const uint16_t hue = MarkerHueOfFloor(floor);
    if (ThePlayer == nullptr || ThePlayer->m_z < z) {
        m_markers.emplace(key, MarkerSlot{nullptr, hue});
        return;
    }
    auto* marker = new HouseDesignMarker(x, y, z, hue, true);
    m_markers.emplace(key, MarkerSlot{marker, hue});
    InvalidateObjectRect(marker);
}

void HouseDesigner::DeleteMarkersAt(int32_t x, int32_t y, int32_t z)
{
    auto it = m_markers.find(PositionKey(x, y, z));
    if (it == m_markers.end())
        return;
    HouseDesignMarker* marker = it->second.marker;
    // Erased before the release, so that the ForgetMarker call it leads to finds nothing left to
    // change.
    m_markers.erase(it);
    if (marker == nullptr)
        return;
    if (marker == m_hoverMarker)
        m_hoverMarker = nullptr;
    if (IsValidObject(marker))
        marker->Release();
}

// Accepts just the heights BuildFloorMarkers uses: base + 27 and base + 47 with three floors, and
// base + 67 as well with four. With an unset base only 0 qualifies.
bool HouseDesigner::IsMarkerHeight(int32_t z)
{
    int32_t base = BaseZ();
    if (base == kUnsetBase)
        return z == 0;
    int32_t top = base + 20 * GetFloorCount() - 13;
    return z >= base + 27 && z <= top && (z - base - 27) % 20 == 0;
}

void HouseDesigner::BuildFloorMarkers()
{
    Item* house = House();
    if (house == nullptr || house->m_multiComponents == nullptr)
        return;
    // The old markers go even when the bounds cannot be read, so none are left from an earlier
    // layout.
    DeleteMarkers();
    HouseBounds b;
    if (!GetHouseBounds(b))
        return;
    int32_t base = BaseZ();
    int32_t first = 0, last = 0;
    if (base != kUnsetBase) {
        first = base + 27;
        last = base + 20 * GetFloorCount() - 13;
    }
    // Room for every marker at once, rather than the table growing step by step as they come.
    if (last >= first && b.maxY - b.minY >= 2 && b.maxX > b.minX)
        m_markers.reserve(static_cast<size_t>((last - first) / 20 + 1) * static_cast<size_t>(b.maxY - b.minY - 1) *
                          static_cast<size_t>(b.maxX - b.minX));
    // The west column, north row and front row get no markers: bounds of x 97 to 103 and y 197 to
    // 204 give 6 by 6 per storey. An unset base makes one pass at height 0.
    for (int32_t z = first; z <= last; z += 20)
        for (int32_t y = b.minY + 1; y <= b.maxY - 1; ++y)
            for (int32_t x = b.minX + 1; x <= b.maxX; ++x)
                AddFloorMarker(x, y, z);
    // A flat piece already covers its tile, so the marker at exactly that position is taken away
    // again.
    for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next)
        if (node->object && IsFlatGraphic(node->object->m_graphic))
            DeleteMarkersAt(house->m_x + node->dx, house->m_y + node->dy, house->m_z + node->dz);
}

// --- Components -----------------------------------------------------------------------------

void HouseDesigner::PlaceHouseAgain(Item* house)
{
    uint32_t xy = PackXY(house->m_x, house->m_y);
    int32_t z = house->m_z;
    // A house standing in place keeps its pieces' cells: taking every piece out and placing it
    // again for each one added or taken away made a design's pieces cost their square.
    if (house->m_placed && !house->m_removed) {
        // Only the component list is settled here; the house item already stands where it should.
        if (house->m_multiComponents)
            house->m_multiComponents->PlaceInPlace(xy, z);
        return;
    }
    house->MoveTo(xy, z);
    if (house->m_multiComponents)
        house->m_multiComponents->MoveAll(xy, z);
}

// Adds one piece, given relative to the house, and updates everything that depends on it. An
// unknown house or a piece already there is ignored without touching the counts.
void HouseDesigner::AddDesignComponent(uint32_t serial, const DesignRecord& record, bool byPlayer)
{
    Item* house = FindObjectBySerial(serial);
    if (house == nullptr || house->m_multiComponents == nullptr)
        return;
    MultiComponentList* list = house->m_multiComponents;
    int32_t z = record.z;
    // Only player placements follow the roof height. With height 6, a low roof tile at z 7 lands
    // at 7 + 6 - 3 = 10.
    if (byPlayer && m_roofMode) {
        z += m_roofHeight;
        if (IsLowRoofTile(record.graphic))
            z -= 3;
    }
    // Tested with the adjusted z, so the same roof tile can still be added at another height.
    if (list->Find(PackXY(record.x, record.y), z, record.graphic) != nullptr)
        return;
    int32_t extent = list->extent;
    AddMultiComponent(house, record.x, record.y, z, record.graphic, extent, false, 1, record.hue);
    list->extent = extent;
    MultiCache::AddComponent(serial, {record.graphic, record.hue, record.x, record.y, static_cast<int16_t>(z)});
    // A flat piece takes the place of the marker there. Marker positions are world coordinates,
    // hence the house position is added.
    if (IsFlatGraphic(record.graphic))
        DeleteMarkersAt(house->m_x + record.x, house->m_y + record.y, house->m_z + z);
    PlaceHouseAgain(house);
    ++m_componentCount;
    if (IsFixture(record.graphic))
        ++m_fixtureCount;
    // Legality depends on the pieces present, so the grid is rebuilt after the list has changed.
    RebuildGrid();
}

// Takes out one piece matching the record. The result matters: the column scans in
// ReplaceDesignComponent and RemoveComponentsAt use false to step over a piece that will not go.
bool HouseDesigner::RemoveDesignComponent(uint32_t serial, const DesignRecord& record)
{
    Item* house = FindObjectBySerial(serial);
    if (house == nullptr || house->m_multiComponents == nullptr)
        return false;
    const MultiComponent component{record.graphic, record.hue, record.x, record.y, record.z};
    // The highlight of a piece that goes goes with it.
    m_highlights.erase(Key(record.graphic, house->m_x + record.x, house->m_y + record.y, house->m_z + record.z));
    // Leaves before the cache and counts are touched, so a piece that was not there is not
    // subtracted.
    if (!house->m_multiComponents->Remove(component))
        return false;
    MultiCache::RemoveComponent(serial, component);
    // The removed piece may be the one last hovered, and EraseHover must not go on comparing
    // against a released object.
    if (m_lastHovered != nullptr && !IsValidObject(m_lastHovered))
        m_lastHovered = nullptr;
    const int32_t wx = house->m_x + record.x, wy = house->m_y + record.y, wz = house->m_z + record.z;
    // Taking up a floor tile leaves a bare spot, so its marker comes back. The bounds test matches
    // the area BuildFloorMarkers fills, which keeps edge tiles free of markers.
    if (IsFlatGraphic(record.graphic) && serial == m_houseSerial && IsMarkerHeight(wz)) {
        HouseBounds b;
        if (GetHouseBounds(b) && wx > b.minX && wx <= b.maxX && wy > b.minY && wy < b.maxY)
            AddFloorMarker(wx, wy, wz);
    }
    PlaceHouseAgain(house);
    --m_componentCount;
    if (IsFixture(record.graphic))
        --m_fixtureCount;
    RebuildGrid();
    return true;
}

void HouseDesigner::ReplaceDesignComponent(Item* house, int32_t x, int32_t y, int32_t z, int32_t graphic,
                                           uint16_t hue, int32_t span)
{
    if (house == nullptr || house->m_multiComponents == nullptr)
        return;
    // Tool 3 clears a further storey above: the 20 passed for a stair block becomes 40.
    if (m_tool == 3)
        span += 20;
    const bool newFlat = IsFlatGraphic(graphic);
    const bool newRoof = IsRoofGraphic(graphic), newWall = IsWallGraphic(graphic);
    std::unordered_set<const MultiComponentNode*> kept;
    bool removed = true;
    // Each removal destroys the node being looked at, so the scan starts again from the first node
    // until a full pass removes nothing.
    while (removed) {
        removed = false;
        for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next) {
            StaticObject* object = node->object;
            if (object == nullptr || kept.count(node) || node->dx != x || node->dy != y)
                continue;
            const int32_t g = object->m_graphic;
            const bool roof = IsRoofGraphic(g), wall = IsWallGraphic(g);
            // Roof pieces may lie 3 below the storey. With z 7 and span 20, others are replaced at
            // 7 to 26 and roofs at 4 to 26.
            const int32_t low = roof ? z - 3 : z;
            if (node->dz < low || node->dz > z + span - 1)
                continue;
            // Roofs and walls may share a tile, and so may flat and tall pieces; only the piece's
            // own sort makes way for it.
            if ((newRoof && wall) || (newWall && roof) || IsFlatGraphic(g) != newFlat)
                continue;
            DesignRecord record{object->m_graphic, object->m_hue, node->dx, node->dy, node->dz};
            if (RemoveDesignComponent(house->Serial(), record)) {
                removed = true;
                break;
            }
            // One that cannot go is stepped over, so the scan ends.
            kept.insert(node);
        }
    }
    // Added after the column is cleared, since a matching piece still there would make
    // AddDesignComponent refuse it. The final true applies the roof height in roof mode.
    AddDesignComponent(house->Serial(),
                       {static_cast<uint16_t>(graphic), hue, static_cast<int16_t>(x), static_cast<int16_t>(y),
                        static_cast<int16_t>(z)},
                       true);
}

void HouseDesigner::RemoveComponentsAt(int32_t x, int32_t y, bool includeFlat)
{
    Item* house = House();
    if (house == nullptr || house->m_multiComponents == nullptr)
        return;
    int32_t low = 0, high = 0;
    // -1 limits the removal to the player's current floor. The window is in world heights, while x
    // and y are offsets from the house.
    GetFloorZRange(low, high, -1);
    std::unordered_set<const MultiComponentNode*> kept;
    bool removed = true;
    // Starts again after each removal, as the current node no longer exists then.
    while (removed) {
        removed = false;
        for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next) {
            StaticObject* object = node->object;
            if (object == nullptr || kept.count(node) || node->dx != x || node->dy != y)
                continue;
            const int32_t z = house->m_z + node->dz;
            if (z < low || z > high || (IsFlatGraphic(object->m_graphic) && !includeFlat))
                continue;
            DesignRecord record{object->m_graphic, object->m_hue, node->dx, node->dy, node->dz};
            if (RemoveDesignComponent(house->Serial(), record)) {
                removed = true;
                break;
            }
            kept.insert(node);
        }
    }
}

void HouseDesigner::ApplyStairBlock(int32_t multiId, int32_t offsetX, int32_t offsetY, int32_t z)
{
    // -1 stands for no block. Outside the house nothing is placed either.
    if (multiId == -1 || !IsPlayerInDesignHouse())
        return;
    std::vector<MultiRecord> records;
    if (!GetMultiData(multiId, records))
        return;
    for (const MultiRecord& r : records) {
        // Fetched again for each record, because replacing pieces works on the house; if it is
        // gone, the remaining records are dropped.
        Item* house = House();
        if (house == nullptr)
            return;
        ReplaceDesignComponent(house, r.dx + offsetX, r.dy + offsetY, r.dz + z, r.graphic, 0, 20);
    }
}

void HouseDesigner::RemoveStairRun(const DesignRecord& erased)
{
    // -1 means the erased piece was no stair, so the rest of the column is left alone.
    int32_t direction = m_catalogs.GetStairDirection(erased.graphic);
    if (direction == -1)
        return;
    Item* house = House();
    if (house == nullptr || house->m_multiComponents == nullptr)
        return;
    const int32_t floor = GetDesignFloor();
    int32_t floorBase = 0;
    if (BaseZ() != kUnsetBase)
        floorBase = floor == 0 ? BaseZ() : BaseZ() + 20 * floor - 13;
    const int32_t wx = house->m_x + erased.x, wy = house->m_y + erased.y;
    int32_t wz = house->m_z + erased.z;
    // Steps rise by 5, so this is the tile's place in the run: a floor base of 7 and a piece at 17
    // give step 2.
    int32_t steps = (wz - floorBase) / 5;
    // A block does not tell which way the run goes. The column is followed upwards 5 at a time
    // until a directional stair piece is found; a gap, a piece that is no stair or the third step
    // ends the attempt.
    while (direction == 0) {
        if (steps >= 3)
            return;
        wz += 5;
        ++steps;
        const StaticObject* above = nullptr;
        for (MultiComponentNode* node = house->m_multiComponents->first; node && !above; node = node->next)
            if (node->object && node->dx == erased.x && node->dy == erased.y && house->m_z + node->dz == wz &&
                !IsFlatGraphic(node->object->m_graphic))
                above = node->object;
        if (above == nullptr || !m_catalogs.IsStairGraphic(above->m_graphic))
            return;
        direction = m_catalogs.GetStairDirection(above->m_graphic);
    }
    int32_t x = erased.x, y = erased.y, stepX = 0, stepY = 0;
    // Moves back to the lowest tile of the run and sets the climbing direction. Direction 1 with
    // an erased y of 2 at step 2 starts at y 4, and the loop below clears 4, 3, 2 and 1.
    switch (direction) {
    case 1: y += steps, stepY = -1; break;
    case 3: y -= steps, stepY = 1; break;
    case 2: x -= steps, stepX = 1; break;
    case 4: x += steps, stepX = -1; break;
    default: return;
    }
    (void)wx, (void)wy;
    for (int32_t i = 0; i < 4; ++i, x += stepX, y += stepY) {
        // Flat pieces are spared. On floor 1 the default floor tile is then laid at the floor's
        // base, given relative to the house, so no hole is left.
        RemoveComponentsAt(x, y, false);
        if (floor == 1)
            AddDesignComponent(house->Serial(),
                               {static_cast<uint16_t>(kDefaultFloorTile), 0, static_cast<int16_t>(x),
                                static_cast<int16_t>(y), static_cast<int16_t>(floorBase - house->m_z)});
    }
}

void HouseDesigner::RecountComponents()
{
    m_componentCount = m_fixtureCount = 0;
    if (Item* house = House(); house != nullptr && house->m_multiComponents != nullptr)
        for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next) {
            // Entries without an object and graphics 0 and 1 are not counted. Fixtures count in
            // both totals, so plain pieces are the difference.
            if (node->object == nullptr || node->object->m_graphic <= 1)
                continue;
            ++m_componentCount;
            if (IsFixture(node->object->m_graphic))
                ++m_fixtureCount;
        }
    // -1 can equal no real count, so the next CountsChanged returns true.
    m_shownComponents = m_shownFixtures = -1;
}

// Reports a change once: the current counts are remembered as shown, and the next call returns
// false until they move again.
bool HouseDesigner::CountsChanged()
{
    if (m_shownComponents == m_componentCount && m_shownFixtures == m_fixtureCount)
        return false;
    m_shownComponents = m_componentCount;
    m_shownFixtures = m_fixtureCount;
    return true;
}

int32_t HouseDesigner::GetMaxComponents()
{
    HouseBounds b;
    if (!GetHouseBounds(b))
        return 0;
    const int32_t w = b.maxX - b.minX + 1, d = b.maxY - b.minY;
    const int32_t f = GetFloorCount(w, d);
    const int32_t p = (w - 1) * (d - 1);
    // For width 7, depth 7 and 3 floors, p is 36: 3 * 60 = 180, plus 27 for the quarter share,
    // plus 14 + 21 - 5, gives 237. Truncation rounds the quarter share towards zero.
    return f * (p + 2 * (d + w) - 4) - static_cast<int32_t>(std::trunc(f * p * -0.25)) + 2 * d + 3 * w - 5;
}

// One fixture per 20 components, rounded down: 237 allows 11.
int32_t HouseDesigner::GetMaxFixtures(int32_t limit) { return (limit == -1 ? GetMaxComponents() : limit) / 20; }

// --- The placement grid and the placement rules ---------------------------------------------

void HouseDesigner::CreateGrid()
{
    Item* house = House();
    HouseBounds b;
    if (house == nullptr || !GetHouseBounds(b))
        return;
    // Retires the current grid into the spare slot, from where it is reopened with the new bounds
    // instead of being allocated again.
    DeleteGrid();
    if (m_spareGrid) {
        m_spareGrid->Reopen(house->m_x, house->m_y, house->m_z, b.minX, b.maxX, b.minY, b.maxY, GetFloorCount());
        m_grid = std::move(m_spareGrid);
        return;
    }
    m_grid = std::make_unique<PlacementGrid>(house->m_x, house->m_y, house->m_z, b.minX, b.maxX, b.minY, b.maxY,
                                             GetFloorCount());
}

void HouseDesigner::DeleteGrid()
{
    // Without this check a second call would replace the spare grid with null.
    if (!m_grid)
        return;
    m_grid->Retire();
    m_spareGrid = std::move(m_grid);
}

void HouseDesigner::RebuildGrid()
{
    Item* house = House();
    if (!m_grid || house == nullptr || house->m_multiComponents == nullptr)
        return;
    m_grid->Rebuild(*house->m_multiComponents);
}

bool HouseDesigner::IsComponentLegal(const StaticObject& object) const
{
    // Without a grid there is nothing to judge by, so every piece counts as legal.
    return !m_grid || m_grid->IsComponentLegal(object.m_graphic, object.m_x, object.m_y, object.m_z);
}

int32_t HouseDesigner::FloorBase(int32_t floor)
{
    const int32_t base = BaseZ();
    if (base == kUnsetBase)
        return 0;
    // The lower end of the matching FloorWindow: 0, 7, 27, 47 above the base.
    return floor <= 0 ? base : base + 20 * floor - 13;
}

bool HouseDesigner::AnyComponentInBox(bool tall, bool flat, bool stairs, int32_t x0, int32_t y0, int32_t z0, int32_t x1,
                                      int32_t y1, int32_t z1)
{
    Item* house = House();
    if (house == nullptr || house->m_multiComponents == nullptr)
        return false;
    for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next) {
        const StaticObject* o = node->object;
        // The box is inclusive and tests each piece's own position only; a tall piece starting
        // below z0 is not found even if it reaches in.
        if (o == nullptr || o->m_x < x0 || o->m_x > x1 || o->m_y < y0 || o->m_y > y1 || o->m_z < z0 || o->m_z > z1)
            continue;
        const bool isStair = m_catalogs.IsStairGraphic(o->m_graphic);
        const bool isFlat = IsFlatGraphic(o->m_graphic);
        // The three flags add up: a piece needs to match just one requested kind, so a stair piece
        // is found through stairs or through its tall or flat nature.
        if ((stairs && isStair) || (tall && !isFlat) || (flat && isFlat))
            return true;
    }
    return false;
}

bool HouseDesigner::CanPlaceAt(int32_t x, int32_t y)
{
    HouseBounds b;
    Item* house = House();
    if (house == nullptr || house->m_multiComponents == nullptr || ThePlayer == nullptr || !GetHouseBounds(b))
        return false;
    // c includes the fixtures, so c - fixtures is what the component limit is held against.
    // Fixtures have their own limit of m / 20.
    const int32_t c = m_componentCount, fixtures = m_fixtureCount, m = GetMaxComponents();
    // The west column and north row take only pieces that pass the matching Extends test, and
    // their shared corner needs ExtendsSouthEast. Elsewhere the rule is always met.
    auto edgeRule = [&]() {
        const bool west = x == b.minX, north = y == b.minY;
        if (west && north)
            return ExtendsSouthEast(m_selected);
        if (west)
            return ExtendsEast(m_selected);
        if (north)
            return ExtendsSouth(m_selected);
        return true;
    };
    switch (m_tool) {
    case 0:
    case 2: {
        // The last row of the bounds is the front row, closed to tools 0 and 2.
        if (x < b.minX || x > b.maxX || y < b.minY || y > b.maxY - 1)
            return false;
        const int32_t pz = ThePlayer->m_z;
        // A stair piece on this tile at the player's exact height blocks the placement.
        if (AnyComponentInBox(false, false, true, x, y, pz, x, y, pz))
            return false;
        int32_t flatPiece = 0, tallPiece = 0;
        for (MultiComponentNode* node = house->m_multiComponents->first; node; node = node->next) {
            const StaticObject* o = node->object;
            if (o == nullptr || o->m_x != x || o->m_y != y || o->m_z != pz)
                continue;
            if (IsFlatGraphic(o->m_graphic) && !IsRoofGraphic(o->m_graphic))
                flatPiece = o->m_graphic;
            else
                tallPiece = o->m_graphic;
        }
        const bool selectedFixture = IsFixture(m_selected);
        // Swapping a floor-like piece for another with the same fixture status leaves the counts
        // as they are, so it is allowed at the limit and skips the edge rule.
        if (flatPiece != 0 && IsFloorLike(flatPiece) && IsFloorLike(m_selected) && IsFixture(flatPiece) == selectedFixture)
            return true;
        // The same exchange for pieces that are not floor-like, but these must still obey the edge
        // rule.
        if (tallPiece != 0 && !IsFloorLike(tallPiece) && !IsFloorLike(m_selected) &&
            IsFixture(tallPiece) == selectedFixture)
            return edgeRule();
        if (!selectedFixture)
            return c - fixtures < m && edgeRule();
        return fixtures < m / 20 && edgeRule();
    }
    case 3: {
        // A stair block needs a storey above it, so the top floor refuses it.
        if (m_selected < 0 || GetDesignFloor() == GetFloorCount())
            return false;
        std::vector<MultiRecord> records;
        if (!GetMultiData(m_selected, records) || records.empty())
            return false;
        const int32_t n = static_cast<int32_t>(records.size());
        // The strict test with n - 1 means the whole block must fit: with a limit of 237 and 10
        // records, up to 227 plain pieces may already stand.
        if (!(c + (n - 1) - fixtures < m))
            return false;
        HouseBounds block{records[0].dx, records[0].dy, records[0].dx, records[0].dy};
        for (const MultiRecord& r : records) {
            block.minX = std::min<int32_t>(block.minX, r.dx), block.minY = std::min<int32_t>(block.minY, r.dy);
            block.maxX = std::max<int32_t>(block.maxX, r.dx), block.maxY = std::max<int32_t>(block.maxY, r.dy);
        }
        block.minX += x, block.maxX += x, block.minY += y, block.maxY += y;
        // The block must stay clear of the west column, north row and front row, but may touch the
        // east edge.
        if (!(b.minX < block.minX && b.minY < block.minY && block.maxX <= b.maxX && block.maxY < b.maxY))
            return false;
        int32_t low = 0, high = 20;
        if (BaseZ() != kUnsetBase) {
            const int32_t floor = GetDesignFloor();
            low = FloorBase(floor);
            // The box reaches the top of the next storey: from the ground to base + 26, from floor
            // 1 to base + 46. Only pieces that are not flat stand in the way.
            high = floor == 0 ? low + 26 : low + 39;
        }
        return !AnyComponentInBox(true, false, false, block.minX, block.minY, low, block.maxX, block.maxY, high);
    }
    case 4:
        // Tool 4 works solely in the front row, past the west column, and with the player no
        // higher than floor 1.
        if (!(b.minX < x && x <= b.maxX && y == b.maxY) || GetDesignFloor() > 1)
            return false;
        return c - fixtures < m;
    default:
        return false;
    }
}
