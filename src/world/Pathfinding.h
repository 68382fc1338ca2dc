// Pathfinding and following a found path one step per tick.
//
// The search is an A* over map cells in three dimensions: a node is a cell and an altitude, the
// walk module's step test (StepsFromPlace, world/Walking.h) decides which of the eight neighbours
// can be entered and at which altitude, every step costs 1 and the heuristic is the straight-line
// distance in cells and altitude units. The open list is kept in the order the design gives it
// (sorted by f when a node enters it, a new node before older ones of equal f, a node whose cost
// drops keeping its place); membership is answered by an index of places kept between searches
// (world/PathNodeStore.h) so that a search of the full 5000 nodes does not walk the lists. A found
// path is walked by StepAlongPath, which feeds the ordinary walk queue. Nodes live until the next
// search or FreePathNodes. Main thread only.
#pragma once

#include <cstdint>

struct PathNode {
    float f = 0;      // g + h
    float h = 0;      // straight-line distance to the goal
    float g = 0;      // steps from the start
    int32_t x = 0, y = 0, z = 0;
    int32_t direction = 0; // the direction the path leaves this node with (set while following)
    PathNode* parent = nullptr;
    PathNode* next = nullptr; // next on the path, once linked forward
    PathNode* successors[8] = {};
    PathNode* link = nullptr; // next node of the open or closed list
    bool closed = false;
};

// The searches never go past this many expanded nodes, whatever the caller's limit.
inline constexpr int32_t kMaxPathNodes = 5000;

// Start-up: path inactive, lists empty. The exit handler frees every node.
void InitPathfinding();
void ShutdownPathfinding();
// The node that reached the goal (within tolerance cells in x and y and 8 in z), or null. Frees
// the nodes of the previous search (and gives up a path being followed) first.
PathNode* FindPath(int32_t startX, int32_t startY, int32_t startZ, int32_t goalX, int32_t goalY, int32_t goalZ,
                   int32_t limit, int32_t tolerance);
// Frees every node of both lists; the path becomes inactive.
void FreePathNodes();
// Sets each node's next-on-path from the parent links ending at the found node.
void LinkPathForward(PathNode* found);
// The first node of the last search (the start), or null.
// tests only: lets a test read what the program keeps.
PathNode* GetPathStartNode();
// Makes the found path the one followed: linked forward, current node the start with the
// player's direction.
void StartFollowingPath(PathNode* found);
// tests only: lets a test read what the program keeps.
bool IsPathActive();
// Gives up the path being followed (freeing its nodes).
void StopFollowingPath();
// One step of the active path: waits while 3 or more steps are queued.
void StepAlongPath();
// Frees any path in progress, finds a path from the view centre to (x, y, z) within the node limit
// (tolerance 1) and starts following it. False when no path was found (following stops).
bool FollowPathTo(int32_t x, int32_t y, int32_t z, int32_t limit);
// The number of nodes the last search expanded (tests, benchmarks).
// tests only: lets a test read what the program keeps.
int32_t GetLastPathNodeCount();
