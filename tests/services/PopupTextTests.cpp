// Popup help on the demo shard: hovering (0xB6) brings the object's text (0xB7) in a popup at the
// cursor; unknown objects, persistent and sticky popups, the English client, short packets, and
// the popup closing when the cursor leaves it.
#include "fixtures/DemoShardTest.h"

#include "core/Options.h"
#include "login/LoginScreens.h"
#include "services/Help.h"
#include "services/PopupText.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/ObjectUse.h"
#include "world/Picking.h"
#include "world/View.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <optional>

namespace {

class PopupTextTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        EnterDemoWorld();
        // The world here is entered without the login flow, which would close the main menu.
        for (Gump* g = GetTopGumpHead(); g != nullptr;) {
            Gump* next = g->m_next;
            if (dynamic_cast<MainMenuGump*>(g) != nullptr)
                delete g;
            g = next;
        }
        ogre = m_server.World().mobiles.size() > 2 ? m_server.World().mobiles[2].serial : 0;
        ASSERT_NE(ogre, 0u);
    }
    void TearDown() override
    {
        ResetPopupHelpForTesting();
        SetBoolOption(u"PopupHelpSticky", false);
        SetBoolOption(u"PopupHelpPersistant", true);
        SetBoolOption(u"PopupHelpEnabled", true);
        SetIntOption(u"PopupHelpPreDelay", 1000);
        DemoShardTest::TearDown();
    }
    // As a configuration that names PopupHelpEnabled=on does: popups whatever the language.
    static void ConfigurePopupHelpOn()
    {
        SetBoolOption(u"PopupHelpEnabled", true);
        SetPopupHelpFirstUse(true);
    }
    void MoveCursor(int32_t x, int32_t y) { m_client.Backend().SetCursorPosition(x, y); }
    std::u16string PopupText() const
    {
        auto* popup = static_cast<PopupTextWindow*>(PopupTextGump);
        return popup != nullptr && popup->area->firstLine != nullptr ? popup->area->firstLine->text : u"";
    }
    static std::vector<uint8_t> ObjectText(uint32_t serial, const std::u16string& text)
    {
        std::vector<uint8_t> p{0xB7, 0, 0, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                               uint8_t(serial)};
        for (char16_t c : text) {
            p.push_back(uint8_t(c >> 8));
            p.push_back(uint8_t(c));
        }
        p[2] = uint8_t(p.size());
        return p;
    }

    // A point of the world view that no window covers (the demo desktop opens its web page window
    // in the middle of the screen).
    static std::pair<int32_t, int32_t> OpenWorldPoint()
    {
        for (int32_t y = 150; y < 400; y += 10)
            for (int32_t x = 100; x < 540; x += 10)
                if (!WindowStandsAt(x, y, nullptr))
                    return {x, y};
        return {-1, -1};
    }

    // A screen point where the world view picks the ogre and no window stands.
    std::optional<std::pair<int32_t, int32_t>> OgrePoint()
    {
        WorldObject* ogreObject = FindObjectBySerial(ogre);
        if (ogreObject == nullptr ||
            !RunUntil([ogreObject] { return ogreObject->m_screenRect.right > ogreObject->m_screenRect.left; }))
            return std::nullopt;
        const WorldRect r = ogreObject->m_screenRect;
        int32_t viewX = 0, viewY = 0;
        GumpToScreen(GetMapGump(), viewX, viewY);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const int32_t vx = x - ViewOffset.x, vy = y - ViewOffset.y;
                if (vx >= 0 && vy >= 0 && PickObjectAt(vx, vy, true) == ogreObject &&
                    !WindowStandsAt(viewX + vx, viewY + vy, nullptr))
                    return std::pair{viewX + vx, viewY + vy};
            }
        return std::nullopt;
    }

    uint32_t ogre = 0;
};

TEST_F(PopupTextTest, HoveringAnObjectShowsItsTextFromTheShard)
{
    ConfigurePopupHelpOn();
    const auto [x, y] = OpenWorldPoint();
    ASSERT_GE(x, 0);
    MoveCursor(x, y);
    SendPacket(BuildObjectTextRequest(ogre, 0, "enu"));
    ASSERT_TRUE(RunUntil([] { return PopupTextGump != nullptr; }));
    EXPECT_FALSE(PopupText().empty());
    // Centred on the cursor.
    EXPECT_EQ((std::vector<int32_t>{PopupTextGump->m_x, PopupTextGump->m_y}), (std::vector<int32_t>{x - 80, y - 50}));

    // The cursor leaves it: the mouse dispatch closes it.
    MoveCursor(5, 5);
    m_client.Backend().PostMessage({platform::MessageType::MouseMove, 0, 0, 5, 5});
    EXPECT_TRUE(RunUntil([] { return PopupTextGump == nullptr; }, 50));
}

TEST_F(PopupTextTest, PersistentStickyUnknownAndShortTexts)
{
    ConfigurePopupHelpOn();
    const auto [x, y] = OpenWorldPoint();
    ASSERT_GE(x, 0);
    MoveCursor(x, y);
    HandleObjectText(ObjectText(0x7FFFFFF0, u"nobody"));
    EXPECT_EQ(PopupTextGump, nullptr) << "no world object has the serial";
    HandleObjectText(std::vector<uint8_t>{0xB7, 0, 6, 0, 0, 0});
    EXPECT_EQ(PopupTextGump, nullptr);

    HandleObjectText(ObjectText(ogre, u"first"));
    ASSERT_NE(PopupTextGump, nullptr);
    HandleObjectText(ObjectText(ogre, u"second"));
    EXPECT_EQ(PopupText(), u"first") << "a persistent popup keeps its text";
    SetBoolOption(u"PopupHelpPersistant", false);
    HandleObjectText(ObjectText(ogre, u"third"));
    EXPECT_EQ(PopupText(), u"third");

    // Dragged to a place, a sticky popup opens there next time.
    PopupTextWindow* popup = static_cast<PopupTextWindow*>(PopupTextGump);
    popup->OnLeftButtonDown(10, 10);
    popup->OnMouseDrag(40, 30);
    popup->OnLeftButtonUp(40, 30);
    const int32_t px = popup->m_x, py = popup->m_y;
    SetBoolOption(u"PopupHelpSticky", true);
    HandleObjectText(ObjectText(ogre, u"sticky"));
    ASSERT_NE(PopupTextGump, nullptr);
    EXPECT_EQ((std::vector<int32_t>{PopupTextGump->m_x, PopupTextGump->m_y}), (std::vector<int32_t>{px, py}));
}

// The pointer resting on a window (the backpack opened over the ogre) rests on the window, not
// on the ogre under it: no text is asked for; and a text the shard sends while a window stands
// under the pointer (the popup menu or the amount box that a click opened meanwhile) is dropped.
TEST_F(PopupTextTest, NoPopupOverAWindowThatStandsAtThePointer)
{
    ConfigurePopupHelpOn();
    SetIntOption(u"PopupHelpPreDelay", 100);
    m_client.Backend().SetHasPointingDevice(true);
    const std::optional<std::pair<int32_t, int32_t>> point = OgrePoint();
    ASSERT_TRUE(point.has_value());
    auto asked = [this] {
        size_t n = 0;
        for (const peer::ClientPacket& p : m_server.Received(peer::Side::Game))
            n += p.id == 0xB6;
        return n;
    };
    // Resting on the ogre itself asks, and its text shows.
    MoveCursor(point->first, point->second);
    ASSERT_TRUE(RunUntil([] { return PopupTextGump != nullptr; }, 100));
    const size_t before = asked();
    ResetPopupHelpForTesting();
    ConfigurePopupHelpOn();
    MoveCursor(2, 2);
    ASSERT_TRUE(RunUntil([] { return HoverRequestState == 0; }, 100));

    auto* backpack = static_cast<ContainerItem*>(ThePlayer->GetLayerItem(21));
    ASSERT_NE(backpack, nullptr);
    UseObject(backpack);
    ASSERT_TRUE(RunUntil([backpack] { return backpack->m_containerGump != nullptr; }));
    Gump* window = backpack->m_containerGump;
    MoveGumpTo(window, point->first - 20, point->second - 20, 1, nullptr, 0);
    ASSERT_TRUE(WindowStandsAt(point->first, point->second, nullptr));
    MoveCursor(point->first, point->second);
    for (int i = 0; i < 40; ++i)
        Pass();
    EXPECT_EQ(asked(), before) << "asked for the ogre's text through the backpack";
    EXPECT_EQ(PopupTextGump, nullptr);

    // An answer that comes while the window stands under the pointer shows nothing.
    HandleObjectText(ObjectText(ogre, u"late"));
    EXPECT_EQ(PopupTextGump, nullptr);
}

// The text opens centred on the pointer that rested on the ogre, over the ogre: a double click
// there went to the text and the ogre was never used until the pointer left it. A press on the
// text closes it and reaches the ogre; the scroll bar, and a sticky popup (put where the player
// wanted it), keep their presses.
TEST_F(PopupTextTest, APressOnTheTextReachesTheObjectUnderIt)
{
    ConfigurePopupHelpOn();
    SetIntOption(u"PopupHelpPreDelay", 100);
    m_client.Backend().SetHasPointingDevice(true);
    // The world view takes presses once the world is entered, as the login's entry shows it.
    GetMapGump()->m_visible = 1;
    const std::optional<std::pair<int32_t, int32_t>> point = OgrePoint();
    ASSERT_TRUE(point.has_value());
    const auto [x, y] = *point;
    MoveCursor(x, y);
    ASSERT_TRUE(RunUntil([] { return PopupTextGump != nullptr; }, 100));
    ASSERT_TRUE(WindowStandsAt(x, y, nullptr)) << "the text covers the ogre";
    auto press = [this](int32_t px, int32_t py) {
        m_client.Backend().PostMessage({platform::MessageType::LeftButtonDown, 0, 0, px, py});
        m_client.Backend().PostMessage({platform::MessageType::LeftButtonUp, 0, 0, px, py});
    };
    press(x, y);
    press(x, y);
    auto used = [this] {
        for (const peer::ClientPacket& p : m_server.Received(peer::Side::Game))
            if (p.id == 0x06 && p.bytes.size() >= 5 &&
                (uint32_t(p.bytes[1]) << 24 | p.bytes[2] << 16 | p.bytes[3] << 8 | p.bytes[4]) == ogre)
                return true;
        return false;
    };
    EXPECT_TRUE(RunUntil(used, 50)) << "the double click did not reach the ogre";
    EXPECT_EQ(PopupTextGump, nullptr);

    for (const bool sticky : {false, true}) {
        delete PopupTextGump;
        SetBoolOption(u"PopupHelpSticky", sticky);
        const auto [openX, openY] = OpenWorldPoint();
        MoveCursor(openX, openY);
        Pass();
        HandleObjectText(ObjectText(ogre, u"kept"));
        auto* popup = static_cast<PopupTextWindow*>(PopupTextGump);
        ASSERT_NE(popup, nullptr);
        int32_t barX = popup->scrollBar->m_width / 2, barY = popup->scrollBar->m_height / 2;
        GumpToScreen(popup->scrollBar, barX, barY);
        int32_t textX = popup->area->m_width / 2, textY = popup->area->m_height / 2;
        GumpToScreen(popup->area, textX, textY);
        MoveCursor(sticky ? textX : barX, sticky ? textY : barY);
        press(sticky ? textX : barX, sticky ? textY : barY);
        Pass();
        EXPECT_EQ(PopupTextGump, popup) << (sticky ? "a sticky popup's text" : "the scroll bar");
    }
}

// The demo data set's configuration, as scripts/run's client reads it, leaves the option out: a
// popup centred on the pointer would take the clicks meant for the object under it.
TEST_F(PopupTextTest, AnEnglishClientWithoutTheOptionInItsConfigurationShowsNone)
{
    MoveCursor(300, 200);
    HandleObjectText(ObjectText(ogre, u"hello"));
    EXPECT_EQ(PopupTextGump, nullptr);
    EXPECT_FALSE(GetBoolOption(u"PopupHelpEnabled"));
}

} // namespace
