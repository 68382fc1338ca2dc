// The login error 0x53 from the loopback servers: the reason's message, the screens it closes or
// keeps, the character it takes off the list, the session it ends, and where the player goes on
// from once the message is dismissed.
#include "login/LoginFixture.h"

#include "core/Memory.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "login/LoginScreens.h"
#include "login/ProfessionGump.h"
#include "net/PacketIds.h"
#include "peer/ScriptedPlayer.h"
#include "ui/Desktop.h"
#include "ui/TextEntry.h"

#include <filesystem>

namespace logintest {
namespace {

using peer::Side;

WaitingGump* Message()
{
    Gump* popup = Login().loginPopup;
    return popup != nullptr && IsValidObject(popup) ? GumpCast<WaitingGump>(popup) : nullptr;
}

bool MessageSays(int32_t number)
{
    return Message() != nullptr && Message()->wide != 0 && std::u16string(Message()->WideText()) == LocalizedText(number);
}

std::string FieldText(const std::vector<uint8_t>& bytes, size_t offset, size_t width)
{
    std::string text;
    for (size_t i = offset; i < offset + width && i < bytes.size() && bytes[i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[i]));
    return text;
}

std::vector<uint8_t> LoginError(uint8_t reason) { return {ToByte(PacketId::LoginError), reason}; }

// The login server answers the account login with a login error.
struct LoginServerCase {
    uint8_t reason;
    int32_t message;
    bool logsOut;      // the button goes back through the log-out to a new main menu
    bool disconnects;
};

class LoginServerErrorTest : public LoginClientTest, public testing::WithParamInterface<LoginServerCase> {};

TEST_P(LoginServerErrorTest, ShowsTheReasonAndTheButtonLeadsBackToTheAccountScreen)
{
    const LoginServerCase c = GetParam();
    Type("user\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 1; }));
    ASSERT_EQ(Login().acctLogin->m_visible, 0); // hidden while the account is verified
    m_server.Send(Side::Login, LoginError(c.reason));
    ASSERT_TRUE(RunUntil([&] { return MessageSays(c.message); })) << int{c.reason};
    EXPECT_EQ(Message()->returnToLogin, c.logsOut ? 1 : 0);
    EXPECT_EQ(ModalGump, Message());
    EXPECT_EQ(IsConnectionOpen(), !c.disconnects);

    // Enter dismisses the message: the account screen is back with the keyboard.
    Type("\r");
    ASSERT_TRUE(RunUntil([] {
        return Message() == nullptr && Login().acctLogin != nullptr && Login().acctLogin->m_visible != 0 &&
               IsTopLevel(static_cast<Gump*>(Login().mainMenu));
    }));
    // From there the next login goes out.
    Type("user\r");
    EXPECT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Reasons, LoginServerErrorTest,
                         testing::Values(LoginServerCase{0, 3000008, true, false},
                                         LoginServerCase{3, 3000014, false, false},
                                         LoginServerCase{5, 3000012, false, true},
                                         LoginServerCase{200, 3000014, false, false}));

TEST_F(LoginClientTest, TheDemoShardRefusesTheAccountBanned)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("\tbanned\t\r");
    ASSERT_TRUE(RunUntil([] { return MessageSays(3000008); }));
    EXPECT_EQ(Login().serverList, nullptr);
}

TEST_F(LoginClientTest, AnErrorOverCharacterCreationClosesItUnlessItsReasonIsSeven)
{
    ReachTheCharacterList();
    LoginGump::NewCharacter(Login().loginGump); // the New button
    ASSERT_NE(GetProfessionGump(), nullptr);

    // Reason 7 leaves the creation screens open.
    m_server.Send(Side::Game, LoginError(7));
    ASSERT_TRUE(RunUntil([] { return MessageSays(3000005); }));
    EXPECT_NE(GetProfessionGump(), nullptr);
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Message() == nullptr; }));

    // Any other closes them; dismissing the message shows the character list again.
    m_server.Send(Side::Game, LoginError(2));
    ASSERT_TRUE(RunUntil([] { return MessageSays(3000006); }));
    EXPECT_EQ(GetProfessionGump(), nullptr);
    EXPECT_EQ(Message()->reveal, Login().loginGump);
    EXPECT_EQ(Message()->returnToLogin, 0);
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Message() == nullptr && Login().loginGump->m_visible != 0; }));
    EXPECT_TRUE(IsConnectionOpen());
}

TEST_F(LoginClientTest, ReasonOneTakesThePlayedCharacterOffTheListAndSelectsTheOneAbove)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    // Two characters; the second is played.
    m_server.OnGamePacket(0x91, [this](const peer::ClientPacket&) {
        std::vector<uint8_t> list = m_server.CharacterListPacket();
        const std::string second = "Second";
        std::copy(second.begin(), second.end(), list.begin() + 4 + 60);
        return std::vector<std::vector<uint8_t>>{m_server.FeaturesPacket(), list};
    });
    Login().currentCharacterSlot = 1;
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->RowCount() == 2; }));
    ASSERT_EQ(Login().loginGump->selectedRow, 1);
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x5D) == 1; }));
    EXPECT_EQ(m_server.Received(Side::Game).back().bytes[68], 1); // slot 1 (the low byte of the u32 at 65)

    m_server.Send(Side::Game, LoginError(1));
    ASSERT_TRUE(RunUntil([] { return MessageSays(3000009); }));
    LoginGump* list = Login().loginGump;
    EXPECT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->rowKeys[0], 0);
    EXPECT_EQ(Login().currentCharacterSlot, 0);
    EXPECT_EQ(list->selectedRow, 0);

    // Dismissed, the list is back and Enter plays the character left.
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Message() == nullptr && Login().loginGump->m_visible != 0; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x5D) == 2; }));
    EXPECT_EQ(m_server.Received(Side::Game).back().bytes[68], 0);
}

TEST_F(LoginClientTest, TheDemoShardRefusesThePlayOfTheAccountMoved)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    m_server.ServeWorld();
    Type("\tmoved\t\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->RowCount() == 1; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return MessageSays(3000009); }));
    EXPECT_EQ(Login().loginGump->RowCount(), 0);
    EXPECT_FALSE(IsInWorld());

    // The refusal is the account's own: back at the main menu, another account plays.
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Message() == nullptr && Login().loginGump != nullptr; }));
    Type("\x1b");
    ASSERT_TRUE(RunUntil([] { return Login().acctLogin != nullptr && Login().acctLogin->m_visible != 0; }));
    Type("\t");
    m_client.Backend().PostMessage({platform::MessageType::KeyDown, 0x23, 1, 0, 0}); // End
    Type("\b\b\b\b\buser\t\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    EXPECT_EQ(FieldText(m_server.Received(Side::Login).back().bytes, 1, 30), "user");
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->RowCount() == 1; }));
    Type("\r");
    EXPECT_TRUE(RunUntil([] { return IsInWorld(); }));
    EXPECT_EQ(Message(), nullptr);
}

// Another player's refused play leaves this one's account alone: the shard once kept the last
// account that logged in on any connection and refused every play after a "moved" login.
TEST_F(LoginClientTest, TheDemoShardRefusesOnlyTheMovedAccountsConnection)
{
    m_server.ServeWorld();
    ReachTheCharacterList();
    peer::ScriptedPlayer moved;
    ASSERT_TRUE(moved.Connect(m_server.GamePort(), 0x01020304));
    moved.LogIn("moved", "Tester");
    ASSERT_TRUE(RunUntil([&] {
        moved.Poll(0);
        for (const std::vector<uint8_t>& p : moved.Received())
            if (p == LoginError(1))
                return true;
        return false;
    }));
    Type("\r");
    EXPECT_TRUE(RunUntil([] { return IsInWorld(); }));
    EXPECT_EQ(Message(), nullptr);
}

// In the world, reasons 9 and 10 end the session; only 9 saves the desktop first.
struct WorldCase {
    uint8_t reason;
    int32_t message;
    bool saves;
};

class WorldErrorTest : public LoginClientTest, public testing::WithParamInterface<WorldCase> {};

TEST_P(WorldErrorTest, EndsTheSessionAndTheButtonReturnsToTheMainMenu)
{
    const WorldCase c = GetParam();
    EnterWorldThroughTheScreens();
    std::vector<uint8_t> confirm(37, 0);
    confirm[0] = 0x1B;
    m_server.Send(Side::Game, confirm);
    ASSERT_TRUE(RunUntil([] { return IsLoginConfirmed(); }));
    const std::string desktop = HasDesktopNames() ? DesktopFilePath() : DesktopSlotFileName();
    ASSERT_FALSE(desktop.empty());
    std::error_code ignored;
    std::filesystem::remove(desktop, ignored);

    m_server.Send(Side::Game, LoginError(c.reason));
    ASSERT_TRUE(RunUntil([&] { return MessageSays(c.message); }));
    EXPECT_FALSE(IsInWorld());
    EXPECT_FALSE(IsConnectionOpen());
    EXPECT_EQ(std::filesystem::exists(desktop), c.saves);
    EXPECT_EQ(Message()->returnToLogin, 1);

    Type("\r");
    ASSERT_TRUE(RunUntil([] {
        return Message() == nullptr && Login().mainMenu != nullptr && IsTopLevel(static_cast<Gump*>(Login().mainMenu)) &&
               Login().acctLogin != nullptr && Login().acctLogin->m_visible != 0;
    }));
}

INSTANTIATE_TEST_SUITE_P(Reasons, WorldErrorTest,
                         testing::Values(WorldCase{9, 1062848, true}, WorldCase{10, 3000611, false}));

} // namespace
} // namespace logintest
