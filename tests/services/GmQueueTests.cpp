// The game master's help queue: the count texts, calls (pages, hostile counts, markup in the
// text), the call window from the demo shard and the menu's commands as the bytes sent.
#include "fixtures/DemoShardTest.h"
#include "fixtures/SentPackets.h"

#include "core/Memory.h"
#include "html/Html.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "services/GmQueue.h"
#include "ui/CommandMenu.h"
#include "ui/Controls.h"
#include "ui/SpeechQueue.h"
#include "ui/WindowServices.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Stands in for the screen's text output and keeps each line in order, so a test can compare the
// wording. The two numbers passed with the text are ignored.
class RecordingText final : public TextOutput {
public:
    void SystemText(int32_t, int32_t, const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// Appends a value high byte first: 0x300 goes out as 0, 0, 3, 0.
void U32(Bytes& p, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        p.push_back(static_cast<uint8_t>(v >> s));
}
// The count byte is passed apart from the text and no terminator follows. It is signed, so a text
// over 127 bytes would send a negative count.
void Counted(Bytes& p, const std::string& text, int8_t count)
{
    p.push_back(static_cast<uint8_t>(count));
    p.insert(p.end(), text.begin(), text.end());
}

// One call with defaults that make a valid packet of 111 bytes; a test changes just the fields it
// is about. The age 3661 is 3600 + 60 + 1, so hours, minutes and seconds each show as 1.
struct CallSpec {
    int32_t id = 1042;
    uint32_t customer = 0x300;
    std::string idText = "P-7";
    uint8_t showWindow = 1;
    std::string name = "Mira";
    std::string shard = "Velmora Test";
    uint32_t age = 3661;
    int32_t z = -5;
    uint32_t type = 0;
    std::u16string text = u"help <B>me</B>";
};

// Lays the fields out in wire order. Tests patch and cut the result at fixed offsets, so adding or
// moving a field here means recomputing those.
Bytes CallPacket(const CallSpec& c)
{
    Bytes p{0xC3, 0, 0, 0, 0, 0, 0};
    U32(p, static_cast<uint32_t>(c.id));
    U32(p, 2);
    U32(p, 7);
    U32(p, c.customer);
    // Only id -16 carries this block. It starts at byte 23, after the 7 byte header and four
    // 32-bit values, and pushes the customer's name further back.
    if (c.id == -16) {
        Counted(p, c.idText, static_cast<int8_t>(c.idText.size()));
        p.push_back(c.showWindow);
        Counted(p, "Stuck", 5);
    }
    Counted(p, c.name, static_cast<int8_t>(c.name.size()));
    p.insert(p.end(), {0, 0});
    Counted(p, c.shard, static_cast<int8_t>(c.shard.size()));
    U32(p, c.age);
    p.insert(p.end(), {0, 0});
    // The negative z goes out as two's complement, so -5 becomes FF FF FF FB.
    for (uint32_t v : {100u, 200u, static_cast<uint32_t>(c.z), 1u, 2u, 0u, c.type})
        U32(p, v);
    p.push_back(1);
    p.insert(p.end(), {'e', 'n', 'u'});
    p.push_back(0);
    // The text count is in characters, not bytes, and its high byte is fixed at 0 above, so a test
    // text must stay under 256 characters.
    p.push_back(static_cast<uint8_t>(c.text.size()));
    for (char16_t ch : c.text) {
        // The text is low byte first, unlike the numbers before it.
        p.push_back(static_cast<uint8_t>(ch));
        p.push_back(static_cast<uint8_t>(ch >> 8));
    }
    // The length can be filled in only now that all the variable texts are in place.
    p[1] = static_cast<uint8_t>(p.size() >> 8);
    p[2] = static_cast<uint8_t>(p.size());
    return p;
}

// Keeps one byte per character, which is enough for the ASCII texts compared here.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class GmQueueTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        // A recorder is a local of its test, so after a failed ASSERT the sink could still point
        // at one that is gone. It is cleared before anything else is torn down.
        SetSentPacketSink(nullptr);
        if (HtmlGump* window = GetCallWindow())
            delete window;
        DemoShardTest::TearDown();
    }
};

TEST_F(GmQueueTest, CountsAndCallTexts)
{
    RecordingText text;
    SetTextOutput(&text);
    for (uint32_t count : {0u, 1u, 7u})
        ShowGlobalQueueCount(Bytes{0xCB, 0, 0, 0, 0, 0, static_cast<uint8_t>(count)});
    // An id of -1 (four FF bytes) means that no call is waiting, and the packet ends right after
    // it.
    ShowQueuedCall(Bytes{0xC3, 0, 11, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(text.lines, (std::vector<std::string>{
                              "There are currently 0 calls in the global queue that you can answer.",
                              "There is currently 1 call in the global queue that you can answer.",
                              "There are currently 7 calls in the global queue that you can answer.",
                              "There is nothing in the queue available to you at this time.",
                          }));

    // The player's markup stays text; times and negative z read right.
    SetShardName("Velmora Test");
    // The shard name set above equals the one in the default call, so the call opens its window
    // instead of being reported as from elsewhere.
    ShowQueuedCall(CallPacket(CallSpec{}));
    HtmlGump* window = GetCallWindow();
    ASSERT_NE(window, nullptr);
    std::u16string html = FormatQueuedCall(CurrentQueuedCall());
    EXPECT_NE(Narrow(html).find("Customer: Mira 7 (2) <BR>"), std::string::npos) << Narrow(html);
    EXPECT_NE(Narrow(html).find("(100,200,-5)"), std::string::npos);
    EXPECT_NE(Narrow(html).find("Call Time: 1h 1m 1s<BR>"), std::string::npos);
    EXPECT_NE(Narrow(html).find("[enu] help \\<B>me\\</B>"), std::string::npos);
    EXPECT_NE(Narrow(html).find("Type: STUCK<BR>"), std::string::npos);
    std::u16string shown;
    // The runs are joined first, so the search doesn't depend on where the text was split.
    for (const HtmlRun& run : window->document->runs)
        shown += run.text;
    EXPECT_NE(Narrow(shown).find("\\<B>me"), std::string::npos);
    for (const HtmlRun& run : window->document->runs)
        EXPECT_EQ(run.style & 0x10, 0) << "no bold from the caller's text";

    QueuedCall times;
    // The larger unit starts only above its limit: 60 seconds stay "60s" and 61 become "1m 1s";
    // likewise 3600 is still "60m 0s".
    for (auto [age, shown] : std::vector<std::pair<uint32_t, std::string>>{{3600, "60m 0s"}, {60, "60s"}, {61, "1m 1s"}}) {
        times.ageSeconds = age;
        EXPECT_NE(Narrow(FormatQueuedCall(times)).find("Call Time: " + shown + "<BR>"), std::string::npos) << age;
    }

    // A page without its window only tells its text; a call from another shard is reported.
    CallSpec page;
    page.id = -16;
    page.showWindow = 0;
    page.text = u"page text";
    ShowQueuedCall(CallPacket(page));
    EXPECT_EQ(text.lines.back(), "page text");
    CallSpec elsewhere;
    elsewhere.shard = "Other";
    Bytes other = CallPacket(elsewhere);
    // Counted from the end: 28 bytes of text, 2 of its count, 3 letters of language and then this
    // flag, 34 bytes back.
    other[other.size() - 2 * elsewhere.text.size() - 6] = 0; // not connected
    ShowQueuedCall(other);
    EXPECT_EQ(text.lines.back(), "You are not connected to Other!");
    SetTextOutput(nullptr);
}

TEST_F(GmQueueTest, HostileCallsAreBoundedOrDropped)
{
    SetShardName("Velmora Test");
    Bytes whole = CallPacket(CallSpec{});
    // The cuts fall inside the second number, just before the shard name and among the
    // coordinates. The length field still says 111 each time, so the reader has to go by the bytes
    // it really has.
    for (size_t cut : {size_t{12}, size_t{30}, whole.size() - 40})
        ShowQueuedCall(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(GetCallWindow(), nullptr);

    CallSpec longNames;
    longNames.name = std::string(100, 'n');
    longNames.shard = std::string(100, 's');
    ShowQueuedCall(CallPacket(longNames));
    // Of the 100 characters sent, 31 and 63 are kept. The call itself is still accepted.
    EXPECT_EQ(CurrentQueuedCall().customerName.size(), 31u);
    EXPECT_EQ(CurrentQueuedCall().shardName.size(), 63u);

    // A count beyond the packet takes only what is there.
    CallSpec page;
    page.id = -16;
    page.idText = "ABC";
    Bytes lying = CallPacket(page);
    // Only 98 bytes follow the count, so 120 would run past the end of the packet.
    lying[23] = 120; // the id text claims 120 bytes
    ShowQueuedCall(lying);
    EXPECT_LE(CurrentQueuedCall().idText.size(), 28u);
}

TEST_F(GmQueueTest, MenuCommandsReachTheShard)
{
    EnterDemoWorld();
    SendUnicodeSpeechPacket(u"demo call", 0);
    ASSERT_TRUE(RunUntil([] { return GetCallWindow() != nullptr; }));
    HtmlGump* window = GetCallWindow();
    window->OnRightButtonDown(10, 10);
    ASSERT_NE(GetOpenCommandMenu(), nullptr);
    ASSERT_TRUE(ChooseCommandMenuItem(20));
    EXPECT_EQ(GetOpenCommandMenu(), nullptr);
    std::string expected = "=go #" + std::to_string(m_server.World().mobiles[2].serial);
    std::string wide; // speech travels as big-endian UTF-16
    // The braces make a two character string of a zero and the letter; with parentheses this would
    // call the count and fill constructor.
    for (char c : expected)
        wide += std::string{'\0', c};
    expected = wide;
    // Looks through everything the game side has received, since other packets may arrive around
    // the speech.
    auto saidGo = [&] {
        for (const auto& p : m_server.Received(peer::Side::Game)) {
            std::string bytes(p.bytes.begin(), p.bytes.end());
            if (bytes.find(expected) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(RunUntil(saidGo)) << expected;

    // A resolution: stop following, "vislist 0", the code; the window closes.
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    // Uses the call window still open from the first half of the test.
    RunGmCallCommand(23);
    SetSentPacketSink(nullptr);
    EXPECT_EQ(GetCallWindow(), nullptr);
    std::vector<Bytes> commands;
    // Other packets may be sent along with the two commands, so only text commands are compared.
    for (const Bytes& p : sent)
        if (p[0] == ToByte(PacketId::TextCommand))
            commands.push_back(p);
    ASSERT_EQ(commands.size(), 2u);
    // After the id and the length field.
    EXPECT_EQ(Bytes(commands[0].begin() + 3, commands[0].end()), (Bytes{107, 'v', 'i', 's', 'l', 'i', 's', 't', ' ', '0', 0}));
    EXPECT_EQ(Bytes(commands[1].begin() + 3, commands[1].end()), (Bytes{219, '2', '2', 0}));
}

TEST_F(GmQueueTest, EscalationSendsTheTypedNote)
{
    SetShardName("Velmora Test");
    ShowQueuedCall(CallPacket(CallSpec{}));
    ASSERT_NE(GetCallWindow(), nullptr);
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    RunGmCallCommand(45);
    HtmlGump* note = GetEscalationNote();
    ASSERT_NE(note, nullptr);
    EXPECT_NE(GetCallWindow(), nullptr) << "the call stays open while the note is written";
    // The note is typed key by key, with markup in it to show that it reaches the wire unchanged.
    for (char16_t c : std::u16string(u"<b>stuck"))
        note->OnKeyDown(c);
    // Its OK button, the left one of the two along the bottom.
    ButtonGump* ok = nullptr;
    for (Gump* g = note->m_parent->m_firstChild; g != nullptr; g = g->m_next)
        if (auto* button = GumpCast<ButtonGump>(g); button != nullptr && (ok == nullptr || button->m_x < ok->m_x))
            ok = button;
    ASSERT_NE(ok, nullptr);
    // The press and the release are both sent, as in a real click. The recorder stays in place
    // until after them because OK is what sends the note.
    ok->OnLeftButtonDown(0, 0);
    ok->OnLeftButtonUp(0, 0);
    SetSentPacketSink(nullptr);
    EXPECT_EQ(GetCallWindow(), nullptr);
    EXPECT_EQ(GetEscalationNote(), nullptr);
    ASSERT_FALSE(sent.empty());
    const Bytes& last = sent.back();
    // The code's text ends in a zero, then comes the note's size in bytes, high byte first: 8
    // characters make 16. The note follows low byte first, without a terminator.
    Bytes expected{239, '1', '4', 0, 0, 16};
    for (char c : std::string("<b>stuck"))
        expected.insert(expected.end(), {static_cast<uint8_t>(c), 0});
    EXPECT_EQ(Bytes(last.begin() + 3, last.end()), expected);
}

TEST(GmQueueCommandTest, QueueCommandBytes)
{
    // The id ends in a zero, while the other three texts have a 16-bit byte count. "CLOSE" counts
    // 5 without a terminator; "22" counts 6, two characters and a wide zero.
    Packet p = BuildGmQueueCommand("P-7", "CLOSE", u"22", u"No");
    Bytes expected{0x12, 0, 0, 0xF7, 'P', '-', '7', 0, 0, 5, 'C', 'L', 'O', 'S', 'E',
                   0, 6, '2', 0, '2', 0, 0, 0, 0, 6, 'N', 0, 'o', 0, 0, 0};
    expected[2] = static_cast<uint8_t>(expected.size());
    EXPECT_EQ(p.WireBytes(), expected);
}

} // namespace
