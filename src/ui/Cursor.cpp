#include "ui/Cursor.h"

#include "core/Placeholder.h"

#include "platform/Platform.h"

#include <atomic>

namespace {

platform::CriticalSection& ScreenLock()
{
    static platform::CriticalSection lock;
    return lock;
}

platform::CriticalSection& PointLock()
{
    static platform::CriticalSection lock;
    return lock;
}

std::atomic<int32_t> g_cursorKind{17};
int32_t g_pointX = 0, g_pointY = 0;
std::atomic<bool> g_cursorChanged{false};
std::atomic<bool> g_redrawPending{false};
std::atomic<int32_t> g_softwareCursorEnabled{0};

} // namespace

void InitCursors()
{
    g_cursorKind = 17;
    platform::CriticalSectionGuard guard(PointLock());
    g_pointX = g_pointY = 0;
}

void ShutdownCursors() { g_redrawPending = false; }
platform::CriticalSection& GetScreenLock() { return ScreenLock(); }
void EnableSoftwareCursor(int32_t value) { g_softwareCursorEnabled = value; }
void DrawSoftwareCursor() { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }
void EraseSoftwareCursor() { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }

void RedrawSoftwareCursor(int32_t takeLock)
{
    if (g_softwareCursorEnabled == 0)
        return;
    if (takeLock != 0) {
        platform::CriticalSectionGuard guard(ScreenLock());
        g_redrawPending = true;
    } else {
        g_redrawPending = true;
    }
    g_cursorChanged = false;
}

bool ServicePendingCursorRedraw() { return g_redrawPending.exchange(false); }

void UpdateCursorShape() { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }
bool IsCursorChanged() { return g_cursorChanged; }

void GetCursorPoint(int32_t& x, int32_t& y)
{
    platform::CriticalSectionGuard guard(PointLock());
    x = g_pointX;
    y = g_pointY;
}

void HandleMouseMove(int32_t x, int32_t y)
{
    platform::CriticalSectionGuard guard(PointLock());
    g_pointX = x;
    g_pointY = y;
}

void SetCursorKind(int32_t kind)
{
    if (g_cursorKind.exchange(kind) != kind)
        g_cursorChanged = true;
}

int32_t GetCursorKind() { return g_cursorKind; }
void LoadCursorImages() { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }

void SetStandardCursor(int32_t argument)
{
    bool plain = (argument >= 1 && argument <= 8) || (argument >= 31 && argument <= 38);
    SetCursorKind(plain ? 0 : 17);
}
