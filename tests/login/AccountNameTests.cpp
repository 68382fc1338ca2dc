// The account name of the settings file (AcctID) through the account screen: what the login
// packet carries, what the settings keep and the folder the account's files go to.
#include "login/LoginFixture.h"

#include "core/ConfigFiles.h"
#include "core/ConfigKeys.h"
#include "login/LoginScreens.h"
#include "ui/Dialogs.h"
#include "ui/TextEntry.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace logintest {
namespace {

using peer::Side;

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct AccountCase {
    const char* label;
    std::string account;
    bool refused;
};

class AccountNameTest : public LoginClientTest, public testing::WithParamInterface<AccountCase> {
protected:
    void BeforeStartup() override
    {
        std::ofstream(m_client.Dir().Path() / "qv.cfg", std::ios::binary | std::ios::app)
            << "AcctID=" << GetParam().account << "\r\n";
    }
};

// A name the login packet carries whole logs in and is stored as it was; a longer one is refused
// with a box that names the limit, nothing goes to the server, and the settings keep the name
// they had rather than a cut one.
TEST_P(AccountNameTest, ANameLongerThanTheLoginPacketCarriesIsRefusedAndKept)
{
    const AccountCase& c = GetParam();
    ASSERT_TRUE(RunUntil([] { return Login().acctLogin != nullptr && Login().acctLogin->accountField->text[0] != 0; }));
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("secret\r");
    if (!c.refused) {
        ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 1; }));
        const std::vector<uint8_t>& login = m_server.Received(Side::Login).back().bytes;
        ASSERT_GE(login.size(), 31u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(login.data() + 1)), c.account);
        ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    } else {
        ASSERT_TRUE(RunUntil([] { return FindTop("waiting gump") != nullptr; }));
        for (int pass = 0; pass < 10; ++pass)
            Pass();
        EXPECT_EQ(m_server.CountReceived(Side::Login, 0x80), 0);
        auto* box = static_cast<WaitingGump*>(FindTop("waiting gump"));
        ASSERT_NE(box, nullptr);
        EXPECT_NE(std::string(box->Text()).find("at most 29 characters"), std::string::npos) << box->Text();
        EXPECT_EQ(GetConfigSettings().accountName, c.account);
    }
    // One AcctID line, holding the whole name.
    const std::string settings = ReadWhole(m_client.Dir().Path() / "qv.cfg");
    const size_t at = settings.find("AcctID=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(settings.find("AcctID=", at + 1), std::string::npos);
    EXPECT_EQ(settings.substr(at, settings.find("\r\n", at) - at), "AcctID=" + c.account);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AccountNameTest,
                         testing::Values(AccountCase{"Fits", std::string(29, 'a'), false},
                                         AccountCase{"OneTooMany", std::string(30, 'b'), true},
                                         AccountCase{"LongerThanTheField", std::string(5000, 'c'), true}),
                         [](const testing::TestParamInfo<AccountCase>& info) { return info.param.label; });

// A name of Latin-1 bytes, a cut UTF-8 sequence, a C1 control and whole UTF-8 characters: the
// account's folder keeps the whole characters and escapes every other byte as control characters
// are, so that the folder name is UTF-8 that any tool shows.
class AccountFolderTest : public LoginClientTest {
protected:
    void BeforeStartup() override
    {
        std::ofstream(m_client.Dir().Path() / "qv.cfg", std::ios::binary | std::ios::app)
            << "AcctID=Zo\xEB_\xC3\xA9t\xC3_\xC2\x85_\xE2\x82\xAC\xFF\r\n";
    }
};

TEST_F(AccountFolderTest, InvalidUtf8InTheAccountNameIsEscapedInItsFolder)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("secret\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 1; }));
    SetShardName("Shard");
    SetCharacterName("Ann");
    EXPECT_EQ(CharacterFilePath("qv.cfg", false), "Desktop/Zo%EB_\xC3\xA9t%C3_%C2%85_\xE2\x82\xAC%FF/Shard/Ann/qv.cfg");
}

} // namespace
} // namespace logintest
