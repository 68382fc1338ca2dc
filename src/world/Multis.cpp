// Multi component lists and the building and placing of multis.
#include "world/Multis.h"

#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "world/Items.h"
#include "world/ObjectPools.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <new>

namespace {

uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t ReadBe32(const uint8_t* p)
{
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 does not fit a
    // signed int.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// dxdy packs dx in the low half and dy in the high half, and the 16-bit casts bring the signs
// back: 0x0002FFFF is dx -1, dy 2.
bool SameOffset(const MultiComponentNode* node, uint32_t dxdy, int32_t dz)
{
    return node->dx == static_cast<int16_t>(dxdy & 0xFFFF) && node->dy == static_cast<int16_t>(dxdy >> 16) &&
           node->dz == dz;
}

// A fresh list on the item in place of its old one.
MultiComponentList* NewList(Item* item, int32_t multiId)
{
    // The item lets go of the list before the delete, so code that runs while the components are
    // released does not find a half-destroyed list on it.
    if (MultiComponentList* old = item->m_multiComponents) {
        item->m_multiComponents = nullptr;
        delete old;
    }
    auto* list = new MultiComponentList(item);
    list->multiId = multiId;
    // Stays 1 only where the caller goes on to place the components; BuildMultiFromData sets it
    // back to 0.
    list->state = 1;
    item->m_multiComponents = list;
    return list;
}

} // namespace

// --- The component list ---------------------------------------------------------------------

MultiComponentList::~MultiComponentList() { Clear(); }

// The counter is shared by all lists, so a number also tells lists apart. If list A changes, then
// B, then A again, A goes from 1 to 3 with revisionBefore 1.
void MultiComponentList::Changed(bool appended)
{
    static uint64_t revisions = 0;
    revisionBefore = revision;
    revision = ++revisions;
    lastChangeAppended = appended;
}

// The list takes the object over: Clear, Remove and RemoveAt release it along with its node,
// except when Clear is told to keep the components.
void MultiComponentList::Append(StaticObject* object, int32_t dx, int32_t dy, int32_t dz)
{
    auto* node = new MultiComponentNode{object, static_cast<int16_t>(dx), static_cast<int16_t>(dy),
                                        static_cast<int16_t>(dz), last, nullptr};
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    Changed(true);
}

// Takes the node out of the chain, moving first or last when it stood at an end. The node keeps
// its own links and stays allocated; the caller deletes it.
void MultiComponentList::Unlink(MultiComponentNode* node)
{
    (node->prev ? node->prev->next : first) = node->next;
    (node->next ? node->next->prev : last) = node->prev;
    Changed(false);
}

int32_t MultiComponentList::Count() const
{
    int32_t count = 0;
    for (const MultiComponentNode* node = first; node; node = node->next)
        ++count;
    return count;
}

// xy packs x in the low half and y in the high half, both signed. An object already out of the
// world is not removed twice. State 1 at the end is what lets PlaceInPlace and PlaceMulti spare
// this full pass later.
void MultiComponentList::MoveAll(uint32_t xy, int32_t z)
{
    int32_t x = static_cast<int16_t>(xy & 0xFFFF), y = static_cast<int16_t>(xy >> 16);
    for (MultiComponentNode* node = first; node; node = node->next) {
        StaticObject* object = node->object;
        if (!object)
            continue;
        if (!object->m_removed)
            object->RemoveFromWorld();
        object->PlaceAt(PackXY(x + node->dx, y + node->dy), z + node->dz);
    }
    state = 1;
    worldobservers::MapLookChanged(true);
}

void MultiComponentList::PlaceInPlace(uint32_t xy, int32_t z)
{
    // State 0 means the components have not been placed as a whole yet, so comparing each with its
    // cell would be no use.
    if (state != 1) {
        MoveAll(xy, z);
        return;
    }
    int32_t x = static_cast<int16_t>(xy & 0xFFFF), y = static_cast<int16_t>(xy >> 16);
    const bool repaint = !IsViewInvalidationRefused();
    for (MultiComponentNode* node = first; node; node = node->next) {
        StaticObject* object = node->object;
        if (!object)
            continue;
        // Narrowed to 16 bits, as PackXY and the placed coordinates are, so that the comparison
        // below sees equal values as equal.
        const auto ox = static_cast<int16_t>(x + node->dx), oy = static_cast<int16_t>(y + node->dy);
        const auto oz = static_cast<int16_t>(z + node->dz);
        if (object->m_removed || !object->m_placed || object->m_x != ox || object->m_y != oy || object->m_z != oz)
            object->PlaceAt(PackXY(ox, oy), oz);
        else if (repaint && !object->IsCulled())
            // Its hue may follow the whole design (a piece the change made illegal).
            InvalidateObjectRect(object);
    }
    worldobservers::MapLookChanged(true);
}

// The node is off the front before its object is released, so the list does not lead to an object
// on its way out. Kept objects stay as they are, without a node. The list gets a new revision even
// when it was empty; extent and keepComponents are left alone.
void MultiComponentList::Clear()
{
    while (MultiComponentNode* node = first) {
        first = node->next;
        if (!keepComponents && node->object)
            node->object->Release();
        delete node;
    }
    first = last = nullptr;
    state = 0;
    multiId = -1;
    Changed(false);
}

// Hue is not compared, unlike in Remove, and nodes without an object are passed over.
MultiComponentNode* MultiComponentList::Find(uint32_t dxdy, int32_t dz, int32_t graphic) const
{
    for (MultiComponentNode* node = first; node; node = node->next)
        if (SameOffset(node, dxdy, dz) && node->object && node->object->m_graphic == graphic)
            return node;
    return nullptr;
}

bool MultiComponentList::Remove(const MultiComponent& c)
{
    for (MultiComponentNode* node = first; node; node = node->next) {
        StaticObject* object = node->object;
        if (node->dx == c.dx && node->dy == c.dy && node->dz == c.dz && object && object->m_graphic == c.graphic &&
            object->m_hue == c.hue) {
            // Unlinked first, so the list is whole again before the release runs. Of several equal
            // components one goes per call.
            Unlink(node);
            object->Release();
            delete node;
            return true;
        }
    }
    return false;
}

void MultiComponentList::RemoveAt(uint32_t dxdy, int32_t dz)
{
    for (MultiComponentNode* node = first; node;) {
        // Read ahead because the node may be deleted below. Each node taken out gives the list a
        // revision of its own.
        MultiComponentNode* next = node->next;
        if (SameOffset(node, dxdy, dz)) {
            Unlink(node);
            if (node->object)
                node->object->Release();
            delete node;
        }
        node = next;
    }
}

void ReleaseMultiComponents(MultiComponentList* list, bool keepComponents)
{
    if (!list)
        return;
    // Must be set before the delete, since the destructor's Clear reads it.
    if (keepComponents)
        list->SetKeepComponents(true);
    delete list;
}

int32_t MultiExtent(const MultiComponentList* list) { return list ? list->extent : 0; }

// --- Multi data -------------------------------------------------------------------------------

std::vector<MultiRecord> ParseMultiRecords(std::span<const uint8_t> bytes, bool networkOrder)
{
    std::vector<MultiRecord> records;
    records.reserve(bytes.size() / kMultiRecordBytes);
    // Only whole records are read: 30 bytes give 2, and the last 6 are ignored.
    for (size_t at = 0; at + kMultiRecordBytes <= bytes.size(); at += kMultiRecordBytes) {
        const uint8_t* p = bytes.data() + at;
        // A record is four 16-bit fields at bytes 0, 2, 4 and 6, then 32-bit flags at byte 8.
        auto r16 = [&](int offset) { return networkOrder ? ReadBe16(p + offset) : ReadLe16(p + offset); };
        records.push_back({r16(0), static_cast<int16_t>(r16(2)), static_cast<int16_t>(r16(4)), static_cast<int16_t>(r16(6)),
                           networkOrder ? ReadBe32(p + 8) : ReadLe32(p + 8)});
    }
    return records;
}

// Writes each field low byte first whatever the host, 0x1234 as 34 12, which ParseMultiRecords
// reads with networkOrder false. The output is a whole number of records, so a partial one at the
// end is lost.
std::vector<uint8_t> ConvertMultiRecords(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out;
    out.reserve(bytes.size() / kMultiRecordBytes * kMultiRecordBytes);
    for (const MultiRecord& r : ParseMultiRecords(bytes, true)) {
        auto put16 = [&](uint16_t v) {
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            out.push_back(static_cast<uint8_t>(v >> 8));
        };
        put16(r.graphic);
        put16(static_cast<uint16_t>(r.dx));
        put16(static_cast<uint16_t>(r.dy));
        put16(static_cast<uint16_t>(r.dz));
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(r.flags >> shift));
    }
    return out;
}

bool GetMultiData(int32_t multiId, std::vector<MultiRecord>& records)
{
    int32_t length = 0;
    const uint8_t* bytes = GetMulEntry(kMulMultiIdx, kMulMulti, multiId, &length, nullptr);
    // Less than one record counts as missing, so on success there is at least one. On failure the
    // caller's vector is untouched.
    if (!bytes || length < kMultiRecordBytes)
        return false;
    records = ParseMultiRecords({bytes, static_cast<size_t>(length)}, false);
    return true;
}

void AddMultiComponent(Item* item, int32_t dx, int32_t dy, int32_t dz, int32_t graphic, int32_t& extent,
                       bool isFirst, uint32_t flags, uint16_t hue)
{
    // The first record describes the item itself, so it adds no node and leaves the extent alone.
    if (isFirst) {
        item->m_hue = hue;
        item->SetGraphic(graphic);
        item->m_drawnHue = hue;
        if (item->m_multiComponents)
            item->m_multiComponents->owner = item;
        return;
    }
    // Records with other flags are dropped without a trace in the list or the extent.
    if (flags != 1 || !item->m_multiComponents)
        return;
    // From the statics pool, which takes it back when the component is released.
    auto* object = new (TakeFromPool(PoolKind::Static)) StaticObject();
    object->m_hue = hue;
    object->SetGraphic(graphic);
    object->m_drawnHue = hue;
    object->MarkMultiComponent();
    item->m_multiComponents->Append(object, dx, dy, dz);
    AddToRangeCheckedList(object);
    // The extent only grows, so the caller starts it at 0 and stores it on the list after the last
    // component.
    extent = std::max(extent, TileDistance(0, PackXY(dx, dy)));
}

bool BuildMultiFromData(int32_t multiId, Item* item)
{
    std::vector<MultiRecord> records;
    // The data is fetched before NewList, so an item whose id has no entry keeps its old
    // components.
    if (!item || !GetMultiData(multiId, records))
        return false;
    MultiComponentList* list = NewList(item, multiId);
    int32_t extent = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const MultiRecord& r = records[i];
        // Index 0 gives the item its graphic; the data has no hues, so 0 is passed.
        AddMultiComponent(item, r.dx, r.dy, r.dz, r.graphic, extent, i == 0, r.flags, 0);
    }
    list->extent = extent;
    // The components exist but are not placed. State 0 makes PlaceMulti go on to MoveAll even when
    // the item itself already stands in the right spot.
    list->state = 0;
    worldobservers::MapLookChanged(true);
    return true;
}

void BuildMultiFromComponents(Item* item, std::span<const MultiComponent> components)
{
    if (!item)
        return;
    // Read before NewList deletes the old list; -1 when the item had none.
    int32_t multiId = item->m_multiComponents ? item->m_multiComponents->multiId : -1;
    MultiComponentList* list = NewList(item, multiId);
    int32_t extent = 0;
    // With isFirst false and flags 1 every component becomes a node, and the item keeps its own
    // graphic and hue.
    for (const MultiComponent& c : components)
        AddMultiComponent(item, c.dx, c.dy, c.dz, c.graphic, extent, false, 1, c.hue);
    list->extent = extent;
    // The item is moved to where it already stands, then the new components are placed around the
    // same point.
    uint32_t xy = PackXY(item->m_x, item->m_y);
    item->MoveTo(xy, item->m_z);
    list->MoveAll(xy, item->m_z);
}

void PlaceMulti(Item* item, uint32_t xy, int32_t z, int32_t multiId)
{
    if (!item)
        return;
    // A list for another id has to go first, because EnsureMultiComponents accepts whatever list
    // it finds.
    if (item->m_multiComponents && item->m_multiComponents->multiId != multiId) {
        MultiComponentList* old = item->m_multiComponents;
        item->m_multiComponents = nullptr;
        delete old;
    }
    if (!item->EnsureMultiComponents(multiId)) {
        item->MoveTo(xy, z);
        return;
    }
    MultiComponentList* list = item->m_multiComponents;
    bool inPlace = item->m_placed && !item->m_removed && item->m_x == static_cast<int16_t>(xy & 0xFFFF) &&
                   item->m_y == static_cast<int16_t>(xy >> 16) && item->m_z == z;
    // A repeated message for a multi that has not moved ends here, which spares taking out and
    // placing each component again. A list just built has state 0 and goes on.
    if (list->state == 1 && inPlace)
        return;
    item->MoveTo(xy, z);
    list->MoveAll(xy, z);
}

// --- Item operations ----------------------------------------------------------------------------

bool Item::EnsureMultiComponents(int32_t multiId)
{
    // The id of an existing list is not compared; multiId matters only when a list has to be
    // built.
    if (m_multiComponents)
        return true;
    return BuildMultiFromData(multiId, this);
}

void Item::MoveMultiComponents(uint32_t xy, int32_t z)
{
    if (m_multiComponents)
        m_multiComponents->MoveAll(xy, z);
}
