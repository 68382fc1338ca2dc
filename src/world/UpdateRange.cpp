/*
 * Chooses the update range to ask the server for, spaces out the requests and repaints objects
 * whose in-range state changes. Macros and the automatic sizing both go through RequestRange,
 * which stores a pending value in g_range; SendPendingUpdateRange sends it at once or on a later
 * UpdateRangeTick. The range in force changes only when SetUpdateRangeFromServer hands the
 * server's value to the player. With the grey option on, range changes, centre moves and the
 * option's own switch lead to InvalidateRangeChanges.
 */
#include "world/UpdateRange.h"

#include "core/Clock.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "graphics/BackBuffer.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct RangeState {
    int32_t desired = kMaxUpdateRange;
    // The last value asked for, or -1 when none was sent since the reset or the server's last
    // range.
    int32_t lastSent = -1;
    bool pending = false;
    int32_t pendingRange = 0;
    uint32_t lastSendTime = 0;
    bool automatic = true;
    // The view centre at the last edge repaint; -1, -1 means none is remembered yet.
    int32_t edgeX = -1;
    int32_t edgeY = -1;
    bool firstTime = true;
} g_range;

int32_t Clamp(int32_t range) { return std::clamp(range, kMinUpdateRange, kMaxUpdateRange); }

void CenterOf(int32_t& x, int32_t& y)
{
    x = MapCenterX;
    y = MapCenterY;
    if (!IsMapCenterKnown() && ThePlayer) {
        x = ThePlayer->m_x;
        y = ThePlayer->m_y;
    }
}

void SendPendingUpdateRange()
{
    // Both early returns leave pending set, so the next tick tries again. A value equal to the
    // last one sent waits until the server's answer puts lastSent back to -1.
    if (!IsInWorld() || !g_range.pending || g_range.pendingRange == g_range.lastSent)
        return;
    uint32_t now = GetClockMs();
    if (ElapsedTicks(now, g_range.lastSendTime) <= kUpdateRangeRequestGapMs)
        return;
    g_range.lastSent = g_range.pendingRange;
    // RequestRange has already clamped the value to 5..18, so it fits the byte.
    SendPacket(BuildUpdateRange(static_cast<uint8_t>(g_range.pendingRange)));
    g_range.lastSendTime = now;
    g_range.pending = false;
}

void RequestRange(int32_t range)
{
    // Clamping comes before the comparison: one step up from 18 becomes 18 again and, with 18 in
    // force, asks for nothing.
    range = Clamp(range);
    if (range != GetCurrentUpdateRange()) {
        g_range.pending = true;
        g_range.pendingRange = range;
        g_range.desired = range;
        SendPendingUpdateRange();
    }
}

void SetDesired(int32_t range)
{
    RequestRange(range);
    // Ends the automatic sizing even when no request was needed; otherwise the next tick would
    // replace the user's choice.
    g_range.automatic = false;
}

bool IsFoliage(const WorldObject* object)
{
    return object->IsStaticBased() && (object->GetTileFlags() & kTileSeasonal) != 0;
}

} // namespace

void ResetUpdateRangeState()
{
    g_range = {};
    if (ThePlayer)
        ThePlayer->ResetUpdateRange();
}

int32_t GetDesiredUpdateRange() { return g_range.desired; }

int32_t GetCurrentUpdateRange()
{
    if (g_range.pending)
        return g_range.pendingRange;
    if (ThePlayer)
        return ThePlayer->GetUpdateRange();
    return g_range.desired;
}

void SetUpdateRangeFromServer(int32_t range, bool keepDesired)
{
    // The server may go beyond the client's own limits: a range of 24 is given to the player as
    // 24, while the desired range becomes 18.
    range = std::clamp(range, 0, 255);
    if (ThePlayer) {
        g_range.lastSent = -1;
        int32_t old = ThePlayer->GetUpdateRange();
        ThePlayer->SetUpdateRange(range);
        if (range < old)
            // The server forgets the objects outside the range, so the client lets them go too.
            ApplyUpdateRange();
        if (IsColorOutOfRange()) {
            int32_t x, y;
            CenterOf(x, y);
            InvalidateRangeChanges(x, y, old, x, y, range, false);
        }
    }
    if (!keepDesired)
        g_range.desired = Clamp(range);
}

void SetDesiredUpdateRange(int32_t range) { SetDesired(range); }
void ModifyUpdateRange(int32_t delta) { SetDesired(g_range.desired + delta); }
void IncreaseUpdateRange() { SetDesired(g_range.desired + 1); }
void DecreaseUpdateRange() { SetDesired(g_range.desired - 1); }
void MaxUpdateRange() { SetDesired(kMaxUpdateRange); }
void DefaultUpdateRange() { SetDesired(kMaxUpdateRange); }
void MinUpdateRange() { SetDesired(kMinUpdateRange); }

void ShowUpdateRangeInfo()
{
    if (!ThePlayer)
        return;
    char text[96];
    int32_t range = ThePlayer->GetUpdateRange();
    if (range == g_range.desired)
        std::snprintf(text, sizeof text, "Current update range is %d", range);
    else
        std::snprintf(text, sizeof text, "Desired update range is %d, current is %d", g_range.desired, range);
    worldobservers::SystemText(0, 3, text);
}

bool IsColorOutOfRange() { return GetBoolOption(u"ColorOutOfRange"); }

void SetColorOutOfRange(int32_t value)
{
    bool on = value != 0;
    // Compared before the option is written, as afterwards the two would be equal.
    bool changed = on != IsColorOutOfRange();
    SetBoolOption(u"ColorOutOfRange", on);
    if (changed && ThePlayer) {
        int32_t x, y;
        CenterOf(x, y);
        int32_t range = ThePlayer->GetUpdateRange();
        // Both ranges and centres are the same, so no object changes state; force is what selects
        // those outside the range.
        InvalidateRangeChanges(x, y, range, x, y, range, true);
    }
}

void EnableRangeColor() { SetColorOutOfRange(1); }
void DisableRangeColor() { SetColorOutOfRange(0); }
void ToggleRangeColor() { SetColorOutOfRange(IsColorOutOfRange() ? 0 : 1); }

void UpdateRangeTick()
{
    if (IsInWorld() && g_range.automatic) {
        // A width of 500 gives 11.4 + 3, rounded up to 15; a width of 800 gives 22, which
        // RequestRange limits to 18.
        auto fit = static_cast<int32_t>(std::ceil(GetGameAreaWidth() * 0.022727273 + 3));
        RequestRange(fit);
    }
    SendPendingUpdateRange();
}

void UpdateRangeEdgeOnMove()
{
    if (!IsColorOutOfRange())
        return;
    int32_t x, y;
    CenterOf(x, y);
    // The first call has no earlier centre to compare with, so it only remembers this one.
    if (g_range.edgeX == -1 && g_range.edgeY == -1) {
        g_range.edgeX = x;
        g_range.edgeY = y;
        return;
    }
    if ((x == g_range.edgeX && y == g_range.edgeY) || !ThePlayer)
        return;
    int32_t range = ThePlayer->GetUpdateRange();
    // The first repaint is forced and takes in every object in view outside the range; later ones
    // take only those that the move carried across the edge.
    InvalidateRangeChanges(g_range.edgeX, g_range.edgeY, range, x, y, range, g_range.firstTime);
    g_range.edgeX = x;
    g_range.edgeY = y;
    g_range.firstTime = false;
}

void InvalidateRangeChanges(int32_t centerAX, int32_t centerAY, int32_t rangeA, int32_t centerBX,
                            int32_t centerBY, int32_t rangeB, bool force)
{
    // While the whole view waits for its redraw every object's rectangle would be refused: a
    // step that rebuilt the view walks nothing.
    if (IsViewInvalidationRefused())
        return;
    int32_t left = ViewOffset.x, top = ViewOffset.y;
    int32_t right = left + GetGameAreaWidth(), bottom = top + GetGameAreaHeight();
    for (int32_t i = 0; i < kDrawOrderLength; ++i) {
        for (WorldObject* o = GetCellHead(DrawOrderCell(i)); o; o = o->m_cellNext) {
            const WorldRect& r = o->m_screenRect;
            if (r.right < left || r.left > right || r.bottom < top || r.top > bottom)
                continue;
            // Culled objects are skipped, except seasonal statics.
            if (o->IsCulled() && !IsFoliage(o))
                continue;
            bool a = o->IsInRange(rangeA, centerAX, centerAY);
            bool b = o->IsInRange(rangeB, centerBX, centerBY);
            // With ranges 18 and 10 around one centre, an object 14 tiles away changes state and
            // is repainted; one 5 tiles away is not, and one 25 away only with force.
            if (a != b || (force && !b))
                InvalidateObjectRect(o);
        }
    }
}
