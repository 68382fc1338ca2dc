/*
 * Checks that the world's bookkeeping stays consistent while objects are created, placed, moved,
 * worn and released. Creating an item enters it in the world list and makes it findable by serial;
 * placing it adds it to the placed list and, where its graphic calls for it, to the seasonal or
 * light list. Moving it into a container takes it off the placed list and links it into the
 * container's children through the same m_placedNext field. Release has to undo all of these
 * links. The lists are globals, so the tests look at their heads and tails directly.
 */
#include "WorldTestSupport.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"

#include <vector>

namespace {

using fixtures::WorldTest;

// Returns the objects in link order from the head, so a comparison checks the order of placing as
// well as the membership.
std::vector<StaticObject*> PlacedObjects()
{
    std::vector<StaticObject*> out;
    for (StaticObject* o = PlacedObjectList.head; o; o = o->m_placedNext)
        out.push_back(o);
    return out;
}

TEST_F(WorldTest, LookupBySerialFindsThePlayerFirstThenTheNewestItem)
{
    PlayerMobile* player = CreatePlayerObject(0x1234);
    EXPECT_EQ(ThePlayer, player);
    Item* older = CreateItem(0x1234, 0x80, 0); // a server reusing the player's serial
    EXPECT_EQ(FindObjectBySerial(0x1234), player);
    // New items go to the head of the world list, which is why the newest of several with one
    // serial is found first.
    EXPECT_EQ(WorldObjectList.head, older); // the player is not in the world list

    Item* first = CreateItem(0x40000001, 0x80, 0);
    Item* second = CreateItem(0x40000001, 0x81, 0);
    EXPECT_EQ(FindObjectBySerial(0x40000001), second);
    // Releasing the newer item must uncover the older one with the same serial, not remove the
    // serial altogether.
    second->Release();
    EXPECT_EQ(FindObjectBySerial(0x40000001), first);
    first->Release();
    EXPECT_EQ(FindObjectBySerial(0x40000001), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x7777), nullptr);

    auto* mobile = new Mobile(0x55, 400, 0);
    EXPECT_EQ(FindObjectBySerial(0x55), mobile);
    // A serial change must move the lookup entry too: the old number stops answering and the new
    // one starts.
    mobile->SetSerial(0x56);
    EXPECT_EQ(FindObjectBySerial(0x55), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x56), mobile);
    mobile->Release();
    EXPECT_EQ(FindObjectBySerial(0x56), nullptr);
}

TEST_F(WorldTest, IndexedLookupMatchesAWalkOfTheWorldList)
{
    // Random creates, serial changes and releases; every few steps every serial must answer what
    // the first world-list item with that serial is. A few serials shared by many items, and
    // thousands of serials, enough for the index to grow and to remove from long runs.
    struct Case {
        uint32_t serials;
        int steps;
        int checkEvery;
    };
    // The first case has 16 serials, so many items share one, and is checked at each step. The
    // second spreads over 3000 serials and is checked every 500 steps, since a check walks the
    // whole list.
    for (const Case& c : {Case{16, 600, 1}, Case{3000, 12000, 500}}) {
        std::vector<Item*> live;
        // The fixed start value makes a failing step repeatable. The low bits of such a generator
        // repeat after short periods, so the draws below shift them away.
        uint32_t state = 12345;
        auto next = [&] { return state = state * 1103515245u + 12345u; };
        for (int step = 0; step < c.steps; ++step) {
            uint32_t r = next() >> 8;
            const uint32_t serial = 0x40000000u | (next() >> 4) % c.serials;
            if (live.empty() || r % 3 == 0) {
                live.push_back(CreateItem(serial, 0x80, 0));
            } else if (r % 3 == 1) {
                size_t i = (r / 3) % live.size();
                live[i]->Release();
                live.erase(live.begin() + static_cast<long>(i));
            } else {
                live[(r / 3) % live.size()]->SetSerial(serial);
            }
            // The last step is checked even when it is not a multiple of checkEvery: step 11999 in
            // the second case.
            if (step % c.checkEvery != 0 && step != c.steps - 1)
                continue;
            std::vector<Item*> walked(c.serials, nullptr);
            // Walking from tail to head lets later writes replace earlier ones, so each slot ends
            // up with the item nearest the head. The low 16 bits serve as the index because the
            // serials are 0x40000000 plus a number below 3000.
            for (Item* item = WorldObjectList.tail; item; item = item->m_worldPrev)
                walked[item->Serial() & 0xFFFF] = item;
            for (uint32_t i = 0; i < c.serials; ++i)
                ASSERT_EQ(FindObjectBySerial(0x40000000u | i), walked[i]) << c.serials << " step " << step;
        }
        // The vector holds plain pointers and does not own the items, so they are released by hand
        // before the next case begins.
        for (Item* item : live)
            item->Release();
    }
}

TEST_F(WorldTest, ContainmentChainsAreFollowedAndCyclesRefused)
{
    auto* bag = new ContainerItem(0x40000001, fixtures::kChestGraphic, 0, true);
    auto* pouch = new ContainerItem(0x40000002, fixtures::kChestGraphic, 0, true);
    Item* coin = CreateItem(0x40000003, 3821, 0);
    bag->PlaceAt(PackXY(100, 200), 5);
    ASSERT_TRUE(pouch->MoveIntoContainer(bag, PackXY(10, 10), 0));
    ASSERT_TRUE(coin->MoveIntoContainer(pouch, PackXY(1, 1), 0));
    EXPECT_TRUE(IsInsideContainer(coin, bag));
    EXPECT_TRUE(IsInsideContainer(coin, pouch));
    EXPECT_FALSE(IsInsideContainer(bag, coin));
    EXPECT_EQ(GetOutermostHolder(coin), bag);
    EXPECT_EQ(PlacedObjects(), std::vector<StaticObject*>{bag}); // contents are not placed

    // A server asking to put the bag into its own pouch, or an item into itself, is refused.
    EXPECT_FALSE(bag->MoveIntoContainer(pouch, PackXY(0, 0), 0));
    EXPECT_FALSE(bag->MoveIntoContainer(bag, PackXY(0, 0), 0));
    EXPECT_EQ(bag->m_parent, nullptr);

    // A loop already in the data (written behind the model's back) still ends the walks.
    pouch->m_parent = reinterpret_cast<ContainerItem*>(coin);
    // Coin and pouch now name each other as parent. The coin is no container; the cast only serves
    // to store the pointer.
    coin->m_parent = pouch;
    EXPECT_FALSE(IsInsideContainer(coin, bag));
    const StaticObject* holder = GetOutermostHolder(coin);
    // Either member of the loop is accepted; what matters is that the walk returns.
    EXPECT_TRUE(holder == coin || holder == pouch);
    coin->m_parent = pouch;
    // The true chain is put back before the next move, which has to unlink the coin from its real
    // parent.
    pouch->m_parent = bag;

    // Moving the coin to the ground takes it out of the pouch.
    coin->PlaceAt(PackXY(3, 3), 0);
    EXPECT_EQ(pouch->m_firstChild, nullptr);
    EXPECT_EQ(coin->m_parent, nullptr);
    EXPECT_EQ(PlacedObjects(), (std::vector<StaticObject*>{bag, coin}));
    // Release goes down through the contents, so the pouch is destroyed too. The coin survives
    // because it was moved out before.
    bag->Release();
    EXPECT_EQ(FindObjectBySerial(0x40000002), nullptr); // the pouch went with the bag
    EXPECT_EQ(FindObjectBySerial(0x40000003), coin);
}

TEST_F(WorldTest, ContainerChildOrderDependsOnTheContainer)
{
    auto childXs = [](ContainerItem* c) {
        std::vector<int32_t> xs;
        for (StaticObject* o = c->m_firstChild; o; o = o->m_placedNext)
            xs.push_back(o->m_x);
        return xs;
    };
    auto* stock = new ContainerItem(0x40000001, 11000, 0, true);
    auto* plain = new ContainerItem(0x40000002, fixtures::kChestGraphic, 0, true);
    // Two children share x 10 to show how equal positions are handled. They also share a serial,
    // 0x4000010A in the first container, which is allowed.
    for (int32_t x : {30, 10, 20, 10}) {
        CreateItem(0x40000100 + x, 0x80, 0)->MoveIntoContainer(stock, PackXY(x, 0), 0);
        CreateItem(0x40000200 + x, 0x80, 0)->MoveIntoContainer(plain, PackXY(x, 0), 0);
    }
    // Graphic 11000 keeps its children sorted by x. The other container puts each new child first,
    // so 30, 10, 20, 10 reads back reversed.
    EXPECT_EQ(childXs(stock), (std::vector<int32_t>{10, 10, 20, 30}));
    EXPECT_EQ(childXs(plain), (std::vector<int32_t>{10, 20, 10, 30}));
    plain->ClearContents();
    EXPECT_EQ(plain->m_firstChild, nullptr);
    stock->Release();
    plain->Release();
}

TEST_F(WorldTest, ReleasingEverythingSparesThePlayerAndItsUpperLayers)
{
    PlayerMobile* player = CreatePlayerObject(1);
    player->PlaceAt(PackXY(10, 10), 0);
    Item* sword = CreateItem(0x40000001, 0x80, 0);
    Item* bankBox = CreateItem(0x40000002, 0x80, 0);
    ASSERT_TRUE(player->SetLayerItem(1, sword));
    // Layer 29 is the one that survives the mass release below, while the item on layer 1 is
    // destroyed and its slot emptied.
    ASSERT_TRUE(player->SetLayerItem(29, bankBox));
    EXPECT_TRUE(sword->IsEquipped());
    EXPECT_EQ(player->m_handsFull, 1);
    auto* monster = new Mobile(2, 50, 0);
    monster->PlaceAt(PackXY(11, 10), 0);
    Item* helmet = CreateItem(0x40000003, 0x80, 0);
    monster->SetLayerItem(6, helmet);
    StaticObject* wall = AllocStaticObject(fixtures::kWallGraphic);
    wall->PlaceAt(PackXY(12, 10), 0);

    ReleaseAllWorldObjects();
    EXPECT_TRUE(IsValidObject(player));
    // The player is taken out of the world but not destroyed, so pointers to it stay valid.
    EXPECT_EQ(player->m_removed, 1);
    EXPECT_FALSE(IsValidObject(sword));
    EXPECT_EQ(player->m_layers[1], nullptr);
    EXPECT_EQ(player->m_layers[29], bankBox);
    EXPECT_FALSE(IsValidObject(monster));
    // The helmet was never placed on the ground; it goes because its wearer does.
    EXPECT_FALSE(IsValidObject(helmet));
    EXPECT_FALSE(IsValidObject(wall));
    EXPECT_EQ(PlacedObjectList.head, nullptr);
    EXPECT_EQ(PlacedObjectList.tail, nullptr);
}

// Releasing one object takes the next placed object with it, as a mobile takes its effects.
StaticObject* g_companion = nullptr;
struct ReleaseCompanion : MobileObserver {
    void OnMobileGoing(Mobile&) override
    {
        // The companion may already be gone when a mobile is released, so it is tested first.
        if (IsValidObject(g_companion))
            g_companion->Release();
    }
};

TEST_F(WorldTest, ReleaseDuringTheWalkNeverTouchesAReleasedObject)
{
    auto* mobile = new Mobile(2, 50, 0);
    mobile->PlaceAt(PackXY(1, 1), 0);
    g_companion = AllocStaticObject(fixtures::kWallGraphic);
    g_companion->PlaceAt(PackXY(1, 2), 0); // right after the mobile in the placed list
    StaticObject* last = AllocStaticObject(fixtures::kWallGraphic);
    last->PlaceAt(PackXY(1, 3), 0);
    ReleaseCompanion observer;
    AddMobileObserver(&observer);

    // Trusting the saved next link would follow a destroyed slot and stop short of `last`.
    ReleaseAllWorldObjects();
    // The observer is a local object and must be unregistered before the test returns.
    RemoveMobileObserver(&observer);
    EXPECT_FALSE(IsValidObject(last));
    EXPECT_EQ(PlacedObjectList.head, nullptr);
    // Both statics, the companion and the last one, must have gone back to the pool.
    EXPECT_EQ(GetPoolStats(PoolKind::Static).live, 0);
}

TEST_F(WorldTest, FindStaticAtChecksTheAltitudeSpanNewestFirst)
{
    StaticObject* low = AllocStaticObject(fixtures::kHeavyGraphic); // height 9
    StaticObject* high = AllocStaticObject(fixtures::kHeavyGraphic);
    low->PlaceAt(PackXY(4, 4), 0);
    high->PlaceAt(PackXY(4, 4), 5);
    // With height 9 the low object covers 0 to 8 and the high one 5 to 13. Altitude 6 lies in both
    // and the newer wins; 2 lies only in the low one.
    EXPECT_EQ(FindStaticAt(PackXY(4, 4), 6), high);
    EXPECT_EQ(FindStaticAt(PackXY(4, 4), 2), low);
    EXPECT_EQ(FindStaticAt(PackXY(4, 4), 14), nullptr); // the top itself is outside
    EXPECT_EQ(FindStaticAt(PackXY(5, 4), 2), nullptr);
}

TEST_F(WorldTest, SeasonalObjectsLeaveTheSceneInWinterButStayInTheWorld)
{
    CurrentSeason = 3;
    StaticObject* tree = AllocStaticObject(fixtures::kTreeGraphic);
    tree->PlaceAt(PackXY(1, 1), 0);
    EXPECT_EQ(PlacedObjectList.head, tree);
    EXPECT_EQ(tree->m_inSeasonalList, 1);
    // The tree keeps its place in the placed list and only its m_placed flag is 0, so it can be
    // found again when the season changes.
    EXPECT_EQ(tree->m_placed, 0);

    SetBoolOption(u"TreeCanopies", true);
    StaticObject* canopy = AllocStaticObject(fixtures::kTreeGraphic);
    canopy->PlaceAt(PackXY(2, 1), 0);
    EXPECT_EQ(canopy->m_placed, 1);
    // The option is global, so it is switched off again for what follows.
    SetBoolOption(u"TreeCanopies", false);

    tree->RemoveFromWorld();
    EXPECT_EQ(tree->m_inSeasonalList, 0);
    // The canopy is in the seasonal list too, although it is shown. With the tree unlinked it must
    // be both head and tail.
    EXPECT_EQ(SeasonalList.head, canopy);
    EXPECT_EQ(SeasonalList.tail, canopy);
    tree->Release();
}

TEST_F(WorldTest, LightSourcesJoinAndLeaveTheLightList)
{
    StaticObject* candle = AllocStaticObject(fixtures::kLightGraphic);
    StaticObject* brazier = AllocStaticObject(14612); // light by graphic
    candle->PlaceAt(PackXY(1, 1), 0);
    brazier->PlaceAt(PackXY(2, 2), 0);
    // New lights go to the head, unlike the placed list, where they go to the tail.
    EXPECT_EQ(LightSourceList.head, brazier);
    EXPECT_EQ(LightSourceList.tail, candle);
    // The move takes the candle out and enters it again, which brings it from the tail to the
    // head.
    candle->MoveTo(PackXY(3, 3), 0); // re-placing does not list it twice
    EXPECT_EQ(LightSourceList.head, candle);
    EXPECT_EQ(LightSourceList.tail, brazier);
    brazier->Release();
    EXPECT_EQ(LightSourceList.head, candle);
    EXPECT_EQ(LightSourceList.tail, candle);
}

TEST_F(WorldTest, PersonalLightStaysWithinItsRange)
{
    PlayerMobile* player = CreatePlayerObject(1);
    player->m_personalLight = 5;
    player->PlaceAt(PackXY(1, 1), 0);
    EXPECT_EQ(PersonalLightLevel, 5);
    // The global level is lowered behind the player's back. Taking away the player's 5 from 3
    // would give -2, so the result must stop at 0.
    PersonalLightLevel = 3;
    player->RemoveFromWorld();
    EXPECT_EQ(PersonalLightLevel, 0);
    player->m_personalLight = 40;
    player->PlaceAt(PackXY(1, 1), 0);
    // The upper end is 31, so a personal light of 40 is cut.
    EXPECT_EQ(PersonalLightLevel, 31);
}

TEST_F(WorldTest, EquippingSetsLayerFlagsAndRemovalClearsThem)
{
    auto* horse = new Mobile(3, 200, 0);
    Item* mount = CreateItem(0x40000001, 0x80, 0);
    ASSERT_TRUE(horse->SetLayerItem(25, mount));
    EXPECT_EQ(horse->m_mounted, 1);
    // Layer 30 is refused, and so is the horse as an item on itself.
    EXPECT_FALSE(horse->SetLayerItem(30, mount));
    EXPECT_FALSE(horse->SetLayerItem(5, horse));
    // Removing the item must also tell its wearer: the slot empties and the mounted flag falls.
    mount->RemoveFromWorld();
    EXPECT_EQ(horse->m_mounted, 0);
    EXPECT_EQ(horse->GetLayerItem(25), nullptr);
    EXPECT_FALSE(mount->IsEquipped());
    horse->SetLayerItem(25, mount);
    mount->Release(); // a released item leaves no dangling slot
    EXPECT_EQ(horse->GetLayerItem(25), nullptr);
    horse->Release();
}

TEST_F(WorldTest, TrackedEntriesFollowTheirMobiles)
{
    auto* mobile = new Mobile(3, 200, 0);
    TrackedEntry* entry = AddTrackedEntry(mobile);
    EXPECT_EQ(FindTrackedEntry(mobile), entry);
    // Adding a mobile twice gives back the existing entry instead of a second one.
    EXPECT_EQ(AddTrackedEntry(mobile), entry);
    mobile->Release(); // its entry goes with it
    EXPECT_EQ(TrackedListHead(), nullptr);
    auto* other = new Mobile(4, 200, 0);
    AddTrackedEntry(other);
    ClearTrackedList();
    // Clearing the list must reset the mobile's pointer to its entry, since the mobile lives on
    // and is released afterwards.
    EXPECT_EQ(other->m_trackedEntry, nullptr);
    other->Release();
}

TEST_F(WorldTest, RangeUsesTheOutermostHolder)
{
    auto* bag = new ContainerItem(0x40000001, fixtures::kChestGraphic, 0, true);
    bag->PlaceAt(PackXY(100, 100), 0);
    Item* coin = CreateItem(0x40000002, 3821, 0);
    coin->MoveIntoContainer(bag, PackXY(5, 5), 0);
    // The bag's position counts, not the coin's (5, 5) inside it: (110, 110) is 10 away from (100,
    // 100), while (119, 100) is 19 away and beyond 18.
    EXPECT_TRUE(coin->IsInRange(18, 110, 110));
    EXPECT_FALSE(coin->IsInRange(18, 119, 100));
    PlayerMobile* player = CreatePlayerObject(1);
    player->m_x = 500;
    // The player counts as in range whatever the numbers: here the range is 0 and its x is 500.
    EXPECT_TRUE(player->IsInRange(0, 0, 0));
    EXPECT_FALSE(bag->IsInUpdateRange()); // view centre follows the player at (500, 0)
}

} // namespace
