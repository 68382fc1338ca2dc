// Conference chat: the demo shard's chat end to end (Alt+C, the name dialog, the filled window,
// typed lines and their answers), the lines the window sends for typed commands, menu picks and
// dialog answers, the events of 0xB2 and 0xB3 with hostile bytes among them, the window's layout
// over sizes and splits, and its pixels.
#include "fixtures/DemoShardTest.h"
#include "fixtures/SentPackets.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/TranslationServer.h"
#include "platform/headless/HeadlessBackend.h"
#include "graphics/GumpArt.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "peer/ChatAnswers.h"
#include "services/Chat.h"
#include "ui/Desktop.h"
#include "ui/GumpDraw.h"
#include "ui/GumpManager.h"
#include "ui/ResizeGump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using peer::DemoChat;

// The fields after the id and the length: language "enu", the letter, the text, a 0 unit.
Bytes ChatLineFields(char16_t letter, std::u16string_view text)
{
    // The letter travels as a 16-bit unit with its high byte fixed at 0, so it has to be ASCII.
    // The text follows with the high byte first: 'a' with "hi" gives 'e' 'n' 'u' 0, 0 'a', 0 'h',
    // 0 'i', 0 0, and a euro sign would go out as 20 AC.
    Bytes b{'e', 'n', 'u', 0, 0, static_cast<uint8_t>(letter)};
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c));
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

// Drops the id and the two length bytes, so tests compare content alone. A packet with nothing
// after its header gives an empty result.
Bytes Fields(const Bytes& packet) { return packet.size() > 3 ? Bytes(packet.begin() + 3, packet.end()) : Bytes(); }

std::vector<std::u16string> Lines(const TextAreaControl* area)
{
    std::vector<std::u16string> lines;
    for (const TextLine* line = area->firstLine; line != nullptr; line = line->next)
        lines.push_back(line->text);
    return lines;
}

// Compares whole lines, not parts of them: "Pip" does not match "Pip has left the conference."
bool HasLine(const TextAreaControl* area, std::u16string_view text)
{
    for (const TextLine* line = area->firstLine; line != nullptr; line = line->next)
        if (line->text == text)
            return true;
    return false;
}

// Searches the top-level windows, where the name dialog stands before any chat window exists.
// Dialogs opened from the chat window are its children, and ChildChatDialog finds those.
ChatDialogGump* TopChatDialog()
{
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        if (auto* d = GumpCast<ChatDialogGump>(g))
            return d;
    return nullptr;
}

ChatDialogGump* ChildChatDialog(Gump* window)
{
    for (Gump* g = window->m_firstChild; g != nullptr; g = g->m_next)
        if (auto* d = GumpCast<ChatDialogGump>(g))
            return d;
    return nullptr;
}

// Hands the characters straight to the gump, past the message queue and the keyboard focus. Given
// a window or a dialog, it tests that the gump passes typing on to its current entry.
void Type(Gump* gump, std::u16string_view text)
{
    for (char16_t c : text)
        gump->OnKeyDown(c);
}

// The client with the demo data started (not in the world); what it sends is recorded.
class ChatTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        // The remembered layout is global and changes when a split is moved, so each test starts
        // from an empty one and gets the default place and splits.
        SetRememberedLayout(RememberedWindow::Chat, RememberedLayout{});
    }
    void TearDown() override
    {
        // The sink goes before the windows do: closing a chat window may send a packet, and the
        // recorder belongs to this fixture, which is about to end.
        SetSentPacketSink(nullptr);
        DeleteAllGumps();
        DemoShardTest::TearDown();
    }
    // Recording starts when a test asks for it, mostly after OpenFilled, so that the packet lists
    // hold just what the step under test sent.
    void Record() { SetSentPacketSink(&m_recorder); }
    // Calls the handlers directly, without the dispatcher or a connection. A packet with any id
    // other than ChatMessage goes to the text handler, so the packet needs at least its id byte.
    void Dispatch(const Bytes& packet)
    {
        if (packet[0] == ToByte(PacketId::ChatMessage))
            HandleChatMessage(packet);
        else
            HandleChatText(packet);
    }
    // Opens the window as user "Tom" with what the demo chat answers to an open request: three
    // entries in the conference list, and Mira, Grumm, Pip and Tom as users. The name's units
    // start at byte 2, high byte first. A test may delete the returned window itself.
    ChatWindowGump* OpenFilled()
    {
        for (const Bytes& p : DemoChat().Answer(Bytes{ToByte(PacketId::ChatOpen), 0, 0, 'T', 0, 'o', 0, 'm'}))
            Dispatch(p);
        return CurrentChatWindow();
    }
    // Keeps the chat lines in the order they were sent and leaves out other packets, such as open
    // requests.
    std::vector<Bytes> SentChatLines() const
    {
        std::vector<Bytes> out;
        for (const Bytes& p : m_sent)
            if (p[0] == ToByte(PacketId::ChatText))
                out.push_back(Fields(p));
        return out;
    }

    std::vector<Bytes> m_sent;
    // Declared after m_sent because it writes into it: members are built in order and destroyed in
    // reverse, so the list outlives its recorder.
    fixtures::SentPacketRecorder m_recorder{m_sent};
};

// --- End to end on the demo shard.

// Entering the world as the login does it (the macros are read then).
class ChatDemoTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        // Replaces the handler that only records. It must still record, since entering the world
        // waits for this packet, and it must also run the client's own handling, without which
        // Alt+C has no macro to start.
        SetPacketHandler(PacketId::LoginComplete, [](std::span<const uint8_t> packet) {
            RecordPacket(packet);
            HandleLoginComplete(packet);
        });
    }
};

TEST_F(ChatDemoTest, AltCAsksANameOpensTheFilledWindowAndTypedLinesComeBack)
{
    EnterDemoWorld();
    // The key state and the message are set separately: the message brings the C, the state says
    // that Alt is held. Alt is released once the dialog is open, so that the name is typed without
    // it.
    m_client.Backend().SetKeyDown(platform::vk::Menu, true);
    m_client.Backend().PostMessage({platform::MessageType::SysKeyDown, 'C', 0, 0, 0});
    ASSERT_TRUE(RunUntil([] { return TopChatDialog() != nullptr; }, 300));
    m_client.Backend().SetKeyDown(platform::vk::Menu, false);
    // The macro asks with an empty name: 64 bytes, all zero after the id.
    std::vector<Bytes> opens = GameReceived(PacketId::ChatOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0], [] { Bytes b(64, 0); b[0] = 0xB5; return b; }());

    // The name dialog has the focus on its entry: typing and Enter send the name.
    for (char16_t c : std::u16string(u"Tester"))
        m_client.Backend().PostMessage({platform::MessageType::Char, c, 0, 0, 0});
    m_client.Backend().PostMessage({platform::MessageType::Char, 13, 0, 0, 0});
    // The window exists before its contents have arrived. Waiting for three log lines makes sure
    // that the lists checked below have been filled.
    ASSERT_TRUE(RunUntil([] { return CurrentChatWindow() != nullptr && CurrentChatWindow()->log->lineCount >= 3; }, 400));
    opens = GameReceived(PacketId::ChatOpen);
    ASSERT_EQ(opens.size(), 2u);
    Bytes named(64, 0);
    named[0] = 0xB5;
    // Byte 1 stays 0 and the name's units start at byte 2 with the high byte first, so the letters
    // fall on odd bytes: 'T' at 3, 'e' at 5, and the final 'r' at 13.
    for (size_t i = 0; i < 6; ++i)
        named[3 + 2 * i] = static_cast<uint8_t>(u"Tester"[i]);
    EXPECT_EQ(opens[1], named);

    ChatWindowGump* window = CurrentChatWindow();
    EXPECT_EQ(window->OwnName(), u"Tester");
    ASSERT_EQ(window->Conferences().size(), 3u);
    // A '$' at the end marks a command that is sent at once when picked. The protected conference
    // has a blank there instead, as its password is still to be typed. Entry 0 is the one for a
    // new conference.
    EXPECT_EQ(window->Conferences()[1].second, u"/join \"General\"$");
    EXPECT_EQ(window->Conferences()[2].second, u"/join \"Secret\" ");
    EXPECT_EQ(Lines(window->users), (std::vector<std::u16string>{u"Mira", u"Grumm", u"Pip", u"Tester"}));
    EXPECT_EQ(Lines(window->conferenceLabel), std::vector<std::u16string>{u"General"});
    EXPECT_TRUE(HasLine(window->log, u"Welcome to the demo shard's chat. Type a line and press Enter."));

    // A click in the input takes the focus; the typed line goes out and comes back with an answer.
    int32_t x = 0, y = 0;
    // Turns the input's corner into screen coordinates, which the posted mouse messages need. The
    // click goes 5 pixels inside it.
    GumpToScreen(window->input, x, y);
    m_client.Backend().SetCursorPosition(x + 5, y + 5);
    m_client.Backend().PostMessage({platform::MessageType::LeftButtonDown, 0, 0, x + 5, y + 5});
    m_client.Backend().PostMessage({platform::MessageType::LeftButtonUp, 0, 0, x + 5, y + 5});
    for (char16_t c : std::u16string(u"hello"))
        m_client.Backend().PostMessage({platform::MessageType::Char, c, 0, 0, 0});
    m_client.Backend().PostMessage({platform::MessageType::Char, 13, 0, 0, 0});
    ASSERT_TRUE(RunUntil([window] { return HasLine(window->log, u"Mira: Well said! The ferry leaves at dawn."); }, 400));
    const std::vector<Bytes> lines = GameReceived(PacketId::ChatText);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Fields(lines[0]), ChatLineFields(u'a', u"hello"));
    // The own line is drawn in the user's colours with the name in the name colour.
    const TextLine* own = nullptr;
    // Runs through the whole log and keeps the last match, which is the most recent copy of the
    // line.
    for (const TextLine* line = window->log->firstLine; line != nullptr; line = line->next)
        if (line->text == u"Tester: hello")
            own = line;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->color, GetOption(ColorOpt::ChatColorSelfText));
    EXPECT_EQ(own->selectionColor, GetOption(ColorOpt::ChatColorSelfName));
    EXPECT_EQ(own->selectionStart, 0);
    // The selection marks the speaker's name and its end is inclusive: the six letters of "Tester"
    // are 0 to 5.
    EXPECT_EQ(own->selectionEnd, 5);
}

// Text in other languages, typed as the window system delivers it (one character message per
// UTF-16 unit): the chat carries UTF-16, so accents, the euro sign and Cyrillic reach the shard
// unchanged and come back drawable in the chat's font.
TEST_F(ChatDemoTest, AccentsTheEuroSignAndCyrillicGoOutAndComeBackWhole)
{
    // Each of these characters fits in one UTF-16 unit, so one Char message carries it whole. The
    // escapes keep the test independent of the source file's encoding.
    const std::u16string typed = u"caf\u00e9 Gr\u00f6\u00dfe \u20ac \u041f\u0440\u0438\u0432\u0435\u0442";
    EnterDemoWorld();
    m_client.Backend().SetKeyDown(platform::vk::Menu, true);
    m_client.Backend().PostMessage({platform::MessageType::SysKeyDown, 'C', 0, 0, 0});
    ASSERT_TRUE(RunUntil([] { return TopChatDialog() != nullptr; }, 300));
    m_client.Backend().SetKeyDown(platform::vk::Menu, false);
    for (char16_t c : std::u16string(u"Tester\r"))
        m_client.Backend().PostMessage({platform::MessageType::Char, c, 0, 0, 0});
    ASSERT_TRUE(RunUntil([] { return CurrentChatWindow() != nullptr && CurrentChatWindow()->log->lineCount >= 3; }, 400));
    ChatWindowGump* window = CurrentChatWindow();
    int32_t x = 0, y = 0;
    GumpToScreen(window->input, x, y);
    m_client.Backend().SetCursorPosition(x + 5, y + 5);
    m_client.Backend().PostMessage({platform::MessageType::LeftButtonDown, 0, 0, x + 5, y + 5});
    m_client.Backend().PostMessage({platform::MessageType::LeftButtonUp, 0, 0, x + 5, y + 5});
    for (char16_t c : typed + u"\r")
        m_client.Backend().PostMessage({platform::MessageType::Char, c, 0, 0, 0});
    // The line has to come back from the shard, so this covers both directions: a character spoilt
    // on the way out or on the way in would keep the line from matching.
    ASSERT_TRUE(RunUntil([&] { return HasLine(window->log, u"Tester: " + typed); }, 400));
    const std::vector<Bytes> lines = GameReceived(PacketId::ChatText);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Fields(lines[0]), ChatLineFields(u'a', typed));
    // The glyph check looks in the font that is selected at the moment, so the chat's font is
    // chosen first. The selection is global, hence the return to font 0 at the end.
    SetUnicodeFont(GetOption(FontOpt::ChatFontNumber));
    for (char16_t c : typed)
        EXPECT_TRUE(HasUnicodeGlyph(c)) << "U+" << std::hex << static_cast<int>(c);
    SetUnicodeFont(0);
}

TEST_F(ChatTest, ClosingSendsLeaveInTheWorldAndNothingOutside)
{
    Record();
    delete OpenFilled();
    EXPECT_TRUE(SentChatLines().empty());

    SetInWorld(true);
    delete OpenFilled();
    SetInWorld(false);
    // One line in all: the window deleted outside the world added nothing, and the one deleted
    // inside sent the leave letter with an empty text.
    EXPECT_EQ(SentChatLines(), std::vector<Bytes>{ChatLineFields(u'X', u"")});
}

// --- What the window sends.

TEST_F(ChatTest, TypedLinesBecomeCommandLetters)
{
    ChatWindowGump* window = OpenFilled();
    Record();
    // A known command word is matched at the start of the line in any case, and one blank after it
    // is dropped. The rest becomes the argument: "/leavefoo" matches "/leave" and sends "foo". A
    // line with no known command goes out whole as speech, letter 'a', including an unknown slash
    // word.
    const struct {
        std::u16string typed;
        char16_t letter;
        std::u16string argument;
    } cases[] = {
        {u"hello there", u'a', u"hello there"},
        {u"/JOIN \"General\"", u'b', u"\"General\""},  // the word in another case
        {u"/Msg Pip hi", u'e', u"Pip hi"},
        {u"/leave", u'q', u""},                       // a '$' entry typed without its '$'
        {u"/leavefoo", u'q', u"foo"},                  // no blank to drop
        {u"/do it", u'z', u"it"},                      // two entries share a letter
        {u"/quit", u'A', u""},
        {u"/unused x", u'a', u"/unused x"},            // chat text 91 is not in the table
        {u"join", u'a', u"join"},
    };
    for (const auto& c : cases) {
        window->input->SetEditText(c.typed.c_str());
        // 13 is Enter. It sends the edit line and starts a new one.
        window->input->OnKeyDown(13);
    }
    std::vector<Bytes> expected;
    for (const auto& c : cases)
        expected.push_back(ChatLineFields(c.letter, c.argument));
    // Comparing the full lists checks the order as well, and that each typed line sent exactly one
    // packet.
    EXPECT_EQ(SentChatLines(), expected);
    // Each sent line stays above a new edit line, within the 12-line limit.
    EXPECT_EQ(window->input->lineCount, 10);
    EXPECT_EQ(window->input->GetEditText(), u"");
}

TEST_F(ChatTest, ConferenceMenuJoinsOpenAtOnceAndProtectedAfterAHiddenPassword)
{
    ChatWindowGump* window = OpenFilled();
    Record();
    window->OnButton(0);
    ASSERT_NE(window->conferencePopup, nullptr);
    // Picking a menu entry reaches the window as a notification with the entry's text and the
    // popup it came from. The window folds the popup itself, so the pointer is null afterwards.
    window->OnChildNotify(u"General", window->conferencePopup);
    EXPECT_EQ(window->conferencePopup, nullptr);
    EXPECT_EQ(SentChatLines(), std::vector<Bytes>{ChatLineFields(u'b', u"\"General\"")});

    window->OnButton(0);
    window->OnChildNotify(u"Secret", window->conferencePopup);
    // The count is still 1: picking the protected conference sends nothing yet and only prepares
    // the command in the input.
    EXPECT_EQ(SentChatLines().size(), 1u);
    EXPECT_EQ(window->input->GetEditText(), u"/join \"Secret\" ");
    Type(window, u"velmora");
    // Only the shown text is masked, one star for each of the seven letters. The edit text keeps
    // the real password, which the packet below carries.
    EXPECT_EQ(window->input->ShownText(*window->input->lastLine), u"/join \"Secret\" *******");
    window->OnKeyDown(13);
    ASSERT_EQ(SentChatLines().size(), 2u);
    EXPECT_EQ(SentChatLines()[1], ChatLineFields(u'b', u"\"Secret\" velmora"));
    // The password does not stay in the lines kept above the edit line.
    for (const std::u16string& line : Lines(window->input))
        EXPECT_EQ(line.find(u"velmora"), std::u16string::npos);
    // -1 means that nothing is masked. Left as it was, the mask would hide part of the next
    // ordinary line.
    EXPECT_EQ(window->input->maskFrom, -1);
}

TEST_F(ChatTest, NewConferenceDialogSendsNameAndPasswordInBraces)
{
    ChatWindowGump* window = OpenFilled();
    Record();
    window->OnButton(0);
    window->OnChildNotify(u"New conference...", window->conferencePopup);
    ChatDialogGump* dialog = ChildChatDialog(window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->entry2, nullptr);
    EXPECT_EQ(GetKeyboardFocusGump(), dialog->entry1);
    Type(dialog->entry1, u"Tavern");
    // The dialog passes typing to its current entry, so moving this pointer sends the next
    // characters to the password entry.
    dialog->current = dialog->entry2;
    Type(dialog, u"ale");
    EXPECT_EQ(dialog->entry2->ShownText(*dialog->entry2->lastLine), u"***");
    // Button 1 confirms the dialog, just as Enter in an entry does further down.
    dialog->OnButton(1);
    EXPECT_EQ(SentChatLines(), std::vector<Bytes>{ChatLineFields(u'c', u"Tavern{ale}")});

    // Without a password no braces; a cancelled dialog sends nothing.
    for (bool ok : {true, false}) {
        window->OnButton(0);
        window->OnChildNotify(u"New conference...", window->conferencePopup);
        dialog = ChildChatDialog(window);
        Type(dialog->entry1, u"Open");
        if (ok)
            dialog->entry1->OnKeyDown(13);
        else
            dialog->OnRightButtonUp(0, 0);
        // Confirming and cancelling both remove the dialog from the window, so each round has to
        // open a new one.
        EXPECT_EQ(ChildChatDialog(window), nullptr);
    }
    // One line from the dialog with a password and one from the round that was confirmed. The
    // cancelled round added none.
    EXPECT_EQ(SentChatLines().size(), 2u);
    EXPECT_EQ(SentChatLines().back(), ChatLineFields(u'c', u"Open"));
}

TEST_F(ChatTest, CommandMenuSendsOrAsksForItsArgument)
{
    ChatWindowGump* window = OpenFilled();
    Record();
    // "Leave the conference" ends with '$': sent at once.
    window->OnButton(1);
    ASSERT_NE(window->commandPopup, nullptr);
    window->OnChildNotify(u"Leave the conference", window->commandPopup);
    EXPECT_EQ(window->commandPopup, nullptr);
    EXPECT_EQ(SentChatLines(), std::vector<Bytes>{ChatLineFields(u'q', u"")});

    // "Ignore a user" asks whom (the second entry that takes an argument: chat text 97); the
    // answer is sent at once.
    window->OnButton(1);
    window->OnChildNotify(u"Ignore a user", window->commandPopup);
    ChatDialogGump* dialog = ChildChatDialog(window);
    ASSERT_NE(dialog, nullptr);
    // The kind value decides what the dialog's answer does: with 3 it is sent at once as a
    // command, with 1 in the part below it is put into the input line.
    EXPECT_EQ(dialog->kindValue, 3);
    EXPECT_EQ(Lines(dialog->message), std::vector<std::u16string>{u"Whom do you want to ignore?"});
    EXPECT_EQ(dialog->entry2, nullptr);
    Type(dialog->entry1, u"Pip");
    dialog->OnButton(1);
    ASSERT_EQ(SentChatLines().size(), 2u);
    EXPECT_EQ(SentChatLines()[1], ChatLineFields(u'h', u"Pip"));

    // The first entry (a private message) leaves its command, the name and a blank to type on.
    window->OnButton(1);
    window->OnChildNotify(u"Send a private message", window->commandPopup);
    dialog = ChildChatDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->kindValue, 1);
    Type(dialog->entry1, u"Mira");
    dialog->OnButton(1);
    // Nothing was sent for the private message. The command waits in the input, and the focus is
    // back on the window, so the player can go straight on with the text.
    EXPECT_EQ(SentChatLines().size(), 2u);
    EXPECT_EQ(window->input->GetEditText(), u"/msg Mira ");
    EXPECT_EQ(GetKeyboardFocusGump(), window);
}

TEST_F(ChatTest, EscapeOrAClickOnTheInputFoldsAnOpenMenu)
{
    ChatWindowGump* window = OpenFilled();
    Type(window, u"hi");
    // The focus is given up on purpose, so that the check below proves that opening the menu takes
    // it back. Without the focus the Escape key would not reach the window.
    ReleaseFocus();
    const int32_t labelX = window->conferenceLabel->m_x + 2, labelY = window->conferenceLabel->m_y + 2;
    // A click on the label above the users opens the same conference menu as button 0. Positions
    // given to the window's mouse methods count from its own corner.
    window->OnLeftButtonDown(labelX, labelY);
    window->OnLeftButtonUp(labelX, labelY);
    ASSERT_NE(window->conferencePopup, nullptr);
    ASSERT_EQ(GetKeyboardFocusGump(), window) << "the Escape key goes to the focus";
    window->OnKeyDown(27);
    EXPECT_EQ(window->conferencePopup, nullptr) << "Escape";
    EXPECT_EQ(window->input->GetEditText(), u"hi") << "the Escape that folds the menu leaves the input alone";

    window->OnButton(1);
    ASSERT_NE(window->commandPopup, nullptr);
    const int32_t x = window->input->m_x + 4, y = window->input->m_y + 4;
    window->OnLeftButtonDown(x, y);
    window->OnLeftButtonUp(x, y);
    EXPECT_EQ(window->commandPopup, nullptr) << "a click on the input line";
    EXPECT_EQ(GetKeyboardFocusGump(), window);
    // Folding the menu by a click leaves the typed text alone as well, and the player can type on
    // at once.
    EXPECT_EQ(window->input->GetEditText(), u"hi");
}

TEST_F(ChatTest, PickingAUserPreparesAPrivateMessageOrAppendsTheName)
{
    ChatWindowGump* window = OpenFilled();
    window->OnChildNotify(u"Mira", window->users);
    // With an empty input the picked name becomes a private message command, with a blank at the
    // end to type on.
    EXPECT_EQ(window->input->GetEditText(), u"/msg Mira ");
    Type(window, u"and ");
    window->OnChildNotify(u"Pip", window->users);
    // With text already there the bare name is appended at the end, without a command and without
    // a blank after it.
    EXPECT_EQ(window->input->GetEditText(), u"/msg Mira and Pip");
    EXPECT_EQ(GetKeyboardFocusGump(), window);
}

TEST_F(ChatTest, ARightClickLeavesTheWindowOpen)
{
    ChatWindowGump* window = OpenFilled();
    window->OnRightButtonDown(10, 10);
    window->OnRightButtonUp(10, 10);
    // The pointer is compared before the window is used again: had the right click closed it, as
    // it cancels a chat dialog, the pointer would be stale.
    EXPECT_EQ(CurrentChatWindow(), window);
    EXPECT_TRUE(window->IsKind(GumpKind::Widget));
}

// --- The server's events.

TEST_F(ChatTest, WithoutAWindowOnlyTheNameDialogAndTheOpenRequestAct)
{
    // These codes change lists, label or log and so need a window. They are dropped without one
    // rather than opening it.
    for (uint16_t code : {uint16_t{1}, uint16_t{37}, uint16_t{1000}, uint16_t{1004}, uint16_t{1006}, uint16_t{2000}})
        Dispatch(DemoChat::MessagePacket(code, u"0Mira", u"x"));
    Dispatch(DemoChat::TextPacket(5, u"ignored"));
    EXPECT_EQ(CurrentChatWindow(), nullptr);
    EXPECT_EQ(TopChatDialog(), nullptr);

    Record();
    Dispatch(DemoChat::MessagePacket(1003, u""));
    ChatDialogGump* dialog = TopChatDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Lines(dialog->message), std::vector<std::u16string>{u"Choose the name others see in chat:"});
    // 34 letters, of which 30 are kept: the 26 capitals and then "abcd".
    Type(dialog->entry1, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh");
    dialog->OnButton(1);
    ASSERT_EQ(m_sent.size(), 1u);
    // Cut after 30 characters.
    ASSERT_EQ(m_sent[0].size(), 64u);
    // The 30th unit starts at byte 2 + 2 * 29 = 60, so its low byte is 61. Bytes 62 and 63 are the
    // closing zero unit that fills the packet to 64 bytes.
    EXPECT_EQ(m_sent[0][61], 'd');
    EXPECT_EQ(m_sent[0][63], 0);

    // A second open request reuses the window under the new name.
    Dispatch(DemoChat::MessagePacket(1005, u"First"));
    ChatWindowGump* window = CurrentChatWindow();
    Dispatch(DemoChat::MessagePacket(1005, u"Second"));
    // The same pointer after both requests means that the window was kept, with its contents,
    // instead of being closed and built again.
    EXPECT_EQ(CurrentChatWindow(), window);
    EXPECT_EQ(window->OwnName(), u"Second");
    Dispatch(DemoChat::MessagePacket(1004, u""));
    EXPECT_EQ(CurrentChatWindow(), nullptr);
}

TEST_F(ChatTest, EventsFillTheListsTheLabelAndTheLog)
{
    ChatWindowGump* window = OpenFilled();
    // Users: the first character picks the colour; a removal names the bare name.
    Dispatch(DemoChat::MessagePacket(1006, u"1Zed"));
    EXPECT_EQ(window->users->lastLine->color, GetOption(ColorOpt::ChatColorOpsName));
    Dispatch(DemoChat::MessagePacket(1006, u"2Zed"));
    // The second message for the same user changes the colour in place. The count below proves it:
    // the four users of the demo chat and one Zed make five lines.
    EXPECT_EQ(window->users->lastLine->color, GetOption(ColorOpt::ChatColorMutedName));
    EXPECT_EQ(window->users->lineCount, 5);
    Dispatch(DemoChat::MessagePacket(1007, u"1Zed"));
    // A removal is looked up by its whole text, so "1Zed" matches nobody and Zed stays until the
    // bare name arrives.
    EXPECT_TRUE(HasLine(window->users, u"Zed"));
    Dispatch(DemoChat::MessagePacket(1007, u"Zed"));
    EXPECT_FALSE(HasLine(window->users, u"Zed"));
    Dispatch(DemoChat::MessagePacket(3, u"Pip"));
    EXPECT_FALSE(HasLine(window->users, u"Pip"));
    EXPECT_TRUE(HasLine(window->log, u"Pip has left the conference."));

    // Conferences: added once, protection changed in place, removed by name.
    Dispatch(DemoChat::MessagePacket(1000, u"General", u"1"));
    // Code 1000 for a known name does not add a second entry. The "1" marks it as protected, so
    // its command now ends with a blank for the password instead of the '$'.
    EXPECT_EQ(window->Conferences().size(), 3u);
    EXPECT_EQ(window->Conferences()[1].second, u"/join \"General\" ");
    Dispatch(DemoChat::MessagePacket(1001, u"General"));
    Dispatch(DemoChat::MessagePacket(1001, u"New conference..."));
    // Two removals but one entry fewer: the entry for a new conference is part of the menu and the
    // server cannot take it away.
    ASSERT_EQ(window->Conferences().size(), 2u);
    EXPECT_EQ(window->Conferences()[1].first, u"Secret");

    Dispatch(DemoChat::MessagePacket(1009, u"Tavern"));
    EXPECT_EQ(Lines(window->conferenceLabel), std::vector<std::u16string>{u"Tavern"});
    EXPECT_TRUE(HasLine(window->log, u"You are now in the conference Tavern."));
    Dispatch(DemoChat::MessagePacket(1008, u""));
    // Leaving a conference empties the user list, and the label goes back to its general caption.
    EXPECT_EQ(window->users->lineCount, 0);
    EXPECT_EQ(Lines(window->conferenceLabel), std::vector<std::u16string>{u"Conferences"});

    // Speakers: the own name takes the user's colours whatever the first character says.
    Dispatch(DemoChat::MessagePacket(38, u"3Tom", u"me"));
    // The first character is cut from the shown name, even when it is a digit that stands for no
    // colour of its own here.
    EXPECT_EQ(window->log->lastLine->text, u"Tom: me");
    EXPECT_EQ(window->log->lastLine->color, GetOption(ColorOpt::ChatColorSelfText));
    Dispatch(DemoChat::MessagePacket(37, u"1Grumm", u"hm"));
    EXPECT_EQ(window->log->lastLine->color, GetOption(ColorOpt::ChatColorOpsText));
    // The line keeps the language of its packet. A click on the line uses it later to decide
    // whether there is anything to translate.
    EXPECT_EQ(std::string(window->log->lastLine->language), "enu");

    const struct {
        uint16_t code;
        const char16_t* line;
    } others[] = {{0, u"Error"}, {42, u"Error"}, {1002, u"Error"}, {1010, u"Error"}, {40, u"Chat notice 40: a b"}};
    // Codes without a usable text show "Error" and the arguments are dropped. Code 40 has a text
    // and gets both arguments filled in.
    for (const auto& c : others) {
        Dispatch(DemoChat::MessagePacket(c.code, u"a", u"b"));
        EXPECT_EQ(window->log->lastLine->text, c.line) << c.code;
    }
    Dispatch(DemoChat::TextPacket(2, u"muted words"));
    EXPECT_EQ(window->log->lastLine->color, GetOption(ColorOpt::ChatColorMutedText));
    // Text from this packet has no speaker, so there is no name to colour and the selection stays
    // at -1.
    EXPECT_EQ(window->log->lastLine->selectionStart, -1);
}

TEST_F(ChatTest, AWhisperWhileMinimisedLightsTheBubbleOnceAndADoubleClickRestores)
{
    ChatWindowGump* window = OpenFilled();
    // Calls the button's callback directly, which minimises the window without a simulated click.
    window->minimiseButton->callback(window);
    ASSERT_NE(window->m_minimised, 0);
    Dispatch(DemoChat::MessagePacket(38, u"0Mira", u"not a whisper"));
    EXPECT_FALSE(window->IsAlerted());
    Dispatch(DemoChat::MessagePacket(39, u"0Mira", u"psst"));
    EXPECT_TRUE(window->IsAlerted());
    EXPECT_EQ(window->log->lastLine->text, u"Mira whispers: psst");
    const DecodedArt alert = GetDecodedGumpArt(2643);
    ASSERT_NE(alert.pixels, nullptr);
    // Compares the whole picture with the art, so the bubble must have been redrawn and not just
    // flagged.
    EXPECT_EQ(std::memcmp(GumpBlockPixels(window->ImageBlock(0)), alert.pixels,
                          sizeof(uint16_t) * alert.width * alert.height),
              0);

    // Two presses and releases at the same spot make the double click that restores the window.
    // Restoring also clears the alert and puts the plain bubble back, as the checks below show.
    window->OnLeftButtonDown(20, 10);
    window->OnLeftButtonUp(20, 10);
    window->OnLeftButtonDown(20, 10);
    window->OnLeftButtonUp(20, 10);
    EXPECT_EQ(window->m_minimised, 0);
    EXPECT_FALSE(window->IsAlerted());
    const DecodedArt plain = GetDecodedGumpArt(2642);
    EXPECT_EQ(std::memcmp(GumpBlockPixels(window->ImageBlock(0)), plain.pixels,
                          sizeof(uint16_t) * plain.width * plain.height),
              0);
}

TEST_F(ChatTest, AForeignSpeakerLineWaitsForItsTranslation)
{
    ChatWindowGump* window = OpenFilled();
    // The translation server's state is global. It is reset here against earlier tests and again
    // at the end for later ones.
    TranslationServer::ResetForTesting();
    TranslationServer::Enable();
    TranslationServer::SetAutomatic(true);
    TranslationServer::Start("enu");
    auto german = [](const std::u16string& text) {
        Bytes p = DemoChat::MessagePacket(37, u"0Mira", text);
        // The language starts at byte 5, after the id, two length bytes and two bytes of code.
        // Only its three letters are overwritten and the closing 0 stays.
        std::memcpy(&p[5], "deu", 3);
        return p;
    };
    // Without a connection the request is refused and the line shows as it came.
    Dispatch(german(u"Hallo"));
    EXPECT_EQ(window->log->lastLine->text, u"Mira: Hallo");

    TranslationServer::SetConnectedForTesting(true);
    const int32_t lines = window->log->lineCount;
    Dispatch(german(u"Guten Tag"));
    // No line is added while the translation is pending. The log would otherwise show the foreign
    // text first and then the same words again.
    EXPECT_EQ(window->log->lineCount, lines);
    // A header of twelve bytes, then the text with the low byte first, the opposite of the order
    // in chat packets.
    Bytes reply = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (char16_t u : std::u16string(u"Good day"))
        reply.insert(reply.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
    ASSERT_TRUE(TranslationServer::HandleReply(reply));
    // Only the spoken words were translated. The speaker's name is put in front afterwards, and
    // the selection 0 to 3 covers "Mira" in the finished line.
    EXPECT_EQ(window->log->lastLine->text, u"Mira: Good day");
    EXPECT_EQ(window->log->lastLine->selectionEnd, 3);
    TranslationServer::ResetForTesting();
}

// Without automatic translation a click on a log line in another language asks for it; the
// answer comes as a new line. A line in the reader's own language asks for nothing.
TEST_F(ChatTest, AClickedForeignLineIsTranslated)
{
    ChatWindowGump* window = OpenFilled();
    TranslationServer::ResetForTesting();
    TranslationServer::Enable();
    TranslationServer::Start("enu");
    TranslationServer::SetConnectedForTesting(true);
    Bytes german = DemoChat::MessagePacket(37, u"0Mira", u"Guten Tag");
    std::memcpy(&german[5], "deu", 3);
    Dispatch(german);
    Dispatch(DemoChat::MessagePacket(37, u"0Anna", u"Hello"));
    TextAreaControl* log = window->log;
    ASSERT_EQ(log->lastLine->text, u"Anna: Hello");
    // Looks down the log for a row where the wanted line is drawn and clicks there, so the test
    // does not depend on line heights or scrolling. It returns false when the line is not visible.
    // LineAt counts from the log's corner, the mouse methods from the window's, hence the added
    // offsets.
    auto clickOn = [&](const TextLine* wanted) {
        for (int32_t y = 0; y < log->m_height; ++y)
            if (log->LineAt(2, y) == wanted) {
                window->OnLeftButtonDown(log->m_x + 2, log->m_y + y);
                window->OnLeftButtonUp(log->m_x + 2, log->m_y + y);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(clickOn(log->lastLine));
    // The last line is in the reader's own language, so the click asked for nothing.
    EXPECT_EQ(TranslationServer::PendingCount(), 0u);
    const int32_t colour = log->lastLine->prev->color;
    ASSERT_TRUE(clickOn(log->lastLine->prev));
    ASSERT_EQ(TranslationServer::PendingCount(), 1u);
    Bytes reply = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Here the name is part of the answer: a clicked line is translated as it stands in the log,
    // so nothing is put in front of the reply. The new line also takes the colour of the clicked
    // one.
    for (char16_t u : std::u16string(u"Mira: Good day"))
        reply.insert(reply.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
    ASSERT_TRUE(TranslationServer::HandleReply(reply));
    EXPECT_EQ(log->lastLine->text, u"Mira: Good day");
    EXPECT_EQ(log->lastLine->color, colour);

    // With automatic translation a click translates nothing.
    TranslationServer::SetAutomatic(true);
    // The translation was added at the end, so the German line is now two lines above the last
    // one.
    ASSERT_TRUE(clickOn(log->lastLine->prev->prev));
    EXPECT_EQ(TranslationServer::PendingCount(), 0u);
    TranslationServer::ResetForTesting();
}

TEST_F(ChatTest, HostilePacketsAreReadWithinTheirBounds)
{
    ChatWindowGump* window = OpenFilled();
    // Leaves both length bytes at 0. The handler has to take its bounds from the bytes it was
    // actually given.
    auto raw = [](std::initializer_list<uint8_t> fields) {
        Bytes p{ToByte(PacketId::ChatMessage), 0, 0};
        p.insert(p.end(), fields);
        return p;
    };
    const int32_t before = window->log->lineCount;
    Dispatch(raw({}));                 // no code
    Dispatch(raw({0}));                // half a code
    Dispatch(Bytes{ToByte(PacketId::ChatText), 0, 0, 'e', 'n'}); // no kind
    // Packets too short for a code or a kind are dropped whole, without even an error line.
    EXPECT_EQ(window->log->lineCount, before);

    // No language and no terminators: empty arguments.
    Dispatch(raw({0, 38, 'e'}));
    EXPECT_EQ(window->log->lastLine->text, u": ");
    // A name without its terminator runs to the packet's end.
    Dispatch(raw({0, 38, 'e', 'n', 'u', 0, 0, '1', 0, 'Z', 0}));
    // The first unit, '1', is the kind and 'Z' the name. The single byte left at the end is half a
    // unit and is ignored.
    EXPECT_EQ(window->log->lastLine->text, u"Z: ");
    // An empty first argument: an empty name, the default kind.
    Dispatch(DemoChat::MessagePacket(37, u"", u"hi"));
    EXPECT_EQ(window->log->lastLine->text, u": hi");
    EXPECT_EQ(window->log->lastLine->color, GetOption(ColorOpt::ChatColorText));
    EXPECT_EQ(window->log->lastLine->selectionStart, -1);

    // 2,000-unit arguments are cut to 1,023 and the second is still found after the first.
    const std::u16string longName(2000, u'n'), longText(2000, u't');
    Dispatch(DemoChat::MessagePacket(37, u"0" + longName, longText));
    const std::u16string& line = window->log->lastLine->text;
    // The first argument is cut to 1,023 units including its leading kind digit, so 1,022 letters
    // of the name are left. The second keeps 1,023. The second is looked for after the first one's
    // real end, not after the cut, or the line would go on with more 'n'.
    EXPECT_EQ(line, std::u16string(1022, u'n') + u": " + std::u16string(1023, u't'));
    // The name fills positions 0 to 1,021, the end being inclusive.
    EXPECT_EQ(window->log->lastLine->selectionEnd, 1021);
    Dispatch(DemoChat::TextPacket(0, longText));
    EXPECT_EQ(window->log->lastLine->text.size(), 1023u);
}

// FormatChatText also reports where the name went in the result, as inclusive positions that the
// log then colours. In "<hi> from Mira" the ten characters before the name put it at 10 to 13.
TEST_F(ChatTest, FormattingFillsPlaceholdersAndStopsAtATrailingPercent)
{
    const struct {
        const char16_t* pattern;
        const char16_t* out;
        int32_t start, end;
    } cases[] = {
        {u"%1: %2", u"Mira: hi", 0, 3},
        {u"<%2> from %1", u"<hi> from Mira", 10, 13},
        {u"%x%1", u"hiMira", 2, 5},  // '%' and any other character: the second argument
        {u"100%", u"100", -1, -1},   // a '%' ending the text ends it
        {u"%1%1", u"MiraMira", 0, 3}, // the first insertion is the name
        {u"plain", u"plain", -1, -1},
    };
    for (const auto& c : cases) {
        // Both start at 7, a value no case expects, so a call that leaves them unwritten fails the
        // checks. That matters for the rows that expect -1.
        int32_t start = 7, end = 7;
        // The message takes the first four units of the pattern. A new row needs at least three
        // characters, or this reads past its terminator.
        EXPECT_EQ(FormatChatText(c.pattern, u"Mira", u"hi", &start, &end), c.out) << std::string(c.pattern, c.pattern + 4);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    int32_t start = 0, end = 0;
    EXPECT_EQ(FormatChatText(u"%1: %2", u"", u"x", &start, &end), u": x");
    // An empty name has nothing to colour, so the position is -1 although %1 was filled in.
    EXPECT_EQ(start, -1);
}

TEST_F(ChatTest, AtMostSoManyConferencesAreKept)
{
    ChatWindowGump* window = OpenFilled();
    // The names all differ, because a known name would only be changed in place and never reach
    // the limit. The list starts with three entries, and these count towards it.
    for (int32_t i = 0; i < kMaxChatConferences + 5; ++i)
        window->AddConference(u"c" + std::u16string(1, static_cast<char16_t>(0x100 + i)), false);
    EXPECT_EQ(static_cast<int32_t>(window->Conferences().size()), kMaxChatConferences);
}

TEST_F(ChatTest, TheOpenRequestUsesTheRememberedPlaceSplitsAndMinimisedState)
{
    RememberedLayout remembered;
    remembered.x = 50;
    remembered.y = 60;
    remembered.width = 300;
    remembered.height = 250;
    remembered.panelA = 100;
    remembered.panelB = 80;
    remembered.minimised = 1;
    SetRememberedLayout(RememberedWindow::Chat, remembered);
    Dispatch(DemoChat::MessagePacket(1005, u"Tom"));
    ChatWindowGump* window = CurrentChatWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->m_minimised, 0);
    // While the window is minimised, the remembered place is kept in the restored position, which
    // it returns to when opened up.
    EXPECT_EQ(window->m_restoredX, 50);
    EXPECT_EQ(window->m_restoredY, 60);
    EXPECT_EQ(window->m_width, 300);
    // The panels are remembered as distances from the right and bottom edges: 300 - 100 = 200
    // across and 250 - 80 = 170 down.
    EXPECT_EQ(window->SplitX(), 200);
    EXPECT_EQ(window->SplitY(), 170);
    // An open request reuses an existing window and its place, so this one must go before the
    // defaults can be seen.
    delete window;

    // Without a remembered place: (0, 0), 640 x 480, the default splits.
    SetRememberedLayout(RememberedWindow::Chat, RememberedLayout{});
    Dispatch(DemoChat::MessagePacket(1005, u"Tom"));
    window = CurrentChatWindow();
    EXPECT_EQ(window->m_minimised, 0);
    EXPECT_EQ(window->m_x, 0);
    EXPECT_EQ(window->m_height, 480);
    // The default panels are 200 wide and 120 high: 640 - 200 = 440 and 480 - 120 = 360.
    EXPECT_EQ(window->SplitX(), 440);
    EXPECT_EQ(window->SplitY(), 360);
}

// --- Layout.

TEST_F(ChatTest, LayoutKeepsThePartsInsideOverSizesAndSplits)
{
    // The frame sizes are read from the art, so the expected positions below follow the data and
    // are not fixed numbers.
    int32_t h0 = 0, w1 = 0, bw = 0, bh = 0, dummy = 0;
    GetGumpSize(2700, &dummy, &h0);
    GetGumpSize(2701, &w1, &dummy);
    GetGumpSize(252, &bw, &bh);
    const struct {
        int32_t w, h, right, bottom, sx, sy;
    } cases[] = {
        {640, 480, 200, 120, 440, 360},
        {300, 200, 200, 120, 100, 90},  // the split point is kept below y = 90
        {93, 98, 200, 120, 34, 90},     // and right of x = 34
        {400, 300, 60, 8, 340, 292},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        auto* window = new ChatWindowGump(0, 0, c.w, c.h, u"Tom");
        window->rightSplit = c.right;
        window->bottomSplit = c.bottom;
        // The splits are set as plain fields, which moves nothing by itself. Layout has to run
        // before the positions are read.
        window->Layout();
        EXPECT_EQ(window->SplitX(), c.sx);
        EXPECT_EQ(window->SplitY(), c.sy);
        EXPECT_EQ(window->input->m_x, w1);
        EXPECT_EQ(window->input->m_y, c.sy + h0);
        // In a narrow window the input may have no room left. Its width then stays at 1 and does
        // not become zero or negative.
        EXPECT_EQ(window->input->m_width, std::max(c.sx - w1, 1));
        EXPECT_EQ(window->log->m_x, w1 + bw);
        EXPECT_EQ(window->log->m_y, 2 * h0 + bh);
        EXPECT_EQ(window->users->m_x, c.sx + bw + w1);
        EXPECT_EQ(window->commandButton->m_x, c.sx + w1);
        // The split grip sits with its lower right corner exactly on the split point.
        EXPECT_EQ(window->splitGrip->m_x + window->splitGrip->m_width, c.sx);
        EXPECT_EQ(window->splitGrip->m_y + window->splitGrip->m_height, c.sy);
        EXPECT_EQ(window->resizeGrip->m_x + window->resizeGrip->m_width, c.w - w1);
        EXPECT_EQ(window->closeButton->m_x + window->closeButton->m_width, c.w - w1);
        EXPECT_EQ(window->minimiseButton->m_x + window->minimiseButton->m_width, window->closeButton->m_x);
        for (Gump* part : {static_cast<Gump*>(window->users), static_cast<Gump*>(window->userBar),
                           static_cast<Gump*>(window->panels[5]), static_cast<Gump*>(window->panels[1])}) {
            // In the narrowest window the user list starts near or past the right edge and still
            // keeps a width of 1, so the bound allows for that one pixel. Downwards no such
            // exception is needed.
            EXPECT_LE(part->m_x + part->m_width, std::max(c.w, c.sx + bw + w1 + 1));
            EXPECT_LE(part->m_y + part->m_height, c.h);
        }
        delete window;
    }
}

TEST_F(ChatTest, GripsResizeWithinTheirLimitsAndTheSplitIsRemembered)
{
    auto* window = new ChatWindowGump(10, 10, 400, 300, u"Tom");
    // The third argument chooses what is sized: 0 is the window, 1 the split point. The window
    // stops at its smallest size, 93 x 98.
    window->SetSize(20, 20, 0);
    EXPECT_EQ(window->m_width, 93);
    EXPECT_EQ(window->m_height, 98);
    window->SetSize(400, 300, 0);
    // The split grip: (a, b) is the new split point.
    window->SetSize(250, 200, 1);
    // Stored as distances from the far edges: 400 - 250 = 150 and 300 - 200 = 100. The same two
    // numbers are remembered for the next window.
    EXPECT_EQ(window->rightSplit, 150);
    EXPECT_EQ(window->bottomSplit, 100);
    EXPECT_EQ(window->SplitX(), 250);
    EXPECT_EQ(window->SplitY(), 200);
    EXPECT_EQ(GetRememberedLayout(RememberedWindow::Chat).panelA, 150);
    EXPECT_EQ(GetRememberedLayout(RememberedWindow::Chat).panelB, 100);
    // The split point stays inside the window.
    window->SetSize(900, 900, 1);
    // SetSize itself lets the split reach the window's edge. The tighter limit of 60 x 8 from the
    // edge applies to dragging the grip, which the next test covers.
    EXPECT_EQ(window->SplitX(), 400);
    EXPECT_EQ(window->SplitY(), 300);
    window->SetSize(250, 200, 1);
    // An open command popup follows the split and fits the window.
    window->OnButton(1);
    ASSERT_NE(window->commandPopup, nullptr);
    window->SetSize(300, 200, 1);
    // The popup hangs at the split point, so moving the split has to move an open popup too.
    EXPECT_EQ(window->commandPopup->m_x, 300);
    window->SetSize(120, 110, 0);
    // Making the window smaller than the popup shrinks the popup as well, so it cannot stick out.
    EXPECT_LE(window->commandPopup->m_width, window->m_width);
    EXPECT_LE(window->commandPopup->m_height, window->m_height);
    delete window;
}

TEST_F(ChatTest, GripsOpenOutlinesWithinTheirLimits)
{
    auto* window = new ChatWindowGump(0, 0, 400, 300, u"Tom");
    // The split grip: from the split point (and a little), between 39 x 80 and the window less 60 x 8.
    window->splitGrip->OnLeftButtonDown(0, 0);
    auto* outline = dynamic_cast<ResizeGump*>(GetTopGumpHead());
    ASSERT_NE(outline, nullptr);
    // The outline's flag has the same meaning as the third argument of SetSize: 1 for the split, 0
    // for the window.
    EXPECT_EQ(outline->sizeFlag, 1);
    // The default split of a 400 x 300 window is (200, 180), so the outline starts at 206 x 184.
    EXPECT_EQ(outline->width, window->SplitX() + 6); // widths are even
    EXPECT_EQ(outline->height, window->SplitY() + 4);
    outline->Track(1000, 1000);
    // Nothing changes while the outline is tracked. The release applies the size, and the next
    // drag gets a new outline, so the old pointer must not be used again.
    outline->OnLeftButtonUp(0, 0);
    // The far limit is the window less 60 x 8: 400 - 60 = 340 and 300 - 8 = 292.
    EXPECT_EQ(window->SplitX(), 340);
    EXPECT_EQ(window->SplitY(), 292);
    window->splitGrip->OnLeftButtonDown(0, 0);
    outline = dynamic_cast<ResizeGump*>(GetTopGumpHead());
    ASSERT_NE(outline, nullptr);
    outline->Track(0, 0);
    outline->OnLeftButtonUp(0, 0);
    // The lower limit of 39 is rounded up to the next even width, 40.
    EXPECT_EQ(window->SplitX(), 40);
    EXPECT_EQ(window->SplitY(), 90); // 80 would lie above y = 90

    // The window grip: at least 93 x 98 (94, as widths are even).
    window->resizeGrip->OnLeftButtonDown(0, 0);
    outline = dynamic_cast<ResizeGump*>(GetTopGumpHead());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->sizeFlag, 0);
    outline->Track(1, 1);
    outline->OnLeftButtonUp(0, 0);
    EXPECT_EQ(window->m_width, 94);
    EXPECT_EQ(window->m_height, 98);
    // Shrinking the window to its minimum must not drag the split point below its own limits.
    EXPECT_GE(window->SplitX(), 34);
    EXPECT_GE(window->SplitY(), 90);
    delete window;
}

// --- Pixels of a small window.

TEST_F(ChatTest, ASmallWindowDrawsItsFrameAreasAndButtons)
{
    // The screen is 20 pixels larger than the window each way. Whatever is drawn beyond the
    // window's edge therefore shows up as a changed fill colour.
    constexpr int32_t kW = 320, kH = 220;
    auto* window = new ChatWindowGump(0, 0, 300, 200, u"Tom");
    std::vector<uint16_t> screen(kW * kH, 0x7C00);
    SetGumpTarget(screen.data(), kW, kH);
    window->Draw(ScreenRect{0, 0, kW, kH});
    // The target points into a local vector, so it is taken back as soon as the drawing is done.
    ResetGumpTarget();
    auto at = [&screen](int32_t x, int32_t y) { return screen[static_cast<size_t>(y) * kW + x]; };
    const DecodedArt across = GetDecodedGumpArt(2700), down = GetDecodedGumpArt(2701);
    const DecodedArt close = GetDecodedGumpArt(2708);
    ASSERT_NE(across.pixels, nullptr);
    // The top frame tiles 2700; the bottom too; the left border 2701.
    EXPECT_EQ(at(0, 0), across.pixels[0]);
    // One column past the first tile, the art starts again: column width + 1 shows column 1. In
    // row 1 of the art that is index width + 1.
    EXPECT_EQ(at(across.width + 1, 1), across.pixels[across.width + 1]);
    // Row 199 is the window's last, so it shows the last row of the art.
    EXPECT_EQ(at(2, 199), across.pixels[static_cast<size_t>(across.height - 1) * across.width + 2]);
    // The left border starts right below the top frame, so three rows further down is row 3 of its
    // art.
    EXPECT_EQ(at(1, across.height + 3), down.pixels[static_cast<size_t>(3) * down.width + 1]);
    // The close button's art at its place; the log's background inside; nothing outside.
    const int32_t cx = window->closeButton->m_x, cy = window->closeButton->m_y;
    EXPECT_EQ(at(cx, cy), close.pixels[0]);
    EXPECT_EQ(at(cx + 6, cy + 6), close.pixels[6 * close.width + 6]);
    EXPECT_EQ(at(window->users->m_x + window->users->m_width / 2, window->users->m_y + window->users->m_height / 2),
              GetOption(ColorOpt::ChatColorUserListBackground));
    EXPECT_EQ(at(310, 210), 0x7C00);

    // Minimised it draws only its bubble.
    window->Minimize();
    // Minimising may put the bubble elsewhere. Moving it to the corner lets the screen position
    // and the position in the art be the same numbers.
    window->m_x = window->m_y = 0;
    // The full window is still on the screen from before. Without a fresh fill its old pixels
    // would hide what the bubble leaves undrawn.
    std::fill(screen.begin(), screen.end(), 0x7C00);
    SetGumpTarget(screen.data(), kW, kH);
    window->Draw(ScreenRect{0, 0, kW, kH});
    ResetGumpTarget();
    const DecodedArt bubble = GetDecodedGumpArt(2642);
    EXPECT_EQ(at(30, 10), bubble.pixels[10 * bubble.width + 30]);
    EXPECT_EQ(at(100, 100), 0x7C00);
    EXPECT_TRUE(window->HitTest(30, 10));
    // This point lay inside the open window. Minimised, the window must let clicks there through
    // to what lies below.
    EXPECT_FALSE(window->HitTest(100, 100));
    delete window;
}

} // namespace
