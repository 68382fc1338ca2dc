// The shared button callbacks: the generic click notice and the criminal-action confirmations.
#include "UiFixture.h"
#include "fixtures/SentPackets.h"

#include "core/Memory.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/MapGump.h"
#include "ui/Targeting.h"
#include "ui/Widgets.h"
#include "world/Mobile.h"

namespace {

using platform::MessageType;
using uitest::TestGump;
using uitest::UiTest;
using Bytes = std::vector<uint8_t>;

// Keeps the button ids in the order they arrive, so a test can check both the ids and their
// sequence.
class ButtonWindow : public TestGump {
public:
    ButtonWindow() : TestGump(50, 50, 200, 100, 0x1111) {}
    void OnButton(int32_t id) override { ids.push_back(id); }
    std::vector<int32_t> ids;
};

// Kept at file level because the target callback is a plain function with no object to write into.
// A null target is recorded as 0.
std::vector<uint32_t> g_targeted;
void RecordTarget(const CommandTarget* target) { g_targeted.push_back(target != nullptr ? target->serial : 0); }

class ConfirmationTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The sink points at a member of this fixture, so TearDown must unhook it before the
        // fixture is destroyed.
        SetSentPacketSink(&m_sentRecorder);
        g_targeted.clear();
        ResetTargetingState();
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        SetTargetCallback(nullptr);
        ResetTargetingState();
        UiTest::TearDown();
    }
    // Presses and releases the dialog's button at its local point.
    void Click(Gump* dialog, int32_t x, int32_t y)
    {
        // Turns the dialog's local point into a screen point. The position is read again for the
        // release, so the dialog must still exist after the press.
        Mouse(MessageType::LeftButtonDown, dialog->m_x + x, dialog->m_y + y);
        Mouse(MessageType::LeftButtonUp, dialog->m_x + x, dialog->m_y + y);
    }
    // The yes button lies at (100, 75), the no button at (37, 75) of the yes/no dialog.
    static constexpr int32_t kYesX = 105, kNoX = 42, kButtonY = 80;
    // Declared before the recorder, which is built over this vector and fills it with one entry
    // per packet.
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

TEST_F(ConfirmationTest, NotifyParentOfClickHandsTheButtonIdToTheWindow)
{
    auto* window = new ButtonWindow;
    AttachGump(window, nullptr);
    for (int32_t id : {3, 0}) {
        auto* button = new ButtonGump(10 + id * 20, 10, 10 + id * 20 + 9, 19, ButtonGump::kClick, 0,
                                      NotifyParentOfClick, 0);
        // The buttons start at x 10 + id * 20, so id 3 covers 70 to 79 and id 0 covers 10 to 19.
        // Id 0 is a real id that must reach the window too, and hasButtonId is set for both.
        button->buttonId = id;
        button->hasButtonId = 1;
        AttachGump(button, window);
    }
    Mouse(MessageType::LeftButtonDown, 50 + 72, 50 + 12);
    Mouse(MessageType::LeftButtonUp, 50 + 72, 50 + 12);
    Mouse(MessageType::LeftButtonDown, 50 + 12, 50 + 12);
    Mouse(MessageType::LeftButtonUp, 50 + 12, 50 + 12);
    EXPECT_EQ(window->ids, (std::vector<int32_t>{3, 0}));
    NotifyParentOfClick(nullptr); // nothing to notify
}

TEST_F(ConfirmationTest, AttackYesSendsTheAttackRequestForThePendingSerial)
{
    ConfirmAttack(0x00001234);
    Gump* dialog = ModalGump;
    ASSERT_NE(dialog, nullptr);
    Click(dialog, kYesX, kButtonY);
    ASSERT_EQ(sent.size(), 1u);
    // The packet id is followed by the serial with its high byte first.
    EXPECT_EQ(sent[0], (Bytes{0x05, 0x00, 0x00, 0x12, 0x34}));
    EXPECT_FALSE(IsValidObject(dialog));
    EXPECT_EQ(ModalGump, nullptr);

    ConfirmAttack(0x00005678);
    Click(ModalGump, kNoX, kButtonY);
    // The count is still the one from the yes answer: a no closes the dialog without sending
    // anything.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(ModalGump, nullptr);
}

TEST_F(ConfirmationTest, TargetYesPassesThePendingObjectOnlyWhileItIsInTheWorld)
{
    // The question is given just a serial, so an object with that serial must exist for the yes
    // answer to find.
    auto* mobile = new Mobile(0x00000321, 400, 0);
    SetTargetCallback(RecordTarget);
    ConfirmCriminalAction(0x00000321);
    Gump* dialog = ModalGump;
    Click(dialog, kYesX, kButtonY);
    EXPECT_EQ(g_targeted, (std::vector<uint32_t>{0x321}));
    EXPECT_FALSE(IsValidObject(dialog));

    ConfirmCriminalAction(0x00000321);
    delete mobile; // it left the world while the question was up
    // The serial is looked up when the answer comes, not when the question is asked. With the
    // mobile gone, yes closes the dialog and the callback is not called.
    Click(ModalGump, kYesX, kButtonY);
    EXPECT_EQ(g_targeted.size(), 1u);
    EXPECT_EQ(ModalGump, nullptr);
}

TEST_F(ConfirmationTest, TargetNoCancelsTheTargetRequest)
{
    SetTargetCallback(RecordTarget);
    ConfirmCriminalAction(0x00000321);
    Click(ModalGump, kNoX, kButtonY);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], ToByte(PacketId::Target));
    // No object: serial 0 and the location 0xFFFF, 0xFFFF.
    EXPECT_EQ(sent[0][7], 0);
    // Bytes 7 and 10 are the first and last of the four-byte serial; 11 and 12 hold the first
    // location word.
    EXPECT_EQ(sent[0][10], 0);
    EXPECT_EQ(sent[0][11], 0xFF);
    EXPECT_EQ(sent[0][12], 0xFF);
    // Cancelling also removes the waiting callback, without calling it.
    EXPECT_EQ(GetTargetCallback(), nullptr);
    EXPECT_TRUE(g_targeted.empty());
    EXPECT_EQ(ModalGump, nullptr);
}

} // namespace
