// Speech in another language and the translation client: without a connection (as in this system)
// it shows at once; with one, manual translation holds it until the answer, which is shown in its
// place.
#include "OverheadFixture.h"

#include "core/TranslationServer.h"
#include "gumps/interaction/SystemMessages.h"

namespace gumptest {
namespace {

std::vector<uint8_t> GermanSpeech(const std::u16string& text)
{
    // 0xAE from no object (a system line), type 0, font 3, language "deu", named "Ann".
    std::vector<uint8_t> p = {0xAE, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x22, 0, 3, 'd', 'e', 'u', 0};
    std::string name = "Ann";
    name.resize(30, '\0');
    p.insert(p.end(), name.begin(), name.end());
    for (char16_t u : text) {
        p.push_back(static_cast<uint8_t>(u >> 8));
        p.push_back(static_cast<uint8_t>(u));
    }
    p.insert(p.end(), {0, 0});
    p[1] = static_cast<uint8_t>(p.size());
    return p;
}

class TranslatedSpeechTest : public OverheadTextTest {
protected:
    // The configuration an earlier start-up read may have switched the client on.
    void SetUp() override
    {
        OverheadTextTest::SetUp();
        TranslationServer::ResetForTesting();
    }
    void TearDown() override
    {
        TranslationServer::ResetForTesting();
        OverheadTextTest::TearDown();
    }
};

TEST_F(TranslatedSpeechTest, ShownAtOnceUnlessATranslationIsTaken)
{
    TranslationServer::Enable();
    TranslationServer::Start("enu");
    HandleUnicodeSpeechPacket(GermanSpeech(u"Hallo"));
    EXPECT_EQ(LastJournal(), "Hallo");

    TranslationServer::SetConnectedForTesting(true);
    const size_t before = GetJournal().size();
    HandleUnicodeSpeechPacket(GermanSpeech(u"Guten Tag"));
    EXPECT_EQ(GetJournal().size(), before);
    std::vector<uint8_t> reply = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (char16_t u : std::u16string(u"Good day"))
        reply.insert(reply.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
    ASSERT_TRUE(TranslationServer::HandleReply(reply));
    EXPECT_EQ(LastJournal(), "Good day");
}

} // namespace
} // namespace gumptest
