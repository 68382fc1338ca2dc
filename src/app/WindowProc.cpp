/*
 * Turns the platform's window messages into client actions. WindowProc refreshes the system
 * cursor, then routes a message by type to a handler here or straight to another module;
 * TranslateAccelerator builds a Command message and sends it back through WindowProc. A key press
 * passes war mode, key capture, macros, help and paste, in that order, before a gump or the speech
 * line sees it, while typed and pasted characters meet in DispatchCharInput. The handlers share
 * globals such as ScreenModeSwitching, WindowActive and the screen size.
 */
#include "app/WindowProc.h"

#include "app/Application.h"
#include "core/Config.h"
#include "world/Mobile.h"
#include "app/MainWindow.h"
#include "core/Options.h"
#include "core/StepTrace.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/Screen.h"
#include "gumps/interaction/InteractionGumps.h"
#include "house/HouseCustomization.h"
#include "login/LoginFlow.h"
#include "net/Socket.h"
#include "media/Music.h"
#include "ui/Targeting.h"
#include "services/Help.h"
#include "ui/Cursor.h"
#include "ui/Desktop.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/MouseInput.h"
#include "ui/NameBars.h"
#include "ui/SpeechLine.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WarMode.h"

#include <algorithm>
#include <cstdio>

namespace {

using platform::MessageType;
namespace vk = platform::vk;

// Bit 30 of a key message's flags is set when the key was already down, which marks auto-repeat.
constexpr uint32_t kKeyWasDown = 1u << 30;

// Adding 3 and clearing the two low bits leaves multiples of 4 alone: 800 stays 800, 801 becomes
// 804.
int32_t RoundUpTo4(int32_t value) { return (value + 3) & ~3; }

bool KeyDown(uint32_t key) { return platform::GetBackend().IsKeyDown(key); }

// The system cursor is hidden while the client draws its own: with focus, in full screen or
// over the screen area.
void UpdateSystemCursor()
{
    platform::Backend& backend = platform::GetBackend();
    int32_t x = 0, y = 0;
    backend.GetCursorClientPosition(x, y);
    bool inside = x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
    bool hide = backend.HasKeyboardFocus() && (IsFullScreen() || inside);
    // This runs for every message, so the backend is called only when the wanted state differs
    // from SystemCursorShown.
    if (hide && SystemCursorShown != 0) {
        SystemCursorShown = 0;
        backend.ShowSystemCursor(false);
    } else if (!hide && SystemCursorShown == 0) {
        SystemCursorShown = 1;
        backend.ShowSystemCursor(true);
    }
}

void SwitchDisplayMode()
{
    // While this flag is set, WindowProc ignores a Destroy message, so a window torn down by the
    // switch does not save the desktop and quit.
    ScreenModeSwitching = 1;
    if (IsFullScreen())
        SetWindowedMode();
    else
        SetFullScreenMode();
    ScreenModeSwitching = 0;
}

// The window is held to the sizes the client can draw: at least the game area, in steps of 4,
// no larger than the desktop; exactly the game area without the resize permission. The platform
// reports client sizes and adds the frame itself.
void AdjustPositionChanging(platform::Message& message)
{
    int32_t proposedWidth = static_cast<int32_t>(message.a), proposedHeight = static_cast<int32_t>(message.b);
    int32_t width = proposedWidth, height = proposedHeight;
    int32_t minWidth = GetGameAreaWidth(), minHeight = GetGameAreaHeight();
    if (GetConfigSettings().allowWindowResize) {
        width = RoundUpTo4(std::max(width, minWidth));
        height = RoundUpTo4(std::max(height, minHeight));
        platform::DesktopInfo desktop = platform::GetBackend().GetDesktopInfo();
        // The game area wins over a smaller desktop: with a minimum of 800 and a desktop 640 wide,
        // the cap is 800, not 640.
        width = std::min(width, std::max(desktop.width, minWidth));
        height = std::min(height, std::max(desktop.height, minHeight));
    } else {
        width = minWidth;
        height = minHeight;
    }
    message.a = static_cast<uint32_t>(width);
    message.b = static_cast<uint32_t>(height);
    // The platform has already applied the proposal; a size the client refuses is replaced at
    // once, which reports the new size again (and that one is kept).
    platform::Backend& backend = platform::GetBackend();
    if ((width != proposedWidth || height != proposedHeight) && backend.HasMainWindow() && !IsFullScreen()) {
        int32_t x = 0, y = 0;
        backend.GetWindowPosition(x, y);
        SetWindowClientSize(x, y, width, height);
    }
}

void HandleKeyDown(const platform::Message& message)
{
    uint32_t key = message.a, flags = message.b;
    bool inWorld = IsInWorld();
    // With the hold option, repeats of a held Tab find the war flag set and do nothing. Without
    // it, the repeat bit keeps a held Tab from flipping the mode again and again. Tab then goes on
    // to the checks below.
    if (key == vk::Tab && inWorld) {
        if (GetOption(BoolOpt::HoldTabForCombat)) {
            if (!GetPlayerWarFlag()) {
                TraceStep("ToggleWarMode(1)");
                ToggleWarMode(1);
            }
        } else if ((flags & kKeyWasDown) == 0) {
            TraceStep("ToggleWarMode(-1)");
            ToggleWarMode(-1);
        }
    } else if ((key == vk::Control || key == vk::Shift) && inWorld) {
        // Either key alone passes false here; the bars need the option and both keys held.
        ShowAllNameBars(GetOption(BoolOpt::ObjectHandles) && KeyDown(vk::Control) && KeyDown(vk::Shift));
    }

    Gump* focus = GetKeyboardFocusGump();
    // An options gump that is capturing a key takes it before the macro lookup, so a key already
    // bound to a macro can be captured without starting that macro.
    if (focus != nullptr) {
        if (Gump* options = FindOptionsGumpCapturing(focus)) {
            StoreCapturedKey(options, key, flags);
            options->OnChildChanged(focus);
            return;
        }
    }

    bool ctrl = KeyDown(vk::Control), shift = KeyDown(vk::Shift), alt = KeyDown(vk::Menu);
    int32_t macro = FindMacroForKey(key, ctrl, alt, shift);
    if (macro >= 0) {
        TraceStep("StartMacro");
        StartMacro(macro);
        if (alt) {
            // The character message that Alt with the key produces must not reach the speech line.
            platform::Message pending;
            platform::GetBackend().PeekMessage(pending);
        }
        return;
    }

    // F1 gets here only when no macro is bound to it, since a found macro has already returned. A
    // help gump that is already open is moved into view instead of a second one being opened.
    if (key == vk::F1 && !ctrl && !shift && !alt) {
        if (Gump* help = GetContextHelpGump()) {
            ClampGumpToScreen(help);
            help->BringToFront(0);
        } else {
            std::u16string page;
            ShowCurrentHelpPage(page);
            OpenContextHelpGump(page);
        }
        TraceStep("ContextHelp");
        return;
    }

    if (key == 'V' && ctrl && !shift && !alt)
        PasteFromClipboard();

    // The focus is read again because the calls above, pasting among them, run other handlers that
    // may have changed it.
    focus = GetKeyboardFocusGump();
    if (focus != nullptr) {
        switch (key) {
        case vk::Prior: case vk::Next: case vk::End: case vk::Home: case vk::Left: case vk::Up:
        case vk::Right: case vk::Down: case vk::Insert: case vk::Delete:
            // Navigation keys share OnKeyDown with typed characters, so the offset keeps the two
            // apart. In Win32 numbering Left is 0x25, which is also the character '%'; it is sent
            // as 0xE025.
            focus->OnKeyDown(static_cast<int32_t>(0xE000 + key));
            return;
        default: break;
        }
    } else if (SpeechLine* line = GetSpeechLine(); line != nullptr && line->OnKeyDown(key, flags) != 0) {
        return;
    }
    // Alt and F10 are swallowed so that no menu activates; everything else is the platform's.
}

void HandleKeyUp(const platform::Message& message)
{
    if (!IsInWorld())
        return;
    if (message.a == vk::Tab) {
        // Releasing Tab ends war mode only under the hold option; in toggle mode the key press
        // alone decides.
        if (GetOption(BoolOpt::HoldTabForCombat) && GetPlayerWarFlag()) {
            TraceStep("ToggleWarMode(0)");
            ToggleWarMode(0);
        }
    } else if (message.a == vk::Control || message.a == vk::Shift) {
        ShowAllNameBars(false);
    }
}

void HandleCommand(uint32_t id)
{
    switch (id) {
    case kCommandToggleScreenMode:
    case kCommandToggleScreenModeMenu:
        SwitchDisplayMode();
        break;
    case kCommandToggleFootsteps:
        SetOption(BoolOpt::Footsteps, !GetOption(BoolOpt::Footsteps));
        break;
    default:
        break;
    }
}

} // namespace

void ApplyClientSize(int32_t width, int32_t height)
{
    // A minimized window can report a zero size; the last screen size is kept then.
    if (width == 0 || height == 0)
        return;
    if (GetConfigSettings().allowWindowResize) {
        // A reported 1021 x 700 with a game area of 800 x 600 gives 1024 x 700. Without the resize
        // permission the reported size is ignored and the game area is used.
        ScreenWidth = RoundUpTo4(std::max(width, GetGameAreaWidth()));
        ScreenHeight = RoundUpTo4(std::max(height, GetGameAreaHeight()));
        ViewOffsetX = std::max(ViewOffsetX, 0);
        ViewOffsetY = std::max(ViewOffsetY, 0);
    } else {
        ViewOffsetX = ViewOffsetY = 0;
        ScreenWidth = GetGameAreaWidth();
        ScreenHeight = GetGameAreaHeight();
    }
}

// Each shortcut needs its exact modifiers, so Ctrl+Alt+Enter matches nothing. The two unused
// commands do nothing in HandleCommand, yet their keys still count as matched and give true.
bool TranslateAccelerator(const platform::Message& message)
{
    if (message.type != MessageType::KeyDown && message.type != MessageType::SysKeyDown)
        return false;
    bool ctrl = KeyDown(vk::Control), shift = KeyDown(vk::Shift);
    // Alt is down for a system key, and the key data says so too (bit 29).
    bool alt = message.type == MessageType::SysKeyDown || KeyDown(vk::Menu);
    // Zero stands for "no match", so no command id may be 0.
    uint32_t command = 0;
    if (message.a == vk::Return && alt && !ctrl && !shift)
        command = kCommandToggleScreenMode;
    else if (message.a == 'F' && ctrl && shift && !alt)
        command = kCommandToggleFootsteps;
    else if (message.a == 'Z' && ctrl && !shift && !alt)
        command = kCommandUnused1;
    else if (message.a == 'Z' && alt && !ctrl && !shift)
        command = kCommandUnused2;
    if (command == 0)
        return false;
    platform::Message commandMessage{MessageType::Command, command};
    WindowProc(commandMessage);
    return true;
}

void WindowProc(platform::Message& message)
{
    UpdateSystemCursor();
    switch (message.type) {
    case MessageType::Create:
        StartMouseTimer();
        break;
    case MessageType::Destroy:
        // Only a Destroy outside a display mode switch ends the program.
        if (ScreenModeSwitching != 0)
            break;
        SaveDesktop();
        // From here a closing connection is the program ending, not a loss to report.
        SetNetworkQuitting(true);
        platform::GetBackend().PostQuitMessage(0);
        break;
    case MessageType::Size:
        ApplyClientSize(static_cast<int32_t>(message.a), static_cast<int32_t>(message.b));
        // The reset comes after ApplyClientSize, once ScreenWidth and ScreenHeight are up to date.
        ResetGdiDC();
        break;
    case MessageType::Activate:
        if (message.a != 0) {
            WindowActive = 1;
            if (IsTargetCursorUp())
                SetCursorKind(17);
        } else {
            WindowActive = 0;
        }
        break;
    case MessageType::Paint:
        break;
    case MessageType::Close:
        // In the world, closing goes through QuitGame; elsewhere the window is destroyed directly.
        if (IsInWorld()) {
            TraceStep("QuitGame");
            QuitGame();
        } else {
            DestroyMainWindowHandle();
        }
        break;
    case MessageType::PositionChanging:
        AdjustPositionChanging(message);
        break;
    case MessageType::KeyDown:
    case MessageType::SysKeyDown:
        HandleKeyDown(message);
        break;
    case MessageType::KeyUp:
        HandleKeyUp(message);
        break;
    case MessageType::Char:
        DispatchCharInput(static_cast<int32_t>(message.a));
        break;
    case MessageType::Command:
        HandleCommand(message.a);
        break;
    case MessageType::LeftButtonDown:
    case MessageType::RightButtonDown: {
        // Capture keeps mouse messages coming while a drag leaves the window, so the release is
        // seen here too.
        platform::GetBackend().SetMouseCapture(true);
        // The cast restores the sign of a 16-bit coordinate, which goes negative left of or above
        // the client area: 0xFFFB becomes -5.
        int32_t x = static_cast<int16_t>(message.x), y = static_cast<int16_t>(message.y);
        if (message.type == MessageType::LeftButtonDown)
            HandleLeftButtonDown(x, y);
        else
            HandleRightButtonDown(x, y);
        break;
    }
    case MessageType::LeftButtonUp:
    case MessageType::RightButtonUp: {
        platform::GetBackend().SetMouseCapture(false);
        int32_t x = static_cast<int16_t>(message.x), y = static_cast<int16_t>(message.y);
        if (message.type == MessageType::LeftButtonUp)
            HandleLeftButtonUp(x, y);
        else
            HandleRightButtonUp(x, y);
        break;
    }
    case MessageType::HotKey:
        // A system hot key can arrive while another program is in front; it is ignored then. The
        // message carries the macro index itself.
        if (WindowActive != 0)
            StartMacro(static_cast<int32_t>(message.a));
        break;
    case MessageType::MidiNotify:
        OnMidiNotify();
        break;
    default:
        break;
    }
}

// Tab, Escape and the walking codes are picked out first; what remains goes to the focused gump
// or, without one, to the speech line.
void DispatchCharInput(int32_t code)
{
    Gump* focus = GetKeyboardFocusGump();
    // Tab goes only to a focused gump and never reaches the speech line as text.
    if (code == 9) {
        if (focus != nullptr)
            focus->OnKeyDown(code);
        return;
    }
    if (code == 27) {
        // An open popup menu is the nearest thing to the pointer: Escape dismisses it and nothing
        // else, as a click beside it would.
        if (IsPopupMenuOpen()) {
            ClosePopupMenu();
            return;
        }
        // One Escape ends one thing: a pending prompt first, then the target cursor, then the
        // focused gump's own handling. Without a speech line the prompt flag is simply cleared.
        if (PromptPending != 0) {
            if (SpeechLine* line = GetSpeechLine())
                line->SendSpeechLine(0, "");
            else
                PromptPending = 0;
        } else if (IsTargetCursorUp()) {
            CancelTarget();
        } else if (focus != nullptr) {
            focus->OnKeyDown(code);
        }
        // This is no part of the chain above: the same Escape that cancelled a target also cancels
        // a house placement. Only the popup case returns before it.
        if (IsHouseCustomizationOpen())
            CancelHousePlacement();
        return;
    }
    if (code >= -8 && code <= -1) {
        // Walking codes in keypad layout order to directions 0..7 (north first, clockwise).
        static constexpr int32_t kDirection[8] = {7, 0, 1, 6, 2, 5, 4, 3};
        // The code becomes an index from 0 to 7: -1 gives index 0 and direction 7 (northwest), -2
        // gives 0 (north), -8 gives index 7 and direction 3 (southeast).
        int32_t direction = kDirection[-code - 1];
        char name[32];
        std::snprintf(name, sizeof name, "PlayerWalkCommand(%d)", direction);
        TraceStep(name);
        PlayerWalkCommand(direction, 0);
        return;
    }
    if (focus != nullptr)
        focus->OnKeyDown(code);
    else if (SpeechLine* line = GetSpeechLine())
        line->OnChar(static_cast<char16_t>(code));
}

void PasteFromClipboard()
{
    std::optional<std::u16string> text = platform::GetBackend().GetClipboardText();
    if (!text)
        return;
    Gump* focus = GetKeyboardFocusGump();
    // Without a focused gump the text goes to the speech line, 240 characters at most and one
    // line. Text entry controls take 80 and also one line; any other focused gump takes 1000 with
    // line ends passed on.
    size_t limit = 240;
    bool stopAtReturn = true;
    if (focus != nullptr) {
        if (focus->IsKind(GumpKind::InputControl) || focus->IsKind(GumpKind::UnicodeInputControl)) {
            limit = 80;
        } else {
            limit = 1000;
            stopAtReturn = false;
        }
    }
    size_t count = 0;
    for (char16_t c : *text) {
        if (count >= limit || (stopAtReturn && c == u'\r'))
            break;
        // Text from other programs here often ends its lines with a line feed alone; it ends the
        // line as a carriage return does.
        if (stopAtReturn && c == u'\n')
            break;
        // Pasted text takes the path of typed text. A char16_t widens to a non-negative number, so
        // it cannot be mistaken for a walking code.
        DispatchCharInput(c);
        ++count;
    }
}
