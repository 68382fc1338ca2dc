// Message boxes any subsystem may show: through the platform layer's window (or stderr when
// there is none), never blocking without a display.
#pragma once

// A box with an OK button; with endProcess the program ends with exit code 1 after it, once the
// exit handlers ran.
void ShowMessageBox(const char* text, const char* caption, bool endProcess);
void ShowMessageBoxW(const char16_t* text, const char* caption, bool endProcess);
