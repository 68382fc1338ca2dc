// Typed lines: characters into the speech line, Enter, and what leaves for the server.
#include "core/CharacterData.h"
#include "core/Language.h"
#include "core/Session.h"
#include "core/SpeechKeywords.h"
#include "fixtures/FontWriters.h"
#include "fixtures/SentPackets.h"
#include "graphics/AsciiFonts.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/Journal.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/SpeechLine.h"
#include "ui/SpeechQueue.h"
#include "world/WorldLists.h"
#include "UiFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// These tests share process-wide state: SpeechCounter, the speech queue, the prompt flags, the
// keyword table, the packet sink and the event modifiers. SetUp or TearDown puts each back, so a
// test may change them freely without altering the next one.
class SpeechLineTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(4, 8, 0, 0x7FFF));
        // Both font buffers are members rather than locals, so the bytes handed to the loaders
        // stay valid through the whole test and through TearDown.
        m_fontBytes = fixtures::MakeFontsMul(fonts);
        ASSERT_EQ(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(m_fontBytes.data()), m_fontBytes.size()),
                  10);
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        // The range 0x21 to 0x17F takes in the accented e (0xE9) and U+0141 that the tests below
        // type, besides printable ASCII.
        for (char16_t c = 0x21; c < 0x180; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8);
        m_unifont = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        ResetSpeechStyle();
        // A spent allowance would send typed lines to the queue instead of the sink, so every test
        // starts with the counter at 0.
        SpeechCounter = 0;
        ClearSpeechQueue();
        // With no keywords loaded, speech keeps the plain form, whose text starts at byte 12. A
        // matching keyword would put a block of ids there and SpokenText would read the wrong
        // bytes.
        LoadSpeechKeywordsFromBytes({});
        PromptPending = PromptIsUnicode = 0;
        SetSpeechLine(new SpeechLine);
        SetSentPacketSink(&m_sentRecorder);
    }
    void TearDown() override
    {
        // The sink points at a member of this fixture, so it is taken away before the fixture is
        // destroyed.
        SetSentPacketSink(nullptr);
        SetSpeechLine(nullptr);
        // Only some tests switch this option on or hold a modifier key; both are undone here so
        // that a failed assertion, which leaves the test early, can't leak them.
        SetBoolOption(u"UnicodeSpeech$", false);
        platform::SetCurrentEventModifiers(0);
        PromptPending = PromptIsUnicode = 0;
        ClearSpeechQueue();
        SpeechCounter = 0;
        UnloadUnicodeFonts();
        FreeAsciiFonts();
        UiTest::TearDown();
    }
    static SpeechLine& Line() { return *GetSpeechLine(); }
    static void Type(std::u16string_view text)
    {
        for (char16_t c : text)
            Line().OnChar(c);
    }
    // The UTF-16 text of a sent 0xAD (plain form), without its 0 unit.
    static std::u16string SpokenText(const std::vector<uint8_t>& p)
    {
        std::u16string text;
        // The text follows 12 header bytes: id (1), length (2), type (1), hue (2), two more bytes,
        // and language (4). Each unit is big-endian, so bytes 0x01 0x41 give U+0141. Testing i + 1
        // keeps a lone last byte from being read as half a unit.
        for (size_t i = 12; i + 1 < p.size(); i += 2) {
            char16_t unit = static_cast<char16_t>(p[i] << 8 | p[i + 1]);
            if (unit == 0)
                break;
            text.push_back(unit);
        }
        return text;
    }

    std::string m_fontBytes, m_unifont;
    // Declared before the recorder that refers to it, so it is constructed first and destroyed
    // last.
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

TEST_F(SpeechLineTest, ModesPrefixTheLabelAndSetTheSpeechType)
{
    struct Case {
        std::u16string typed;
        int32_t mode;
        std::u16string label;
        uint8_t type;
        std::u16string spoken;
    };
    // The first characters pick the mode, and the same number travels as the type byte. For ";
    // psst" the semicolon and space are dropped, the mode becomes 8 and the label reads "Whisper:
    // psst_". The backslash and the bar work without a space after them. Emote text gains its
    // stars only in the packet, not in the label.
    const Case cases[] = {
        {u"hello", 0, u"hello_", 0, u"hello"},
        {u"' hi", 0, u"hi_", 0, u"hi"},
        {u": waves", 2, u"Emote: waves_", 2, u"*waves*"},
        {u"; psst", 8, u"Whisper: psst_", 8, u"psst"},
        {u"! help", 9, u"Yell: help_", 9, u"help"},
        {u"\\guild", 13, u"Guild: guild_", 13, u"guild"},
        {u"|allies", 14, u"Alliance: allies_", 14, u"allies"},
        // A prefix character that is not followed by a space stays text.
        {u":)", 0, u":)_", 0, u":)"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the line just typed is at index 0.
        sent.clear();
        Type(c.typed);
        EXPECT_EQ(Line().Mode(), c.mode);
        EXPECT_EQ(Line().LabelText(), c.label);
        Line().OnChar(u'\r');
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][0], ToByte(PacketId::UnicodeSpeechRequest));
        EXPECT_EQ(sent[0][3], c.type);
        EXPECT_EQ(SpokenText(sent[0]), c.spoken);
        // Enter must also drop the mode; otherwise the next case would start as a whisper or a
        // yell. An empty line shows only the caret.
        EXPECT_EQ(Line().Mode(), 0);
        EXPECT_EQ(Line().LabelText(), u"_");
        // Each sent line adds its length to the counter. Without this reset the cases would add up
        // until a later line was held back and the size check failed.
        SpeechCounter = 0;
    }
}

TEST_F(SpeechLineTest, TheCaretFollowsTheKeyboardFocusAtOnce)
{
    SetInWorld(true);
    Type(u"hi");
    EXPECT_EQ(Line().LabelText(), u"hi_");
    // The window is made with new and deleted by the test itself further down, while it still
    // holds the focus.
    auto* window = new uitest::TestGump(10, 10, 50, 20, 0x1111);
    AttachGump(window, nullptr);
    SetFocusGump(window);
    // The trailing underscore is the caret. It goes as soon as another gump has the keyboard and
    // needs no key or redraw in between.
    EXPECT_EQ(Line().LabelText(), u"hi");
    ReleaseFocus();
    EXPECT_EQ(Line().LabelText(), u"hi_");
    // Deleting the focused window gives the caret back too.
    SetFocusGump(window);
    delete window;
    // The delete has to clear the focus pointer as well, or it would still refer to the destroyed
    // window.
    EXPECT_EQ(GetKeyboardFocusGump(), nullptr);
    EXPECT_EQ(Line().LabelText(), u"hi_");
}

// The party line's commands against the party table: what is sent (the 0xBF sub-command 6 body
// after the kind) or the system line shown instead.
TEST_F(SpeechLineTest, PartyCommandsSendOrExplainByThePartyState)
{
    // In the member cases the leader takes entry 0 and the player entry 1, so /t1 addresses the
    // leader and /t2 the player.
    constexpr uint32_t kPlayer = 0x100, kLeader = 0x300;
    // The world model has to be running before the player object is created, and it is shut down
    // at the end of the test.
    WorldModelStartup();
    CreatePlayerObject(kPlayer);
    struct Case {
        const char* what;
        bool member;
        bool invited;
        std::u16string typed;
        std::vector<uint8_t> sentKinds; // party kinds of the 0xBF packets sent, in order
        const char* line;               // the last journal line, or null
    };
    // The number after /t counts from 1, so /t3 looks at members[2], which is free, and sends
    // nothing. "/t2 hi" shows two spaces in "Note to self:  hi" because the space after the digit
    // stays in the text. /quit sends kind 2 even outside a party, while /rem there only explains
    // itself.
    const Case cases[] = {
        {"add asks for a target", false, false, u"/add", {1}, nullptr},
        {"rem outside a party", false, false, u"/rem", {}, "You are not in a party."},
        {"rem in a party", true, false, u"/rem", {2}, nullptr},
        {"quit removes the player", false, false, u"/quit", {2}, nullptr},
        {"accept sends the loot permission too", false, true, u"/accept", {8, 6}, nullptr},
        {"accept without an invitation", false, false, u"/accept", {}, "No one has invited you to be in a party."},
        {"accept as a member", true, false, u"/accept", {}, "You have already joined the party."},
        {"decline", false, true, u"/decline", {9}, nullptr},
        {"decline as a member", true, false, u"/decline",
         {}, "Too late to decline, you are already in the party. Try /quit."},
        {"chat as a member", true, false, u"/hello all", {4}, nullptr},
        {"chat outside a party", false, false, u"/hello all", {}, "Note to self: hello all"},
        {"tell member 1", true, false, u"/t1 hi", {3}, nullptr},
        {"tell a free entry", true, false, u"/t3 hi", {}, nullptr},
        {"tell the player itself", true, false, u"/t2 hi", {}, "Note to self:  hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartyMemberTable& party = GetPartyMemberTable();
        // The table is global; emptying it keeps members and invitations of one case out of the
        // next.
        party.Clear();
        if (c.member) {
            party.members[0].serial = kLeader;
            std::strcpy(party.members[0].name, "Mira");
            party.members[1].serial = kPlayer;
        }
        party.invitationPending = c.invited ? 1 : 0;
        // Set in every case, invited or not. "accept without an invitation" therefore shows that
        // the pending flag decides, not a leftover serial.
        party.inviterSerial = kLeader;
        sent.clear();
        // Taken before typing, so the check below proves that this case added a line and didn't
        // just find an equal one left by an earlier case.
        const size_t journal = GetJournal().size();
        Type(c.typed);
        Line().OnChar(u'\r');
        ASSERT_EQ(sent.size(), c.sentKinds.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            ASSERT_GE(sent[i].size(), 6u);
            EXPECT_EQ(sent[i][0], ToByte(PacketId::GeneralInfo));
            // Bytes 3 and 4 hold the sub-command, high byte first, and byte 5 holds the party
            // kind.
            EXPECT_EQ(sent[i][4], 6);
            EXPECT_EQ(sent[i][5], c.sentKinds[i]);
        }
        // A null line means the journal is not checked for that case; only the packets are.
        if (c.line != nullptr) {
            ASSERT_GT(GetJournal().size(), journal);
            EXPECT_EQ(GetJournal().back().text, c.line);
        }
        // This holds for every case: the flag was either never set, or /accept or /decline has
        // used it up.
        EXPECT_EQ(party.invitationPending, 0);
    }
    // The private line names the member and keeps the space after the number.
    Type(u"/t1 meet");
    // Relies on the last table case having left Mira in entry 0. Nothing has been entered yet; the
    // label changes while the line is still being typed.
    EXPECT_EQ(Line().LabelText(), u"Tell [Mira]:  meet_");
    // An accepted invitation answers the inviter, then tells the loot permission.
    GetPartyMemberTable().Clear();
    GetPartyMemberTable().invitationPending = 1;
    GetPartyMemberTable().inviterSerial = kLeader;
    // Enter empties the line, which still holds "/t1 meet", so that "/accept" starts at its
    // beginning. Clearing sent afterwards discards whatever this Enter sent, and the invitation
    // set above must survive it.
    Line().OnChar(u'\r');
    sent.clear();
    Type(u"/accept");
    Line().OnChar(u'\r');
    ASSERT_EQ(sent.size(), 2u);
    // The length stays in host order until the send queue turns it.
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xBF, 10, 0, 0, 6, 8, 0, 0, 3, 0}));
    // Seven bytes in all: id, length 7 in host order, sub-command 6, kind 6 and the permission 1.
    // The packet before it carries the inviter 0x300 as 0, 0, 3, 0, high byte first.
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0xBF, 7, 0, 0, 6, 6, 1}));
    GetPartyMemberTable().Clear();
    WorldModelShutdown();
}

TEST_F(SpeechLineTest, EnterAnswersAPendingPrompt)
{
    // An 8-bit prompt loses characters of 128 and above.
    PromptPending = 1;
    // Four different bytes in each number make a wrong byte order or a swap of the two fields
    // visible.
    PromptSerial = 0x01020304;
    PromptId = 0x0A0B0C0D;
    Type(u"no\u00e9!");
    Line().OnChar(u'\r');
    ASSERT_EQ(sent.size(), 1u);
    // After id and length come the serial, the prompt id, a four-byte 1 and the text. The accented
    // e is 0xE9, or 233, so it is dropped and "no!" remains, closed by a 0.
    std::vector<uint8_t> expected = {0x9A, 0, 0, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 1, 'n', 'o', '!', 0};
    // The comparison starts at byte 3, leaving out the id and the length.
    EXPECT_EQ(std::vector<uint8_t>(sent[0].begin() + 3, sent[0].end()),
              std::vector<uint8_t>(expected.begin() + 3, expected.end()));
    EXPECT_EQ(PromptPending, 0);
    EXPECT_TRUE(Line().Text().empty());

    // A Unicode prompt keeps them, little-endian after the language.
    sent.clear();
    PromptPending = 1;
    // This flag picks the other packet. PromptSerial and PromptId keep their values from the first
    // half, which is why the same id bytes are expected below.
    PromptIsUnicode = 1;
    Type(u"\u00e9a");
    Line().OnChar(u'\r');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], ToByte(PacketId::UnicodePrompt));
    std::string language = GetLanguageCode();
    // The language takes a fixed field of four bytes, so a shorter code is filled up with zeros.
    language.resize(4, '\0');
    std::vector<uint8_t> tail = {0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 1};
    tail.insert(tail.end(), language.begin(), language.end());
    tail.insert(tail.end(), {0xE9, 0, 'a', 0});
    // Skips id (1), length (2) and serial (4), so the comparison begins at the prompt id.
    std::vector<uint8_t> got(sent[0].begin() + 7, sent[0].end());
    // The text may carry a terminating unit; compare what the fields hold.
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + static_cast<long>(tail.size())), tail);
    EXPECT_EQ(PromptIsUnicode, 0);
    EXPECT_EQ(PromptPending, 0);
}

TEST_F(SpeechLineTest, CtrlQRecallsTheLastLineAndSwallowsItsCharacter)
{
    Type(u"; secret");
    Line().OnChar(u'\r');
    ASSERT_EQ(sent.size(), 1u);
    // The modifier state is global and is held only around the key press, so the characters that
    // follow are typed without Ctrl.
    platform::SetCurrentEventModifiers(platform::kModifierControl);
    EXPECT_EQ(Line().OnKeyDown('Q', 0), 1);
    platform::SetCurrentEventModifiers(0);
    // Ctrl+Q also arrives as the control character 0x11, after the key press. It must not be added
    // to the recalled text.
    Line().OnChar(0x11);
    // The recalled text comes without "; " because the mode is remembered separately. Sending it
    // again therefore gives the same bytes as the first time.
    EXPECT_EQ(Line().Text(), u"secret");
    EXPECT_EQ(Line().Mode(), 8);
    EXPECT_EQ(Line().LabelText(), u"Whisper: secret_");
    SpeechCounter = 0;
    Line().OnChar(u'\r');
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], sent[0]);
}

TEST_F(SpeechLineTest, WalkKeysAreTakenOnAnEmptyLineOnly)
{
    // On an empty line a walk key is the line's (it walks) and types nothing; other keys go on
    // to the window procedure; while typing, every key stays with the line.
    EXPECT_EQ(Line().OnKeyDown(platform::vk::Up, 0), 1);
    EXPECT_EQ(Line().OnKeyDown('A', 0), 0);
    EXPECT_TRUE(Line().Text().empty());
    Type(u"ab");
    EXPECT_EQ(Line().OnKeyDown(platform::vk::Left, 0), 1);
    // The return value only says who keeps the key. Text comes in through OnChar alone, so the
    // line still reads "ab".
    EXPECT_EQ(Line().OnKeyDown('A', 0), 1);
    EXPECT_EQ(Line().Text(), u"ab");
    EXPECT_TRUE(sent.empty());
}

TEST_F(SpeechLineTest, UnicodeLineSendsCharactersAboveLatin1AndRespectsTheAllowance)
{
    SetBoolOption(u"UnicodeSpeech$", true);
    Type(u"\u0141a");
    Line().OnChar(u'\r');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SpokenText(sent[0]), u"\u0141a");
    // Spent allowance: the next line waits in the queue until the counter drains.
    SpeechCounter = 1000;
    Type(u"later");
    Line().OnChar(u'\r');
    // Still one packet: the second line went into the queue instead of to the sink.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(QueuedSpeechCount(), 1);
    // Resetting the counter by hand stands in for waiting until it drains; the flush then lets the
    // line go.
    SpeechCounter = 0;
    FlushSpeechQueue();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(SpokenText(sent[1]), u"later");
}

} // namespace
