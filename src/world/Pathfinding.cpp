/*
 * Runs an A* search and feeds the path it finds to the walk queue step by step. FindPath
 * repeatedly moves the first open node to the closed list and has Expand add or improve its
 * neighbours, while Propagate carries a lowered cost on through nodes already expanded.
 * StartFollowingPath turns the parent links into forward links for StepAlongPath to walk. The
 * search and the followed path share the same nodes, so starting another search ends the walk in
 * progress.
 */
#include "world/Pathfinding.h"

#include "core/Memory.h"
#include "world/Mobile.h"
#include "world/PathNodeStore.h"
#include "world/Terrain.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <cmath>
#include <vector>

namespace {

struct SearchState {
    PathNodeStore nodes; // stable addresses, indexed by place; cleared as a whole
    PathNode openHead;   // link = first node of the open list
    PathNode closedHead; // link = first node of the closed list
    std::vector<PathNode*> stack;
    int32_t counter = 0;
    PathNode* start = nullptr;
};

// The current pointer refers to a node in the search's store, so it must be reset whenever that
// store is cleared.
struct PathState {
    bool active = false;
    PathNode* current = nullptr;
    int32_t currentX = 0, currentY = 0, currentDirection = 0;
    int32_t startZ = 0;
};

SearchState s;
PathState path;

// Packs 20 bits each of x, y and z, with x highest. The mask keeps a negative altitude out of the
// y bits: z = -5 becomes 0xFFFFB.
uint64_t Key(int32_t x, int32_t y, int32_t z)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x) & 0xFFFFF) << 40) |
           (static_cast<uint64_t>(static_cast<uint32_t>(y) & 0xFFFFF) << 20) | (static_cast<uint32_t>(z) & 0xFFFFF);
}

float Distance(int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz)
{
    float dx = static_cast<float>(x - gx), dy = static_cast<float>(y - gy), dz = static_cast<float>(z - gz);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Fills from the front, so the first null marks the end, which Propagate relies on. Eight slots
// suffice because a node is expanded once, with at most one successor per direction.
void AddSuccessor(PathNode* node, PathNode* successor)
{
    for (PathNode*& slot : node->successors)
        if (slot == nullptr) {
            slot = successor;
            return;
        }
}

// Inserts before the first node whose f is at least the new one's: the list stays in the order
// of f at entry, newer first among equals.
void InsertOpen(PathNode* node)
{
    // Starting at the head node makes an empty list no special case. Into f values 4, 6, 6 a new 6
    // goes right after the 4.
    PathNode* previous = &s.openHead;
    while (previous->link != nullptr && previous->link->f < node->f)
        previous = previous->link;
    node->link = previous->link;
    previous->link = node;
}

int32_t WholeCost(const PathNode* node) { return static_cast<int32_t>(node->g); }

// Lowers the costs that were derived from a node's old cost. If the node drops from 7 to 5, a
// successor at 8 becomes 6 and is stacked so its own successors are checked too. Only strict
// improvements are stacked, so loops in the graph come to an end.
void Propagate(PathNode* from)
{
    s.stack.clear();
    auto relax = [](PathNode* p) {
        for (PathNode* successor : p->successors) {
            if (successor == nullptr)
                break;
            float cost = static_cast<float>(WholeCost(p) + 1);
            if (cost < successor->g) {
                successor->parent = p;
                successor->g = cost;
                successor->f = cost + successor->h;
                s.stack.push_back(successor);
            }
        }
    };
    relax(from);
    while (!s.stack.empty()) {
        PathNode* p = s.stack.back();
        s.stack.pop_back();
        relax(p);
    }
}

void Expand(PathNode* node, int32_t gx, int32_t gy, int32_t gz)
{
    int32_t altitudes[8];
    // Bit d tells whether direction d is open; altitudes[d] is read just for those, as the array
    // starts uninitialised.
    const uint32_t open = StepsFromPlace(node->x, node->y, node->z, altitudes);
    for (int32_t d = 0; d < 8; ++d) {
        if ((open >> d & 1) == 0)
            continue;
        const int32_t nx = node->x + kWalkDx[d], ny = node->y + kWalkDy[d], nz = altitudes[d];
        float cost = static_cast<float>(WholeCost(node) + 1);
        if (PathNode* known = s.nodes.Find(Key(nx, ny, nz))) {
            // Linked even when this route is no cheaper, because node may improve later and
            // Propagate must then reach known.
            AddSuccessor(node, known);
            if (cost < known->g) {
                known->g = cost;
                known->parent = node;
                known->f = cost + known->h;
                // An open node has no successors yet, so there is nothing to pass on.
                if (known->closed)
                    Propagate(known);
            }
            continue;
        }
        PathNode& fresh = s.nodes.Add();
        fresh.x = nx, fresh.y = ny, fresh.z = nz;
        fresh.parent = node;
        fresh.g = cost;
        fresh.h = Distance(nx, ny, nz, gx, gy, gz);
        fresh.f = fresh.g + fresh.h;
        s.nodes.Index(Key(nx, ny, nz), &fresh);
        InsertOpen(&fresh);
        AddSuccessor(node, &fresh);
    }
}

} // namespace

void InitPathfinding()
{
    FreePathNodes();
    s.stack.reserve(64);
}

void ShutdownPathfinding()
{
    FreePathNodes();
    s.stack = {};
    s.nodes.Release();
}

void FreePathNodes()
{
    // Resets the pointers into the store along with its nodes. The counter stays, so
    // GetLastPathNodeCount still answers afterwards.
    path.active = false;
    path.current = nullptr;
    s.nodes.Clear();
    s.openHead.link = nullptr;
    s.closedHead.link = nullptr;
    s.start = nullptr;
}

PathNode* FindPath(int32_t startX, int32_t startY, int32_t startZ, int32_t goalX, int32_t goalY, int32_t goalZ,
                   int32_t limit, int32_t tolerance)
{
    FreePathNodes();
    s.counter = 0;
    PathNode& start = s.nodes.Add();
    start.x = startX, start.y = startY, start.z = startZ;
    start.h = Distance(startX, startY, startZ, goalX, goalY, goalZ);
    start.f = start.h;
    s.start = &start;
    s.nodes.Index(Key(startX, startY, startZ), &start);
    s.openHead.link = &start;
    for (;;) {
        PathNode* node = s.openHead.link;
        if (node == nullptr)
            return nullptr;
        // The same link field serves both lists, so the open list must advance before the field is
        // overwritten.
        s.openHead.link = node->link;
        node->link = s.closedHead.link;
        s.closedHead.link = node;
        node->closed = true;
        // With a limit of 10, ten nodes are tested against the goal and the eleventh ends the
        // search untested.
        if (++s.counter > limit || s.counter > kMaxPathNodes)
            return nullptr;
        if (std::abs(node->x - goalX) <= tolerance && std::abs(node->y - goalY) <= tolerance &&
            std::abs(node->z - goalZ) <= 8)
            return node;
        Expand(node, goalX, goalY, goalZ);
    }
}

void LinkPathForward(PathNode* found)
{
    // The parent chain holds at most every node once; the bound keeps a damaged chain finite.
    size_t steps = 0;
    for (PathNode* node = found; node != nullptr && node->parent != nullptr && steps <= s.nodes.Size(); ++steps) {
        node->parent->next = node;
        node = node->parent;
    }
    if (found != nullptr)
        found->next = nullptr;
}

PathNode* GetPathStartNode() { return s.start; }
int32_t GetLastPathNodeCount() { return s.counter; }
bool IsPathActive() { return path.active; }

void StartFollowingPath(PathNode* found)
{
    if (found == nullptr || s.start == nullptr)
        return;
    LinkPathForward(found);
    path.current = s.start;
    path.current->direction = IsValidObject(ThePlayer) ? (ThePlayer->m_direction & 7) : 0;
    path.startZ = s.start->z;
    path.active = true;
}

void StopFollowingPath() { FreePathNodes(); }

// Advances only when the wanted direction equals the one stored in the current node. Facing 0 with
// the next node in direction 2, the first call requests 2 and stays; the second finds 2 stored,
// moves on and requests 2 again. A change of direction thus takes one extra request.
void StepAlongPath()
{
    if (!path.active || GetWalkQueueCount() >= 3)
        return;
    PathNode* current = path.current;
    path.currentX = current->x;
    path.currentY = current->y;
    path.currentDirection = current->direction;
    if (current->next == nullptr) {
        FreePathNodes();
        return;
    }
    PathNode* next = current->next;
    int32_t direction = -1;
    for (int32_t d = 0; d < 8; ++d)
        if (kWalkDx[d] == next->x - current->x && kWalkDy[d] == next->y - current->y)
            direction = d;
    if (direction == current->direction)
        path.current = next; // the step toward it was already requested
    // After an advance this writes to the new node, so a straight path moves on at each call.
    path.current->direction = direction;
    if (direction != -1)
        WalkRequest(WalkRequestDirection(direction), -1, 1);
}

bool FollowPathTo(int32_t x, int32_t y, int32_t z, int32_t limit)
{
    PathNode* found = FindPath(MapCenterX, MapCenterY, MapCenterZ, x, y, z, limit, 1);
    if (found == nullptr) {
        // A failed search leaves its nodes in the store, so they are freed here.
        FreePathNodes();
        if (IsValidObject(ThePlayer))
            ThePlayer->m_following = 0;
        return false;
    }
    StartFollowingPath(found);
    return true;
}
