// The messenger's list panels: the state lines, groups and their headings, rows for the panel's
// height, scrolling, selection with Shift, the address rows, and the picture of a list with one
// group open.
#include "MessengerFixture.h"

#include "html/Html.h"
#include "services/MessengerLists.h"
#include "platform/headless/FramePng.h"

#include <cstdlib>

namespace gumptest {
namespace {

// The panel over its owner, one group open, as the demo font and art draw it.
constexpr uint64_t kGoldenListHash = 10642935556387041387ull;

// A window that records the buttons its panel reports.
class ButtonOwner final : public uitest::TestGump {
public:
    using TestGump::TestGump;
    void OnButton(int32_t id) override { buttons.push_back(id); }
    std::vector<int32_t> buttons;
};

class MessengerListTest : public MessengerTest {
protected:
    // A panel in a plain owner: the list rectangle is the panel less the 8-pixel frame and the
    // 15-pixel scroll bar.
    MessageListGump* Panel(int32_t width, int32_t height)
    {
        m_owner = new ButtonOwner(20, 20, width + 10, height + 10, 0x0421);
        AttachGump(m_owner, nullptr);
        auto* panel = new MessageListGump(m_owner);
        panel->SetBounds(5, 5, width, height);
        return panel;
    }
    static std::vector<std::u16string> RowTexts(const MessengerListPanel* panel)
    {
        std::vector<std::u16string> texts;
        for (Gump* row : panel->rows) {
            auto* r = static_cast<MessengerRowGump*>(row);
            std::u16string text;
            for (HtmlGump* cell : r->cells)
                text += (text.empty() ? u"" : u"|") + cell->document->runs[0].text;
            texts.push_back((r->selected ? u"*" : u"") + text);
        }
        return texts;
    }
    // A left press on row n as the mouse gives it, then the rebuild the next draw would make.
    void Press(MessageListGump* panel, size_t n, uint8_t modifiers = 0)
    {
        ASSERT_LT(n, panel->rows.size());
        platform::SetCurrentEventModifiers(modifiers);
        panel->rows[n]->OnLeftButtonDown(2, 2);
        platform::SetCurrentEventModifiers(0);
        panel->Redraw();
    }
    ButtonOwner* m_owner = nullptr;
};

TEST_F(MessengerListTest, StateLinesAndNotAvailableWithoutAChannel)
{
    MessageListGump* panel = Panel(300, 200);
    SetMessengerState(2);
    panel->Redraw();
    EXPECT_EQ(GetMessengerState(), 0) << "no service socket: not available, whatever the last record said";
    EXPECT_TRUE(panel->rows.empty());
    EXPECT_TRUE(TextColourAt(panel, 0x3C00));

    OpenChannel();
    for (auto [state, colour] : {std::pair{1, 0x3DEF}, std::pair{3, 0x3DEF}, std::pair{2, 1}}) {
        SCOPED_TRACE(state);
        SetMessengerState(state);
        panel->Redraw();
        EXPECT_EQ(GetMessengerState(), state);
        EXPECT_TRUE(TextColourAt(panel, static_cast<uint16_t>(colour)));
        EXPECT_TRUE(panel->rows.empty());
    }
}

TEST_F(MessengerListTest, GroupsOpenOneAtATimeAndShiftExtendsTheSelection)
{
    OpenChannel();
    FillMessages();
    MessageListGump* panel = Panel(300, 300);
    // An empty recipient sorts first; its group is headed by the sender.
    EXPECT_EQ(RowTexts(panel), (std::vector<std::u16string>{u"2 Messages from Velmora", u"3 Messages for Aria",
                                                            u"1 Message for Brin"}));
    Press(panel, 1);
    EXPECT_EQ(RowTexts(panel),
              (std::vector<std::u16string>{u"2 Messages from Velmora", u"3 Messages for Aria", u"*Bram|one|3/1/24",
                                           u"Cato|two|3/2/24", u"Dara|three|3/3/24", u"1 Message for Brin"}));
    Press(panel, 4, platform::kModifierShift);
    EXPECT_EQ(panel->SelectedIds(), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(RowTexts(panel)[4], u"*Dara|three|3/3/24");
    // With Ctrl held too it is a plain press: one selection.
    Press(panel, 3, platform::kModifierShift | platform::kModifierControl);
    EXPECT_EQ(panel->SelectedIds(), (std::vector<int32_t>{12}));
    // A second press on the one selected message asks the window to read it.
    Press(panel, 3);
    EXPECT_EQ(m_owner->buttons, std::vector<int32_t>{49});
    // Another group's heading opens it at its first message; the open one's heading closes it.
    Press(panel, 5);
    EXPECT_EQ(RowTexts(panel).size(), 4u);
    EXPECT_EQ(panel->SelectedIds(), (std::vector<int32_t>{21}));
    Press(panel, 2);
    EXPECT_TRUE(panel->SelectedIds().empty());
    EXPECT_EQ(RowTexts(panel).size(), 3u);
}

TEST_F(MessengerListTest, RowsFitTheHeightAndScrollByLines)
{
    OpenChannel();
    FillMessages();
    // Frame 8, the headings line 18, then room for four rows and 5 pixels over the frame's
    // 24-pixel bottom edge (its art 3507 doubles as a text field).
    MessageListGump* panel = Panel(300, 8 + 18 + 4 * 18 + 5 + 24);
    panel->Select(11, 11);
    panel->Redraw();
    ASSERT_EQ(panel->lineCount, 6);
    EXPECT_EQ(RowTexts(panel), (std::vector<std::u16string>{u"2 Messages from Velmora", u"3 Messages for Aria",
                                                            u"*Bram|one|3/1/24", u"Cato|two|3/2/24"}));
    EXPECT_EQ(panel->rows.front()->m_y, panel->list.top + 18);
    // Six lines, four shown and 5 pixels: 31 pixels to scroll, rounded up to whole lines.
    EXPECT_EQ(panel->scrollRange, 36);
    panel->OnScrollStep(1, nullptr);
    EXPECT_EQ(panel->scrollPosition, 18);
    EXPECT_EQ(RowTexts(panel).front(), u"3 Messages for Aria");
    for (int32_t i = 0; i < 5; ++i)
        panel->OnScrollStep(1, nullptr);
    EXPECT_EQ(panel->scrollPosition, 36);
    EXPECT_EQ(RowTexts(panel).back(), u"1 Message for Brin");
    panel->OnScrollTo(50, 100, nullptr); // half of 36, down to a whole line
    EXPECT_EQ(panel->scrollPosition, 18);
    panel->OnScrollTo(0, 100, nullptr);
    EXPECT_EQ(RowTexts(panel).front(), u"2 Messages from Velmora");
}

TEST_F(MessengerListTest, AddressRowsShowNamesAndSelect)
{
    FillAddresses();
    m_owner = new ButtonOwner(20, 20, 310, 210, 0x0421);
    AttachGump(m_owner, nullptr);
    auto* panel = new AddressListGump(m_owner, 0);
    panel->SetBounds(5, 5, 300, 200);
    EXPECT_EQ(RowTexts(panel), (std::vector<std::u16string>{u"Velmora Greetings", u"Ann (guild)", u"Bo"}));
    panel->PressAddress(1);
    panel->Redraw();
    EXPECT_EQ(panel->SelectedIndex(), 1);
    EXPECT_EQ(RowTexts(panel)[1], u"*Ann (guild)");
    // A new list keeps the selection on the same entry, wherever it now stands.
    ResetAddressStore();
    ParseAddressList(u"<a0@m> \"Aaron\" ()\r\n<ann@m> \"Ann\" (guild)\r\n.\r\n");
    EXPECT_EQ(panel->SelectedIndex(), 1);
    ResetAddressStore();
    ParseAddressList(u"<a0@m> \"Aaron\" ()\r\n.\r\n");
    EXPECT_EQ(panel->SelectedIndex(), -1);
}

TEST_F(MessengerListTest, PictureOfAListWithOneGroupOpen)
{
    OpenChannel();
    FillMessages();
    MessageListGump* panel = Panel(300, 200);
    panel->Select(12, 12);
    panel->Redraw();
    Present();
    if (const char* out = std::getenv("VELMORA_MESSENGER_PNG"))
        (void)platform::WriteFramePng(m_backend->Frames().back(), out);
    EXPECT_EQ(ScreenHash(ScreenRect{25, 25, 325, 225}), kGoldenListHash);
}

} // namespace
} // namespace gumptest
