// Using objects and picking them up: the packets, the amount question and the put-back of a
// refused pick-up.
#include "WalkTestSupport.h"

#include "core/Memory.h"
#include "net/PacketIds.h"
#include "platform/Platform.h"
#include "ui/Targeting.h"
#include "world/ItemOperations.h"
#include "world/ObjectUse.h"

namespace {

using fixtures::WalkWorldTest;
using namespace fixtures;

// Counts the drags the world announces, where the ui would make its drag gump.
class DragCounter final : public ObjectUseObserver {
public:
    void OnDragStarted() override { ++*made; }
    // Points at a counter in the running test. Set it before registering the observer, since
    // OnDragStarted writes through it unchecked.
    int32_t* made = nullptr;
};
// Lives outside the tests so that TearDown can unregister it even when an assertion ends a test
// early.
DragCounter g_dragCounter;

// Drag state, key modifiers and the observer list are global, so TearDown resets them; a drag or a
// held shift left behind would change the next test's pick-ups.
class ObjectUseTest : public WalkWorldTest {
protected:
    void TearDown() override
    {
        RemoveObjectUseObserver(&g_dragCounter);
        platform::SetCurrentEventModifiers(0);
        ClearDraggedItem();
        WalkWorldTest::TearDown();
    }
    // Puts an item on the ground in the one-cell surroundings the tests use; the amount is cut to
    // 16 bits.
    static Item* Ground(uint32_t serial, int32_t graphic, int32_t x, int32_t y, int32_t amount = 1)
    {
        Item* item = CreateItem(serial, graphic, 0);
        item->m_amount = static_cast<uint16_t>(amount);
        item->PlaceAt(PackXY(x, y), 0);
        return item;
    }
};

struct UseCase {
    int32_t graphic;
    bool sendsDoubleClick;
};

TEST_F(ObjectUseTest, UseSendsTheDoubleClickSaveForTheScrolls)
{
    // The scrolls' commands reach the target cursor as start-up wires them.
    RegisterTargetingObservers();
    // 3833 and 3834 are neighbours on either side of the scroll range's upper end; 899 is a lone
    // graphic that also sends no double click.
    const UseCase cases[] = {{0x1000, true}, {3829, false}, {3830, false}, {3833, false},
                             {3827, false}, {899, false},  {3834, true}};
    uint32_t serial = 0x40000010;
    for (const UseCase& c : cases) {
        sent.clear();
        Item* item = Ground(serial++, c.graphic, 11, 10);
        UseObject(item);
        EXPECT_EQ(SentOf(PacketId::DoubleClick).size(), c.sendsDoubleClick ? 1u : 0u) << c.graphic;
        // The object is remembered as last used whether or not a double click went out.
        EXPECT_EQ(GetLastObjectUsed(), item->Serial());
    }
    // A kind-0 scroll sends its command at once.
    sent.clear();
    // The loop has already moved serial past its last item, so this one is unused.
    UseObject(Ground(serial, 3829, 11, 10));
    EXPECT_EQ(SentOf(PacketId::TextCommand).size(), 1u);
}

TEST_F(ObjectUseTest, AStackAsksForTheAmountUnlessShiftTakesItAll)
{
    int32_t made = 0;
    g_dragCounter.made = &made;
    AddObjectUseObserver(&g_dragCounter);
    Item* coins = Ground(0x40000020, kWalkCoins, 11, 10, 50);
    // An amount of 0 leaves the choice open. For a stack of 50 without shift, nothing is sent and
    // no drag begins.
    PickUpObject(coins, 0);
    EXPECT_TRUE(SentOf(PacketId::PickUpItem).empty());
    EXPECT_EQ(WorldDragging, 0);
    EXPECT_EQ(made, 0);

    platform::SetCurrentEventModifiers(platform::kModifierShift);
    PickUpObject(coins, 0);
    auto picks = SentOf(PacketId::PickUpItem);
    ASSERT_EQ(picks.size(), 1u);
    // The packet is the id 0x07, the serial 0x40000020 with its high byte first, then the amount
    // 50 in two bytes, also high byte first.
    EXPECT_EQ(picks[0], (std::vector<uint8_t>{0x07, 0x40, 0x00, 0x00, 0x20, 0x00, 50}));
    // The item has left the world already, before the server answers; DraggedItem holds what is
    // needed to bring it back, and PickUpPending marks the open question.
    EXPECT_EQ(FindObjectBySerial(0x40000020), nullptr);
    EXPECT_EQ(DraggedItem.serial, 0x40000020u);
    EXPECT_EQ(DraggedItem.amount, 50);
    EXPECT_EQ(WorldDragging, 1);
    EXPECT_TRUE(PickUpPending);
    EXPECT_EQ(made, 1);
}

TEST_F(ObjectUseTest, AnItemOutOfReachStaysWhereItIs)
{
    Item* far = Ground(0x40000030, 0x1000, 14, 10);
    // The explicit amount of 1 avoids the amount question, so only the distance stops this
    // pick-up; items at x 11 are taken in the other tests.
    PickUpObject(far, 1);
    EXPECT_TRUE(SentOf(PacketId::PickUpItem).empty());
    EXPECT_EQ(FindObjectBySerial(0x40000030), far);
    EXPECT_EQ(DraggedItem.serial, 0u);
}

TEST_F(ObjectUseTest, ARefusedPickUpOfAContainerPutsItBackWithItsContents)
{
    auto* chest = new ContainerItem(0x40000040, kWalkChest, 0, true);
    chest->PlaceAt(PackXY(11, 10), 0);
    Item* gem = CreateItem(0x40000041, 0x1000, 0);
    ASSERT_TRUE(AddToContainer(gem, chest, PackXY(30, 40), 0));
    PickUpObject(chest, 1);
    ASSERT_EQ(SentOf(PacketId::PickUpItem).size(), 1u);
    // A container is taken off the map but stays alive, unlike a plain item, so its contents keep
    // their parent and the very same object can be put back.
    EXPECT_TRUE(chest->m_removed);
    RestoreDraggedItem();
    Item* back = FindObjectBySerial(0x40000040);
    ASSERT_EQ(back, chest);
    EXPECT_FALSE(chest->m_removed);
    EXPECT_EQ(chest->m_x, 11);
    EXPECT_EQ(gem->m_parent, chest);
    EXPECT_EQ(FindObjectBySerial(0x40000041), gem);
    EXPECT_EQ(WorldDragging, 0);
    EXPECT_EQ(DraggedItem.serial, 0u);
}

// The server may delete a held container (0x1D) before it refuses the pick-up; the container's
// memory then goes to the next object made, registered live again.
TEST_F(ObjectUseTest, AHeldContainerDeletedMeanwhileIsMadeAgainOnARefusal)
{
    auto* chest = new ContainerItem(0x40000060, kWalkChest, 0, true);
    chest->PlaceAt(PackXY(11, 10), 0);
    PickUpObject(chest, 1);
    ASSERT_EQ(GetHeldContainer(), chest);
    const void* address = chest;
    chest->Release();
    // The address now tests live though the chest is gone, so GetHeldContainer must not go by the
    // address alone.
    RegisterLiveObject(address); // what a new object at the same address does
    EXPECT_EQ(GetHeldContainer(), nullptr);
    // Undoes the registration made by hand, so that the restore starts without a false live entry.
    UnregisterLiveObject(address);

    // With no container left to put back, the restore has to build one from the DraggedItem
    // record.
    RestoreDraggedItem();
    Item* back = FindObjectBySerial(0x40000060);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->m_removed);
    EXPECT_EQ(back->m_x, 11);
    EXPECT_EQ(WorldDragging, 0);
}

TEST_F(ObjectUseTest, ARefusedPickUpOfAnItemMakesItAgainWhereItWas)
{
    Item* cup = Ground(0x40000050, 0x1000, 10, 11);
    // A hue other than the 0 given at creation shows that the restored item gets its hue from the
    // drag record.
    cup->m_hue = 33;
    PickUpObject(cup, 1);
    EXPECT_EQ(FindObjectBySerial(0x40000050), nullptr);
    RestoreDraggedItem();
    Item* back = FindObjectBySerial(0x40000050);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_graphic, 0x1000);
    EXPECT_EQ(back->m_hue, 33);
    EXPECT_EQ(back->m_y, 11);
    EXPECT_FALSE(back->m_removed);
}

// Two ranges count, ends included: 3827 to 3833 and 7981 to 8044. The second loop tries the
// graphics just outside them.
TEST(SpellbookDrop, GraphicRanges)
{
    for (int32_t graphic : {3827, 3833, 7981, 8044})
        EXPECT_TRUE(IsSpellbookDropGraphic(graphic)) << graphic;
    for (int32_t graphic : {3826, 3834, 7980, 8045})
        EXPECT_FALSE(IsSpellbookDropGraphic(graphic)) << graphic;
}

} // namespace
