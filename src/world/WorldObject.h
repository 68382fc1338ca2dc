// The world object class tree: everything the world view shows derives from WorldObject.
//
// Type tests are virtual predicates answered by each class, never run-time type information.
// Objects end their life through Release: the pooled classes (land tiles, statics, plain items)
// go back to their pool (see ObjectPools.h), the others are deleted. Every live object is in the
// validity registry (core/Memory.h) from construction to destruction, and a released pooled
// object is destroyed before its slot returns to the pool, so a stale pointer tests invalid
// with IsValidObject until the slot is handed out again.
//
// This header holds the base, the land tiles and the static-object line; Items.h holds the
// item classes and Mobile.h the mobiles.
#pragma once

#include <cstddef>
#include <cstdint>

class Gump;
struct PixelBlock;
struct ArtRecord;
struct DrawContext;
class MultiComponentList;
class ContainerItem;
class Mobile;
class PlayerMobile;
class WorldObject;

struct WorldRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Packs a map position as the placement operations take it: x | y << 16.
inline constexpr uint32_t PackXY(int32_t x, int32_t y)
{
    return (static_cast<uint32_t>(x) & 0xFFFF) | (static_cast<uint32_t>(y) & 0xFFFF) << 16;
}

// What the cell grid keeps of every object: its links, place and keys. A plain struct that
// WorldObject derives from, so that the walks over thousands of grid entries (a view's land is
// over 1,300 tiles, built, looked up and released whole) read them as plain data, without the
// dynamic-type checks the sanitized builds put on every member read through a polymorphic
// pointer. m_land is IsLand() kept as data, set by the land tile's constructor, and
// m_stretchedLand IsStretchedLand(), set by the stretched tile's. m_inLayer is set when the object
// is linked: whether it belongs to the view's layer of what does not move (world/ViewLocal.h).
struct CellEntry {
    WorldRect m_screenRect;
    WorldObject* m_cellNext = nullptr;
    WorldObject* m_cellPrev = nullptr;
    int32_t m_placed = 0;
    int16_t m_x = 0;
    int16_t m_y = 0;
    int16_t m_z = 0;
    bool m_land = false;
    bool m_stretchedLand = false;
    bool m_inLayer = false;
    int32_t m_columnKey = 0;
    int32_t m_rowKey = 0;
    int32_t m_altitudeKey = 0;
};

class WorldObject : public CellEntry {
public:
    WorldObject();
    virtual ~WorldObject();
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;

    // Ends the object's life; the pointer is dead afterwards. A second call during the
    // release itself is ignored.
    virtual void Release();
    virtual void Draw(const DrawContext&) {}
    virtual void ComputeScreenRect() {}
    virtual void PlaceInCellGrid();
    virtual void RemoveFromCellGrid();

    virtual bool IsStaticBased() const { return false; }
    virtual bool IsLand() const { return false; }
    virtual bool IsStretchedLand() const { return false; }
    virtual bool IsMobile() const { return false; }
    virtual bool IsPlayer() const { return false; }
    virtual bool IsItem() const { return false; }
    virtual bool IsContainer() const { return false; }
    virtual bool IsMissile() const { return false; }
    virtual bool IsSpriteSlice() const { return false; }
    // True for items, mobiles and the player: everything with a serial.
    virtual bool IsServerObject() const { return false; }
    virtual bool IsCorpse() const { return false; }
    virtual bool IsSpellbook() const { return false; }
    virtual bool IsMovable() const { return false; }
    virtual bool IsPile() const { return false; }
    virtual bool IsDeadBody() const { return false; }
    virtual bool IsCulled() const { return false; }

    virtual uint32_t GetTileFlags() const { return 0; }
    virtual int32_t GetTopZ() const { return m_z; }
    virtual int32_t GetLowZ() const { return m_z; }
    // Altitude at one of the eight edge points of the cell (0..7).
    virtual int32_t GetEdgeZ(int32_t index) const { return m_z; }
    virtual void RemoveFromWorld() {}
    virtual bool IsInRange(int32_t range, int32_t centerX, int32_t centerY) const;
    bool IsInRangeOfCenter(int32_t range) const;
    bool IsInUpdateRange() const;
    // Whether a cell-grid flush may release the object once it is unlinked.
    virtual bool ReleaseOnFlush() const { return true; }

    // The art id drawn for the object (art image index, 0x4000 and up for items), or -1.
    virtual int32_t GetArtImageId() const { return -1; }
    // The art image through the graphics module, or null.
    // The record of its art image; empty bytes when it has none.
    ArtRecord GetArtImage() const;
    // The object's point in projected view pixels (feet of a mobile, centre of an item's rectangle).
    virtual void GetScreenPoint(int32_t& x, int32_t& y) const;

    uint32_t m_validity = 0;
    // Overhead texts, shown by the text windows the world tells (SceneObserver::OnTextOverObject).
    // Add: while two or more texts are up, the oldest without the keep flag goes first. Replace:
    // every text without the keep flag goes first.
    void AddOverheadText(const char* text, int32_t hue, int32_t font, Gump* attached, int32_t keep);
    void ReplaceOverheadText(const char* text, int32_t hue, int32_t font, Gump* attached);

    // Handles of the window layer: the world never calls into them (see world/WorldObservers.h).
    Gump* m_overheadText = nullptr; // newest overhead text gump
    Gump* m_nameBar = nullptr;
    // Set once a window (not an overhead text) takes the object for its owner (Gump::SetOwner):
    // only such an object's release walks the windows to take the pointer back.
    bool m_heldByWindow = false;

    // True from the start of the object's release: what it takes along with it (its texts, its
    // worn items) need not be kept in order for it.
    bool IsReleasing() const { return m_releasing; }

protected:
    // Marks the start of a release; false when one is already under way.
    // Every release passes here first, so it is made inline: an object whose release is already
    // under way higher up stops at the flag.
    bool BeginRelease()
    {
        if (m_releasing)
            return false;
        m_releasing = true;
        return true;
    }

private:
    bool m_releasing = false;
};

class LandTile : public WorldObject {
public:
    LandTile(int32_t landGraphic, int32_t x, int32_t y, int32_t z);
    // Makes a tile a flush took out of the grid (unplaced, not released) as the constructor makes a
    // new one, for the terrain to place again; it stays the same live object.
    void Reuse(int32_t landGraphic, int32_t x, int32_t y, int32_t z);
    void Release() override;
    void PlaceInCellGrid() override;
    bool IsLand() const override { return true; }
    void ComputeScreenRect() override;
    // The rectangle ComputeScreenRect gives a flat tile of these keys and altitude: the grid
    // works it out from a tile's entry, without a call on the tile, for each of a square's tiles.
    static WorldRect FlatScreenRect(int32_t columnKey, int32_t rowKey, int32_t z)
    {
        const int32_t left = columnKey * 22 - 22, top = rowKey * 22 - z * 4;
        return {left, top, left + 44, top + 44};
    }
    void Draw(const DrawContext& context) override;
    bool IsCulled() const override;

    int32_t m_landGraphic = 0;
};

class StretchedLandTile : public LandTile {
public:
    StretchedLandTile(int32_t landGraphic, int32_t x, int32_t y, int32_t z, const int8_t corners[4]);
    // As LandTile::Reuse, with the corners the constructor takes.
    void Reuse(int32_t landGraphic, int32_t x, int32_t y, int32_t z, const int8_t corners[4]);
    void Release() override;
    bool IsStretchedLand() const override { return true; }
    int32_t GetTopZ() const override;
    int32_t GetLowZ() const override;
    int32_t GetEdgeZ(int32_t index) const override;
    void ComputeScreenRect() override;
    void Draw(const DrawContext& context) override;
    bool IsCulled() const override;
    // Corner darkness from the corner altitudes of the nine cells around this one (row by row,
    // this cell fifth), as the terrain gives them. The constructor assumes neighbours like itself.
    void ComputeCornerDarkness(const int8_t cells[9][4]);

    int8_t m_corners[4] = {}; // (x, y), (x+1, y), (x+1, y+1), (x, y+1)
    uint8_t m_steep = 0;      // third corner at least 11 above the first: the tile faces away
    bool m_splitAlong02 = true;
    int32_t m_cornerScreenY[4] = {};
    uint8_t m_cornerLight[4] = {}; // darkness 0..15 per corner
    uint8_t m_triangles[2][3] = {};
    uint8_t m_highestCorner[2] = {};

private:
    void SetCorners(const int8_t corners[4]);
};

// The graphic an object of this art graphic draws: its "art.def" replacement when it has one,
// whose hue goes to *replacementHue when asked (left as it is without a replacement).
uint16_t DrawnArtGraphic(uint16_t graphic, uint16_t* replacementHue = nullptr);

class StaticObject : public WorldObject {
public:
    // Inline, so that each class built on it sets these along with its own members in one place.
    StaticObject()
    {
        m_x = -1;
        m_y = -1;
    }
    ~StaticObject() override;
    void Release() override;

    bool IsStaticBased() const override { return true; }
    bool IsPile() const override;
    uint32_t GetTileFlags() const override;
    int32_t GetTopZ() const override;
    void RemoveFromWorld() override;
    bool IsInRange(int32_t range, int32_t centerX, int32_t centerY) const override;
    int32_t GetArtImageId() const override;
    void GetScreenPoint(int32_t& x, int32_t& y) const override;
    void ComputeScreenRect() override;
    void Draw(const DrawContext& context) override;
    bool IsCulled() const override;
    // The art image the object draws (censored flesh replaced); empty bytes without one.
    ArtRecord GetDrawnImage() const;

    // Puts the object into the world at (x, y, z): placed list, side lists, cell grid.
    virtual void PlaceAt(uint32_t xy, int32_t z);
    virtual void MoveTo(uint32_t xy, int32_t z);
    virtual bool IsEquipped() const { return false; }
    virtual bool IsMapItem() const { return false; }
    virtual bool HoldsSpellItems() const { return false; }
    virtual bool IsMultiComponent() const { return (m_flagByte & 1) != 0; }
    virtual bool IsPreview() const { return false; }
    virtual void MarkMultiComponent() { m_flagByte |= 1; }
    virtual int32_t GetHeight() const;
    virtual int32_t GetTileValue3() const;
    virtual bool IsDrawnByAmount() const;
    // Deletes every overhead text gump of the object.
    void DeleteOverheadTexts();

    // The tiledata index of graphic + graphic offset, or -1 outside the table.
    int32_t TileIndex() const;
    void SetGraphic(int32_t graphic); // graphic, drawn graphic and drawn hue through "art.def"

    uint16_t m_graphic = 0;
    uint16_t m_drawnGraphic = 0;
    int8_t m_graphicOffset = 0;
    uint16_t m_amount = 0;
    uint16_t m_hue = 0;
    uint16_t m_drawnHue = 0;
    StaticObject* m_placedNext = nullptr; // placed list, or the holder's child list
    StaticObject* m_placedPrev = nullptr;
    StaticObject* m_lightNext = nullptr;
    StaticObject* m_lightPrev = nullptr;
    StaticObject* m_animNext = nullptr;
    StaticObject* m_animPrev = nullptr;
    StaticObject* m_seasonNext = nullptr;
    StaticObject* m_seasonPrev = nullptr;
    StaticObject* m_rangeNext = nullptr;
    StaticObject* m_rangePrev = nullptr;
    uint8_t m_removed = 1;
    uint8_t m_inLightList = 0;
    uint8_t m_inAnimatedList = 0;
    uint8_t m_inSeasonalList = 0;
    uint8_t m_inRangeList = 0;
    // Which of the two lists the placed links thread: 0 none, 1 placed list, 2 a holder's children.
    uint8_t m_linkedIn = 0;
    uint8_t m_direction = 0;
    uint8_t m_placeable = 1;
    int32_t m_scratch = 0;
    uint8_t m_flagByte = 0;
    int32_t m_value = 0;
    uint16_t m_drawStyle = 0; // 0 normal, 4 not drawn, 8 blended
    // Foliage's culled state, recomputed only while the ceiling update re-tests foliage.
    mutable uint8_t m_foliageCulled = 0;

protected:
    // The list bookkeeping of RemoveFromWorld shared by statics and items. Every object released
    // passes here and most are in none of the lists, so the flags are tested in line.
    void LeaveSideLists()
    {
        if ((m_inLightList | m_inAnimatedList | m_inSeasonalList) != 0)
            LeaveListedSideLists();
    }
    // Unlinks from the placed list or the holder's child list and sets the removed flag.
    void UnlinkPlacement()
    {
        if (m_linkedIn != 0)
            UnlinkLinkedPlacement();
        m_removed = 1;
    }

private:
    void LeaveListedSideLists();
    void UnlinkLinkedPlacement();
};

class MultiPreviewStatic : public StaticObject {
public:
    MultiPreviewStatic(int32_t graphic, int32_t x, int32_t y, uint16_t hue, int32_t value);
    ~MultiPreviewStatic() override;
    void Release() override;
    bool IsPreview() const override { return true; }
    void Draw(const DrawContext& context) override;
    // From the preview's own pool of slots (world/MultiPreview.cpp).
    static void* operator new(size_t size);
    static void operator delete(void* slot, size_t size);

    MultiPreviewStatic* m_previewNext = nullptr;
    MultiPreviewStatic* m_previewPrev = nullptr;
    int32_t m_callerValue = 0;
};

// A plate over an empty cell of an upper floor of the house being designed, tinted by floor. It
// draws blended (only while it draws: the art's tiledata is untouched); the house designer owns
// the markers. A default-made marker is not placed.
class HouseDesignMarker : public StaticObject {
public:
    static constexpr int32_t kArt = 1174;
    // From a pool of freed marker slots (every design start makes a house's markers again).
    static void* operator new(size_t size);
    static void operator delete(void* slot, size_t size);
    HouseDesignMarker() = default;
    // Graphic 1174 (drawn through the art definition of 0x4000 + 1174 when there is one), the
    // hue, at (x, y, z): placed there, or with placed false only given the position, as a marker
    // placed and taken out of the world again.
    HouseDesignMarker(int32_t x, int32_t y, int32_t z, uint16_t hue, bool placed = true);
    ~HouseDesignMarker() override;
    void Release() override;
    // The hue it is drawn in (the designer's hover changes it and puts it back).
    void SetMarkerHue(uint16_t hue);
    void Draw(const DrawContext& context) override;
};

// Land corner split of the land rasteriser: true when the cell is split along corners 0 and 2.
bool UseDiagonalSplit(const int8_t corners[4]);
