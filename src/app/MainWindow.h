// The client's one window: its creation and title, the screen size that frames are presented
// to, the switch between a window and full screen, message boxes, the standard cursor, and the
// 25 ms mouse timer that samples the cursor on a thread of its own.
//
// The mouse timer only touches the cursor module (its point and image under the cursor locks)
// and notes redraws for the main thread; it never calls the window system.
#pragma once

#include "core/ProgramState.h"

#include "core/MessageBox.h"
#include "graphics/ScreenRect.h"

#include <cstdint>

inline constexpr const char* kWindowTitle = kMainWindowTitle;

// Command ids of the window (accelerators and menu).
inline constexpr uint32_t kCommandToggleScreenMode = 40089;
inline constexpr uint32_t kCommandToggleScreenModeMenu = 40043;
inline constexpr uint32_t kCommandToggleFootsteps = 40143;
inline constexpr uint32_t kCommandUnused1 = 40114;
inline constexpr uint32_t kCommandUnused2 = 40117;

// The screen size saved when full screen is entered.
extern int32_t WindowedWidth;
extern int32_t WindowedHeight;
// The two offsets of the scrolling view, kept non-negative.
extern int32_t ViewOffsetX;
extern int32_t ViewOffsetY;
// 1 while the window is active.
extern int32_t WindowActive;
// Set while the display mode changes, so that a destroy message meanwhile does not end the program.
extern int32_t ScreenModeSwitching;
// Whether the platform cursor is shown.
extern int32_t SystemCursorShown;

bool IsFullScreen();

// The name the window holds while it exists; another client finds it taken.
const char* WindowMarkerName();

// Creates and shows the window (start-up); switches to full screen when the option FullScreen
// is on. False when the window system refuses.
bool CreateMainWindow();
void DestroyMainWindowHandle();
// "Velmora Online", followed by " - " and the text when one is given.
void SetWindowTitle(const char* text);
void SendToggleScreenMode();
// Lets the windows above switch the display (the options' full-screen box, the world's entry).
void RegisterDisplayModes();
void SetFullScreenMode();
void SetWindowedMode();
void GetWindowPosition(int32_t& x, int32_t& y);

// The list of further windows that receive a close request at shutdown.
inline constexpr int32_t kRegisteredWindowCount = 256;
using RegisteredWindowClose = void (*)();
void ClearRegisteredWindows();
void CloseRegisteredWindows();

// --- Mouse timer
void CreateMouseTimerLock();
void DeleteMouseTimerLock();
// Starts the 25 ms timer when the advanced option MouseThread is on.
void StartMouseTimer();
// Stops the timer (id taken under the screen lock, thread joined outside it).
void StopMouseTimer();
// tests only: lets a test read what the program keeps.
uint32_t GetMouseTimerId();
void MouseTimerCallback(uint32_t id, uintptr_t user);

// Window-module state back to its start values (start-up step 17 and tests).
void ResetWindowState();
