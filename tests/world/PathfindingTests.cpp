// The A* search over the step test and the following of a found path through the walk queue.
#include "WalkTestSupport.h"
#include "net/PacketIds.h"
#include "world/PathNodeStore.h"

#include <vector>

namespace {

using fixtures::WalkWorldTest;
using namespace fixtures;

int32_t PathLength(const PathNode* node)
{
    int32_t steps = 0;
    for (; node != nullptr && node->parent != nullptr; node = node->parent)
        ++steps;
    return steps;
}

TEST_F(WalkWorldTest, AGoalThatIsTheStartIsFoundAtOnce)
{
    PathNode* found = FindPath(10, 10, 0, 10, 10, 0, 500, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, GetPathStartNode());
    EXPECT_EQ(GetLastPathNodeCount(), 1);
}

TEST_F(WalkWorldTest, ANeighbourIsOneStepAway)
{
    PathNode* found = FindPath(10, 10, 0, 11, 11, 0, 500, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(PathLength(found), 1);
    EXPECT_EQ(found->parent, GetPathStartNode());
}

TEST_F(WalkWorldTest, ADiagonalNeedsBothNeighboursFree)
{
    Put(kWalkWall, 11, 10, 0);
    PathNode* found = FindPath(10, 10, 0, 11, 11, 0, 500, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(PathLength(found), 2);
    EXPECT_EQ(found->parent->x, 10);
    EXPECT_EQ(found->parent->y, 11);
}

TEST_F(WalkWorldTest, AWalledGoalIsReachedWithinOneCell)
{
    Put(kWalkWall, 14, 10, 0);
    EXPECT_EQ(FindPath(10, 10, 0, 14, 10, 0, 500, 0), nullptr);
    PathNode* found = FindPath(10, 10, 0, 14, 10, 0, 500, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->x, 13);
}

TEST_F(WalkWorldTest, AltitudesWithin8CountAsTheGoal)
{
    EXPECT_NE(FindPath(10, 10, 0, 12, 10, 8, 500, 0), nullptr);
    EXPECT_EQ(FindPath(10, 10, 0, 12, 10, 9, 50, 0), nullptr);
}

TEST_F(WalkWorldTest, TheSearchStopsAtTheNodeLimit)
{
    // The goal lies off the grass: every reachable cell is tried until the limit.
    EXPECT_EQ(FindPath(10, 10, 0, 500, 500, 0, 100, 0), nullptr);
    EXPECT_EQ(GetLastPathNodeCount(), 101);
    EXPECT_EQ(FindPath(10, 10, 0, 500, 500, 0, 100000, 0), nullptr);
    EXPECT_LE(GetLastPathNodeCount(), kMaxPathNodes + 1);
}

TEST_F(WalkWorldTest, AFoundPathIsWalkedThroughTheQueue)
{
    // A wall across the way: the path goes round its end.
    for (int32_t y = 6; y <= 14; ++y)
        Put(kWalkWall, 12, y, 0);
    m_player->m_direction = 2;
    StartFollowingPath(FindPath(10, 10, 0, 14, 10, 0, 500, 0));
    ASSERT_TRUE(IsPathActive());
    for (int32_t tick = 0; tick < 400 && IsPathActive(); ++tick) {
        StepAlongPath();
        EXPECT_LE(GetWalkQueueCount(), 3);
        // The server accepts every step at once.
        while (GetUnacknowledgedWalkRequests() > 0) {
            auto walks = SentOf(PacketId::WalkRequest);
            HandleWalkAck(walks[walks.size() - static_cast<size_t>(GetUnacknowledgedWalkRequests())][2]);
        }
        WalkTick();
    }
    AnimateAll();
    EXPECT_FALSE(IsPathActive());
    EXPECT_EQ(m_player->m_x, 14);
    EXPECT_EQ(m_player->m_y, 10);
}

TEST_F(WalkWorldTest, TheServersPathfindRequestActsOnEveryTwentiethCall)
{
    int32_t searches = 0;
    for (int32_t call = 0; call < 41; ++call) {
        StopFollowingPath();
        PathfindTo(13, 12, 0);
        searches += IsPathActive() ? 1 : 0;
    }
    EXPECT_EQ(searches, 3);
}

TEST_F(WalkWorldTest, FollowingWaitsWhileThreeStepsAreQueued)
{
    m_player->m_direction = 2;
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    ASSERT_NE(FindPath(13, 10, 0, 13, 14, 0, 500, 0), nullptr);
    StartFollowingPath(FindPath(13, 10, 0, 13, 14, 0, 500, 0));
    StepAlongPath();
    EXPECT_EQ(SentOf(PacketId::WalkRequest).size(), 3u);
    HandleWalkAck(0);
    AnimateAll();
    StepAlongPath();
    EXPECT_EQ(SentOf(PacketId::WalkRequest).size(), 4u);
}

// The search's node store finds every place indexed, through the index's growth past its first
// size and with places alike in their low bits, keeps each node where it was made, and forgets
// them all when cleared, its memory then serving a search of other places.
TEST(PathNodeStoreTest, FindsEveryIndexedPlaceUntilCleared)
{
    PathNodeStore store;
    auto key = [](uint64_t i, uint64_t round) { return (i << 40) | ((i * 4096 + round) & 0xFFFFF) << 20 | (i & 3); };
    for (uint64_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<PathNode*> made;
        for (uint64_t i = 0; i < 6000; ++i) {
            PathNode& node = store.Add();
            EXPECT_EQ(node.parent, nullptr);
            node.x = static_cast<int32_t>(i);
            store.Index(key(i, round), &node);
            made.push_back(&node);
        }
        EXPECT_EQ(store.Size(), 6000u);
        for (uint64_t i = 0; i < 6000; ++i) {
            ASSERT_EQ(store.Find(key(i, round)), made[i]) << i;
            EXPECT_EQ(made[i]->x, static_cast<int32_t>(i));
        }
        EXPECT_EQ(store.Find(key(6000, round)), nullptr);
        EXPECT_EQ(store.Find(key(5, round + 1)), nullptr);
        store.Clear();
        EXPECT_EQ(store.Size(), 0u);
        for (uint64_t i = 0; i < 6000; i += 97)
            EXPECT_EQ(store.Find(key(i, round)), nullptr) << i;
    }
    store.Release();
}

} // namespace
