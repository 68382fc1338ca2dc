// The house designer's model: which house is designed, with which tool, floor by floor; the
// house's components kept in step with what the server sends; the floor markers over the empty
// cells of the upper floors; the highlights of hover feedback; what the scene hides and tints.
// One instance for the program (TheHouseDesigner). Main thread only.
#pragma once

#include "house/HouseCatalogs.h"
#include "house/PlacementGrid.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class HouseDesignMarker;
class Item;
class StaticObject;
class WorldObject;

// A component as the design packets and the tools give it: offsets from the house item.
struct DesignRecord {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    int16_t x = 0, y = 0, z = 0;
};

struct HouseBounds {
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class HouseDesigner {
public:
    static constexpr int32_t kUnsetBase = -999;
    static constexpr int32_t kDefaultFloorTile = 12788;
    static constexpr uint16_t kReplaceHue = 52;
    static constexpr uint16_t kRemoveHue = 38;
    static constexpr uint16_t kIllegalHue = 43;

    HouseDesigner();
    ~HouseDesigner();

    // --- Design mode and state
    void BeginHouseDesign(uint32_t serial);
    // The server ends design mode: the toolbar goes (which sends command 12 as it closes), then
    // everything is cleared.
    void EndHouseDesign();
    // The toolbar closes: the same clearing, then command 12.
    void CloseHouseDesign();
    void SetDesignTool(int32_t tool);
    int32_t Tool() const { return m_tool; }
    int32_t SelectedPiece() const { return m_selected; }
    void SetSelectedPiece(int32_t piece) { m_selected = piece; }
    uint32_t HouseSerial() const { return m_houseSerial; }
    // The design house in the world, or null; asked for every drawn object, so it is kept until
    // the item is released (OnItemReleased).
    Item* House() const;
    void OnItemReleased(const Item& item);
    bool IsPlayerInDesignHouse() const;
    int32_t GetDesignFloor();
    // The floor's z window (-1: the player's floor); 0, 0 while the base is unknown.
    void GetFloorZRange(int32_t& low, int32_t& high, int32_t floor);
    // The base altitude (the house item's z, looked up while unset); kUnsetBase without a house.
    int32_t BaseZ();
    // Bounds of a house's multi moved to the house (serial 0: the design house, cached), with or
    // without the front row.
    bool GetHouseBounds(HouseBounds& bounds, uint32_t serial = 0, bool frontRow = true);
    int32_t GetFloorCount(int32_t width = -1, int32_t depth = -1);
    bool ContainsPoint(int32_t x, int32_t y);
    Item* FindHouseAt(int32_t x, int32_t y);
    void ChangeRoofHeight(int32_t delta);
    int32_t RoofHeight() const { return m_roofHeight; }
    int32_t GetRoofLevel() const { return (m_roofHeight + 3) / 3 + 1; }
    void SetRoofMode(bool on) { m_roofMode = on; }
    bool RoofMode() const { return m_roofMode; }
    bool ToolbarOpen() const { return m_toolbarOpen; }

    // --- Floors and views
    void ApplyFloorView(int32_t floor, int32_t view, bool all);
    void ApplyFloorViews();
    void CycleFloorView(int32_t floor);
    void ResetFloorViews();
    int32_t GetFloorView(int32_t floor) const;
    // tests only: a test sets up the state directly.
    void SetFloorView(int32_t floor, int32_t view);
    void HideHouseAbovePlayer();

    // --- Components and counts
    // byPlayer: a piece the player places (raised in roof mode); the server's never are.
    void AddDesignComponent(uint32_t serial, const DesignRecord& record, bool byPlayer = false);
    bool RemoveDesignComponent(uint32_t serial, const DesignRecord& record);
    void ReplaceDesignComponent(Item* house, int32_t x, int32_t y, int32_t z, int32_t graphic, uint16_t hue,
                                int32_t span);
    void RemoveComponentsAt(int32_t x, int32_t y, bool includeFlat);
    void ApplyStairBlock(int32_t multiId, int32_t offsetX, int32_t offsetY, int32_t z);
    void RemoveStairRun(const DesignRecord& erased);
    void RecountComponents();
    bool CountsChanged();
    int32_t ComponentCount() const { return m_componentCount; }
    int32_t FixtureCount() const { return m_fixtureCount; }
    int32_t GetMaxComponents();
    int32_t GetMaxFixtures(int32_t limit = -1);
    int32_t GetDesignCost() const { return m_componentCount * 500; }
    bool IsFixture(int32_t graphic) const { return m_catalogs.IsFixture(graphic); }

    // --- Drawing and input
    int32_t GetComponentHue(const StaticObject& object);
    bool ShouldHideAboveDesign(const StaticObject& object);
    int32_t GetDesignViewOffset();
    void HitTest(bool force);
    void ClearHighlights();
    // Shows a component in a temporary hue (the hover passes, the tools).
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    void HighlightComponent(const StaticObject* object, uint16_t hue);
    void BuildFloorMarkers();
    // A design arrived for the designed house: views, counts, grid and markers again.
    void RefreshAfterDesign();

    // --- The placement grid and the placement rules
    // Made on entering design mode when the bounds are known; rebuilt after every change.
    void CreateGrid();
    void RebuildGrid();
    void DeleteGrid();
    const PlacementGrid* Grid() const { return m_grid.get(); }
    bool IsComponentLegal(const StaticObject& object) const;
    // Whether the selected piece may go on the tile with the current tool.
    bool CanPlaceAt(int32_t x, int32_t y);
    // A component of the design house of a taken kind in the box (world, ends inclusive).
    bool AnyComponentInBox(bool tall, bool flat, bool stairs, int32_t x0, int32_t y0, int32_t z0, int32_t x1,
                           int32_t y1, int32_t z1);
    // The base of the player's floor: base for floor 0, base + 20f - 13 above; 0 without a base.
    int32_t FloorBase(int32_t floor);
    // Moves the house item to its own place again and re-places its components.
    void PlaceHouseAgain(Item* house);

    // --- What tests and the toolbar read
    const HouseCatalogs& Catalogs() const { return m_catalogs; }
    HouseCatalogs& Catalogs() { return m_catalogs; }
    // tests only: lets a test read what the program keeps.
    int32_t MarkerCount() const { return static_cast<int32_t>(m_markers.size()); }
    HouseDesignMarker* MarkerAt(int32_t x, int32_t y, int32_t z) const;
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    template <typename Fn>
    void ForEachMarker(Fn fn) const
    {
        for (auto& entry : m_markers)
            fn(MadeMarker(entry));
    }
    // The highlight hue of a component at a world position; -1 for none.
    int32_t HighlightHue(int32_t graphic, int32_t x, int32_t y, int32_t z) const;
    // Forgets everything (tests, and the program's exit).
    void Reset();
    // A floor marker is going (released by the designer or by the world emptying).
    void ForgetMarker(const StaticObject& marker);

private:
    struct Highlight {
        uint16_t hue = 0;
        const StaticObject* object = nullptr;
    };
    // A floor marker: made when a design start lays it on a floor the player stands on or below,
    // else when it is first shown or asked for (most floors of a house lie above the player, and
    // their markers were made and released unseen at every design start). The hue is its floor's
    // when it was laid.
    struct MarkerSlot {
        HouseDesignMarker* marker = nullptr;
        uint16_t hue = 0;
    };
    using MarkerMap = std::pmr::unordered_map<uint64_t, MarkerSlot>;
    // The slot's marker, made (out of the world) when it had none yet.
    static HouseDesignMarker* MadeMarker(MarkerMap::value_type& entry);
    static uint64_t Key(int32_t graphic, int32_t x, int32_t y, int32_t z);
    static uint64_t PositionKey(int32_t x, int32_t y, int32_t z);
    void ClearDesignState();
    void DeleteMarkers();
    void AddFloorMarker(int32_t x, int32_t y, int32_t z);
    void DeleteMarkersAt(int32_t x, int32_t y, int32_t z);
    bool IsMarkerHeight(int32_t z);
    bool InRoofWindow(const StaticObject& object, int32_t low, int32_t high) const;
    void SetHighlight(const StaticObject* object, uint16_t hue, bool& changed);
    void DropHighlight(const StaticObject* object, bool& changed);
    void RestoreHoverMarker();
    void PlacementHover(int32_t x, int32_t y, bool force);
    void EraseHover(int32_t x, int32_t y, bool force);
    bool IsHouseComponent(const StaticObject& object);
    void FloorWindow(int32_t floor, int32_t& low, int32_t& high);

    HouseCatalogs m_catalogs;
    int32_t m_tool = -1;
    int32_t m_selected = -1;
    int32_t m_baseZ = kUnsetBase;
    int32_t m_floorViews[4] = {};
    uint32_t m_houseSerial = 0;
    mutable Item* m_houseItem = nullptr;
    std::unordered_map<uint64_t, Highlight> m_highlights;
    // The markers' map nodes come from a pool the designer keeps: every design start places a
    // marker on each tile of each floor, and hundreds of nodes were allocated and freed each time.
    std::pmr::unsynchronized_pool_resource m_markerNodes;
    // Mutable: a marker not made yet is made when a reader asks for it.
    mutable MarkerMap m_markers{&m_markerNodes};
    HouseDesignMarker* m_hoverMarker = nullptr;
    uint16_t m_hoverSavedHue = 81;
    int32_t m_componentCount = 0;
    int32_t m_fixtureCount = 0;
    int32_t m_shownComponents = -1;
    int32_t m_shownFixtures = -1;
    int32_t m_roofHeight = 0;
    bool m_roofMode = false;
    HouseBounds m_boundsCache;
    bool m_boundsCached = false;
    int32_t m_lastHoverX = -1, m_lastHoverY = -1;
    const WorldObject* m_lastHovered = nullptr;
    bool m_toolbarOpen = false;
    std::unique_ptr<PlacementGrid> m_grid;
    // The last grid deleted, reopened by the next CreateGrid.
    std::unique_ptr<PlacementGrid> m_spareGrid;
    friend void OpenHouseToolbar(HouseDesigner& designer);
    friend void CloseHouseToolbar(HouseDesigner& designer, bool leaveDesignMode);
};

HouseDesigner& TheHouseDesigner();

// The toolbar, the placement grid and the tool preview as the model calls them
// (house/HouseCustomization.cpp).
void OpenHouseToolbar(HouseDesigner& designer);
// Deletes the toolbar; leaving design mode, as its destructor does, sets tool -1 and closes
// the design (command 12).
void CloseHouseToolbar(HouseDesigner& designer, bool leaveDesignMode);
void RefreshToolPreview();
// The pick tool found a piece: the toolbar opens its page and selects it (type 1-7, CatalogType).
void SelectHouseTool(int32_t graphic, int32_t type, int32_t category, int32_t rowId, bool variant);
// 0xD7 to the player's serial with the arguments as 32-bit values (none for most commands).
void SendDesignCommand(uint16_t command, std::initializer_list<int32_t> arguments = {});
