// From the main menu into the world against the loopback server: typed account and password,
// the server list, the relay, the character list and the play request, checked on the wire and
// on screen at each step.
#include "login/LoginFixture.h"
#include "core/Session.h"

#include "core/ProgramState.h"
#include "login/CharacterSelect.h"
#include "login/LoginScreens.h"
#include "login/ServerList.h"
#include "net/PacketBuilders.h"
#include "ui/TextEntry.h"

#include <arpa/inet.h>
#include <fstream>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace logintest {
namespace {

using peer::Side;

std::string FieldText(const std::vector<uint8_t>& bytes, size_t offset, size_t width)
{
    std::string text;
    for (size_t i = offset; i < offset + width && i < bytes.size() && bytes[i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[i]));
    return text;
}

TEST_F(LoginClientTest, TheServersVersionRequestsAreAnsweredWithTheClientVersion)
{
    EnterWorldThroughTheScreens();
    m_server.Send(Side::Game, std::vector<uint8_t>{0xBD, 0x00, 0x03});
    m_server.Send(Side::Game, std::vector<uint8_t>{0xBE, 0x00, 0x07, 0xDE, 0xAD, 0xBE, 0xEF});
    ASSERT_TRUE(RunUntil([this] {
        return m_server.CountReceived(Side::Game, 0xBD) == 1 && m_server.CountReceived(Side::Game, 0xBE) == 1;
    }));
    std::vector<uint8_t> version, query;
    for (const auto& packet : m_server.Received(Side::Game)) {
        if (packet.id == 0xBD)
            version = packet.bytes;
        if (packet.id == 0xBE)
            query = packet.bytes;
    }
    const std::string text = ClientVersionString();
    std::vector<uint8_t> expected{0xBD, 0, static_cast<uint8_t>(3 + text.size() + 1)};
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back(0);
    EXPECT_EQ(version, expected);
    expected = {0xBE, 0, static_cast<uint8_t>(7 + text.size() + 1), 0xDE, 0xAD, 0xBE, 0xEF};
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back(0);
    EXPECT_EQ(query, expected);
}

TEST_F(LoginClientTest, TypedAccountLogsInThroughServerListAndCharacterListIntoTheWorld)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    ASSERT_TRUE(IsTopLevel(Login().mainMenu));
    EXPECT_EQ(GetKeyboardFocusGump(), Login().acctLogin->passwordField);

    // The password field has the focus: Tab to the account, type it, Tab back, then the password.
    Type("\t");
    Type("account");
    Type("\t");
    Type("secret");
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 1; }));
    const auto& login = m_server.Received(Side::Login);
    EXPECT_EQ(login[0].bytes, BuildAccountLogin("account", "secret", 0).WireBytes());

    // 0xA8: the server list replaces the account screen.
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    EXPECT_TRUE(IsTopLevel(Login().serverList));
    EXPECT_EQ(Login().acctLogin->m_visible, 0);
    ASSERT_EQ(Login().servers.size(), 1u);
    EXPECT_EQ(Login().servers[0].name, "Velmora Test");
    EXPECT_EQ(Login().servers[0].address, kLoopback);
    EXPECT_EQ(GetConfigSettings().nextLoginKey, 0x5A);

    // Enter chooses the selected server: 0xA0, the relay, the game-server login.
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0xA0) == 1; }));
    EXPECT_EQ(m_server.Received(Side::Login).back().bytes, (std::vector<uint8_t>{0xA0, 0, 0}));
    EXPECT_EQ(GetConfigSettings().shardName, "Velmora Test");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x91) == 1; }));
    EXPECT_EQ(m_server.Seed(Side::Game), 0x11223344u);
    EXPECT_EQ(m_server.Received(Side::Game)[0].bytes, BuildGameServerLogin(0x11223344, "account", "secret").WireBytes());

    // 0xB9 and 0xA9: the character list with the one character.
    ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr; }));
    EXPECT_TRUE(IsTopLevel(Login().loginGump));
    EXPECT_EQ(Login().serverList, nullptr);
    EXPECT_EQ(Login().loginGump->RowCount(), 1);
    EXPECT_EQ(Login().slots[0].name, "Tester");
    EXPECT_EQ(GetFeatureFlags(), 0x2Cu);
    ASSERT_EQ(Login().locations.size(), 9u);
    EXPECT_EQ(Login().locations[2].text, "Brightwater: The Old Inn");

    // Enter plays the selected character: 0x5D with its name, the client block and slot 0.
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x5D) == 1; }));
    const std::vector<uint8_t>& play = m_server.Received(Side::Game).back().bytes;
    ASSERT_EQ(play.size(), 73u);
    EXPECT_EQ((std::vector<uint8_t>(play.begin() + 1, play.begin() + 5)), (std::vector<uint8_t>{0xED, 0xED, 0xED, 0xED}));
    EXPECT_EQ(FieldText(play, 5, 30), "Tester");
    // The client block: the login counter of the demo settings (2) counted up, no profession.
    EXPECT_EQ((std::vector<uint8_t>(play.begin() + 35 + 10, play.begin() + 35 + 14)), (std::vector<uint8_t>{0, 0, 0, 3}));
    EXPECT_EQ(play[35 + 14], 0);
    EXPECT_EQ(GetConfigSettings().clientLogin, 3);
    EXPECT_EQ((std::vector<uint8_t>(play.begin() + 65, play.begin() + 69)), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(GetConfigSettings().characterName, "Tester");
    ASSERT_NE(Login().loginPopup, nullptr); // "Entering Aurelane..."

    // The server confirms and completes the login: the world, with no login screen left.
    std::vector<uint8_t> confirm(37, 0);
    confirm[0] = 0x1B;
    m_server.Send(Side::Game, {confirm, std::vector<uint8_t>{0x55}});
    ASSERT_TRUE(RunUntil([] { return IsInWorld(); }));
    EXPECT_EQ(Login().mainMenu, nullptr);
    EXPECT_EQ(Login().loginGump, nullptr);
    EXPECT_EQ(Login().loginPopup, nullptr);
    EXPECT_EQ(FindTop("waiting gump"), nullptr);
    EXPECT_TRUE(IsConnected());
}

TEST_F(LoginClientTest, AnUnreachableLoginServerShowsTheConnectMessageOverTheHiddenAccountScreen)
{
    // A listener that was closed: nothing answers on that port.
    uint16_t deadPort = 0;
    {
        peer::TestServer gone;
        deadPort = gone.LoginPort();
    }
    PointLoginServerAt(deadPort);
    Type("user\r");
    ASSERT_TRUE(RunUntil([] {
        return Login().loginPopup != nullptr &&
               std::string(static_cast<WaitingGump*>(Login().loginPopup)->Text()) != "Connecting... ";
    }));
    EXPECT_EQ(Login().acctLogin->m_visible, 0);
    auto* box = static_cast<WaitingGump*>(Login().loginPopup);
    EXPECT_STREQ(box->Text(), "Couldn't connect to Velmora Online.  Please try again in a few moments.");
    EXPECT_EQ(ModalGump, box);
    EXPECT_FALSE(IsConnectionExpected());

    // Its button shows the account screen again.
    OnWaitingBoxButton(box);
    EXPECT_EQ(Login().loginPopup, nullptr);
    EXPECT_EQ(Login().acctLogin->m_visible, 1);
}

// An empty login.cfg said "Couldn't connect... try again in a few moments", and a refused line
// was not named at all: the box names the file and what it lacks, and nothing is connected.
class BadLoginFileTest : public LoginClientTest {
protected:
    void BeforeStartup() override
    {
        std::ofstream(m_client.Dir().Path() / "login.cfg", std::ios::binary | std::ios::trunc) << m_loginFile;
    }
    std::string m_loginFile;
};

class EmptyLoginFileTest : public BadLoginFileTest {};
class OutOfRangeLoginFileTest : public BadLoginFileTest {
protected:
    OutOfRangeLoginFileTest() { m_loginFile = "LoginServer=383.0.0.1,2593\r\n"; }
};

TEST_F(EmptyLoginFileTest, TheAccountLoginNamesTheFileThatNamesNoServer)
{
    // The harness points the client at its test server after start-up; this file named none.
    GetConfigSettings().loginServers.clear();
    GetConfigSettings().currentLoginServer = -1;
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginPopup != nullptr; }));
    auto* box = static_cast<WaitingGump*>(Login().loginPopup);
    EXPECT_STREQ(box->Text(), "login.cfg names no login server: a line LoginServer=address,port is needed");
    EXPECT_FALSE(IsConnectionExpected());
    EXPECT_EQ(m_server.CountReceived(peer::Side::Login, 0x80), 0u);
    OnWaitingBoxButton(box);
    EXPECT_EQ(Login().acctLogin->m_visible, 1);
}

TEST_F(OutOfRangeLoginFileTest, TheAccountLoginNamesTheRefusedLine)
{
    GetConfigSettings().loginServers.clear();
    GetConfigSettings().currentLoginServer = -1;
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginPopup != nullptr; }));
    const std::string text = static_cast<WaitingGump*>(Login().loginPopup)->Text();
    EXPECT_EQ(text.rfind("login.cfg, line 1: LoginServer=383.0.0.1,2593 is not used: the address 383.0.0.1", 0), 0u)
        << text;
}

// A wait given up drops the connection when it comes, even when another box took the given-up
// box's memory meanwhile: that box is not the wait, and no login goes out under it.
TEST_F(LoginClientTest, AWaitGivenUpStaysGivenUpWhenAnotherBoxTakesItsAddress)
{
    ASSERT_TRUE(StartLoginConnection(Login().acctLogin, nullptr));
    Gump* waiting = Login().loginPopup;
    ASSERT_NE(waiting, nullptr);
    OnWaitingBoxButton(waiting);
    ASSERT_EQ(Login().loginPopup, nullptr);
    Gump* message = ShowLoginMessage("Another box", nullptr, false, false);
    if (message != waiting)
        GTEST_SKIP() << "the allocator did not hand the box's memory out again";
    ASSERT_TRUE(RunUntil([] { return !IsLoginConnectPending(); }));
    for (int pass = 0; pass < 5; ++pass)
        Pass();
    EXPECT_EQ(Login().loginPopup, message);
    EXPECT_EQ(m_server.CountReceived(Side::Login, 0x80), 0);
}

TEST_F(LoginClientTest, ConnectingToAServerThatDoesNotAnswerKeepsTheLoopDrawing)
{
    // A listener whose accept queue is full drops further connection requests unanswered.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(s);
    }
    PointLoginServerAt(ntohs(address.sin_port));

    Type("user\r");
    Pass();
    const uint64_t framesBefore = DrawnFrameCount();
    for (int pass = 0; pass < 20; ++pass) {
        Pass();
        ASSERT_NE(Login().loginPopup, nullptr);
        EXPECT_STREQ(static_cast<WaitingGump*>(Login().loginPopup)->Text(), "Connecting... ");
    }
    EXPECT_GE(DrawnFrameCount(), framesBefore + 15);

    // Giving the wait up (its button) brings the account screen back; the connect is dropped.
    OnWaitingBoxButton(Login().loginPopup);
    EXPECT_EQ(Login().acctLogin->m_visible, 1);
    for (int s : fillers)
        ::close(s);
    ::close(listener);
}

TEST_F(LoginClientTest, ARelayToAGameServerThatRefusesShowsTheAttachMessageThatLogsOut)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    m_server.StopServingLoginSequence();
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0xA0) == 1; }));
    uint16_t deadPort = 0;
    {
        peer::TestServer gone;
        deadPort = gone.GamePort();
    }
    m_server.Send(Side::Login, std::vector<uint8_t>{0x8C, 127, 0, 0, 1, static_cast<uint8_t>(deadPort >> 8),
                                                   static_cast<uint8_t>(deadPort), 1, 2, 3, 4});
    ASSERT_TRUE(RunUntil([] {
        return Login().loginPopup != nullptr &&
               std::string(static_cast<WaitingGump*>(Login().loginPopup)->Text()).rfind("The client could not attach", 0) == 0;
    }));
    EXPECT_EQ(static_cast<WaitingGump*>(Login().loginPopup)->returnToLogin, 1);
    EXPECT_FALSE(Login().onGameServer);
    for (int pass = 0; pass < 10; ++pass)
        Pass();
    // The record went with its connection, quietly: the message is the only box.
    EXPECT_TRUE(GetConnectionRecords().empty());
    int boxes = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        boxes += g->IsKind(GumpKind::Waiting) ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    // Its button logs out to a fresh main menu.
    OnWaitingBoxButton(Login().loginPopup);
    EXPECT_EQ(FindTop("waiting gump"), nullptr);
    EXPECT_TRUE(IsTopLevel(Login().mainMenu));
}

TEST_F(LoginClientTest, ALostLoginConnectionReplacesTheWaitingBoxWithConnectionLostOnce)
{
    Type("user\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 1; }));
    m_server.CloseNow(Side::Login);
    ASSERT_TRUE(RunUntil([] { return FindTop("waiting gump") != nullptr && Login().loginPopup != nullptr &&
                                      std::string(static_cast<WaitingGump*>(Login().loginPopup)->Text()) ==
                                          "Connection lost (the server closed the connection)"; }));
    for (int pass = 0; pass < 20; ++pass)
        Pass();
    int boxes = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        boxes += g->IsKind(GumpKind::Waiting) ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    OnWaitingBoxButton(Login().loginPopup);
    EXPECT_EQ(Login().acctLogin->m_visible, 1);
}

TEST_F(LoginClientTest, ALoginServerThatNeverAnswersTheAccountGetsTheConnectTimeLimit)
{
    // Silent, or trickling one byte of a packet that never completes: the wait ends alike.
    int logins = 0;
    for (bool trickle : {false, true}) {
        SCOPED_TRACE(trickle);
        Type("user\r");
        ++logins;
        ASSERT_TRUE(RunUntil([this, logins] { return m_server.CountReceived(Side::Login, 0x80) == logins; }));
        ASSERT_STREQ(static_cast<WaitingGump*>(Login().loginPopup)->Text(), "Verifying Account... ");
        for (int second = 0; second < 9; ++second) {
            // The relay (0x8C) is 11 bytes: nine of them never make a packet.
            if (trickle)
                m_server.SendRaw(Side::Login, {static_cast<uint8_t>(second == 0 ? 0x8C : 0x00)});
            m_client.now += 1000;
            Pass();
        }
        ASSERT_NE(Login().loginPopup, nullptr);
        EXPECT_STREQ(static_cast<WaitingGump*>(Login().loginPopup)->Text(), "Verifying Account... ");

        testing::internal::CaptureStderr();
        m_client.now += 1500;
        ASSERT_TRUE(RunUntil([] {
            return Login().loginPopup != nullptr &&
                   std::string(static_cast<WaitingGump*>(Login().loginPopup)->Text()).rfind("Couldn't connect", 0) == 0;
        }));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Couldn't connect to Velmora Online."), std::string::npos) << err;
        EXPECT_FALSE(IsConnectionOpen());
        EXPECT_FALSE(IsConnectionExpected());
        OnWaitingBoxButton(Login().loginPopup);
        EXPECT_EQ(Login().acctLogin->m_visible, 1);
        for (int pass = 0; pass < 5; ++pass)
            Pass();
    }
}

TEST_F(LoginClientTest, AMalformedLoginPacketNamesItsReasonInTheLostBoxAndOnStderr)
{
    Type("user\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 1; }));
    testing::internal::CaptureStderr();
    // A server list whose declared length is below its own header.
    m_server.SendRaw(Side::Login, {0xA8, 0x00, 0x01});
    ASSERT_TRUE(RunUntil([] {
        return Login().loginPopup != nullptr &&
               std::string(static_cast<WaitingGump*>(Login().loginPopup)->Text()).rfind("Connection lost", 0) == 0;
    }));
    std::string err = testing::internal::GetCapturedStderr();
    std::string text = static_cast<WaitingGump*>(Login().loginPopup)->Text();
    EXPECT_NE(text.find("declared packet length below its header"), std::string::npos) << text;
    EXPECT_NE(err.find(text), std::string::npos) << err;
}

TEST_F(LoginClientTest, EscapeOnTheCharacterListSendsTheLogoutNoticeAndReturnsToTheMainMenu)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr; }));
    Type("\x1b");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump == nullptr && Login().mainMenu != nullptr; }));
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x01) == 1; }));
    EXPECT_TRUE(IsTopLevel(Login().mainMenu));
    EXPECT_FALSE(IsConnected());
    EXPECT_FALSE(IsConnectionExpected());
}

} // namespace
} // namespace logintest
