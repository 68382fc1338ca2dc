// The help system on a small "helpindx.dat": the pages it builds, the recent topics and the
// history with their limits and Back, the server's help requests, and the help window's buttons,
// search and links.
#include "gumps/interaction/DialogFixture.h"

#include "core/LocalizedText.h"
#include "fixtures/ServerGumpWriters.h"
#include "fixtures/TextWriters.h"
#include "html/Html.h"
#include "net/Dispatcher.h"
#include "services/Help.h"
#include "ui/Controls.h"
#include "ui/UnicodeInput.h"

#include <gtest/gtest.h>

#include <fstream>

namespace gumptest {
namespace {

// Each test drives the help services in one of three ways: by direct calls that build or open
// pages, by raw server packets, or through the window's own handlers. Opening a page puts it at
// the front of a shared history, and opening a topic also updates a shared list of recent topics;
// the window, when there is one, shows the result. The index, both lists and the registered help
// button outlive a single test, so they are reset on both sides of it. The message table and the
// index are in place before the first page is opened.
class HelpTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ResetHelpForTesting();
        RegisterHelpHandlers();
        const std::string table = fixtures::MessageTableBytes(fixtures::DemoHelpMessages());
        GetMegaCliloc().LoadBytes(std::span(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        const std::filesystem::path index = m_folder.Path() / "helpindx.dat";
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // named stream could still hold the bytes in its buffer when the index is loaded below.
        std::ofstream(index, std::ios::binary) << fixtures::MakeHelpIndex(fixtures::DemoHelpIndex());
        ASSERT_TRUE(LoadHelpIndexFile(index.string().c_str()));
        // Gives the history its first page, which ShowCurrentHelpPage and Back then have to work
        // with.
        OpenHelpPage(HelpPageRecord{});
    }
    void TearDown() override
    {
        ResetHelpForTesting();
        // A test that stops at a failed ASSERT never reaches its own call, so the button is
        // unregistered here too.
        SetHelpButton(nullptr);
        GetMegaCliloc().Clear();
        DialogTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        // The demo's own frame art first: its 3507 is the search field.
        auto art = fixtures::MakeDemoDialogGumpArt();
        // A map's merge leaves keys it already has untouched, so where two sets share an art id
        // the earlier one wins.
        art.merge(DialogTest::ExtraGumpArt());
        art.merge(fixtures::DemoServerGumpArt());
        art.merge(fixtures::MakeDemoTextControlGumpArt());
        return art;
    }
    static std::u16string Page(const HelpPageRecord& record)
    {
        std::u16string text;
        BuildHelpPage(record, text);
        return text;
    }
    // The text the window's view shows, its runs joined.
    static std::u16string Shown(const ContextHelpGump* window)
    {
        // Stays empty without a window, view or document. The markup is gone by now: a BR in the
        // page arrives as a line feed in the runs.
        std::u16string text;
        if (window != nullptr && window->view != nullptr && window->view->document)
            for (const HtmlRun& run : window->view->document->runs)
                text += run.text;
        return text;
    }
    static ContextHelpGump* Window() { return GumpCast<ContextHelpGump>(GetContextHelpGump()); }
    // Sends a general information packet with subcommand 0x17. The first byte of the fields picks
    // the request, and the rest are its arguments.
    void Request(const Bytes& fields) { HandleGeneralInfo(Variable(0xBF, Be16({}, 0x17) + fields)); }
};

TEST_F(HelpTest, PagesFromTheIndex)
{
    // Topics with related ones get a [+] link; topic 3 has none and gets three blanks in its
    // place.
    EXPECT_EQ(Page({HelpPageKind::Index, 0, {}}),
              u"<A HREF=\"?RelatedTopics1\">[+]</A> <A HREF=\"?1\">Moving around</A><BR>"
              u"<A HREF=\"?RelatedTopics2\">[+]</A> <A HREF=\"?2\">Speaking</A><BR>"
              u"   <A HREF=\"?3\">Trading</A><BR>"
              u"<A HREF=\"?RelatedTopics143\">[+]</A> <A HREF=\"?143\">House designer</A><BR>")
        << "the unlisted topic 4 is left out";
    EXPECT_EQ(Page({HelpPageKind::Topic, 1, {}}),
              u"<U>MOVING AROUND</U> <A HREF=\"?RelatedTopics1\">Related topics</A><BR>"
              u"Click where you want to go and hold the right button to walk there.");
    EXPECT_EQ(Page({HelpPageKind::Topic, 4, {}}), u"<U>SECRET PASSAGES</U><BR>Some walls open when you speak the right word.");
    EXPECT_EQ(Page({HelpPageKind::Related, 1, {}}),
              u"<A HREF=\"?1\">MOVING AROUND</A><BR><A HREF=\"?RelatedTopics2\">[+]</A> <A HREF=\"?2\">Speaking</A><BR>"
              u"   <A HREF=\"?3\">Trading</A><BR>");
    EXPECT_EQ(Page({HelpPageKind::Topic, 99, {}}), u"");
    // Results follow the order of the words, not of the topics: topic 4 answers the first word,
    // and topic 1 has "walk" in its text. Case does not matter.
    EXPECT_EQ(Page({HelpPageKind::Search, 0, u"HIDDEN  walk"}),
              u"<A HREF=\"?4\">Secret passages</A><BR><A HREF=\"?1\">Moving around</A><BR>")
        << "words in order, a double blank matching nothing more";
    EXPECT_EQ(Page({HelpPageKind::Search, 0, u"zzz"}), u"No topic matches your search.");
    // "ing" is in the titles Moving around, Speaking and Trading, so topics 1 to 3 come first, and
    // later words do not list them again.
    EXPECT_EQ(SearchHelp(u"ing gold plot"), 4) << "titles, keywords and texts, each topic once";
    EXPECT_EQ(HelpSearchResults(), (std::vector<int32_t>{1, 2, 3, 143}));
    OpenHelpTopic(3, false);
    OpenHelpTopic(1, false);
    std::u16string recent;
    BuildRecentTopicsPage(recent);
    EXPECT_EQ(recent, u"<A HREF=\"?1\">Moving around</A><BR><A HREF=\"?3\">Trading</A><BR>");
}

TEST_F(HelpTest, RecentTopicsHistoryAndBack)
{
    for (int32_t i = 0; i < 3; ++i)
        OpenHelpTopic(2, false);
    EXPECT_EQ(RecentHelpTopics(), (std::deque<int32_t>{2}));
    // The list holds topic 2 already. Opening 2 again after 1 moves it to the front, so 1 is the
    // oldest of 17 and falls out at the limit of 16. Without that move, 2 would be the one
    // dropped.
    for (int32_t topic = 1; topic <= 17; ++topic)
        OpenHelpTopic(topic, false);
    EXPECT_EQ(RecentHelpTopics().size(), 16u);
    EXPECT_EQ(RecentHelpTopics().front(), 17);
    EXPECT_EQ(RecentHelpTopics().back(), 2) << "topic 1 was the oldest";
    // The history keeps 31 pages, newest first: from 40 down to 10.
    for (int32_t topic = 1; topic <= 40; ++topic)
        OpenHelpPage({HelpPageKind::Topic, topic, {}});
    EXPECT_EQ(HelpHistory().size(), 31u);
    EXPECT_EQ(HelpHistory().back().topic, 10);

    std::u16string page;
    // Back drops the front page, 40, and writes the one behind it into the text.
    HelpBack(page);
    EXPECT_EQ(HelpHistory().front().topic, 39);
    EXPECT_EQ(page, Page({HelpPageKind::Topic, 39, {}}));

    // The reset empties the history and unloads the index as well, so the page opened next is the
    // only one.
    ResetHelpForTesting();
    OpenHelpPage({HelpPageKind::Topic, 3, {}});
    HelpBack(page);
    EXPECT_EQ(HelpHistory().size(), 1u) << "Back keeps the only page";
    EXPECT_EQ(page, u"") << "and shows the index (empty without one)";
}

TEST_F(HelpTest, TheServersRequests)
{
    auto* button = new TextButtonGump(0, 0, ButtonGump::kClick, 0, nullptr, 2443, 2443, 0);
    AttachGump(button, nullptr);
    SetHelpButton(button);

    // Request 1 carries the topic as four bytes, high byte first, here 2, then a flag that forces
    // the window open.
    Request({1, 0, 0, 0, 2, 0});
    EXPECT_EQ(Window(), nullptr) << "not forced: no window";
    EXPECT_EQ(button->flashArt, 1) << "the help button blinks";
    EXPECT_EQ(HelpHistory().front().topic, 2);
    Request({2});
    EXPECT_EQ(button->flashArt, 0);

    Request({3, 5});
    EXPECT_EQ(Window(), nullptr) << "placing needs a window";
    Request({1, 0, 0, 0, 3, 1});
    ContextHelpGump* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(window), u"TRADING\nDrop an item on another player to offer a trade.");
    EXPECT_EQ(window->view->document->linkColour, 31) << "a pale link could hardly be read";
    OpenHelpTopic(2, false);
    EXPECT_EQ(Shown(window), u"SPEAKING Related topics\nType and press Enter: the people near you hear it.");
    EXPECT_EQ(window->view->document->linkColour, 31) << "the open window shows the topic the same way";
    // A newly opened window can already stand at x 120, so it is moved away first; otherwise the
    // check for place 5 could pass without any move.
    window->m_x = window->m_y = 0;
    Request({3, 5});
    EXPECT_EQ(window->m_x, 120);
    EXPECT_EQ(window->m_y, 90);
    // Place 9 lies twice as far out as place 5 on both axes, 240 and 180 against 120 and 90.
    Request({3, 9});
    EXPECT_EQ(window->m_x, 240);
    EXPECT_EQ(window->m_y, 180);

    Request({4, 1});
    window->OnLeftButtonDown(10, 10);
    window->OnMouseDrag(30, 30);
    window->OnLeftButtonUp(30, 30);
    EXPECT_EQ(window->m_x, 240) << "locked";
    Request({4, 0});
    window->OnLeftButtonDown(10, 10);
    // Unlocked, the window follows the pointer: 5 - 10 is -5, and 240 becomes 235.
    window->OnMouseDrag(5, 10);
    EXPECT_EQ(window->m_x, 235);

    Request({5, 1});
    window->OnRightButtonUp(5, 5);
    // An ASSERT, because the window is used again below and must have survived the right click.
    ASSERT_TRUE(IsValidObject(window));
    Request({5, 0});
    window->OnRightButtonUp(5, 5);
    EXPECT_FALSE(IsValidObject(window));
    EXPECT_EQ(Window(), nullptr);

    OpenHelpTopic(1, false);
    EXPECT_EQ(button->flashArt, 1);
    OpenContextHelpGump(u"x");
    EXPECT_EQ(button->flashArt, 0) << "the window stops the blinking";
    // Unregister before deleting, or the help services would keep a pointer to a freed button.
    SetHelpButton(nullptr);
    delete button;
}

TEST_F(HelpTest, ButtonsSearchAndLinks)
{
    std::u16string page;
    ShowCurrentHelpPage(page);
    ContextHelpGump* window = GumpCast<ContextHelpGump>(OpenContextHelpGump(page));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->view->document->linkColour, 31);
    EXPECT_EQ(window->m_x, 120);

    // Links carry the same text as the HREFs in the built pages: a topic number, or RelatedTopics
    // and a number.
    window->OnLink(u"?2");
    EXPECT_EQ(Shown(window), u"SPEAKING Related topics\nType and press Enter: the people near you hear it.");
    window->OnLink(u"?RelatedTopics2");
    EXPECT_EQ(HelpHistory().front().kind, HelpPageKind::Related);
    window->OnButton(0);
    EXPECT_EQ(HelpHistory().front().topic, 2) << "Back returns to the page before";
    const size_t pages = HelpHistory().size();
    window->OnLink(u"?0");
    EXPECT_EQ(HelpHistory().size(), pages) << "topic 0 does nothing";

    // Topic 2 is the one topic opened so far; the related page and the starting page leave no
    // entry here.
    window->OnButton(2);
    EXPECT_EQ(Shown(window), u"Speaking\n");
    EXPECT_EQ(HelpHistory().size(), pages) << "the recent page is no history page";

    window->OnButton(3);
    ASSERT_NE(window->searchEntry, nullptr);
    EXPECT_EQ(window->buttons[0]->m_visible, 0);
    EXPECT_EQ(window->buttons[3]->m_visible, 1);
    // The field takes the place of the three hidden buttons and ends before Search.
    const Gump* field = window->searchEntry;
    EXPECT_LE(field->m_x, window->buttons[0]->m_x);
    EXPECT_LT(field->m_x + field->m_width, window->buttons[3]->m_x);
    EXPECT_GE(field->m_height, window->buttons[3]->m_height);
    for (char c : std::string("trad"))
        window->searchEntry->OnKeyDown(c);
    // Enter runs the search and removes the field, so the field pointer taken above is not used
    // past this point.
    window->OnEnterKey();
    EXPECT_EQ(window->searchEntry, nullptr);
    EXPECT_EQ(window->buttons[0]->m_visible, 1);
    EXPECT_EQ(HelpHistory().front().kind, HelpPageKind::Search);
    EXPECT_EQ(HelpHistory().front().text, u"trad");
    EXPECT_EQ(Shown(window), u"Trading\n");

    window->OnButton(1);
    EXPECT_EQ(HelpHistory().front().kind, HelpPageKind::Index);
}

} // namespace
} // namespace gumptest
