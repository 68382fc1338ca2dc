#include "world/ObjectUpdates.h"

#include "core/Clock.h"
#include "core/Memory.h"
#include "core/Random.h"
#include "world/AnimationTicker.h"
#include "world/MultiPreview.h"
#include "world/AnimData.h"
#include "world/BodyTables.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/Multis.h"
#include "world/MobileFrames.h"
#include "world/Pathfinding.h"
#include "world/SceneGridLocal.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/SerialHashTable.h"
#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

uint32_t CurrentCombatantSerial = 0;
bool ContainerBulkUpdate = false;

namespace {

constexpr int32_t kStandStillMs = 2000;
constexpr int32_t kIdleMs = 15000;
constexpr int32_t kWrapMargin = 18;
constexpr int32_t kStepDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kStepDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

int32_t (*g_idleRandom)() = nullptr;

int32_t IdleRandom() { return g_idleRandom ? g_idleRandom() : RandomNext(); }

// Found by serial: every object made asks for its texts, and a crowd that came and went may
// have left thousands behind. Each serial's records stay oldest first.
class PendingTexts {
public:
    bool Contains(uint32_t serial) { return count != 0 && m_table.Find(serial) != nullptr; }

    std::vector<OverheadTextRecord>& Add(uint32_t serial)
    {
        bool made = false;
        std::vector<OverheadTextRecord>& records = m_table.Add(serial, made).records;
        // A departing mobile has up to two texts of its own: one allocation holds both.
        if (records.capacity() == 0)
            records.reserve(2);
        return records;
    }

    // Takes the serial's records out (their buffer goes with them).
    std::vector<OverheadTextRecord> Take(uint32_t serial)
    {
        Slot* slot = count == 0 ? nullptr : m_table.Find(serial);
        if (slot == nullptr)
            return {};
        std::vector<OverheadTextRecord> taken = std::move(slot->records);
        m_table.Erase(*slot);
        count -= static_cast<int32_t>(taken.size());
        return taken;
    }

    // Calls drop(record) on every record, removing those it answers true for, in order.
    template <typename Drop>
    void RemoveIf(Drop drop)
    {
        // Serials left without records leave the table after the walk: an erase moves later
        // entries back, and one from across the table's end would be seen twice.
        std::vector<uint32_t> emptied;
        m_table.ForEach([&](Slot& slot) {
            std::vector<OverheadTextRecord>& records = slot.records;
            const auto old = std::remove_if(records.begin(), records.end(), drop);
            count -= static_cast<int32_t>(records.end() - old);
            records.erase(old, records.end());
            if (records.empty())
                emptied.push_back(slot.serial);
        });
        for (uint32_t serial : emptied)
            m_table.Erase(serial);
    }

    void Clear()
    {
        m_table.Clear();
        count = 0;
    }

    int32_t count = 0;

private:
    struct Slot {
        uint32_t serial = 0;
        bool used = false;
        std::vector<OverheadTextRecord> records;
    };
    struct SlotTraits {
        static bool Used(const Slot& slot) { return slot.used; }
        static uint32_t Serial(const Slot& slot) { return slot.serial; }
        static void Take(Slot& slot, uint32_t serial)
        {
            slot.serial = serial;
            slot.used = true;
        }
    };

    SerialHashTable<Slot, SlotTraits, 256> m_table;
};

PendingTexts& Pending()
{
    static PendingTexts records;
    return records;
}


// Moves a coordinate across the facet's wrap seam when the view centre sits on the other side.
int32_t WrapCoordinate(int32_t value, int32_t center, int32_t wrap)
{
    if (center < kWrapMargin && value > wrap - kWrapMargin)
        return value - wrap;
    if (center >= wrap - kWrapMargin && value <= kWrapMargin)
        return value + wrap;
    return value;
}

bool SameAsLast(const Mobile* m, int32_t x, int32_t y, int32_t z, uint16_t graphic, uint8_t direction, uint8_t flags)
{
    if (m->m_moveQueueCount > 0) {
        const MovementQueueEntry& last = m->m_moveQueue[m->m_moveQueueCount - 1];
        return last.x == x && last.y == y && last.z == z && last.body == graphic && last.direction == direction &&
               last.serverFlags == flags;
    }
    return m->m_x == x && m->m_y == y && m->m_z == z && (m->m_direction & 0x7F) == (direction & 0x7F) &&
           (m->m_running != 0) == ((direction & 0x80) != 0) && m->m_graphic == (graphic & 0x3FFF) &&
           m->m_serverFlags == flags;
}

void ApplyMobileRecord(Mobile* m, int32_t x, int32_t y, int32_t z, uint16_t graphic, uint8_t direction, uint16_t hue,
                       uint8_t flags)
{
    m->m_lastActivity = static_cast<int32_t>(GetClockMs());
    if (m->m_moveQueueCount >= 4) {
        // A fifth record: the mobile jumps there and forgets its queue.
        bool placed = m->m_placed != 0;
        if (placed)
            m->RemoveFromCellGrid();
        m->m_x = static_cast<int16_t>(x);
        m->m_y = static_cast<int16_t>(y);
        m->m_z = static_cast<int16_t>(z);
        m->m_direction = direction & 0x7F;
        m->m_stepFramesLeft = 1;
        m->m_hue = hue;
        m->SetGraphic(graphic & 0x3FFF);
        m->m_moveQueueCount = 0;
        SetServerFlags(m, flags);
        m->m_standing = 0;
        if (placed)
            m->PlaceInCellGrid();
    } else {
        if (m->m_standing) {
            m->m_standing = 0;
            if (m->m_placed) {
                m->RemoveFromCellGrid();
                m->PlaceInCellGrid();
            }
        }
        if (!SameAsLast(m, x, y, z, graphic, direction, flags)) {
            MovementQueueEntry& entry = m->m_moveQueue[m->m_moveQueueCount++];
            entry = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), graphic, direction, flags};
        }
    }
    if (const PlayerMobile* player = ThePlayer; player && player->m_following && player->m_followSerial == m->Serial() &&
        !m->IsInRangeOfCenter(3)) {
        int32_t tx = m->m_x, ty = m->m_y, tz = m->m_z;
        if (m->m_moveQueueCount > 0) {
            const MovementQueueEntry& last = m->m_moveQueue[m->m_moveQueueCount - 1];
            tx = last.x, ty = last.y, tz = last.z;
        }
        if (!FollowPathTo(tx, ty, tz, 100))
            worldobservers::SystemText(0, 3, "Can't get there (follow)");
    }
}

void Replace(Mobile* m)
{
    if (m->m_placed) {
        m->RemoveFromCellGrid();
        m->PlaceInCellGrid();
    }
}

// Bodies whose frame counter runs while they stand (the torch-bearing humans among the rest).
bool AnimatesStanding(const Mobile* m)
{
    int32_t body = m->m_graphic;
    if (body == 13 || body == 15 || body == 16 || body == 574)
        return true;
    if (body <= 399)
        return false;
    const WornLook held = m->LookAt(2);
    return held.worn && (GetItemTiledata(held.graphic).flags & kTileLightSource);
}

void StandingFrameStep(Mobile* m)
{
    if (!AnimatesStanding(m))
        return;
    ++m->m_walkFrame;
    Replace(m);
}

// Starts the next queued step, or counts down the current one. True when the mobile moved.
bool StepMobile(Mobile* m)
{
    if (m->m_stepFramesLeft != 0) {
        --m->m_stepFramesLeft;
        return true;
    }
    if (m->m_moveQueueCount <= 0)
        return false;
    MovementQueueEntry entry = m->m_moveQueue[0];
    m->m_direction = entry.direction & 0x7F;
    m->m_running = (entry.direction & 0x80) ? 1 : 0;
    int32_t drop = m->m_z - entry.z;
    m->m_falling = drop > 21 ? 1 : 0;
    m->m_fallHeight = drop > 21 ? drop : 0;
    m->m_stepFromX = m->m_x;
    m->m_stepFromY = m->m_y;
    m->m_stepFromZ = m->m_z;
    int32_t dx = entry.x - m->m_x, dy = entry.y - m->m_y;
    m->m_x = entry.x;
    m->m_y = entry.y;
    m->m_z = entry.z;
    m->SetGraphic(entry.body & 0x3FFF);
    SetServerFlags(m, entry.serverFlags);
    if (dx > -2 && dx < 2 && dy > -2 && dy < 2 && (dx != 0 || dy != 0)) {
        if (m->m_graphic > 999)
            m->SetGraphic(50);
        m->m_stepFramesLeft = m->FramesPerStep() - 1;
    }
    for (int32_t i = 1; i < m->m_moveQueueCount; ++i)
        m->m_moveQueue[i - 1] = m->m_moveQueue[i];
    --m->m_moveQueueCount;
    return true;
}

void SetStepOffsets(Mobile* m)
{
    int32_t f = m->m_stepFramesLeft, n = m->FramesPerStep();
    int32_t half = 22 * f / n, whole = 44 * f / n;
    static constexpr int32_t kSignX[8] = {1, 2, 1, 0, -1, -2, -1, 0};
    static constexpr int32_t kSignY[8] = {-1, 0, 1, 2, 1, 0, -1, -2};
    int32_t d = m->m_direction & 7;
    auto offset = [&](int32_t sign) { return sign == 0 ? 0 : (sign == 2 || sign == -2) ? sign / 2 * whole : sign * half; };
    m->m_stepOffsetX = f == 0 ? 0 : offset(kSignX[d]);
    m->m_stepOffsetY = f == 0 ? 0 : offset(kSignY[d]);
}

void TickOtherMobile(Mobile* m)
{
    uint32_t now = GetClockMs();
    bool taken = false;
    bool stepped = false;
    if (m->m_stepFramesLeft != 0 || m->m_moveQueueCount != 0) {
        m->m_lastActivity = static_cast<int32_t>(now);
        if (m->m_placed) {
            m->RemoveFromCellGrid();
            taken = true;
        }
        if (m->m_actionPlaying && StopMobileAnimation(m, false))
            return; // a completed death: the mobile may be gone
        ++m->m_walkFrame;
        stepped = StepMobile(m);
        SetStepOffsets(m);
    } else if (m->m_standing) {
        if (!m->m_war && !m->m_actionPlaying)
            MobileIdleAction(m);
        StandingFrameStep(m);
    } else if (ElapsedTicks(now, static_cast<uint32_t>(m->m_lastActivity)) > kStandStillMs || m->m_graphic == 80 ||
               m->m_graphic == 81) {
        if (m->m_placed) {
            m->RemoveFromCellGrid();
            taken = true;
        }
        m->m_standing = 1;
        m->m_walkFrame = 3;
    }
    if (!taken)
        return;
    m->StepDrawZ();
    m->PlaceInCellGrid();
    if (stepped) {
        m->UpdateIdleAction();
        if (m->m_overheadText)
            worldobservers::TextsMoved(*m);
    }
}

void TickPlayer()
{
    PlayerMobile* player = ThePlayer;
    if (!IsValidObject(player) || player->m_removed)
        return;
    if (player->m_standing)
        StandingFrameStep(player);
    if (player->m_war)
        FaceCombatant();
    else if (!player->m_actionPlaying)
        MobileIdleAction(player);
}

// Range-checked objects come and go with the view centre.
void RangeCheckStep()
{
    StaticObject* next = nullptr;
    for (StaticObject* o = RangeCheckedList.head; o; o = next) {
        if (!IsValidObject(o))
            break;
        next = o->m_rangeNext;
        bool near = o->IsInRangeOfCenter(kDefaultUpdateRange);
        if (near && o->m_removed)
            o->PlaceAt(PackXY(o->m_x, o->m_y), o->m_z);
        else if (!near && !o->m_removed)
            o->RemoveFromWorld();
    }
}

// The world list as it stands: releases during the walk must not be followed through links.
std::vector<Item*>& WorldSnapshot()
{
    static std::vector<Item*> snapshot;
    snapshot.clear();
    for (Item* item = WorldObjectList.head; item; item = item->m_worldNext)
        snapshot.push_back(item);
    return snapshot;
}

// Whether a new object on the ground at (x, y) would be inside the update range: the test
// WorldObject::IsInUpdateRange makes once it is placed there.
bool InUpdateRangeAt(int32_t x, int32_t y)
{
    int32_t cx = 0, cy = 0;
    if (IsMapCenterKnown()) {
        cx = MapCenterX;
        cy = MapCenterY;
    } else if (ThePlayer) {
        cx = ThePlayer->m_x;
        cy = ThePlayer->m_y;
    }
    const int32_t range = ThePlayer ? ThePlayer->GetUpdateRange() : kDefaultUpdateRange;
    return std::abs(static_cast<int16_t>(x) - cx) <= range && std::abs(static_cast<int16_t>(y) - cy) <= range;
}

bool OutOfRangeOnTheGround(const Item* item) { return item->m_parent == nullptr && !item->IsInUpdateRange(); }

// WorldObject::IsInUpdateRange of a known object a record moved. An object on the ground that is
// no multi is where its last queued step (a mobile's) or its place says, as the test finds it
// through its holder and class; every record of a moving crowd asks.
bool StaysInUpdateRange(const Item* object, bool mobile)
{
    if (object->m_parent != nullptr || object->m_multiComponents != nullptr || object->IsPlayer())
        return object->IsInUpdateRange();
    int32_t x = object->m_x, y = object->m_y;
    if (mobile)
        static_cast<const Mobile*>(object)->GetRangePosition(x, y);
    return InUpdateRangeAt(x, y);
}

} // namespace

Item* CreateObjectOfClass(uint32_t serial, int32_t graphic, int32_t graphicOffset)
{
    if ((serial & kItemSerialBit) == 0)
        return new Mobile(serial, graphic, graphicOffset);
    uint32_t flags = GetItemTiledata(graphic).flags;
    if (graphic == 0x2006)
        return new Corpse(serial, graphic);
    if (flags & kTileMap)
        return new MapItem(serial, graphic, graphicOffset, true);
    if (IsSpellbookGraphic(graphic))
        return new SpellbookItem(serial, graphic, graphicOffset, true);
    if (flags & kTileContainer)
        return new ContainerItem(serial, graphic, graphicOffset, true);
    return CreateItem(serial, graphic, graphicOffset);
}

// --- Records ------------------------------------------------------------------------------

int32_t UpdateWorldObject(uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int32_t x,
                          int32_t y, int32_t z, uint8_t direction, uint16_t hue, uint8_t flags)
{
    return UpdateHeldWorldObject(FindObjectBySerial(serial), serial, graphic, graphicOffset, amount, x, y, z, direction,
                                 hue, flags) != nullptr;
}

namespace {

// Whether a mobile made by a record that dresses it may wait outside the cell grid until it is
// dressed: not when texts kept for its serial come back over it (they hang from the rectangle its
// first placement gives), nor when the player follows it (the path there is found at once).
bool IsFollowed(uint32_t serial)
{
    const PlayerMobile* player = ThePlayer;
    return player && player->m_following && player->m_followSerial == serial;
}

bool MayWaitOutsideGrid(uint32_t serial) { return !HasPendingOverheadTexts(serial) && !IsFollowed(serial); }

Item* ApplyWorldRecord(Item* held, uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int32_t x,
                       int32_t y, int32_t z, uint8_t direction, uint16_t hue, uint8_t flags, bool dressedLater)
{
    const scene::FacetSize& facet = scene::Facet;
    if (MapCenterX < facet.wrapWidth) {
        x = WrapCoordinate(x, MapCenterX, facet.wrapWidth);
        y = WrapCoordinate(y, MapCenterY, facet.wrapHeight);
    }
    z = static_cast<int8_t>(z & 0xFF);
    int32_t multiId = -1;
    if (graphic >= 0x4000) {
        multiId = graphic - 0x4000;
        graphic = 1;
    }
    hue = NormalizeHue(hue);
    Item* object = held;
    // A new object outside the update range would be made, placed and released at once, leaving
    // the world as it was: it is not made.
    if (object == nullptr && multiId < 0 && !InUpdateRangeAt(x, y))
        return nullptr;
    bool created = false;
    bool mobile = false;
    if (object != nullptr) {
        mobile = object->IsMobile();
        if (!mobile && object->m_multiComponents == nullptr)
            object->RemoveFromWorld();
    } else {
        object = CreateObjectOfClass(serial, graphic, graphicOffset);
        created = true;
        mobile = object->IsMobile();
        if (mobile) {
            auto* m = static_cast<Mobile*>(object);
            m->m_direction = direction & 0x7F;
            m->m_running = (direction & 0x80) ? 1 : 0;
            m->m_stepOffsetX = m->m_stepOffsetY = 0;
            m->m_hue = hue;
            // The constructor set this graphic with no hue: only a hue changes what it draws.
            if (hue != 0)
                m->SetGraphic(graphic & 0x3FFF);
            m->m_drawZ = z;
            // Not placeable while it waits: PlaceAt leaves it out of the cell grid.
            if (dressedLater && MayWaitOutsideGrid(serial))
                m->m_placeable = 0;
            m->PlaceAt(PackXY(x, y), z);
            SetServerFlags(m, flags);
            m->m_standing = 0;
        }
        // Any other new object takes its fields from the record below, as a known one does.
    }
    if (mobile) {
        ApplyMobileRecord(static_cast<Mobile*>(object), x, y, z, graphic, direction, hue, flags);
    } else {
        object->m_graphicOffset = graphicOffset;
        object->m_direction = direction;
        object->m_amount = amount;
        SetServerFlags(object, flags);
        object->m_hue = hue;
        // A new object's constructor set this graphic with no hue: only a hue changes what it drew.
        if (!created || hue != 0)
            object->SetGraphic(graphic & 0x3FFF);
        // A multi stands with all its components; a plain item alone.
        if (multiId >= 0)
            PlaceMulti(object, PackXY(x, y), z, multiId);
        else
            object->PlaceAt(PackXY(x, y), z);
    }
    if (created)
        worldobservers::ObjectCreated(*object);
    // A new object other than a multi was made only because the same test passed for the same
    // place (InUpdateRangeAt): a known object or a new multi is the one that may lie outside,
    // and a new mobile the player follows, whose record may have started the player walking.
    const bool checkedInRange = created && multiId < 0 && !(mobile && IsFollowed(serial));
    if (!checkedInRange && !StaysInUpdateRange(object, mobile) && !object->IsMultiComponent()) {
        object->Release();
        return nullptr;
    }
    return object;
}

} // namespace

Item* UpdateHeldWorldObject(Item* held, uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount,
                            int32_t x, int32_t y, int32_t z, uint8_t direction, uint16_t hue, uint8_t flags)
{
    return ApplyWorldRecord(held, serial, graphic, graphicOffset, amount, x, y, z, direction, hue, flags, false);
}

Item* UpdateHeldWorldObjectDressedLater(Item* held, uint32_t serial, uint16_t graphic, uint16_t amount, int32_t x,
                                        int32_t y, int32_t z, uint8_t direction, uint16_t hue, uint8_t flags)
{
    return ApplyWorldRecord(held, serial, graphic, 0, amount, x, y, z, direction, hue, flags, true);
}

int32_t UpdateContainedObject(uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int16_t x,
                              int16_t y, uint32_t containerSerial, uint16_t hue)
{
    bool playerSerial = IsValidObject(ThePlayer) && (containerSerial == StoredPlayerSerial || containerSerial == ThePlayer->Serial());
    Item* container = playerSerial ? ThePlayer : FindObjectBySerial(containerSerial);
    if (container == nullptr || !container->IsContainer())
        return 0;
    // Only items go into containers, and never the container itself, the player or a holder of
    // the container: such a record would make containment loop or release what holds it.
    if ((serial & kItemSerialBit) == 0 || serial == containerSerial ||
        (IsValidObject(ThePlayer) && (serial == ThePlayer->Serial() || serial == StoredPlayerSerial)))
        return 0;
    if (Item* existing = FindObjectBySerial(serial)) {
        if (existing == container || IsInsideContainer(container, existing))
            return 0;
        existing->Release();
    }
    Item* item = CreateObjectOfClass(serial, graphic, graphicOffset);
    item->m_hue = NormalizeHue(hue);
    item->SetGraphic(graphic);
    item->m_amount = amount;
    if (!AddToContainer(item, static_cast<ContainerItem*>(container), PackXY(x, y), 0)) {
        item->Release();
        return 0;
    }
    return 1;
}

namespace {
constexpr uint8_t kHiddenFlag = 0x80;
} // namespace

void SetServerFlags(Item* object, uint8_t flags)
{
    if (object == nullptr)
        return;
    if (object->IsMobile()) {
        auto* m = static_cast<Mobile*>(object);
        // A mobile that turns hidden takes its windows along (status bars and the like), so
        // they do not tell where it stands.
        const bool player = m == ThePlayer && IsValidObject(ThePlayer);
        if (!player && (flags & kHiddenFlag) != 0 && (object->m_serverFlags & kHiddenFlag) == 0)
            worldobservers::MobileHidden(*m);
        m->m_war = (!m->IsDeadBody() && (flags & 0x40)) ? 1 : 0;
    }
    object->m_serverFlags = flags;
}

// --- Kept overhead texts --------------------------------------------------------------------

bool HasPendingOverheadTexts(uint32_t serial) { return Pending().Contains(serial); }

std::vector<OverheadTextRecord> TakePendingOverheadTexts(uint32_t serial) { return Pending().Take(serial); }

void AgePendingOverheadTexts()
{
    Pending().RemoveIf([](OverheadTextRecord& record) { return ++record.age > 4; });
}

void AddPendingOverheadText(const OverheadTextRecord& record)
{
    PendingTexts& pending = Pending();
    pending.Add(record.serial).push_back(record);
    ++pending.count;
}

void AddPendingOverheadText(OverheadTextRecord&& record)
{
    PendingTexts& pending = Pending();
    pending.Add(record.serial).push_back(std::move(record));
    ++pending.count;
}

OverheadTextRecord& AddPendingOverheadText(uint32_t serial)
{
    PendingTexts& pending = Pending();
    OverheadTextRecord& record = pending.Add(serial).emplace_back();
    record.serial = serial;
    ++pending.count;
    return record;
}

int32_t PendingOverheadTextCount() { return Pending().count; }
void ClearPendingOverheadTexts() { Pending().Clear(); }

void WorldObject::AddOverheadText(const char* text, int32_t hue, int32_t font, Gump* attached, int32_t keep)
{
    worldobservers::TextOverObject(*this, text, hue, font, attached, keep, false);
}

void WorldObject::ReplaceOverheadText(const char* text, int32_t hue, int32_t font, Gump* attached)
{
    worldobservers::TextOverObject(*this, text, hue, font, attached, 0, true);
}

// --- The tick -----------------------------------------------------------------------------

void WorldObjectsTick()
{
    RangeCheckStep();
    TickPlayer();
    for (Item* item : WorldSnapshot()) {
        // Releases earlier in the walk may have taken this object with them.
        if (!IsValidObject(item) || !item->m_placeable)
            continue;
        if (OutOfRangeOnTheGround(item)) {
            item->Release();
            continue;
        }
        if (item->IsMobile() && !item->IsPlayer())
            TickOtherMobile(static_cast<Mobile*>(item));
    }
    AdvanceItemAnimations();
}

void ApplyUpdateRange()
{
    RangeCheckStep();
    for (Item* item : WorldSnapshot())
        if (IsValidObject(item) && OutOfRangeOnTheGround(item))
            item->Release();
}

void MobileIdleAction(Mobile* mobile)
{
    if (mobile == nullptr || mobile->GetLayerItem(25) != nullptr || MobileCount > 20 || MultiPreview::IsPending())
        return;
    if (ElapsedTicks(GetClockMs(), static_cast<uint32_t>(mobile->m_lastActivity)) <= kIdleMs)
        return;
    int32_t c = IdleRandom() % (MobileCount * 4 + 120);
    if (c > 1)
        return;
    int32_t body = RemapBody(mobile->m_graphic);
    switch (MobTypesTable::GetType(body)) {
    case kMobMonster: mobile->PlayServerAction(c == 0 ? 18 : 17, 5, 0, 1, false, body == 21); break;
    case kMobSeaMonster:
        if (c == 0)
            mobile->PlayServerAction(4, 20, 0, 1, false, false);
        else
            mobile->PlayServerAction(3, 15, 0, 1, false, false);
        break;
    case kMobAnimal:
        if (c == 0 && !MobTypesTable::HasFlag(body, 0x2))
            mobile->PlayServerAction(10, 3, 0, 1, false, false);
        else
            mobile->PlayServerAction(9, 5, 0, 1, false, false);
        break;
    default:
        if (c == 0)
            mobile->PlayServerAction(6, 5, 0, 1, false, false);
        else
            mobile->PlayServerAction(5, 5, 0, 1, false, true);
        break;
    }
}

void FaceCombatant()
{
    if (!IsValidObject(ThePlayer) || GetUnacknowledgedWalkRequests() > 0 ||
        GetClockSeconds() - GetLastWalkRequestSeconds() < 4)
        return;
    Item* target = CurrentCombatantSerial ? FindObjectBySerial(CurrentCombatantSerial) : nullptr;
    if (target == nullptr || !target->IsMobile() || target->IsPlayer())
        return;
    int32_t sx = (target->m_x > ThePlayer->m_x) - (target->m_x < ThePlayer->m_x);
    int32_t sy = (target->m_y > ThePlayer->m_y) - (target->m_y < ThePlayer->m_y);
    for (int32_t d = 0; d < 8; ++d)
        if (kStepDx[d] == sx && kStepDy[d] == sy) {
            if (d != (ThePlayer->m_direction & 7))
                WalkRequest(WalkRequestDirection(d), 0, 0);
            return;
        }
}

void SetIdleRandomSource(int32_t (*source)()) { g_idleRandom = source; }
