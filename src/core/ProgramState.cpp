#include "core/ProgramState.h"

#include <atomic>

namespace {

// Atomic because the music and timer threads may ask while the main thread runs the exit
// handlers.
std::atomic<bool> g_programEnding{false};
bool g_inWorld = false;

} // namespace

bool IsProgramEnding() { return g_programEnding.load(std::memory_order_relaxed); }

void SetProgramEnding(bool ending) { g_programEnding.store(ending, std::memory_order_relaxed); }

bool IsInWorld() { return g_inWorld; }
void SetInWorld(bool inWorld) { g_inWorld = inWorld; }
