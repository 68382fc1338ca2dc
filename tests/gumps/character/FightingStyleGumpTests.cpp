// The fighting-style window: what it opens with, the mode buttons as a radio pair, the step
// arrows and the thumb travel, what the store buttons send (0x72), and that a received 0x72
// changes the values but not an open window.
#include "fixtures/SentPackets.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/FightingStyleGump.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/Controls.h"
#include "ui/UiFixture.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/WarMode.h"
#include "world/WorldLists.h"
#include "world/WorldPackets.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Opens the fighting-style window on a scripted UI with an empty cell grid and a reset war mode
// state, then drives its buttons and thumbs and checks three things: the controls, the stored
// values and the packets sent. The values are a mode followed by two slider percentages; a window
// takes them over when it opens and gives them back when applied. Outgoing packets end up in
// m_sent through a recorder installed as the sink, so a test can also prove that nothing was sent.
class FightingStyleTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        WorldModelStartup();
        ClearCellGrid();
        ResetWarModeState();
        SetSentPacketSink(&m_recorder);
    }
    // Runs the setup backwards. The sink goes first, so nothing sent while the windows are deleted
    // reaches the recorder, and the windows go while the world model still exists.
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        DeleteAllGumps();
        ResetWarModeState();
        WorldModelShutdown();
        ClearCellGrid();
        UiTest::TearDown();
    }
    // The sizes matter more than the colours: the thumbs 2117 and 2118 are 10 pixels wide, and
    // that width is taken off the right end of the slider travel. The loop skips both ids so that
    // it does not overwrite them with 40 x 20 buttons.
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> art = {{2110, fixtures::MakeSolidGump(290, 210, 0x1111)},
                                                        {2131, fixtures::MakeSolidGump(60, 24, 0x2222)},
                                                        {2117, fixtures::MakeSolidGump(10, 14, 0x3333)},
                                                        {2118, fixtures::MakeSolidGump(10, 14, 0x3334)}};
        for (int32_t id = 2111; id <= 2130; ++id)
            if (id != 2117 && id != 2118)
                art[id] = fixtures::MakeSolidGump(40, 20, static_cast<uint16_t>(0x0400 + id));
        return art;
    }
    FightingStyleGump* Open() { return GumpCast<FightingStyleGump>(OpenFightingStyleGump(20, 30, false)); }
    // A full click; press and release fall on the same point inside the button.
    static void Toggle(ButtonGump* button)
    {
        button->OnLeftButtonDown(1, 1);
        button->OnLeftButtonUp(1, 1);
    }
    // The sent 0x72 packets.
    std::vector<Bytes> WarModeSent() const
    {
        // Other packets may be recorded too, so tests count only these. The empty check must come
        // before b[0] is read.
        std::vector<Bytes> out;
        for (const Bytes& b : m_sent)
            if (!b.empty() && b[0] == ToByte(PacketId::WarMode))
                out.push_back(b);
        return out;
    }
    // Declared before m_recorder, whose initializer takes it: members are constructed in
    // declaration order.
    std::vector<Bytes> m_sent;
    fixtures::SentPacketRecorder m_recorder{m_sent};
};

TEST_F(FightingStyleTest, NothingReceivedYetOpensInModeZeroAndSendsTheHiddenValues)
{
    // Mode 4 has no button of its own; the window shows it as mode 0, and mode 0 is also what
    // Apply sends and stores.
    SetFightingStyleValues({4, 30, 70});
    FightingStyleGump* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_modeZero->m_currentImage, 1);
    EXPECT_EQ(window->m_modeOne->m_currentImage, 0);
    EXPECT_EQ(window->m_upper->m_visible, 0);
    EXPECT_EQ(window->m_lower->m_visible, 0);
    // Thumbs placed at 30 and 70 of 100 over a travel of 95 pixels read back 29 and 70.
    EXPECT_EQ(window->m_upper->m_x, 120);
    window->Apply();
    ASSERT_EQ(WarModeSent().size(), 1u);
    // The bytes are id, war flag, mode, upper and lower value. The upper thumb at x 120 is 28
    // pixels past the left end at 92, and 28 * 100 / 95 is 29.47, cut to 29. So the first value
    // comes back one lower than it was set, even though no thumb was touched.
    EXPECT_EQ(WarModeSent()[0], (Bytes{0x72, 0x00, 0x00, 29, 70}));
    EXPECT_EQ(GetFightingStyleValues(), (std::array<int32_t, 3>{0, 29, 70}));
}

TEST_F(FightingStyleTest, TheModeButtonsActAsARadioPair)
{
    FightingStyleGump* window = Open();
    ASSERT_NE(window, nullptr);
    Toggle(window->m_modeOne);
    EXPECT_EQ(window->m_modeOne->m_currentImage, 1);
    EXPECT_EQ(window->m_modeZero->m_currentImage, 0);
    EXPECT_EQ(window->m_upper->m_visible, 1);
    Toggle(window->m_modeOne); // clicked while on: stays on
    EXPECT_EQ(window->m_modeOne->m_currentImage, 1);
    EXPECT_EQ(window->m_upper->m_visible, 1);
    Toggle(window->m_modeZero);
    EXPECT_EQ(window->m_modeOne->m_currentImage, 0);
    EXPECT_EQ(window->m_upper->m_visible, 0);
    EXPECT_EQ(window->m_lower->m_visible, 0);
    Toggle(window->m_modeOne);
    window->SelectSecondMode(); // the "second mode" button: mode 0, nothing sent
    EXPECT_EQ(window->m_modeOne->m_currentImage, 0);
    EXPECT_EQ(window->m_upper->m_visible, 0);
    EXPECT_TRUE(WarModeSent().empty());
}

TEST_F(FightingStyleTest, ArrowsStepTheVisibleThumbsToTheEndsOfTheirTravel)
{
    SetFightingStyleValues({1, 0, 100});
    FightingStyleGump* window = Open();
    ASSERT_NE(window, nullptr);
    ThumbGump* upper = window->m_upper;
    EXPECT_EQ(FightingStyleGump::SliderValue(upper), 0);
    EXPECT_EQ(FightingStyleGump::SliderValue(window->m_lower), 100);
    // Already at the left end, so the step leaves the thumb at 92.
    FightingStyleGump::StepDown(upper);
    EXPECT_EQ(upper->m_x, 92);
    // More presses than the 95 pixels of travel from 92 to 187, so the last ones push against the
    // right end.
    for (int i = 0; i < 200; ++i)
        FightingStyleGump::StepUp(upper);
    EXPECT_EQ(upper->m_x, 197 - 10);
    EXPECT_EQ(FightingStyleGump::SliderValue(upper), 100);
    // Hidden sliders do not move.
    Toggle(window->m_modeZero);
    FightingStyleGump::StepDown(upper);
    EXPECT_EQ(upper->m_x, 187);
}

TEST_F(FightingStyleTest, AReceivedStyleChangesTheValuesButNotTheOpenWindow)
{
    SetFightingStyleValues({1, 50, 50});
    FightingStyleGump* window = Open();
    ASSERT_NE(window, nullptr);
    const int32_t x = window->m_upper->m_x;
    // Mode 0 with 10 and 20 arrives while the window shows mode 1 with 50 and 50. The two sets now
    // differ, so the packet checked at the end reveals which one the button sends.
    HandleWarMode(Bytes{0x72, 0x01, 0x00, 10, 20});
    EXPECT_EQ(GetFightingStyleValues(), (std::array<int32_t, 3>{0, 10, 20}));
    EXPECT_EQ(window->m_upper->m_x, x);
    EXPECT_EQ(window->m_modeOne->m_currentImage, 1);
    // Apply and close sends the window's choice with the war flag and closes it.
    ApplyPlayerWarFlag(true);
    // The window is searched for this button by its art id, 2128.
    ButtonGump* applyAndClose = nullptr;
    for (Gump* c = window->m_firstChild; c != nullptr; c = c->m_next)
        if (c->m_artId == 2128)
            applyAndClose = GumpCast<ButtonGump>(c);
    ASSERT_NE(applyAndClose, nullptr);
    applyAndClose->OnLeftButtonDown(1, 1);
    applyAndClose->OnLeftButtonUp(1, 1);
    // The click has closed the window, so the window pointer must not be used from here on.
    EXPECT_EQ(GetFightingStyleGump(), nullptr);
    ASSERT_EQ(WarModeSent().size(), 1u);
    EXPECT_EQ(WarModeSent()[0], (Bytes{0x72, 0x01, 0x01, 50, 50}));
    ApplyPlayerWarFlag(false);
}

} // namespace
