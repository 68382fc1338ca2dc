// Buying, selling and trading with the demo shard's weaver on the loopback: her popup's "Buy"
// opens the shop from 0x3C, 0x74 and 0x24; double clicks fill the bill; the signed bill sends
// 0x3B and the shard's 0x3B flag 0 closes shop and bill; "Sell" opens the sell list from 0x9E and
// its bill sends 0x9F; "trade" opens a trade whose accept box follows the shard and which a
// right click cancels.
#include "fixtures/DemoShardTest.h"

#include "core/Memory.h"
#include "core/WordFilters.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/ShopGump.h"
#include "gumps/interaction/TradeGump.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "peer/DragAnswers.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "world/Items.h"
#include "world/WorldLists.h"

namespace {

class ShopTradeLoopbackTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        DemoShardTest::TearDown();
        platform::SetDoubleClickTimeForTesting(0);
        peer::ClearDemoItems();
        ClearIgnoreList();
    }
    void ChooseFromWeaver(uint16_t tag)
    {
        SendPacket(BeginGeneralInfo(GeneralInfoCommand::PopupMenuChoice).U32(m_server.World().vendor).U16(tag).Finish());
    }
    // The items directly in the container, as the client holds them.
    static std::vector<Item*> In(uint32_t container)
    {
        std::vector<Item*> out;
        for (uint32_t serial = 0x40000100; serial < 0x40001000; ++serial)
            if (Item* item = FindObjectBySerial(serial);
                item != nullptr && item->m_parent != nullptr && item->m_parent->Serial() == container)
                out.push_back(item);
        return out;
    }
    static int32_t CountOf(uint32_t container, uint16_t graphic)
    {
        int32_t count = 0;
        for (Item* item : In(container))
            count += item->m_graphic == graphic ? item->m_amount : 0;
        return count;
    }
    void OpenBackpack()
    {
        SendPacket(BuildDoubleClick(m_server.World().backpack));
        ASSERT_TRUE(RunUntil([this] { return !In(m_server.World().backpack).empty(); }));
    }
    // A double click on the list row at y (the shop's own coordinates).
    void DoubleClickRow(ShopGump* shop, int32_t y)
    {
        for (int i = 0; i < 2; ++i) {
            shop->OnLeftButtonDown(60, y);
            shop->OnLeftButtonUp(60, y);
        }
    }
};

TEST_F(ShopTradeLoopbackTest, BuyingFromTheWeaverWithASignedBill)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    OpenBackpack();
    Item* vendor = FindObjectBySerial(world.vendor);
    ASSERT_NE(vendor, nullptr);
    ChooseFromWeaver(3);
    ASSERT_TRUE(RunUntil([vendor] { return FindShopOf(vendor) != nullptr; }));
    ShopGump* shop = FindShopOf(vendor);
    // The player's status follows the list: the bill shows the 120 coins carried and the bank's 1400.
    ASSERT_TRUE(RunUntil([shop] { return shop->playerGold == 1520; }));
    ASSERT_EQ(shop->Goods().size(), 3u);
    EXPECT_EQ(shop->ListingText(shop->Goods()[0]), u"a folded shirt at 12gp");
    EXPECT_EQ(shop->ListedAmount(0x40000312), 20);
    ASSERT_NE(shop->Bill(), nullptr);
    EXPECT_EQ(shop->Bill()->m_x, shop->m_x + 170);

    platform::SetDoubleClickTimeForTesting(500);
    DoubleClickRow(shop, 70);
    DoubleClickRow(shop, 70);
    EXPECT_EQ(shop->BillAmount(0x40000312), 2);
    shop->AddBuyAmount(kOneOffLayer, 0x40000314, 5);
    EXPECT_EQ(shop->BillAmount(0x40000314), 1);
    EXPECT_EQ(shop->Bill()->total, 2 * 12 + 150);

    BillAccept(shop->Bill());
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::ShopDone).empty(); }));
    EXPECT_EQ(GameReceived(PacketId::ShopDone)[0], (std::vector<uint8_t>{0x3B, 0x00, 0x16, 0x00, 0x00, 0x03, 0x00, 0x02,
                                                           0x1A, 0x40, 0x00, 0x03, 0x12, 0x00, 0x02,
                                                           0x1B, 0x40, 0x00, 0x03, 0x14, 0x00, 0x01}));
    ASSERT_TRUE(RunUntil([vendor] { return FindShopOf(vendor) == nullptr; }));
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::Bill), nullptr);
    // A closing shop empties the vendor's stock without telling the player the bought lines
    // left the list, as if the purchase had failed.
    for (const JournalEntry& line : GetJournal())
        EXPECT_EQ(line.text.find("removed from shopping list"), std::string::npos) << line.text;
    // The goods are in the backpack, paid with its coins first.
    const uint16_t shirt = world.restockedGoods[0].graphic, book = world.oneOffGoods[0].graphic;
    ASSERT_TRUE(RunUntil([&] { return CountOf(world.backpack, book) == 1; }));
    EXPECT_EQ(CountOf(world.backpack, shirt), 1 + 2) << "the folded shirt it had and the two bought";
    EXPECT_EQ(CountOf(world.backpack, 0x0EED), 0);
    EXPECT_EQ(m_server.Status().PlayerGold(), 1520u - 174u);
}

TEST_F(ShopTradeLoopbackTest, SellingToTheWeaverSendsTheSellReply)
{
    EnterDemoWorld();
    OpenBackpack();
    Item* vendor = FindObjectBySerial(m_server.World().vendor);
    ChooseFromWeaver(4);
    ASSERT_TRUE(RunUntil([vendor] { return FindShopOf(vendor) != nullptr; }));
    ShopGump* shop = FindShopOf(vendor);
    EXPECT_TRUE(shop->sellMode);
    // Each of the backpack's things by its name; the coins pay and are not offered for sale.
    ASSERT_EQ(shop->entries.size(), m_server.World().backpackContents.size() - 1);
    std::vector<std::string> names;
    for (const ShopListEntry& entry : shop->entries) {
        EXPECT_NE(entry.graphic, 0x0EED);
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"bag", "folded shirt", "spellbook"}));
    shop->AddSellAmount(1, 1); // the folded shirt
    shop->AddSellAmount(0, 5); // the bag: only one
    EXPECT_EQ(shop->BillAmount(0x40000112), 1);
    EXPECT_EQ(shop->BillAmount(0x40000110), 1);
    BillAccept(shop->Bill());
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::SellReply).empty(); }));
    EXPECT_EQ(GameReceived(PacketId::SellReply)[0], (std::vector<uint8_t>{0x9F, 0x00, 0x15, 0x00, 0x00, 0x03, 0x00, 0x00, 0x02,
                                                           0x40, 0x00, 0x01, 0x12, 0x00, 0x01,
                                                           0x40, 0x00, 0x01, 0x10, 0x00, 0x01}));
    ASSERT_TRUE(RunUntil([vendor] { return FindShopOf(vendor) == nullptr; }));
    // The shirt and the bag leave the backpack and their prices join the coins.
    const uint32_t pack = m_server.World().backpack;
    ASSERT_TRUE(RunUntil([pack] { return CountOf(pack, 0x0EED) == 120 + 16; }));
    EXPECT_EQ(FindObjectBySerial(0x40000110), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000112), nullptr);
    ASSERT_TRUE(RunUntil([] {
        return !GetJournal().empty() && GetJournal().back().text.find("You sold a folded shirt and a bag for 16 gold.") != std::string::npos;
    }));
}

TEST_F(ShopTradeLoopbackTest, ATradeFollowsTheShardsAcceptAndClosesOnCancel)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    SendUnicodeSpeech(u"trade", 0);
    ASSERT_TRUE(RunUntil([&world] { return FindTradeOf(world.tradeOwn) != nullptr; }));
    TradeGump* trade = FindTradeOf(world.tradeOwn);
    EXPECT_EQ(trade->partnerName, "Mira the weaver");
    ASSERT_NE(trade->ownPane, nullptr);
    // The box asks and stays as it was until the shard answers.
    trade->ownBox->OnLeftButtonDown(2, 2);
    trade->ownBox->OnLeftButtonUp(2, 2);
    EXPECT_EQ(trade->ownBox->isOn, 0);
    ASSERT_TRUE(RunUntil([trade] { return trade->ownBox->isOn != 0; }));
    EXPECT_NE(trade->partnerBox->isOn, 0);
    EXPECT_EQ(GameReceived(PacketId::SecureTrade)[0], (std::vector<uint8_t>{0x6F, 0x00, 0x11, 0x02, 0x40, 0x00, 0x03, 0x20, 0x00,
                                                           0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // A click on the partner's box changes nothing and sends nothing.
    trade->partnerBox->OnLeftButtonUp(2, 2);
    EXPECT_EQ(GameReceived(PacketId::SecureTrade).size(), 1u);

    trade->OnRightButtonUp(5, 5);
    ASSERT_TRUE(RunUntil([&world] { return FindTradeOf(world.tradeOwn) == nullptr; }));
    EXPECT_EQ(GameReceived(PacketId::SecureTrade).size(), 2u);
    // The trade's two containers end with it rather than stay on the ground.
    EXPECT_TRUE(RunUntil([&world] {
        return FindObjectBySerial(world.tradeOwn) == nullptr && FindObjectBySerial(world.tradePartner) == nullptr;
    }));
}

TEST_F(ShopTradeLoopbackTest, AnIgnoredPartnerGetsOneDeclineAndNoWindow)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    ASSERT_TRUE(AddIgnoreEntry("Mira", world.vendor));
    SendUnicodeSpeech(u"trade", 0);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::SecureTrade).empty(); }));
    for (int i = 0; i < 3; ++i)
        Pass();
    EXPECT_EQ(FindTradeOf(world.tradeOwn), nullptr);
    ASSERT_EQ(GameReceived(PacketId::SecureTrade).size(), 1u);
    EXPECT_EQ(GameReceived(PacketId::SecureTrade)[0], (std::vector<uint8_t>{0x6F, 0x00, 0x11, 0x01, 0x40, 0x00, 0x03, 0x20, 0x00,
                                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

} // namespace
