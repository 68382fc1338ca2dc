/*
 * Sends mouse messages through the gump dispatch and checks which gump receives them, in whose
 * coordinates, and what buttons, modal dialogs, message boxes and a scroll thumb do in answer. A
 * press makes the gump under the pointer the capture gump, later messages go to it until a release
 * lets go, and the modal gump limits what a press can find. Tests that depend on hovering or
 * dragging place the pointer with MoveTo and then run UpdateMouseHover, which delivers the ticks.
 * Button callbacks report through one shared counter that is zeroed before each test.
 */
#include "UiFixture.h"

#include "core/Memory.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"

#include <cstring>

namespace {

using platform::MessageType;
using uitest::TestGump;
using uitest::UiTest;

// The callback is a plain function that gets only a gump, so the count lives outside the fixture
// and carries over from test to test unless it is cleared.
int32_t g_fired = 0;
void CountFire(Gump*) { ++g_fired; }

class MouseTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run as well, since this override replaces it.
        UiTest::SetUp();
        g_fired = 0;
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        // Both pictures are 20 x 10, so a button keeps its hit area when its image changes. The
        // thumb test also relies on the height of 10.
        return {{50, fixtures::MakeSolidGump(20, 10, 0x0300)}, {51, fixtures::MakeSolidGump(20, 10, 0x0500)}};
    }
    // A window at (100, 100) with a button at (10, 10) in it.
    ButtonGump* WindowWithButton(int32_t mode, ButtonCallback callback, TestGump** window = nullptr)
    {
        auto* w = new TestGump(100, 100, 80, 60, 0x1111);
        AttachGump(w, nullptr);
        // With the window at (100, 100) the button covers x 110 to 129 and y 110 to 119 on the
        // screen, so the tests' point (115, 115) is inside it.
        auto* button = new ButtonGump(10, 10, mode, 0, callback, 50, 51, 0);
        AttachGump(button, w);
        if (window != nullptr)
            *window = w;
        return button;
    }
};

TEST_F(MouseTest, PressFindsTheGumpAndTheCaptureKeepsIt)
{
    auto* a = new TestGump(10, 10, 50, 50, 0x1111);
    auto* b = new TestGump(200, 10, 50, 50, 0x2222);
    AttachGump(a, nullptr);
    AttachGump(b, nullptr);
    // The right button captures as the left one does. Gump a is at (10, 10), so (20, 30) arrives
    // as 10,20.
    Mouse(MessageType::RightButtonDown, 20, 30);
    EXPECT_EQ(CaptureGump, a);
    // The left press elsewhere still goes to the gump that holds the capture, in its coordinates.
    Mouse(MessageType::LeftButtonDown, 205, 15);
    Mouse(MessageType::LeftButtonUp, 205, 15);
    Mouse(MessageType::RightButtonUp, 205, 15);
    // The left release let go of the capture, so the right release finds nothing to tell.
    EXPECT_EQ(a->events, (std::vector<std::string>{"rd 10,20", "ld 195,5", "lu 195,5"}));
    EXPECT_TRUE(b->events.empty());
    EXPECT_EQ(CaptureGump, nullptr);
    // A press on nothing captures nothing.
    Mouse(MessageType::LeftButtonDown, 400, 400);
    EXPECT_EQ(CaptureGump, nullptr);
    EXPECT_EQ(GetPressedObject(), 0u);
}

TEST_F(MouseTest, ShiftAtReleaseIsTheReleaseEventsOwn)
{
    m_backend->SetKeyDown(platform::vk::Shift, true);
    Mouse(MessageType::LeftButtonDown, 5, 5);
    // Shift goes up between press and release, so a value remembered from the press would give the
    // wrong answer here.
    m_backend->SetKeyDown(platform::vk::Shift, false);
    Mouse(MessageType::LeftButtonUp, 5, 5);
    EXPECT_FALSE(ShiftAtLeftRelease);
    // The key itself is up by now and only the message carries the modifier. The handler is given
    // just the coordinates, so the shift state has to be the one left by taking this message from
    // the queue.
    m_backend->PostMessage({MessageType::LeftButtonUp, 0, 0, 5, 5, platform::kModifierShift});
    platform::Message message;
    ASSERT_TRUE(m_backend->PeekMessage(message));
    HandleLeftButtonUp(message.x, message.y);
    EXPECT_TRUE(ShiftAtLeftRelease);
}

TEST_F(MouseTest, ClickButtonFiresOnceOnReleaseWherever)
{
    TestGump* window = nullptr;
    ButtonGump* button = WindowWithButton(ButtonGump::kClick, CountFire, &window);
    // With the id flag set, firing also leaves the button's id in the owning window, checked below
    // as 7.
    button->hasButtonId = 1;
    button->buttonId = 7;
    Mouse(MessageType::LeftButtonDown, 115, 115);
    EXPECT_EQ(CaptureGump, button);
    EXPECT_EQ(button->m_currentImage, 1);
    EXPECT_EQ(g_fired, 0);
    Mouse(MessageType::LeftButtonUp, 500, 400); // released far outside
    EXPECT_EQ(g_fired, 1);
    EXPECT_EQ(window->m_lastButtonId, 7);
    EXPECT_EQ(button->m_currentImage, 0);
    EXPECT_EQ(CaptureGump, nullptr);
    // A right click on the button reaches the window in the button's own coordinates.
    Mouse(MessageType::RightButtonDown, 112, 113);
    Mouse(MessageType::RightButtonUp, 112, 113);
    EXPECT_EQ(window->events, (std::vector<std::string>{"rd 2,3", "ru 2,3"}));
    // A disabled button fires nothing.
    button->disabled = 1;
    Mouse(MessageType::LeftButtonDown, 115, 115);
    Mouse(MessageType::LeftButtonUp, 115, 115);
    EXPECT_EQ(g_fired, 1);
}

TEST_F(MouseTest, RepeatButtonFiresOnPressThenEveryTickAfterTheCountdown)
{
    // The count starts at 1 from the press itself. The first two updates fall within the
    // countdown, the third adds one firing as it runs out, and the next two add two each: 1, 1, 2,
    // 4, 6.
    ButtonGump* button = WindowWithButton(ButtonGump::kRepeat, CountFire);
    MoveTo(115, 115);
    Mouse(MessageType::LeftButtonDown, 115, 115);
    EXPECT_EQ(g_fired, 1);
    // Over the button it is hover and capture gump: two ticks per update.
    std::vector<int32_t> fired;
    for (int32_t i = 0; i < 5; ++i) {
        UpdateMouseHover();
        fired.push_back(g_fired);
    }
    EXPECT_EQ(fired, (std::vector<int32_t>{1, 1, 2, 4, 6}));
    // Off the button only the capture tick remains.
    MoveTo(400, 400);
    UpdateMouseHover();
    EXPECT_EQ(g_fired, 7);
    // Letting go ends the capture, so the update that follows has no tick left to give and the
    // count stays at 7.
    Mouse(MessageType::LeftButtonUp, 400, 400);
    UpdateMouseHover();
    EXPECT_EQ(g_fired, 7);
    EXPECT_EQ(button->m_currentImage, 0);
    // Disabled, holding it down fires nothing, however long.
    button->disabled = 1;
    MoveTo(115, 115);
    Mouse(MessageType::LeftButtonDown, 115, 115);
    for (int32_t i = 0; i < 10; ++i)
        UpdateMouseHover();
    Mouse(MessageType::LeftButtonUp, 115, 115);
    EXPECT_EQ(g_fired, 7);
}

TEST_F(MouseTest, ToggleButtonFlipsAndTellsTheWindowAfterTheCallback)
{
    struct Window : TestGump {
        using TestGump::TestGump;
        std::vector<int32_t> seen;
        // Packs the image and the callback count into one number, so a single value shows both the
        // new state and the order of the calls.
        void OnChildChanged(Gump* child) override { seen.push_back(child->m_currentImage * 10 + g_fired); }
    };
    auto* window = new Window(100, 100, 80, 60, 0x1111);
    AttachGump(window, nullptr);
    auto* button = new ButtonGump(10, 10, ButtonGump::kToggle, 0, CountFire, 50, 51, 0);
    AttachGump(button, window);
    for (int32_t i = 0; i < 2; ++i) {
        Mouse(MessageType::LeftButtonDown, 115, 115);
        Mouse(MessageType::LeftButtonUp, 115, 115);
    }
    // The first click gives image 1 after one callback, 1 * 10 + 1 = 11; the second gives image 0
    // after two, 0 * 10 + 2 = 2. Telling the window before the callback would give 10 and 1.
    EXPECT_EQ(window->seen, (std::vector<int32_t>{11, 2}));
}

TEST_F(MouseTest, CallbackThatClosesItsWindowLeavesNothingDangling)
{
    // The callback destroys the button while its own handler is still running. Click and toggle
    // buttons fire on the release, but a repeat button fires on the press, so its release arrives
    // when the window is already gone.
    for (int32_t mode : {ButtonGump::kClick, ButtonGump::kToggle, ButtonGump::kRepeat}) {
        TestGump* window = nullptr;
        WindowWithButton(mode, CloseOwnerGump, &window);
        MoveTo(115, 115);
        UpdateMouseHover(); // the button becomes the hover gump
        Mouse(MessageType::LeftButtonDown, 115, 115);
        Mouse(MessageType::LeftButtonUp, 115, 115);
        // The pointer is only looked up as an object here; it must not be dereferenced after the
        // callback.
        EXPECT_FALSE(IsValidObject(window)) << mode;
        EXPECT_EQ(GetTopGumpHead(), nullptr) << mode;
        EXPECT_EQ(CaptureGump, nullptr);
        EXPECT_EQ(HoverGump, nullptr);
        // One more update and one more frame run with the gumps gone, which would reach a freed
        // gump if the dispatch or the drawing still held it.
        UpdateMouseHover();
        Present();
    }
}

TEST_F(MouseTest, YesNoDialogIsModalUntilAnswered)
{
    auto* under = new TestGump(0, 0, 640, 480, 0x1111);
    AttachGump(under, nullptr);
    auto* dialog = new YesNoGump("Quit Velmora Online?", CountFire, CloseOwnerGump, nullptr);
    AttachGump(dialog, nullptr);
    ASSERT_EQ(ModalGump, dialog);
    EXPECT_EQ(dialog->m_width, 180);
    // The dialog is centred on the 640-wide screen: half of its 180 is 90, so it starts at 230.
    EXPECT_EQ(dialog->m_x, 320 - 90);
    // Outside the dialog nothing is found, not even the window under it.
    EXPECT_EQ(FindGumpAt(5, 5, nullptr, 0), nullptr);
    Mouse(MessageType::LeftButtonDown, 5, 5);
    Mouse(MessageType::LeftButtonUp, 5, 5);
    EXPECT_TRUE(under->events.empty());
    // A right click only lets go of the capture.
    int32_t dx = dialog->m_x, dy = dialog->m_y;
    Mouse(MessageType::RightButtonDown, dx + 5, dy + 5);
    Mouse(MessageType::RightButtonUp, dx + 5, dy + 5);
    EXPECT_TRUE(IsValidObject(dialog));
    // Yes (at 100, 75) answers without closing; no (at 37, 75) closes.
    Mouse(MessageType::LeftButtonDown, dx + 105, dy + 80);
    Mouse(MessageType::LeftButtonUp, dx + 105, dy + 80);
    EXPECT_EQ(g_fired, 1);
    Mouse(MessageType::LeftButtonDown, dx + 40, dy + 80);
    Mouse(MessageType::LeftButtonUp, dx + 40, dy + 80);
    EXPECT_FALSE(IsValidObject(dialog));
    EXPECT_EQ(ModalGump, nullptr);
    EXPECT_EQ(FindGumpAt(5, 5, nullptr, 0), under);
}

TEST_F(MouseTest, ClosingANewerModalGumpGivesModalityBack)
{
    // Two modal gumps are open at once, and modality must pass to the one that remains whichever
    // of them is deleted first.
    Gump* box = ShowMessage("Password incorrect!", nullptr, 0, 0, 0, 0);
    ASSERT_EQ(ModalGump, box);
    auto* question = new YesNoGump("This may flag you criminal!", CountFire, CloseOwnerGump, nullptr);
    AttachGump(question, nullptr);
    EXPECT_EQ(ModalGump, question);
    delete question;
    EXPECT_EQ(ModalGump, box);
    // The older one going first leaves the newer one modal.
    question = new YesNoGump("Again?", CountFire, CloseOwnerGump, nullptr);
    AttachGump(question, nullptr);
    // Here the gump that goes is not the current modal one, so its removal must leave ModalGump
    // alone and must not be restored later, when the question closes too.
    delete box;
    EXPECT_EQ(ModalGump, question);
    delete question;
    EXPECT_EQ(ModalGump, nullptr);
}

TEST_F(MouseTest, MessageBoxTakesTheFocusAndItsButtonClosesIt)
{
    auto* field = new TestGump(0, 0, 10, 10, 0x1111);
    AttachGump(field, nullptr);
    SetFocusGump(field);
    auto* hidden = new TestGump(50, 0, 10, 10, 0x1111);
    // The second argument of ShowMessage is a gump to reveal on closing; it starts hidden so that
    // the change can be seen.
    hidden->m_visible = 0;
    AttachGump(hidden, nullptr);
    std::string longText(3000, 'x');
    Gump* box = ShowMessage(longText.c_str(), hidden, 0, 0, 0, 1);
    auto* waiting = static_cast<WaitingGump*>(box);
    // The text is longer than the box's buffer, so it keeps one byte fewer than the buffer holds,
    // leaving room for the terminator.
    EXPECT_EQ(std::strlen(waiting->Text()), WaitingGump::kTextBytes - 1); // cut, terminated
    EXPECT_EQ(FocusGump, box);
    EXPECT_EQ(box->m_width, 44 + 115 + 44) << "the narrow corners' frame grows to the text area and its margins";
    // Enter acts as the button: the gump to reveal shows and the focus goes back.
    box->OnKeyDown(13);
    // The key press has deleted the box, so from here on its pointer serves only for the validity
    // check.
    EXPECT_FALSE(IsValidObject(box));
    EXPECT_EQ(hidden->m_visible, 1);
    EXPECT_EQ(FocusGump, field);
    EXPECT_EQ(ModalGump, nullptr);
}

TEST_F(MouseTest, ThumbDragStopsAtTheTrackEnds)
{
    struct Track : TestGump {
        using TestGump::TestGump;
        std::vector<std::pair<int32_t, int32_t>> scrolls;
        int32_t ends = 0;
        void OnScroll(int32_t position, int32_t range, Gump*) override { scrolls.emplace_back(position, range); }
        void OnScrollEnd(int32_t, int32_t, Gump*) override { ++ends; }
    };
    auto* track = new Track(100, 100, 20, 200, 0x1111);
    AttachGump(track, nullptr);
    // The track's lower bound of 110 less the thumb's height of 10 gives the last position, 100,
    // and so a range of 100 - 10 = 90.
    auto* thumb = new ThumbGump(0, 10, 1, 110, track, 50); // 10 high: y from 10 to 100
    AttachGump(thumb, track);
    Mouse(MessageType::LeftButtonDown, 105, 115);
    MoveTo(105, 400);
    UpdateMouseHover();
    EXPECT_EQ(thumb->m_y, 100);
    Mouse(MessageType::LeftButtonUp, 105, 400);
    // The position is counted from the top of the travel, not in window coordinates: y 100 is
    // reported as 90 of 90.
    EXPECT_EQ(track->scrolls.back(), std::make_pair(90, 90));
    EXPECT_EQ(track->ends, 1);
    SetThumbPosition(thumb, 5, 5);
    EXPECT_EQ(thumb->m_y, 100);
    // A range of zero leaves nothing to divide by, so the thumb goes to the top, whatever the
    // position.
    SetThumbPosition(thumb, 3, 0);
    EXPECT_EQ(thumb->m_y, 10);
}

} // namespace
