/*
 * Keeps track of where an item is, from joining the world list to going back to its pool.
 * m_parent, m_linkedIn, m_removed and the m_placedNext and m_placedPrev links must agree, so
 * PlaceAt and MoveIntoContainer take the item off its old holder before they set new ones.
 * RemoveFromWorld is the full way out, which also adjusts the mobile's flags or the personal light
 * and tells the observers. DetachFromHolder is the silent fallback for an item that
 * RemoveFromWorld ignores.
 */
#include "world/Items.h"

#include "world/SceneGrid.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/Tiledata.h"
#include "world/Multis.h"
#include "world/ObjectUse.h"
#include "world/ObjectUpdates.h"
#include "world/WorldObserversLocal.h"
#include "world/WorldLists.h"
#include "world/WorldListsLocal.h"

namespace {

// The stock container a vendor sells from.
constexpr int32_t kVendorStockGraphic = 11000;

} // namespace

Item::Item(uint32_t serial, int32_t graphic, int32_t graphicOffset, bool linkIntoWorldList) : m_serial(serial)
{
    m_graphicOffset = static_cast<int8_t>(graphicOffset);
    SetGraphic(graphic);
    if (linkIntoWorldList)
        LinkWorldList();
}

Item::~Item() { ReleaseItemParts(); }

void Item::Release()
{
    if (!BeginRelease())
        return;
    // The destructor is run by hand because the memory returns to the pool and not to delete. The
    // item must not be touched after the next call.
    this->~Item();
    ReturnToPool(PoolKind::Item, this);
}

void Item::LinkWorldList()
{
    if (m_inWorldList)
        return;
    worldlists::WorldListPushFront(this);
    m_inWorldList = true;
}

void Item::LinkWorldListBefore(Item* next)
{
    if (m_inWorldList)
        return;
    worldlists::WorldListInsertBefore(this, next);
    m_inWorldList = true;
}

void Item::UnlinkWorldList()
{
    if (!m_inWorldList)
        return;
    worldlists::WorldListUnlink(this);
    m_inWorldList = false;
}

void Item::SetSerial(uint32_t serial)
{
    uint32_t old = m_serial;
    m_serial = serial;
    // An unlisted item only changes its field. For a listed one the index needs both serials,
    // which is why the old one was saved before the overwrite.
    if (m_inWorldList && old != serial)
        worldlists::IndexSerialChange(this, old, serial);
}

void Item::ReleaseItemParts()
{
    m_ownedBuffer.clear();
    m_ownedBuffer.shrink_to_fit();
    if (m_multiComponents) {
        MultiComponentList* list = m_multiComponents;
        // The member is cleared before the release, so code reached from it finds no component
        // list on this item.
        m_multiComponents = nullptr;
        ReleaseMultiComponents(list, m_keepMultiComponents);
    }
    worldobservers::ItemReleased(*this);
    ForgetHeldContainer(this);
    // Naming the class bypasses virtual dispatch: Item's own version runs even if a derived class
    // overrides it.
    if (!m_removed || m_linkedIn)
        Item::RemoveFromWorld();
    // An item that is not placeable ignores RemoveFromWorld, yet it must not stay threaded
    // into a list once it is gone.
    if (m_linkedIn || m_parent)
        DetachFromHolder();
    if (m_inRangeList)
        RemoveFromRangeCheckedList(this);
    UnlinkWorldList();
    if (m_overheadText != nullptr)
        DeleteOverheadTexts();
    m_auxRecords.clear();
}

// Undoes only the links: it sends no notice and leaves the mobile's hand and mount flags alone.
// Every slot that holds the item is emptied, as a pointer left behind would outlive it.
void Item::DetachFromHolder()
{
    if (m_parent && m_parent->IsMobile()) {
        auto* mobile = static_cast<Mobile*>(static_cast<ContainerItem*>(m_parent));
        for (Item*& slot : mobile->m_layers)
            if (slot == this)
                slot = nullptr;
    }
    if (m_linkedIn)
        UnlinkPlacement();
    m_parent = nullptr;
    m_removed = 1;
}

bool Item::IsEquipped() const
{
    if (!m_parent || !m_parent->IsMobile())
        return false;
    auto* mobile = static_cast<const Mobile*>(static_cast<const ContainerItem*>(m_parent));
    for (const Item* slot : mobile->m_layers)
        if (slot == this)
            return true;
    return false;
}

bool Item::IsMovable() const
{
    // With bit 0x20 set the weight does not matter. Otherwise a weight of 90 is still movable and
    // 91 is not.
    return (m_serverFlags & 0x20) != 0 || GetItemTiledata(TileIndex()).weight <= 90;
}

bool Item::IsInRange(int32_t range, int32_t centerX, int32_t centerY) const
{
    // A multi reaches beyond its own cell, so the range grows by its extent: range 18 with an
    // extent of 5 tests 23.
    if (m_multiComponents)
        range += MultiExtent(m_multiComponents);
    return StaticObject::IsInRange(range, centerX, centerY);
}

void Item::PlaceAt(uint32_t xy, int32_t z)
{
    if (m_parent || m_linkedIn) {
        RemoveFromWorld();
        if (m_parent || m_linkedIn)
            DetachFromHolder();
    }
    StaticObject::PlaceAt(xy, z);
}

void Item::GetAnchor(int32_t& x, int32_t& y) const { GetScreenPoint(x, y); }

void Item::RemoveFromWorld()
{
    if (!m_placeable)
        return;
    // Saved because m_parent is cleared below, while the later notices still need the old holder.
    ContainerItem* parent = m_parent;
    const bool onMobile = parent != nullptr && parent->IsMobile();
    // Only a placed holder has a rectangle to redraw: a mobile that leaves, taken out of the grid
    // first, is not looked up in the registry once for each item it wore.
    if (onMobile && parent->m_placed)
        InvalidateObjectRect(parent);
    if (!parent && m_placed)
        RemoveFromCellGrid();
    LeaveSideLists();

    if (parent) {
        if (parent->IsCorpse())
            InvalidateObjectRect(parent);
        // Worn when a slot of its mobile holds it: every such slot is emptied in the one pass
        // that finds out (the item's own layer and any other).
        bool worn = false;
        // For a mobile marked m_undressed the slots are not searched: worn stays false, so its
        // flags stay as they are and no equipment notice goes out.
        if (onMobile && !static_cast<Mobile*>(parent)->m_undressed) {
            for (Item*& slot : static_cast<Mobile*>(parent)->m_layers) {
                if (slot == this) {
                    slot = nullptr;
                    worn = true;
                }
            }
        }
        if (worn) {
            auto* mobile = static_cast<Mobile*>(parent);
            if (m_layer == 1 || m_layer == 2)
                mobile->m_handsFull = 0;
            if (m_layer == 25)
                mobile->m_mounted = 0;
            worldobservers::EquipmentChanged(*mobile);
        }
    } else if (m_personalLight != 0) {
        // Only an item without a holder counts in the global sum. Its own m_personalLight is kept,
        // so a level of 5 takes 5 off the sum here and is still known afterwards.
        worldlists::ChangePersonalLight(-m_personalLight);
    }

    UnlinkPlacement();
    m_parent = nullptr;

    // These notices come after m_parent is cleared, so an observer that looks at the item finds it
    // without a holder and learns the old one from the arguments.
    if (parent && parent->m_graphic == kVendorStockGraphic)
        worldobservers::VendorStockChanged(parent->m_parent, m_serial);
    // A mobile going takes its worn items along. No window shows a mobile's contents unless one
    // holds the mobile, so while none does, its items leave without a notice each.
    const bool unseenUndress = onMobile && static_cast<Mobile*>(parent)->m_undressed && !parent->m_heldByWindow;
    if (parent && !unseenUndress)
        worldobservers::ContainerChanged(*parent, *this, false);
    // The windows at indexes 0 and 2 are not dropped here.
    for (int32_t i : {1, 3})
        worldobservers::DropWindow(m_gumps[i]);
}

std::string Item::GetTileName() const { return GetTileNameWithArticle(TileIndex(), IsPile()); }

bool Item::IsCensoredFleshGraphic(int32_t graphic)
{
    return (graphic >= 6941 && graphic <= 6942) || (graphic >= 7389 && graphic <= 7408) ||
           (graphic >= 7583 && graphic <= 7588) || (graphic >= 7597 && graphic <= 7602);
}

bool Item::MoveIntoContainer(ContainerItem* container, uint32_t xy, int32_t z)
{
    // Tested before anything is unlinked, so a refused item stays exactly where it was. The
    // equality test is needed because IsInsideContainer does not count an object as inside itself.
    if (!container || container == this || IsInsideContainer(container, this))
        return false;
    if (!m_removed || m_linkedIn)
        RemoveFromWorld();
    if (m_linkedIn || m_parent)
        DetachFromHolder();

    m_parent = container;
    // The low half is x and the high half y: 0x00320064 gives x 100 and y 50.
    m_x = static_cast<int16_t>(xy & 0xFFFF);
    m_y = static_cast<int16_t>(xy >> 16);
    m_z = static_cast<int16_t>(z);

    // Find the child to insert before (null = at the end); by default the item goes first.
    Item* before = container->m_firstChild;
    auto next = [](Item* child) { return static_cast<Item*>(child->m_placedNext); };
    if (container->m_graphic == kVendorStockGraphic) {
        // Ascending x, with equals kept in order of arrival: x 3 added to 1, 3, 5 goes after the
        // present 3 and before 5.
        while (before && before->m_x <= m_x)
            before = next(before);
    } else if (container->m_graphic == 4006) {
        // Descending y: 3 added to 5, 3, 1 goes just before 1.
        while (before && before->m_y >= m_y)
            before = next(before);
    } else if (container->IsSpellbook() || container->HoldsSpellItems()) {
        // Ascending amount. The order is settled only at insertion, so m_amount must be set before
        // the call.
        while (before && before->m_amount <= m_amount)
            before = next(before);
    }

    // Without a predecessor the item becomes the new head, so m_firstChild has to change instead
    // of a neighbour's link.
    if (before) {
        m_placedNext = before;
        m_placedPrev = before->m_placedPrev;
        if (before->m_placedPrev)
            before->m_placedPrev->m_placedNext = this;
        else
            container->m_firstChild = this;
        before->m_placedPrev = this;
    } else {
        // Reached when the container is empty or when every child sorts before the item. The walk
        // finds the tail, or null for an empty list.
        Item* last = container->m_firstChild;
        while (last && last->m_placedNext)
            last = next(last);
        m_placedPrev = last;
        m_placedNext = nullptr;
        if (last)
            last->m_placedNext = this;
        else
            container->m_firstChild = this;
    }
    m_linkedIn = 2;
    m_removed = 0;
    // During a bulk update no notice is sent for the single item.
    if (!ContainerBulkUpdate)
        worldobservers::ContainerChanged(*container, *this, true);
    return true;
}

// The object must not be null. An item in a bag worn by a mobile gives the mobile. The result is
// never null: a chain that is too long or loops yields the holder reached after kMaxHolderDepth
// steps.
const StaticObject* GetOutermostHolder(const StaticObject* object)
{
    const StaticObject* holder = object;
    for (int32_t depth = 0; depth < kMaxHolderDepth && holder->IsItem(); ++depth) {
        const ContainerItem* parent = static_cast<const Item*>(holder)->m_parent;
        if (!parent)
            break;
        holder = parent;
    }
    return holder;
}

bool IsInsideContainer(const WorldObject* object, const WorldObject* container)
{
    if (!object || !container || !object->IsItem())
        return false;
    const ContainerItem* parent = static_cast<const Item*>(object)->m_parent;
    // The search starts at the parent, so the object itself is not compared. A looping chain that
    // never meets the container ends at the depth limit with false.
    for (int32_t depth = 0; parent && depth < kMaxHolderDepth; ++depth) {
        if (parent == container)
            return true;
        parent = parent->m_parent;
    }
    return false;
}
