/*
 * Drives the 8-bit and the UTF-16 edit lists through simulated presses, keys and draws, then reads
 * the results from the linked entries, their fields and the painted pixels. The fixture supplies
 * solid pictures and a fixed double-click time, and its helpers turn an entry index into a screen
 * press or the whole list into strings. With targetMode at 0 the tests type into the fields; left
 * as constructed, a double press asks for a target instead. The clock `now` is moved by hand, so
 * its steps decide which presses pair up.
 */
#include "TextFieldFixture.h"

#include "fixtures/SentPackets.h"
#include "ui/Controls.h"
#include "ui/EditLists.h"

#include "ui/Targeting.h"
#include "core/Memory.h"
#include "net/GameConnection.h"

namespace {

using platform::MessageType;
using uitest::TextFieldTest;

// Reads either field type as bytes. Whatever is not a UnicodeInputControl is cast to
// InputControlGump unchecked, so pass only these two.
std::string TextOf(Gump* field)
{
    std::string out;
    if (field->IsKind(GumpKind::UnicodeInputControl)) {
        auto* f = static_cast<UnicodeInputControl*>(field);
        for (int32_t i = 0; i < f->Length(); ++i)
            out.push_back(static_cast<char>(f->text[i]));
    } else {
        out = static_cast<InputControlGump*>(field)->text;
    }
    return out;
}

int32_t WithCaret(Gump* field)
{
    if (field->IsKind(GumpKind::UnicodeInputControl))
        return static_cast<UnicodeInputControl*>(field)->caret;
    return static_cast<InputControlGump*>(field)->caret;
}

// The list (150 x 100, background 300, band 301 and 299) sits at (10, 20) in the window at
// (100, 100).
class EditListTest : public TextFieldTest {
protected:
    void SetUp() override
    {
        TextFieldTest::SetUp();
        // Fixed at 500 so that the clock steps below fall on known sides of it: 100 makes a double
        // press, 1000 two single ones.
        platform::SetDoubleClickTimeForTesting(500);
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        // Three pictures of one size but different colours, so a single pixel tells which of them
        // was painted there.
        std::map<int32_t, fixtures::GumpArtSpec> art{{299, fixtures::MakeSolidGump(150, 100, 0x0066)},
                                                     {300, fixtures::MakeSolidGump(150, 100, 0x0077)},
                                                     {301, fixtures::MakeSolidGump(150, 100, 0x0088)}};
        for (int32_t id = 2435; id <= 2438; ++id)
            art[id] = fixtures::MakeSolidGump(10, 10, 0x0099);
        return art;
    }
    template <typename List>
    List* Attach(List* list)
    {
        AttachGump(list, window);
        return list;
    }
    // Follows the links from firstEntry, not firstRow, so entries scrolled out of view are
    // included.
    std::vector<std::string> Texts(EditListGump* list)
    {
        std::vector<std::string> texts;
        for (EditListEntry* e = list->firstEntry; e != nullptr; e = e->next)
            texts.push_back(TextOf(e->field));
        return texts;
    }
    // Presses on the entry's field, through the mouse dispatch.
    void ClickField(EditListGump* list, int32_t index)
    {
        EditListEntry* e = list->firstEntry;
        // The index counts from the first entry, not the first row shown. There is no null check,
        // so it must be below the number of entries.
        for (int32_t i = 0; i < index; ++i)
            e = e->next;
        int32_t x = 0, y = 0;
        // Mouse takes screen coordinates while a field's position is relative to its parent. The 2
        // added lands the press just inside the corner.
        GumpToScreen(e->field, x, y);
        Mouse(MessageType::LeftButtonDown, x + 2, y + 2);
        Mouse(MessageType::LeftButtonUp, x + 2, y + 2);
    }
};

TEST_F(EditListTest, FieldsSitOnTheirRowsAndHideBelowTheList)
{
    auto* list = Attach(new EditListGump(10, 20, 300, 10));
    list->targetMode = 0;
    for (int32_t i = 0; i < 6; ++i)
        list->AddEntry("x", i);
    std::vector<int32_t> ys, shown;
    for (EditListEntry* e = list->firstEntry; e != nullptr; e = e->next) {
        ys.push_back(e->field->m_y);
        shown.push_back(e->field->m_visible);
    }
    // The sixth field's top, 88, is still inside the 100-pixel list, yet the field is hidden: a
    // top edge within the list is not enough to be shown.
    EXPECT_EQ(ys, (std::vector<int32_t>{3, 20, 38, 55, 73, 88}));
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(list->downButton->m_visible, 1);
    EXPECT_EQ(list->upButton->m_visible, 0);
    EditListGump::ScrollDownOneRow(list);
    EXPECT_EQ(list->firstEntry->field->m_visible, 0);
    // One row of scrolling moves the last entry into the fifth place, at 73.
    EXPECT_EQ(list->lastEntry->field->m_y, 73);
    EXPECT_EQ(list->upButton->m_visible, 1);
    // Entries beyond the maximum are refused.
    for (int32_t i = 0; i < 10; ++i)
        list->AddEntry("y", 0);
    // Six entries were held and ten more offered; the maximum of 10 given to the constructor lets
    // in four.
    EXPECT_EQ(list->entryCount, 10);
}

TEST_F(EditListTest, ThePictureShowsTheBandOfTheEntriesHeldWhenDrawn)
{
    // Entries added, removed and scrolled past between two frames are painted once, by the next
    // frame: the band then reaches over the rows of the entries shown, the background below it.
    struct Case {
        bool wide;
        uint16_t band;
        int32_t rowHeight, margin;
    };
    for (const Case c : {Case{false, 0x0088, 17, 9}, Case{true, 0x0066, 29, 13}}) {
        SCOPED_TRACE(c.wide);
        EditListGump* list = c.wide ? Attach(new UnicodeEditListGump(10, 20, 300, 10, 29))
                                    : Attach(new EditListGump(10, 20, 300, 10));
        for (const char* text : {"a", "b", "c", "d"})
            list->AddEntry(text, 0);
        list->RemoveEntry(list->firstEntry);
        EditListGump::ScrollDownOneRow(list);
        // Four added less one removed leaves three, and one scrolled past leaves two rows for the
        // band to cover.
        ASSERT_EQ(list->entryCount - list->firstRow, 2);
        list->m_visible = 0;
        list->Draw(ScreenRect{0, 0, 640, 480});
        // The null block also shows that adding, removing and scrolling painted nothing
        // themselves.
        EXPECT_EQ(list->ImageBlock(0), nullptr); // a hidden list is not painted
        list->m_visible = 1;
        list->Draw(ScreenRect{0, 0, 640, 480});
        ASSERT_NE(list->ImageBlock(0), nullptr);
        const uint16_t* pixels = GumpBlockPixels(list->ImageBlock(0));
        // For the 8-bit list 2 * 17 + 9 = 43, so row 42 is the last of the band and row 43 the
        // first of the background. The wide list gives 2 * 29 + 13 = 71.
        const int32_t bandBottom = 2 * c.rowHeight + c.margin;
        EXPECT_EQ(pixels[static_cast<size_t>(bandBottom - 1) * list->m_stride + 5], c.band);
        EXPECT_EQ(pixels[static_cast<size_t>(bandBottom) * list->m_stride + 5], 0x0077);
        delete list;
    }
}

TEST_F(EditListTest, TypingIntoTheLastFieldGrowsAndEmptyingAMiddleFieldShrinks)
{
    for (int32_t kind = 0; kind < 2; ++kind) {
        EditListGump* list = kind == 0 ? new EditListGump(10, 20, 300, 10) : new UnicodeEditListGump(10, 20, 300, 10, 30);
        list->targetMode = 0;
        Attach(list);
        list->AddEntry("one", 0);
        list->AddEntry("", 0);
        // Longer than the double-click time, so this press cannot pair with the one from the
        // previous pass.
        now += 1000;
        ClickField(list, 1);
        TypeText("tw");
        // Text in the last field makes the list append a fresh empty entry, so there is again a
        // blank one to type into.
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "tw", ""})) << list->m_debugName;
        // Emptying the middle field removes it; the focus goes up with the caret at the end.
        window->notes.clear();
        Type({textkey::kBackspace, textkey::kBackspace});
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", ""})) << list->m_debugName;
        ASSERT_EQ(GetKeyboardFocusGump(), list->firstEntry->field);
        // The caret stands after the three characters of "one", which is why the "s" typed below
        // gives "ones".
        EXPECT_EQ(WithCaret(list->firstEntry->field), 3);
        EXPECT_EQ(list->lastEntry->field->m_y, list->RowY(1));
        EXPECT_GE(window->Count("changed"), 1);
        // Typing on goes to the focused field.
        TypeText("s");
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"ones", ""})) << list->m_debugName;
        // The focus is still on a field of this list, so it is let go before the list is deleted.
        ReleaseFocus();
        delete list;
    }
}

TEST_F(EditListTest, TargetModeFillsNewEntriesAndDeletesTheSelected)
{
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    auto* list = Attach(new EditListGump(10, 20, 300, 10));
    list->AddEntry("(new)", 0);
    ClickField(list, 0);
    // 100 is within the 500 allowed, so the second press completes a double press, which sets the
    // target callback.
    now += 100;
    ClickField(list, 0);
    ASSERT_NE(GetTargetCallback(), nullptr);
    CommandTarget mobile{0x55, 0, 0, 0, true};
    // Calling the callback plays the part of the player's pick. The new entry goes in ahead of
    // "(new)", which stays last.
    GetTargetCallback()(&mobile);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"(mobile)", "(new)"}));
    EXPECT_EQ(sent.size(), 1u);
    // A press selects (colour 88) and gives the list the focus; Delete removes the entry.
    now += 1000;
    // The insertion changed which field lies under the resting pointer, so the hover is worked out
    // again before the next press.
    UpdateMouseHover();
    ClickField(list, 0);
    EXPECT_EQ(GetKeyboardFocusGump(), list);
    EXPECT_EQ(static_cast<InputControlGump*>(list->firstEntry->field)->textColor, 88);
    list->OnKeyDown(textkey::kDelete);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"(new)"}));
    // The last entry stays.
    now += 1000;
    UpdateMouseHover();
    ClickField(list, 0);
    list->OnKeyDown(textkey::kDelete);
    EXPECT_EQ(list->entryCount, 1);
    // Losing the focus gives the field its colour back.
    ReleaseFocus();
    EXPECT_EQ(static_cast<InputControlGump*>(list->firstEntry->field)->textColor, kFieldTextHue);
    // The recorder is a local of this test, so the sink must stop pointing at it before it goes
    // out of scope.
    SetSentPacketSink(nullptr);
}

} // namespace
