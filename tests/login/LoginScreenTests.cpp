// The account screen's own behaviour, the shard list before login and logout from the world.
#include "login/LoginFixture.h"

#include "core/ProgramState.h"
#include "core/SystemInfo.h"
#include "login/CharacterSelect.h"
#include "login/LoginScreens.h"
#include "net/PacketBuilders.h"
#include "ui/Controls.h"
#include "ui/TextEntry.h"

#include <fstream>

namespace logintest {
namespace {

using peer::Side;

TEST_F(LoginClientTest, TheLoginButtonBlinksOnlyWithBothFieldsFilledAndTabSwapsTheFocus)
{
    AcctLoginGump* acct = Login().acctLogin;
    Pass();
    EXPECT_EQ(acct->loginButton->flashArt, 0);
    Type("x");
    Pass();
    EXPECT_EQ(acct->loginButton->flashArt, 0);
    Type("\ty");
    Pass();
    EXPECT_EQ(GetKeyboardFocusGump(), acct->accountField);
    EXPECT_EQ(acct->accountField->highlighted, 1);
    EXPECT_EQ(acct->passwordField->highlighted, 0);
    EXPECT_EQ(acct->loginButton->flashArt, 5541);
    EXPECT_STREQ(acct->passwordField->text, "x");
    EXPECT_EQ(acct->passwordField->password, 1);
}

TEST_F(LoginClientTest, EscapeOnTheAccountScreenRebuildsTheMainMenu)
{
    // A mark on the old menu that a rebuilt one does not carry (it may reuse the address).
    Login().mainMenu->m_lastButtonId = 4711;
    Type("\x1b");
    Pass();
    ASSERT_NE(Login().mainMenu, nullptr);
    EXPECT_NE(Login().mainMenu->m_lastButtonId, 4711);
    EXPECT_TRUE(IsTopLevel(Login().mainMenu));
    EXPECT_FALSE(IsConnectionExpected());
}

TEST_F(LoginClientTest, TheShardListOpensOneConnectionPerNamedLine)
{
    std::ofstream("servers.txt", std::ios::binary) << "# comment\r\n\r\nShard  \r\n";
    SetAccountName("account");
    EXPECT_EQ(FetchServerList(Login().acctLogin), 1);
    ASSERT_EQ(GetConnectionRecords().size(), 1u);
    EXPECT_EQ(GetConnectionRecords().front()->name, "Shard");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 1; }));
    // The same name again, in other letters, opens nothing more.
    ConnectToShard("SHARD");
    EXPECT_EQ(GetConnectionRecords().size(), 1u);
}

TEST_F(LoginClientTest, LogoutFromTheWorldSendsTheNoticeAndOpensAFreshMainMenu)
{
    EnterWorldThroughTheScreens();
    LogOutToLoginScreen();
    EXPECT_FALSE(IsInWorld());
    EXPECT_TRUE(GetConnectionRecords().empty());
    ASSERT_NE(Login().mainMenu, nullptr);
    EXPECT_TRUE(IsTopLevel(Login().mainMenu));
    EXPECT_EQ(GetConfigSettings().shardName, "");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x01) == 1; }));
    EXPECT_EQ(m_server.Received(Side::Game).back().bytes, BuildLogoutNotice().WireBytes());
    for (int pass = 0; pass < 10; ++pass)
        Pass();
    EXPECT_EQ(FindTop("waiting gump"), nullptr); // a logout is no lost connection
}

TEST_F(LoginClientTest, APartialInstallIsToldOnEnteringTheWorld)
{
    TheHarvestRecord().installFlags = 1;
    EnterWorldThroughTheScreens();
    TheHarvestRecord() = {};
    ASSERT_NE(ModalGump, nullptr);
    delete ModalGump;
}

TEST_F(LoginClientTest, ALostConnectionInTheWorldShowsConnectionLostOnce)
{
    EnterWorldThroughTheScreens();
    m_server.CloseNow(Side::Game);
    ASSERT_TRUE(RunUntil([] { return FindTop("waiting gump") != nullptr; }));
    for (int pass = 0; pass < 20; ++pass)
        Pass();
    int boxes = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        boxes += g->IsKind(GumpKind::Waiting) ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_STREQ(static_cast<WaitingGump*>(FindTop("waiting gump"))->Text(),
                 "Connection lost (the server closed the connection)");
}

TEST(LoginTables, TheRatingButtonNeedsAnEnglishUserLanguage)
{
    struct Case {
        const char* value;
        bool english;
    } cases[] = {{nullptr, true}, {"", true}, {"C", true}, {"ENU", true}, {"en_US.UTF-8", true},
                 {"en", true},    {"de_DE.UTF-8", false}, {"deu", false}, {"eng", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsEnglishUserLanguage(c.value), c.english) << (c.value ? c.value : "(none)");
}

} // namespace
} // namespace logintest
