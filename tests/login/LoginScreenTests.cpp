// The account screen's own behaviour, the shard list before login and logout from the world.
#include "login/LoginFixture.h"

#include "core/ProgramState.h"
#include "core/Session.h"
#include "core/SystemInfo.h"
#include "login/CharacterSelect.h"
#include "login/LoginScreens.h"
#include "net/PacketBuilders.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "core/Memory.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/TextEntry.h"
#include "ui/UnicodeInput.h"
#include "graphics/AsciiFonts.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/SurfacePrimitives.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fstream>
#include <functional>
#include <numeric>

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

// The server list carries the side buttons of the login screens: its quit button (top right)
// ends the program as the main menu's does.
TEST_F(LoginClientTest, TheServerListQuitButtonEndsTheProgram)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    for (platform::MessageType type : {platform::MessageType::LeftButtonDown, platform::MessageType::LeftButtonUp}) {
        m_client.Backend().SetCursorPosition(565, 10);
        m_client.Backend().PostMessage({type, 0, 0, 565, 10});
    }
    std::optional<uint32_t> code;
    for (int pass = 0; pass < 5 && !code; ++pass)
        code = MainLoopPass();
    EXPECT_EQ(code, std::optional<uint32_t>(0));
}

// The key that ends the credits went on to the account screen behind them: one more "*" in the
// password field for every look at the credits.
TEST_F(LoginClientTest, TheKeyThatEndsTheCreditsIsNotTyped)
{
    AcctLoginGump* acct = Login().acctLogin;
    ASSERT_EQ(GetKeyboardFocusGump(), acct->passwordField); // the demo's account is filled in
    platform::HeadlessBackend& backend = m_client.Backend();
    // The credits button, then the key that ends them and what the key types; the credits run
    // inside the button's click and take their input from the same queue.
    for (platform::MessageType type : {platform::MessageType::LeftButtonDown, platform::MessageType::LeftButtonUp}) {
        backend.SetCursorPosition(20, 336);
        backend.PostMessage({type, 0, 0, 20, 336});
    }
    backend.PostMessage({platform::MessageType::KeyDown, 0xBB, 1});
    backend.PostMessage({platform::MessageType::Char, '='});
    backend.PostMessage({platform::MessageType::KeyUp, 0xBB, 0xC0000001u});
    for (int pass = 0; pass < 5; ++pass)
        Pass();
    EXPECT_STREQ(acct->passwordField->text, "");
    // Keys after the credits type as before.
    Type("x");
    Pass();
    EXPECT_STREQ(acct->passwordField->text, "x");
}

// On the demo shard a confirmed deletion takes the character: the waiting box goes and the list
// shows again, empty, so the next play leads to character creation.
TEST_F(LoginClientTest, TheDemoShardDeletesTheCharacterAndSendsTheEmptyList)
{
    ReachTheCharacterList();
    // The question answers the keys: Escape cancels, Enter confirms.
    LoginGump::AskDeleteCharacter(Login().loginGump);
    ASSERT_NE(FindTop("DeleteChar gump"), nullptr);
    Type("\x1b");
    ASSERT_TRUE(RunUntil([] { return FindTop("DeleteChar gump") == nullptr; }));
    EXPECT_NE(Login().loginGump->m_visible, 0);
    LoginGump::AskDeleteCharacter(Login().loginGump);
    ASSERT_NE(FindTop("DeleteChar gump"), nullptr);
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x83) == 1; }));
    EXPECT_EQ(m_server.CountReceived(Side::Game, 0x5D), 0u);
    ASSERT_TRUE(RunUntil([] { return Login().loginPopup == nullptr; }));
    ASSERT_NE(Login().loginGump, nullptr);
    EXPECT_NE(Login().loginGump->m_visible, 0);
    EXPECT_EQ(Login().loginGump->RowCount(), 0);
}

// However the character list comes back (a cancelled deletion, a dismissed message), Enter on
// it plays again, as it did when the list first showed.
TEST_F(LoginClientTest, TheCharacterListTakesTheKeyboardAgainWhenItComesBack)
{
    ReachTheCharacterList();
    LoginGump* list = Login().loginGump;

    LoginGump::AskDeleteCharacter(list);
    Gump* confirm = FindTop("DeleteChar gump");
    ASSERT_NE(confirm, nullptr);
    confirm->OnRightButtonUp(0, 0); // cancelled
    Pass();
    ASSERT_NE(list->m_visible, 0);

    // The selection moves to the empty second row: Play answers with a message.
    list->OnChildSelected(list->rows[1]);
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return FindTop("waiting gump") != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([list] { return FindTop("waiting gump") == nullptr && list->m_visible != 0; }));

    list->OnChildSelected(list->rows[0]);
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x5D) == 1; }));
}

// The character list's Back button logs in to the login server again: the game server's
// connection it closes on purpose is no lost connection.
TEST_F(LoginClientTest, TheCharacterListBackButtonLogsInAgainWithoutALoss)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->m_visible != 0; }));
    Login().loginGump->backButton->callback(Login().loginGump);
    ASSERT_TRUE(RunUntil([this] {
        return m_server.CountReceived(Side::Login, 0x80) == 2 && Login().serverList != nullptr;
    }));
    for (int pass = 0; pass < 10; ++pass)
        Pass();
    EXPECT_EQ(FindTop("waiting gump"), nullptr);
    EXPECT_EQ(GetConnectionRecords().size(), 1u);
}

// The hidden character list answers no key: Enter on the profession screen that New opened
// plays nothing.
TEST_F(LoginClientTest, TheHiddenCharacterListPlaysNothingOnEnter)
{
    ReachTheCharacterList();
    Pass();
    LoginGump::NewCharacter(Login().loginGump);
    ASSERT_EQ(Login().loginGump->m_visible, 0);
    Type("\r");
    for (int pass = 0; pass < 10; ++pass)
        Pass();
    EXPECT_EQ(m_server.CountReceived(Side::Game, 0x5D), 0u);
}

TEST_F(LoginClientTest, LogoutFromTheWorldSendsTheNoticeAndOpensAFreshMainMenu)
{
    EnterWorldThroughTheScreens();
    // A party of this session is none of the next one's.
    GetPartyMemberTable().members[0].serial = 0x1234;
    std::strcpy(GetPartyMemberTable().members[0].name, "Mira");
    // Nor are its stats the next character's old values to report changes against.
    ASSERT_TRUE(IsValidObject(ThePlayer));
    for (int32_t& stat : ThePlayer->m_rememberedStats)
        stat = 50;
    LogOutToLoginScreen();
    EXPECT_FALSE(GetPartyMemberTable().Contains(0x1234));
    EXPECT_STREQ(GetPartyMemberTable().members[0].name, "");
    ASSERT_TRUE(IsValidObject(ThePlayer));
    for (int32_t stat : ThePlayer->m_rememberedStats)
        EXPECT_EQ(stat, -1);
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
    // The world it leaves has no server behind it: the box's button leads to the main menu.
    Type("\r");
    Pass();
    EXPECT_FALSE(IsInWorld());
    EXPECT_EQ(FindTop("waiting gump"), nullptr);
    ASSERT_NE(Login().mainMenu, nullptr);
    EXPECT_TRUE(IsTopLevel(Login().mainMenu));
}

// A shard that stops while the character list shows: the message's button brings back the main
// menu (not the list of a connection that is gone), from which Enter logs in again.
TEST_F(LoginClientTest, ALostConnectionAtTheCharacterListLeadsBackToALoginThatWorks)
{
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->m_visible != 0; }));
    m_server.CloseNow(Side::Game);
    ASSERT_TRUE(RunUntil([] { return FindTop("waiting gump") != nullptr; }));
    Type("\r");
    Pass();
    EXPECT_EQ(FindTop("waiting gump"), nullptr);
    EXPECT_EQ(Login().loginGump, nullptr);
    ASSERT_NE(Login().acctLogin, nullptr);
    EXPECT_NE(Login().acctLogin->m_visible, 0);
    EXPECT_EQ(m_server.CountReceived(Side::Game, 0x5D), 0u);

    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Login, 0x80) == 2; }));
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
}

// The pixels where two renderings of one image differ (the text drawn into one of them).
struct Ink {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};
Ink InkBetween(const Gump& gump, const std::vector<uint16_t>& with, const std::vector<uint16_t>& without)
{
    Ink ink;
    for (int32_t y = 0; y < gump.m_height; ++y)
        for (int32_t x = 0; x < gump.m_width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(gump.m_stride) + static_cast<size_t>(x);
            if (with[at] == without[at])
                continue;
            ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
        }
    return ink;
}
// Image 0 through GetPixels, which composes a picture that waits for its first reading.
std::vector<uint16_t> ImagePixels(Gump& gump, int32_t index)
{
    const uint16_t* pixels = index == 0 ? gump.GetPixels() : GumpBlockPixels(gump.ImageBlock(index));
    return pixels ? std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(gump.m_stride) * gump.m_height)
                  : std::vector<uint16_t>{};
}

// On the demo art (frames with narrow edges, a short font) the login screens' text stays off the
// field borders and inside the message box, and the server list's captions are white.
TEST_F(LoginClientTest, TheLoginScreensKeepTheirTextInsideFieldsAndBoxes)
{
    StyledInputControlGump* field = Login().acctLogin->accountField;
    field->SetText("");
    field->Redraw();
    const std::vector<uint16_t> empty = ImagePixels(*field, 0);
    field->SetText("Wqdemo");
    field->Redraw();
    int32_t edgeWidth = 0, edgeHeight = 0;
    GetGumpSize(3000, &edgeWidth, &edgeHeight);
    const Ink name = InkBetween(*field, ImagePixels(*field, 0), empty);
    ASSERT_GE(name.right, 0) << "no text drawn";
    EXPECT_GE(name.top, edgeHeight);
    EXPECT_LT(name.bottom, field->m_height - edgeHeight);
    // One line sits about the middle of the field.
    EXPECT_LE(std::abs((name.top + name.bottom + 1) - field->m_height), 4);
    // The caret under the line of a focused field shows, inside the frame too.
    StyledInputControlGump* password = Login().acctLogin->passwordField;
    ReleaseFocus();
    password->Redraw();
    const std::vector<uint16_t> unfocused = ImagePixels(*password, 0);
    SetFocusGump(password);
    password->Redraw();
    const Ink caret = InkBetween(*password, ImagePixels(*password, 0), unfocused);
    ASSERT_GE(caret.right, 0) << "no caret drawn";
    EXPECT_LT(caret.bottom, password->m_height - edgeHeight);

    // A box shows one picture, its frame with the text drawn into it; the frame alone is composed
    // here as the box composes it.
    auto frameOf = [](const Gump& box) {
        PixelBlock frame(static_cast<uint16_t>(box.m_width), static_cast<uint16_t>(box.m_height));
        DrawGumpFrame(2600, frame, true);
        return frame.pixels;
    };
    auto* box = static_cast<WaitingGump*>(
        ShowMessage("Couldn't connect to Velmora Online.  Please try again in a few moments.", nullptr, 1, 0, 0, 0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ImageBlock(1), nullptr);
    const Ink text = InkBetween(*box, ImagePixels(*box, 0), frameOf(*box));
    ASSERT_GE(text.right, 0) << "no text drawn";
    EXPECT_GE(text.left, 44);
    EXPECT_LT(text.right, box->m_width - 44) << "the text runs past the box's margin";
    EXPECT_GT(text.bottom, text.top + 10) << "a long message wraps onto more lines";
    // The same box opened again draws into the pictures the first one gave back, to the same pixels.
    const std::vector<uint16_t> firstPicture = ImagePixels(*box, 0);
    const uint16_t* firstBlock = box->ImageBlock(0);
    delete box;
    box = static_cast<WaitingGump*>(
        ShowMessage("Couldn't connect to Velmora Online.  Please try again in a few moments.", nullptr, 1, 0, 0, 0));
    EXPECT_EQ(ImagePixels(*box, 0), firstPicture);
    EXPECT_EQ(box->ImageBlock(0), firstBlock) << "the box's picture was allocated afresh";
    delete box;
    // The small box's frame holds the whole wrapped message above its button: every pixel the
    // text has when drawn unclipped at the width between the margins shows.
    for (const char* message : {"Must choose one to continue.", "Web browser not found!"}) {
        SCOPED_TRACE(message);
        auto* small = static_cast<WaitingGump*>(ShowMessage(message, nullptr, 0, 0, 0, 0));
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->ImageBlock(1), nullptr);
        const std::vector<uint16_t> withText = ImagePixels(*small, 0), frame = frameOf(*small);
        const size_t shown = std::inner_product(withText.begin(), withText.end(), frame.begin(), size_t{0},
                                                std::plus<>(), std::not_equal_to<>());
        const int32_t wrap = small->m_width - 2 * 44;
        std::vector<uint16_t> loose(static_cast<size_t>(wrap) * 300, 0);
        DrawAsciiTextWrapped(0, 40, 1, 902, message, wrap, loose.data(), wrap, ScreenRect{0, 0, wrap, 300}, 0, 0, true);
        EXPECT_EQ(shown, loose.size() - static_cast<size_t>(std::count(loose.begin(), loose.end(), uint16_t{0})))
            << "the message is cut";
        const Ink ink = InkBetween(*small, withText, frame);
        ASSERT_NE(small->m_firstChild, nullptr);
        EXPECT_LT(ink.bottom, small->m_firstChild->m_y) << "the text runs under the button";
        delete small;
    }

    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    int32_t captions = 0;
    for (Gump* g = Login().serverList->m_firstChild; g != nullptr; g = g->m_next)
        if (auto* caption = dynamic_cast<UnicodeInputControl*>(g); caption != nullptr && g->m_y == 70) {
            ++captions;
            EXPECT_EQ(caption->textColor, IsUse565() ? 0xFFFF : 0x7FFF);
        }
    EXPECT_EQ(captions, 3);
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
