// The demo shard's answers the inventory windows rely on: drops into a bag and onto a pile, double
// clicks on containers and mobiles.
#include "peer/DragAnswers.h"
#include "peer/WorldScript.h"

#include "fixtures/DemoData.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v high byte first and returns the grown copy, so calls can nest: U32({0x07}, 0x40000012)
// yields 07 40 00 00 12.
Bytes U32(Bytes b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
    return b;
}
// Only the low 16 bits of v survive the casts; anything above them is dropped.
Bytes U16(Bytes b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
    return b;
}
// The bytes must not be empty, since the first one is read as the packet id. Braced initialisers
// run left to right, so that read happens before the vector is moved from.
peer::ClientPacket Client(Bytes bytes) { return {bytes[0], std::move(bytes)}; }
peer::ClientPacket PickUp(uint32_t serial, uint16_t amount) { return Client(U16(U32({0x07}, serial), amount)); }
// Builds 14 bytes: id, serial (4), x (2), y (2), one zero byte and the target serial (4). The
// target may be a container or, as in the merge test, another item.
peer::ClientPacket Drop(uint32_t serial, uint16_t x, uint16_t y, uint32_t container)
{
    Bytes b = U16(U16(U32({0x08}, serial), x), y);
    b.push_back(0);
    return Client(U32(b, container));
}

constexpr uint32_t kBag = 0x40000010, kPile = 0x40000011, kHeld = 0x40000012, kMobile = 0x00000300;

class DemoShardAnswerTest : public testing::Test {
protected:
    // The demo items live outside the fixture, so they are cleared before each test as well as
    // after it. The pile starts inside the bag at 50,60, while the held item starts in no
    // container; both share one graphic.
    void SetUp() override
    {
        peer::ClearDemoItems();
        peer::RegisterDemoContainer(kBag, 61);
        peer::RegisterDemoItem({kPile, 0x0EED, 40, 0, kBag, 50, 60, true});
        peer::RegisterDemoItem({kHeld, 0x0EED, 7, 0, 0, 0, 0, true});
        peer::RegisterDemoMobile(kMobile, "Mira the weaver");
    }
    void TearDown() override { peer::ClearDemoItems(); }
};

TEST_F(DemoShardAnswerTest, DropsLandInTheBagOrMergeIntoThePile)
{
    // Each drop is preceded by a lift of the whole stack of 7; an empty answer means the lift was
    // accepted.
    ASSERT_TRUE(peer::AnswerPickUp(PickUp(kHeld, 7)).empty());
    peer::Answers intoBag = peer::AnswerDrop(Drop(kHeld, 30, 40, kBag));
    ASSERT_EQ(intoBag.size(), 1u);
    EXPECT_EQ(intoBag[0], peer::ContainerItemPacket({kHeld, 0x0EED, 7, 30, 40, kBag, 0}));

    // The first drop left the item in the bag, so this lift takes it from there.
    ASSERT_TRUE(peer::AnswerPickUp(PickUp(kHeld, 7)).empty());
    peer::Answers ontoPile = peer::AnswerDrop(Drop(kHeld, 50, 60, kPile));
    // The dropped item is deleted first, then the pile is sent again with 40 + 7 = 47, keeping its
    // own place in the bag.
    ASSERT_EQ(ontoPile.size(), 2u);
    EXPECT_EQ(ontoPile[0], peer::DeleteObjectPacket(kHeld));
    EXPECT_EQ(ontoPile[1], peer::ContainerItemPacket({kPile, 0x0EED, 47, 50, 60, kBag, 0}));

    // The merged item is gone: lifting it again is refused.
    EXPECT_EQ(peer::AnswerPickUp(PickUp(kHeld, 7)), peer::Answers{peer::PickUpRejectedPacket(0)});
}

TEST_F(DemoShardAnswerTest, DoubleClicksOpenTheBagAndPaperdolls)
{
    peer::Answers bag = peer::AnswerDoubleClick(Client(U32({0x06}, kBag)));
    ASSERT_EQ(bag.size(), 2u);
    EXPECT_EQ(bag[0], peer::OpenContainerPacket(kBag, 61));
    // Only the pile is listed, because the held item was registered outside the bag.
    EXPECT_EQ(bag[1], peer::ContainerContentsPacket({{kPile, 0x0EED, 40, 50, 60, kBag, 0}}));

    EXPECT_EQ(peer::AnswerDoubleClick(Client(U32({0x06}, kMobile))),
              peer::Answers{peer::OpenPaperdollPacket(kMobile, "Mira the weaver", 0)});
    // The top bit is not part of the serial: the same mobile is found, but the last paperdoll
    // argument becomes 2 instead of 0.
    EXPECT_EQ(peer::AnswerDoubleClick(Client(U32({0x06}, kMobile | 0x80000000u))),
              peer::Answers{peer::OpenPaperdollPacket(kMobile, "Mira the weaver", 2)});
    EXPECT_TRUE(peer::AnswerDoubleClick(Client(U32({0x06}, kPile))).empty());
    // Two bytes cannot hold a full serial, so the packet gets no answer.
    EXPECT_TRUE(peer::AnswerDoubleClick(Client({0x06, 0x40})).empty());
}

// Every item the demo shard shows, worn, carried or on the ground, has its art in the demo data
// set: without it an item draws as the land fallback and a dragged one as nothing.
TEST(DemoShardArt, EveryItemGraphicTheShardSendsHasArt)
{
    fixtures::TempDir dir;
    fixtures::WriteDemoDataSet(dir.Path());
    std::ifstream index(dir.Path() / "artidx.mul", std::ios::binary);
    ASSERT_TRUE(index.good());
    const std::string entries((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    auto hasArt = [&](uint16_t graphic) {
        // Index entries are 12 bytes and item art follows 0x4000 land entries: graphic 0x0EED is
        // entry 0x4EED, at byte 242460.
        const size_t at = (0x4000u + graphic) * 12u;
        if (at + 12 > entries.size())
            return false;
        // Each char goes through uint8_t first, as a signed char of 0x80 or more would otherwise
        // smear ones over the higher bytes.
        auto le32 = [&](size_t p) {
            return static_cast<uint32_t>(static_cast<uint8_t>(entries[p])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(entries[p + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(entries[p + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(entries[p + 3])) << 24;
        };
        // An entry has art only if its offset is not the all-ones marker and its length is not
        // zero.
        return le32(at) != 0xFFFFFFFFu && le32(at + 4) != 0;
    };
    const peer::DemoWorld world = peer::MakeDemoWorld();
    std::set<uint16_t> graphics;
    for (const peer::Equipment& e : world.playerEquipment)
        graphics.insert(e.graphic);
    for (const auto& list : world.mobileEquipment)
        for (const peer::Equipment& e : list)
            graphics.insert(e.graphic);
    for (const auto* contents : {&world.backpackContents, &world.chestContents})
        for (const peer::Contained& c : *contents)
            graphics.insert(c.graphic);
    for (const auto& packet : world.items) {
        // The graphic is stored high byte first at bytes 7 and 8, so 0E ED gives 0x0EED.
        const uint16_t graphic = static_cast<uint16_t>(packet[7] << 8 | packet[8]);
        if (graphic < 0x4000) // multis are drawn from their pieces
            graphics.insert(graphic);
    }
    // Guards against a pass with nothing checked: the loop below would succeed on an empty set.
    ASSERT_GT(graphics.size(), 5u);
    for (uint16_t graphic : graphics)
        EXPECT_TRUE(hasArt(graphic)) << "no art for 0x" << std::hex << graphic;
}

} // namespace
