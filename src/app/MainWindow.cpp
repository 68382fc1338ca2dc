/*
 * Owns the main window's life, its switch between windowed and full screen, and the timer that
 * follows the mouse from a second thread. A mode switch changes the style, the surfaces and the
 * full-screen flag under the screen lock, then stores the option, which CreateMainWindow reads to
 * restore the mode. The timer's order matters: its lock must exist before StartMouseTimer, and
 * StopMouseTimer must run before the lock is deleted. Its callback shares the timer id and the
 * running and busy flags with the main thread's start and stop calls.
 */
#include "app/MainWindow.h"

#include "core/Config.h"
#include "core/ExitHandlers.h"
#include "core/OptionWriters.h"
#include "core/Options.h"
#include "core/Utf16.h"
#include "app/WindowProc.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/Screen.h"
#include "gumps/interaction/InteractionGumps.h"
#include "platform/Platform.h"
#include "services/Browser.h"
#include "ui/Cursor.h"
#include "ui/WindowServices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Written by both mode switches: the screen's size on entering full screen, the back buffer's size
// on returning to the window.
int32_t WindowedWidth = 640;
int32_t WindowedHeight = 480;
int32_t ViewOffsetX = 0;
int32_t ViewOffsetY = 0;
int32_t WindowActive = 1;
int32_t ScreenModeSwitching = 0;
int32_t SystemCursorShown = 1;

namespace {

bool g_fullScreen = false;
std::array<RegisteredWindowClose, kRegisteredWindowCount> g_registered{};

std::atomic<uint32_t> g_mouseTimerId{0};
// Guards g_mouseTimerRunning, which is a plain bool for that reason. While the lock does not exist
// the callback returns without doing anything.
std::unique_ptr<platform::CriticalSection> g_mouseTimerLock;
bool g_mouseTimerRunning = false;
std::atomic<bool> g_mouseTimerBusy{false};

// The window-class marker: a second client finds it while this window exists.
platform::NamedLock& WindowMarker()
{
    static platform::NamedLock marker;
    return marker;
}

} // namespace

bool IsFullScreen() { return g_fullScreen; }

const char* WindowMarkerName() { return "VelmoraOnlineWindow"; }

bool CreateMainWindow()
{
    platform::Backend& backend = platform::GetBackend();
    platform::DesktopInfo desktop = backend.GetDesktopInfo();
    // Capped by the desktop: on one of 800x400 the window is asked for at 640x400.
    int32_t width = std::min(640, desktop.width);
    int32_t height = std::min(480, desktop.height);
    if (!backend.CreateMainWindow(kWindowTitle, width, height))
        return false;
    ForgetWindowFrameSize();
    // Set only once the window exists, so a failed creation leaves no marker behind for a second
    // client to find.
    WindowMarker().Create(WindowMarkerName());
    // The window carries the account's full name when both parts are known.
    const std::string& account = GetAccountName();
    const std::string& lastName = GetConfigSettings().accountLastName;
    // The joined name is a temporary that lives until this call returns, so the pointer must not
    // be kept beyond it.
    SetWindowTitle(account.empty() || lastName.empty() ? nullptr : (account + ' ' + lastName).c_str());
    // A toggle, not a set: it relies on the new window starting in windowed mode.
    if (GetOption(BoolOpt::FullScreen))
        SendToggleScreenMode();
    return true;
}

void DestroyMainWindowHandle()
{
    platform::GetBackend().DestroyMainWindow();
    WindowMarker().Close();
}

void SendToggleScreenMode()
{
    // A message sent to the own window is handled at once.
    platform::Message command{platform::MessageType::Command, kCommandToggleScreenMode};
    WindowProc(command);
}

namespace {

// Lets code that knows only the DisplayModes interface reach the functions of this window.
class MainWindowModes final : public DisplayModes {
public:
    // The leading :: is needed; without it the member would call itself without end.
    bool IsFullScreen() override { return ::IsFullScreen(); }
    void ToggleScreenMode() override
    {
        SendToggleScreenMode();
        ViewOffsetX = ViewOffsetY = 0;
    }
    void LeaveFullScreen() override { SetWindowedMode(); }
};

// A static object, so the pointer handed over by RegisterDisplayModes stays valid while the
// program runs.
MainWindowModes g_modes;

} // namespace

void RegisterDisplayModes() { SetDisplayModes(&g_modes); }

void SetFullScreenMode()
{
    {
        platform::CriticalSectionGuard guard(GetScreenLock());
        platform::GetBackend().SetPopupStyle(true);
        // Read before CreatePrimarySurface, since in full screen the image takes the display
        // mode's size.
        WindowedWidth = ScreenWidth;
        WindowedHeight = ScreenHeight;
        CreatePrimarySurface();
        g_fullScreen = true;
    }
    // Done after the screen lock is released, so the mouse timer does not wait for the
    // configuration to be written.
    SetOption(BoolOpt::FullScreen, true);
    SaveCharacterConfig();
    if (IsRuntimeDebugMsg()) {
        char line[96];
        std::snprintf(line, sizeof line, "Switching to Full Screen Mode %dx%d", ScreenWidth, ScreenHeight);
        ShowSystemMessage(33, 3, line);
    }
}

void SetWindowedMode()
{
    {
        platform::CriticalSectionGuard guard(GetScreenLock());
        platform::Backend& backend = platform::GetBackend();
        // Full screen is left first: a window system ignores a border change on a full-screen
        // window, and the caption and frame would not come back.
        ReleaseDirectDraw();
        backend.SetPopupStyle(false);
        // The image had the display mode's size; in the window it is the game's again, and the
        // window takes that size, so the game shows 1:1 whatever the mode was.
        SetBackBufferSize(GetGameAreaWidth(), GetGameAreaHeight());
        ResetGdiDC();
        // Taken after SetBackBufferSize, so these hold the game's size and not that of the display
        // mode just left.
        WindowedWidth = BackBuffer.width;
        WindowedHeight = BackBuffer.height;
        int32_t x = 0, y = 0;
        backend.GetWindowPosition(x, y);
        SetWindowClientSize(x, y, WindowedWidth, WindowedHeight);
        g_fullScreen = false;
    }
    SetOption(BoolOpt::FullScreen, false);
    SaveCharacterConfig();
    if (IsRuntimeDebugMsg()) {
        char line[96];
        std::snprintf(line, sizeof line, "Switching to Windowed Mode %dx%d", ScreenWidth, ScreenHeight);
        ShowSystemMessage(33, 3, line);
    }
}

void GetWindowPosition(int32_t& x, int32_t& y) { platform::GetBackend().GetWindowPosition(x, y); }

void ClearRegisteredWindows() { g_registered.fill(nullptr); }

void CloseRegisteredWindows()
{
    for (auto& slot : g_registered)
        if (slot != nullptr)
            slot();
}

void CreateMouseTimerLock() { g_mouseTimerLock = std::make_unique<platform::CriticalSection>(); }
void DeleteMouseTimerLock() { g_mouseTimerLock.reset(); }

void StartMouseTimer()
{
    // A second call while a timer is running does nothing, so there is one timer at most.
    if (!GetOption(AdvancedOpt::MouseThread) || g_mouseTimerId != 0 || !platform::GetBackend().HasPointingDevice())
        return;
    // Fires every 25 ms, 40 times a second. The 1 is the user value the callback checks. A
    // callback that comes before the id is stored finds no match and skips its work; the next one
    // does it.
    g_mouseTimerId = platform::StartPeriodicTimer(25, MouseTimerCallback, 1);
}

void StopMouseTimer()
{
    uint32_t id;
    {
        platform::CriticalSectionGuard guard(GetScreenLock());
        // Takes the id and clears it in one step: a second call gets 0 and stops nothing, and a
        // callback that starts from now on no longer matches.
        id = g_mouseTimerId.exchange(0);
    }
    // Joined outside the screen lock: a running callback may be waiting for that lock to redraw
    // the cursor, and it must be able to finish.
    if (id != 0)
        platform::StopPeriodicTimer(id);
}

uint32_t GetMouseTimerId() { return g_mouseTimerId; }

void MouseTimerCallback(uint32_t id, uintptr_t user)
{
    platform::CriticalSection* lock = g_mouseTimerLock.get();
    if (lock == nullptr)
        return;
    {
        platform::CriticalSectionGuard guard(*lock);
        // A callback that arrives while the previous one is still at work gives up here. The lock
        // covers only the flag, so the late one does not wait for a whole redraw.
        if (g_mouseTimerRunning)
            return;
        g_mouseTimerRunning = true;
    }
    if (id == g_mouseTimerId && user == 1 && !g_mouseTimerBusy.exchange(true)) {
        int32_t x = 0, y = 0, storedX = 0, storedY = 0;
        platform::GetBackend().GetCursorClientPosition(x, y);
        GetCursorPoint(storedX, storedY);
        UpdateCursorShape();
        // A resting pointer costs no redraw unless its shape has changed.
        if (x != storedX || y != storedY || IsCursorChanged()) {
            HandleMouseMove(x, y);
            RedrawSoftwareCursor(1);
        }
        g_mouseTimerBusy = false;
    }
    // The flag must be cleared on this way out, or every later callback would give up at the test
    // above.
    platform::CriticalSectionGuard guard(*lock);
    g_mouseTimerRunning = false;
}

void ResetWindowState()
{
    ClearRegisteredWindows();
    // Only forgets the id and does not stop the timer, so StopMouseTimer has to come first if one
    // is running.
    g_mouseTimerId = 0;
    WindowActive = 1;
    ScreenModeSwitching = 0;
}
