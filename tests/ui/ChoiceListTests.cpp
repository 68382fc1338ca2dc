/*
 * Drives the choice lists with simulated mouse messages and hover ticks, checking which row is
 * picked and what reaches the text field they serve. A press on a scroll or panel list, or on a
 * framed list, picks at once, while the plain list box follows a held button and picks on its
 * release. A pick writes the row's value and caption into the target field and sends a "changed"
 * note to the window holding it. Lists that close delete themselves, so the tests ask
 * IsValidObject before touching a list again. Row positions are worked out from the fixture's art
 * sizes and font height.
 */
#include "TextFieldFixture.h"

#include "ui/ChoiceLists.h"

#include "core/Memory.h"
#include "ui/Controls.h"

#include <cstring>

namespace {

using platform::MessageType;
using uitest::RecordingWindow;
using uitest::TextFieldTest;

// List-box art 2000: a 60 x 6 top, three 60 x 14 middle pieces, a 60 x 6 bottom; 5109 the
// hover bar's caps and middle.
class ChoiceListTest : public TextFieldTest {
protected:
    // Hands the base fixture solid blocks of known size, so an expected measure is a plain sum of
    // them: a box with five rows is 6 + 5 * 14 + 6 = 82 pixels high.
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        return {{2000, fixtures::MakeSolidGump(60, 6, 0x0011)},   {2001, fixtures::MakeSolidGump(60, 14, 0x0022)},
                {2002, fixtures::MakeSolidGump(60, 14, 0x0033)},  {2003, fixtures::MakeSolidGump(60, 14, 0x0044)},
                {2004, fixtures::MakeSolidGump(60, 6, 0x0055)},   {5109, fixtures::MakeSolidGump(2, 14, 0x0100)},
                {5110, fixtures::MakeSolidGump(2, 14, 0x0100)},   {250, fixtures::MakeSolidGump(15, 21, 0x0200)},
                {252, fixtures::MakeSolidGump(15, 21, 0x0200)},   {254, fixtures::MakeSolidGump(15, 16, 0x0300)},
                {3000, fixtures::MakeSolidGump(4, 4, 0x0400)}};
    }
    // A plain list of rows "row0".."rowN-1" with values 100 + i, rows 5 high from y 10.
    ScrollChoiceGump* PlainList(int32_t rows, Gump* target)
    {
        auto* list = new ScrollChoiceGump(window, 3000, 0, 0, 120, 100, target, 0, 0);
        // Set before the rebuild, because the row height comes from this font; the tests rely on
        // its 5 pixels.
        list->rowFont = 1;
        for (int32_t i = 0; i < rows; ++i)
            list->AddChoice(100 + i, ("row" + std::to_string(i)).c_str(), 0, nullptr, nullptr);
        // Rows are added first and the list is built once from the full set.
        RebuildChoiceList(list);
        AttachGump(list, nullptr);
        return list;
    }
    InputControlGump* Field(uint8_t mode = 2)
    {
        // The field sits in the recording window, so a write to it shows up there as a "changed"
        // note.
        auto* field = new InputControlGump(10, 10, uint16_t{100}, uint16_t{17}, mode, 30, 1, kFieldTextHue, 0, 0, 0);
        AttachGump(field, window);
        return field;
    }
};

TEST_F(ChoiceListTest, ScrollPositionsClampToTheRows)
{
    ScrollChoiceGump* list = PlainList(10, nullptr);
    // The first row is position * rows / range, held to 0..rows - 1: with ten rows, 50 of 100
    // gives 5, while 100 of 100 gives 10 and is cut to 9. A range of zero or less gives row 0,
    // with no division by it.
    struct {
        int32_t position, range, firstRow;
    } cases[] = {{50, 100, 5}, {100, 100, 9}, {400, 100, 9}, {-5, 100, 0}, {7, 0, 0}, {7, -3, 0}};
    for (auto c : cases) {
        list->OnScroll(c.position, c.range, nullptr);
        EXPECT_EQ(list->firstRow, c.firstRow) << c.position << "/" << c.range;
    }
    // The arrows stop at either end.
    list->firstRow = 8;
    // The first step goes from 8 to 9, the last row; the second must leave it there.
    ScrollChoiceGump::ScrollDown(list);
    ScrollChoiceGump::ScrollDown(list);
    EXPECT_EQ(list->firstRow, 9);
    list->firstRow = 1;
    ScrollChoiceGump::ScrollUp(list);
    ScrollChoiceGump::ScrollUp(list);
    EXPECT_EQ(list->firstRow, 0);
    // An empty list stays at its top whatever the thumb says.
    list->ClearCount();
    // With no rows, a clamp to rows - 1 would give -1, so the lower bound of 0 has to win.
    list->OnScroll(30, 100, nullptr);
    EXPECT_EQ(list->firstRow, 0);
}

TEST_F(ChoiceListTest, RowsAreLimitedAndCaptionsCut)
{
    ScrollChoiceGump* list = PlainList(0, nullptr);
    // Every row up to the limit is accepted although its texts are too long: the 200 and 90
    // characters are each cut to 79. Only the row past the limit is refused, with false and no
    // change to rowCount.
    for (int32_t i = 0; i < kMaxChoiceRows; ++i)
        EXPECT_TRUE(list->AddChoice(i, std::string(200, 'c').c_str(), 0, std::string(90, 's').c_str(), nullptr));
    EXPECT_FALSE(list->AddChoice(1, "more", 0, nullptr, nullptr));
    EXPECT_EQ(list->rowCount, kMaxChoiceRows);
    EXPECT_EQ(std::strlen(list->captions[99]), 79u);
    EXPECT_EQ(std::strlen(list->secondColumn[0]), 79u);
}

TEST_F(ChoiceListTest, PressOnARowWritesTheFieldAndCloses)
{
    InputControlGump* field = Field();
    ScrollChoiceGump* list = PlainList(5, field);
    // A press outside the rows keeps the list open.
    Mouse(MessageType::LeftButtonDown, 60, 95);
    // Five rows of 5 pixels cover y 10 to 34, so y 95 is inside the list but on no row.
    UpdateMouseHover();
    UpdateMouseHover();
    Mouse(MessageType::LeftButtonUp, 60, 95);
    ASSERT_TRUE(IsValidObject(list));
    EXPECT_EQ(window->Count("changed"), 0);
    // Row 2 lies at y 10 + 2 * 5.
    now += 1000;
    UpdateMouseHover();
    Mouse(MessageType::LeftButtonDown, 30, 21);
    UpdateMouseHover();
    EXPECT_FALSE(IsValidObject(list));
    // The press at y 21 gives (21 - 10) / 5 = 2, and row 2 carries the value 100 + 2.
    EXPECT_EQ(field->value, 102);
    EXPECT_STREQ(field->text, "row2");
    EXPECT_EQ(window->notes.back(), "changed");
    EXPECT_EQ(window->lastChild, field);
    Mouse(MessageType::LeftButtonUp, 30, 21);
}

TEST_F(ChoiceListTest, HoverWithAMissingRowFont)
{
    ScrollChoiceGump* list = PlainList(5, nullptr);
    m_backend->SetEchoMessageBoxes(false);
    list->rowFont = 20; // no such font: rows one pixel high
    EXPECT_EQ(list->RowHeight(), 1);
    // At one pixel a row, y 13 is row 13 - 10 = 3, while y 40 would be row 30 of 5 and so marks
    // none, shown as -1.
    list->OnMouseOver(30, 13);
    EXPECT_EQ(list->hoveredRow, 3);
    list->OnMouseOver(30, 40);
    EXPECT_EQ(list->hoveredRow, -1);
    list->OnMouseLeave();
    EXPECT_EQ(list->hoveredRow, -1);
}

TEST_F(ChoiceListTest, PanelChoosesAndStaysOpen)
{
    InputControlGump* field = Field();
    auto* panel = new CPanelChoiceGump(150, 0, 100, 60, window, field, 0, 0);
    panel->rowFont = 1;
    panel->AddChoice(7, "seven", 0, nullptr, nullptr);
    panel->AddChoice(8, "eight", 0, nullptr, nullptr);
    panel->Redraw();
    AttachGump(panel, nullptr);
    // Drops notes left by the setup, so that the exact comparison below sees just those of the
    // press.
    window->notes.clear();
    // The panel starts at (150, 0), so this is its local point (10, 6). That is the second row, so
    // the panel's rows begin higher than the scroll list's, which start at y 10.
    Mouse(MessageType::LeftButtonDown, 160, 6);
    UpdateMouseHover();
    Mouse(MessageType::LeftButtonUp, 160, 6);
    ASSERT_TRUE(IsValidObject(panel));
    EXPECT_EQ(field->value, 8);
    EXPECT_STREQ(field->text, "eight");
    EXPECT_EQ(window->notes, (std::vector<std::string>{"changed", "changed", "changed"}));
    // The panel reports itself last, where the closing scroll list leaves the field as the last
    // sender.
    EXPECT_EQ(window->lastChild, panel);
}

// A window whose choice field opens a list box under the field, as the login screens do.
class ListOpeningWindow : public RecordingWindow {
public:
    void OnChildClicked(Gump* child) override
    {
        RecordingWindow::OnChildClicked(child);
        // A visibleRows of 0 shows all rows; a positive number limits the box to that many and
        // makes the rest reachable by scrolling.
        list = new ListBoxControlGump(100, 130, 2000, 1, kFieldTextHue, visibleRows);
        for (int32_t i = 0; i < rows; ++i)
            AddListBoxItem(list, 10 + i, ("name" + std::to_string(i)).c_str());
        list->target = child;
        list->m_visible = 1;
        list->Redraw(-1);
        AttachGump(list, nullptr);
        // The button is still down on the field at this point. Capture sends the following drag
        // and release to the list, even when the pointer is outside it.
        SetCaptureGump(list);
    }
    // Not an owner: the list deletes itself on the release and this pointer is left as it was.
    ListBoxControlGump* list = nullptr;
    int32_t rows = 5;
    int32_t visibleRows = 0;
};

class ListBoxTest : public ChoiceListTest {
protected:
    void SetUp() override
    {
        ChoiceListTest::SetUp();
        opener = new ListOpeningWindow();
        AttachGump(opener, nullptr);
        field = new InputControlGump(10, 10, uint16_t{100}, uint16_t{17}, 2, 30, 1, kFieldTextHue, 0, 0, 0);
        AttachGump(field, opener);
    }
    // Moves the pointer and runs one hover tick; without the tick hoveredRow would keep its
    // earlier value.
    void DragTo(int32_t x, int32_t y)
    {
        MoveTo(x, y);
        UpdateMouseHover();
    }
    ListOpeningWindow* opener = nullptr;
    InputControlGump* field = nullptr;
};

TEST_F(ListBoxTest, DragToTheThirdRowAndRelease)
{
    Mouse(MessageType::LeftButtonDown, 115, 115);
    ListBoxControlGump* list = opener->list;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_height, 6 + 6 + 5 * 14);
    // Rows start below the 6-pixel top piece; the third row is rows 34..47 of the list.
    DragTo(120, 130 + 6 + 2 * 14 + 3);
    // The pointer is 37 pixels below the list's top, and (37 - 6) / 14 = 2.
    EXPECT_EQ(list->hoveredRow, 2);
    Mouse(MessageType::LeftButtonUp, 120, 130 + 6 + 2 * 14 + 3);
    EXPECT_FALSE(IsValidObject(list));
    EXPECT_EQ(field->value, 12);
    EXPECT_STREQ(field->text, "name2");
    EXPECT_EQ(opener->notes.back(), "changed");
}

// The hovered row follows the pointer once a tick; a pointer that jumped from the first row to
// the fourth and let go before the next tick chose the first row. The release's row is chosen.
TEST_F(ListBoxTest, AReleaseRightAfterAJumpChoosesTheRowUnderThePointer)
{
    Mouse(MessageType::LeftButtonDown, 115, 115);
    ListBoxControlGump* list = opener->list;
    ASSERT_NE(list, nullptr);
    DragTo(120, 130 + 6 + 3);
    EXPECT_EQ(list->hoveredRow, 0);
    // No tick runs between the jump and this release, so hoveredRow is still 0. The release must
    // work out its own row: (51 - 6) / 14 = 3.
    Mouse(MessageType::LeftButtonUp, 120, 130 + 6 + 3 * 14 + 3);
    EXPECT_FALSE(IsValidObject(list));
    EXPECT_STREQ(field->text, "name3");

    // The framed list chooses on the press: the row pressed, not the one last marked.
    auto* framed = new FramedListBoxControlGump(100, 130, 3000, 80, 42, 1, kFieldTextHue, 0);
    // Values are 10 plus the name's length, so "eleven" and "twelve" share 16 and only the text
    // tells which row was taken. The field holds 13 from "name3", so 16 counts as a change and is
    // written.
    for (const char* name : {"ten", "eleven", "twelve"})
        AddListBoxItem(framed, 10 + static_cast<int32_t>(std::strlen(name)), name);
    framed->target = field;
    framed->m_visible = 1;
    AttachGump(framed, nullptr);
    DragTo(105, 133);
    framed->OnMouseDrag(5, 3);
    EXPECT_EQ(framed->hoveredRow, 0);
    Mouse(MessageType::LeftButtonDown, 105, 130 + 2 * 14 + 3);
    EXPECT_FALSE(IsValidObject(framed));
    EXPECT_STREQ(field->text, "twelve");
}

TEST_F(ListBoxTest, ReleaseOutsideOnlyCloses)
{
    Mouse(MessageType::LeftButtonDown, 115, 115);
    ListBoxControlGump* list = opener->list;
    DragTo(400, 400);
    EXPECT_EQ(list->hoveredRow, -1);
    Mouse(MessageType::LeftButtonUp, 400, 400);
    EXPECT_FALSE(IsValidObject(list));
    EXPECT_STREQ(field->text, "");
    EXPECT_EQ(opener->Count("changed"), 0);
}

TEST_F(ListBoxTest, HoldingBelowScrollsUntilTheLastRowShows)
{
    opener->rows = 6;
    opener->visibleRows = 3;
    Mouse(MessageType::LeftButtonDown, 115, 115);
    ListBoxControlGump* list = opener->list;
    EXPECT_EQ(list->m_height, 6 + 6 + 3 * 14);
    // Each pass is one tick below the box. Six ticks are more than needed, and firstRow stops at 6
    // - 3 = 3, where the last row is showing.
    for (int32_t i = 0; i < 6; ++i)
        DragTo(120, 130 + list->m_height + 20);
    EXPECT_EQ(list->firstRow, 3);
    // One tick above the box scrolls back by a single row, from 3 to 2.
    DragTo(120, 100);
    EXPECT_EQ(list->firstRow, 2);
    Mouse(MessageType::LeftButtonUp, 120, 100);
}

TEST_F(ListBoxTest, WideNamesWidenTheBoxBothWaysAndRowsStopAt150)
{
    auto* list = new ListBoxControlGump(100, -20, 2000, 1, kFieldTextHue, 0);
    AddListBoxItem(list, 1, std::string(60, 'w').c_str()); // cut to 40: 200 pixels
    EXPECT_EQ(std::strlen(list->names[0]), 40u);
    // Forty characters of 5 pixels make 200, plus 12 around them. The extra 152 pixels are split
    // between both sides, moving x from 100 to 24, and the negative y is raised to 0.
    EXPECT_EQ(list->m_width, 212);
    EXPECT_EQ(list->m_x, 100 - (212 - 60) / 2);
    EXPECT_EQ(list->m_y, 0);
    for (int32_t i = 1; i < 200; ++i)
        AddListBoxItem(list, i, "n");
    EXPECT_EQ(list->rowCount, kMaxListBoxRows);
    list->Redraw(-1);
    EXPECT_EQ(GumpBlockWidth(list->ImageBlock(0)), 212);
    EXPECT_EQ(GumpBlockHeight(list->ImageBlock(0)), list->m_height);
    // This list was never attached to anything, so the test has to free it.
    delete list;
}

TEST_F(ListBoxTest, FramedListChoosesOnPressOnlyWhenTheValueDiffers)
{
    // The press takes the last row, value 12, in both passes. A field at 11 is rewritten and
    // reported once; a field already at 12 keeps its text "old" and sends no note. The list closes
    // either way.
    for (int32_t current : {11, 12}) {
        field->value = current;
        field->SetText("old");
        auto* list = new FramedListBoxControlGump(100, 130, 3000, 80, 42, 1, kFieldTextHue, 0);
        AddListBoxItem(list, 10, "ten");
        AddListBoxItem(list, 11, "eleven");
        AddListBoxItem(list, 12, "twelve");
        list->target = field;
        list->m_visible = 1;
        AttachGump(list, nullptr);
        list->OnMouseDrag(5, 39); // past the rows: the last row
        EXPECT_EQ(list->hoveredRow, 2);
        opener->notes.clear();
        list->OnLeftButtonDown(5, 39);
        EXPECT_FALSE(IsValidObject(list));
        EXPECT_STREQ(field->text, current == 12 ? "old" : "twelve");
        EXPECT_EQ(opener->Count("changed"), current == 12 ? 0 : 1);
    }
}

} // namespace
