// Drag and drop against the demo shard on the loopback: part of the backpack's coins lifted, the
// rest stays in the pack and the lifted coins land in the bag; the folded shirt is worn.
#include "fixtures/DemoShardTest.h"

#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "peer/DragAnswers.h"
#include "ui/GumpManager.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kBackpack = 0x40000100, kBag = 0x40000110, kCoins = 0x40000111, kShirt = 0x40000112;

class DemoDragLoopbackTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        DemoShardTest::TearDown();
        peer::ClearDemoItems();
    }
    // The item of the serial when it lies in the container, else null.
    static Item* In(uint32_t serial, uint32_t container)
    {
        Item* item = FindObjectBySerial(serial);
        return item != nullptr && item->m_parent != nullptr && item->m_parent->Serial() == container ? item : nullptr;
    }
    // Another item of the graphic in the container (the rest of a split pile).
    static Item* Rest(uint16_t graphic, uint32_t container, uint32_t besides)
    {
        for (uint32_t serial = 0x40000C00; serial < 0x40000C10; ++serial)
            if (Item* item = In(serial, container); item != nullptr && item->m_graphic == graphic && serial != besides)
                return item;
        return nullptr;
    }
};

TEST_F(DemoDragLoopbackTest, LiftedCoinsLandInTheBagAndTheRestStays)
{
    EnterDemoWorld();
    SendPacket(BuildDoubleClick(kBackpack));
    ASSERT_TRUE(RunUntil([] { return In(kCoins, kBackpack) != nullptr; }));
    const uint16_t graphic = In(kCoins, kBackpack)->m_graphic;

    PickUpObject(FindObjectBySerial(kCoins), 50);
    ASSERT_TRUE(RunUntil([&] { return Rest(graphic, kBackpack, kCoins) != nullptr; }));
    EXPECT_EQ(Rest(graphic, kBackpack, kCoins)->m_amount, 70);

    SendPacket(BuildDropItem(kCoins, 20, 30, 0, kBag));
    ASSERT_TRUE(RunUntil([] { return In(kCoins, kBag) != nullptr; }));
    EXPECT_EQ(In(kCoins, kBag)->m_amount, 50);
}

TEST_F(DemoDragLoopbackTest, TheShirtIsWornWhereTheWearRequestAsks)
{
    EnterDemoWorld();
    SendPacket(BuildDoubleClick(kBackpack));
    ASSERT_TRUE(RunUntil([] { return In(kShirt, kBackpack) != nullptr; }));
    PickUpObject(FindObjectBySerial(kShirt), 0);
    ASSERT_EQ(FindObjectBySerial(kShirt), nullptr) << "the client lets go of what it lifts";
    const uint32_t player = m_server.World().player.serial;
    SendPacket(BuildWearItem(kShirt, 5, player));
    ASSERT_TRUE(RunUntil([player] { return In(kShirt, player) != nullptr; }));
}

// Everything the shard dresses the player in (the backpack aside) is wearable on the layer it is
// worn on, which is what a drop on the paperdoll asks the data for; taken off, it goes on again.
TEST_F(DemoDragLoopbackTest, EveryWornItemComesOffAndGoesOnAgain)
{
    EnterDemoWorld();
    const uint32_t player = m_server.World().player.serial;
    for (const peer::Equipment& worn : m_server.World().playerEquipment) {
        if (worn.layer == 21)
            continue;
        const TiledataItemRecord& tile = GetItemTiledata(worn.graphic);
        EXPECT_NE(tile.flags & 0x400000u, 0u) << "graphic " << worn.graphic << " is not wearable";
        EXPECT_EQ(tile.layer, worn.layer) << "graphic " << worn.graphic;
        ASSERT_TRUE(RunUntil([&] { return In(worn.serial, player) != nullptr; }));
        PickUpObject(FindObjectBySerial(worn.serial), 0);
        ASSERT_EQ(FindObjectBySerial(worn.serial), nullptr);
        SendPacket(BuildWearItem(worn.serial, tile.layer, player));
        ASSERT_TRUE(RunUntil([&] { return In(worn.serial, player) != nullptr; })) << "graphic " << worn.graphic;
    }
}

} // namespace
