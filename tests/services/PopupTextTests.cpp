// Popup help on the demo shard: hovering (0xB6) brings the object's text (0xB7) in a popup at the
// cursor; unknown objects, persistent and sticky popups, the English client, short packets, and
// the popup closing when the cursor leaves it.
#include "fixtures/DemoShardTest.h"

#include "core/Options.h"
#include "services/Help.h"
#include "services/PopupText.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

namespace {

class PopupTextTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        EnterDemoWorld();
        ogre = m_server.World().mobiles.size() > 2 ? m_server.World().mobiles[2].serial : 0;
        ASSERT_NE(ogre, 0u);
    }
    void TearDown() override
    {
        ResetPopupHelpForTesting();
        SetBoolOption(u"PopupHelpSticky", false);
        SetBoolOption(u"PopupHelpPersistant", true);
        SetBoolOption(u"PopupHelpEnabled", true);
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

    uint32_t ogre = 0;
};

TEST_F(PopupTextTest, HoveringAnObjectShowsItsTextFromTheShard)
{
    ConfigurePopupHelpOn();
    MoveCursor(300, 200);
    SendPacket(BuildObjectTextRequest(ogre, 0, "enu"));
    ASSERT_TRUE(RunUntil([] { return PopupTextGump != nullptr; }));
    EXPECT_FALSE(PopupText().empty());
    // Centred on the cursor.
    EXPECT_EQ((std::vector<int32_t>{PopupTextGump->m_x, PopupTextGump->m_y}), (std::vector<int32_t>{220, 150}));

    // The cursor leaves it: the mouse dispatch closes it.
    MoveCursor(5, 5);
    m_client.Backend().PostMessage({platform::MessageType::MouseMove, 0, 0, 5, 5});
    EXPECT_TRUE(RunUntil([] { return PopupTextGump == nullptr; }, 50));
}

TEST_F(PopupTextTest, PersistentStickyUnknownAndShortTexts)
{
    ConfigurePopupHelpOn();
    MoveCursor(300, 200);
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
    int32_t x = popup->m_x, y = popup->m_y;
    SetBoolOption(u"PopupHelpSticky", true);
    HandleObjectText(ObjectText(ogre, u"sticky"));
    ASSERT_NE(PopupTextGump, nullptr);
    EXPECT_EQ((std::vector<int32_t>{PopupTextGump->m_x, PopupTextGump->m_y}), (std::vector<int32_t>{x, y}));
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
