// The whole client against the demo shard on the loopback: the quest arrow toward a house after
// entering the world and the clicks that move and hide it (0xBF 7, 0xBA), the word "radar"
// opening the large radar (0x24), the fighting style sent and echoed (0x72), and the dye tub's
// picker whose OK answers 0x95 and dyes the shirt.
#include "fixtures/DemoShardTest.h"

#include "core/Memory.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/FightingStyleGump.h"
#include "gumps/character/HueGump.h"
#include "gumps/character/PaperdollGump.h"
#include "gumps/character/PointerGump.h"
#include "gumps/character/RadarGump.h"
#include "gumps/interaction/SpeechLabel.h"
#include "login/LoginFlow.h"
#include "net/PacketIds.h"
#include "peer/DragAnswers.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WarMode.h"
#include "world/WorldLists.h"

#include <string>

namespace {

class WindowLoopbackTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        DemoShardTest::TearDown();
        ResetWarModeState();
        peer::ClearDemoItems();
    }
};

TEST_F(WindowLoopbackTest, ArrowRadarFightingStyleAndDyeTub)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    ASSERT_GE(world.pointerTargets.size(), 2u);

    // The arrow points at the first house; a left click moves it to the next, a right click hides it.
    ASSERT_TRUE(RunUntil([] { return GetPointerGump() != nullptr; }));
    PointerGump* arrow = GetPointerGump();
    EXPECT_EQ(arrow->m_visible, 1);
    EXPECT_EQ(arrow->m_targetX, world.pointerTargets[0].first);
    arrow->OnLeftButtonUp(1, 1);
    ASSERT_TRUE(RunUntil([&] { return arrow->m_targetX == world.pointerTargets[1].first; }));
    EXPECT_EQ(arrow->m_targetY, world.pointerTargets[1].second);
    arrow->OnRightButtonUp(1, 1);
    ASSERT_TRUE(RunUntil([&] { return arrow->m_visible == 0; }));

    // "radar" opens the large radar.
    SendUnicodeSpeech(u"radar", 0);
    ASSERT_TRUE(RunUntil([] { return GetRadarGump() != nullptr; }));
    EXPECT_EQ(GetRadarGump()->m_artId, 5011);

    // The default desktop brings the fighting-style window, minimised (the login's own handler of
    // 0x55, which restores it, is replaced here); its choice goes out as 0x72 and the shard's echo
    // stores it.
    RestoreDesktop();
    FightingStyleGump* style = GetFightingStyleGump();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->m_minimised, 1);
    style->m_modeOne->OnLeftButtonDown(1, 1);
    style->m_modeOne->OnLeftButtonUp(1, 1);
    style->Apply();
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::WarMode).empty(); }));
    EXPECT_EQ(GameReceived(PacketId::WarMode)[0], (std::vector<uint8_t>{0x72, 0x00, 0x01, 0x00, 0x00}));
    SetFightingStyleValues({4, 0, 0});
    ASSERT_TRUE(RunUntil([] { return GetFightingStyleValues()[0] == 1; }));

    // The dye tub: its picker's OK answers 0x95 with the chosen hue, which dyes the shirt.
    Item* tub = FindObjectBySerial(world.dyeTub);
    ASSERT_NE(tub, nullptr);
    UseObject(tub);
    ASSERT_TRUE(RunUntil([] { return FindTopGumpOfKind(GumpKind::Hue) != nullptr; }));
    auto* picker = GumpCast<HueGump>(FindTopGumpOfKind(GumpKind::Hue));
    picker->OnLeftButtonDown(34 + 8 * 4, 34 + 8);
    picker->OnLeftButtonUp(34 + 8 * 4, 34 + 8);
    const uint16_t hue = picker->m_hue;
    EXPECT_EQ(hue, 100 + 20 + 1 + 2);
    delete picker; // as its OK button does
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::HuePicker).empty(); }));
    const std::vector<uint8_t> reply = GameReceived(PacketId::HuePicker)[0];
    const uint32_t tubSerial = m_server.World().dyeTub;
    EXPECT_EQ(reply, (std::vector<uint8_t>{0x95, static_cast<uint8_t>(tubSerial >> 24),
                                           static_cast<uint8_t>(tubSerial >> 16), static_cast<uint8_t>(tubSerial >> 8),
                                           static_cast<uint8_t>(tubSerial), 0x00, 0x01,
                                           static_cast<uint8_t>(hue >> 8), static_cast<uint8_t>(hue)}));
    const uint32_t shirt = world.playerEquipment[0].serial;
    ASSERT_TRUE(RunUntil([shirt, hue] {
        Item* item = FindObjectBySerial(shirt);
        return item != nullptr && item->m_hue == hue;
    }));
}

// The player's paperdoll shows the dye the shirt took: the robe worn over it leaves the shirt in
// sight down its front.
TEST_F(WindowLoopbackTest, ThePaperdollShowsTheShirtInTheDyeItTook)
{
    EnterDemoWorld();
    UseObject(ThePlayer);
    PaperdollGump* doll = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (doll = FindPaperdoll(ThePlayer)) != nullptr; }));
    // The middle of the chest: the figure is drawn at (8, 19) in the window.
    auto chest = [&doll] {
        doll->ComposeIfPending();
        return GumpBlockPixels(doll->ImageBlock(0))[static_cast<size_t>(19 + 80) * doll->m_stride + 8 + 75];
    };
    const uint16_t before = chest();
    UseObject(FindObjectBySerial(m_server.World().dyeTub));
    ASSERT_TRUE(RunUntil([] { return FindTopGumpOfKind(GumpKind::Hue) != nullptr; }));
    auto* picker = GumpCast<HueGump>(FindTopGumpOfKind(GumpKind::Hue));
    picker->OnLeftButtonDown(34 + 8 * 4, 34 + 8);
    picker->OnLeftButtonUp(34 + 8 * 4, 34 + 8);
    delete picker; // as its OK button does
    const uint32_t shirt = m_server.World().playerEquipment[0].serial;
    ASSERT_TRUE(RunUntil([shirt] {
        Item* item = FindObjectBySerial(shirt);
        return item != nullptr && item->m_hue == 100 + 20 + 1 + 2;
    }));
    EXPECT_NE(chest(), before) << "the paperdoll's shirt kept its old colour";
}

// The default desktop's fighting style, minimised at the bottom left, stands clear of the speech
// line's label; a double click opens it below the menu bar (it was minimised before it was ever
// placed, so its window's place is the top left corner, under the bar).
TEST_F(WindowLoopbackTest, TheMinimisedFightingStyleClearsTheSpeechLabelAndOpensBelowTheMenuBar)
{
    SetPacketHandler(PacketId::LoginComplete, [](std::span<const uint8_t> packet) {
        RecordPacket(packet);
        HandleLoginComplete(packet);
    });
    EnterDemoWorld();
    FightingStyleGump* style = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (style = GetFightingStyleGump()) != nullptr && GetMenuBar() != nullptr; }));
    ASSERT_EQ(style->m_minimised, 1);
    SetFocusGump(nullptr); // the world has the keyboard, as after a click on it
    for (char16_t c : std::u16string(u"hello"))
        m_client.Backend().PostMessage({platform::MessageType::Char, c, 0, 0, 0});
    ASSERT_TRUE(RunUntil([] { return GetSpeechLabel() != nullptr && GetSpeechLabel()->m_width > 20; }));
    EXPECT_LE(style->m_y + style->m_minimisedHeight, GetSpeechLabel()->m_y) << "the minimised window hides the label";

    const int32_t x = style->m_x + 10, y = style->m_y + 10;
    m_client.Backend().SetCursorPosition(x, y);
    for (int click = 0; click < 2; ++click) {
        m_client.Backend().PostMessage({platform::MessageType::LeftButtonDown, 0, 0, x, y});
        m_client.Backend().PostMessage({platform::MessageType::LeftButtonUp, 0, 0, x, y});
    }
    ASSERT_TRUE(RunUntil([&] { return style->m_minimised == 0; }));
    for (int i = 0; i < 3; ++i)
        Pass();
    Gump* bar = GetMenuBar();
    EXPECT_GE(style->m_y, bar->m_y + GumpBlockHeight(bar->ImageBlock(bar->m_currentImage)))
        << "the window's title is under the menu bar";
}

} // namespace
