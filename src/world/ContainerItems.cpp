/*
 * Keeps the contents of item objects: the child list of containers, the pin list of maps and the
 * spells of books. Children hang on m_firstChild and are chained by m_placedNext; clearing
 * releases them one by one, and the destructor does so after the container has left the world.
 * Pins are owned outright by their map. Books answer from an array or from the child list,
 * depending on a shared mode.
 */
#include "world/Items.h"

#include "core/Memory.h"
#include "core/Session.h"
#include "net/Socket.h"
#include "world/WorldObserversLocal.h"
#include "world/SceneGrid.h"

ContainerItem::ContainerItem(uint32_t serial, int32_t graphic, int32_t graphicOffset, bool staysInWorldList)
    : Item(serial, graphic, graphicOffset, staysInWorldList)
{
}

ContainerItem::~ContainerItem()
{
    if (!m_removed || m_linkedIn)
        Item::RemoveFromWorld();
    if (m_spriteSlices)
        ReleaseSpriteSlices(this);
    worldobservers::DropWindow(m_containerGump);
    ClearContents();
    m_firstChild = nullptr;
    m_spriteSlices = nullptr;
}

void ContainerItem::Release() { WorldObject::Release(); }

void ContainerItem::ClearContents()
{
    // The head is read afresh each round because Release is expected to unlink the child, which
    // moves m_firstChild.
    while (Item* child = m_firstChild) {
        child->Release();
        if (m_firstChild != child)
            continue;
        // The child is already being released further up the call chain: only take it off
        // this list, so the walk ends.
        m_firstChild = static_cast<Item*>(child->m_placedNext);
        if (m_firstChild)
            m_firstChild->m_placedPrev = nullptr;
        child->m_placedNext = child->m_placedPrev = nullptr;
        // m_linkedIn 0 with m_removed 1 is the state in which the destructors here skip
        // RemoveFromWorld, so the child is not unlinked a second time.
        child->m_linkedIn = 0;
        child->m_parent = nullptr;
        child->m_removed = 1;
    }
}

int32_t ContainerItem::ChildCount() const
{
    int32_t count = 0;
    for (const StaticObject* child = m_firstChild; child; child = child->m_placedNext)
        ++count;
    return count;
}

Corpse::Corpse(uint32_t serial, int32_t graphic) : ContainerItem(serial, graphic, 0, true) {}

// --- Maps ---------------------------------------------------------------------------------

MapItem::MapItem(uint32_t serial, int32_t graphic, int32_t graphicOffset, bool staysInWorldList)
    : Item(serial, graphic, graphicOffset, staysInWorldList)
{
}

MapItem::~MapItem()
{
    if (!m_removed || m_linkedIn)
        Item::RemoveFromWorld();
    worldobservers::DropWindow(m_mapGump);
    FreePins();
}

void MapItem::Release() { WorldObject::Release(); }

void MapItem::FreePins()
{
    while (MapPin* pin = m_firstPin) {
        m_firstPin = pin->next;
        delete pin;
    }
    m_pinCount = 0;
}

const MapPin* MapItem::PinAt(int32_t index) const
{
    const MapPin* pin = m_firstPin;
    for (int32_t i = 0; pin && i < index; ++i)
        pin = pin->next;
    // Index -1 skips the loop and leaves pin on the first one, so the sign is tested here; an
    // index past the end has already run to null.
    return index >= 0 ? pin : nullptr;
}

int32_t MapItem::EditPins(int32_t command, int32_t index, int16_t x, int16_t y)
{
    switch (command) {
    case kPinAppend:
    case kPinInsert: {
        if (command == kPinAppend)
            index = m_pinCount;
        if (index < 0 || index > m_pinCount)
            break;
        MapPin** link = &m_firstPin;
        // The walk follows links without a null test, so m_pinCount must match the list length.
        // Inserting at 1 in A, B stops at A's next pointer and gives A, new, B; index 2 stops at
        // the closing null and appends.
        for (int32_t i = 0; i < index; ++i)
            link = &(*link)->next;
        *link = new MapPin{x, y, 0, *link};
        ++m_pinCount;
        break;
    }
    case kPinMove:
        if (MapPin* pin = const_cast<MapPin*>(PinAt(index))) {
            pin->x = x;
            pin->y = y;
        }
        break;
    case kPinDelete: {
        if (index < 0 || index >= m_pinCount)
            break;
        MapPin** link = &m_firstPin;
        for (int32_t i = 0; i < index; ++i)
            link = &(*link)->next;
        MapPin* gone = *link;
        *link = gone->next;
        delete gone;
        --m_pinCount;
        break;
    }
    case kPinDeleteAll:
        FreePins();
        break;
    default:
        // Unknown operations change nothing and answer the operation less one.
        return command - 1;
    }
    return m_pinCount;
}

// --- Spellbooks ---------------------------------------------------------------------------

namespace {
bool g_spellbookArrayMode = false;
}

// Passing false does not force child-list mode, since the getter below also answers true for the
// feature flag or the edit server.
void SetSpellbookArrayMode(bool arrayMode) { g_spellbookArrayMode = arrayMode; }
// The newer feature set of the character list, or an edit server, fills books from 0xBF 0x1B.
bool GetSpellbookArrayMode() { return g_spellbookArrayMode || HasFeatureFlag(5) || IsEditServerMode(); }

SpellbookItem::SpellbookItem(uint32_t serial, int32_t graphic, int32_t graphicOffset, bool staysInWorldList)
    : ContainerItem(serial, graphic, graphicOffset, staysInWorldList)
{
}

int32_t SpellbookItem::GetSpellCount() const
{
    return GetSpellbookArrayMode() ? static_cast<int32_t>(m_spells.size()) : ChildCount();
}

int32_t SpellbookItem::GetSpell(int32_t index) const
{
    // The bound and the read below go by the same mode, so a child count is not used to index
    // m_spells. -1 marks no spell.
    if (index < 0 || index >= GetSpellCount())
        return -1;
    if (GetSpellbookArrayMode())
        return m_spells[static_cast<size_t>(index)];
    const StaticObject* child = m_firstChild;
    for (int32_t i = 0; child && i < index; ++i)
        child = child->m_placedNext;
    return child ? child->m_amount : -1;
}
