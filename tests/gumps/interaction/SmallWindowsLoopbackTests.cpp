// The whole client against the demo shard on the loopback, input through the headless queue:
// Ctrl+Shift shows name bars that the shard's 0x98 names, a click on a bar opens the popup menu
// after the double-click time and a row sends the choice, the signpost opens its sign once, and
// the shard's damage rises over the player and the weaver.
#include "fixtures/DemoShardTest.h"

#include "app/Startup.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "graphics/BackBuffer.h"
#include "graphics/ScreenRect.h"
#include "gumps/interaction/DamageNumbers.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/PopupMenu.h"
#include "login/LoginFlow.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "net/Socket.h"
#include "peer/DragAnswers.h"
#include "peer/TestServer.h"
#include "peer/TownCrowd.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/NameBars.h"
#include "ui/SpeechQueue.h"
#include "ui/Targeting.h"
#include "world/Items.h"
#include "world/ObjectUse.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

class SmallWindowsLoopbackTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        // The world is entered and the features taken as the login does it, so the keys of the
        // world reach it and the shard's popup feature counts.
        SetPacketHandler(PacketId::LoginComplete, [](std::span<const uint8_t> packet) {
            RecordPacket(packet);
            HandleLoginComplete(packet);
        });
        SetPacketHandler(PacketId::Features, HandleFeatures);
        platform::SetDoubleClickTimeForTesting(200);
    }
    void TearDown() override
    {
        DemoShardTest::TearDown();
        ResetEnabledFeatures();
        platform::SetDoubleClickTimeForTesting(0);
        peer::ClearDemoItems();
    }
    void EnterWorld()
    {
        EnterDemoWorld();
        for (int i = 0; i < 3; ++i)
            Pass();
    }
    // The game packets of the id (and, for 0xBF, the sub-command) the shard has received.
    std::vector<std::vector<uint8_t>> Received(PacketId id, int32_t sub = -1) const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const peer::ClientPacket& p : m_server.Received(peer::Side::Game))
            if (p.id == ToByte(id) && (sub < 0 || (p.bytes.size() >= 5 && (p.bytes[3] << 8 | p.bytes[4]) == sub)))
                out.push_back(p.bytes);
        return out;
    }
    void Click(int32_t x, int32_t y)
    {
        m_client.Backend().SetCursorPosition(x, y);
        m_client.Backend().PostMessage({platform::MessageType::LeftButtonDown, 0, 0, x, y});
        m_client.Backend().PostMessage({platform::MessageType::LeftButtonUp, 0, 0, x, y});
    }
    void HoldCtrlShift(bool down)
    {
        m_client.Backend().SetKeyDown(platform::vk::Control, down);
        m_client.Backend().SetKeyDown(platform::vk::Shift, down);
        m_client.Backend().PostMessage({down ? platform::MessageType::KeyDown : platform::MessageType::KeyUp,
                                        platform::vk::Shift, 0, 0, 0});
    }
};

TEST_F(SmallWindowsLoopbackTest, NamedBarsUnderCtrlShiftAndAPopupMenuFromABar)
{
    EnterWorld();
    SetOption(BoolOpt::ObjectHandles, true);
    const peer::DemoWorld& world = m_server.World();
    const uint32_t weaver = world.mobiles[0].serial;

    HoldCtrlShift(true);
    ASSERT_TRUE(RunUntil([weaver] {
        NameBarGump* bar = FindNameBar(weaver);
        return bar != nullptr && !bar->Text().empty();
    }));
    NameBarGump* bar = FindNameBar(weaver);
    EXPECT_EQ(std::string(bar->Text().begin(), bar->Text().end()), "Mira the weaver");
    ASSERT_FALSE(Received(PacketId::Name).empty());

    // A single click asks for the menu only once the double-click time has passed.
    Click(bar->m_x + 20, bar->m_y + 10);
    Pass();
    EXPECT_TRUE(Received(PacketId::GeneralInfo, 0x13).empty());
    ASSERT_TRUE(RunUntil([] { return IsPopupMenuOpen(); }));
    ASSERT_EQ(Received(PacketId::GeneralInfo, 0x13).size(), 1u);
    PopupMenuGump* menu = GetPopupMenuState().menu;
    ASSERT_NE(menu, nullptr);
    // Talk, the disabled training and the coloured buying; selling waits behind "more".
    EXPECT_EQ(menu->tags, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_TRUE(menu->hasMore);
    Click(menu->m_x + kPopupMargin + 2, menu->m_y + kPopupMargin + 2);
    ASSERT_TRUE(RunUntil([this] { return !Received(PacketId::GeneralInfo, 0x15).empty(); }));
    EXPECT_FALSE(IsPopupMenuOpen());
    const std::vector<uint8_t> choice = Received(PacketId::GeneralInfo, 0x15)[0];
    EXPECT_EQ(std::vector<uint8_t>(choice.begin() + 5, choice.end()), (std::vector<uint8_t>{0, 0, 3, 0, 0, 1}));

    HoldCtrlShift(false);
    ASSERT_TRUE(RunUntil([] { return NameBarCount() == 0; }));
}

// In a busy town (scripts/run with VELMORA_TOWN=200) Ctrl+Shift showed no name bars at all, while
// the quiet world showed them; then it showed them as bare blue strips, the shard naming none of
// the crowd. Each bar in view shows where its mobile stands, and one left uncovered reads its name.
TEST_F(SmallWindowsLoopbackTest, NameBarsShowOverABusyTown)
{
    EnterWorld();
    SetOption(BoolOpt::ObjectHandles, true);
    peer::TownCrowd crowd = CrowdAroundPlayer(200);
    std::map<uint32_t, std::string> names;
    for (size_t i = 0; i < crowd.Mobiles().size(); ++i)
        names[crowd.Mobiles()[i].serial] = crowd.Names()[i];
    ASSERT_NO_FATAL_FAILURE(ArriveCrowd(crowd));
    int32_t pass = 0;
    auto walk = [&] {
        if (++pass % 8 == 0) // a step every 400 ms, as the town walks
            m_server.Send(peer::Side::Game, crowd.Step());
    };
    for (int i = 0; i < 16; ++i) {
        walk();
        Pass();
    }

    HoldCtrlShift(true);
    for (int i = 0; i < 40; ++i) {
        walk();
        Pass();
    }
    EXPECT_TRUE(AreNameBarsShown());
    EXPECT_GE(NameBarCount(), kMaxNameBars * 9 / 10); // a few walked out of view
    // Before, a bar over a walking mobile was drawn only in a frame in which it stood still: the
    // top row of each bar's frame shows where the bar stands. A bar that no gump in front of it
    // touches is on the screen whole, its name in white.
    const platform::PresentedFrame& frame = m_client.Backend().Frames().back();
    auto at = [&frame](int32_t x, int32_t y) { return frame.pixels[static_cast<size_t>(y) * frame.width + x]; };
    int32_t onScreen = 0, drawn = 0, whole = 0, readable = 0, named = 0;
    std::vector<Gump*> inFront; // the list runs front to back
    for (Gump* g = GetTopGumpHead(); g != nullptr; inFront.push_back(g), g = g->m_next) {
        auto* bar = GumpCast<NameBarGump>(g);
        if (bar == nullptr)
            continue;
        const std::u16string& text = bar->Text();
        named += std::string(text.begin(), text.end()) == names[bar->serial] ? 1 : 0;
        if (bar->m_x < 0 || bar->m_y < 0 || bar->m_x + kNameBarWidth > frame.width ||
            bar->m_y + kNameBarHeight > frame.height)
            continue;
        auto touches = [bar](const Gump* f, int32_t x, int32_t y, int32_t w, int32_t h) {
            return x < f->m_x + f->m_width && f->m_x < x + w && y < f->m_y + f->m_height && f->m_y < y + h;
        };
        const int32_t midX = bar->m_x + kNameBarWidth / 2, topY = bar->m_y + 1;
        if (std::none_of(inFront.begin(), inFront.end(), [&](const Gump* f) { return touches(f, midX, topY, 1, 1); })) {
            ++onScreen;
            drawn += at(midX, topY) == bar->GetPixels()[1 * bar->m_stride + kNameBarWidth / 2];
        }
        if (std::any_of(inFront.begin(), inFront.end(),
                        [&](const Gump* f) { return touches(f, bar->m_x, bar->m_y, kNameBarWidth, kNameBarHeight); }))
            continue;
        ++whole;
        int32_t same = 0, white = 0;
        for (int32_t y = 0; y < kNameBarHeight; ++y)
            for (int32_t x = 0; x < kNameBarWidth; ++x) {
                const uint16_t pixel = at(bar->m_x + x, bar->m_y + y);
                same += pixel == bar->GetPixels()[y * bar->m_stride + x] ? 1 : 0;
                white += pixel == 0x7FFF ? 1 : 0;
            }
        readable += same == kNameBarWidth * kNameBarHeight && white >= 10 ? 1 : 0;
    }
    EXPECT_GE(named, NameBarCount() * 9 / 10);
    EXPECT_GE(onScreen, 10);
    EXPECT_GE(drawn, onScreen * 9 / 10) << onScreen << " bars on the screen";
    EXPECT_GE(whole, 2);
    EXPECT_EQ(readable, whole);
    HoldCtrlShift(false);
    ASSERT_TRUE(RunUntil([] { return NameBarCount() == 0; }));
}

// Name bars over walking mobiles left blue streaks on the ground that stayed after Ctrl+Shift was
// let go and scrolled along with it. Once the bars are gone, the world on the screen is the one a
// full repaint draws.
TEST_F(SmallWindowsLoopbackTest, NameBarsOverWalkersLeaveNothingOnTheGround)
{
    EnterWorld();
    peer::TownCrowd crowd = CrowdAroundPlayer(8);
    ASSERT_NO_FATAL_FAILURE(ArriveCrowd(crowd));
    int32_t pass = 0;
    auto walk = [&] {
        if (++pass % 8 == 0)
            m_server.Send(peer::Side::Game, crowd.Step());
        Pass();
    };
    for (int i = 0; i < 16; ++i)
        walk();
    HoldCtrlShift(true);
    for (int i = 0; i < 60; ++i)
        walk();
    ASSERT_GT(NameBarCount(), 0);
    HoldCtrlShift(false);
    ASSERT_TRUE(RunUntil([] { return NameBarCount() == 0; }));
    for (int i = 0; i < 4; ++i)
        Pass();

    EXPECT_EQ(PixelsDifferingFromFullRepaint(), 0) << "pixels differ from a full repaint";
}

// Escape left an open popup menu standing; it closes the menu, sends no choice and goes no
// further: a target cursor the shard raised stays up until the next Escape.
TEST_F(SmallWindowsLoopbackTest, EscapeClosesAnOpenPopupMenuFirst)
{
    EnterWorld();
    const std::vector<uint8_t> target = {0x6C, 1, 0, 0, 0x12, 0x34, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    HandleTargetRequest(target);
    RequestPopupMenu(m_server.World().mobiles[0].serial);
    ASSERT_TRUE(RunUntil([] { return IsPopupMenuOpen(); }));
    auto escape = [this] {
        m_client.Backend().PostMessage({platform::MessageType::KeyDown, platform::vk::Escape, 0, 0, 0});
        m_client.Backend().PostMessage({platform::MessageType::Char, 27, 0, 0, 0});
        m_client.Backend().PostMessage({platform::MessageType::KeyUp, platform::vk::Escape, 0, 0, 0});
        Pass();
    };
    escape();
    EXPECT_FALSE(IsPopupMenuOpen());
    EXPECT_TRUE(IsTargetCursorUp());
    escape();
    EXPECT_FALSE(IsTargetCursorUp());
    for (int i = 0; i < 3; ++i)
        Pass();
    EXPECT_TRUE(Received(PacketId::GeneralInfo, 0x15).empty());
    ResetTargetingState();
}

TEST_F(SmallWindowsLoopbackTest, WithoutThePopupFeatureNothingIsAsked)
{
    peer::LoginSequenceScript script;
    script.features = 0x8003;
    m_server.ServeLoginSequence(script);
    EnterWorld();
    RequestPopupMenu(m_server.World().mobiles[0].serial);
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_TRUE(Received(PacketId::GeneralInfo, 0x13).empty());
    EXPECT_FALSE(IsPopupMenuOpen());
}

TEST_F(SmallWindowsLoopbackTest, TheSignpostOpensOneSignAndDamageRises)
{
    EnterWorld();
    const peer::DemoWorld& world = m_server.World();
    Item* signpost = FindObjectBySerial(world.signpost);
    ASSERT_NE(signpost, nullptr);
    UseObject(signpost);
    UseObject(signpost);
    ASSERT_TRUE(RunUntil([this] { return Received(PacketId::DoubleClick).size() == 2 && FindTopGumpOfKind(GumpKind::Sign); }));
    for (int i = 0; i < 3; ++i)
        Pass();
    int32_t signs = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        signs += g->IsKind(GumpKind::Sign) ? 1 : 0;
    EXPECT_EQ(signs, 1);

    SendUnicodeSpeech(u"damage", 0);
    ASSERT_TRUE(RunUntil([] {
        int32_t numbers = 0;
        for (DamageNumbersGump* n = NewestDamageNumber(); n != nullptr; n = n->older)
            ++numbers;
        return numbers == 2;
    }));
    EXPECT_EQ(NewestDamageNumber()->serial, world.mobiles[0].serial);
    EXPECT_EQ(NewestDamageNumber()->text, "23");
    EXPECT_EQ(NewestDamageNumber()->older->hue, 52);
    // A second and a half later both are gone.
    ASSERT_TRUE(RunUntil([] { return NewestDamageNumber() == nullptr; }));
}

} // namespace
