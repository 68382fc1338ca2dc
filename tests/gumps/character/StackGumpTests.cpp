// The amount window: the amount it starts with, the keys and the slider that change it, what OK
// and Enter lift, and the window going with its pile; the request senders beside it.
#include "ContainerFixture.h"

#include "gumps/character/StackGump.h"
#include "net/Packet.h"
#include "ui/Controls.h"
#include "ui/MouseInput.h"

namespace gumptest {
namespace {

constexpr uint32_t kPile = 0x40000201;

class StackGumpTest : public ContainerTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = ContainerTest::ExtraGumpArt();
        art.emplace(2140, fixtures::MakeSolidGump(165, 60, 0x0842));
        art.emplace(2117, fixtures::MakeSolidGump(8, 8, 0x1111));
        art.emplace(2141, fixtures::MakeSolidGump(20, 10, 0x2222));
        return art;
    }
    // Lifts the pile by dragging it out of the backpack: the amount window opens.
    StackGump* LiftPile(uint16_t amount)
    {
        OpenBackpack();
        Add(kPile, kGemGraphic, 60, 80, amount);
        Mouse(platform::MessageType::LeftButtonDown, 62, 82);
        MoveTo(70, 82);
        UpdateMouseHover();
        return GumpCast<StackGump>(GetTopGumpHead());
    }
    static void Keys(StackGump* window, const std::string& keys)
    {
        for (char k : keys)
            window->OnKeyDown(k == '<' ? 8 : k);
    }
};

TEST_F(StackGumpTest, ANewWindowOffersTheWholePileAndOkLiftsIt)
{
    StackGump* window = LiftPile(30);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_amountText, "30");
    EXPECT_EQ(window->m_amount, 30);
    EXPECT_EQ(window->m_width % 8, 0);
    EXPECT_EQ(window->m_slider->m_x, window->m_slider->maxX) << "the slider starts at its right end";
    EXPECT_EQ(FocusGump, window);
    EXPECT_EQ(FindObjectBySerial(kPile)->m_gumps[1], window);
    EXPECT_TRUE(SentWithId(PacketId::PickUpItem).empty()) << "nothing is lifted before the amount is chosen";

    // Lifting the same pile again brings this window forward instead of a second one.
    EXPECT_EQ(OpenGump(FindObjectBySerial(kPile), kStackGumpKind, nullptr, false, false), window);

    window->OnKeyDown(13);
    EXPECT_FALSE(IsValidObject(window));
    ASSERT_EQ(SentWithId(PacketId::PickUpItem).size(), 1u);
    EXPECT_EQ(SentWithId(PacketId::PickUpItem)[0], U16(U32({0x07}, kPile), 30));
}

TEST_F(StackGumpTest, KeysEditTheAmountWithinThePile)
{
    struct Case {
        const char* keys; // '<' is Backspace
        const char* text;
        int32_t amount;
    };
    const Case cases[] = {
        {"5", "5", 5},       // typing starts a new number
        {"35", "3", 3},      // 35 is more than the pile of 30
        {"0", "", 0},        // no leading zero
        {"<", "", 0},        // Backspace on the first key empties the text
        {"<<", "", 0},
        {"10", "10", 10},
        {"a", "30", 30},     // other keys change nothing
        {"29<8", "28", 28},
        {"3000", "30", 30},
    };
    for (const Case& c : cases) {
        DeleteAllGumps();
        auto* window = new StackGump(10, 10, nullptr);
        window->m_maximum = 30;
        window->m_amount = 30;
        window->m_amountText = "30";
        AttachGump(window, nullptr, 1);
        Keys(window, c.keys);
        EXPECT_EQ(window->m_amountText, c.text) << c.keys;
        EXPECT_EQ(window->m_amount, c.amount) << c.keys;
    }
}

TEST_F(StackGumpTest, TheSliderSetsTheAmountAndLaterDigitsAppendToIt)
{
    StackGump* window = LiftPile(30);
    ASSERT_NE(window, nullptr);
    Keys(window, "1");
    window->OnScroll(2, 5, window->m_slider);
    EXPECT_EQ(window->m_amountText, "12");
    Keys(window, "3");
    EXPECT_EQ(window->m_amountText, "12") << "123 is more than the pile";
    Keys(window, "<5");
    EXPECT_EQ(window->m_amountText, "15");
    window->OnScroll(3, 0, window->m_slider);
    EXPECT_EQ(window->m_amount, 0) << "a slider without travel gives 0, not a division by zero";

    window->OnScroll(0, 5, window->m_slider);
    EXPECT_EQ(window->m_amount, 0);
    AcceptStackAmount(window);
    EXPECT_FALSE(IsValidObject(window));
    EXPECT_TRUE(SentWithId(PacketId::PickUpItem).empty()) << "accepting 0 lifts nothing";
    EXPECT_NE(FindObjectBySerial(kPile), nullptr);
}

TEST_F(StackGumpTest, ThePileLeavingTheWorldClosesItsWindow)
{
    StackGump* window = LiftPile(30);
    ASSERT_NE(window, nullptr);
    HandleDeleteObject(U32({0x1D}, kPile));
    EXPECT_FALSE(IsValidObject(window));
    EXPECT_EQ(GumpCast<StackGump>(FindTopGumpOfKind(GumpKind::Stack)), nullptr);
}

TEST_F(StackGumpTest, RequestSendersBuildTheirPackets)
{
    RequestOwnPaperdoll();
    RequestGuildGump();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], U32({0x06}, 0x80000000u | kPlayerSerial));
    // The sink sees the length in host order; the wire form is checked below.
    EXPECT_EQ(sent[1], (Bytes{0xD7, 0x0A, 0x00, 0x00, 0x00, 0x0A, 0xBC, 0x00, 0x28, 0x0A}));

    const EncodedArgument arguments[] = {
        {0, 0x01020304, {}, 0, 0, 0},
        {7, 0, {}, 0, 0, 0},               // carries nothing
        {2, 0, u"Hi", 0, 0, 0},
        {3, 0, {}, 0x0102, 0x0304, 5},
        {-1, 0, {}, 0, 0, 0},
        {0, 99, {}, 0, 0, 0},              // after the end
    };
    Packet packet = BuildEncodedCommand(0x40000001, 0x0013, arguments);
    Bytes expected = {0xD7, 0x00, 0x1C, 0x40, 0x00, 0x00, 0x01, 0x00, 0x13, 0x00, 0x01, 0x02, 0x03, 0x04,
                      0x02, 0x00, 0x02, 0x00, 'H',  0x00, 'i',  0x03, 0x01, 0x02, 0x03, 0x04, 0x05, 0x0A};
    EXPECT_EQ(packet.WireBytes(), expected);
}

} // namespace
} // namespace gumptest
