// The whole client against the demo shard on the loopback: double-clicking the player opens the
// dressed paperdoll (0x88), its backpack opens with its contents (0x24, 0x3C), and lifting part of
// the coins asks for the amount and sends 0x07 with the typed amount; the paperdoll's status button
// brings the filled status window, attacking the training dummy opens its draining combatant bar,
// and the companion joins a party and answers its text; the skills button brings the skills
// window, whose use button raises a skill until the rise is told.
#include "fixtures/DemoShardTest.h"

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/ContainerGump.h"
#include "gumps/character/PaperdollGump.h"
#include "gumps/character/SkillGump.h"
#include "gumps/character/StatusGump.h"
#include "gumps/character/TargetGump.h"
#include "gumps/interaction/Journal.h"
#include "gumps/character/StackGump.h"
#include "login/LoginFlow.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "peer/DragAnswers.h"
#include "peer/TestServer.h"
#include "platform/headless/FramePng.h"
#include "ui/Controls.h"
#include "ui/GumpManager.h"
#include "ui/Targeting.h"
#include "world/View.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Every answer comes over the connection, so the tests poll with RunUntil and look at state only
// once its condition has held.
class InventoryLoopbackTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        // Registered before any test enters the world, so no lift or drop can reach the shard
        // without a handler.
        m_server.OnGamePacket(0x07, peer::AnswerPickUp);
        m_server.OnGamePacket(0x08, peer::AnswerDrop);
    }
    void TearDown() override
    {
        DemoShardTest::TearDown();
        // The demo items are cleared through a free function and not with the fixture's members,
        // so the piles one test moved do not carry over into the next.
        peer::ClearDemoItems();
    }
};

TEST_F(InventoryLoopbackTest, ThePaperdollTheBackpackAndASplitPile)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();

    RequestOwnPaperdoll();
    // The validity check comes first because polling starts before the player is certain to exist;
    // the paperdoll lookup then runs only with a player to look up.
    ASSERT_TRUE(RunUntil([] { return IsValidObject(ThePlayer) && FindPaperdoll(ThePlayer) != nullptr; }));
    PaperdollGump* doll = FindPaperdoll(ThePlayer);
    EXPECT_EQ(std::string(doll->m_title), "Tester");
    EXPECT_EQ(doll->m_canLift, 1);
    for (const peer::Equipment& e : world.playerEquipment)
        EXPECT_NE(ThePlayer->GetLayerItem(e.layer), nullptr) << int{e.layer};

    Item* backpack = ThePlayer->GetLayerItem(21);
    ASSERT_NE(backpack, nullptr);
    UseObject(backpack);
    const auto contents = static_cast<int32_t>(world.backpackContents.size());
    // The window and its contents come in separate packets, so an open window may still be empty;
    // the wait ends only when the child count matches the shard's list.
    ASSERT_TRUE(RunUntil([backpack, contents] {
        ContainerGump* window = FindContainerGump(static_cast<ContainerItem*>(backpack));
        return window != nullptr && static_cast<ContainerItem*>(backpack)->ChildCount() == contents;
    }));
    ContainerGump* window = FindContainerGump(static_cast<ContainerItem*>(backpack));
    Item* coins = FindObjectBySerial(0x40000111);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->m_parent, backpack);
    // ItemRect and ContainerItemAt must agree: the middle of the rectangle given for the coins has
    // to hit the coins again. A rectangle from 40 to 60 is probed at 40 + 20 / 2 = 50.
    ScreenRect shown;
    ASSERT_TRUE(window->ItemRect(coins, shown, false));
    EXPECT_EQ(window->ContainerItemAt(shown.left + (shown.right - shown.left) / 2,
                                      shown.top + (shown.bottom - shown.top) / 2),
              coins);

    // With amount 0 the lift of a pile opens the amount box, prefilled with the whole 120, and the
    // request goes out once the box is confirmed.
    PickUpObject(coins, 0);
    auto* amount = GumpCast<StackGump>(FindTopGumpOfKind(GumpKind::Stack));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->m_amountText, "120");
    // The first typed digit replaces the prefilled 120, so the amount sent is 5 and not 1205; key
    // 13 is Enter and confirms it.
    amount->OnKeyDown('5');
    amount->OnKeyDown(13);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::PickUpItem).empty(); }));
    // Runs only when the variable names an output path. The extra passes keep polling the shard so
    // that late answers can still be drawn before the last frame is written.
    if (const char* shot = std::getenv("VELMORA_INVENTORY_SNAPSHOT")) {
        for (int i = 0; i < 5; ++i)
            m_client.Pass([this] { m_server.Poll(1); });
        (void)platform::WriteFramePng(m_client.Backend().Frames().back(), shot);
    }
    // The packet id, the coins' serial 0x40000111 high byte first, then the amount 5 in two bytes.
    EXPECT_EQ(GameReceived(PacketId::PickUpItem)[0], (std::vector<uint8_t>{0x07, 0x40, 0x00, 0x01, 0x11, 0x00, 0x05}));
}

// On the demo art every button of the menu bar lies within the bar (and so on the screen).
TEST_F(InventoryLoopbackTest, TheMenuBarHoldsItsSevenButtons)
{
    EnterDemoWorld();
    SetInWorld(true); // the login's confirmation, which this test plays, would set it
    ASSERT_TRUE(RunUntil([] { return GetMenuBar() != nullptr; }));
    const Gump* bar = GetMenuBar();
    int32_t buttons = 0;
    for (const Gump* child = bar->m_firstChild; child != nullptr; child = child->m_next)
        if (dynamic_cast<const TextButtonGump*>(child) != nullptr) {
            ++buttons;
            // A child's x counts from the bar's left edge, so its right edge is compared with the
            // bar's width alone: a button at 500 that is 60 wide needs a bar of at least 560.
            EXPECT_LE(child->m_x + child->m_width, bar->m_width) << "the button at x " << child->m_x;
        }
    // Without the count, a bar with no buttons would pass the loop above.
    EXPECT_EQ(buttons, 7);
}

TEST_F(InventoryLoopbackTest, StatusWindowDummyBarAndParty)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    RequestOwnPaperdoll();
    ASSERT_TRUE(RunUntil([] { return IsValidObject(ThePlayer) && FindPaperdoll(ThePlayer) != nullptr; }));
    PaperdollGump* doll = FindPaperdoll(ThePlayer);
    // The button is recognised by its art number, and its callback is then called directly with
    // the paperdoll, without any mouse input.
    ButtonGump* statusButton = nullptr;
    for (Gump* child = doll->m_firstChild; child != nullptr; child = child->m_next)
        if (auto* button = GumpCast<ButtonGump>(child); button != nullptr && button->m_artId == 2027)
            statusButton = button;
    ASSERT_NE(statusButton, nullptr);
    statusButton->callback(doll);
    // The window can exist before its numbers arrive; a strength other than 0 shows that the
    // record has been filled.
    ASSERT_TRUE(RunUntil([] {
        StatusGump* status = IsValidObject(ThePlayer) ? FindStatusGump(ThePlayer->Serial()) : nullptr;
        return status != nullptr && status->record.strength != 0;
    }));
    EXPECT_FALSE(GameReceived(PacketId::StatusRequest).empty());
    StatusGump* status = FindStatusGump(ThePlayer->Serial());
    EXPECT_EQ(status->m_minimised, 0);
    EXPECT_STREQ(status->record.name, "Tester");
    EXPECT_EQ(status->record.tithingPoints, 250u);
    ASSERT_TRUE(RunUntil([status] { return status->lockButtons[0]->m_visible != 0; }));

    // The dummy: the attack opens its combatant bar, poisoned, and its hits drain.
    const uint32_t dummy = world.mobiles[3].serial;
    SendPacket(BuildAttackRequest(dummy));
    ASSERT_TRUE(RunUntil([dummy] {
        TargetGump* bar = FindTargetGump(dummy);
        return bar != nullptr && bar->kind == 2 && bar->maxHits == 100;
    }));
    auto* dummyMobile = static_cast<Mobile*>(FindObjectBySerial(dummy));
    ASSERT_NE(dummyMobile, nullptr);
    EXPECT_TRUE(dummyMobile->m_statusFlags.contains(1));
    // The bar is looked up anew on each poll, so one that has closed meanwhile is not
    // dereferenced. The drain depends on the fight's hits, hence the explicit limit.
    ASSERT_TRUE(RunUntil([dummy] { return FindTargetGump(dummy) != nullptr && FindTargetGump(dummy)->hits < 100; },
                         8000));
    // The bar floats centred under the dummy where the world draws it.
    const TargetGump* bar = FindTargetGump(dummy);
    // The drawn rectangle is in world view coordinates: subtracting the scroll and adding the game
    // area's corner gives screen coordinates. Drawn from 400 to 440 with scroll 100 and corner 30,
    // the centre is 30 + 420 - 100 = 350, and the bar's centre may lie from 342 to 358.
    const WorldRect& drawn = dummyMobile->m_screenRect;
    EXPECT_NEAR(bar->m_x + bar->m_width / 2, GameAreaCorner.x + (drawn.left + drawn.right) / 2 - ViewScroll.x, 8);
    EXPECT_NEAR(bar->m_y, GameAreaCorner.y + drawn.bottom - ViewScroll.y, 16);

    // The party: adding asks for a target, the companion joins and answers party text.
    const uint32_t companion = world.mobiles[0].serial;
    SendPartyAddMember(0);
    // The reply needs a pending target request, so it waits until the shard's request has set the
    // callback.
    ASSERT_TRUE(RunUntil([] { return GetTargetCallback() != nullptr; }));
    SendTargetReply(FindObjectBySerial(companion));
    ASSERT_TRUE(RunUntil([companion] { return IsPartyMember(companion) && IsPartyMember(ThePlayer->Serial()); }));
    SendPartyMessage(u"hello");
    // The wait matches only the end of the line, so a wrong speaker prefix fails in the exact
    // comparison below and not as a timeout.
    ASSERT_TRUE(RunUntil([] {
        const auto& journal = GetJournal();
        return !journal.empty() && journal.back().wide.ends_with(u"I heard: hello");
    }));
    EXPECT_EQ(GetJournal().back().wide, u"[Mira the weaver]: I heard: hello");
}

TEST_F(InventoryLoopbackTest, SkillsButtonAndUsingASkill)
{
    EnterDemoWorld();
    RequestOwnPaperdoll();
    ASSERT_TRUE(RunUntil([] { return IsValidObject(ThePlayer) && FindPaperdoll(ThePlayer) != nullptr; }));
    PaperdollGump* doll = FindPaperdoll(ThePlayer);
    ButtonGump* skillsButton = nullptr;
    for (Gump* child = doll->m_firstChild; child != nullptr; child = child->m_next)
        if (auto* button = GumpCast<ButtonGump>(child); button != nullptr && button->m_artId == 2015)
            skillsButton = button;
    ASSERT_NE(skillsButton, nullptr);
    skillsButton->callback(doll);
    // The window may open before the values arrive, so the first skill's value must also be filled
    // in.
    ASSERT_TRUE(RunUntil([] { return GetSkillGump() != nullptr && GetSkillTables().values[0] != 0; }));
    const std::vector<std::vector<uint8_t>> requests = GameReceived(PacketId::StatusRequest);
    ASSERT_FALSE(requests.empty());
    // Skills are asked for with the same packet as the status; the byte at index 5 tells the
    // requests apart. The last request is checked because earlier ones may have been sent.
    EXPECT_EQ(requests.back()[5], 5);
    EXPECT_STREQ(GetSkillTables().names[0], "Alchemy");
    SkillGump* window = GetSkillGump();
    // The group is opened before the search so that its skill lines have controls; the first
    // button found belongs to the first skill, the one whose value is watched.
    window->ToggleGroup(0);
    ButtonGump* use = nullptr;
    for (Gump* control : window->lineControls)
        if (auto* button = GumpCast<ButtonGump>(control); button != nullptr && use == nullptr)
            use = button;
    ASSERT_NE(use, nullptr);
    const uint16_t start = GetSkillTables().values[0];
    // Each press must raise the value by exactly one before the next press, so the loop never has
    // two uses under way.
    for (int32_t i = 1; i <= 10; ++i) {
        use->OnLeftButtonDown(6, 6);
        use->OnLeftButtonUp(6, 6);
        ASSERT_TRUE(RunUntil([start, i] { return GetSkillTables().values[0] == start + i; }));
        // Each rise rebuilt the line buttons: take the new one.
        use = nullptr;
        for (Gump* control : window->lineControls)
            if (auto* button = GumpCast<ButtonGump>(control); button != nullptr && use == nullptr)
                use = button;
        ASSERT_NE(use, nullptr);
    }
    char expected[96];
    // Values are in tenths of a percent: from a start of 355, ten rises give 365, printed as
    // 36.5%. The message names only the last rise, hence 0.1%.
    std::snprintf(expected, sizeof expected, "Your skill in Alchemy has increased by 0.1%%.  It is now %d.%d%%.",
                  (start + 10) / 10, (start + 10) % 10);
    EXPECT_EQ(GetJournal().back().text, expected);
}

} // namespace
