/*
 * Feeds object records to the world as the server would send them and checks the state that
 * results. UpdateWorldObject creates or moves ground objects and mobiles, and
 * UpdateContainedObject fills containers; the tests then find the object by serial and read its
 * fields, sometimes after WorldObjectsTick has advanced it. Clocks and the idle random source are
 * set by hand, so timing and chance give fixed results. Much of the tested state is global, which
 * is why the fixture clears it after a test.
 */
#include "world/ObjectUpdates.h"

#include "SceneTestSupport.h"
#include "core/Clock.h"
#include "core/Memory.h"
#include "world/AnimationTicker.h"
#include "world/ItemOperations.h"
#include "world/Tiledata.h"

#include <vector>

namespace {

using fixtures::SceneTest;

// Puts a player with serial 1 at 100, 100 and fixes the clocks at 100000 and 100. Records are
// judged by their distance from this player, so tests that move it change which records are
// accepted.
class ObjectUpdateTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        SetTickClocks(100000, 100);
        m_player = CreatePlayerObject(0x1);
        m_player->PlaceAt(PackXY(100, 100), 0);
    }
    void TearDown() override
    {
        // These stores outlive a single test, so they are emptied before the base fixture takes
        // the scene down.
        ClearPendingOverheadTexts();
        ClearAnimatingMobiles();
        ClearDeathTable();
        SetIdleRandomSource(nullptr);
        SceneTest::TearDown();
    }
    // The cast is unchecked: pass only the serial of a mobile. An unknown serial gives null.
    static Mobile* MobileOf(uint32_t serial) { return static_cast<Mobile*>(FindObjectBySerial(serial)); }
    // Returns what UpdateWorldObject returns: 1 when the record is taken, 0 in the out-of-range
    // case below.
    static int32_t Update(uint32_t serial, uint16_t graphic, int32_t x, int32_t y, int32_t z, uint8_t direction = 2)
    {
        return UpdateWorldObject(serial, graphic, 0, 1, x, y, z, direction, 0, 0);
    }
    PlayerMobile* m_player = nullptr;
};

TEST_F(ObjectUpdateTest, MobileRecordsQueueRepeatsDropAndAFifthJumps)
{
    ASSERT_EQ(Update(0x10, 400, 101, 100, 0), 1);
    Mobile* m = MobileOf(0x10);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_moveQueueCount, 0) << "a new mobile's record is its state";
    Update(0x10, 400, 101, 100, 0);
    EXPECT_EQ(m->m_moveQueueCount, 0) << "a record equal to the state is dropped";
    // Records for x 102 to 105 differ from the one before and are queued; the repeats sent after
    // the first three add nothing, leaving four entries.
    for (int32_t i = 1; i <= 4; ++i) {
        Update(0x10, 400, 101 + i, 100, 0);
        if (i < 4)
            Update(0x10, 400, 101 + i, 100, 0); // repeats of the last queued entry drop too
    }
    EXPECT_EQ(m->m_moveQueueCount, 4);
    // With four entries waiting, another distinct record empties the queue and puts the mobile
    // straight at its place and direction instead of walking it there.
    Update(0x10, 400, 110, 104, 5, 4);
    EXPECT_EQ(m->m_moveQueueCount, 0);
    EXPECT_EQ(m->m_x, 110);
    EXPECT_EQ(m->m_y, 104);
    EXPECT_EQ(m->m_z, 5);
    EXPECT_EQ(m->m_direction, 4);
    EXPECT_EQ(m->m_stepFramesLeft, 1);
}

TEST_F(ObjectUpdateTest, RecordsWrapOutOfRangeReleaseAndFallingStepsTakeLonger)
{
    // The map is 5120 cells wide here: with the centre near the seam, x 5110 becomes 5110 - 5120 =
    // -10, ten cells from the player at 0 and so in range.
    MapCenterX = 10;
    m_player->MoveTo(PackXY(0, 100), 0);
    ASSERT_EQ(UpdateWorldObject(0x40000020, fixtures::kSceneCoin, 0, 1, 5110, 100, 0, 0, 0, 0), 1);
    EXPECT_EQ(FindObjectBySerial(0x40000020)->m_x, -10) << "across the wrap seam";
    MapCenterX = 0;

    // Without the wrap in play, x 60 is 60 cells from the player at 0: the record is refused and
    // no object is left behind.
    EXPECT_EQ(UpdateWorldObject(0x40000021, fixtures::kSceneCoin, 0, 1, 60, 100, 0, 0, 0, 0), 0);
    EXPECT_EQ(FindObjectBySerial(0x40000021), nullptr);

    m_player->MoveTo(PackXY(100, 100), 0);
    Update(0x11, 400, 101, 100, 40);
    Mobile* m = MobileOf(0x11);
    // This step drops from altitude 40 to 10, a fall of 30. Integer division makes 30 / 11 = 2, so
    // 2 x 2 = 4 frames join the 4 of walking; the tick below uses one of the 8, leaving 7.
    Update(0x11, 400, 102, 100, 10);
    WorldObjectsTick();
    EXPECT_TRUE(m->m_falling);
    EXPECT_EQ(m->m_fallHeight, 30);
    EXPECT_EQ(m->FramesPerStep(), 4 + 4) << "walking count + (30 / 11) x 2";
    EXPECT_EQ(m->m_stepFramesLeft, 7);
    EXPECT_EQ(m->m_x, 102);
    EXPECT_NE(m->m_stepOffsetX, 0) << "drawn back along the step";

    // Ends the step by hand so the mobile is at rest at 102, 100; the player then goes about 100
    // cells away.
    m->m_moveQueueCount = 0;
    m->m_stepFramesLeft = 0;
    m_player->MoveTo(PackXY(200, 200), 0);
    WorldObjectsTick();
    // Looked up by serial, because m points to a released object after this tick.
    EXPECT_EQ(MobileOf(0x11), nullptr) << "released once out of update range";
}

TEST_F(ObjectUpdateTest, KeptTextsComeBackWithTheirSerialAndAgeOut)
{
    OverheadTextRecord back, stale;
    back.serial = 0x40000030;
    stale.serial = 0x40000031;
    AddPendingOverheadText(back);
    AddPendingOverheadText(stale);
    // Creating the object claims the text kept under its serial, so only the stale one remains.
    ASSERT_EQ(UpdateWorldObject(0x40000030, fixtures::kSceneCoin, 0, 1, 101, 101, 0, 0, 0, 0), 1);
    EXPECT_EQ(PendingOverheadTextCount(), 1);
    for (int32_t second = 0; second < 4; ++second)
        AgePendingOverheadTexts();
    EXPECT_EQ(PendingOverheadTextCount(), 1) << "four seconds: still kept";
    AgePendingOverheadTexts();
    EXPECT_EQ(PendingOverheadTextCount(), 0);

    // Two departures of one serial, three seconds apart: the older text ages out alone.
    OverheadTextRecord older, newer;
    older.serial = newer.serial = 0x40000032;
    older.text = "older";
    newer.text = "newer";
    AddPendingOverheadText(older);
    for (int32_t second = 0; second < 3; ++second)
        AgePendingOverheadTexts();
    AddPendingOverheadText(newer);
    // Two more passes bring the older text to five and the newer to two. Five passes drop a text,
    // so age must be held per text and not per serial.
    AgePendingOverheadTexts();
    AgePendingOverheadTexts();
    EXPECT_EQ(PendingOverheadTextCount(), 1);
    // Taking the texts also removes them from the store, as the count of zero below shows.
    const std::vector<OverheadTextRecord> taken = TakePendingOverheadTexts(0x40000032);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, "newer");
    EXPECT_EQ(PendingOverheadTextCount(), 0);
}

TEST_F(ObjectUpdateTest, HostileContainedRecordsAreRefused)
{
    // The inner container sits in the outer one, so the cases can name both a container itself and
    // the one that holds it.
    auto* outer = new ContainerItem(0x40000040, 0x0E75, 0, true);
    auto* inner = new ContainerItem(0x40000041, 0x0E75, 0, true);
    outer->PlaceAt(PackXY(101, 101), 0);
    ASSERT_TRUE(AddToContainer(inner, outer, PackXY(5, 5), 0));
    struct Case {
        uint32_t serial, container;
        int32_t added;
    } cases[] = {
        {0x40000041, 0x40000041, 0}, // names its own container
        {0x40000040, 0x40000041, 0}, // a holder of its container
        {0x00000001, 0x40000041, 0}, // the player
        {0x00000050, 0x40000041, 0}, // a mobile
        {0x40000042, 0x40000099, 0}, // unknown container
        {0x40000043, 0x40000041, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateContainedObject(c.serial, fixtures::kSceneCoin, 0, 1, 3, 4, c.container, 0), c.added)
            << std::hex << c.serial;
    // A refused record must leave the objects it names as they were: both containers still live,
    // and the inner one still in the outer.
    EXPECT_TRUE(IsValidObject(outer));
    EXPECT_TRUE(IsValidObject(inner));
    EXPECT_EQ(inner->m_parent, outer);
    EXPECT_EQ(FindObjectBySerial(0x40000043)->m_parent, inner);
}

TEST_F(ObjectUpdateTest, EquipmentRecordsKeepToTheLayerSlots)
{
    Update(0x12, 400, 101, 100, 0);
    Mobile* m = MobileOf(0x12);
    Item* hat = CreateItem(0x40000050, fixtures::kDemoHatItem, 0);
    // Layers outside the slots are refused without using up the hat, which can still be worn on
    // layer 6 afterwards.
    EXPECT_FALSE(EquipOnLayer(hat, m, 30));
    EXPECT_FALSE(EquipOnLayer(hat, m, -1));
    EXPECT_TRUE(EquipOnLayer(hat, m, 6));
    EXPECT_EQ(m->GetLayerItem(6), hat);
    Item* lamp = CreateItem(0x40000051, fixtures::kSceneLamp, 0);
    EXPECT_TRUE(EquipOnLayer(lamp, m, 2));
    EXPECT_TRUE(m->m_handsFull);
    EXPECT_TRUE(lamp->m_inLightList) << "a worn light source lights";
    Item* mount = CreateItem(0x40000052, fixtures::kDemoMountItem, 0);
    EXPECT_TRUE(EquipOnLayer(mount, m, 25));
    EXPECT_TRUE(m->m_mounted);
    EXPECT_FALSE(EquipOnLayer(m, m, 3)) << "a mobile cannot wear itself";
}

TEST_F(ObjectUpdateTest, ContainersKeepTheirOrders)
{
    struct Case {
        int32_t graphic;
        std::vector<int32_t> order; // the x of the children from first to last
    } cases[] = {
        {11000, {10, 20, 30}}, // ascending x
        {4006, {20, 30, 10}},  // descending y (y = 40 - x below, so the x order follows)
        {3834, {10, 20, 30}},  // ascending amount (amount = x)
        {0x0E75, {20, 10, 30}}, // at the head
    };
    uint32_t serial = 0x40000100;
    for (const Case& c : cases) {
        auto* box = new ContainerItem(serial++, c.graphic, 0, true);
        // Neither this insertion order nor its reverse is sorted, so a sorted result cannot come
        // about by chance. Adding at the head gives exactly the reverse: 20, 10, 30.
        for (int32_t x : {30, 10, 20}) {
            Item* item = CreateItem(serial++, fixtures::kSceneCoin, 0);
            item->m_amount = static_cast<uint16_t>(x);
            // For 4006 the y values are 5, 20 and 10 for x 10, 20 and 30, so descending y reads
            // 20, 30, 10. With plain 40 - x, x 10 would get y 30 and the result would look like
            // ascending x.
            int32_t y = c.graphic == 4006 ? (x == 10 ? 5 : 40 - x) : 0;
            ASSERT_TRUE(AddToContainer(item, box, PackXY(x, y), 0));
        }
        std::vector<int32_t> order;
        for (StaticObject* child = box->m_firstChild; child; child = child->m_placedNext)
            order.push_back(child->m_x);
        EXPECT_EQ(order, c.order) << c.graphic;
        box->Release();
    }
}

// The top two bits are treated apart from the lower fourteen. A lower part of 0x0BB7 stays, while
// 0x0BB8 and above become 1: 0x4BB8 gives 0x4001 and 0xFFFF gives 0xC001. When the lower part is
// zero, 0x4000 is dropped but 0x8000 is kept.
TEST(ItemOperationsTest, NormalizeHueKeepsTheTable)
{
    struct Case {
        uint16_t in, out;
    } cases[] = {{0x8000, 0x8000}, {0x4000, 0}, {0x4BB8, 0x4001}, {0x0BB7, 0x0BB7}, {0xFFFF, 0xC001}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeHue(c.in), c.out) << std::hex << c.in;
    // The ids form separate ranges: 3616 and 7570 belong, while 3617 and 5000 between them do not.
    EXPECT_TRUE(IsBloodGraphicId(3616));
    EXPECT_FALSE(IsBloodGraphicId(3617));
    EXPECT_FALSE(IsBloodGraphicId(5000));
    EXPECT_TRUE(IsBloodGraphicId(7570));
    EXPECT_TRUE(IsCensoredFleshGraphicId(7390));
}

TEST_F(ObjectUpdateTest, IdleMobilesPlayAFlourishWhenTheDrawAllows)
{
    Update(0x13, 400, 101, 100, 0);
    Mobile* m = MobileOf(0x13);
    SetIdleRandomSource([] { return 0; });
    MobileIdleAction(m);
    EXPECT_FALSE(m->m_actionPlaying) << "not idle for 15 seconds yet";
    // One millisecond more than 15 seconds after the mobile was made at 100000.
    SetTickClocks(100000 + 15001, 120);
    MobileIdleAction(m);
    EXPECT_TRUE(m->m_actionPlaying);
    EXPECT_EQ(m->m_action, 6);
    EXPECT_EQ(m->m_actionFrameCount, 5);

    Update(0x14, 400, 102, 100, 0);
    Mobile* other = MobileOf(0x14);
    // This mobile was made at 115001, so at 140000 it has been idle for 24999 ms; only the draw
    // can hold the action back.
    SetTickClocks(100000 + 40000, 140);
    SetIdleRandomSource([] { return 2; });
    MobileIdleAction(other);
    EXPECT_FALSE(other->m_actionPlaying) << "a draw above 1 plays nothing";
}

} // namespace
