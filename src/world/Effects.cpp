/*
 * Makes, steps and removes the graphical effects of the scene. A factory hands an EffectSpec to
 * MakeEffect, or to the chain being recorded; MakeEffect puts a MissileGump in g_effects and,
 * unless it sits on a mobile, gives it a companion in the cell grid. Two positions run side by
 * side: the effect's in game-area pixels, which places the art, and the companion's in tiles,
 * which places it in the grid. UpdateEffects then steps each effect, takes the ended ones off the
 * list and only afterwards deletes them, because a destructor may continue a chain that makes new
 * effects.
 */
#include "world/Effects.h"

#include "core/Random.h"
#include "world/EffectChains.h"
#include "world/AnimData.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Owns its effects: NewEffect adds them, and UpdateEffects and DeleteAllEffects take them off
// before deleting them.
std::vector<MissileGump*> g_effects;

// An inclusive range of ten pictures; CreateLightningAtLocation draws its first one with % 10, so
// the two must change together. They are gump numbers, since m_randomFrames makes the companion
// draw from the gump art.
constexpr int32_t kLightningFirst = 20000;
constexpr int32_t kLightningLast = 20009;

struct ScreenPoint {
    double x = 0, y = 0;
};

// A tile projected to the game area; lightning stands without the 43-pixel foot offset.
ScreenPoint Project(int32_t x, int32_t y, int32_t z, bool lightning = false)
{
    // One tile along x moves 22 pixels right and 22 down, one along y 22 left and 22 down, and
    // each unit of z lifts by 4, so z 10 stands 40 pixels higher.
    const int32_t w = GetSceneFacetWidth();
    return {static_cast<double>((x - y + w) * 22 - ViewOffset.x),
            static_cast<double>((x + y) * 22 - z * 4 - ViewOffset.y + (lightning ? 0 : 43))};
}

// The centre of the object's screen rectangle in game-area pixels.
ScreenPoint ScreenPointOf(const WorldObject* object)
{
    // Screen rectangles are kept in scene pixels, so the view offset comes off here just as
    // ComputeScreenRect adds it.
    return {static_cast<double>((object->m_screenRect.left + object->m_screenRect.right) / 2 - ViewOffset.x),
            static_cast<double>((object->m_screenRect.top + object->m_screenRect.bottom) / 2 - ViewOffset.y)};
}

// Intervals are stored in a byte, where 256 would wrap to 0; a speed of 20 gives 11 - 20 = -9,
// which becomes 1.
uint8_t IntervalOf(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 1, 255)); }

// First, last and current graphic and the frame interval of a new effect.
void SetUpGraphic(MissileGump& e, uint16_t graphic, bool moving, bool fixedDirection, int32_t speed)
{
    // For animated art m_firstGraphic must stay the base graphic, because StepGraphic looks the
    // entry up by it again; the pictures are offsets from that base. The start delay holds for the
    // first picture only, and later ones use the entry's interval.
    if (const ItemAnimEntry* entry = GetItemAnimEntry(graphic); entry && entry->frameCount != 0) {
        e.m_animated = true;
        e.m_firstGraphic = graphic;
        e.m_lastGraphic = 0; // the frame index
        e.m_currentGraphic = static_cast<uint16_t>(graphic + entry->frames[0]);
        e.m_frameInterval = IntervalOf(entry->startDelay);
        return;
    }
    e.m_firstGraphic = e.m_currentGraphic = graphic;
    // A flight that keeps its direction shows a single picture. Otherwise the tiledata layer
    // serves as the frame count: graphic 14000 with layer 10 ends at 14009, and the max keeps
    // layer 0 from ending before the first picture.
    if (moving && fixedDirection) {
        e.m_lastGraphic = graphic;
    } else {
        const int32_t frames = GetItemTiledata(graphic).layer;
        e.m_lastGraphic = static_cast<uint16_t>(std::max<int32_t>(graphic, graphic + frames - 1));
    }
    // A standing effect changes picture more often the higher its speed: speed 10 changes it on
    // every update, speed 5 on every sixth.
    e.m_frameInterval = moving ? 1 : IntervalOf(11 - speed);
}

// A flight position as a 16-bit world coordinate. Positions come from 16-bit packet fields and
// the steps between them, so they can lie outside the signed 16-bit range; they wrap as the
// coordinate does (a plain conversion of such a value is undefined).
int16_t ToWorldCoordinate(double position)
{
    // Only NaN differs from itself; it would pass through the clamp and have no defined integer
    // value.
    if (!(position == position))
        return 0;
    // Rounds down, so -0.5 lies on tile -1, and then wraps: 70000 becomes 70000 - 65536 = 4464.
    const double whole = std::floor(std::clamp(position, -2147483648.0, 2147483647.0));
    return static_cast<int16_t>(static_cast<int32_t>(whole));
}

// Derives the tile from the fractional position and enters the grid there. A companion already in
// the grid must be taken out first, while its tile is still the old one.
void Place(MissileWorldObject* companion)
{
    companion->m_x = ToWorldCoordinate(companion->m_positionX);
    companion->m_y = ToWorldCoordinate(companion->m_positionY);
    companion->m_z = ToWorldCoordinate(companion->m_positionZ);
    companion->PlaceInCellGrid();
}

// Links effect and companion both ways before placing, since the companion measures itself through
// its owner. The effect holds it from here on and releases it in its destructor.
MissileWorldObject* AddCompanion(MissileGump& e, int32_t x, int32_t y, int32_t z)
{
    auto* companion = new MissileWorldObject(&e);
    companion->m_positionX = x;
    companion->m_positionY = y;
    companion->m_positionZ = z;
    e.m_companion = companion;
    Place(companion);
    return companion;
}

// Turns a screen velocity into 256ths of a turn, with 0 for flight to the left, where the art is
// drawn unturned. Flight to the right gives (0 - 128) & 0xFF = 128, and flight straight down gives
// (64 - 128) & 0xFF = 192.
int32_t DirectionOf(double vx, double vy)
{
    return (RadiansToAngle256(std::atan2(vy, vx)) - 128) & 0xFF;
}

// An object that is not in the grid is left out of it, so this never brings a hidden object into
// the scene.
void RePlace(WorldObject* object)
{
    if (object && object->m_placed) {
        object->RemoveFromCellGrid();
        object->PlaceInCellGrid();
    }
}

} // namespace

// The effect is listed before its fields are filled in. One made while UpdateEffects is walking is
// not in that walk's snapshot, so its first step comes a frame later.
MissileGump* NewEffect()
{
    auto* e = new MissileGump;
    g_effects.push_back(e);
    return e;
}

// The serial of an item that is no mobile also answers null, so MakeEffect falls back on that
// end's coordinates.
Mobile* FindEffectMobile(uint32_t serial)
{
    if (serial == 0)
        return nullptr;
    Item* item = FindObjectBySerial(serial);
    return item && item->IsMobile() ? static_cast<Mobile*>(item) : nullptr;
}

// The divisor is a little below pi, so a half turn comes to about 128.003 and truncates to 128
// rather than 127.
int32_t RadiansToAngle256(double radians) { return static_cast<int32_t>(radians * 128.0 * (1.0 / 3.14152)); }

// Looks both serials up once, then builds by type. Types 1 and 3 need a source mobile and return
// before anything is listed, so a null answer leaves no half-made effect behind.
MissileGump* MakeEffect(const EffectSpec& spec)
{
    Mobile* source = FindEffectMobile(spec.sourceSerial);
    Mobile* target = FindEffectMobile(spec.targetSerial);
    MissileGump* e = nullptr;
    switch (spec.type) {
    case 0: {
        e = NewEffect();
        const ScreenPoint from = source ? ScreenPointOf(source) : Project(spec.sourceX, spec.sourceY, spec.sourceZ);
        const int32_t sx = source ? source->m_x : spec.sourceX, sy = source ? source->m_y : spec.sourceY;
        const int32_t sz = source ? source->m_z : spec.sourceZ;
        const ScreenPoint to = target ? ScreenPointOf(target) : Project(spec.targetX, spec.targetY, spec.targetZ);
        const int32_t tx = target ? target->m_x : spec.targetX, ty = target ? target->m_y : spec.targetY;
        const int32_t tz = target ? target->m_z : spec.targetZ;
        e->m_positionX = from.x;
        e->m_positionY = from.y;
        e->m_targetTileX = static_cast<int16_t>(tx);
        e->m_targetTileY = static_cast<int16_t>(ty);
        e->m_targetZ = tz;
        e->m_targetScreenX = static_cast<int32_t>(to.x);
        e->m_targetScreenY = static_cast<int32_t>(to.y);
        e->m_explodes = spec.explodes != 0;
        e->m_freeDirection = spec.fixedDirection == 0;
        // Pixels per update of a homing flight: speed 5 gives 16. The minimum of 1 keeps a speed
        // of -3 or less from stopping or reversing it.
        e->m_stepLength = std::max((spec.speed + 3) * 2, 1);
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double distance = std::hypot(dx, dy);
        MissileWorldObject* companion = AddCompanion(*e, sx, sy, sz);
        // Pixels and tiles advance by the same fraction of the way, so both arrive together: with
        // 160 pixels to go and steps of 16, a target 5 tiles off brings the companion half a tile
        // nearer per update. At distance 0 the velocities stay 0 and the first update finds the
        // target reached.
        if (target) {
            e->m_homing = true;
            e->m_targetSerial = spec.targetSerial;
            if (distance > 0) {
                e->m_velocityX = dx / distance * e->m_stepLength;
                e->m_velocityY = dy / distance * e->m_stepLength;
                companion->m_velocityX = (tx - sx) * e->m_stepLength / distance;
                companion->m_velocityY = (ty - sy) * e->m_stepLength / distance;
                companion->m_velocityZ = (tz - sz) * e->m_stepLength / distance;
            }
        } else {
            // A flight to a place has a fixed number of steps: 200 pixels at speed 5 are 200 / 20
            // = 10. The divisor is held at 1 or more, so a speed of -5 cannot divide by zero.
            const int32_t whole = static_cast<int32_t>(distance) / (spec.speed * 2 + 10 > 0 ? spec.speed * 2 + 10 : 1);
            // A flight shorter than one step takes one step and ends on its first update.
            const int32_t steps = std::max(whole, 1);
            // One update more than the steps, so that 10 steps reach the target and the eleventh
            // update ends the flight; the cap keeps the count within its byte.
            e->m_framesLeft = static_cast<uint8_t>(whole == 0 ? 1 : std::min(whole + 1, 255));
            e->m_velocityX = dx / steps;
            e->m_velocityY = dy / steps;
            companion->m_velocityX = static_cast<double>(tx - sx) / steps;
            companion->m_velocityY = static_cast<double>(ty - sy) / steps;
            companion->m_velocityZ = static_cast<double>(tz - sz) / steps;
        }
        e->m_direction = spec.fixedDirection ? 0 : static_cast<uint8_t>(DirectionOf(e->m_velocityX, e->m_velocityY));
        SetUpGraphic(*e, spec.graphic, true, spec.fixedDirection != 0, spec.speed);
        // AddCompanion placed it before the direction and graphic were known, and its rectangle
        // depends on both, so it is placed again.
        companion->RemoveFromCellGrid();
        Place(companion);
        break;
    }
    case 1: {
        if (!source)
            return nullptr;
        e = CreateLightningAtLocation(source->m_x, source->m_y, source->m_z);
        break;
    }
    case 2: {
        e = NewEffect();
        const ScreenPoint at = Project(spec.sourceX, spec.sourceY, spec.sourceZ);
        e->m_positionX = at.x;
        e->m_positionY = at.y;
        e->m_targetTileX = static_cast<int16_t>(spec.sourceX);
        e->m_targetTileY = static_cast<int16_t>(spec.sourceY);
        e->m_targetZ = spec.sourceZ;
        e->m_framesLeft = static_cast<uint8_t>(spec.duration);
        e->m_fixed = true;
        e->m_bounce = spec.bounce != 0;
        // Comes before AddCompanion, so the companion is measured with the right picture the first
        // time.
        SetUpGraphic(*e, spec.graphic, false, false, spec.speed);
        AddCompanion(*e, spec.sourceX, spec.sourceY, spec.sourceZ);
        break;
    }
    case 3: {
        if (!source)
            return nullptr;
        e = NewEffect();
        const ScreenPoint at = ScreenPointOf(source);
        e->m_positionX = at.x;
        e->m_positionY = at.y;
        // For an attached effect the target serial names the mobile it sits on, which Update and
        // ForEachAttachedEffect look for. It gets no companion, as the mobile draws it.
        e->m_targetSerial = spec.sourceSerial;
        e->m_onObject = true;
        e->m_framesLeft = static_cast<uint8_t>(spec.duration);
        e->m_fixed = true;
        e->m_bounce = spec.bounce != 0;
        SetUpGraphic(*e, spec.graphic, false, false, spec.speed);
        RePlace(source);
        break;
    }
    default:
        return nullptr;
    }
    // A spec that is not hued loses any hue and render mode it carries.
    e->m_hue = spec.hued ? spec.hue : 0;
    e->m_renderMode = spec.hued ? spec.renderMode : 0;
    return e;
}

// The hued mark is cleared on a copy before the recording test, so a recorded step stays plain
// when the chain runs it later. Null while recording means the step was stored, not that it
// failed.
MissileGump* CreateGraphicEffect(const EffectSpec& spec)
{
    EffectSpec plain = spec;
    plain.hued = false;
    if (IsRecordingEffectChain()) {
        RecordEffectStep(plain);
        return nullptr;
    }
    return MakeEffect(plain);
}

MissileGump* CreateEffect(const EffectSpec& spec)
{
    EffectSpec hued = spec;
    hued.hued = true;
    if (IsRecordingEffectChain()) {
        RecordEffectStep(hued);
        return nullptr;
    }
    return MakeEffect(hued);
}

namespace {
// Goes straight to MakeEffect, so a drag effect is made even while a chain is being recorded. With
// a target mobile it homes in on it; otherwise it flies to the coordinates.
MissileGump* DragEffect(uint16_t graphic, uint32_t source, int32_t sx, int32_t sy, int32_t sz, uint32_t target,
                        int32_t tx, int32_t ty, int32_t tz)
{
    EffectSpec spec;
    spec.type = 0;
    spec.graphic = graphic;
    spec.sourceSerial = source;
    spec.sourceX = sx;
    spec.sourceY = sy;
    spec.sourceZ = sz;
    spec.targetSerial = target;
    spec.targetX = tx;
    spec.targetY = ty;
    spec.targetZ = tz;
    spec.speed = 5;
    spec.fixedDirection = 1;
    return MakeEffect(spec);
}
} // namespace

MissileGump* CreateDragEffectLocToLoc(uint16_t graphic, int32_t sx, int32_t sy, int32_t sz, int32_t tx, int32_t ty,
                                      int32_t tz)
{
    return DragEffect(graphic, 0, sx, sy, sz, 0, tx, ty, tz);
}
MissileGump* CreateDragEffectLocToObj(uint16_t graphic, int32_t sx, int32_t sy, int32_t sz, uint32_t target)
{
    return DragEffect(graphic, 0, sx, sy, sz, target, 0, 0, 0);
}
MissileGump* CreateDragEffectObjToLoc(uint16_t graphic, uint32_t source, int32_t tx, int32_t ty, int32_t tz)
{
    return DragEffect(graphic, source, 0, 0, 0, 0, tx, ty, tz);
}
MissileGump* CreateDragEffectObjToObj(uint16_t graphic, uint32_t source, uint32_t target)
{
    return DragEffect(graphic, source, 0, 0, 0, target, 0, 0, 0);
}

// Also skips recording. The strike ends on its sixth update and picks a random picture on each one
// before that, so the same picture may come twice running.
MissileGump* CreateLightningAtLocation(int32_t x, int32_t y, int32_t z)
{
    MissileGump* e = NewEffect();
    const ScreenPoint at = Project(x, y, z, true);
    e->m_positionX = at.x;
    e->m_positionY = at.y;
    e->m_firstGraphic = kLightningFirst;
    e->m_lastGraphic = kLightningLast;
    e->m_currentGraphic = static_cast<uint16_t>(kLightningFirst + RandomNext() % 10);
    e->m_randomFrames = true;
    e->m_framesLeft = 6;
    e->m_frameInterval = 1;
    e->m_fixed = true;
    AddCompanion(*e, x, y, z);
    return e;
}

MissileGump::~MissileGump()
{
    // Both links are cut before the release: the companion's destructor then has no owner to write
    // to, and a companion that outlives this effect draws nothing.
    if (m_companion) {
        MissileWorldObject* companion = m_companion;
        m_companion = nullptr;
        companion->m_owner = nullptr;
        companion->Release();
    }
    // The effect is off the list by now, so the mobile is placed again without it.
    if (m_onObject)
        RePlace(FindEffectMobile(m_targetSerial));
    // Comes last because continuing the chain may create effects at once.
    if (m_chain != 0)
        ContinueEffectChain(m_chain);
}

// An interval of 1 changes the picture on every call, an interval of 6 on every sixth.
void MissileGump::StepGraphic()
{
    if (++m_intervalCounter < m_frameInterval)
        return;
    m_intervalCounter = 0;
    if (m_animated) {
        const ItemAnimEntry* entry = GetItemAnimEntry(m_firstGraphic);
        if (entry == nullptr || entry->frameCount == 0)
            return;
        // The index runs round the entry's frames, 0, 1, 2, 3, 0 for four of them, and stays below
        // 64 whatever count the entry gives.
        m_lastGraphic = static_cast<uint16_t>((m_lastGraphic + 1) % std::min<int32_t>(entry->frameCount, 64));
        m_currentGraphic = static_cast<uint16_t>(m_firstGraphic + entry->frames[m_lastGraphic]);
        m_frameInterval = IntervalOf(entry->interval);
        return;
    }
    // Keeping last at or above first makes the random divisor at least 1. With pictures 100 to 102
    // a bouncing effect shows 100, 101, 102, 101, 100, 101, and a plain one goes from 102 back to
    // 100.
    const int32_t first = m_firstGraphic, last = std::max<int32_t>(m_lastGraphic, first);
    int32_t next = m_currentGraphic;
    if (m_randomFrames) {
        next = first + RandomNext() % (last - first + 1);
    } else if (m_backward) {
        if (--next < first) {
            if (m_bounce) {
                m_backward = false;
                next = std::min(first + 1, last);
            } else {
                next = last;
            }
        }
    } else if (++next > last) {
        if (m_bounce) {
            m_backward = true;
            next = std::max(last - 1, first);
        } else {
            next = first;
        }
    }
    m_currentGraphic = static_cast<uint16_t>(next);
}

// Only the fractional position changes before the removal, so the companion leaves the grid with
// its old tile still set.
void MissileGump::MoveCompanion()
{
    if (!m_companion)
        return;
    m_companion->m_positionX += m_companion->m_velocityX;
    m_companion->m_positionY += m_companion->m_velocityY;
    m_companion->m_positionZ += m_companion->m_velocityZ;
    m_companion->RemoveFromCellGrid();
    Place(m_companion);
}

void MissileGump::Update()
{
    if (m_ended)
        return;
    // An attached effect lives as long as its mobile can be found. The others need their
    // companion, whose destructor clears the pointer if it goes first.
    if (m_onObject ? FindEffectMobile(m_targetSerial) == nullptr : m_companion == nullptr) {
        End();
        return;
    }
    // Leaves a standing effect at the target tile with the flight's own hue and render mode. Its
    // spec does not ask for an explosion, so explosions do not set off more.
    auto explode = [&](uint16_t graphic, int32_t duration, int32_t z) {
        if (!m_explodes)
            return;
        EffectSpec spec;
        spec.type = 2;
        spec.graphic = graphic;
        spec.sourceX = m_targetTileX;
        spec.sourceY = m_targetTileY;
        spec.sourceZ = z;
        spec.speed = 10;
        spec.duration = duration;
        spec.hued = true;
        spec.hue = m_hue;
        spec.renderMode = m_renderMode;
        MakeEffect(spec);
    };
    if (!m_fixed) {
        if (m_homing) {
            // Aims anew only when the target has changed tile; if it is gone, the last aim stands
            // and the flight finishes there.
            if (Mobile* target = FindEffectMobile(m_targetSerial);
                target && (target->m_x != m_targetTileX || target->m_y != m_targetTileY)) {
                m_targetTileX = target->m_x;
                m_targetTileY = target->m_y;
                m_targetZ = target->m_z;
                const ScreenPoint to = ScreenPointOf(target);
                m_targetScreenX = static_cast<int32_t>(to.x);
                m_targetScreenY = static_cast<int32_t>(to.y);
                const double dx = to.x - m_positionX, dy = to.y - m_positionY;
                const double distance = std::hypot(dx, dy);
                if (distance > 0) {
                    m_velocityX = dx / distance * m_stepLength;
                    m_velocityY = dy / distance * m_stepLength;
                    if (m_companion) {
                        m_companion->m_velocityX = (m_targetTileX - m_companion->m_positionX) * m_stepLength / distance;
                        m_companion->m_velocityY = (m_targetTileY - m_companion->m_positionY) * m_stepLength / distance;
                        m_companion->m_velocityZ = (m_targetZ - m_companion->m_positionZ) * m_stepLength / distance;
                    }
                    if (m_freeDirection)
                        m_direction = static_cast<uint8_t>(DirectionOf(m_velocityX, m_velocityY));
                }
            }
            // Arrival is a box of 24 pixels each way on both axes, tested before moving, because
            // whole steps seldom land exactly on the target.
            if (std::abs(m_targetScreenX - m_positionX) <= 24 && std::abs(m_targetScreenY - m_positionY) <= 24) {
                explode(14027, 9, m_targetZ + 1);
                End();
                return;
            }
            m_positionX += m_velocityX;
            m_positionY += m_velocityY;
        } else {
            m_positionX += m_velocityX;
            m_positionY += m_velocityY;
            if (m_framesLeft-- == 1) {
                explode(14001, 13, m_targetZ);
                End();
                return;
            }
        }
    }
    // Remembered so that a standing effect is placed again only when its picture has changed.
    const uint16_t before = m_currentGraphic;
    StepGraphic();
    if (m_fixed) {
        // The count is compared before it is lowered: 1 ends the effect now, while 0 wraps to 255
        // and runs on.
        if (m_framesLeft-- == 1) {
            End();
            return;
        }
        if (m_currentGraphic == before)
            return;
        if (m_onObject) {
            RePlace(FindEffectMobile(m_targetSerial));
            return;
        }
    }
    // Flights come here on every update; a standing effect has no velocity and is only measured
    // again for its new picture.
    MoveCompanion();
}

void UpdateEffects()
{
    // The two lists' storage is kept from frame to frame (a frame updates effects many times a
    // second); a nested update, should one happen, finds none kept and makes its own.
    static std::vector<MissileGump*> keptSnapshot, keptEnded;
    std::vector<MissileGump*> snapshot = std::move(keptSnapshot);
    std::vector<MissileGump*> ended = std::move(keptEnded);
    // The walk needs a copy, since an explosion appends to g_effects and could move its storage.
    snapshot.assign(g_effects.begin(), g_effects.end());
    ended.clear();
    for (MissileGump* e : snapshot)
        e->Update();
    std::erase_if(g_effects, [&](MissileGump* e) {
        if (!e->Ended())
            return false;
        ended.push_back(e);
        return true;
    });
    // Deleting may continue a chain, which may add effects: the list is consistent by now.
    for (MissileGump* e : ended)
        delete e;
    // Drops the pointers, some of them to deleted effects, but keeps the capacity for the next
    // frame.
    snapshot.clear();
    ended.clear();
    keptSnapshot = std::move(snapshot);
    keptEnded = std::move(ended);
    CheckWaitingEffectChains();
}

// Pixel positions are relative to the view, so the aim must move with the flight or a homing
// effect would miss. Companions count in world tiles and stay as they are.
void ShiftMissileGumps(int32_t dx, int32_t dy)
{
    for (MissileGump* e : g_effects) {
        e->m_positionX += dx;
        e->m_positionY += dy;
        e->m_targetScreenX += dx;
        e->m_targetScreenY += dy;
    }
}

void DeleteAllEffects()
{
    std::vector<MissileGump*> all;
    // Emptied first, so nothing the destructors call can find a half-deleted list; the zeroed
    // chain numbers keep them from starting new effects.
    all.swap(g_effects);
    for (MissileGump* e : all) {
        e->m_chain = 0;
        delete e;
    }
    EndAllEffectChains();
}

int32_t GetEffectCount() { return static_cast<int32_t>(g_effects.size()); }
MissileGump* GetEffect(int32_t index)
{
    return index >= 0 && index < GetEffectCount() ? g_effects[static_cast<size_t>(index)] : nullptr;
}

// Visits the live list itself, so the callback must not add or remove effects. Ended ones are
// skipped, although they stay listed until the walk takes them off.
void ForEachAttachedEffect(uint32_t serial, void (*visit)(const MissileGump& effect, void* context), void* context)
{
    for (const MissileGump* e : g_effects)
        if (e->m_onObject && e->m_targetSerial == serial && !e->Ended())
            visit(*e, context);
}
