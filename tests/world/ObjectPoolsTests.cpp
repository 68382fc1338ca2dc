/*
 * Checks how object pools grow, count and reuse memory, through GetPoolStats and real world
 * objects. A table pairs four pool kinds with a block size and a maker, so the growth and reuse
 * tests run the same steps over them. Two further tests use items alone: what a reused slot must
 * have reset, and a release entered again from an observer. Counts are compared with a reading
 * taken in the same test, so objects already live do not disturb them.
 */
#include "WorldTestSupport.h"

#include "core/Memory.h"
#include "world/WorldObservers.h"
#include "world/Items.h"
#include "world/ObjectPools.h"

#include <functional>
#include <vector>

namespace {

using fixtures::WorldTest;

struct PoolCase {
    const char* name;
    PoolKind kind;
    int32_t blockSize;
    std::function<WorldObject*()> make;
};

std::vector<PoolCase> PoolCases()
{
    static const int8_t corners[4] = {0, 1, 2, 3};
    return {
        {"statics", PoolKind::Static, 512, [] { return AllocStaticObject(0x80); }},
        {"items", PoolKind::Item, 64, [] { return CreateItem(0x40001000, 0x80, 0); }},
        {"land", PoolKind::Land, 128, [] { return AllocLandTile(3, 0, 0, 0); }},
        {"stretched land", PoolKind::StretchedLand, 128, [] { return AllocStretchedLandTile(3, 0, 0, 0, corners); }},
    };
}

TEST_F(WorldTest, EmptyPoolGrowsByExactlyOneBlockAndCountsLiveObjects)
{
    for (const PoolCase& c : PoolCases()) {
        SCOPED_TRACE(c.name);
        const PoolStats start = GetPoolStats(c.kind);
        // Objects are held until the pool has grown: releasing them inside the loop would hand the
        // same slot out again and allocated would never move.
        std::vector<WorldObject*> taken;
        // Use up whatever the free list holds, then one allocation more.
        while (GetPoolStats(c.kind).allocated == start.allocated) {
            taken.push_back(c.make());
            EXPECT_EQ(GetPoolStats(c.kind).live, start.live + static_cast<int32_t>(taken.size()));
        }
        EXPECT_EQ(GetPoolStats(c.kind).allocated, start.allocated + c.blockSize);
        for (WorldObject* object : taken)
            object->Release();
        EXPECT_EQ(GetPoolStats(c.kind).live, start.live);
        // Releasing gives slots back to the pool but does not shrink it: live falls, the grown
        // block stays.
        EXPECT_EQ(GetPoolStats(c.kind).allocated, start.allocated + c.blockSize);
    }
}

TEST_F(WorldTest, ReleasedSlotIsReusedFirstAndTheStalePointerTestsInvalid)
{
    for (const PoolCase& c : PoolCases()) {
        SCOPED_TRACE(c.name);
        WorldObject* first = c.make();
        first->Release();
        // Asked before the next make, since the address is then live again and would test valid.
        EXPECT_FALSE(IsValidObject(first));
        WorldObject* second = c.make();
        EXPECT_EQ(second, first);
        EXPECT_TRUE(IsValidObject(second));
        second->Release();
    }
}

TEST_F(WorldTest, ReusedItemStartsClean)
{
    Item* item = CreateItem(0x40000001, 0x80, 3);
    item->m_serverFlags = 0x20;
    item->m_personalLight = 4;
    item->m_ownedBuffer = {1, 2, 3};
    item->PlaceAt(PackXY(5, 5), 0);
    item->Release();
    Item* again = CreateItem(0x40000002, 0x81, 0);
    // The same address is required here; in another slot the checks below would say nothing about
    // leftovers.
    ASSERT_EQ(again, item);
    EXPECT_EQ(again->Serial(), 0x40000002u);
    EXPECT_EQ(again->m_serverFlags, 0);
    EXPECT_EQ(again->m_personalLight, 0);
    EXPECT_TRUE(again->m_ownedBuffer.empty());
    EXPECT_EQ(again->m_removed, 1);
    EXPECT_EQ(again->m_placed, 0);
    EXPECT_EQ(again->m_x, -1);
    EXPECT_EQ(PlacedObjectList.head, nullptr);
}

TEST_F(WorldTest, DoubleReleaseDuringReleaseIsIgnored)
{
    // An observer that releases the item again while its release runs must not free it twice.
    struct ReleaseAgain : ItemObserver {
        void OnItemReleased(Item& item) override { item.Release(); }
    } observer;
    AddItemObserver(&observer);
    Item* item = CreateItem(0x40000001, 0x80, 0);
    // Read with the item already live, so one release gives live - 1; counting the slot out twice
    // would give live - 2.
    const PoolStats before = GetPoolStats(PoolKind::Item);
    item->Release();
    // The observer is a local registered by address, so it must leave the list before the test
    // returns.
    RemoveItemObserver(&observer);
    EXPECT_EQ(GetPoolStats(PoolKind::Item).live, before.live - 1);
}

} // namespace
