// The macro page's column of action rows, inside a stand-in options window.
#include "TextFieldFixture.h"

#include "core/Memory.h"
#include "platform/headless/FramePng.h"
#include "ui/ChoiceLists.h"
#include "ui/MacroEditor.h"

#include <cstdlib>
#include <filesystem>

namespace {

using uitest::TextFieldTest;

// The options window: records the column's changes and right clicks.
class OptionsStandIn : public uitest::TestGump {
public:
    OptionsStandIn() : TestGump(20, 20, 460, 320, 0x0842) {}
    void OnChildChanged(Gump* child) override { changes.push_back(child); }
    void OnRightButtonUp(int32_t x, int32_t y) override { rightClicks.emplace_back(x, y); }
    std::vector<Gump*> changes;
    std::vector<std::pair<int32_t, int32_t>> rightClicks;
};

class MacroEditorTest : public TextFieldTest {
protected:
    void SetUp() override
    {
        TextFieldTest::SetUp();
        // The skill table is global, so it is copied before being overwritten and TearDown() puts
        // the copy back; otherwise these five names would leak into later tests.
        m_savedSkills = SkillNameTable;
        SkillNameTable = {};
        const char* names[] = {"Alchemy", "Anatomy", "Begging", "Camping", "Cooking"};
        for (int32_t i = 0; i < 5; ++i) {
            std::snprintf(SkillNameTable.entries[i].name, sizeof(SkillNameTable.entries[i].name), "%s", names[i]);
            // Only Anatomy (1) and Camping (3) are usable. The gaps at 0, 2 and 4 let the tests
            // tell a lookup that skips unusable entries from one that takes the number as it is.
            SkillNameTable.entries[i].used = i == 1 || i == 3 ? 1 : 0;
            // The sort order runs backwards (4, 3, 2, 1, 0) on purpose: a lookup by sorted place
            // would find Camping first from 0, while the tests expect Anatomy, the first usable
            // entry by number.
            SkillNameTable.sortIndex[i] = static_cast<uint8_t>(4 - i);
        }
        SkillNameTable.count = 5;
        SkillNameTable.loaded = true;
        options = new OptionsStandIn;
        AttachGump(options, nullptr);
        // Relative to the options window at (20, 20), so the column's corner is at (150, 40) on
        // the screen. Its height of 70 holds two rows of 26 starting at 14; a third would end at
        // 92 and is hidden.
        column = new MacroListGump(130, 220 - 200, 314, 70, 0, 10);
        AttachGump(column, options);
    }
    void TearDown() override
    {
        SkillNameTable = m_savedSkills;
        TextFieldTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> gumps = fixtures::MakeDemoTextControlGumpArt();
        // These pieces are added to the demo text control art. The picture test counts on the
        // width of 140 when it looks for the argument field to the right of the type field.
        gumps[2485] = fixtures::MakeSolidGump(140, 6, 0x0011);
        for (int32_t id = 2486; id <= 2488; ++id)
            gumps[id] = fixtures::MakeSolidGump(140, 14, 0x0022);
        gumps[2489] = fixtures::MakeSolidGump(140, 6, 0x0055);
        return gumps;
    }
    // Opens the field's drop-down list and returns it.
    ListBoxControlGump* Open(MacroCmdGump* row, Gump* field)
    {
        // The click goes straight to the row's handler, without the mouse, and the list is then
        // looked up among the top gumps. Callers check the result for null before using it.
        row->OnChildClicked(field);
        return GumpCast<ListBoxControlGump>(FindTopGumpOfKind(GumpKind::ListBoxControl));
    }
    // Chooses the list row with that value, as a release over it does (scrolled into view first).
    static void Choose(ListBoxControlGump* list, int32_t value)
    {
        // A fatal failure here leaves only this helper; the calling test runs on and reports its
        // own mismatches as well.
        ASSERT_NE(list, nullptr);
        for (int32_t i = 0; i < list->rowCount; ++i)
            if (list->values[i] == value) {
                if (list->scrolls != 0 && (i < list->firstRow || i >= list->firstRow + list->visibleRows))
                    list->firstRow = i;
                // Probes down the middle of the list pixel by pixel until the list itself reports
                // the row as hovered, so the helper needs to know neither the row height nor the
                // frame.
                for (int32_t y = 0; y < list->m_height; ++y) {
                    list->OnMouseDrag(list->m_width / 2, y);
                    if (list->hoveredRow == i) {
                        list->OnLeftButtonUp(list->m_width / 2, y);
                        // Leaves right after the release, so the list is not touched again once a
                        // choice has been made.
                        return;
                    }
                }
                FAIL() << "row " << i << " is not under any point of the list";
            }
        FAIL() << "no row with value " << value;
    }
    void ChooseType(MacroCmdGump* row, int32_t type) { Choose(Open(row, row->typeField), type); }
    // The rows' y from the top row down, hidden ones in brackets.
    std::string Layout() const
    {
        // Rows() starts with the lowest row, so walking it in reverse gives the order seen on the
        // screen.
        std::vector<MacroCmdGump*> rows = column->Rows();
        std::string out;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            out += ((*it)->m_visible != 0 ? std::to_string((*it)->m_y) : "[" + std::to_string((*it)->m_y) + "]") + " ";
        return out;
    }
    // Finds hidden rows too, since only the y within the column is compared. Gives null when no
    // row sits exactly there.
    MacroCmdGump* RowAt(int32_t y) const
    {
        for (MacroCmdGump* row : column->Rows())
            if (row->m_y == y)
                return row;
        return nullptr;
    }

    OptionsStandIn* options = nullptr;
    MacroListGump* column = nullptr;
    SkillNameTableRecord m_savedSkills;
};

TEST_F(MacroEditorTest, AnEmptyMacroGrowsARowForEachSetBottomRowUpToTen)
{
    column->AddCommandRow(0, 0, nullptr);
    EXPECT_EQ(Layout(), "14 ");
    EXPECT_EQ(column->upButton->m_visible, 0);
    EXPECT_EQ(column->downButton->m_visible, 0);

    MacroCmdGump* first = RowAt(14);
    ListBoxControlGump* types = Open(first, first->typeField);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->rowCount, 49); // 1-49 without "Command", then "(NONE)"
    for (int32_t i = 0; i < types->rowCount; ++i)
        EXPECT_NE(std::string(types->names[i]), "Command");
    EXPECT_EQ(std::string(types->names[types->rowCount - 1]), "(NONE)");
    EXPECT_EQ(types->visibleRows, 10);
    Choose(types, 1); // "Say"
    EXPECT_NE(first->textField, nullptr);
    EXPECT_EQ(first->choiceField, nullptr);
    // Setting the type of the lowest row makes an empty row appear 26 pixels under it, so the
    // macro can go on growing.
    EXPECT_EQ(Layout(), "14 40 ");
    EXPECT_EQ(column->downButton->m_visible, 1);
    EXPECT_EQ(options->changes.back(), column);

    // Each change of the lowest row adds one more, never past ten rows.
    for (int32_t i = 0; i < 12; ++i) {
        // The rows are read again on each pass because the previous change may have added a new
        // lowest one. Starting from two rows, eight passes reach ten and the other four must add
        // nothing.
        std::vector<MacroCmdGump*> rows = column->Rows();
        ChooseType(rows.front(), 5);
    }
    EXPECT_EQ(column->Rows().size(), 10u);
    EXPECT_EQ(Layout(), "14 40 [66] [92] [118] [144] [170] [196] [222] [248] ");
}

TEST_F(MacroEditorTest, ArrowsScrollByWholeRows)
{
    for (int32_t i = 0; i < 3; ++i)
        column->AddCommandRow(1, 0, u"x");
    EXPECT_EQ(Layout(), "14 40 [66] ");
    MacroListGump::ScrollDownOneRow(column);
    EXPECT_EQ(Layout(), "[-12] 14 40 ");
    // All rows from 14 to 40 fit now, yet the down arrow stays: scrolling ends only when the last
    // row has reached the top place at 14, not when it first comes into view.
    EXPECT_EQ(column->downButton->m_visible, 1);
    EXPECT_EQ(column->upButton->m_visible, 1);
    MacroListGump::ScrollDownOneRow(column);
    EXPECT_EQ(Layout(), "[-38] [-12] 14 ");
    EXPECT_EQ(column->downButton->m_visible, 0);
    // One step past the end must leave the rows where they are; the same is tried at the top
    // further down.
    MacroListGump::ScrollDownOneRow(column);
    EXPECT_EQ(Layout(), "[-38] [-12] 14 ");
    MacroListGump::ScrollUpOneRow(column);
    EXPECT_EQ(Layout(), "[-12] 14 40 ");
    EXPECT_EQ(column->upButton->m_visible, 1);
    MacroListGump::ScrollUpOneRow(column);
    EXPECT_EQ(Layout(), "14 40 [66] ");
    EXPECT_EQ(column->upButton->m_visible, 0);
    EXPECT_EQ(column->downButton->m_visible, 1);
    MacroListGump::ScrollUpOneRow(column);
    EXPECT_EQ(Layout(), "14 40 [66] ");
}

TEST_F(MacroEditorTest, NoneRemovesARowAndTheRowsBelowMoveUp)
{
    column->AddCommandRow(1, 0, u"hello");
    column->AddCommandRow(0, 0, nullptr);
    // Removing the empty bottom row leaves a set row lowest, so an empty row stands at 40 again
    // and the layout looks unchanged.
    ChooseType(RowAt(40), kMacroRemoveRowType);
    EXPECT_EQ(Layout(), "14 40 ");
    EXPECT_EQ(RowAt(40)->Type(), 0);
    EXPECT_EQ(options->changes.back(), column);

    ChooseType(RowAt(40), 5);
    EXPECT_EQ(Layout(), "14 40 [66] ");
    // Marks the hidden row by writing its value directly, without the list and so without adding a
    // row. Finding type 2 at 40 afterwards proves that this row moved up, rather than the removed
    // one being cleared.
    RowAt(66)->typeField->value = 2;
    ChooseType(RowAt(40), kMacroRemoveRowType);
    EXPECT_EQ(Layout(), "14 40 ");
    EXPECT_EQ(RowAt(40)->Type(), 2);
    // The row was hidden at 66, so moving it into view must also make it visible.
    EXPECT_EQ(RowAt(40)->m_visible, 1);
}

TEST_F(MacroEditorTest, ArgumentWidgetsAndTheirListsFollowTheType)
{
    struct Case {
        int32_t type, value;
        const char* shown; // null: a text field
        // The expected rowCount and visibleRows of the opened list. Types 13, 24 and 49 expect 10
        // visible rows even with only two or three entries; the other lists expect 0.
        int32_t listRows, listVisible;
    } cases[] = {
        {5, 3, "E (bottomright)", 8, 0},
        {5, 9, "", 8, 0},          // a direction outside the table
        {8, 17, "Guild", 18, 0},   // "Open"
        {10, 2, "Status", 13, 0},  // "Minimize"
        {11, 40, "", 13, 0},       // a kind outside the table
        {13, 0, "Anatomy", 2, 10}, // the first usable entry at or after 0
        {13, 2, "Camping", 2, 10},
        {13, 4, "", 2, 10},        // no usable entry from 4 on
        {24, 2, "Right Hand", 2, 10},
        {24, 0, "", 2, 10},
        {49, 3, "Wisdom", 3, 10},
        {30, 0, nullptr, 0, 0},    // a loaded "Command" keeps its text field
        {28, 0, nullptr, 0, 0},
        {7, 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        // Built directly instead of through AddCommandRow(), so each case puts its row at 14 and
        // deletes it before the next one.
        auto* row = new MacroCmdGump(10, 14, 270, 26, c.type, c.value, u"text");
        AttachGump(row, column);
        if (c.shown != nullptr) {
            ASSERT_NE(row->choiceField, nullptr);
            EXPECT_EQ(std::string(row->choiceField->text), c.shown);
            // The loaded value is kept even when the name shown comes from elsewhere: 13 with 2
            // shows Camping, which is entry 3, and 11 with 40 shows nothing, but the values stay 2
            // and 40.
            EXPECT_EQ(row->choiceField->value, c.value);
            ListBoxControlGump* list = Open(row, row->choiceField);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->rowCount, c.listRows);
            EXPECT_EQ(list->visibleRows, c.listVisible);
            EXPECT_EQ(list->target, row->choiceField);
            // No row was chosen, so the list is still open and must go before the next case looks
            // one up by kind.
            delete list;
        } else if (c.type == 7) {
            EXPECT_EQ(row->choiceField, nullptr);
            EXPECT_EQ(row->textField, nullptr);
        } else {
            ASSERT_NE(row->textField, nullptr);
            EXPECT_EQ(std::u16string(row->textField->text), u"text");
        }
        delete row;
    }
}

TEST_F(MacroEditorTest, AListTooLongForTheScreenScrollsAboveItsFootAndReachesItsLastRow)
{
    // The options window low on a 640 x 480 screen, as the real one sits: the 18 kinds of "Open"
    // would run 70 pixels past the foot of the screen.
    options->m_y = 230;
    auto* row = new MacroCmdGump(10, 14, 270, 26, 8, 0, nullptr);
    AttachGump(row, column);
    int32_t fieldX = 0, fieldY = 0;
    GumpToScreen(row->choiceField, fieldX, fieldY);
    ListBoxControlGump* list = Open(row, row->choiceField);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount, 18);
    EXPECT_EQ(list->m_y, fieldY + row->choiceField->m_height + 1) << "still under its field";
    EXPECT_EQ(list->scrolls, 1);
    EXPECT_LE(list->m_y + list->m_height + kListBoxRowHeight, 480) << "room below it for the pointer";
    // The pointer under the list scrolls it to its end; the last row can then be chosen.
    MoveTo(list->m_x + 20, list->m_y + list->m_height + 5);
    // Fewer than 18 rows can remain to be scrolled, so a list moving one row per tick arrives with
    // ticks to spare; the check then also shows that it stops exactly at its end.
    for (int32_t tick = 0; tick < 20; ++tick)
        list->OnMouseTick();
    EXPECT_EQ(list->firstRow + list->visibleRows, 18);
    // Half a row above the 6 pixels at the foot of the list, the middle of the last row. The drag
    // sets the hovered row, which the release then chooses.
    list->OnMouseDrag(20, list->m_height - 6 - kListBoxRowHeight / 2);
    list->OnLeftButtonUp(20, list->m_height - 6 - kListBoxRowHeight / 2);
    EXPECT_EQ(row->choiceField->value, 17);
    EXPECT_EQ(std::string(row->choiceField->text), "Guild");
}

TEST_F(MacroEditorTest, ANewTypeStartsWithItsFirstArgumentAndLongTextsAreCut)
{
    column->AddCommandRow(0, 0, nullptr);
    MacroCmdGump* row = RowAt(14);
    ChooseType(row, 13);
    // Entry 0 is not usable, so the first argument of this type is 1 and not 0.
    EXPECT_EQ(row->choiceField->value, 1);
    EXPECT_EQ(std::string(row->choiceField->text), "Anatomy");
    ChooseType(row, 5);
    EXPECT_EQ(std::string(row->choiceField->text), "NW (top)");
    Choose(Open(row, row->choiceField), 6);
    EXPECT_EQ(row->choiceField->value, 6);
    EXPECT_EQ(std::string(row->choiceField->text), "SW (left)");

    // Without a usable skill the row shows an empty name.
    for (SkillNameEntry& entry : SkillNameTable.entries)
        entry.used = 0;
    ChooseType(row, 13);
    EXPECT_EQ(std::string(row->choiceField->text), "");
    EXPECT_EQ(row->choiceField->value, 0);

    std::u16string longText(200, u'w'), mid(150, u'm');
    // These two rows are never attached to a window, so the test deletes them itself.
    auto* cut = new MacroCmdGump(10, 14, 270, 26, 1, 0, longText.c_str());
    auto* kept = new MacroCmdGump(10, 14, 270, 26, 1, 0, mid.c_str());
    EXPECT_EQ(cut->textField->Length(), 181);
    EXPECT_EQ(kept->textField->Length(), 150);
    // maxLength does not shorten the text a row is created with: 150 characters stay whole despite
    // the limit of 80, while 200 are cut to 181.
    EXPECT_EQ(kept->textField->maxLength, 80);
    delete cut;
    delete kept;
}

TEST_F(MacroEditorTest, RowsReadBackTopToBottomWithoutEmptyRows)
{
    column->AddCommandRow(1, 0, u"hail");
    column->AddCommandRow(5, 2, nullptr);
    column->AddCommandRow(13, 3, nullptr);
    column->AddCommandRow(0, 0, nullptr);
    // Four rows go in and three actions come out: the empty last row is skipped, and the order is
    // top to bottom although Rows() runs the other way.
    std::vector<MacroAction> actions = ReadMacroRows(column);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].type, 1);
    EXPECT_EQ(actions[0].text, u"hail");
    EXPECT_TRUE(actions[0].hasText);
    EXPECT_EQ(actions[1].type, 5);
    EXPECT_EQ(actions[1].value, 2);
    EXPECT_FALSE(actions[1].hasText);
    EXPECT_EQ(actions[2].type, 13);
    EXPECT_EQ(actions[2].value, 3);
}

TEST_F(MacroEditorTest, RightClicksReachTheOptionsWindowAndTheColumnDragsIt)
{
    column->AddCommandRow(1, 0, u"x");
    // The column's corner on the screen: the options window's (20, 20) plus the column's own (130,
    // 20).
    const int32_t cx = 20 + 130, cy = 20 + 20;
    Mouse(platform::MessageType::RightButtonDown, cx + 300, cy + 60);
    Mouse(platform::MessageType::RightButtonUp, cx + 300, cy + 60);
    // The second click hits the first row 2 pixels inside its corner, before its type field begins
    // at 4.
    Mouse(platform::MessageType::RightButtonDown, cx + 10 + 2, cy + 14 + 2);
    Mouse(platform::MessageType::RightButtonUp, cx + 10 + 2, cy + 14 + 2);
    // Both clicks arrive as (0, 0): the window learns that a right click happened, not where.
    EXPECT_EQ(options->rightClicks, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 0}}));

    Mouse(platform::MessageType::LeftButtonDown, cx + 300, cy + 60);
    MoveTo(cx + 300 + 10, cy + 60 + 7);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, cx + 310, cy + 67);
    // The button went down on the column, but the window around it follows the pointer by (10, 7),
    // from (20, 20) to (30, 27).
    EXPECT_EQ(options->m_x, 30);
    EXPECT_EQ(options->m_y, 27);
}

TEST_F(MacroEditorTest, GoldenColumnPicture)
{
    column->AddCommandRow(1, 0, u"hi");
    column->AddCommandRow(5, 4, nullptr);
    column->AddCommandRow(0, 0, nullptr);
    Present();
    const char* dir = std::getenv("VELMORA_BINARY_DIR");
    std::filesystem::path folder = std::filesystem::path(dir != nullptr ? std::string(dir) : testing::TempDir()) / "widget-pictures";
    std::filesystem::create_directories(folder);
    // The picture is written for looking at; only the success of writing is checked here, and the
    // pixels below are read from the frame itself.
    EXPECT_TRUE(platform::WriteFramePng(m_backend->Frames().back(), (folder / "macro-column.png").string()));
    // Row 1 at (150 + 10, 40 + 14): its type field from (4, 4), its argument field 4 pixels
    // right of it; the third row lies below the column's 70 pixels and is not drawn.
    const int32_t rowX = 20 + 130 + 10, rowY = 20 + 20 + 14;
    uint16_t typeArt = Shown(rowX + 4 + 1, rowY + 4 + 1);
    // 0x0842 is the fill colour of the options window, so reading it back means that nothing was
    // drawn over that spot.
    EXPECT_NE(typeArt, 0x0842);
    EXPECT_NE(Shown(rowX + 4 + 140 + 4 + 1, rowY + 4 + 1), 0x0842);
    EXPECT_EQ(Shown(rowX + 4 + 1, rowY + 26 + 4 + 1), typeArt);
    // This point lies 14 + 52 + 4 + 1 = 71 pixels below the column's top, just past its height of
    // 70, so the window's own colour must show.
    EXPECT_EQ(Shown(rowX + 4 + 1, rowY + 52 + 4 + 1), 0x0842);
}

} // namespace
