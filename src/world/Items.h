// Item classes: plain items (pooled), containers, corpses, maps and spellbooks.
//
// Items carry the server's serial (bit 0x40000000 set for items, clear for mobiles) and live in
// the world list while they exist. An item is either on the ground (in the placed list), inside
// a container (in its holder's child list, threaded through the same links), worn on a
// mobile's layer, or removed. The serial is changed only through SetSerial so that lookup by
// serial stays exact.
#pragma once

#include "world/WorldObject.h"

#include <string>
#include <vector>

inline constexpr uint32_t kItemSerialBit = 0x40000000u;

class Item : public StaticObject {
public:
    // linkIntoWorldList false builds an item that FindObjectBySerial never sees (the player).
    Item(uint32_t serial, int32_t graphic, int32_t graphicOffset, bool linkIntoWorldList);
    ~Item() override;
    void Release() override;

    bool IsItem() const override { return true; }
    bool IsServerObject() const override { return true; }
    bool IsEquipped() const override;
    bool IsMovable() const override;
    bool IsInRange(int32_t range, int32_t centerX, int32_t centerY) const override;
    bool ReleaseOnFlush() const override { return m_multiComponents == nullptr; }
    void RemoveFromWorld() override;
    // Takes the item off its holder first, even when it is not placeable.
    void PlaceAt(uint32_t xy, int32_t z) override;
    virtual void GetAnchor(int32_t& x, int32_t& y) const;
    // Builds the multi's components from the multi data when the item has none; false when it
    // still has none.
    bool EnsureMultiComponents(int32_t multiId);
    // Moves every multi component along with the item (nothing without components).
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    void MoveMultiComponents(uint32_t xy, int32_t z);

    uint32_t Serial() const { return m_serial; }
    void SetSerial(uint32_t serial);
    // Links an item built outside the world list just before next (toward the head): a worn item
    // made from its mobile's compact record goes where the record would have put it.
    void LinkWorldListBefore(Item* next);

    // The tiledata name; the plural form for piles.
    std::string GetTileName() const;
    static bool IsCensoredFleshGraphic(int32_t graphic);

    // Links the item into a container's child list at container-local (x, y, z), taking it
    // from wherever it was. Refused (false) when the container is the item itself or lies
    // inside it: a server cannot make containment loop.
    bool MoveIntoContainer(ContainerItem* container, uint32_t xy, int32_t z);

    ContainerItem* m_parent = nullptr;
    Item* m_worldNext = nullptr;
    Item* m_worldPrev = nullptr;
    // Gumps that show the item: [0] status, message or book gump; [1] the amount (stack) gump;
    // [2] kept; [3] auxiliary. Gumps that leave with the item are deleted through the hooks.
    Gump* m_gumps[4] = {};
    MultiComponentList* m_multiComponents = nullptr;
    uint8_t m_serverFlags = 0;
    uint8_t m_layer = 0;
    int32_t m_personalLight = 0;
    std::vector<uint8_t> m_ownedBuffer;
    int32_t m_value3 = 0;
    std::vector<uint32_t> m_auxRecords;
    std::string m_shopName; // name and price of a vendor's buy item
    uint32_t m_shopPrice = 0;
    // Set when the multi's components are released on their own (the world is being emptied).
    bool m_keepMultiComponents = false;

protected:
    // What leaving life means for an item, shared by Release and the destructor.
    void ReleaseItemParts();
    // Takes the item off its holder's child list or layer slot, or off the placed list.
    void DetachFromHolder();

private:
    void LinkWorldList();
    void UnlinkWorldList();

    uint32_t m_serial = 0;
    bool m_inWorldList = false;
};

// The deepest holder of an item (the object itself on the ground); parent chains are followed
// at most kMaxHolderDepth steps, so a corrupt loop ends.
inline constexpr int32_t kMaxHolderDepth = 64;
const StaticObject* GetOutermostHolder(const StaticObject* object);
// True when object lies inside container, directly or through nested containers.
bool IsInsideContainer(const WorldObject* object, const WorldObject* container);

class ContainerItem : public Item {
public:
    ContainerItem(uint32_t serial, int32_t graphic, int32_t graphicOffset, bool staysInWorldList);
    ~ContainerItem() override;
    void Release() override;
    bool IsContainer() const override { return true; }
    bool HoldsSpellItems() const override { return m_graphic == 3834 || m_graphic == 3643; }

    // Releases every child.
    void ClearContents();
    int32_t ChildCount() const;

    Item* m_firstChild = nullptr;
    Gump* m_containerGump = nullptr;
    WorldObject* m_spriteSlices = nullptr;
    int32_t m_spare = 0;
    int32_t m_overhangCells = 0;
};

class Corpse : public ContainerItem {
public:
    Corpse(uint32_t serial, int32_t graphic);
    bool IsCorpse() const override { return true; }
    uint32_t GetTileFlags() const override { return 0; }
    int32_t GetHeight() const override { return 6; }
    // The corpse's body is its amount; drawn from the body's corpse frame and the layers it lists.
    void ComputeScreenRect() override;
    void Draw(const DrawContext& context) override;

    uint32_t m_equipmentSerials[26] = {};
    int32_t m_groundLine = 0;
};

struct MapPin {
    int16_t x = 0;
    int16_t y = 0;
    int32_t value = 0;
    MapPin* next = nullptr;
};

class MapItem : public Item {
public:
    MapItem(uint32_t serial, int32_t graphic, int32_t graphicOffset, bool staysInWorldList);
    ~MapItem() override;
    void Release() override;
    bool IsMapItem() const override { return true; }

    enum PinCommand : int32_t { kPinAppend = 1, kPinInsert = 2, kPinMove = 3, kPinDelete = 4, kPinDeleteAll = 5 };
    // Edits the course pins; returns the pin count afterwards. A bad index changes nothing.
    int32_t EditPins(int32_t command, int32_t index, int16_t x, int16_t y);
    const MapPin* PinAt(int32_t index) const;

    MapPin* m_firstPin = nullptr;
    int32_t m_pinCount = 0;
    Gump* m_mapGump = nullptr;

private:
    void FreePins();
};

class SpellbookItem : public ContainerItem {
public:
    SpellbookItem(uint32_t serial, int32_t graphic, int32_t graphicOffset, bool staysInWorldList);
    bool IsSpellbook() const override { return true; }

    // In the array mode the spells are the list the contents packet filled; otherwise they are
    // the amounts of the items inside the book.
    int32_t GetSpellCount() const;
    int32_t GetSpell(int32_t index) const; // -1 outside 0..count-1

    std::vector<int32_t> m_spells;
};

// The content mode of spellbooks (the character-list feature flag or an edit server).
// tests only: a test sets up the state directly.
void SetSpellbookArrayMode(bool arrayMode);
bool GetSpellbookArrayMode();
