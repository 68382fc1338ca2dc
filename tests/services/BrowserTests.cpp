// The browser launcher: which addresses open, the opener started without a shell, missing and
// failing openers, reaping; and 0xA5 from the demo shard, opened only after Yes.
#include "services/Browser.h"

#include "fixtures/ClientTestHarness.h"
#include "fixtures/TempDir.h"

#include "app/Startup.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "login/LoginFlow.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "peer/TestServer.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "ui/Targeting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

TEST(BrowserAddressTest, OnlyVisibleWebAndMailAddressesOpen)
{
    struct Case {
        std::string address;
        bool openable;
    } cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b=c&d=e", true},
        {"mailto:gm@example.com", true},
        {"http://", false},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"http://a b", false},
        {"http://a\tb", false},
        {"http://a\x7F", false},
        {"http://a\xC3\xA9", false},
        {"http://a;$(touch${IFS}x)`y`", true}, // visible characters travel as one argument, harmless
        {"http://" + std::string(kMaxBrowserAddress - 7, 'a'), true},
        {"http://" + std::string(kMaxBrowserAddress - 6, 'a'), false},
    };
    // The failure message is cut to 40 characters because the last two rows would otherwise print
    // an address of full length.
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableAddress(c.address), c.openable) << c.address.substr(0, 40);
}

// Polls the platform's reaping until the child has ended (at most two seconds).
std::optional<platform::ChildExit> WaitForExit(int64_t pid)
{
    for (int i = 0; i < 400; ++i) {
        // An exit is handed out once, and exits of other children in the same batch are dropped
        // here. Wait for one child before starting the next, or its status may be lost to the
        // wrong wait.
        for (const platform::ChildExit& exit : platform::ReapChildren())
            if (exit.pid == pid)
                return exit;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

std::filesystem::path Script(const std::filesystem::path& folder, const std::string& name, const std::string& body)
{
    std::filesystem::path path = folder / name;
    // The stream is a temporary, so the file is written and closed at the end of this statement.
    // That must come before the script is run: Linux refuses to execute a file that is still open
    // for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(BrowserProcessTest, ArgumentsTravelWholeAndEveryChildIsReaped)
{
    fixtures::TempDir folder;
    std::filesystem::path out = folder.Path() / "argument";
    // The script stores its first argument byte for byte: printf '%s' adds no newline, and the
    // quotes around $1 keep blanks and special characters together.
    std::filesystem::path echo = Script(folder.Path(), "echo-arg", "printf '%s' \"$1\" > '" + out.string() + "'");
    // A shell would split this at the semicolon and the pipe and would run the parts in $( ) and
    // backquotes. Passed as one argument it must come out of the script unchanged.
    const std::string hostile = "http://a/b;touch pwned $(id) `id` | x";
    int64_t pid = platform::SpawnProcess({echo.string(), hostile}, "");
    ASSERT_GT(pid, 0);
    auto exit = WaitForExit(pid);
    // gtest ends the test here when no exit came, so the dereference below never touches an empty
    // optional.
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
    std::ifstream in(out);
    std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, hostile);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pwned"));

    // 0 means that no process was started. An unknown program and an empty argument list both
    // report it right at the call, with no child left to wait for.
    EXPECT_EQ(platform::SpawnProcess({"velmora-no-such-opener-here"}, ""), 0);
    EXPECT_EQ(platform::SpawnProcess({}, ""), 0);

    int64_t three = platform::SpawnProcess({Script(folder.Path(), "no-tool", "exit 3").string()}, "");
    auto ended = WaitForExit(three);
    ASSERT_TRUE(ended.has_value());
    // The child's own exit code comes through unchanged. The browser code needs that to tell an
    // opener that found no tool from one that worked.
    EXPECT_EQ(ended->status, 3);
    // Both children were collected by the waits above, and the two failed starts left nothing
    // behind, so one more reaping finds nothing.
    EXPECT_TRUE(platform::ReapChildren().empty());
}

// Starts the client on the demo data without a server. Startup needs the data installed first. The
// teardown shuts the client down before it clears the packet handlers, so the next test registers
// its own from nothing.
class BrowserClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_client.InstallDemoData();
        ASSERT_EQ(RunStartup(), std::nullopt);
        m_client.Backend().SetEchoMessageBoxes(false);
    }
    void TearDown() override
    {
        RunShutdown(0);
        ClearPacketHandlers();
    }
    // Finds the top window of kind Waiting, or null when there is none. Callers cast the result to
    // WaitingGump on the strength of that kind.
    Gump* MessageBox() const { return FindTopGumpOfKind(GumpKind::Waiting); }

    fixtures::ClientHarness m_client;
};

TEST_F(BrowserClientTest, LaunchResultsAndWhatThePlayerIsTold)
{
    platform::HeadlessBackend& backend = m_client.Backend();
    EXPECT_EQ(OpenUrl("http://shard.example/news"), 1);
    EXPECT_EQ(backend.OpenedAddresses(), std::vector<std::string>{"http://shard.example/news"});
    EXPECT_EQ(MessageBox(), nullptr);

    // A refused address is only logged: no opener, no box.
    EXPECT_EQ(LaunchBrowser(0, "file:///etc/passwd", ""), -1);
    // OpenUrl gives 0 both for a refused address and for a missing opener. This flag tells the two
    // apart, and they differ for the player: a refusal stays silent, a missing opener brings a
    // box.
    EXPECT_TRUE(LastLaunchWasRefused());
    EXPECT_EQ(OpenUrl("javascript:x"), 0);
    // Still the one address from the first call. Neither refused address reached the backend.
    EXPECT_EQ(backend.OpenedAddresses().size(), 1u);
    EXPECT_EQ(MessageBox(), nullptr);

    // No opener at all counts as a failure the player hears of.
    backend.SetOpenAddressResult(0);
    EXPECT_EQ(OpenUrl("http://shard.example/"), 0);
    Gump* box = MessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(static_cast<WaitingGump*>(box)->Text(), "Web browser not found!");
    // The box must go before the next part, because the loop below ends as soon as MessageBox()
    // finds one. With the old box still open it would stop without reaping anything.
    delete box;

    // An opener that exits with 3 (no tool for the address) is reported when it is reaped.
    fixtures::TempDir folder;
    int64_t pid = LaunchProcess(0, {Script(folder.Path(), "opener", "exit 3").string()}, "");
    ASSERT_GT(pid, 0);
    // The child ends at its own pace, so reaping is tried up to 400 times, 5 ms apart, about two
    // seconds. The box appears during ReapBrowserChildren, not at the launch.
    for (int i = 0; i < 400 && MessageBox() == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ReapBrowserChildren();
    }
    ASSERT_NE(MessageBox(), nullptr);
    delete MessageBox();
}

// The whole client on the demo shard: "demo web" brings 0xA5, which asks first.
constexpr uint32_t kLoopback = 0x7F000001;
const char kAccount[30] = "account";
const char kPassword[30] = "secret";
// First bytes of the packets seen so far, in order of arrival. It is a global because packet
// handlers are plain functions with no access to the fixture, so SetUp has to clear it for each
// test.
std::vector<uint8_t> g_dispatched;
void RecordPacket(std::span<const uint8_t> packet) { g_dispatched.push_back(packet[0]); }
// The relay is recorded like the other login packets but also handled for real, since the login
// can go on only when the client connects to the game server it names.
void HandleRelayForTest(std::span<const uint8_t> packet)
{
    RecordPacket(packet);
    HandleRelay(packet);
}
// Order matters: the connection first, then game mode, then the login with the current seed. When
// the connection fails nothing is sent, and the test runs into its wait for the character list.
void ConnectForTest(uint32_t address, uint16_t port)
{
    if (ConnectMainToGameServer(address, port) == GameServerConnectResult::Failed)
        return;
    EnableGameMode(true);
    SendPacket(BuildGameServerLogin(GetConnectionSeed(), kAccount, kPassword));
}
class ConnectorForTest final : public GameServerConnector {
public:
    void Connect(uint32_t address, uint16_t port) override { ConnectForTest(address, port); }
};
// Lives as long as the program, so the pointer given to SetGameServerConnector stays valid after a
// test's fixture is gone.
ConnectorForTest g_connector;
// True once a packet with this id has arrived at any time since SetUp. Waiting a second time for
// the same id would therefore succeed at once.
bool Dispatched(PacketId id) { return std::count(g_dispatched.begin(), g_dispatched.end(), ToByte(id)) > 0; }

class WebPageLoopbackTest : public BrowserClientTest {
protected:
    void SetUp() override
    {
        g_dispatched.clear();
        // The base starts the client first. The handlers and the connector below are installed
        // afterwards, so that start-up cannot put its own in their place.
        BrowserClientTest::SetUp();
        for (PacketId id : {PacketId::ServerList, PacketId::CharacterList, PacketId::Features, PacketId::LoginComplete})
            SetPacketHandler(id, RecordPacket);
        SetPacketHandler(PacketId::Relay, HandleRelayForTest);
        SetGameServerConnector(&g_connector);
        SetConnectionSeed(0x0A0B0C0D);
        SetEditServerMode(false);
        m_server.ServeLoginSequence(peer::LoginSequenceScript{});
        m_server.ServeWorld();
        m_server.SetWebUrl("https://shard.example/page");
    }
    void TearDown() override
    {
        // The client shuts down first. Then the global login state is put back by hand, because it
        // outlives the fixture and would leak into the next test.
        BrowserClientTest::TearDown();
        RegisterLoginConnectionObserver(); // what start-up installs
        SetConnectionSeed(0);
        SetConnectionExpected(false);
        SetInGame(false);
        SetInWorld(false);
        SetLoginConfirmed(false);
        ResetTargetingState();
    }
    // Polls the server alongside the client until the condition holds or the limit is reached.
    // Without those polls the server end would not answer, so each wait for a reply goes through
    // here.
    bool RunUntil(const std::function<bool()>& done)
    {
        return m_client.RunUntil(done, [this] { m_server.Poll(1); }, 2000);
    }
    // Walks the login in three waits: the account brings the server list, picking server 0 brings
    // the relay and then the character list, and playing the character brings login complete. Each
    // packet is sent only after the answer before it. The function returns void because gtest's
    // ASSERT macros need that.
    void EnterDemoWorld()
    {
        AddConnectionRecord("Velmora Test", GetMainConnection());
        SetShardName("Velmora Test");
        SetCharacterName("Tester");
        ASSERT_TRUE(ConnectMainConnection(kLoopback, m_server.LoginPort()));
        SetConnectionExpected(true);
        SendPacket(BuildAccountLogin(kAccount, kPassword, 0));
        ASSERT_TRUE(RunUntil([] { return Dispatched(PacketId::ServerList); }));
        SendPacket(BuildServerSelect(0));
        ASSERT_TRUE(RunUntil([] { return Dispatched(PacketId::CharacterList); }));
        const std::array<uint8_t, 30> block{};
        SendPacket(BuildPlayCharacter("Tester", block, 0));
        ASSERT_TRUE(RunUntil([] { return Dispatched(PacketId::LoginComplete); }));
    }
    // Clicks a button of the open question: Yes at (100, 75), No at (37, 75) in the dialog.
    void Answer(bool yes)
    {
        Gump* question = ModalGump;
        ASSERT_NE(question, nullptr);
        // The click lands 5 pixels inside the button's corner. For a question at (200, 150), Yes
        // is clicked at (305, 230) and No at (242, 230).
        int32_t x = question->m_x + (yes ? 100 : 37) + 5, y = question->m_y + 75 + 5;
        platform::HeadlessBackend& backend = m_client.Backend();
        backend.SetCursorPosition(x, y);
        backend.PostMessage({platform::MessageType::LeftButtonDown, 0, 0, x, y});
        backend.PostMessage({platform::MessageType::LeftButtonUp, 0, 0, x, y});
        // Either answer empties the pending address, so this wait serves both. The tests look at
        // the opened addresses only after it.
        ASSERT_TRUE(RunUntil([] { return PendingWebPageAddress().empty(); }));
    }

    peer::TestServer m_server;
};

TEST_F(WebPageLoopbackTest, TheShardsPageOpensOnlyAfterYes)
{
    EnterDemoWorld();
    platform::HeadlessBackend& backend = m_client.Backend();
    SendUnicodeSpeechPacket(u"demo web", 0);
    ASSERT_TRUE(RunUntil([] { return !PendingWebPageAddress().empty(); }));
    EXPECT_EQ(PendingWebPageAddress(), "https://shard.example/page");
    EXPECT_TRUE(backend.OpenedAddresses().empty());
    Answer(false);
    EXPECT_TRUE(backend.OpenedAddresses().empty());

    SendUnicodeSpeechPacket(u"demo web", 0);
    ASSERT_TRUE(RunUntil([] { return !PendingWebPageAddress().empty(); }));
    Answer(true);
    // The list holds exactly one entry, which proves that the first question, answered with No,
    // opened nothing even later.
    EXPECT_EQ(backend.OpenedAddresses(), std::vector<std::string>{"https://shard.example/page"});
}

// A death deletes the modal question with the other windows. Its memory may go to any object,
// registered live again; the next page's question must not delete that.
TEST_F(BrowserClientTest, AQuestionDeletedElsewhereIsNotDeletedAgainByTheNextPage)
{
    // The id and a two-byte length, filled in once the size is known. The 26 characters, the 3
    // bytes in front and the closing 0 make 30. Only the low length byte is written, which is
    // enough below 256.
    std::vector<uint8_t> packet{0xA5, 0, 0};
    for (char c : std::string("https://shard.example/page"))
        packet.push_back(static_cast<uint8_t>(c));
    packet.push_back(0);
    packet[2] = static_cast<uint8_t>(packet.size());
    HandleWebPage(packet);
    Gump* question = ModalGump;
    ASSERT_NE(question, nullptr);

    delete question;
    // The pointer is used purely as an address here. Marking it live again means that a check for
    // liveness alone cannot tell the old question from a new object in its place.
    RegisterLiveObject(question); // what a new object at the same address does
    HandleWebPage(packet);
    ASSERT_NE(ModalGump, nullptr);
    // The new question may take the very address; it is live then.
    if (ModalGump != question)
        UnregisterLiveObject(question);
    // The second page asks as usual, although the first question went away without an answer.
    EXPECT_EQ(PendingWebPageAddress(), "https://shard.example/page");
}

TEST_F(BrowserClientTest, AQuestionClosedWithoutAnAnswerLeavesNoAddressPending)
{
    // Builds a web page packet for the address. Only the low length byte is set, so the whole
    // packet has to stay under 256 bytes.
    auto page = [](const std::string& address) {
        std::vector<uint8_t> packet{0xA5, 0, 0};
        packet.insert(packet.end(), address.begin(), address.end());
        packet.push_back(0);
        packet[2] = static_cast<uint8_t>(packet.size());
        return packet;
    };
    HandleWebPage(page("https://shard.example/page"));
    ASSERT_NE(ModalGump, nullptr);
    delete ModalGump; // as a death or a log-out closes every window
    // Deleting the window itself drops the address, so no later Yes can open a page whose question
    // is gone.
    EXPECT_TRUE(PendingWebPageAddress().empty());

    HandleWebPage(page("https://shard.example/page"));
    HandleWebPage(page("file:///etc/passwd")); // replaces the open question, asks nothing
    EXPECT_EQ(ModalGump, nullptr);
    EXPECT_TRUE(PendingWebPageAddress().empty());
}

TEST_F(BrowserClientTest, AWebPagePacketWithARefusedAddressAsksNothing)
{
    std::vector<uint8_t> packet{0xA5, 0, 0};
    for (char c : std::string("file:///etc/passwd"))
        packet.push_back(static_cast<uint8_t>(c));
    packet.push_back(0);
    packet[2] = static_cast<uint8_t>(packet.size());
    HandleWebPage(packet);
    EXPECT_TRUE(PendingWebPageAddress().empty());
    EXPECT_EQ(ModalGump, nullptr);
    // Just the header: the length says 3 and no byte of an address follows. The handler must stop
    // there and read nothing past the end.
    HandleWebPage(std::vector<uint8_t>{0xA5, 0, 3}); // no address at all
    EXPECT_TRUE(PendingWebPageAddress().empty());
}

} // namespace
