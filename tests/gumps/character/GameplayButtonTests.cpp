// The gameplay buttons: what each sends or opens.
#include "ContainerFixture.h"

#include "gumps/character/PaperdollGump.h"
#include "net/PacketIds.h"
#include "ui/Dialogs.h"
#include "ui/GumpRegistry.h"
#include "ui/WindowServices.h"

namespace gumptest {
namespace {

// Calls the gameplay button handlers, directly or by clicking the paperdoll's column, and checks
// the packet sent, the window opened or the session action taken. Packets are read back by their
// id. Logging out and quitting go through a session object that only counts the calls, so a test
// can tell one from the other without ending anything. That object lives on the test's stack and
// has to be uninstalled before the test returns.
struct RecordedSession final : SessionActions {
    void LogOutToLoginScreen() override { ++logouts; }
    void QuitGame() override { ++quits; }
    int32_t logouts = 0;
    int32_t quits = 0;
};

// The yes button of the quit prompt: the second child attached (no is attached last, so it
// comes first).
ButtonGump* YesButton(Gump* prompt)
{
    // Runs to the end of the sibling list and keeps the last child; without children the result is
    // null. The cast is unchecked, so this suits only a prompt whose last child is a button.
    ButtonGump* yes = nullptr;
    for (Gump* child = prompt->m_firstChild; child != nullptr; child = child->m_next)
        yes = static_cast<ButtonGump*>(child);
    return yes;
}

// Adds nothing to the container fixture; it gives these tests a suite name of their own.
class GameplayButtonTest : public ContainerTest {};

TEST_F(GameplayButtonTest, EachButtonSendsItsRequestOrOpensItsWindow)
{
    auto* doll = new PaperdollGump(0, 0, m_player, "Tester", false);
    AttachGump(doll, nullptr);
    // The window is what the handler gets as its argument. Only the status case needs one, because
    // it asks about the owner of that paperdoll; the others are called with null.
    const struct {
        const char* name;
        void (*handler)(Gump*);
        Gump* window;
        Bytes packet;
    } cases[] = {
        {"backpack", OpenBackpackButton, nullptr, U32({0x06}, kBackpack)},
        {"skills", OpenSkillsButton, nullptr, U32(Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 5}, kPlayerSerial)},
        {"paperdoll", OpenPaperdollButton, nullptr, U32({0x06}, kPlayerSerial | 0x80000000u)},
        {"status of the paperdoll's owner", PaperdollStatusButton, doll,
         U32(Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 4}, kPlayerSerial)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the count of one: backpack and paperdoll share id 0x06, skills and status
        // share 0x34, so an earlier case's packet would be counted again.
        sent.clear();
        c.handler(c.window);
        ASSERT_EQ(SentWithId(static_cast<PacketId>(c.packet[0])).size(), 1u);
        EXPECT_EQ(SentWithId(static_cast<PacketId>(c.packet[0]))[0], c.packet);
    }
    sent.clear();
    HelpRequestButton(nullptr);
    EXPECT_EQ(SentWithId(PacketId::HelpRequest).size(), 1u);
    PaperdollWarModeButton(doll);
    EXPECT_EQ(SentWithId(PacketId::WarMode).size(), 1u) << "the player's own paperdoll asks for war mode";

    OpenJournalButton(nullptr);
    EXPECT_NE(FindTopGumpOfKind(GumpKind::Text), nullptr);

    RecordedSession session;
    // Installed before the prompt is answered, so the log-out is counted here.
    SetSessionActions(&session);
    QuitPromptButton(nullptr);
    auto* prompt = static_cast<YesNoGump*>(ModalGump);
    ASSERT_NE(prompt, nullptr);
    ButtonGump* yes = YesButton(prompt);
    ASSERT_NE(yes, nullptr);
    // The callback is run directly with the prompt as its argument, without a simulated click.
    yes->callback(prompt);
    EXPECT_EQ(session.logouts, 1);
    SetSessionActions(nullptr);
}

// The player's paperdoll's log-out button asks first, and its yes leads back to the main menu:
// it never ends the program.
TEST_F(GameplayButtonTest, ThePaperdollLogOutButtonLogsOutAfterAsking)
{
    auto* doll = new PaperdollGump(0, 0, m_player, "Tester", false);
    AttachGump(doll, nullptr);
    ButtonGump* logOut = nullptr;
    // The button is identified by its place in the paperdoll's column, x 185 and y 98, so moving
    // it in the layout breaks this search.
    for (Gump* child = doll->m_firstChild; child != nullptr; child = child->m_next)
        if (child->m_x == 185 && child->m_y == 98)
            logOut = static_cast<ButtonGump*>(child);
    ASSERT_NE(logOut, nullptr);

    RecordedSession session;
    SetSessionActions(&session);
    logOut->callback(doll);
    ASSERT_NE(ModalGump, nullptr);
    // YesButton relies on the child order of this kind of prompt, so the type is checked first.
    ASSERT_NE(dynamic_cast<YesNoGump*>(ModalGump), nullptr);
    Gump* prompt = ModalGump;
    ButtonGump* yes = YesButton(prompt);
    ASSERT_NE(yes, nullptr);
    yes->callback(prompt);
    EXPECT_EQ(session.logouts, 1);
    // Logging out and quitting are separate actions; this one proves that the program is not
    // ended.
    EXPECT_EQ(session.quits, 0);
    SetSessionActions(nullptr);
}

// The paperdoll's column runs the same handlers as the menubar: each press sends what its
// handler sends.
TEST_F(GameplayButtonTest, ThePaperdollColumnPressesReachTheSharedHandlers)
{
    auto* doll = new PaperdollGump(0, 0, m_player, "Tester", false);
    AttachGump(doll, nullptr);
    // Clicks the column button at the given height, or returns false when there is none. It
    // returns straight after the release, so the loop never follows a child's sibling link once
    // its handler has run.
    auto press = [doll](int32_t y) {
        for (Gump* child = doll->m_firstChild; child != nullptr; child = child->m_next)
            if (child->m_x == 185 && child->m_y == y) {
                child->OnLeftButtonDown(0, 0);
                child->OnLeftButtonUp(0, 0);
                return true;
            }
        return false;
    };
    const struct {
        const char* name;
        int32_t y;
        Bytes packet;
    } cases[] = {
        {"status", 233, U32(Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 4}, kPlayerSerial)},
        {"skills", 151, U32(Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 5}, kPlayerSerial)},
        {"war", 205, Bytes{0x72, 1}}, // the war byte set; the rest is the fighting style's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        ASSERT_TRUE(press(c.y));
        std::vector<Bytes> out = SentWithId(static_cast<PacketId>(c.packet[0]));
        ASSERT_EQ(out.size(), 1u);
        ASSERT_GE(out[0].size(), c.packet.size());
        // Only the listed bytes are compared. For status and skills these are all ten bytes of the
        // request, for war just the id and the war byte. The size check above keeps the end of the
        // range inside the packet.
        EXPECT_EQ(Bytes(out[0].begin(), out[0].begin() + static_cast<std::ptrdiff_t>(c.packet.size())), c.packet);
    }
}

} // namespace
} // namespace gumptest
