// The demo shard's answers the inventory windows rely on: drops into a bag and onto a pile, double
// clicks on containers and mobiles; and those of the status windows and the party.
#include "peer/DragAnswers.h"
#include "net/PacketIds.h"
#include "peer/StatusAnswers.h"
#include "peer/WorldScript.h"

#include "fixtures/DemoData.h"
#include "fixtures/SpellArt.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes U32(Bytes b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
    return b;
}
Bytes U16(Bytes b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
    return b;
}
peer::ClientPacket Client(Bytes bytes) { return {bytes[0], std::move(bytes)}; }
peer::ClientPacket PickUp(uint32_t serial, uint16_t amount) { return Client(U16(U32({0x07}, serial), amount)); }
peer::ClientPacket Drop(uint32_t serial, uint16_t x, uint16_t y, uint32_t container)
{
    Bytes b = U16(U16(U32({0x08}, serial), x), y);
    b.push_back(0);
    return Client(U32(b, container));
}

constexpr uint32_t kBag = 0x40000010, kPile = 0x40000011, kHeld = 0x40000012, kMobile = 0x00000300;

class DemoShardAnswerTest : public testing::Test {
protected:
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
    ASSERT_TRUE(peer::AnswerPickUp(PickUp(kHeld, 7)).empty());
    peer::Answers intoBag = peer::AnswerDrop(Drop(kHeld, 30, 40, kBag));
    ASSERT_EQ(intoBag.size(), 2u);
    EXPECT_EQ(intoBag[0], peer::ContainerItemPacket({kHeld, 0x0EED, 7, 30, 40, kBag, 0}));
    EXPECT_EQ(intoBag[1], peer::ItemRevisionPacket(kHeld, 1));

    ASSERT_TRUE(peer::AnswerPickUp(PickUp(kHeld, 7)).empty());
    peer::Answers ontoPile = peer::AnswerDrop(Drop(kHeld, 50, 60, kPile));
    ASSERT_EQ(ontoPile.size(), 3u);
    EXPECT_EQ(ontoPile[0], peer::DeleteObjectPacket(kHeld));
    EXPECT_EQ(ontoPile[1], peer::ContainerItemPacket({kPile, 0x0EED, 47, 50, 60, kBag, 0}));
    // A pile of a new amount has a new property list.
    EXPECT_EQ(ontoPile[2], peer::ItemRevisionPacket(kPile, 2));

    // The merged item is gone: lifting it again is refused.
    EXPECT_EQ(peer::AnswerPickUp(PickUp(kHeld, 7)), peer::Answers{peer::PickUpRejectedPacket(0)});
}

TEST_F(DemoShardAnswerTest, PartOfAPileLeavesTheRestInTheBag)
{
    // The client lets go of the whole pile when it lifts part of it: the rest must come back.
    peer::Answers lift = peer::AnswerPickUp(PickUp(kPile, 15));
    ASSERT_EQ(lift.size(), 3u);
    ASSERT_GE(lift[0].size(), 20u);
    const uint32_t rest = uint32_t{lift[0][1]} << 24 | uint32_t{lift[0][2]} << 16 | uint32_t{lift[0][3]} << 8 | lift[0][4];
    EXPECT_NE(rest, kPile);
    EXPECT_EQ(lift[0], peer::ContainerItemPacket({rest, 0x0EED, 25, 50, 60, kBag, 0}));
    // Both piles' property lists are new: the held one's at the next revision, or the client
    // keeps showing the whole pile's amount for the part in hand.
    EXPECT_EQ(lift[1], peer::ItemRevisionPacket(rest, 1));
    EXPECT_EQ(lift[2], peer::ItemRevisionPacket(kPile, 2));

    // The hand holds the 15 asked for; dropped on the ground they leave the bag's list.
    EXPECT_EQ(peer::AnswerDrop(Drop(kPile, 100, 200, 0xFFFFFFFF)),
              (peer::Answers{peer::WorldItemPacket(kPile, 0x0EED, 15, 100, 200, 0), peer::ItemRevisionPacket(kPile, 2)}));
    EXPECT_EQ(peer::AnswerDoubleClick(Client(U32({0x06}, kBag)))[1],
              peer::ContainerContentsPacket({{rest, 0x0EED, 25, 50, 60, kBag, 0}}));

    // The whole of a pile, or a pile on the ground, is lifted without an answer.
    EXPECT_TRUE(peer::AnswerPickUp(PickUp(rest, 25)).empty());
    EXPECT_TRUE(peer::AnswerPickUp(PickUp(kHeld, 3)).empty());
}

TEST_F(DemoShardAnswerTest, DoubleClicksOpenTheBagAndPaperdolls)
{
    peer::Answers bag = peer::AnswerDoubleClick(Client(U32({0x06}, kBag)));
    ASSERT_EQ(bag.size(), 3u);
    EXPECT_EQ(bag[0], peer::OpenContainerPacket(kBag, 61));
    EXPECT_EQ(bag[1], peer::ContainerContentsPacket({{kPile, 0x0EED, 40, 50, 60, kBag, 0}}));
    // The contents' property revisions come after them, once the client knows the items.
    EXPECT_EQ(bag[2], peer::ItemRevisionPacket(kPile, 1));

    EXPECT_EQ(peer::AnswerDoubleClick(Client(U32({0x06}, kMobile))),
              peer::Answers{peer::OpenPaperdollPacket(kMobile, "Mira the weaver", 0)});
    EXPECT_EQ(peer::AnswerDoubleClick(Client(U32({0x06}, kMobile | 0x80000000u))),
              peer::Answers{peer::OpenPaperdollPacket(kMobile, "Mira the weaver", 2)});
    EXPECT_TRUE(peer::AnswerDoubleClick(Client(U32({0x06}, kPile))).empty());
    EXPECT_TRUE(peer::AnswerDoubleClick(Client({0x06, 0x40})).empty());
}

// A client packet of 0xBF with its length big-endian, as the shard reads it.
peer::ClientPacket GeneralInfo(uint16_t sub, Bytes fields)
{
    Bytes b = U16(U16({0xBF}, static_cast<uint32_t>(5 + fields.size())), sub);
    b.insert(b.end(), fields.begin(), fields.end());
    return Client(b);
}

TEST(DemoShardStatusTest, StatusRenameLocksAndParty)
{
    const peer::DemoWorld world = peer::MakeDemoWorld();
    peer::DemoStatus shard;
    shard.Start(world);
    const uint32_t player = world.player.serial, mira = world.mobiles[0].serial, horse = world.mobiles[1].serial;
    const uint32_t dummy = world.mobiles[3].serial;
    // 0x34 type 4: version 4 and the locks for the player, version 1 for others.
    auto answers = shard.Answer(Client(U32(U32({0x34}, 0xEDEDEDED), 0) ));
    EXPECT_TRUE(answers.empty()) << "a request too short is not answered";
    Bytes request = U32(U32({0x34}, 0xEDEDEDED), 0);
    request.resize(5);
    request.push_back(4);
    answers = shard.Answer(Client(U32(request, player)));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0][0], ToByte(PacketId::Status));
    EXPECT_EQ(answers[0][42], 4);
    EXPECT_EQ(answers[1][4], 0x19);
    answers = shard.Answer(Client(U32(request, mira)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][42], 1);
    // The stat lock comes back as the player's locks.
    answers = shard.Answer(GeneralInfo(0x1A, {1, 2}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].back(), 2 << 2);
    // The pet takes its new name.
    Bytes rename = U32({0x75}, horse);
    std::string name = "Swift";
    name.resize(30, '\0');
    rename.insert(rename.end(), name.begin(), name.end());
    answers = shard.Answer(Client(rename));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answers[0][7])), "Swift");
    // Attacking the dummy: attacker, poison and hits; it drains a second later.
    answers = shard.Answer(Client(U32({0x05}, dummy)));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0][0], ToByte(PacketId::Attacker));
    EXPECT_EQ(answers[1][0], ToByte(PacketId::StatusFlagsUpdate));
    EXPECT_EQ(answers[2][0], ToByte(PacketId::Hits));
    answers = shard.Tick(peer::DemoStatus::Clock::now() + std::chrono::seconds(2));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_LT(shard.DummyHits(), 100);
    // The party: add asks for a target, the target joins, text is echoed, removal ends it.
    answers = shard.Answer(GeneralInfo(6, {1, 0, 0, 0, 0}));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0][0], ToByte(PacketId::Target));
    Bytes target = {0x6C, 0};
    target.insert(target.end(), answers[0].begin() + 2, answers[0].begin() + 7);
    target = U32(target, mira);
    target.resize(19, 0);
    answers = shard.Answer(Client(target));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(shard.Party(), (std::vector<uint32_t>{player, mira}));
    answers = shard.Answer(GeneralInfo(6, {4, 0, 'h', 0, 'i', 0, 0}));
    EXPECT_EQ(answers.size(), 2u);
    answers = shard.Answer(GeneralInfo(6, U32({2}, mira)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][5], 2);
    EXPECT_TRUE(shard.Party().empty());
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
        const size_t at = (0x4000u + graphic) * 12u;
        if (at + 12 > entries.size())
            return false;
        auto le32 = [&](size_t p) {
            return static_cast<uint32_t>(static_cast<uint8_t>(entries[p])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(entries[p + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(entries[p + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(entries[p + 3])) << 24;
        };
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
        const uint16_t graphic = static_cast<uint16_t>(packet[7] << 8 | packet[8]);
        if (graphic < 0x4000) // multis are drawn from their pieces
            graphics.insert(graphic);
    }
    ASSERT_GT(graphics.size(), 5u);
    for (uint16_t graphic : graphics)
        EXPECT_TRUE(hasArt(graphic)) << "no art for 0x" << std::hex << graphic;
}

// Every spell of the demo spellbook shows its own page icon: one art drawn over another's number
// put a blank box over the second spell's name.
TEST(DemoShardArt, EverySpellOfTheFirstBookHasAnIconOfItsOwnSize)
{
    const std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoSpellGumpArt();
    const int32_t iconShape = art.at(2240).extra;
    for (int32_t spell = 1; spell <= 64; ++spell)
        EXPECT_EQ(art.at(2239 + spell).extra, iconShape) << "spell " << spell;
}

} // namespace
