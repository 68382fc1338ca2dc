/*
 * Carries the player's steps from request to drawn movement through one queue of turns and moves.
 * Keys, mouse, WalkTowards or the server add an entry; the tick animates it, by default without
 * waiting for the server. The acknowledgement moves the map view and the end of the animation
 * moves the player, so in normal play an entry leaves the queue once both have happened. A
 * mismatch empties the queue and stops walking until the server gives a position. The step test at
 * the end reads surfaces from the cell grid, serves the pathfinder too, and leaves the queue
 * alone.
 */
#include "world/Walking.h"

#include "core/Clock.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/Random.h"
#include "graphics/ArtImages.h"
#include "graphics/BackBuffer.h"
#include "world/Effects.h"
#include "graphics/Screen.h"
#include "world/Weather.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/MobileSteps.h"
#include "world/Pathfinding.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/HouseDesignState.h"
#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// How many pixels the view has slid within the step being played. WalkTick works them out from the
// frame count, and both return to zero when a step ends.
int32_t WalkViewStepX = 0;
int32_t WalkViewStepY = 0;

namespace {

// An entry is either a turn or a move. With the player facing 0, a request for 2 queues a turn
// (previous 0, direction 2); only the next request for 2 has previous 2 and moves a cell.
struct WalkEntry {
    uint8_t direction = 0;
    uint8_t previous = 0; // the facing before the entry: equal to direction for a move
    uint8_t sequence = 0;
    // Set when the answer comes before the entry has been animated, so that WalkTick can remove
    // the entry as soon as it is played.
    int32_t acknowledged = 0;
    uint8_t running = 0;
    uint8_t drop = 0; // a move that falls 11 or more
    uint32_t requestTime = 0;
    int8_t newZ = 0;

    bool IsMove() const { return direction == previous; }
};

// Entries below index animated have been played and wait for their acknowledgement; those from
// animated up to count are still to be played. Code that changes the queue must keep animated
// between 0 and count.
struct WalkState {
    WalkEntry queue[kWalkQueueCapacity];
    int32_t count = 0;
    int32_t animated = 0; // index of the entry being animated
    int32_t frame = 0;    // step frame counter
    int32_t frames = 1;   // frames of the current step
    int32_t running = 0;  // running flag of the last animated step
    // Number for the next entry. It is 0 only after a reset or a resync, then runs from 1 to 255
    // and round to 1.
    uint8_t sequence = 0;
    // Requests still unanswered. This is counted apart from the queue, because Resync drops the
    // entries while their answers may still be on the way.
    int32_t awaiting = 0;
    // Set by Resync; new requests are refused until ResyncPlayerPosition or ResetWalkQueue clears
    // it.
    bool blocked = false;
    bool resyncPending = false;
    // When set, WalkTick holds a step back until it has been acknowledged instead of playing it
    // ahead of the answer.
    bool serverFollow = false;
    int32_t lastRequestSeconds = 0;
    bool falling = false;
    int32_t fallStart = 0, fallEnd = 0;
    int32_t roundTrip = 0;
    int32_t pathfindCountdown = 0;
};

WalkState g;

constexpr int32_t kMountLayer = 25;
constexpr int32_t kBankLayer = 29;
constexpr int32_t kSwimMountGraphic = 16051;
constexpr int32_t kGhostBody = 987;
// A step whose new altitude lies this far below the player is a drop.
constexpr int32_t kDropHeight = 11;
// A fall of more than this hurts.
constexpr int32_t kHurtHeight = 21;
// The room a standing player needs above its feet.
constexpr int32_t kHeadRoom = 16;

// A server to walk on: the main connection is open, or a connection's packet is being handled.
bool HaveConnection() { return IsConnected() || GetCurrentConnectionRecord() != nullptr; }

PlayerMobile* Player() { return IsValidObject(ThePlayer) ? ThePlayer : nullptr; }

// Moves the later entries down one slot. It leaves animated as it is, so a caller that removes an
// entry before that index must lower it, and a reference into the queue afterwards names a
// different entry.
void RemoveEntry(int32_t index)
{
    for (int32_t i = index + 1; i < g.count; ++i)
        g.queue[i - 1] = g.queue[i];
    --g.count;
}

// Gives up the steps played ahead of the server. However many mismatches follow, one request goes
// out until a position or a reset clears resyncPending.
void Resync()
{
    if (!g.resyncPending) {
        SendPacket(BuildWalkResyncRequest());
        g.resyncPending = true;
    }
    g.blocked = true;
    g.count = 0;
    g.animated = 0;
}

void AdvanceSequence()
{
    // The byte wraps from 255 to 0, which is then skipped, so 0 marks only the first step after a
    // reset.
    g.sequence = static_cast<uint8_t>(g.sequence + 1);
    if (g.sequence == 0)
        g.sequence = 1;
}

void DeleteContainerGump(ContainerItem* container)
{
    worldobservers::DropWindow(container->m_containerGump);
}

// The bank box goes when the player walks, and so does every container window out of reach.
void CloseContainersOutOfReach(bool bank)
{
    PlayerMobile* player = Player();
    if (player == nullptr)
        return;
    // The bank window closes when a step is requested, whether or not the box is in reach. At the
    // end of a played step the argument is false and only reach is checked.
    if (bank)
        CloseBankWindow();
    for (Item* item = WorldObjectList.head; item; item = item->m_worldNext) {
        if (!item->IsContainer() || item->IsMobile())
            continue;
        auto* container = static_cast<ContainerItem*>(item);
        if (container->m_containerGump != nullptr && !CanReachObject(container))
            DeleteContainerGump(container);
    }
}

const WalkPointer* g_walkPointer = nullptr;

// A run of -1 leaves the choice to the pointer: walk when it is near the centre, run otherwise,
// and run when no pointer is set. The stamina test comes last so that an exhausted living player
// walks even with AlwaysRun on.
bool DecideRunning(int32_t run)
{
    const bool nearCenter = g_walkPointer != nullptr && g_walkPointer->IsNearCenter();
    bool running = run == -1 ? !nearCenter : run != 0;
    if (GetOption(BoolOpt::AlwaysRun))
        running = true;
    PlayerMobile* player = Player();
    if (player != nullptr && !player->IsDeadBody() && player->m_stamina <= 1)
        running = false;
    return running;
}

// Fills the next entry; the caller checked the room.
WalkEntry& FillEntry(int32_t d, int32_t newZ, bool running)
{
    PlayerMobile* player = Player();
    WalkEntry& e = g.queue[g.count];
    e = WalkEntry{};
    e.sequence = g.sequence;
    e.running = running ? 1 : 0;
    // The facing the player will have when this entry is played: that of the last queued entry, or
    // the player's own if the queue is empty. It must be read before count grows, and it is what
    // makes the entry a turn or a move.
    e.previous = g.count > 0 ? g.queue[g.count - 1].direction : static_cast<uint8_t>(player->m_direction & 7);
    e.requestTime = platform::GetTickCount();
    e.newZ = static_cast<int8_t>(newZ);
    e.direction = static_cast<uint8_t>(d);
    // From altitude 20, a move to 9 falls 11 and is a drop, while a move to 10 is not. A turn is
    // never one.
    e.drop = e.IsMove() && player->m_z - newZ >= kDropHeight ? 1 : 0;
    ++g.count;
    return e;
}

// Finishes the server's half of an entry. Answers are expected in order, so among the entries
// already played only the oldest, at index 0, may be acknowledged.
void AcknowledgeAt(int32_t i)
{
    WalkEntry& e = g.queue[i];
    uint32_t elapsed = platform::GetTickCount() - e.requestTime;
    // A running mean that gives the newest sample half the weight: 100 followed by a sample of 300
    // becomes 200. The unsigned difference stays right when the tick counter wraps, and samples of
    // a minute or more are left out.
    if (elapsed < 60000)
        g.roundTrip = static_cast<int32_t>((static_cast<uint32_t>(g.roundTrip) + elapsed) >> 1);
    // Only here does the view's map position follow the step; the player's own coordinates change
    // in WalkTick. The two can differ while steps are pending.
    if (e.IsMove())
        MoveView(kWalkDx[e.direction], kWalkDy[e.direction], e.newZ);
    // Not played yet: the entry must stay, since WalkTick still needs it for the animation.
    if (i >= g.animated) {
        e.acknowledged = 1;
        return;
    }
    // Already played, so nothing more is needed from it. The index of the next entry to play drops
    // by one because the queue has shifted.
    if (i == 0) {
        RemoveEntry(0);
        --g.animated;
        return;
    }
    Resync();
}

// Called for key and mouse steps only; steps asked for through WalkTowards leave the following
// state as it is.
void StopFollowingForWalk()
{
    PlayerMobile* player = Player();
    if (player == nullptr || !player->m_following)
        return;
    player->m_following = 0;
    player->m_followSerial = 0;
    player->AddOverheadText("Stopped following.", 0, 3, 0, 0);
}

// ForEachSurface skips land with these graphics, so such a tile neither carries nor blocks a
// mover.
bool IsSurfaceIgnoredLand(int32_t graphic)
{
    return graphic == 2 || (graphic >= 430 && graphic <= 437) || graphic == 475;
}

// Graphics a ghost walks through.
bool IsGhostPassable(int32_t graphic)
{
    return graphic == 1682 || graphic == 1781 || graphic == 1782 || graphic == 2118 || graphic == 2163;
}

// The pair holds the walking count first and the running count second. Graphics above 999 use the
// counts of graphic 50.
int32_t WalkingFrames(const Mobile* player, bool running)
{
    AnimStep step = GetAnimInfo(player->m_graphic > 999 ? 50 : player->m_graphic);
    return running ? step.second : step.first;
}

// Centres the view on the player. A cell step changes the screen position by 22 pixels on each
// axis, and one unit of altitude lifts it by 4; the slide within the step is added on top.
void PlacePlayerView(PlayerMobile* player)
{
    int32_t x = (player->m_x - player->m_y + GetSceneFacetWidth()) * 22 + WalkViewStepX - GetGameAreaHalfWidth();
    int32_t y = (player->m_x + player->m_y) * 22 + WalkViewStepY - player->m_drawZ * 4 - GetGameAreaHalfHeight();
    int32_t dx = x - ViewOffset.x, dy = y - ViewOffset.y;
    if (dx == 0 && dy == 0)
        return;
    ViewOffset.x = x;
    ViewOffset.y = y;
    // A small shift scrolls the picture, and missiles and weather must be shifted by the same
    // amount to stay over the same ground. A larger jump leaves too little to reuse, so the whole
    // view is redrawn.
    if (std::abs(dx) < GetGameAreaWidth() && std::abs(dy) < GetGameAreaHeight() / 2) {
        ScrollViewAndInvalidate(-dx, -dy);
        ShiftMissileGumps(-dx, -dy);
        ShiftWeatherParticles(-dx, -dy);
    } else {
        InvalidateWholeView();
    }
    worldobservers::ViewScrolled();
}

} // namespace

// --- Requests -----------------------------------------------------------------------------

bool IsWalkBlocked() { return g.blocked; }

void CloseBankWindow()
{
    PlayerMobile* player = Player();
    if (player == nullptr)
        return;
    if (Item* box = player->GetLayerItem(kBankLayer); box != nullptr && box->IsContainer())
        DeleteContainerGump(static_cast<ContainerItem*>(box));
}
// Entries that have been played and only lack an acknowledgement do not count as busy.
bool IsWalkQueueBusy() { return g.animated < g.count; }
int32_t GetWalkQueueCount() { return g.count; }
int32_t GetUnacknowledgedWalkRequests() { return g.awaiting; }
int32_t GetLastWalkRequestSeconds() { return g.lastRequestSeconds; }
void SetServerFollowing(bool following) { g.serverFollow = following; }

// Finds where the player will stand once the queue is done, so that the next step is tested from
// there and not from the cell now drawn.
void GetWalkQueueEnd(int32_t& x, int32_t& y, int32_t& z)
{
    x = MapCenterX, y = MapCenterY, z = MapCenterZ;
    for (int32_t i = 0; i < g.count; ++i) {
        const WalkEntry& e = g.queue[i];
        // An acknowledged move has already gone through MoveView and is part of the map centre;
        // adding it again would count it twice. Turns change no cell.
        if (!e.IsMove() || e.acknowledged)
            continue;
        x += kWalkDx[e.direction];
        y += kWalkDy[e.direction];
        z = e.newZ;
    }
}

// Decides what a request for direction d comes to and may change d. It returns true for a move
// that has room or for a turn, and false when the player already faces d and cannot go there. The
// queue's end, not the player's present cell, is the starting point.
bool ResolveStep(int32_t& d, int32_t& newZ, int32_t resolve)
{
    PlayerMobile* player = Player();
    if (player == nullptr)
        return false;
    d &= 7;
    int32_t facing = g.count > 0 ? g.queue[g.count - 1].direction : (player->m_direction & 7);
    int32_t x, y, z;
    GetWalkQueueEnd(x, y, z);
    newZ = z;
    // Without resolving, no ground is tested: the call succeeds only as a turn, and newZ stays at
    // the altitude of the queue's end.
    if (!resolve)
        return d != facing;
    auto target = [&](int32_t direction, int32_t& tx, int32_t& ty) {
        tx = x + kWalkDx[direction];
        ty = y + kWalkDy[direction];
        if (MapCenterX < WrapWidth && WrapWidth > 0 && WrapHeight > 0) {
            // The second addition and remainder bring negative values into range: with a width of
            // 100, -1 becomes 99.
            tx = (tx % WrapWidth + WrapWidth) % WrapWidth;
            ty = (ty % WrapHeight + WrapHeight) % WrapHeight;
        }
    };
    auto test = [&](int32_t direction, int32_t& altitude) {
        int32_t tx, ty;
        target(direction, tx, ty);
        return CanStepTo(tx, ty, z, direction, altitude);
    };
    // Even directions need only their own cell to be open. If it is closed, the player can still
    // turn towards it.
    if ((d & 1) == 0) {
        int32_t altitude = z;
        if (test(d, altitude)) {
            newZ = altitude;
            return true;
        }
        return d != facing;
    }
    // An odd direction is a diagonal and needs three open cells: its own and both neighbours.
    // Otherwise the step slides along the obstacle into an open neighbour. For d = 1 with cell 1
    // closed and 0 and 2 open, the result is 2, as the right one is tried last and replaces the
    // left.
    int32_t diagonalZ = z, leftZ = z, rightZ = z;
    bool blocked = !test(d, diagonalZ);
    int32_t chosen = -1, chosenZ = z;
    int32_t left = (d - 1) & 7, right = (d + 1) & 7;
    if (test(left, leftZ)) {
        chosen = left;
        chosenZ = leftZ;
    } else {
        blocked = true;
    }
    if (test(right, rightZ)) {
        if (!blocked) {
            newZ = diagonalZ;
            return true;
        }
        chosen = right;
        chosenZ = rightZ;
    }
    if (chosen < 0)
        return d != facing;
    d = chosen;
    newZ = chosenZ;
    return true;
}

void SetWalkPointer(const WalkPointer* pointer) { g_walkPointer = pointer; }

int32_t WalkRequest(int32_t direction, int32_t run, int32_t resolve)
{
    // Noted before the checks, so a refused request also counts as the latest one.
    g.lastRequestSeconds = GetClockSeconds();
    PlayerMobile* player = Player();
    if (player == nullptr || g.blocked || g.count >= kWalkQueueCapacity || !HaveConnection())
        return 0;
    // Directions arrive here counted from 1: 1 becomes 0 and 8 becomes 7.
    int32_t d = (direction - 1) & 7, newZ = 0;
    if (!ResolveStep(d, newZ, resolve))
        return 0;
    WalkEntry& e = FillEntry(d, newZ, DecideRunning(run));
    uint8_t wire = static_cast<uint8_t>(e.direction | (e.running ? 0x80 : 0));
    // Each request uses up one walk key, or sends 0 when none is left. The sequence number sent is
    // the one HandleWalkAck later looks for.
    SendPacket(BuildWalkRequest(wire, e.sequence, player->TakeWalkKey()));
    ++g.awaiting;
    AdvanceSequence();
    CloseContainersOutOfReach(true);
    return 1;
}

void PlayerWalkCommand(int32_t direction, int32_t keyFlags)
{
    StopFollowingForWalk();
    bool repeat = (static_cast<uint32_t>(keyFlags) & 0x40000000u) != 0;
    // Repeats of a held key are dropped while a step is still to be played, or they would fill the
    // queue and the player would walk on after the key is released. A fresh press may still queue
    // ahead.
    if (repeat && (g.blocked || IsWalkQueueBusy()))
        return;
    bool run = (platform::CurrentEventModifiers() & platform::kModifierControl) != 0;
    WalkRequest(WalkRequestDirection(direction), run ? 1 : 0, 1);
}

void MouseWalkCommand(int32_t direction, int32_t run)
{
    StopFollowingForWalk();
    // Stricter than the keys: no mouse step is queued ahead of one still to be played.
    if (g.blocked || IsWalkQueueBusy())
        return;
    WalkRequest(WalkRequestDirection(direction), run, 1);
}

int32_t WalkTowards(int32_t value, int32_t run, int32_t resolve)
{
    if (g.blocked)
        return 0;
    return WalkRequest(WalkRequestDirection(value - 1), run, resolve);
}

void HandleWalkAck(uint8_t sequence)
{
    // An answer may arrive after the count was cleared, so it is kept from going below zero.
    if (g.awaiting > 0)
        --g.awaiting;
    for (int32_t i = 0; i < g.count; ++i)
        if (g.queue[i].sequence == sequence) {
            AcknowledgeAt(i);
            return;
        }
    // No entry has this number, so the queue and the server no longer agree.
    Resync();
}

void ServerForcedStep(int32_t direction)
{
    g.lastRequestSeconds = GetClockSeconds();
    if (g.blocked)
        return;
    if (g.count >= kWalkQueueCapacity)
        Resync();
    PlayerMobile* player = Player();
    if (player == nullptr || !HaveConnection())
        return;
    int32_t d = direction & 7, newZ = 0;
    // The result is ignored because the server has already decided. The call is made for the
    // direction and altitude it fills in.
    ResolveStep(d, newZ, 1);
    WalkEntry& e = FillEntry(d, newZ, DecideRunning(-1));
    uint8_t sequence = e.sequence;
    AdvanceSequence();
    // The server already moved the player: the step is as good as acknowledged.
    ++g.awaiting;
    HandleWalkAck(sequence);
}

// Starts afresh from a known position: the queue is emptied, numbering returns to 0 and walking is
// allowed again. The player leaves the cell grid before the coordinates change, since the cell is
// found from them.
void ResyncPlayerPosition(int32_t serial, int32_t x, int32_t y, int32_t z)
{
    g.awaiting = 0;
    g.frame = 0;
    g.sequence = 0;
    g.count = 0;
    g.animated = 0;
    g.blocked = false;
    // The server's position answers any resync request; a later mismatch may ask again.
    g.resyncPending = false;
    g.falling = false;
    WalkViewStepX = WalkViewStepY = 0;
    PlayerMobile* player = Player();
    if (player == nullptr)
        return;
    bool placed = player->m_placed != 0;
    if (placed)
        player->RemoveFromCellGrid();
    // A serial of -1 means the arguments carry no position: the player is put at the map centre
    // and keeps the present altitude.
    if (serial == -1) {
        player->m_x = static_cast<int16_t>(MapCenterX);
        player->m_y = static_cast<int16_t>(MapCenterY);
    } else {
        SetMapPosition(x, y, z, CurrentMapIndex);
        player->m_x = static_cast<int16_t>(x);
        player->m_y = static_cast<int16_t>(y);
        player->m_z = static_cast<int16_t>(z);
    }
    // The drawn altitude is set at once, so no slide from the old place is shown.
    player->m_drawZ = player->m_z;
    if (player->m_removed == 0)
        player->PlaceInCellGrid();
    UpdateCeilingZ();
}

void ResetWalkQueue()
{
    g.count = 0;
    g.animated = 0;
    g.sequence = 0;
    g.frame = 0;
    g.running = 0;
    g.blocked = false;
    // A resync asked of a connection that is gone would never be answered, and would keep every
    // later one from being asked.
    g.resyncPending = false;
    g.serverFollow = false;
    g.awaiting = 0;
    g.falling = false;
    g.pathfindCountdown = 0;
    WalkViewStepX = WalkViewStepY = 0;
}

void PathfindTo(int32_t x, int32_t y, int32_t z)
{
    // Lets one call in twenty through. The first call after a reset takes the countdown to -1 and
    // runs; the next nineteen count 19 down to 1 and return.
    if (--g.pathfindCountdown > 0)
        return;
    g.pathfindCountdown = 20;
    PlayerMobile* player = Player();
    if (player == nullptr)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d", x, y, z);
    player->AddOverheadText(text, 0, 3, 0, 0);
    if (FollowPathTo(x, y, z, 500)) {
        std::snprintf(text, sizeof text, "Pathfinding to %d, %d, %d.", x, y, z);
        player->AddOverheadText(text, 0, 3, 0, 0);
    }
}

// --- The tick -----------------------------------------------------------------------------

void WalkTick()
{
    PlayerMobile* player = Player();
    if (player == nullptr || player->m_removed || DeathFadeCounter != 0)
        return;
    bool waiting = g.animated < g.count;
    // Worked out anew each tick from the entry about to be played. The player's altitude changes
    // only when the step ends, so the start of the fall stays the same throughout.
    g.falling = waiting && g.queue[g.animated].drop;
    if (g.falling) {
        g.fallStart = player->m_z;
        g.fallEnd = g.queue[g.animated].newZ;
    }
    bool taken = false;
    // Standing depends on the whole queue, so a player whose steps are all played but not all
    // acknowledged is not yet standing. Either change takes the player out of the grid, which
    // makes the end of this tick place them again.
    if (g.count > 0 && player->m_standing) {
        player->m_standing = 0;
        if (player->m_placed) {
            player->RemoveFromCellGrid();
            taken = true;
        }
    } else if (g.count == 0 && !player->m_standing) {
        player->m_standing = 1;
        player->m_walkFrame = 3;
        if (player->m_placed) {
            player->RemoveFromCellGrid();
            taken = true;
        }
    }
    int32_t oldX = player->m_x, oldY = player->m_y, oldZ = player->m_z;
    if (waiting && (!g.serverFollow || g.queue[g.animated].acknowledged)) {
        WalkEntry& e = g.queue[g.animated];
        player->StopServerAnimation();
        if (player->m_placed) {
            player->RemoveFromCellGrid();
            taken = true;
        }
        player->m_lastActivity = static_cast<int32_t>(GetClockMs());
        ++player->m_walkFrame;
        ++g.frame;
        Item* mount = player->GetLayerItem(kMountLayer);
        // The length follows g.running, which changes only when an entry finishes, so the first
        // step after a change of pace still has the old length. A mount halves it. A fall adds two
        // frames for each full 11 units: one of 25 adds 25 / 11 * 2 = 4.
        if (mount != nullptr || player->m_riding)
            g.frames = WalkingFrames(player, g.running) / 2;
        else if (g.falling)
            g.frames = WalkingFrames(player, false) + (g.fallStart - g.fallEnd) / 11 * 2;
        else
            g.frames = WalkingFrames(player, g.running);
        // A mounted step of one frame would halve to none.
        g.frames = std::max(g.frames, 1);
        // A turn ends on its first frame; a move ends when its frames are used up. Only then do
        // facing and coordinates change.
        if (g.frame >= g.frames || !e.IsMove()) {
            if (g.falling && g.fallStart - g.fallEnd > kHurtHeight && !player->IsDeadBody()) {
                player->AddOverheadText("ouch!", 0, 3, 0, 0);
                int32_t r = RandomNext() % 5;
                PlaySoundIfEnabled(((player->m_graphic & 1) == 0 ? 340 : 331) + r, 0, 0);
            }
            g.frame = 0;
            g.running = e.running;
            player->m_running = e.running;
            // Replaces the three facing bits and keeps the others.
            player->m_direction = static_cast<uint8_t>((player->m_direction & ~7) | e.direction);
            if (e.IsMove()) {
                player->m_x = static_cast<int16_t>(player->m_x + kWalkDx[e.direction]);
                player->m_y = static_cast<int16_t>(player->m_y + kWalkDy[e.direction]);
                player->m_z = e.newZ;
                worldobservers::PlayerStepped();
            }
            // With the answer already in, the entry is done, and removing it brings the next one
            // to the same index. Otherwise it stays and the index moves past it. After the removal
            // e names another entry and must not be read.
            if (e.acknowledged) {
                RemoveEntry(g.animated);
                CloseContainersOutOfReach(false);
            } else {
                ++g.animated;
            }
            // Cleared before StepDrawZ runs below, which would otherwise draw the landed player as
            // still falling.
            g.falling = false;
        }
    }
    // Only a player taken out of the grid above is put back, so one who was not placed stays out.
    if (!taken)
        return;
    int32_t facing = player->m_direction & 7;
    int32_t n = std::max(g.frames, 1), f = g.frame;
    static constexpr int32_t kOffsetX[8] = {22, 44, 22, 0, -22, -44, -22, 0};
    static constexpr int32_t kOffsetY[8] = {-22, 0, 22, 44, 22, 0, -22, -44};
    // A move begins with the player already facing its way, so the facing gives the direction of
    // the slide. Facing 2 at frame 3 of 6 gives 22 * 3 / 6 = 11 on both axes; at frame 0 both are
    // zero.
    WalkViewStepX = kOffsetX[facing] * f / n;
    WalkViewStepY = kOffsetY[facing] * f / n;
    player->StepDrawZ();
    PlacePlayerView(player);
    player->PlaceInCellGrid();
    if (player->m_x != oldX || player->m_y != oldY || player->m_z != oldZ)
        UpdateCeilingZ();
}

// Gathers the state of the step for StepAltitude, which works out the drawn altitude. Only m_drawZ
// changes; m_z stays at the old altitude until the step ends.
int32_t PlayerMobile::StepDrawZ()
{
    StepPhase step;
    step.x = m_x, step.y = m_y, step.z = m_z, step.direction = m_direction & 7, step.phase = g.frame;
    // From frame 3 on, the step is described from the cell ahead looking back: its position and
    // altitude, the direction turned by four, and the phase counted from that side. At frame 3 the
    // phase is 4 - 3 = 1.
    if (g.frame > 2 && g.animated < g.count) {
        const WalkEntry& e = g.queue[g.animated];
        step.x = m_x + kWalkDx[e.direction];
        step.y = m_y + kWalkDy[e.direction];
        step.z = e.newZ;
        step.direction = (step.direction + 4) & 7;
        step.phase = 4 - g.frame;
    }
    step.falling = g.falling;
    step.fallStart = g.fallStart;
    step.fallEnd = g.fallEnd;
    step.framesDone = g.frame;
    step.frames = std::max(g.frames, 1);
    m_drawZ = StepAltitude(step);
    return m_drawZ;
}

// --- Walk keys ----------------------------------------------------------------------------

uint32_t PlayerMobile::TakeWalkKey()
{
    // Zero marks an empty slot, so a taken key is cleared and cannot be sent twice.
    for (uint32_t& key : m_walkKeys)
        if (key != 0) {
            uint32_t taken = key;
            key = 0;
            return taken;
        }
    return 0;
}

void PlayerMobile::AddTrackedSerial(uint32_t key)
{
    // Fills the first empty slot of the keys that TakeWalkKey uses up. When no slot is empty, the
    // key is dropped.
    for (uint32_t& slot : m_walkKeys)
        if (slot == 0) {
            slot = key;
            return;
        }
}

void PlayerMobile::SetTrackedSerial(uint32_t key, int32_t index)
{
    // An index outside 0 to 4 is ignored. A key of 0 empties the slot.
    if (index >= 0 && index < 5)
        m_walkKeys[index] = key;
}

// --- The step test ------------------------------------------------------------------------
//
// The pathfinder asks the step test sixteen times per expanded node, so it reads the player once
// per test, walks each cell's list once, keeps its records in an uninitialised stack buffer and
// sorts the few of them by insertion: no allocation, no clearing of the 255-record capacity.

namespace {

// Gives 1 for a dead or ghost player, 3 on the swimming mount and 0 otherwise; death is tested
// first and wins over the mount. Mode 2 is never chosen here and reaches the surface code only as
// an argument of CollectSurfaces or GetStandingAltitude.
int32_t MoveModeOf(const PlayerMobile* player)
{
    if (player == nullptr)
        return 0;
    if (player->IsDeadBody() || player->m_graphic == kGhostBody)
        return 1;
    if (Item* mount = player->GetLayerItem(kMountLayer); mount != nullptr && mount->m_graphic == kSwimMountGraphic)
        return 3;
    return 0;
}

// Whether other mobiles stand in the way at all: only in normal mode on the first facet, for a
// player the server does not let pass, and whose stamina is not full (with full stamina the
// player pushes through).
bool MobilesBlockFor(const PlayerMobile* player, int32_t mode)
{
    return player != nullptr && mode == 0 && CurrentFacet == 0 && (player->m_serverFlags & 0x10) == 0 &&
           player->m_stamina != player->m_maxStamina;
}

// One surface as the step test keeps it; no member initialisers, so a buffer of them costs
// nothing until written.
struct Surface {
    int16_t low;
    int16_t height;
    int16_t top;
    uint16_t kind;
};

// Calls visit(kind, low, top, height, object, isLand) for the first kMaxCellSurfaces surfaces of
// the things at (x, y), in the order of the cell's list; returns their count.
template <typename Visit>
int32_t ForEachSurface(int32_t x, int32_t y, int32_t mode, bool mobilesBlock, Visit&& visit)
{
    int32_t count = 0;
    for (const WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext) {
        // The grid's entry first, read as data: the search asks this of every cell's land sixteen
        // times a node, and each call on an object has its type checked in the sanitized builds.
        const CellEntry* entry = o;
        // A cell's list may hold things from other coordinates, so each one's position is
        // compared.
        if (entry->m_x != x || entry->m_y != y)
            continue;
        if (entry->m_land) {
            // Land is neither a missile nor a slice, and a flat tile's low and top are its altitude.
            auto* land = static_cast<const LandTile*>(o);
            if (IsSurfaceIgnoredLand(land->m_landGraphic))
                continue;
            uint32_t flags = GetLandTiledata(land->m_landGraphic).flags;
            uint16_t kind;
            // The kinds written as 1, 6 and 7 are masks of the same kSurface bits that StepOnto
            // tests, so those constants and these numbers must change together.
            if (mode == 2)
                kind = 6;
            else if (mode == 3)
                kind = (flags & kTileWet) ? 7 : 1;
            else
                kind = (flags & kTileImpassable) ? 1 : 7;
            int32_t low = entry->m_z, top = entry->m_z;
            if (entry->m_stretchedLand) {
                low = o->GetLowZ();
                top = o->GetTopZ();
            }
            visit(kind, low, top, top - low, o, true);
        } else if (o->IsMissile() || o->IsSpriteSlice()) {
            continue;
        } else if (o->IsMobile()) {
            if (!mobilesBlock || o->IsPlayer())
                continue;
            auto* mobile = static_cast<const Mobile*>(o);
            if (mobile->IsDeadBody() || (mobile->m_serverFlags & 0x10) != 0)
                continue;
            // A mobile blocks 16 units above its feet and has no standing bit, so nobody can step
            // onto it.
            visit(kSurfaceBlocks, o->m_z, o->m_z + 16, 16, o, false);
        } else {
            if (!o->IsStaticBased())
                continue;
            auto* object = static_cast<const StaticObject*>(o);
            uint32_t flags = object->GetTileFlags();
            uint16_t kind = 0;
            if (mode == 2) {
                kind = 6;
            } else if (mode == 3) {
                if (!(flags & kTileWet))
                    continue;
                kind = 6;
            } else {
                // Something both impassable and a surface only blocks: the bits for standing and
                // stepping up are given only to what is not impassable.
                if (flags & (kTileImpassable | kTileSurface))
                    kind = kSurfaceBlocks;
                if (!(flags & kTileImpassable)) {
                    if (flags & kTileSurface)
                        kind |= kSurfaceStand;
                    if (flags & kTileHalfHeight)
                        kind |= kSurfaceStepUp;
                }
                if (mode == 1) {
                    // For an item the list of graphics does not count: it lets a ghost through
                    // only if it is movable or has the flag. Other objects may pass by either the
                    // graphic or the flag.
                    bool passable = IsGhostPassable(object->m_graphic) || (flags & 0x20000000) != 0;
                    if (object->IsItem())
                        passable = object->IsMovable() || (flags & 0x20000000) != 0;
                    if (passable)
                        kind &= ~kSurfaceBlocks;
                }
            }
            if (object->IsItem() &&
                ((object->m_graphic >= 14662 && object->m_graphic <= 14692) || object->m_graphic == 130))
                kind &= ~kSurfaceBlocks;
            if (kind == 0)
                continue;
            visit(kind, object->m_z, object->GetTopZ(), object->GetHeight(), o, false);
        }
        // The limit keeps callers inside their buffers of kMaxCellSurfaces. Things skipped above
        // are not counted.
        if (++count == kMaxCellSurfaces)
            break;
    }
    return count;
}

// A surface of the cell a mover stands in, with its land tile (null for other things): the
// standing altitude of a land surface depends on the direction of the step.
struct FromSurface {
    const WorldObject* land;
    int16_t low;
    int16_t height;
    int16_t top;
    uint16_t kind;
};

// GetStandingAltitude's fold over one surface; the max and min steps depend on the list's order,
// so surfaces come in the order of the cell's list.
inline void FoldStanding(const FromSurface& r, int32_t z, int32_t d, int32_t& standing, int32_t& reach)
{
    // Land no higher than the feet counts with its edge on the side of the step, so a slope can be
    // left at a different altitude in each direction.
    if (r.land != nullptr) {
        if (r.top <= z) {
            // A flat tile's edges are at its altitude.
            const CellEntry* entry = r.land;
            int32_t edge = entry->m_stretchedLand ? r.land->GetEdgeZ(d) : entry->m_z;
            standing = std::max(standing, edge);
            reach = std::max(reach, edge);
        }
        return;
    }
    if ((r.kind & kSurfaceBlocks) && r.top <= z)
        standing = std::max<int32_t>(standing, r.top);
    // Standing on a step lets the mover reach its full height and counts them as standing at its
    // base. With low 0, height 10, top 5 and feet at 5, reach becomes 10 and standing 0.
    if ((r.kind & kSurfaceStepUp) && r.top == z) {
        reach = std::max<int32_t>(reach, r.low + r.height);
        standing = std::min<int32_t>(standing, r.low);
    }
}

FromSurface MakeFromSurface(uint16_t kind, int32_t low, int32_t top, int32_t height, const WorldObject* o, bool isLand)
{
    return {isLand ? o : nullptr, static_cast<int16_t>(low), static_cast<int16_t>(height), static_cast<int16_t>(top),
            kind};
}

void StandingAltitudeFor(int32_t x, int32_t y, int32_t z, int32_t d, int32_t mode, bool mobilesBlock,
                         int32_t& standing, int32_t& reach)
{
    d &= 7;
    // (x, y) is the target cell, so the cell the mover leaves lies one step the opposite way.
    const int32_t back = (d + 4) & 7;
    int32_t s = -128, r = z;
    ForEachSurface(x + kWalkDx[back], y + kWalkDy[back], mode, mobilesBlock,
                   [&](uint16_t kind, int32_t low, int32_t top, int32_t height, const WorldObject* o, bool isLand) {
                       FoldStanding(MakeFromSurface(kind, low, top, height, o, isLand), z, d, s, r);
                   });
    // If nothing there counts, standing stays at -128. The reach is at least the feet, plus 2
    // units that can be climbed from any ground: feet at 0 on flat land reach 2.
    standing = s;
    reach = r + 2;
}

// The second half of the step test: where in the target cell (x, y) a mover whose feet are at z,
// standing at `standing` and reaching `reach`, finds room to stand, nearest to its feet.
bool StepOnto(int32_t x, int32_t y, int32_t z, int32_t standing, int32_t reach, int32_t mode, bool mobilesBlock,
              int32_t& newZ)
{
    // Altitudes are compared with the feet or the standing altitude, whichever is higher.
    const int32_t c = std::max(z, standing);
    // The surfaces by (low, height), equal keys in the list's order; a sentinel blocker at 128
    // closes the room above the highest.
    Surface records[kMaxCellSurfaces + 1];
    int32_t count = 0;
    ForEachSurface(x, y, mode, mobilesBlock,
                   [&](uint16_t kind, int32_t low, int32_t top, int32_t height, const WorldObject*, bool) {
                       const Surface s{static_cast<int16_t>(low), static_cast<int16_t>(height),
                                       static_cast<int16_t>(top), kind};
                       // Insertion moves only strictly greater records, so equal ones keep the
                       // list's order.
                       int32_t i = count++;
                       while (i > 0 && (records[i - 1].low > s.low ||
                                        (records[i - 1].low == s.low && records[i - 1].height > s.height))) {
                           records[i] = records[i - 1];
                           --i;
                       }
                       records[i] = s;
                   });
    records[count++] = {128, 128, 128, kSurfaceBlocks};

    // floor starts at the mover's standing altitude, so an opening is measured from there, while
    // lowest rises only with the blockers passed. That lets a mover step down below the standing
    // altitude.
    int32_t floor = standing, lowest = -128, best = 1000000, result = -128;
    for (int32_t i = 0; i < count; ++i) {
        const Surface& blocker = records[i];
        if (!(blocker.kind & kSurfaceBlocks))
            continue;
        // Each blocker is taken as a ceiling over the surfaces sorted before it. With standing 0,
        // reach 2, ground at 0 and a bridge that blocks at 20, the gap of 20 is enough and the
        // ground is chosen. A bridge at 15 would leave no room there.
        if (blocker.low - floor >= kHeadRoom) {
            for (int32_t j = 0; j < i; ++j) {
                const Surface& s = records[j];
                if (!(s.kind & (kSurfaceStand | kSurfaceStepUp)))
                    continue;
                const int32_t t = s.top;
                // A surface below the top of a blocker already passed is buried, and one within 16
                // of the ceiling leaves no head room.
                if (t < lowest || blocker.low - t < kHeadRoom)
                    continue;
                // A plain surface must have its top within reach; a step only needs its base
                // there, so its top may be higher.
                const bool can =
                    ((s.kind & kSurfaceStand) && t <= reach) || ((s.kind & kSurfaceStepUp) && s.low <= reach);
                if (!can)
                    continue;
                const int32_t distance = std::abs(t - c);
                // The strict comparison leaves a tie with the surface that was found first.
                if (distance < best) {
                    best = distance;
                    result = t;
                }
            }
        }
        floor = std::max<int32_t>(floor, blocker.top);
        lowest = std::max<int32_t>(lowest, blocker.top);
    }
    // -128 means that no place was found; newZ is then left untouched.
    if (result == -128)
        return false;
    newZ = result;
    return true;
}

} // namespace

int32_t GetPlayerMoveMode() { return MoveModeOf(Player()); }

// The caller's array must have room for kMaxCellSurfaces records. They come in the order of the
// cell's list, not sorted.
int32_t CollectSurfaces(int32_t x, int32_t y, int32_t mode, SurfaceRecord* out)
{
    const bool mobilesBlock = MobilesBlockFor(Player(), mode);
    int32_t count = 0;
    ForEachSurface(x, y, mode, mobilesBlock,
                   [&](uint16_t kind, int32_t low, int32_t top, int32_t height, const WorldObject* o, bool) {
                       out[count++] = {kind, static_cast<int16_t>(low), static_cast<int16_t>(top),
                                       static_cast<int16_t>(height), o};
                   });
    return count;
}

void GetStandingAltitude(int32_t x, int32_t y, int32_t z, int32_t d, int32_t mode, int32_t& standing, int32_t& reach)
{
    StandingAltitudeFor(x, y, z, d, mode, MobilesBlockFor(Player(), mode), standing, reach);
}

// Tests one step into (x, y) from the cell behind it in direction d. Diagonal neighbours are not
// looked at here; ResolveStep does that. newZ is written only on success.
bool CanStepTo(int32_t x, int32_t y, int32_t z, int32_t d, int32_t& newZ)
{
    if (IsPlayerInDesignHouse()) {
        newZ = z;
        return true;
    }
    const PlayerMobile* player = Player();
    const int32_t mode = MoveModeOf(player);
    const bool mobilesBlock = MobilesBlockFor(player, mode);
    int32_t standing = 0, reach = 0;
    StandingAltitudeFor(x, y, z, d, mode, mobilesBlock, standing, reach);
    return StepOnto(x, y, z, standing, reach, mode, mobilesBlock, newZ);
}

// Tests all eight directions from one place and returns a mask with bit d set for each open one.
// The origin's surfaces are read once and folded again for each direction, instead of being read
// eight times. An entry of newZ has meaning only if its bit is set.
uint32_t StepsFromPlace(int32_t x, int32_t y, int32_t z, int32_t newZ[8])
{
    if (IsPlayerInDesignHouse()) {
        for (int32_t d = 0; d < 8; ++d)
            newZ[d] = z;
        return 0xFF;
    }
    const PlayerMobile* player = Player();
    const int32_t mode = MoveModeOf(player);
    const bool mobilesBlock = MobilesBlockFor(player, mode);
    FromSurface from[kMaxCellSurfaces];
    int32_t fromCount = 0;
    ForEachSurface(x, y, mode, mobilesBlock,
                   [&](uint16_t kind, int32_t low, int32_t top, int32_t height, const WorldObject* o, bool isLand) {
                       from[fromCount++] = MakeFromSurface(kind, low, top, height, o, isLand);
                   });
    auto step = [&](int32_t d, int32_t& altitude) {
        int32_t standing = -128, reach = z;
        for (int32_t i = 0; i < fromCount; ++i)
            FoldStanding(from[i], z, d, standing, reach);
        // The 2 added to the reach matches StandingAltitudeFor; both must change together, or the
        // pathfinder and the walk would disagree.
        return StepOnto(x + kWalkDx[d], y + kWalkDy[d], z, standing, reach + 2, mode, mobilesBlock, altitude);
    };
    uint32_t open = 0;
    // Even directions go first, because the diagonals below depend on their bits.
    for (int32_t d = 0; d < 8; d += 2)
        if (step(d, newZ[d]))
            open |= 1u << d;
    for (int32_t d = 1; d < 8; d += 2) {
        const int32_t left = (d - 1) & 7, right = (d + 1) & 7;
        int32_t altitude = z;
        // A diagonal is open only between two open neighbours: 7 needs 6 and 0. Checking the bits
        // first saves a surface walk when either is closed.
        if ((open >> left & 1) && (open >> right & 1) && step(d, altitude)) {
            open |= 1u << d;
            newZ[d] = newZ[right];
        }
    }
    return open;
}

namespace {
bool g_fastMovement = false;
} // namespace

void SetFastMovement(bool fast) { g_fastMovement = fast; }
bool IsFastMovement() { return g_fastMovement; }
