// The window procedure: what each window message does (Win32 meaning, through the platform
// layer's message queue), the key handling, the accelerators, typed characters and clipboard
// paste.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

// Handles one message. The window-position-changing message is adjusted in place.
void WindowProc(platform::Message& message);

// Turns Alt+Enter into command 40089 and Ctrl+Shift+F into 40143 (and the two unused entries),
// handling the command at once. True when the key matched.
bool TranslateAccelerator(const platform::Message& message);

// Typed characters, or a negative walking code (-1 to -8).
void DispatchCharInput(int32_t code);
void PasteFromClipboard();

// The screen size that a client area of width x height gives (resize permission, the game-area
// minimum, multiples of 4).
void ApplyClientSize(int32_t width, int32_t height);
