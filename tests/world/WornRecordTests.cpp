// A crowd mobile's worn items that its record brings wait as compact records until something asks
// for them: what every way in finds is the item the record would have made.
#include "WorldPacketFixture.h"

#include "core/Memory.h"
#include "world/ObjectPools.h"
#include "world/WorldObservers.h"

#include <functional>

namespace {

using namespace worldtest;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kShirt = 0x1517;

class WornRecordTest : public WorldPacketTest {
protected:
    // A new mobile at (101, 101) wearing a hued tunic, a hat and something in the second hand.
    static Mobile* Dressed(uint32_t serial, uint32_t firstItem, std::vector<peer::Equipment> extra = {})
    {
        std::vector<peer::Equipment> outfit = {
            {firstItem, kTunic, 5, 0x21}, {firstItem + 1, kHat, 6, 0}, {firstItem + 2, kShirt, 2, 0x8005}};
        outfit.insert(outfit.end(), extra.begin(), extra.end());
        return AddMobile(serial, 101, 101, outfit);
    }
    static int32_t LiveItems() { return GetPoolStats(PoolKind::Item).live; }
};

// The outfit waits unmade, drawn from its records; a lookup of any of its serials makes all of
// them, each equal to the item the usual path makes (the same outfit with a mount, which takes
// that path), of its class, in the slot and at the place of the world list the record would have
// given it.
TEST_F(WornRecordTest, AnOutfitWaitsAsRecordsAndALookupMakesTheItemsTheRecordWouldHave)
{
    const int32_t before = LiveItems();
    Mobile* crowd = Dressed(0x70, 0x40000080, {{0x40000083, kBackpack, 21, 0}});
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(LiveItems(), before);
    EXPECT_EQ(crowd->m_layers[5], nullptr);
    const WornLook tunicLook = crowd->LookAt(5);
    EXPECT_TRUE(tunicLook.worn);
    EXPECT_EQ(tunicLook.graphic, kTunic);
    EXPECT_EQ(tunicLook.hue, 0x21);
    EXPECT_FALSE(crowd->LookAt(7).worn);
    EXPECT_EQ(crowd->m_handsFull, 1);

    Mobile* full = Dressed(0x71, 0x40000090, {{0x40000093, kBackpack, 21, 0}, {0x40000094, kHat, 25, 0}});
    ASSERT_NE(full, nullptr);
    ASSERT_NE(full->m_layers[5], nullptr);
    EXPECT_EQ(LiveItems(), before + 4); // the backpack is no pooled item

    Item* hat = FindObjectBySerial(0x40000081);
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(LiveItems(), before + 7);
    EXPECT_FALSE(crowd->HasWornRecords());
    // Record order, each made before the next: the first one next to its mobile.
    const Item* place = crowd;
    const Item* fullPlace = full;
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Item* made = FindObjectBySerial(0x40000080 + i);
        const Item* usual = FindObjectBySerial(0x40000090 + i);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(usual, nullptr);
        EXPECT_EQ(made->Serial(), 0x40000080 + i);
        EXPECT_EQ(made->m_worldNext, place);
        EXPECT_EQ(usual->m_worldNext, fullPlace);
        place = made;
        fullPlace = usual;
        EXPECT_EQ(crowd->m_layers[made->m_layer], made);
        EXPECT_EQ(made->m_parent, crowd);
        EXPECT_TRUE(made->IsEquipped());
        EXPECT_EQ(crowd->GetLayerItem(made->m_layer), made);
        EXPECT_EQ(made->m_layer, usual->m_layer);
        EXPECT_EQ(made->m_graphic, usual->m_graphic);
        EXPECT_EQ(made->m_hue, usual->m_hue);
        EXPECT_EQ(made->m_drawnGraphic, usual->m_drawnGraphic);
        EXPECT_EQ(made->m_drawnHue, usual->m_drawnHue);
        EXPECT_EQ(made->m_removed, usual->m_removed);
        EXPECT_EQ(made->m_placeable, usual->m_placeable);
        EXPECT_EQ(made->m_linkedIn, usual->m_linkedIn);
        EXPECT_EQ(made->m_placed, usual->m_placed);
        EXPECT_EQ(made->m_amount, usual->m_amount);
        EXPECT_EQ(made->m_inLightList, usual->m_inLightList);
        EXPECT_EQ(made->IsContainer(), usual->IsContainer());
    }
    EXPECT_TRUE(crowd->GetLayerItem(21)->IsContainer());
    EXPECT_EQ(crowd->m_handsFull, 1);
}

// Whatever names a worn serial finds the item and does what it always did with it; the rest of the
// outfit stays on.
TEST_F(WornRecordTest, PacketsNamingAWornSerialFindItsItem)
{
    constexpr uint32_t kBox = 0x400000F0;
    Item* box = AddItem(kBox, kBackpack, 103, 100);
    ASSERT_NE(box, nullptr);
    Mobile* other = AddMobile(0x7F, 102, 102, {{0x400000F8, kBackpack, 21, 0}});
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* what;
        std::function<Bytes(uint32_t hat)> packet;
        std::function<void(uint32_t hat)> check;
    } cases[] = {
        {"deleted", [](uint32_t hat) { return peer::DeleteObjectPacket(hat); },
         [](uint32_t hat) { EXPECT_EQ(FindObjectBySerial(hat), nullptr); }},
        {"worn by another",
         [](uint32_t hat) { return peer::EquipItemPacket(hat, kHat, 6, 0x7F); },
         [other](uint32_t hat) { EXPECT_EQ(other->GetLayerItem(6), FindObjectBySerial(hat)); }},
        {"put into a container",
         [](uint32_t hat) { return peer::ContainerItemPacket({hat, kHat, 1, 10, 20, kBox, 0}); },
         [box](uint32_t hat) {
             Item* item = FindObjectBySerial(hat);
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->m_parent, box);
         }},
        {"dropped on the ground",
         [](uint32_t hat) { return peer::WorldItemPacket(hat, kHat, 1, 102, 101, 0); },
         [](uint32_t hat) {
             Item* item = FindObjectBySerial(hat);
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->m_parent, nullptr);
             EXPECT_NE(item->m_placed, 0);
         }},
        {"named by another mobile's record",
         [](uint32_t hat) { return peer::MobileIncomingPacket({0x7E, 400, 102, 100, 0, 0, 0, 0, 1}, {{hat, kHat, 6, 0}}); },
         [](uint32_t hat) { EXPECT_EQ(MobileAt(0x7E)->GetLayerItem(6), FindObjectBySerial(hat)); }},
    };
    uint32_t serial = 0x72, item = 0x400000A0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mobile* mobile = Dressed(serial++, item);
        ASSERT_NE(mobile, nullptr);
        ASSERT_TRUE(mobile->HasWornRecords());
        const uint32_t hat = item + 1;
        Dispatch(c.packet(hat));
        c.check(hat);
        EXPECT_FALSE(mobile->LookAt(6).worn);
        EXPECT_EQ(mobile->GetLayerItem(6), nullptr);
        ASSERT_NE(mobile->GetLayerItem(5), nullptr);
        EXPECT_EQ(mobile->GetLayerItem(5)->Serial(), item);
        item += 0x10;
    }

    // A record naming a waiting backpack as its container finds the backpack made.
    Mobile* vendor = Dressed(0x7D, 0x40000200, {{0x40000203, kBackpack, 21, 0}});
    ASSERT_NE(vendor, nullptr);
    ASSERT_TRUE(vendor->HasWornRecords());
    Dispatch(peer::ContainerItemPacket({0x40000210, kCoins, 5, 10, 20, 0x40000203, 0}));
    Item* coins = FindObjectBySerial(0x40000210);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->m_parent, vendor->GetLayerItem(21));
    EXPECT_FALSE(vendor->HasWornRecords());
}

// A mobile that goes drops its records: nothing is made or released for them, no notice is given
// of them and no serial stays behind; a mobile a window holds gives its windows the usual notices.
TEST_F(WornRecordTest, AMobileThatGoesTakesItsRecordsWithoutMakingThem)
{
    struct Heard final : ItemObserver {
        void OnItemReleased(Item& item) override
        {
            if (item.Serial() & kItemSerialBit)
                released.push_back(item.Serial());
        }
        std::vector<uint32_t> released;
    } heard;
    AddItemObserverOf(&heard);
    const int32_t before = LiveItems();
    Mobile* crowd = Dressed(0x70, 0x40000080);
    ASSERT_NE(crowd, nullptr);
    Dispatch(peer::DeleteObjectPacket(0x70));
    EXPECT_FALSE(IsValidObject(crowd));
    EXPECT_EQ(LiveItems(), before);
    EXPECT_TRUE(heard.released.empty());
    for (uint32_t serial : {0x70u, 0x40000080u, 0x40000081u, 0x40000082u})
        EXPECT_EQ(FindObjectBySerial(serial), nullptr) << std::hex << serial;

    // The serials are free for what comes next.
    Mobile* again = Dressed(0x70, 0x40000080);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(FindObjectBySerial(0x40000081), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000081)->m_parent, again);

    Mobile* held = Dressed(0x71, 0x40000090);
    ASSERT_NE(held, nullptr);
    held->m_heldByWindow = true;
    Dispatch(peer::DeleteObjectPacket(0x71));
    // In slot order, as the mobile's going releases them.
    EXPECT_EQ(heard.released, (std::vector<uint32_t>{0x40000092, 0x40000090, 0x40000091}));
    RemoveItemObserver(&heard);
}

// Outfits that do not wait: a known mobile's, and any with an item that needs more than its slot
// (a mount) or whose serial the world knows, named twice or on a layer taken twice. Each is made
// at once. Containers wait: they hold nothing until a record names them.
TEST_F(WornRecordTest, OnlyTheOutfitOfANewMobileWaitsWhoseItemsNeedOnlyTheirSlots)
{
    ASSERT_NE(AddItem(0x400000E0, kCoins), nullptr);
    ASSERT_NE(AddMobile(0x75, 101, 101), nullptr);
    const struct {
        const char* what;
        uint32_t mobile;
        std::vector<peer::Equipment> outfit;
        bool waits;
    } cases[] = {
        {"plain", 0x70, {{0x40000100, kTunic, 5, 0}, {0x40000101, kHat, 6, 0}}, true},
        {"a known mobile", 0x75, {{0x40000110, kTunic, 5, 0}}, false},
        {"a backpack", 0x71, {{0x40000120, kTunic, 5, 0}, {0x40000121, kBackpack, 21, 0}}, true},
        {"a container on another layer", 0x72, {{0x40000130, kTunic, 5, 0}, {0x40000131, kBackpack, 7, 0}}, true},
        {"a known serial", 0x73, {{0x40000140, kTunic, 5, 0}, {0x400000E0, kHat, 6, 0}}, false},
        {"a serial twice", 0x74, {{0x40000150, kTunic, 5, 0}, {0x40000150, kHat, 6, 0}}, false},
        {"a layer twice", 0x76, {{0x40000160, kTunic, 5, 0}, {0x40000161, kHat, 5, 0}}, false},
        {"a mount", 0x77, {{0x40000170, kTunic, 5, 0}, {0x40000171, kHat, 25, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatch(peer::MobileIncomingPacket({c.mobile, 400, 101, 101, 0, 0, 0, 0, 1}, c.outfit));
        Mobile* mobile = MobileAt(c.mobile);
        ASSERT_NE(mobile, nullptr);
        EXPECT_EQ(mobile->HasWornRecords(), c.waits);
        EXPECT_TRUE(mobile->LookAt(5).worn || mobile->LookAt(6).worn);
    }
}

} // namespace
