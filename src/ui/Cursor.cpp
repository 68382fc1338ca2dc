// Until the gump framework lands, the cursor module keeps only its state and the screen lock.
#include "ui/Cursor.h"

#include "platform/Platform.h"

namespace {

platform::CriticalSection& ScreenLock()
{
    static platform::CriticalSection lock;
    return lock;
}

int32_t g_cursorKind = 17;
int32_t g_pointX = 0, g_pointY = 0;
bool g_cursorChanged = false;
int32_t g_softwareCursorEnabled = 0;

} // namespace

void InitCursors() { g_cursorKind = 17; }
void ShutdownCursors() {}
platform::CriticalSection& GetScreenLock() { return ScreenLock(); }
void EnableSoftwareCursor(int32_t value) { g_softwareCursorEnabled = value; }
void DrawSoftwareCursor() {}
void EraseSoftwareCursor() {}
void RedrawSoftwareCursor(int32_t) { g_cursorChanged = false; }
void UpdateCursorShape() {}
bool IsCursorChanged() { return g_cursorChanged; }

void GetCursorPoint(int32_t& x, int32_t& y)
{
    x = g_pointX;
    y = g_pointY;
}

void HandleMouseMove(int32_t x, int32_t y)
{
    g_pointX = x;
    g_pointY = y;
}

void SetCursorKind(int32_t kind)
{
    if (kind != g_cursorKind) {
        g_cursorKind = kind;
        g_cursorChanged = true;
    }
}

int32_t GetCursorKind() { return g_cursorKind; }
