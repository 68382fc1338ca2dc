// Object properties: revisions to requests, the batched and single request forms, replies into
// the cache, titles and tooltips, and the item-properties window on the demo shard.
#include "fixtures/DemoShardTest.h"
#include "fixtures/SentPackets.h"
#include "peer/DragAnswers.h"

#include "core/Clock.h"
#include "core/LocalizedText.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "graphics/GumpArt.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/ObjectProperties.h"
#include "net/GameConnection.h"
#include "graphics/BackBuffer.h"
#include "net/PacketIds.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "fixtures/SpellArt.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

Bytes Reply(uint32_t serial, int32_t revision, const std::vector<std::pair<uint32_t, std::u16string>>& records,
            uint16_t kind = 1)
{
    Bytes p{0xD6, 0, 0, static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind)};
    auto u32 = [&p](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            p.push_back(static_cast<uint8_t>(v >> s));
    };
    u32(serial);
    p.push_back(0);
    p.push_back(0);
    u32(static_cast<uint32_t>(revision));
    for (const auto& [number, text] : records) {
        u32(number);
        p.push_back(static_cast<uint8_t>((text.size() * 2) >> 8));
        p.push_back(static_cast<uint8_t>(text.size() * 2));
        for (char16_t c : text) {
            p.push_back(static_cast<uint8_t>(c));
            p.push_back(static_cast<uint8_t>(c >> 8));
        }
    }
    u32(0);
    p[1] = static_cast<uint8_t>(p.size() >> 8);
    p[2] = static_cast<uint8_t>(p.size());
    return p;
}
Bytes Revision(uint32_t serial, int32_t revision)
{
    Bytes p{0xDC};
    for (uint32_t v : {serial, static_cast<uint32_t>(revision)})
        for (int s = 24; s >= 0; s -= 8)
            p.push_back(static_cast<uint8_t>(v >> s));
    return p;
}

class ObjectPropertiesTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        // What the login takes from the shard's character list (bit 5: object properties); the
        // test plays the login's part, so it sets it as the login would.
        SetFeatureFlags(0x2C);
        EnterDemoWorld();
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        SetItemPropsMode(2, 0);
        SetFeatureFlags(0);
        DemoShardTest::TearDown();
    }
    // The backpack's first item and the chest's coins: in containers, known to the world.
    uint32_t BagItem() const { return m_server.World().backpackContents.at(0).serial; }
    uint32_t Coins() const { return m_server.World().chestContents.at(0).serial; }
    // The war axe the player wears.
    uint32_t Axe() const
    {
        for (const peer::Equipment& e : m_server.World().playerEquipment)
            if (e.graphic == fixtures::kDemoWeaponItem)
                return e.serial;
        return 0;
    }
};

TEST_F(ObjectPropertiesTest, TheShardsRevisionsBringRepliesIntoTheCache)
{
    // Bit 5 of the character list: the shard's 0xDC notices queue requests, sent as 0xD6.
    ASSERT_TRUE(RunUntil([this] { return FindPropertyList(Coins()) != nullptr; }));
    EXPECT_TRUE(IsBatchedPropertyRequests());
    EXPECT_FALSE(GameReceived(PacketId::ObjectProperties).empty());
    for (const Bytes& request : GameReceived(PacketId::ObjectProperties))
        EXPECT_LE((request.size() - 3) / 4, 15u);
    std::u16string title, body;
    FormatPropertyTitle(Coins(), title, false, true);
    EXPECT_EQ(Narrow(title), "40 Gold Coins");
    FormatPropertyTitle(Coins(), title, false, false);
    EXPECT_EQ(Narrow(title), "Gold Coins");
    BuildPropertyTooltip(Coins(), body, false, true);
    EXPECT_EQ(body, u"") << "coins wear out nothing and ask no strength";
    ASSERT_TRUE(RunUntil([this] { return FindPropertyList(Axe()) != nullptr; }));
    BuildPropertyTooltip(Axe(), body, false, true);
    EXPECT_EQ(Narrow(body),
              "Durability 45 / 50<BR><BASEFONT COLOR=#FF0000>Strength Requirement 120<BASEFONT COLOR=#FFFFFF>");
    ThePlayer->m_strength = 150;
    BuildPropertyTooltip(Axe(), body, false, true);
    EXPECT_EQ(Narrow(body), "Durability 45 / 50<BR>Strength Requirement 120");

    // Mobiles, the player too, have their names as titles: without a list a mobile's title would
    // be empty and the hover window would read "...".
    const peer::DemoWorld& world = m_server.World();
    const std::pair<uint32_t, const char*> mobiles[] = {{world.player.serial, "Tester"},
                                                        {world.mobiles.at(0).serial, "Mira The Weaver"}};
    for (const auto& [serial, name] : mobiles) {
        ASSERT_TRUE(RunUntil([serial = serial] { return FindPropertyList(serial) != nullptr; })) << name;
        FormatPropertyTitle(serial, title, false, true);
        EXPECT_EQ(Narrow(title), name);
        BuildPropertyTooltip(serial, body, false, true);
        EXPECT_EQ(body, u"") << "a name alone has no property lines";
    }

    // The shard's transfer after entering the world is in the user folder's log.
    std::ifstream log(std::filesystem::current_path() / "translog.txt");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Transfer ID: 7001\n"), std::string::npos);
    EXPECT_NE(text.find("Item 1 - 1 gold coin\n"), std::string::npos) << text;
}

TEST_F(ObjectPropertiesTest, RevisionsRepliesAndRequestForms)
{
    ASSERT_TRUE(RunUntil([] { return PendingPropertyRequestCount() == 0; }));
    const uint32_t item = BagItem();
    HandleObjectProperties(Reply(item, 5, {{1050039, u"1\tshirt"}, {1060639, u"1\t2"}, {1060639, u"3\t4"}}));
    const PropertyList* list = FindPropertyList(item);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries.size(), 2u) << "a number seen twice keeps the later record, at the end";
    EXPECT_EQ(list->entries[1].text, u"3\t4");

    struct Case {
        int32_t revision;
        bool queues;
    } cases[] = {{5, false}, {4, false}, {6, true}};
    for (const Case& c : cases) {
        HandleItemRevision(Revision(item, c.revision));
        EXPECT_EQ(PendingPropertyRequestCount(), c.queues ? 1u : 0u) << c.revision;
    }

    // A reply with a first word above 1 is ignored; a lying text length stays in the packet.
    HandleObjectProperties(Reply(item, 9, {{1050039, u"x"}}, 2));
    EXPECT_EQ(FindPropertyList(item)->revision, 5);
    Bytes lying = Reply(item, 7, {{1050039, u"abc"}});
    lying[19] = 0x7F; // the text claims 0x7Fxx bytes
    HandleObjectProperties(lying);
    EXPECT_EQ(FindPropertyList(item)->revision, 7);

    // Before any 0xDC, requests go out one 0xBF 0x10 each; with 0xDC, 15 in one 0xD6 per tick.
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    const uint32_t coins = Coins();
    HandlePropertyOrItemText(Bytes{uint8_t(coins >> 24), uint8_t(coins >> 16), uint8_t(coins >> 8), uint8_t(coins), 0, 0, 0, 9});
    EXPECT_FALSE(IsBatchedPropertyRequests());
    RequestObjectProperties();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], ToByte(PacketId::GeneralInfo));
    EXPECT_EQ(Bytes(sent[0].begin() + 3, sent[0].end()),
              (Bytes{0, 0x10, uint8_t(coins >> 24), uint8_t(coins >> 16), uint8_t(coins >> 8), uint8_t(coins)}));
    SetSentPacketSink(nullptr);
}

// The backpack's items are known only once it opens: their revisions follow the contents, so a
// hover there shows the item's name and properties, not "..." or a bare amount.
TEST_F(ObjectPropertiesTest, AnItemInTheOpenedBackpackHasItsNameAndProperties)
{
    ASSERT_TRUE(RunUntil([this] { return FindPropertyList(Coins()) != nullptr; }));
    EXPECT_EQ(FindObjectBySerial(BagItem()), nullptr);
    SendPacket(BuildDoubleClick(m_server.World().backpack));
    ASSERT_TRUE(RunUntil([this] { return PropertyCount(BagItem()) > 0; }));
    std::u16string title;
    FormatPropertyTitle(BagItem(), title, false, true);
    EXPECT_EQ(Narrow(title), "1 Bag");
    EXPECT_EQ(PropertyCount(BagItem()), 1);
}

// 20 coins split from the backpack's 120 once showed "120 Gold Coin" with a durability and a
// strength requirement: the shard answered from the world as it began, at one revision for
// ever, so the client had no reason to ask again.
TEST_F(ObjectPropertiesTest, ASplitPileShowsItsOwnAmountAndTheRestTheirs)
{
    const uint32_t backpack = m_server.World().backpack, coins = m_server.World().backpackContents.at(1).serial;
    SendPacket(BuildDoubleClick(backpack));
    ASSERT_TRUE(RunUntil([&] { return FindObjectBySerial(coins) != nullptr && PropertyCount(coins) > 0; }));
    std::u16string title, body;
    FormatPropertyTitle(coins, title, false, true);
    EXPECT_EQ(Narrow(title), "120 Gold Coins");

    // The shard's answers to the lift come while the coins are in hand, as behind the amount box;
    // the client asks nothing about what it holds.
    PickUpObject(FindObjectBySerial(coins), 20);
    uint32_t rest = 0;
    ASSERT_TRUE(RunUntil([&] {
        for (const peer::DemoItem& item : peer::DemoItemsIn(backpack))
            if (item.serial != coins && item.graphic == 0x0EED && FindObjectBySerial(item.serial) != nullptr)
                rest = item.serial;
        return rest != 0 && PropertyCount(rest) > 0;
    }));
    SendPacket(BuildDropItem(coins, 20, 30, 0, backpack));
    ASSERT_TRUE(RunUntil([&] {
        return FindPropertyList(coins) != nullptr && FindPropertyList(coins)->revision == 2 && PropertyCount(coins) > 0;
    }));
    FormatPropertyTitle(coins, title, false, true);
    EXPECT_EQ(Narrow(title), "20 Gold Coins");
    FormatPropertyTitle(rest, title, false, true);
    EXPECT_EQ(Narrow(title), "100 Gold Coins");
    for (uint32_t pile : {coins, rest}) {
        BuildPropertyTooltip(pile, body, false, true);
        EXPECT_EQ(body, u"");
    }
}

TEST_F(ObjectPropertiesTest, HoveringAnItemOpensTheWindowAfter400Ms)
{
    ASSERT_TRUE(RunUntil([this] { return FindPropertyList(Axe()) != nullptr; }));
    ShowItemProps(Axe(), 0, 1);
    EXPECT_FALSE(IsItemPropsOpen());
    m_client.now += 399;
    ItemPropsTick();
    EXPECT_FALSE(IsItemPropsOpen()) << "399 ms is not yet";
    m_client.now += 1;
    ItemPropsTick();
    ASSERT_TRUE(IsItemPropsOpen());
    EXPECT_EQ(GetShownPropsSerial(), Axe());
    EXPECT_NE(Narrow(ItemPropsBody()).find("<BASEFONT COLOR=#FF0000>Strength Requirement 120"), std::string::npos);
    HideItemProps();
    EXPECT_FALSE(IsItemPropsOpen());

    // Moving to another item starts the delay again.
    ShowItemProps(Coins(), 0, 1);
    m_client.now += 300;
    const uint32_t chest = m_server.World().chest;
    ShowItemProps(chest, 0, 1);
    m_client.now += 300;
    ItemPropsTick();
    EXPECT_FALSE(IsItemPropsOpen());
    m_client.now += 100;
    ItemPropsTick();
    EXPECT_TRUE(IsItemPropsOpen());
    EXPECT_EQ(GetShownPropsSerial(), chest);

    // The mode steps and is stored.
    SetItemPropsMode(3, 1);
    EXPECT_EQ(GetItemPropsMode(), 3);
    EXPECT_EQ(GetStringOption(u"ItemPropsMode"), "Single Click");
    SetItemPropsMode(4, 1);
    EXPECT_EQ(GetItemPropsMode(), 0);
    SetItemPropsMode(2, 1);
}

// The window is as wide as its text (measured uncentred; laid out centred at the 640 of the
// measure it took the whole width) and is kept on the screen by that size wherever the pointer is.
TEST_F(ObjectPropertiesTest, TheHoverWindowFitsItsTextAndStaysOnTheScreen)
{
    ASSERT_TRUE(RunUntil([this] { return FindPropertyList(Coins()) != nullptr; }));
    for (int32_t cursorX : {5, 320, BackBuffer.width - 5}) {
        SCOPED_TRACE(cursorX);
        m_client.Backend().SetCursorPosition(cursorX, 200);
        ShowItemProps(Coins(), 0, 1);
        m_client.now += 400;
        ItemPropsTick();
        Gump* window = FindTopGumpOfKind(GumpKind::NewItemProp);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(IsItemPropsOpen());
        EXPECT_LT(window->m_width, 320);
        EXPECT_GE(window->m_x, 0);
        EXPECT_LE(window->m_x + window->m_width, BackBuffer.width);
        EXPECT_FALSE(cursorX >= window->m_x && cursorX < window->m_x + window->m_width) << "beside the pointer";
        HideItemProps();
    }
}

// Collapsed, the window is its mode's icon at its remembered place. In "Follow Mouse" a hover
// pops it open beside the pointer while a separate icon holds that place: the desktop saves the
// icon's place, a drag moves it, and the window collapses back wherever the icon was left.
TEST_F(ObjectPropertiesTest, TheCollapsedWindowIsItsModeIconAndComesBackToIt)
{
    ASSERT_TRUE(RunUntil([this] { return FindPropertyList(Coins()) != nullptr; }));
    CreateItemPropsGump(); // as the world entry does
    Gump* window = FindTopGumpOfKind(GumpKind::NewItemProp);
    ASSERT_NE(window, nullptr);
    auto artSize = [](int32_t art) {
        int32_t w = 0, h = 0;
        GetGumpSize(art, &w, &h);
        return std::pair{w, h};
    };
    EXPECT_EQ(window->m_visible, 1);
    EXPECT_EQ(std::pair(window->m_width, window->m_height), artSize(225));
    EXPECT_TRUE(window->HitTest(window->m_width / 2, window->m_height / 2)) << "the icon takes the mouse";
    const int32_t homeX = window->m_x, homeY = window->m_y;

    m_client.Backend().SetCursorPosition(320, 200);
    ShowItemProps(Coins(), 0, 1);
    m_client.now += 400;
    ItemPropsTick();
    ASSERT_TRUE(IsItemPropsOpen());
    Gump* icon = FindTopGumpOfKind(GumpKind::ItemPropertiesIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(std::pair(icon->m_x, icon->m_y), std::pair(homeX, homeY));
    EXPECT_NE(std::pair(window->m_x, window->m_y), std::pair(homeX, homeY)) << "popped open by the pointer";
    int32_t savedX = 0, savedY = 0;
    MoveGumpTo(icon, 100, 120, 1, nullptr, 0);
    window->GetSavePosition(savedX, savedY);
    EXPECT_EQ(std::pair(savedX, savedY), std::pair(100, 120));

    HideItemProps();
    EXPECT_FALSE(IsItemPropsOpen());
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::ItemPropertiesIcon), nullptr);
    EXPECT_EQ(std::pair(window->m_x, window->m_y), std::pair(100, 120));
    EXPECT_EQ(window->m_visible, 1);

    // A double click on the icon steps the mode; "Single Click" has its own art.
    window->OnLeftButtonDown(5, 5);
    window->OnLeftButtonUp(5, 5);
    window->OnLeftButtonDown(5, 5);
    window->OnLeftButtonUp(5, 5);
    EXPECT_EQ(GetItemPropsMode(), 3);
    EXPECT_EQ(std::pair(window->m_width, window->m_height), artSize(236));

    // Without the icon option the pop-up modes hide the collapsed window; the framed ones do not.
    SetOption(BoolOpt::ItemPropsIcon, false);
    ItemPropsTick();
    EXPECT_EQ(window->m_visible, 0);
    SetItemPropsMode(0, 0);
    ItemPropsTick();
    EXPECT_EQ(window->m_visible, 1);
    EXPECT_EQ(std::pair(window->m_width, window->m_height), artSize(227));
    SetOption(BoolOpt::ItemPropsIcon, true);

    // "Always Up" is open at once; its mode button folds it and steps to "Follow Mouse".
    SetItemPropsMode(1, 0);
    ASSERT_TRUE(IsItemPropsOpen());
    Gump* button = window->FindChildAt(window->m_width - 15, 3, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsKind(GumpKind::Button));
    button->OnLeftButtonDown(2, 2);
    button->OnLeftButtonUp(2, 2);
    EXPECT_FALSE(IsItemPropsOpen());
    EXPECT_EQ(GetItemPropsMode(), 2);
}

} // namespace
