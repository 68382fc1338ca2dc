// The translation client: when requests are refused, which source languages need translating, the
// request record's bytes, the reply handling (prefixes, unknown ids, short and unterminated
// replies, the bounded pending list) and the configuration's address check.
#include "core/TranslationServer.h"

#include "core/ConfigKeys.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ts = TranslationServer;

struct Answer {
    void* userData = nullptr;
    int32_t value = 0;
    std::u16string prefix, text;
    int32_t calls = 0;
};
Answer g_answer;
void Record(void* userData, int32_t value, const char16_t* prefix, const char16_t* text)
{
    g_answer.userData = userData;
    g_answer.value = value;
    g_answer.prefix = prefix != nullptr ? prefix : u"(none)";
    g_answer.text = text;
    ++g_answer.calls;
}

class TranslationServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ts::ResetForTesting();
        g_answer = {};
        auto backend = platform::CreateHeadlessBackend();
        m_backend = backend.get();
        m_backend->SetEchoMessageBoxes(false);
        platform::SetBackend(std::move(backend));
    }
    void TearDown() override
    {
        ts::ResetForTesting();
        platform::SetBackend(platform::CreateHeadlessBackend());
    }
    // Started for "enu", enabled, as if the connection had been made.
    static void Connected()
    {
        ts::Enable();
        ts::Start("enu");
        ts::SetConnectedForTesting(true);
    }
    static std::vector<uint8_t> Reply(int32_t id, const std::u16string& text, bool terminated = true)
    {
        std::vector<uint8_t> b;
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * i)));
        b.resize(12, 0xEE);
        for (char16_t u : text) {
            b.push_back(static_cast<uint8_t>(u));
            b.push_back(static_cast<uint8_t>(u >> 8));
        }
        if (terminated)
            b.insert(b.end(), {0, 0});
        return b;
    }

    platform::HeadlessBackend* m_backend = nullptr;
};

TEST_F(TranslationServerTest, RefusalsAndSourceLanguages)
{
    // The feature off, or on but not connected (as in this system): every request is refused.
    ts::Start("enu");
    ASSERT_TRUE(ts::SetSourceLanguage("deu"));
    EXPECT_EQ(ts::RequestTranslation(nullptr, u"Hallo", Record, nullptr, 0), -1);
    ts::ResetForTesting();
    ts::Enable();
    ts::Start("enu");
    EXPECT_FALSE(ts::IsConnected());
    ASSERT_TRUE(ts::SetSourceLanguage("deu"));
    EXPECT_EQ(ts::RequestTranslation(nullptr, u"Hallo", Record, nullptr, 0), -1);
    EXPECT_EQ(ts::PendingCount(), 0u);

    struct Source {
        const char* code;
        bool translate;
    };
    for (const Source& s : {Source{"ENG", false}, Source{"eNx", false}, Source{"deu", true}, Source{"", false},
                            Source{nullptr, false}, Source{"fr", true}})
        EXPECT_EQ(ts::SetSourceLanguage(s.code), s.translate) << (s.code != nullptr ? s.code : "null");

    // Refused requests took no id: once connected the ids start at 1.
    ts::SetConnectedForTesting(true);
    ASSERT_TRUE(ts::SetSourceLanguage("deu"));
    EXPECT_EQ(ts::RequestTranslation(nullptr, u"Hallo", Record, nullptr, 0), 1);
    EXPECT_EQ(ts::RequestTranslation(nullptr, u"Welt", Record, nullptr, 0), 2);
    EXPECT_EQ(ts::RequestTranslation(nullptr, nullptr, Record, nullptr, 0), -1);
}

TEST_F(TranslationServerTest, RequestRecordBytes)
{
    // The language words: the third letter in bits 16-23, the language's mark in the low byte
    // (the default mark, 101, for codes the language list does not hold).
    EXPECT_EQ(ts::BuildRequestRecord(7, "fra", "enu", u"Hi\u4E16"),
              (std::vector<uint8_t>{7, 0, 0, 0, 101, 0, 'a', 0, 101, 0, 'u', 0, 'H', 0, 'i', 0, 0x16, 0x4E, 0, 0}));
    EXPECT_EQ(ts::BuildRequestRecord(0x01020304, "deu", "enu", u""),
              (std::vector<uint8_t>{4, 3, 2, 1, 101, 0, 'u', 0, 101, 0, 'u', 0, 0, 0}));
}

TEST_F(TranslationServerTest, Replies)
{
    Connected();
    ASSERT_TRUE(ts::SetSourceLanguage("deu"));
    int marker = 0;
    const int32_t first = ts::RequestTranslation(u"Mira: ", u"Guten Tag", Record, &marker, 42);
    const int32_t second = ts::RequestTranslation(nullptr, u"Danke", Record, nullptr, 7);

    EXPECT_FALSE(ts::HandleReply(std::vector<uint8_t>(11, 0))); // too short for an id and header
    EXPECT_FALSE(ts::HandleReply(Reply(99, u"unknown")));       // no such request: dropped
    EXPECT_EQ(g_answer.calls, 0);

    ASSERT_TRUE(ts::HandleReply(Reply(first, u"Good day")));
    EXPECT_EQ(g_answer.userData, &marker);
    EXPECT_EQ(g_answer.value, 42);
    EXPECT_EQ(g_answer.prefix, u"Mira: ");
    EXPECT_EQ(g_answer.text, u"Good day");
    EXPECT_FALSE(ts::HandleReply(Reply(first, u"again"))); // answered already
    EXPECT_EQ(g_answer.calls, 1);

    // Without a terminator the text runs to the end of the bytes; a lone last byte is left out.
    std::vector<uint8_t> open = Reply(second, u"Thanks", false);
    open.push_back('!');
    ASSERT_TRUE(ts::HandleReply(open));
    EXPECT_EQ(g_answer.prefix, u"(none)");
    EXPECT_EQ(g_answer.text, u"Thanks");
    EXPECT_EQ(ts::PendingCount(), 0u);

    // The pending list keeps the newest requests.
    for (int32_t i = 0; i < 100; ++i)
        ts::RequestTranslation(nullptr, u"x", Record, nullptr, i);
    EXPECT_EQ(ts::PendingCount(), ts::kMaxPending);
    EXPECT_FALSE(ts::HandleReply(Reply(3, u"oldest went")));
    EXPECT_TRUE(ts::HandleReply(Reply(102, u"newest stays")));
}

TEST_F(TranslationServerTest, ConfiguredAddress)
{
    // Zero address or port: both defaults.
    ts::Enable();
    ts::SetAddress(0, 4000);
    ts::Start("enu");
    EXPECT_EQ(ts::Address(), ts::kLoopbackAddress);
    EXPECT_EQ(ts::Port(), ts::kDefaultPort);
    EXPECT_EQ(ts::TranslatorName(), "Systran");
    EXPECT_EQ(ts::UserLanguage(), "enu");
    EXPECT_TRUE(m_backend->MessageBoxes().empty());
    ts::Stop();
    EXPECT_EQ(ts::UserLanguage(), "");

    // Another computer: the box once, and no connection.
    ts::ResetForTesting();
    ts::Enable();
    ts::SetAddress(0x0A000001, 28888);
    ts::SetText(ConfigKey::TranslationServerSystranNFWMarker, "<<a very long marker text>>");
    ts::Start("enu");
    ts::Start("enu");
    ASSERT_EQ(m_backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(m_backend->MessageBoxes()[0].text, "Translation server must be on this computer");
    EXPECT_FALSE(ts::IsConnected());
    EXPECT_EQ(ts::NfwMarker().size(), 15u);
}

} // namespace
