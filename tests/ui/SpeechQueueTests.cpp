/*
 * Checks how spoken text becomes packet bytes and when those bytes may leave. Matching, packet
 * building and throttling are called directly, without a speech line or fonts, and a recorder
 * collects what is sent. A line that leaves adds its cost to SpeechCounter; while the counter is
 * too high, further lines wait in one queue and go out in order on a flush. A keyword match
 * changes the packet from two-byte text to one-byte text behind a block of packed ids. Counter,
 * queue, keywords and style are global, so the fixture resets them around each test.
 */
#include "core/CharacterData.h"
#include "core/SpeechKeywords.h"
#include "fixtures/SentPackets.h"
#include "net/GameConnection.h"
#include "platform/Platform.h"
#include "ui/SpeechLine.h"
#include "ui/SpeechQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class SpeechQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetSpeechStyle();
        // The two hues differ in both bytes, so a packet shows which hue was taken and in what
        // byte order.
        GetSpeechStyle().currentSpeechHue = 0x0102;
        GetSpeechStyle().currentEmoteHue = 0x0203;
        SpeechCounter = 0;
        ClearSpeechQueue();
        LoadSpeechKeywordsFromBytes({});
        SetSentPacketSink(&m_sentRecorder);
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        ClearSpeechQueue();
        // Keywords() fills a global table, so it is emptied again for later tests.
        LoadSpeechKeywordsFromBytes({});
        SpeechCounter = 0;
    }
    // Builds the table's binary form: a two-byte id and a two-byte length, both high byte first,
    // then the text. {5, "hi"} becomes 00 05 00 02 'h' 'i'. The high length byte is fixed at 0, so
    // a word may have at most 255 characters.
    static void Keywords(const std::vector<std::pair<uint16_t, std::string>>& words)
    {
        std::vector<uint8_t> bytes;
        for (const auto& [id, text] : words) {
            bytes.push_back(static_cast<uint8_t>(id >> 8));
            bytes.push_back(static_cast<uint8_t>(id));
            bytes.push_back(0);
            bytes.push_back(static_cast<uint8_t>(text.size()));
            bytes.insert(bytes.end(), text.begin(), text.end());
        }
        LoadSpeechKeywordsFromBytes(bytes);
    }
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

TEST_F(SpeechQueueTest, PlainFormCarriesTypeStyleAndTrimmedText)
{
    SendUnicodeSpeechPacket(u"hi  ", 9);
    ASSERT_EQ(sent.size(), 1u);
    // Length in host order at the sink.
    std::vector<uint8_t> expected = {0xAD, 0, 0, 9, 0x01, 0x02, 0, 3, 'e', 'n', 'u', 0, 0, 'h', 0, 'i', 0, 0};
    // The 18 bytes are 12 of header, two units of text and a closing unit; the two trailing spaces
    // of the input count for nothing. Copying with memcpy gives the host's own byte order.
    uint16_t length = static_cast<uint16_t>(expected.size());
    std::memcpy(&expected[1], &length, 2);
    EXPECT_EQ(sent[0], expected);
}

TEST_F(SpeechQueueTest, EmoteIsStarredWithEmoteHueAndNoKeywords)
{
    // The word would match the text, so a type byte that stays 2 proves that emotes skip the
    // keyword search.
    Keywords({{5, "hi"}});
    SendUnicodeSpeechPacket(u"hi", 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][3], 2);
    EXPECT_EQ(sent[0][4], 0x02);
    EXPECT_EQ(sent[0][5], 0x03);
    EXPECT_EQ(std::vector<uint8_t>(sent[0].begin() + 12, sent[0].end()),
              (std::vector<uint8_t>{0, '*', 0, 'h', 0, 'i', 0, '*', 0, 0}));
}

TEST_F(SpeechQueueTest, KeywordBlocksPackTwelveBitValues)
{
    struct Case {
        std::vector<uint16_t> ids;
        std::vector<uint8_t> block;
    };
    // The count and the ids form one run of 12-bit values. Ids 0x123 and 0x456 give 002 123 456,
    // which is nine hex digits, so a 0 fills the last byte: 00 21 23 45 60. An odd number of ids
    // needs no filling.
    const Case cases[] = {
        {{0x123}, {0x00, 0x11, 0x23}},
        {{0x123, 0x456}, {0x00, 0x21, 0x23, 0x45, 0x60}},
        {{0x001, 0x002, 0xABC}, {0x00, 0x30, 0x01, 0x00, 0x2A, 0xBC}},
    };
    for (const Case& c : cases) {
        Packet p = BuildKeywordSpeech(0, 1, 3, "enu", c.ids, "Hi");
        auto bytes = p.Bytes();
        EXPECT_EQ(bytes[3], 0xC0);
        std::vector<uint8_t> block(bytes.begin() + 12, bytes.begin() + 12 + static_cast<long>(c.block.size()));
        EXPECT_EQ(block, c.block);
        std::vector<uint8_t> tail(bytes.begin() + 12 + static_cast<long>(c.block.size()), bytes.end());
        // In the keyword form the text has one byte per character and a single closing 0.
        EXPECT_EQ(tail, (std::vector<uint8_t>{'H', 'i', 0}));
    }
}

TEST_F(SpeechQueueTest, KeywordsMatchWithWildcardsAndMergeIds)
{
    // A star only opens that end of the pattern, and the word must stand alone: "*a*" finds "a, b"
    // but not "bat". Both bank patterns match "bank", yet id 3 is listed once. The star inside
    // "*x*y*" is no wildcard, so "x y" finds nothing.
    Keywords({{7, "*a*"}, {3, "bank*"}, {3, "*bank"}, {9, "hello"}, {4, "*x*y*"}});
    EXPECT_TRUE(FindSpeechKeywordIds("bat").empty());
    EXPECT_EQ(FindSpeechKeywordIds("a, b"), (std::vector<uint16_t>{7}));
    EXPECT_EQ(FindSpeechKeywordIds("bank"), (std::vector<uint16_t>{3}));
    EXPECT_EQ(FindSpeechKeywordIds("hello"), (std::vector<uint16_t>{9}));
    EXPECT_TRUE(FindSpeechKeywordIds("x y").empty());
    SendUnicodeSpeechPacket(u"Bank please", 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][3], 0xC0);
    // One id makes a three-byte block, so the text starts at 12 + 3 = 15. "Bank" matched "bank*"
    // despite its capital, and the text leaves with its case kept.
    EXPECT_EQ(std::string(sent[0].begin() + 15, sent[0].end() - 1), "Bank please");
}

TEST_F(SpeechQueueTest, OverAllowanceLinesWaitAndLeaveInOrder)
{
    // The cost is added after a line leaves, so a line of 100 characters still goes out from a
    // counter of 0 and only holds back those after it.
    std::u16string hundred(100, u'a');
    SendUnicodeSpeech(hundred, 0);
    EXPECT_EQ(SpeechCounter, 100);
    // The 8-bit and the wide call share one queue, which is what keeps their order.
    SendSpeechThrottled("second", 0);
    SendUnicodeSpeech(u"third", 0);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(QueuedSpeechCount(), 2);
    SpeechCounter = 0;
    FlushSpeechQueue();
    // "second" costs 6, still under 30, so "third" follows in the same flush.
    ASSERT_EQ(sent.size(), 3u);
    // Byte 13 is the low half of the first text unit.
    EXPECT_EQ(sent[1][13], 's');
    EXPECT_EQ(sent[2][13], 't');
    EXPECT_EQ(QueuedSpeechCount(), 0);
}

TEST_F(SpeechQueueTest, QueueIsCapped)
{
    // High enough that no line can leave, so every call has to go through the queue.
    SpeechCounter = 1000;
    for (int i = 0; i < kMaxQueuedSpeech + 5; ++i)
        SendSpeechThrottled("x", 0);
    EXPECT_EQ(QueuedSpeechCount(), kMaxQueuedSpeech);
}

TEST_F(SpeechQueueTest, DrainOfOneStepAndUtf8)
{
    uint32_t now = 1000;
    platform::SetTickSourceForTesting([&] { return now; });
    SpeechReference = 1000;
    SpeechCounter = 10;
    // 76 ticks after the reference, one step of 2 is drained: 10 becomes 8.
    now = 1076;
    DecaySpeechCounter();
    EXPECT_EQ(SpeechCounter, 8);
    // The tick source refers to the local variable now, so it must be removed before the test
    // returns.
    platform::SetTickSourceForTesting(nullptr);
    // One, two and three bytes: U+0061 stays 61, U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC.
    EXPECT_EQ(Utf8EncodeWide(u"a\u00e9\u20ac"), "a\xc3\xa9\xe2\x82\xac");
}

} // namespace
