// The main loop: one thread that drains the window messages, pumps the network and paces frames
// at the frame interval by comparing tick counts. A pass that draws nothing waits in the platform
// layer for the next message until the next frame is due (a millisecond at most while a
// connection is open), so an idle client wakes about once a frame. A late frame is caught up by
// at most one extra (non-drawing) tick; the backlog beyond that is dropped.
#pragma once

#include <cstdint>
#include <optional>

// One pass; the quit message's parameter once the quit message arrived.
std::optional<uint32_t> MainLoopPass();

// Runs passes until the quit message. With frameLimit >= 0 the loop posts the quit message (code
// 0) after that many drawn frames. Returns the quit code.
uint32_t RunMainLoop(int64_t frameLimit);

// The automatic login's form: only frames drawn in the world count, and when the world has not
// been entered within worldDeadlineMs the loop posts the quit message with kNoWorldQuitCode.
inline constexpr uint32_t kNoWorldQuitCode = 3;
uint32_t RunMainLoopInWorld(int64_t frameLimit, uint32_t worldDeadlineMs);

// The frame pacing of one pass: zero, one or two game ticks against the pacing reference.
void PaceFrames();
// How long an idle pass may wait: the milliseconds until the next frame is due (at most 1 while
// a connection is open).
uint32_t IdleWaitMs();
// tests only: lets a test read what the program keeps.
uint32_t GetPacingReference();
void SetPacingReference(uint32_t reference);
// Drawn frames (ticks with drawing) since the counter was last reset.
// tests only: lets a test read what the program keeps.
uint64_t DrawnFrameCount();

// Async-signal-safe: the next pass posts the quit message.
void RequestQuitFromSignal();

// What the frame pacing runs once per tick in place of GameTick (tests: the pacing without a
// world).
struct GameTickRunner {
    virtual ~GameTickRunner() = default;
    virtual void RunTick(bool noDraw) = 0;
};
// Null returns to GameTick. The runner must outlive its setting.
// tests only: a test sets up the state directly.
void SetGameTickRunner(GameTickRunner* runner);
void ResetMainLoopState();
