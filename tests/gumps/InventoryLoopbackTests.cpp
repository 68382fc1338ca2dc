// The whole client against the demo shard on the loopback: double-clicking the player opens the
// dressed paperdoll (0x88), its backpack opens with its contents (0x24, 0x3C), and lifting part of
// the coins asks for the amount and sends 0x07 with the typed amount.
#include "fixtures/DemoShardTest.h"

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/ContainerGump.h"
#include "gumps/character/PaperdollGump.h"
#include "gumps/character/StackGump.h"
#include "login/LoginFlow.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "peer/DragAnswers.h"
#include "peer/TestServer.h"
#include "platform/headless/FramePng.h"
#include "ui/GumpManager.h"
#include "ui/Targeting.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Plays one session from login to a split pile, with the client and the demo shard sharing the
// test's thread. The fixture adds the shard's answers to 0x07 and 0x08 to the base set-up and
// clears the demo items once the base has torn down. The test is a single chain: the player must
// be in the world before the paperdoll is asked for, and the backpack must be filled before its
// coins can be lifted.
class InventoryLoopbackTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        m_server.OnGamePacket(0x07, peer::AnswerPickUp);
        m_server.OnGamePacket(0x08, peer::AnswerDrop);
    }
    void TearDown() override
    {
        DemoShardTest::TearDown();
        peer::ClearDemoItems();
    }
};

TEST_F(InventoryLoopbackTest, ThePaperdollTheBackpackAndASplitPile)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();

    RequestOwnPaperdoll();
    ASSERT_TRUE(RunUntil([] { return IsValidObject(ThePlayer) && FindPaperdoll(ThePlayer) != nullptr; }));
    PaperdollGump* doll = FindPaperdoll(ThePlayer);
    EXPECT_EQ(std::string(doll->m_title), "Tester");
    EXPECT_EQ(doll->m_canLift, 1);
    for (const peer::Equipment& e : world.playerEquipment)
        EXPECT_NE(ThePlayer->GetLayerItem(e.layer), nullptr) << int{e.layer};

    Item* backpack = ThePlayer->GetLayerItem(21);
    ASSERT_NE(backpack, nullptr);
    UseObject(backpack);
    // Waits for the window and its three items together, because they come in separate packets;
    // the coins looked up below may not exist yet when the window does.
    ASSERT_TRUE(RunUntil([backpack] {
        ContainerGump* window = FindContainerGump(static_cast<ContainerItem*>(backpack));
        return window != nullptr && static_cast<ContainerItem*>(backpack)->ChildCount() == 3;
    }));
    ContainerGump* window = FindContainerGump(static_cast<ContainerItem*>(backpack));
    Item* coins = FindObjectBySerial(0x40000111);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->m_parent, backpack);
    ScreenRect shown;
    // The middle of the rectangle the window reports for the coins must hit the coins again, which
    // ties ItemRect to ContainerItemAt.
    ASSERT_TRUE(window->ItemRect(coins, shown, false));
    EXPECT_EQ(window->ContainerItemAt(shown.left + (shown.right - shown.left) / 2,
                                      shown.top + (shown.bottom - shown.top) / 2),
              coins);

    PickUpObject(coins, 0);
    auto* amount = GumpCast<StackGump>(FindTopGumpOfKind(GumpKind::Stack));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->m_amountText, "120");
    // The box opens with the whole pile, 120. The typed 5 replaces that text instead of extending
    // it, and 13 (Enter) confirms.
    amount->OnKeyDown('5');
    amount->OnKeyDown(13);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(0x07).empty(); }));
    if (const char* shot = std::getenv("VELMORA_INVENTORY_SNAPSHOT")) {
        for (int i = 0; i < 5; ++i)
            m_client.Pass([this] { m_server.Poll(1); });
        (void)platform::WriteFramePng(m_client.Backend().Frames().back(), shot);
    }
    // The id, then serial 0x40000111 and the amount 5, both high byte first.
    EXPECT_EQ(GameReceived(0x07)[0], (std::vector<uint8_t>{0x07, 0x40, 0x00, 0x01, 0x11, 0x00, 0x05}));
}

} // namespace
