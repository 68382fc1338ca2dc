// The cursor module: the mouse state, the software cursor drawn into the back buffer, and the
// screen lock that frame presentation, display-mode switches and the mouse timer share.
#pragma once

#include <cstdint>

namespace platform {
class CriticalSection;
}

void InitCursors();
void ShutdownCursors();

// Held while the back buffer is copied to the screen, while the display mode changes and while
// the mouse timer stops. Recursive. Valid between InitCursors and ShutdownCursors; before and
// after, a process-lifetime fallback lock is returned so callers never see null.
platform::CriticalSection& GetScreenLock();

void EnableSoftwareCursor(int32_t value);
// Called by frame presentation with the screen lock held.
void DrawSoftwareCursor();
void EraseSoftwareCursor();
void RedrawSoftwareCursor(int32_t takeLock);

void UpdateCursorShape();
bool IsCursorChanged();
void GetCursorPoint(int32_t& x, int32_t& y);
void HandleMouseMove(int32_t x, int32_t y);
void SetCursorKind(int32_t kind);
int32_t GetCursorKind();
// Cursor kind 0 for the arguments 1-8 and 31-38, otherwise kind 17.
void SetStandardCursor(int32_t argument);

// Loads the cursor images from the art file.
void LoadCursorImages();

// The mouse timer never touches the display: a redraw it asks for (RedrawSoftwareCursor from the
// timer thread) is only noted, and the main thread carries it out here once per loop pass.
// True when a redraw was pending.
bool ServicePendingCursorRedraw();
