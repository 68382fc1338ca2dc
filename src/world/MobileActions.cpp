// Server actions, deaths and the death table, and the altitude a mobile is drawn at along a step.
#include "world/ItemOperations.h"

#include "core/Clock.h"
#include "core/Memory.h"
#include "world/AnimationTicker.h"
#include "world/EffectChains.h"
#include "graphics/ArtImages.h"
#include "world/BodyTables.h"
#include "world/Mobile.h"
#include "world/MobileSteps.h"
#include "world/SceneGrid.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <vector>

namespace {

// The table lives in a function-local static, built on the first call. References and iterators
// into it go stale as soon as a record is added or erased.
std::vector<DeathRecord>& Deaths()
{
    static std::vector<DeathRecord> records;
    return records;
}

// A zero serial means "not given" and matches nothing. One matching serial is enough, so a caller
// may know only the corpse or only the dying mobile.
bool Matches(const DeathRecord& record, uint32_t corpseSerial, uint32_t dyingSerial)
{
    return (corpseSerial != 0 && record.corpseSerial == corpseSerial) ||
           (dyingSerial != 0 && record.dyingSerial == dyingSerial);
}

// Marks the serial of a dying mobile. Death records hold the marked serial, so look-ups by dying
// serial must pass it with this bit set.
constexpr uint32_t kDyingBit = 0x80000000u;

} // namespace

// --- Server actions -------------------------------------------------------------------------

void Mobile::PlayServerAction(int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount, bool backward,
                              bool bounce)
{
    // While the server records a sequence the action waits in the chain instead of playing.
    if (IsRecordingEffectChain()) {
        RecordMobileActionStep({Serial(), action, frameCount, delay, repeatCount, backward ? 1 : 0, bounce ? 1 : 0});
        return;
    }
    m_lastActivity = static_cast<int32_t>(GetClockMs());
    // The mobile's rectangle depends on its action frame, so a placed mobile leaves the grid
    // before the action fields change and goes back in afterwards. One that was not placed stays
    // out.
    bool placed = m_placed != 0;
    if (placed)
        RemoveFromCellGrid();
    m_action = action & 0xFFFF;
    m_actionPlaying = 1;
    m_actionBackward = backward ? 1 : 0;
    m_actionRepeatCount = repeatCount & 0xFFFF;
    m_actionBounce = bounce ? 1 : 0;
    m_actionDelay = delay & 0xFFFF;
    m_actionFrameCount = frameCount & 0xFFFF;
    m_actionTicks = 0;
    // A backward action starts at its last frame and last repeat and counts down: 5 frames and 3
    // repeats start at frame 4, repeat index 2.
    m_actionFrame = backward ? (m_actionFrameCount - 1) & 0xFFFF : 0;
    m_actionRepeatIndex = backward ? (m_actionRepeatCount - 1) & 0xFFFF : 0;
    AddAnimatingMobile(this);
    if (placed)
        PlaceInCellGrid();
}

void Mobile::StopServerAnimation()
{
    if (!m_actionPlaying)
        return;
    // The flag is cleared before the call, so StopMobileAnimation already sees a mobile without a
    // server action.
    m_actionPlaying = 0;
    StopMobileAnimation(this, false);
}

// --- Deaths -------------------------------------------------------------------------------

void Mobile::StartDeath(uint32_t corpseSerial, bool pose)
{
    // The serial is marked before the record is stored, so that the table and later object
    // look-ups agree: 0x00001234 becomes 0x80001234. Marking twice changes nothing.
    uint32_t marked = Serial() | kDyingBit;
    SetSerial(marked);
    // A corpse gets at most one record and the first one stands. Without a corpse serial the
    // mobile still dies, but nothing is recorded.
    if (corpseSerial != 0 &&
        std::none_of(Deaths().begin(), Deaths().end(), [&](const DeathRecord& r) { return r.corpseSerial == corpseSerial; }))
        Deaths().push_back({corpseSerial, marked, m_direction & 7, pose ? 1 : 0});
    int32_t action = 0, frames = 5;
    // The body's type picks the action number, and pose picks between two death actions. Sea
    // monsters have a single one, with 15 frames instead of 5.
    switch (MobTypesTable::GetType(m_graphic)) {
    case kMobMonster: action = pose ? 2 : 3; break;
    case kMobSeaMonster: action = 8, frames = 15; break;
    case kMobAnimal: action = pose ? 8 : 12; break;
    default: action = pose ? 21 : 22; break;
    }
    PlayServerAction(action, frames, 0, 1, false, false);
    // Set after the call whether the action started or was only recorded into an effect chain.
    m_deathPending = 1;
}

// Settles every record that matches either serial, turning each corpse to the direction its mobile
// died in, and then releases the dying mobile unless it is the player or the caller is already
// destroying it.
void CompleteDeath(uint32_t corpseSerial, uint32_t dyingSerial, bool destroying)
{
    std::vector<DeathRecord>& deaths = Deaths();
    // The index advances only past records that stay; after an erase the next record has moved
    // into slot i.
    for (size_t i = 0; i < deaths.size();) {
        if (!Matches(deaths[i], corpseSerial, dyingSerial)) {
            ++i;
            continue;
        }
        // Copied because the erase below overwrites or destroys the element.
        DeathRecord record = deaths[i];
        deaths.erase(deaths.begin() + static_cast<std::ptrdiff_t>(i));
        Item* corpse = FindObjectBySerial(record.corpseSerial);
        if (corpse != nullptr && corpse->IsCorpse()) {
            bool placed = corpse->m_placed != 0;
            if (placed)
                corpse->RemoveFromCellGrid();
            // The low three bits keep the facing and bit 0x80 is set when the death had no pose:
            // direction 3 gives 0x83 without a pose, 0x03 with one.
            corpse->m_direction = static_cast<uint8_t>((record.pose ? 0 : 0x80) | (record.direction & 7));
            if (placed)
                corpse->PlaceInCellGrid();
        }
    }
    if (destroying || dyingSerial == 0)
        return;
    if (Item* dying = FindObjectBySerial(dyingSerial); dying != nullptr && !dying->IsPlayer())
        dying->Release();
}

Mobile* FindDyingMobileForCorpse(uint32_t corpseSerial)
{
    for (const DeathRecord& record : Deaths())
        if (record.corpseSerial == corpseSerial) {
            // The record may outlive its mobile, so the serial is looked up afresh and the type
            // checked before the cast; a missing mobile gives null.
            Item* dying = FindObjectBySerial(record.dyingSerial);
            return dying != nullptr && dying->IsMobile() ? static_cast<Mobile*>(dying) : nullptr;
        }
    return nullptr;
}

bool IsInDeathTable(uint32_t corpseSerial, uint32_t dyingSerial)
{
    return std::any_of(Deaths().begin(), Deaths().end(),
                       [&](const DeathRecord& r) { return Matches(r, corpseSerial, dyingSerial); });
}

int32_t DeathRecordCount() { return static_cast<int32_t>(Deaths().size()); }
void ClearDeathTable() { Deaths().clear(); }

// --- Steps --------------------------------------------------------------------------------

int32_t Mobile::FramesPerStep() const
{
    // Graphics above 999 borrow the step lengths of body 50.
    AnimStep step = GetAnimInfo(m_graphic > 999 ? 50 : m_graphic);
    int32_t n = m_running ? step.second : step.first;
    // A fall starts from the first step length even when running, and adds two frames for each
    // full 11 units of height: a fall of 22 adds 4.
    if (m_falling)
        n = step.first + (m_fallHeight / 11) * 2;
    return std::max(n, 1);
}

namespace {

// The altitude on a stair for phase p of a step in direction r.
int32_t StairAltitude(const StaticObject* stair, int32_t r, int32_t p)
{
    int32_t h = stair->m_z, l = stair->GetHeight();
    // The top two flag bits tell which way the stair faces. The three directions towards its high
    // side rise, the three opposite ones fall, and the two sideways ones stay level.
    uint32_t o = GetItemTiledata(stair->m_graphic).flags >> 30;
    auto in = [r](int32_t a, int32_t b, int32_t c) { return r == a || r == b || r == c; };
    int32_t klass = 0; // 1 rising, -1 falling, 0 level
    switch (o) {
    case 0: klass = in(0, 1, 7) ? 1 : in(3, 4, 5) ? -1 : 0; break;
    case 3: klass = in(0, 1, 7) ? -1 : in(3, 4, 5) ? 1 : 0; break;
    case 2: klass = in(5, 6, 7) ? 1 : in(1, 2, 3) ? -1 : 0; break;
    default: klass = in(1, 2, 3) ? 1 : in(5, 6, 7) ? -1 : 0; break;
    }
    // Phase 1 is three quarters of the way up, phase 2 the top edge, any other phase the middle.
    // With base 10 and height 8 a rising step gives 16, 18 and 14; a falling one gives 12, 10 and
    // 14.
    if (klass == 1)
        return p == 1 ? h + l - l / 4 : p == 2 ? h + l : h + l / 2;
    if (klass == -1)
        return p == 1 ? h + l / 4 : p == 2 ? h : h + l / 2;
    return h + l / 2;
}

} // namespace

int32_t StepAltitude(const StepPhase& step)
{
    const WorldObject* found = nullptr;
    // Looks for the object being stood on: the first non-mobile static at exactly this tile whose
    // top equals the step's altitude.
    for (const WorldObject* o = GetCellHead(CellIndexOf(step.x, step.y)); o; o = o->m_cellNext)
        if (o->IsStaticBased() && !o->IsMobile() && o->m_x == step.x && o->m_y == step.y && o->GetTopZ() == step.z) {
            found = o;
            break;
        }
    // The stair is asked first, so it decides the altitude even during a fall.
    if (found != nullptr && (found->GetTileFlags() & 0x400))
        return StairAltitude(static_cast<const StaticObject*>(found), step.direction, step.phase);
    if (step.falling) {
        // A step of one or two frames has nothing to interpolate over.
        int32_t start = step.fallStart, end = step.fallEnd, done = step.framesDone, n = step.frames;
        // The fall holds its start altitude for the first two frames, then moves linearly. From 40
        // to 0 in 10 frames, 6 done gives 40 - 40 * 4 / 8 = 20, and 10 done gives 0.
        return done < 2 || n - 2 < 1 ? start : start + (end - start) * (done - 2) / (n - 2);
    }
    return found != nullptr ? found->GetTopZ() : step.z;
}

int32_t Mobile::StepDrawZ()
{
    // The first half of a step is measured on the tile being left, the rest on the tile being
    // entered. With 4 frames, 3 left is phase 1 on the old tile and 2 left is phase 2 on the new
    // one.
    int32_t n = FramesPerStep(), f = m_stepFramesLeft;
    StepPhase step;
    step.x = m_x, step.y = m_y, step.z = m_z, step.direction = m_direction & 7;
    if (f > (n >> 1)) {
        step.x = m_stepFromX, step.y = m_stepFromY, step.z = m_stepFromZ;
        step.phase = n - f;
    } else if (f != 0) {
        // On the new tile the phase counts the frames still to go, so the stair is read from its
        // middle back towards the edge just crossed, hence the reversed direction.
        step.direction = (step.direction + 4) & 7;
        step.phase = f;
    }
    step.falling = m_falling != 0;
    step.fallEnd = m_z;
    step.fallStart = m_z + m_fallHeight;
    step.framesDone = n - f;
    step.frames = n;
    // Kept in the mobile because the draw anchor and the ground line are computed from m_drawZ.
    m_drawZ = StepAltitude(step);
    return m_drawZ;
}
