// Walking the player: the step queue, the step test and the per-tick step animation.
//
// The player walks by asking the server for one step at a time (0x02 with a direction and a
// sequence number) while the client already animates it. At most four requests wait in the
// queue; the server confirms each by its sequence number (0x22) or rejects a step and sends the
// true position (0x21), after which the client re-synchronises. The view centre moves when a
// step is acknowledged; the player and the view's pixel position move when the tick has
// animated it. A step leaves the queue once it is both animated and acknowledged.
//
// Before asking, the client decides on its own whether a step is possible and at which altitude
// the player would stand (CanStepTo), from the land, statics, items and mobiles of the cell.
// Directions 0..7 start at the map's north (dx 0, dy -1) and turn clockwise; WalkRequest takes
// them as 1..8 (WalkRequestDirection makes that one conversion). Main thread only.
#pragma once

#include <cstdint>

// The step table: the cell offsets of directions 0..7.
inline constexpr int32_t kWalkDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int32_t kWalkDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
inline constexpr int32_t kWalkQueueCapacity = 4;
// The one place where a direction 0..7 becomes WalkRequest's 1..8.
inline constexpr int32_t WalkRequestDirection(int32_t direction) { return (direction & 7) + 1; }

// Once per game tick: animates the queued steps, scrolls the view along, falls.
void WalkTick();
// A walk key (arrow keys): stops following, then one step in direction 0..7; keyFlags are the
// key message's flags (bit 0x40000000: a repeat, which waits until every queued step is drawn).
// Runs while Control is held.
void PlayerWalkCommand(int32_t direction, int32_t keyFlags);
// The world view's walk toward the cursor: stops following, then one step when the queue is
// drained and walking is not blocked.
void MouseWalkCommand(int32_t direction, int32_t run);
// The macro's step: one request in direction (value - 1) & 7 unless walking is blocked.
int32_t WalkTowards(int32_t value, int32_t run, int32_t resolve);
// Empties the step queue (facet switch, logout, connection switch).
void ResetWalkQueue();
// Where the walk learns whether the cursor stands near the game area's centre: a step decided
// from the cursor walks there and runs farther out. The ui gives its cursor at start-up; without
// one the cursor counts as far out.
class WalkPointer {
public:
    virtual ~WalkPointer() = default;
    virtual bool IsNearCenter() const = 0;
};
void SetWalkPointer(const WalkPointer* pointer);
// One step request in direction k (1..8 for step direction k - 1); run 1, 0, or -1 to decide from
// the cursor. resolve 0 only turns. Non-zero when a request went out.
int32_t WalkRequest(int32_t direction, int32_t run, int32_t resolve);
// Walk requests the server has not acknowledged yet.
int32_t GetUnacknowledgedWalkRequests();
// The seconds clock of the last walk request.
int32_t GetLastWalkRequestSeconds();
// The server accepted the step of that sequence number (0x22).
void HandleWalkAck(uint8_t sequence);
// Puts the player at the server's position and empties the step queue (0x21, 0x20); serial -1
// takes the view centre's x and y.
void ResyncPlayerPosition(int32_t serial, int32_t x, int32_t y, int32_t z);
// One step in direction 0..7 that the server imposes (0x97).
void ServerForcedStep(int32_t direction);
// Walks the player towards (x, y, z) along a found path (0x38); acts on every 20th call only.
void PathfindTo(int32_t x, int32_t y, int32_t z);
// The server's "Now following." / "No longer following." (0x15): steps wait for their
// acknowledgement before they are animated while it is set.
void SetServerFollowing(bool following);

// The bank box's window goes: a walk request and the server's player update (0x20) both close it.
void CloseBankWindow();
// True when walking is blocked (a resync request waits for the server's position).
bool IsWalkBlocked();
// True while some queued step has not been animated yet.
bool IsWalkQueueBusy();
int32_t GetWalkQueueCount();
// The view centre advanced by every queued move the view has not taken yet, with the altitude
// of the last of them: where the next step starts.
void GetWalkQueueEnd(int32_t& x, int32_t& y, int32_t& z);

// The pixel offsets of the view along the player's step (the player is drawn with them).
extern int32_t WalkViewStepX;
extern int32_t WalkViewStepY;

// --- The step test ------------------------------------------------------------------------

// Kind bits of a surface record.
inline constexpr uint16_t kSurfaceBlocks = 1;
inline constexpr uint16_t kSurfaceStand = 2;
inline constexpr uint16_t kSurfaceStepUp = 4;

class WorldObject;
struct SurfaceRecord {
    uint16_t kind = 0;
    int16_t low = 0;
    int16_t top = 0;
    int16_t height = 0;
    const WorldObject* object = nullptr;
};
// A cell yields at most this many records; the step test appends one sentinel after them.
inline constexpr int32_t kMaxCellSurfaces = 255;

// Movement modes: 0 normal, 1 ghost, 2 every thing a surface (the pathfinder's), 3 swimming.
// tests only: lets a test read what the program keeps.
int32_t GetPlayerMoveMode();
// The surfaces of the things at (x, y) for the mode; out holds kMaxCellSurfaces + 1 records.
// Returns the count (at most kMaxCellSurfaces).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t CollectSurfaces(int32_t x, int32_t y, int32_t mode, SurfaceRecord* out);
// Where a mover at altitude z that steps in direction d into (x, y) stands in the cell it comes
// from, and how high it reaches (already plus 2).
// tests only: lets a test read what the program keeps.
void GetStandingAltitude(int32_t x, int32_t y, int32_t z, int32_t d, int32_t mode, int32_t& standing,
                         int32_t& reach);
// Whether the player at altitude z can step in direction d into (x, y), and at which altitude.
bool CanStepTo(int32_t x, int32_t y, int32_t z, int32_t d, int32_t& newZ);
// The eight steps of the player from (x, y, z) as a search takes them: bit d of the result is set
// when direction d can be entered, and newZ[d] is then its altitude. A diagonal also needs both
// neighbouring directions open and takes the altitude of the one clockwise of it. The same
// answers as CanStepTo asked for every step, with the player's own cell read once.
uint32_t StepsFromPlace(int32_t x, int32_t y, int32_t z, int32_t newZ[8]);
// The step the queue would take next in direction d (d may turn into a neighbour of a blocked
// diagonal); false when it would be neither a move nor a turn.
bool ResolveStep(int32_t& d, int32_t& newZ, int32_t resolve);

// The player's fast-movement flag the server sets (0xBF 0x26); the login confirmation clears it.
void SetFastMovement(bool fast);
// tests only: lets a test read what the program keeps.
bool IsFastMovement();
