// The server's text prompts against the demo shard: 0x9A or 0xC2 arrives, the player types a
// line on the speech line (or presses Escape), and the answer leaves on the wire instead of speech.
#include "fixtures/DemoShardTest.h"

#include "core/Language.h"
#include "gumps/interaction/Journal.h"
#include "net/Packet.h"
#include "net/PacketIds.h"
#include "ui/GumpManager.h"
#include "ui/SpeechLine.h"

#include <string>

namespace {

constexpr uint32_t kSerial = 0x40001234;
constexpr uint32_t kPromptId = 0x00C0FFEE;

class PromptLoopbackTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        PromptPending = PromptIsUnicode = 0;
        DemoShardTest::TearDown();
    }

    void EnterWorld()
    {
        // Entering the world as the login does it, so that the speech line takes what is typed.
        SetPacketHandler(PacketId::LoginComplete, [](std::span<const uint8_t> packet) {
            RecordPacket(packet);
            HandleLoginComplete(packet);
        });
        EnterDemoWorld();
        SetFocusGump(nullptr); // the world has the keyboard, as after a click on it
    }

    void Type(const std::u16string& text)
    {
        for (char16_t c : text)
            m_client.Backend().PostMessage({platform::MessageType::Char, c, 0, 0, 0});
    }

    // The shard asks; the text it asks with is never shown.
    void Ask(PacketId id)
    {
        PacketWriter w(id);
        w.U32(kSerial).U32(kPromptId).U32(0);
        if (id == PacketId::UnicodePrompt)
            w.FixedText("ENU", 4).Utf16BigEndian(u"Name?");
        else
            w.ZText("Name?");
        m_server.Send(peer::Side::Game, w.Finish().WireBytes());
        ASSERT_TRUE(RunUntil([] { return PromptPending != 0; }));
    }

    std::vector<uint8_t> AwaitReply(PacketId id)
    {
        EXPECT_TRUE(RunUntil([&] { return !GameReceived(id).empty(); }));
        const auto replies = GameReceived(id);
        return replies.empty() ? std::vector<uint8_t>{} : replies.back();
    }

    static std::vector<uint8_t> Head(uint8_t id, size_t length, uint32_t type)
    {
        std::vector<uint8_t> b{id, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        for (uint32_t v : {kSerial, kPromptId, type})
            for (int shift = 24; shift >= 0; shift -= 8)
                b.push_back(static_cast<uint8_t>(v >> shift));
        return b;
    }
};

TEST_F(PromptLoopbackTest, ALineTypedAnswersATextPromptWithItsSerialIdAndText)
{
    EnterWorld();
    Ask(PacketId::TextPrompt);
    EXPECT_EQ(PromptIsUnicode, 0);
    Type(u"Rex\r");
    std::vector<uint8_t> expected = Head(0x9A, 19, 1);
    expected.insert(expected.end(), {'R', 'e', 'x', 0});
    EXPECT_EQ(AwaitReply(PacketId::TextPrompt), expected);
    EXPECT_EQ(PromptPending, 0);
    // The line answered the prompt and was not said.
    EXPECT_TRUE(GameReceived(PacketId::UnicodeSpeechRequest).empty());
    EXPECT_EQ(m_server.CountReceived(peer::Side::Game, 0x03), 0);
}

TEST_F(PromptLoopbackTest, ALineTypedAnswersAUnicodePromptInUnicode)
{
    EnterWorld();
    Ask(PacketId::UnicodePrompt);
    EXPECT_EQ(PromptIsUnicode, 1);
    Type(u"R\u00e9x\r");
    const std::vector<uint8_t> reply = AwaitReply(PacketId::UnicodePrompt);
    std::vector<uint8_t> expected = Head(0xC2, 25, 1);
    const std::string language = GetLanguageCode() != nullptr ? GetLanguageCode() : "";
    for (size_t i = 0; i < 4; ++i)
        expected.push_back(i < language.size() ? static_cast<uint8_t>(language[i]) : 0);
    expected.insert(expected.end(), {'R', 0, 0xE9, 0, 'x', 0}); // low byte first, no terminator
    EXPECT_EQ(reply, expected);
    EXPECT_EQ(PromptPending, 0);
    EXPECT_EQ(PromptIsUnicode, 0);
    EXPECT_TRUE(GameReceived(PacketId::UnicodeSpeechRequest).empty());
}

TEST_F(PromptLoopbackTest, EscapeCancelsThePromptWithAnEmptyAnswer)
{
    EnterWorld();
    Ask(PacketId::UnicodePrompt);
    Type(u"\x1b");
    std::vector<uint8_t> expected = Head(0xC2, 19, 0);
    const std::string language = GetLanguageCode() != nullptr ? GetLanguageCode() : "";
    for (size_t i = 0; i < 4; ++i)
        expected.push_back(i < language.size() ? static_cast<uint8_t>(language[i]) : 0);
    EXPECT_EQ(AwaitReply(PacketId::UnicodePrompt), expected);
    EXPECT_EQ(PromptPending, 0);

    // The next line is speech again.
    Type(u"hello\r");
    EXPECT_TRUE(RunUntil([this] { return !GameReceived(PacketId::UnicodeSpeechRequest).empty(); }));
    EXPECT_EQ(GameReceived(PacketId::UnicodePrompt).size(), 1u);
}

TEST_F(PromptLoopbackTest, TheDemoShardAsksForANameAndTellsBackTheAnswer)
{
    EnterWorld();
    Type(u"rename\r");
    ASSERT_TRUE(RunUntil([] { return PromptPending != 0; }));
    Type(u"Aldric\r");
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::TextPrompt).empty(); }));
    ASSERT_TRUE(RunUntil([] {
        const auto& journal = GetJournal();
        return !journal.empty() && (journal.back().text.find("You are now known as Aldric.") != std::string::npos ||
                                    journal.back().wide.find(u"You are now known as Aldric.") != std::u16string::npos);
    }));
}

} // namespace
