/*
 * Feeds window messages to the client through a test backend and checks what they change: screen
 * size, display mode, war mode, text input, cursor and targeting. Messages are posted first and
 * handled only when Drain runs a main loop pass, so checks come after a drain. The recording
 * classes stand where typed text would go and show who received it. Options, focus and the world
 * flag are process-wide, so tests set what they depend on and many put it back at the end.
 */
#include "fixtures/ClientTestHarness.h"

#include "core/Config.h"
#include "core/ProgramState.h"
#include "app/MainWindow.h"
#include "core/Options.h"
#include "app/WindowProc.h"
#include "fixtures/SentPackets.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "net/Socket.h"
#include "ui/Targeting.h"
#include "ui/Cursor.h"
#include "ui/Gump.h"
#include "ui/TextEntry.h"
#include "ui/WindowServices.h"
#include "ui/SpeechLine.h"
#include "world/View.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using fixtures::ClientHarness;
using platform::Message;
using platform::MessageType;
namespace vk = platform::vk;

// Runs every queued message through the main loop's drain (ticks are not under test here).
std::optional<uint32_t> Drain()
{
    // Static because the main loop still has this runner set after Drain returns; a local one
    // would leave it with a dangling pointer.
    static fixtures::NoGameTicks noTicks;
    SetGameTickRunner(&noTicks);
    return MainLoopPass();
}

// Collects typed characters in a string that belongs to the test, which must outlive the speech
// line.
class RecordingSpeechLine : public SpeechLine {
public:
    explicit RecordingSpeechLine(std::u16string* typed) : m_typed(typed) {}
    void OnChar(char16_t c) override { *m_typed += c; }

private:
    std::u16string* m_typed;
};

// Records key codes in place of the base class's own handling, so the order and exact values can
// be compared.
template <typename Base>
class RecordingGump : public Base {
public:
    void OnKeyDown(int32_t key) override { keys.push_back(key); }
    std::vector<int32_t> keys;
};

TEST(MainWindow, TitleNamesTheAccountOnlyWhenBothNamesAreKnown)
{
    // The account names go into the title only as a pair; with either one empty the plain title is
    // used.
    struct Case {
        const char* account;
        const char* lastName;
        const char* title;
    } cases[] = {{"ann", "smith", "Velmora Online - ann smith"},
                 {"ann", "", "Velmora Online"},
                 {"", "smith", "Velmora Online"}};
    for (const Case& c : cases) {
        ClientHarness client;
        SetAccountName(c.account);
        // Both names are set before the window is created, because creation is what puts them into
        // the title.
        GetConfigSettings().accountLastName = c.lastName;
        ASSERT_TRUE(CreateMainWindow());
        EXPECT_EQ(client.Backend().Title(), c.title);
        // Later titles carry the given text alone.
        SetWindowTitle(nullptr);
        EXPECT_EQ(client.Backend().Title(), "Velmora Online");
        SetWindowTitle("Lobby");
        EXPECT_EQ(client.Backend().Title(), "Velmora Online - Lobby");
    }
}

TEST(WindowProc, SizeFollowsTheClientAreaInMultiplesOfFourAboveTheGameArea)
{
    // Sizes round up to a multiple of four, so 801 by 599 becomes 804 by 600, and never fall below
    // 640 by 480. Without the permission to resize, the message leaves the game area's size.
    struct Case {
        bool resizable;
        uint32_t width, height;
        int32_t screenWidth, screenHeight;
    } cases[] = {{true, 801, 599, 804, 600}, {true, 500, 400, 640, 480}, {true, 1024, 768, 1024, 768},
                 {false, 1000, 900, 640, 480}};
    for (const Case& c : cases) {
        ClientHarness client;
        GetConfigSettings().allowWindowResize = c.resizable;
        client.Backend().PostMessage({MessageType::Size, c.width, c.height});
        Drain();
        EXPECT_EQ(ScreenWidth, c.screenWidth) << c.width << "x" << c.height;
        EXPECT_EQ(ScreenHeight, c.screenHeight) << c.width << "x" << c.height;
    }
    GetConfigSettings().allowWindowResize = 0;
}

TEST(WindowProc, UserResizeIsHeldToTheSizesTheClientDraws)
{
    // Here the window itself must follow, not just the screen variables. Dragging to 3000 by 2000
    // is cut to the 1280 by 1024 desktop.
    struct Case {
        bool resizable;
        int32_t width, height;         // where the user drags the client area
        int32_t finalWidth, finalHeight; // the window's client area afterwards
    } cases[] = {{true, 801, 599, 804, 600}, {true, 500, 400, 640, 480}, {true, 1024, 768, 1024, 768},
                 {true, 3000, 2000, 1280, 1024}, {false, 1000, 900, 640, 480}};
    for (const Case& c : cases) {
        ClientHarness client;
        client.Backend().SetDesktop({1280, 1024, 32});
        ASSERT_TRUE(CreateMainWindow());
        GetConfigSettings().allowWindowResize = c.resizable;
        // Handles the messages from the window's creation first, so that what follows comes from
        // the drag alone.
        Drain();
        client.Backend().UserResize(c.width, c.height);
        // The drag only queues its messages; the window gets its corrected size while they are
        // handled.
        Drain();
        EXPECT_EQ(client.Backend().ClientWidth(), c.finalWidth) << c.width << "x" << c.height;
        EXPECT_EQ(client.Backend().ClientHeight(), c.finalHeight) << c.width << "x" << c.height;
        EXPECT_EQ(ScreenWidth, c.finalWidth);
        EXPECT_EQ(ScreenHeight, c.finalHeight);
    }
    GetConfigSettings().allowWindowResize = 0;
}

TEST(WindowProc, CloseOutsideTheWorldEndsTheProgramButInTheWorldAsksToQuitTheGame)
{
    {
        ClientHarness client;
        ASSERT_TRUE(CreateMainWindow());
        SetInWorld(true);
        client.Backend().PostMessage({MessageType::Close});
        // Quitting the game leaves through the normal shutdown: the quit message, the window
        // still there for it.
        EXPECT_EQ(Drain(), 0u);
        EXPECT_TRUE(client.Backend().HasMainWindow());
        EXPECT_NE(std::find(client.trace.begin(), client.trace.end(), "QuitGame"), client.trace.end());
        EXPECT_TRUE(IsNetworkQuitting());
        EXPECT_FALSE(IsInWorld());
    }
    {
        ClientHarness client;
        ASSERT_TRUE(CreateMainWindow());
        client.Backend().PostMessage({MessageType::Close});
        // Close destroys the window; its destruction posts the quit message with code 0.
        std::optional<uint32_t> quit;
        // Close and the quit message it leads to may fall into different passes, so a few are
        // allowed, but the loop is bounded in case no quit comes.
        for (int pass = 0; pass < 3 && !quit; ++pass)
            quit = Drain();
        EXPECT_EQ(quit, 0u);
        EXPECT_FALSE(client.Backend().HasMainWindow());
        // Connections closing from here on are the program ending, not losses to report.
        EXPECT_TRUE(IsNetworkQuitting());
    }
}

TEST(WindowProc, TabTogglesWarModeOnceWhileHeldUnlessHoldTabForCombat)
{
    // In Windows key messages bit 30 tells that the key was already down, which marks automatic
    // repeats.
    constexpr uint32_t kRepeat = 1u << 30;
    // The same held key gives one toggle with the option off, since repeats are dropped. With it
    // on, each message asks for war mode with argument 1, which is harmless to repeat.
    struct Case {
        const char* name;
        bool holdTab, inWorld;
        std::vector<uint32_t> keyData;
        std::vector<std::string> calls;
    } cases[] = {
        {"FirstPressToggles", false, true, {1, 1 | kRepeat, 1 | kRepeat}, {"ToggleWarMode(-1)"}},
        {"HoldTabEntersWarOnEveryPress", true, true, {1, 1 | kRepeat}, {"ToggleWarMode(1)", "ToggleWarMode(1)"}},
        {"OutsideTheWorldNothing", false, false, {1}, {}},
    };
    for (const Case& c : cases) {
        ClientHarness client;
        SetBoolOption(u"HoldTabForCombat", c.holdTab);
        SetInWorld(c.inWorld);
        for (uint32_t data : c.keyData)
            client.Backend().PostMessage({MessageType::KeyDown, vk::Tab, data});
        Drain();
        std::vector<std::string> calls;
        // Other steps may land in the trace too, so only entries that begin with this name are
        // kept.
        for (const std::string& step : client.trace)
            if (step.rfind("ToggleWarMode", 0) == 0)
                calls.push_back(step);
        EXPECT_EQ(calls, c.calls) << c.name;
    }
    SetBoolOption(u"HoldTabForCombat", true);
}

TEST(WindowProc, AcceleratorsSwitchTheDisplayModeAndFootsteps)
{
    ClientHarness client;
    ASSERT_TRUE(CreateMainWindow());
    Drain();
    int32_t windowedWidth = ScreenWidth;

    client.Backend().SetKeyDown(vk::Menu, true);
    // Bit 29 of a Windows key message says that Alt was held. The key state is set as well, so
    // both sources agree that this is Alt+Enter.
    client.Backend().PostMessage({MessageType::SysKeyDown, vk::Return, 1u << 29});
    Drain();
    EXPECT_TRUE(IsFullScreen());
    EXPECT_TRUE(client.Backend().IsPopup());
    EXPECT_TRUE(GetBoolOption(u"FullScreen"));
    // The width from before the switch is kept aside, so there is a size to go back to when full
    // screen ends.
    EXPECT_EQ(WindowedWidth, windowedWidth);

    // The same keys lead back, and the FullScreen option follows the display in both directions.
    client.Backend().PostMessage({MessageType::SysKeyDown, vk::Return, 1u << 29});
    Drain();
    EXPECT_FALSE(IsFullScreen());
    EXPECT_FALSE(client.Backend().IsPopup());
    EXPECT_FALSE(GetBoolOption(u"FullScreen"));
    client.Backend().SetKeyDown(vk::Menu, false);

    bool footsteps = GetBoolOption(u"Footsteps");
    client.Backend().SetKeyDown(vk::Control, true);
    client.Backend().SetKeyDown(vk::Shift, true);
    // Control and Shift are held from the lines above; without them this would be an ordinary F.
    client.Backend().PostMessage({MessageType::KeyDown, 'F', 1});
    Drain();
    EXPECT_EQ(GetBoolOption(u"Footsteps"), !footsteps);
    SetBoolOption(u"Footsteps", footsteps);
}

// The options' full-screen box (and the world's entry) switch the display only when it differs
// from the wanted mode, and put the view back at the top left.
TEST(MainWindow, TheFullScreenOptionSwitchesTheDisplayOnlyWhenItDiffers)
{
    ClientHarness client;
    ASSERT_TRUE(CreateMainWindow());
    RegisterDisplayModes();
    RegisterInteractionGumpConfigObserver();
    Drain();
    // Values other than zero, so that the return to the top left can be seen.
    ViewOffsetX = ViewOffsetY = 12;
    // No messages are drained in between: the display has to switch within this call, which needs
    // the registrations made above.
    SetBoolOption(u"FullScreen", true);
    EXPECT_TRUE(IsFullScreen());
    EXPECT_TRUE(client.Backend().IsPopup());
    EXPECT_EQ(ViewOffsetX, 0);
    EXPECT_EQ(ViewOffsetY, 0);
    SyncScreenMode(true); // already full screen: nothing to switch
    EXPECT_TRUE(IsFullScreen());
    SetBoolOption(u"FullScreen", false);
    EXPECT_FALSE(IsFullScreen());
    EXPECT_FALSE(client.Backend().IsPopup());
    SyncScreenMode(false);
    EXPECT_FALSE(IsFullScreen());
    // Takes the registered display modes out again, so later tests start without them.
    SetDisplayModes(nullptr);
}

TEST(WindowProc, TypedCharactersReachTheFocusGumpOrTheSpeechLine)
{
    ClientHarness client;
    std::u16string typed;
    SetSpeechLine(new RecordingSpeechLine(&typed));
    // After the two letters come Esc (27) and Tab (9), which must not show up as text.
    for (uint32_t c : {uint32_t{u'h'}, uint32_t{u'i'}, 27u, 9u})
        client.Backend().PostMessage({MessageType::Char, c});
    Drain();
    // Esc with no prompt, target or focus and Tab without a focus gump type nothing.
    EXPECT_EQ(typed, u"hi");

    RecordingGump<Gump> focus;
    SetKeyboardFocusGump(&focus);
    for (uint32_t c : {uint32_t{u'x'}, 9u, 27u})
        client.Backend().PostMessage({MessageType::Char, c});
    client.Backend().PostMessage({MessageType::KeyDown, vk::Left, 1});
    Drain();
    // Characters arrive with their own codes, Esc and Tab included, while the arrow from KeyDown
    // is 0xE000 plus its key code, so it cannot be mistaken for a letter.
    EXPECT_EQ(focus.keys, (std::vector<int32_t>{'x', 9, 27, 0xE000 + vk::Left}));
    EXPECT_EQ(typed, u"hi");
    // The focus gump is a local object, so focus must be given up before it goes out of scope.
    ReleaseFocus();
    SetSpeechLine(nullptr);
}

// The codes do not map in numeric order: -1 gives 7, -2 gives 0 and -8 gives 3. They travel as
// unsigned values, -1 as 0xFFFFFFFF, and must be read back as signed.
TEST(WindowProc, WalkingCodesTurnIntoDirections)
{
    ClientHarness client;
    // As the window backend posts them for the keypad with NumLock off: characters -1 to -8.
    for (int32_t code = -1; code >= -8; --code)
        client.Backend().PostMessage({MessageType::Char, static_cast<uint32_t>(code)});
    Drain();
    EXPECT_EQ(client.trace, (std::vector<std::string>{"PlayerWalkCommand(7)", "PlayerWalkCommand(0)",
                                                      "PlayerWalkCommand(1)", "PlayerWalkCommand(6)",
                                                      "PlayerWalkCommand(2)", "PlayerWalkCommand(5)",
                                                      "PlayerWalkCommand(4)", "PlayerWalkCommand(3)"}));
}

TEST(WindowProc, PasteIsLimitedByWhereTheTextGoes)
{
    ClientHarness client;
    std::u16string typed;
    SetSpeechLine(new RecordingSpeechLine(&typed));
    client.Backend().SetKeyDown(vk::Control, true);

    // More than the speech line accepts: of 300 characters, 240 arrive and the rest are dropped.
    client.Backend().SetClipboardText(std::u16string(300, u'a'));
    client.Backend().PostMessage({MessageType::KeyDown, 'V', 1});
    Drain();
    EXPECT_EQ(typed.size(), 240u);

    // A text field that records the keys it is handed.
    struct RecordingField : InputControlGump {
        RecordingField() : InputControlGump(0, 0, uint16_t{10}, uint16_t{10}, 0, 80, 1, 0, 1, 0, 0) {}
        void OnKeyDown(int32_t key) override { keys.push_back(key); }
        std::vector<int32_t> keys;
    } field;
    SetKeyboardFocusGump(&field);
    // A text field takes the paste only up to the first line break, so "two" never reaches it.
    client.Backend().SetClipboardText(u"one\r\ntwo");
    client.Backend().PostMessage({MessageType::KeyDown, 'V', 1});
    Drain();
    EXPECT_EQ(field.keys, (std::vector<int32_t>{'o', 'n', 'e'}));

    RecordingGump<Gump> page;
    SetKeyboardFocusGump(&page);
    client.Backend().SetClipboardText(u"a\rb");
    // Called directly, without the key message. A gump that is not a text field gets everything,
    // and the carriage return arrives as a key of its own.
    PasteFromClipboard();
    EXPECT_EQ(page.keys, (std::vector<int32_t>{'a', '\r', 'b'}));

    ReleaseFocus();
    SetSpeechLine(nullptr);
}

TEST(WindowProc, StandardCursorKinds)
{
    ClientHarness client;
    // Before the world is entered every cursor is the standard one.
    SetStandardCursor(5);
    // Argument 5 gives kind 17 here but kind 0 once the world is entered, as the table below
    // shows.
    EXPECT_EQ(GetCursorKind(), 17);
    SetInWorld(true);
    // In the world 9 and 39 still give kind 17, while 1, 5 and 35 give kind 0.
    for (auto [argument, kind] : {std::pair{5, 0}, {9, 17}, {35, 0}, {1, 0}, {39, 17}}) {
        SetStandardCursor(argument);
        EXPECT_EQ(GetCursorKind(), kind) << argument;
    }
    SetInWorld(false);
}

TEST(MouseTimer, FollowsTheCursorAndStopsCleanly)
{
    ClientHarness client;
    SetBoolOption(u"MouseThread$", true);
    InitCursors();
    EnableSoftwareCursor(1);
    // The lock exists before the timer starts and is deleted only after it has stopped, so a timer
    // call can never meet a missing lock.
    CreateMouseTimerLock();
    StartMouseTimer();
    ASSERT_NE(GetMouseTimerId(), 0u);
    client.Backend().SetCursorPosition(12, 34);
    int32_t x = 0, y = 0;
    // The position arrives on the timer's own schedule, so it is polled every 5 ms for about two
    // seconds at most and the loop ends as soon as it matches.
    for (int i = 0; i < 400 && (x != 12 || y != 34); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        GetCursorPoint(x, y);
    }
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    // The redraw is left to the main thread.
    EXPECT_TRUE(ServicePendingCursorRedraw());
    StopMouseTimer();
    EXPECT_EQ(GetMouseTimerId(), 0u);
    DeleteMouseTimerLock();
    EnableSoftwareCursor(0);
}

} // namespace

TEST(WindowProc, ActivationAndEscReachAServersTargetRequest)
{
    ClientHarness client;
    std::vector<std::vector<uint8_t>> sent;
    // Writes into the vector declared above it, so the vector must live longer than the recorder.
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    // Bytes two to five hold the request's number, 0x1234 with the high byte first, followed by 2;
    // both come back in the reply.
    const std::vector<uint8_t> request = {0x6C, 1, 0, 0, 0x12, 0x34, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    HandleTargetRequest(request);
    ASSERT_TRUE(IsTargetCursorUp());

    // Losing and regaining activation must neither answer the request nor take its cursor away.
    client.Backend().PostMessage({MessageType::Activate, 0});
    client.Backend().PostMessage({MessageType::Activate, 1});
    Drain();
    EXPECT_EQ(GetCursorKind(), 17);
    EXPECT_TRUE(sent.empty());

    client.Backend().PostMessage({MessageType::Char, 27});
    Drain();
    EXPECT_FALSE(IsTargetCursorUp());
    // Esc answers with the number and the 2 from the request, no object and 0xFFFF for both
    // coordinates, so the server learns that nothing was chosen.
    const Packet cancel = BuildTargetReply(0, 0x1234, 2, 0, 0xFFFF, 0xFFFF, 0, 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::vector<uint8_t>(cancel.Bytes().begin(), cancel.Bytes().end()));
    // The recorder is a local object, so it is unhooked before it is destroyed.
    SetSentPacketSink(nullptr);
    ResetTargetingState();
}
