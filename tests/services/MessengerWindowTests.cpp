// The messenger's windows over an open service channel: opening the list, reading with the body
// here and not, replying with the quote, forwarding, composing with the picker, the mail text
// sent, deleting one message and a range while a new list arrives in between, greeting cards,
// editing a description, a full send buffer, and the game server's help mail.
#include "MessengerFixture.h"

#include "graphics/BackBuffer.h"
#include "html/Html.h"
#include "services/Messenger.h"
#include "services/MessengerLists.h"
#include "services/MessengerWindows.h"
#include "ui/Controls.h"

#include <algorithm>

namespace gumptest {
namespace {

class MessengerWindowTest : public MessengerTest {
protected:
    void SetUp() override
    {
        MessengerTest::SetUp();
        SetMessengerUserNumber(77);
        OpenChannel();
    }
    void TearDown() override
    {
        SetMessengerUserNumber(-1);
        MessengerTest::TearDown();
    }
    // The list window open over the filled stores, the queue emptied.
    MessageListWindow* OpenList()
    {
        OpenMessengerWindow();
        FillAddresses();
        FillMessages();
        RefreshMessengerGumps();
        TakeQueued();
        MessageListWindow* list = GetMessageListWindow();
        list->panel->Redraw();
        return list;
    }
    template <class T>
    static T* Child(Gump* parent)
    {
        for (Gump* g = parent->m_firstChild; g != nullptr; g = g->m_next)
            if (auto* t = dynamic_cast<T*>(g))
                return t;
        return nullptr;
    }
    static void Type(HtmlGump* field, std::u16string_view text)
    {
        field->BeginEditing();
        field->InsertText(text);
    }
    static void LoadBody(int32_t id, std::u16string_view body)
    {
        AttachMessageBody(WidenId(id) + u"\r\nFrom: x\r\n\r\n" + std::u16string(body) + u"\r\n.\r\n");
    }
};

TEST_F(MessengerWindowTest, OpeningAsksForTheListAndTheListFillsThePanel)
{
    Gump* window = OpenMessengerWindow();
    ASSERT_NE(window, nullptr);
    // At its default place, moved up so that it lies wholly on the screen with its buttons.
    EXPECT_EQ(window->m_x, 120);
    EXPECT_EQ(window->m_height, 400);
    EXPECT_EQ(window->m_y + window->m_height, BackBuffer.height);
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/s "});
    EXPECT_EQ(GetMessengerState(), 1);
    HandleServiceRecord(u"/s  11\r\nTo: \"Aria\"<a@m>\r\nFrom: \"Bram\"<b@m>\r\nSubject: hi\r\nRead: 0\r\n");
    EXPECT_EQ(GetMessengerState(), 2);
    auto* list = GetMessageListWindow();
    EXPECT_EQ(list->panel->rows.size(), 1u);
    // A second open brings the same window up.
    EXPECT_EQ(OpenMessengerWindow(), window);
}

TEST_F(MessengerWindowTest, TheButtonsAlongTheBottomAreOnTheScreenAndBelowTheContent)
{
    MessageListWindow* list = OpenList();
    LoadBody(12, u"See you");
    list->panel->Select(12, 12);
    list->OnButton(49);
    list->OnButton(MessengerWindow::kPartAddressBook);
    std::vector<uint8_t> fields(224, 0);
    HandleHelpMailCommand(fields.data(), fields.size());
    const std::vector<MessengerWindow*> windows{list, GetReadMessageWindow(), GetAddressBookWindow(),
                                                GetMessageEditorWindow()};
    for (size_t i = 0; i < windows.size(); ++i) {
        MessengerWindow* window = windows[i];
        ASSERT_NE(window, nullptr) << "window " << i;
        int32_t x = 0, y = 0;
        GetGumpScreenPosition(window, x, y);
        EXPECT_LE(y + window->m_height, static_cast<int32_t>(BackBuffer.height)) << "window " << i;
        Gump* content = window->messageList != nullptr   ? window->messageList
                        : window->addressList != nullptr ? window->addressList
                                                         : window->bodyField;
        ASSERT_NE(content, nullptr) << "window " << i;
        for (int32_t kind = MessengerWindow::kPartOk; kind < MessengerWindow::kPartKinds; ++kind) {
            if (ButtonGump* part = window->parts[kind]) {
                EXPECT_LE(content->m_y + content->m_height, part->m_y) << "window " << i << ", part " << kind;
            }
        }
    }
}

// The windows a press on the list opens stand at the top level at their own screen places, not
// offset by the list's place (the list itself sits at (120, 80) here).
TEST_F(MessengerWindowTest, PressedListButtonsOpenTopLevelWindowsAtTheirPlaces)
{
    MessageListWindow* list = OpenList();
    ASSERT_NE(list->m_x, 0);
    auto press = [](MessengerWindow* window, int32_t kind) {
        ButtonGump* part = window->parts[kind];
        ASSERT_NE(part, nullptr) << "part " << kind;
        part->OnLeftButtonDown(0, 0);
        part->OnLeftButtonUp(0, 0);
    };
    auto expectAt = [](Gump* window, int32_t x, int32_t y, const char* name) {
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->m_parent, nullptr) << name;
        int32_t sx = -1, sy = -1;
        GetGumpScreenPosition(window, sx, sy);
        EXPECT_EQ(sx, x) << name;
        EXPECT_EQ(sy, y) << name;
    };
    press(list, MessengerWindow::kPartNew);
    expectAt(GetMessageEditorWindow(), 5, 5, "compose");
    delete GetMessageEditorWindow();
    press(list, MessengerWindow::kPartAddressBook);
    // At a quarter of the list's size; the book's least height (400) lifts it to stay on the screen.
    AddressBookWindow* book = GetAddressBookWindow();
    ASSERT_NE(book, nullptr);
    expectAt(book, list->m_width / 4, std::min(list->m_height / 4, static_cast<int32_t>(BackBuffer.height) - book->m_height),
             "address book");
    LoadBody(12, u"See you");
    list->panel->Select(12, 12);
    list->OnButton(49); // a second click on the selected row
    expectAt(GetReadMessageWindow(), 0, 0, "read");
}

TEST_F(MessengerWindowTest, ReadingWithTheBodyHereAndAfterItArrives)
{
    MessageListWindow* list = OpenList();
    list->panel->Select(12, 12);
    list->OnButton(49);
    EXPECT_EQ(GetReadMessageWindow(), nullptr);
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/r 12"});
    HandleServiceRecord(u"/r  12\r\nFrom: x\r\n\r\nSee you <b>soon</b>\r\n.\r\n");
    ReadMessageWindow* read = GetReadMessageWindow();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fromText, u"Cato");
    EXPECT_EQ(read->dateText, u"3/2/24");
    EXPECT_EQ(read->bodyField->document->TextLength(), 12);
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/j 12 1"});

    // The body is kept: reading again opens at once.
    delete read;
    list->OnButton(49);
    EXPECT_NE(GetReadMessageWindow(), nullptr);
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/j 12 1"});
    // A body for a message no longer stored opens nothing.
    delete GetReadMessageWindow();
    list->panel->Select(13, 13);
    list->OnButton(49);
    TakeQueued();
    HandleServiceRecord(u"/s  11\r\nTo: \"Aria\"<a@m>\r\n");
    HandleServiceRecord(u"/r  13\r\n\r\nlate\r\n");
    EXPECT_EQ(GetReadMessageWindow(), nullptr);
}

TEST_F(MessengerWindowTest, ReplySendsTheQuotedMailToTheSender)
{
    MessageListWindow* list = OpenList();
    LoadBody(11, u"Rope <A HREF=\"http://x\">here</A>");
    list->panel->Select(11, 11);
    list->OnButton(7);
    MessageEditorWindow* editor = GetMessageEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title, u"Reply To Message");
    EXPECT_EQ(editor->subjectField->Text(), u"Re: one");
    EXPECT_EQ(editor->toText, u"Bram");
    EXPECT_TRUE((editor->bodyField->flags & kHtmlNoLinks) != 0) << "quoted mail carries no live links";
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/j 11 1"});
    // Reply and forward wait while an editor is open.
    list->RefreshButtons();
    EXPECT_EQ(list->parts[7]->disabled, 1);

    editor->RefreshButtons();
    EXPECT_EQ(editor->parts[6]->disabled, 1) << "the body is still the placeholder";
    editor->OnButton(6);
    EXPECT_TRUE(TakeQueued().empty());
    Type(editor->bodyField, u"Thanks");
    // "Include Original Message" takes the quoted mail out of the editor and brings it back;
    // the typed text stays.
    auto height = [&] {
        int32_t widest = 0, h = 0;
        editor->bodyField->document->Measure(400, &widest, &h, 0, 0, false);
        return h;
    };
    const int32_t quoted = height();
    editor->OnButton(14);
    EXPECT_LT(height(), quoted);
    EXPECT_EQ(editor->bodyField->Text(), u"Thanks");
    editor->OnButton(14);
    EXPECT_EQ(height(), quoted);
    editor->OnButton(6);
    EXPECT_EQ(GetMessageEditorWindow(), nullptr);
    EXPECT_EQ(OwnMessengerAddress().substr(0, 3), u"77@");
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/x\r\nTo: <Bram@m> \"Bram\" (dummy)\r\nFrom: <" +
                                                        OwnMessengerAddress() + u"> \"" + ServiceSenderDisplay() +
                                                        u"\"\r\nSubject: Re: one\r\n\r\nThanks<BQ>Rope <A "
                                                        u"HREF=\"http://x\">here</A>\n</BQ>"});
}

TEST_F(MessengerWindowTest, ForwardAndComposeWithThePicker)
{
    MessageListWindow* list = OpenList();
    LoadBody(12, u"news");
    list->panel->Select(12, 12);
    list->OnButton(10);
    MessageEditorWindow* editor = GetMessageEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title, u"Forward Message");
    EXPECT_EQ(editor->subjectField->Text(), u"Fwd: two");
    ASSERT_NE(editor->toField, nullptr);
    // The To field opens the picker; its OK with nothing selected only closes it.
    editor->OnButton(50);
    AddressPickerWindow* picker = GetAddressPickerWindow();
    ASSERT_NE(picker, nullptr);
    picker->OnButton(3);
    EXPECT_EQ(GetAddressPickerWindow(), nullptr);
    EXPECT_FALSE(editor->recipient.has_value());
    editor->OnButton(50);
    picker = GetAddressPickerWindow();
    picker->panel->PressAddress(FindAddress(u"ann@m"));
    picker->OnButton(3);
    ASSERT_TRUE(editor->recipient.has_value());
    EXPECT_EQ(editor->toField->Text(), u"Ann (guild)");
    Type(editor->bodyField, u"FYI");
    editor->OnButton(6);
    std::vector<std::u16string> sent = TakeQueued();
    ASSERT_EQ(sent.size(), 2u); // "/j " of the forwarded message, then the mail
    EXPECT_EQ(sent[1].substr(0, 35), u"/x\r\nTo: <ann@m> \"Ann\" (guild)\r\nFrom");
    EXPECT_NE(sent[1].find(u"\r\nSubject: Fwd: two\r\n\r\nFYI<BQ>news\n</BQ>"), std::u16string::npos);
}

TEST_F(MessengerWindowTest, CancelAsksAndClosingTheListClosesTheEditorWithoutAsking)
{
    MessageListWindow* list = OpenList();
    list->OnButton(12);
    MessageEditorWindow* editor = GetMessageEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title, u"Send Message");
    editor->OnButton(4);
    auto* prompt = Child<MessengerPromptWindow>(editor);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptType, 4);
    prompt->OnButton(3);
    EXPECT_EQ(GetMessageEditorWindow(), nullptr);

    list->OnButton(12);
    delete list;
    EXPECT_EQ(GetMessageEditorWindow(), nullptr);
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/y "});
}

TEST_F(MessengerWindowTest, AQuestionComesInFrontOfTheWindowsOverItsAskingWindow)
{
    // Pressed on the screen: the editor's To field opens the picker over the editor, then the
    // editor's Cancel (below the picker) asks; so does the list's delete with the book over the list.
    MessageListWindow* list = OpenList();
    list->OnButton(MessengerWindow::kPartNew);
    MessageEditorWindow* editor = GetMessageEditorWindow();
    ASSERT_NE(editor, nullptr);
    auto click = [this](Gump* g, int32_t x, int32_t y) {
        int32_t sx = 0, sy = 0;
        GetGumpScreenPosition(g, sx, sy);
        Mouse(platform::MessageType::LeftButtonDown, sx + x, sy + y);
        Mouse(platform::MessageType::LeftButtonUp, sx + x, sy + y);
    };
    auto clickPart = [&](MessengerWindow* window, int32_t kind) {
        ButtonGump* part = window->parts[kind];
        ASSERT_NE(part, nullptr);
        click(part, part->m_width / 2, part->m_height / 2);
    };
    // The question's own middle answers the pointer: nothing stands over it.
    auto expectInFront = [](Gump* prompt) {
        ASSERT_NE(prompt, nullptr);
        int32_t sx = 0, sy = 0;
        GetGumpScreenPosition(prompt, sx, sy);
        Gump* hit = FindGumpAt(sx + prompt->m_width / 2, sy + prompt->m_height / 2, nullptr, 1);
        while (hit != nullptr && hit != prompt)
            hit = hit->m_parent;
        EXPECT_EQ(hit, prompt);
    };
    ASSERT_NE(editor->toField, nullptr);
    click(editor->toField, 4, 4);
    AddressPickerWindow* picker = GetAddressPickerWindow();
    ASSERT_NE(picker, nullptr);
    clickPart(editor, MessengerWindow::kPartCancel);
    auto* prompt = Child<MessengerPromptWindow>(editor);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptType, 4);
    expectInFront(prompt);
    // A press on the editor's frame keeps the question in front of the picker too.
    click(editor, 40, 8);
    expectInFront(prompt);
    prompt->OnButton(MessengerWindow::kPartCancel);

    delete editor;
    list->OnButton(MessengerWindow::kPartAddressBook);
    ASSERT_NE(GetAddressBookWindow(), nullptr);
    list->panel->Select(12, 12);
    list->OnButton(MessengerWindow::kPartDelete);
    expectInFront(Child<MessengerPromptWindow>(list));
}

TEST_F(MessengerWindowTest, DeletingARangeReachesTheSelectedMessagesWhenANewListArrivesFirst)
{
    MessageListWindow* list = OpenList();
    list->panel->Select(11, 13);
    list->OnButton(8);
    auto* prompt = Child<MessengerPromptWindow>(list);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptType, 47);
    // A new list puts another message before them.
    HandleServiceRecord(u"/s  5\r\nTo: \"Aa\"<x@m>\r\n11\r\nTo: \"Aria\"<a@m>\r\n12\r\nTo: \"Aria\"<a@m>\r\n13\r\nTo: "
                        u"\"Aria\"<a@m>\r\n14\r\nTo: \"Aria\"<a@m>\r\n");
    TakeQueued();
    prompt->OnButton(3);
    EXPECT_EQ(TakeQueued(), (std::vector<std::u16string>{u"/o 11", u"/o 12", u"/o 13"}));
    EXPECT_EQ(MessageCount(), 2);
    EXPECT_EQ(FindMessageById(5), 0);
    EXPECT_EQ(FindMessageById(14), 1);

    // One message: prompt 8.
    list->panel->Select(14, 14);
    list->OnButton(8);
    prompt = Child<MessengerPromptWindow>(list);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptType, 8);
    prompt->OnButton(3);
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/o 14"});
}

TEST_F(MessengerWindowTest, GreetingCardsLeaveTheBookAndTheList)
{
    MessageListWindow* list = OpenList();
    list->panel->Select(31, 31);
    list->OnButton(9);
    auto* prompt = Child<MessengerPromptWindow>(list);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptType, 9);
    EXPECT_EQ(prompt->bodyText,
              u"This will permanently delete the greeting card you gave Velmora. Are you sure you want to do this?");
    prompt->OnButton(3);
    std::u16string card = u"/v <Velmora@m> \"Velmora Greetings\" (";
    card += char16_t{2};
    EXPECT_EQ(TakeQueued(), (std::vector<std::u16string>{card + u")", u"/s "}));
    EXPECT_EQ(FindMessageById(31), -1);
    EXPECT_EQ(FindAddress(u"Velmora@m"), -1);

    // A range: prompt 48, one "/s " at the end.
    FillAddresses();
    list->panel->Select(32, 11);
    list->OnButton(9);
    prompt = Child<MessengerPromptWindow>(list);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptType, 48);
    prompt->OnButton(3);
    std::vector<std::u16string> sent = TakeQueued();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), u"/s ");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), u"/s "), 1);
}

TEST_F(MessengerWindowTest, TheAddressBookEditsDescriptionsAndKeepsFixedEntries)
{
    MessageListWindow* list = OpenList();
    list->OnButton(13);
    AddressBookWindow* book = GetAddressBookWindow();
    ASSERT_NE(book, nullptr);
    book->panel->PressAddress(FindAddress(u"Velmora@m"));
    book->RefreshButtons();
    EXPECT_EQ(book->parts[11]->disabled, 1);
    EXPECT_EQ(book->parts[9]->disabled, 1);
    book->OnButton(11);
    EXPECT_EQ(Child<EditDescriptionWindow>(book), nullptr);

    book->panel->PressAddress(FindAddress(u"ann@m"));
    book->OnButton(11);
    auto* edit = Child<EditDescriptionWindow>(book);
    ASSERT_NE(edit, nullptr);
    SetHtmlText(edit->bodyField, u"smith", 1);
    edit->OnButton(3);
    EXPECT_EQ(TakeQueued(), std::vector<std::u16string>{u"/a <" + OwnMessengerAddress() + u"> <ann@m> \"Ann\" (smith)"});
    EXPECT_EQ(AddressAt(FindAddress(u"ann@m"))->description, u"smith");

    // Writing to the selected entry.
    book->OnButton(6);
    MessageEditorWindow* editor = GetMessageEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toField->Text(), u"Ann (smith)");
}

TEST_F(MessengerWindowTest, AMailTheSendBufferCannotTakeKeepsTheEditorAndTellsThePlayer)
{
    MessageListWindow* list = OpenList();
    list->OnButton(12);
    MessageEditorWindow* editor = GetMessageEditorWindow();
    editor->SetRecipient(*AddressAt(FindAddress(u"bo@m")));
    Type(editor->bodyField, u"hello");
    // The peer end stops taking bytes; fill the send buffer.
    for (size_t n : {30000, 1000, 100, 10, 1}) {
        std::u16string filler(n, u'x');
        while (GetServiceSocket()->QueueText(filler.c_str()) > 0) {
        }
    }
    editor->OnButton(6);
    EXPECT_EQ(GetMessageEditorWindow(), editor);
    EXPECT_NE(Child<MessengerNoticeWindow>(editor), nullptr);
}

TEST_F(MessengerWindowTest, HelpMailOpensAFilledSendWindowAndWaitsForThePlayer)
{
    std::vector<uint8_t> fields(224, 0);
    auto put = [&fields](size_t at, const std::string& text) { std::copy(text.begin(), text.end(), fields.begin() + at); };
    put(0, "help@m");
    put(32, "Velmora Help");
    put(64, "Stuck");
    // The body fills its 128 bytes without a NUL; reading stops at the field's end.
    put(96, std::string(128, 'b'));
    HandleHelpMailCommand(fields.data(), fields.size());
    MessageEditorWindow* editor = GetMessageEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title, u"Help Email");
    EXPECT_EQ(editor->toText, u"Velmora Help");
    EXPECT_EQ(editor->subjectField->Text(), u"Stuck");
    EXPECT_EQ(editor->bodyField->Text(), std::u16string(128, u'b'));
    EXPECT_TRUE(TakeQueued().empty());
    editor->OnButton(6);
    std::vector<std::u16string> sent = TakeQueued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, sent[0].find(u"\r\nSubject")),
              u"/x\r\nTo: <help@m> \"Velmora Help\" (dummy)\r\nFrom: <" + OwnMessengerAddress() + u"> \"" +
                  ServiceSenderDisplay() + u"\"");
    // A short packet fills what it holds.
    HandleHelpMailCommand(fields.data(), 40);
    ASSERT_NE(GetMessageEditorWindow(), nullptr);
    EXPECT_EQ(GetMessageEditorWindow()->toText, u"Velmora ");
}

} // namespace
} // namespace gumptest
