// The journal's two views on one scroll model: positioning at the newest line, pixel scrolling
// to both ends, paging on the trough, the thumb's ends, following new lines until the player
// scrolls back, resizing, and the pixels of the text; the tips window and 0xA6.
#include "DialogFixture.h"

#include "core/Config.h"
#include "fixtures/TempDir.h"
#include "graphics/Hues.h"
#include "gumps/interaction/JournalScroll.h"
#include "gumps/interaction/MahjongText.h"
#include "gumps/interaction/TextGumps.h"
#include "net/PacketBuilders.h"
#include "ui/Controls.h"
#include "ui/GumpRegistry.h"

#include <fstream>
#include <iterator>
#include <numeric>

namespace gumptest {
namespace {

// 90 characters of words: two wrapped lines in both views (53 and 76 characters a line).
const std::string kTwoLines = [] {
    std::string s;
    for (int i = 0; i < 18; ++i)
        s += "word ";
    return s;
}();

// Entry i of the fixture journal: heights 10 (8-bit), 18 (UTF-16) and 20 (8-bit, wrapped) in turn.
void AddFixtureLine(int32_t i)
{
    switch (i % 3) {
    case 0: AddJournalLine("line " + std::to_string(i), 0); break;
    case 1: AddJournalLineW(u"wide", kHueBlue); break;
    default: AddJournalLine(kTwoLines, 0); break;
    }
}

constexpr int32_t kFixtureHeights[3] = {10, 18, 20};

int32_t RowsAbove(const JournalScroll& s)
{
    int32_t rows = s.offset;
    for (int32_t i = 0; i < s.first; ++i)
        rows += s.Height(i);
    return rows;
}
int32_t TotalRows(const JournalScroll& s)
{
    int32_t rows = 0;
    for (int32_t i = 0; i < JournalScroll::Count(); ++i)
        rows += s.Height(i);
    return rows;
}

class JournalWindowTest : public DialogTest {
protected:
    void Fill(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            AddFixtureLine(i);
    }
    TextGump* OpenJournal() { return GumpCast<TextGump>(OpenGump(nullptr, kJournalGumpKind, nullptr, false, false)); }
    MahjongTextGump* OpenPanel()
    {
        board = new uitest::TestGump(10, 10, 500, 500, 0x0421);
        AttachGump(board, nullptr);
        return new MahjongTextGump(board);
    }
    uitest::TestGump* board = nullptr;
};

// The two views' text areas: the journal window's (width 304: right 249) and the panel's.
struct Area {
    const char* name;
    int32_t left, top, right, bottom;
};
const Area kAreas[] = {{"journal window", 38, 68, 249, 222}, {"mahjong panel", 15, 15, 320, 315}};

TEST_F(JournalWindowTest, TheModelReachesBothEndsAndNeverPassesThem)
{
    Fill(40);
    for (const Area& a : kAreas) {
        SCOPED_TRACE(a.name);
        JournalScroll s;
        s.left = a.left, s.top = a.top, s.right = a.right, s.bottom = a.bottom;
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_EQ(s.Height(i), kFixtureHeights[i]) << "entry " << i;
        const int32_t total = TotalRows(s), room = a.bottom - a.top - 4, last = JournalScroll::Count() - 1;

        s.PositionAtNewest();
        EXPECT_EQ(total - RowsAbove(s), room) << "the newest line ends at the bottom";

        for (int32_t i = 0; i < 200; ++i)
            s.ScrollDown(6);
        EXPECT_EQ(s.first, last);
        EXPECT_EQ(s.offset, s.Height(last) - 1) << "down stops on the newest line's last row";
        for (int32_t i = 0; i < 200; ++i)
            s.ScrollUp(6);
        EXPECT_EQ(s.first, 0);
        EXPECT_EQ(s.offset, 0);
        s.ScrollDown(13);
        EXPECT_EQ(std::make_pair(s.first, s.offset), std::make_pair(1, 3)) << "13 rows: past the first line's 10";

        const struct {
            int32_t position, range, rowsAbove;
        } scrolls[] = {{0, 100, 0}, {1, 100, 0}, {100, 100, total - 1}, {150, 100, total - 1}, {50, 100, total / 2}};
        for (const auto& c : scrolls) {
            s.ScrollTo(c.position, c.range);
            EXPECT_EQ(RowsAbove(s), c.rowsAbove) << c.position << "/" << c.range;
        }
    }
}

TEST_F(JournalWindowTest, PagingOnTheTroughMovesTenEntriesAndNeverCarriesTheThumbPastThePointer)
{
    Fill(60);
    TextGump* window = OpenJournal();
    ASSERT_NE(window, nullptr);
    MoveGumpTo(window, 0, 0, 1, nullptr, 0);
    ThumbGump* thumb = window->thumb;
    // The thumb stands for the rows above the view among all rows.
    const int32_t above = RowsAbove(window->scroll), total = TotalRows(window->scroll);
    EXPECT_EQ(thumb->m_y, thumb->minY + (thumb->maxY - thumb->minY + 1) * above / total);
    const int32_t troughX = window->m_width - 30;

    // Far above the thumb: ten entries back; the thumb stays below the pointer.
    int32_t before = window->scroll.first;
    Click(troughX, 80);
    EXPECT_EQ(window->scroll.first, before - 10);
    EXPECT_GE(thumb->m_y, 80 - 8);
    EXPECT_TRUE(window->Holding()) << "paging holds the view";

    // Just above the thumb: the page would carry it past the pointer, so it stops there.
    Click(troughX, thumb->m_y + 8 - 2);
    int32_t target = thumb->m_y;
    int32_t rows = RowsAbove(window->scroll);
    Click(troughX, target + 8 - 1);
    EXPECT_EQ(thumb->m_y, target - 1);
    EXPECT_LT(RowsAbove(window->scroll), rows);

    // Down to the end: clamped at the newest entry, its last row shown.
    for (int32_t i = 0; i < 10; ++i)
        Click(troughX, window->scroll.bottom);
    EXPECT_EQ(window->scroll.first, JournalScroll::Count() - 1);

    // The panel pages while the button is held, every second tick.
    MahjongTextGump* panel = OpenPanel();
    panel->scroll.PositionAtNewest();
    int32_t first = panel->scroll.first;
    panel->OnLeftButtonDown(panel->m_width - 30, 20);
    panel->OnMouseTick();
    EXPECT_EQ(panel->scroll.first, first);
    panel->OnMouseTick();
    EXPECT_EQ(panel->scroll.first, first - 10);
    EXPECT_TRUE(panel->Holding());
    int32_t boardX = board->m_x;
    panel->OnMouseDrag(panel->m_width - 20, 40);
    EXPECT_EQ(board->m_x, boardX) << "a press on the trough pages; it does not drag the board";
    panel->OnLeftButtonUp(0, 0);
}

TEST_F(JournalWindowTest, BothViewsFollowNewLinesUntilThePlayerScrollsBack)
{
    Fill(20);
    TextGump* window = OpenJournal();
    MahjongTextGump* panel = OpenPanel();
    ASSERT_NE(window, nullptr);
    struct View {
        const char* name;
        JournalScroll* scroll;
        std::function<void()> scrollBack;
        std::function<bool()> holding;
        ButtonGump* toggle;
        Gump* toggleParent;
    };
    const View views[] = {
        {"journal window", &window->scroll, [&] { TextGump::ScrollUp(window); }, [&] { return window->Holding(); },
         window->follow, window},
        {"mahjong panel", &panel->scroll, [&] { panel->OnScroll(10, 100, nullptr); },
         [&] { return panel->Holding(); }, panel->follow, panel},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        const int32_t room = v.scroll->bottom - v.scroll->top - 4;
        AddFixtureLine(JournalScroll::Count());
        EXPECT_EQ(TotalRows(*v.scroll) - RowsAbove(*v.scroll), std::min(room, TotalRows(*v.scroll)))
            << "a new line shows at the bottom";

        v.scrollBack();
        EXPECT_TRUE(v.holding());
        const int32_t first = v.scroll->first, offset = v.scroll->offset;
        AddFixtureLine(1);
        EXPECT_EQ(std::make_pair(v.scroll->first, v.scroll->offset), std::make_pair(first, offset))
            << "held: a new line leaves the view";

        // The toggle released: back to the newest line at once.
        v.toggle->OnLeftButtonDown(1, 1);
        v.toggle->OnLeftButtonUp(1, 1);
        EXPECT_FALSE(v.holding());
        EXPECT_EQ(TotalRows(*v.scroll) - RowsAbove(*v.scroll), std::min(room, TotalRows(*v.scroll)));
    }

    // The oldest line going: a view further down keeps showing the same line; a view showing it
    // first starts at the next line's top.
    while (JournalScroll::Count() < kJournalMaxEntries)
        AddJournalLine("more", 0);
    window->Hold();
    window->scroll.first = 5;
    window->scroll.offset = 2;
    panel->Hold();
    panel->scroll.first = 0;
    panel->scroll.offset = 3;
    const std::string shown = GetJournal()[5].text;
    AddJournalLine("the 101st", 0);
    EXPECT_EQ(JournalScroll::Count(), kJournalMaxEntries);
    EXPECT_EQ(std::make_pair(window->scroll.first, window->scroll.offset), std::make_pair(4, 2));
    EXPECT_EQ(GetJournal()[4].text, shown);
    EXPECT_EQ(std::make_pair(panel->scroll.first, panel->scroll.offset), std::make_pair(0, 0));
}

TEST_F(JournalWindowTest, ResizingKeepsTheWidthTheMinimumHeightAndTheBottomControls)
{
    Fill(30);
    TextGump* window = OpenJournal();
    ASSERT_NE(window, nullptr);
    const int32_t width = window->m_width;
    EXPECT_EQ(width, 304);
    EXPECT_EQ(window->m_height, 300);
    auto bottomGap = [&](const Gump* child) { return window->m_height - child->m_y; };
    const int32_t followGap = bottomGap(window->follow), trackGap = window->m_height - window->thumb->maxY;

    const struct {
        int32_t w, h, expectW, expectH;
    } sizes[] = {{999, 420, 304, 420}, {100, 250, 304, 300}, {304, 360, 304, 360}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        window->SetSize(c.w, c.h, 0);
        EXPECT_EQ(window->m_width, c.expectW);
        EXPECT_EQ(window->m_height, c.expectH);
        EXPECT_EQ(GumpBlockHeight(window->ImageBlock(0)), c.expectH);
        EXPECT_EQ(window->scroll.bottom, c.expectH - 78);
        EXPECT_EQ(bottomGap(window->follow), followGap);
        EXPECT_EQ(window->m_height - window->thumb->maxY, trackGap);
        EXPECT_EQ(TotalRows(window->scroll) - RowsAbove(window->scroll), window->scroll.bottom - window->scroll.top - 4)
            << "re-positioned at the newest line";
    }

    // The panel keeps its thumb and toggle at their distances from the right and the bottom.
    MahjongTextGump* panel = OpenPanel();
    const int32_t toggleRight = panel->m_width - panel->follow->m_x;
    panel->SetSize(400, 360, 0);
    EXPECT_EQ(panel->m_width - panel->follow->m_x, toggleRight);
    EXPECT_EQ(panel->scroll.right, 344);
    EXPECT_EQ(panel->scroll.bottom, 282);
}

TEST_F(JournalWindowTest, TheWindowDrawsEachLineInItsFontAndHue)
{
    AddJournalLine("ab", 0);              // 8-bit: the font's own colour
    AddJournalLineW(u"cd", kHueBlue - 1); // UTF-16: colour 30 of hue record 6
    AddJournalLineW(u"ef", 5000);         // past the hue table: hue 0's colour
    AddJournalLine("gh", 5000);           // the same for 8-bit text
    TextGump* window = OpenJournal();
    ASSERT_NE(window, nullptr);
    const uint16_t* pixels = GumpBlockPixels(window->ImageBlock(0));
    auto at = [&](int32_t x, int32_t y) { return pixels[y * window->m_stride + x]; };
    const int32_t left = 38, top = 68;
    EXPECT_EQ(at(left, top), kTextColour);
    EXPECT_EQ(at(left + 7, top + 9), kTextColour);
    EXPECT_NE(at(left + 8, top), kTextColour) << "two glyphs of 4";
    EXPECT_EQ(at(left, top + 10 + 2), HueColor(kHueBlue - 1, 30));
    EXPECT_EQ(at(left, top + 28 + 2), HueColor(0, 30));
    EXPECT_EQ(at(left, top + 46), kTextColour);
    EXPECT_EQ(at(left + 51, top + 2), fixtures::kScrollParchment) << "the background around the text";

    // Minimised: the small picture, and a double click restores the window.
    window->Minimize();
    Present();
    EXPECT_FALSE(window->HitTest(100, 100));
    EXPECT_TRUE(window->HitTest(5, 5));
}

TEST_F(JournalWindowTest, LinesAddedWhileOpenAreDrawnAtTheNextFrame)
{
    TextGump* window = OpenJournal();
    ASSERT_NE(window, nullptr);
    const uint16_t* pixels = GumpBlockPixels(window->ImageBlock(0));
    auto at = [&](int32_t x, int32_t y) { return pixels[y * window->m_stride + x]; };
    const int32_t left = 38, top = 68;
    ASSERT_NE(at(left, top), kTextColour) << "an empty journal";
    // A burst of lines in one frame: the view follows each, the picture is drawn once, when shown.
    for (int32_t i = 0; i < 5; ++i)
        AddJournalLine("ab", 0);
    EXPECT_TRUE(window->ComposePending());
    Present();
    EXPECT_FALSE(window->ComposePending());
    pixels = GumpBlockPixels(window->ImageBlock(0));
    EXPECT_EQ(at(left, top), kTextColour) << "the first line";
    EXPECT_EQ(at(left, top + 40), kTextColour) << "the fifth, lines of 10 rows";
    EXPECT_NE(at(left, top + 50), kTextColour) << "no sixth";
}

TEST_F(JournalWindowTest, TipTextsAreCutIntoLinesOfTheWindow)
{
    const std::string longWord(120, 'x');
    std::string words;
    for (int i = 0; i < 20; ++i)
        words += "word ";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one line", "a tip", {"a tip"}},
        {"one byte", "a", {}},
        {"carriage returns", "ab\rc\r\rd", {"ab", "c", "", "d"}},
        {"a word wider than the line", longWord, {longWord.substr(0, 53), longWord.substr(53, 53), longWord.substr(106)}},
        {"words", words, {words.substr(0, 49), words.substr(50)}}, // ten words, then the rest with its space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitTipText(c.text), c.lines);
    }
    EXPECT_EQ(SplitTipText(std::string(300, '\r')).size(), 100u) << "at most 100 lines";
}

TEST_F(JournalWindowTest, TipsAndNoticesOpenTheirWindowsAndTipsAskForTheNextOne)
{
    fixtures::TempDir dir;
    fixtures::ScopedWorkingDirectory cwd(dir.Path());
    auto packet = [](uint8_t type, uint32_t number, const std::string& text) {
        Bytes body{type};
        return Variable(0xA6, Text(Be16(Be32(body, number), text.size()), text));
    };
    auto config = [&] {
        std::ifstream in(dir.Path() / "qv.cfg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    HandleTipNotice(packet(1, 77, ""));
    EXPECT_EQ(GetTopGumpHead(), nullptr) << "the version opens nothing";
    EXPECT_NE(config().find("CurrentVer=77"), std::string::npos);

    HandleTipNotice(packet(2, 0, "Restart at dawn.\rSave your things."));
    auto* notice = GumpCast<TipsGump>(GetTopGumpHead());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(std::make_pair(notice->m_x, notice->m_y), std::make_pair(20, 20));
    EXPECT_FALSE(notice->tipMode);
    EXPECT_EQ(notice->dontShow, nullptr);
    EXPECT_STREQ(notice->lines[1].data(), "Save your things.");
    delete notice;

    GetConfigSettings().showTips = 1;
    HandleTipNotice(packet(0, 12, "Drag a window by its background."));
    auto* tip = GumpCast<TipsGump>(GetTopGumpHead());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::make_pair(tip->m_x, tip->m_y), std::make_pair(200, 100));
    EXPECT_NE(config().find("LastTip=12"), std::string::npos);
    ASSERT_NE(tip->dontShow, nullptr);
    EXPECT_EQ(tip->dontShow->isOn, 0);
    tip->dontShow->isOn = 1;
    TipNextButton(tip);
    EXPECT_FALSE(IsValidObject(tip));
    EXPECT_EQ(SentWithId(PacketId::TipRequest), std::vector<Bytes>{BuildTipRequest(12, 1).WireBytes()});
    EXPECT_NE(config().find("ShowTips=no"), std::string::npos);
    EXPECT_EQ(GetConfigSettings().showTips, 0);

    // A count past the bytes sent opens nothing.
    Bytes cut = packet(0, 3, "abc");
    cut[9] = 9;
    HandleTipNotice(cut);
    EXPECT_EQ(GetTopGumpHead(), nullptr);
    ResetConfigSettings();
}

} // namespace
} // namespace gumptest
