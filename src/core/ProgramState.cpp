/*
 * Holds a few process-wide values behind plain get and set functions, formats the version text
 * once and composes the window title. Only the program-ending flag is atomic; the in-world flag
 * and the map mask have no synchronisation of their own.
 */
#include "core/ProgramState.h"

#include "platform/Platform.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// Atomic because the music and timer threads may ask while the main thread runs the exit
// handlers.
std::atomic<bool> g_programEnding{false};
bool g_inWorld = false;

} // namespace

// Relaxed order is enough while the flag stands alone: seeing it set says nothing about other
// writes.
bool IsProgramEnding() { return g_programEnding.load(std::memory_order_relaxed); }

void SetProgramEnding(bool ending) { g_programEnding.store(ending, std::memory_order_relaxed); }

bool IsInWorld() { return g_inWorld; }
void SetInWorld(bool inWorld) { g_inWorld = inWorld; }

namespace {
uint32_t g_mapFileMask = 0;
} // namespace

uint32_t GetMapFileMask() { return g_mapFileMask; }
void SetMapFileMask(uint32_t mask) { g_mapFileMask = mask; }

const char* ClientVersionString()
{
    // Static, so the returned pointer stays valid after the call.
    static char text[32];
    static bool formatted = false;
    if (!formatted) {
        std::snprintf(text, sizeof text, "%d.%d.%d%s", 4, 0, 11, "e");
        formatted = true;
    }
    return text;
}

void SetWindowTitle(const char* text)
{
    std::string title = kMainWindowTitle;
    if (text != nullptr) {
        title += " - ";
        title += text;
    }
    platform::GetBackend().SetTitle(title);
}
