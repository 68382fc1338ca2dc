// The game tick: the periodic update of the whole client, called by the main loop once per frame
// interval (and once more, without drawing, to catch up a late frame). It takes two clocks at its
// start and runs the subsystems' per-frame steps behind three gates on its millisecond clock:
// 33 ms (gumps, mouse hover, the game clock and the one-second step), 76 ms (speech, walking,
// sound, weather, macros, drawing, keep-alive) and one second. Main thread only.
#pragma once

#include <cstdint>

void GameTick(bool noDraw);

// The system time in milliseconds (modulo 2^32) and the calendar time in seconds, as of the
// start of the last tick.
uint32_t GetClockMs();
int32_t GetClockSeconds();

// later - earlier; when the count wrapped (earlier > later) the wrap costs one more.
uint32_t ElapsedTicks(uint32_t later, uint32_t earlier);

// The game clock: twenty real seconds make one game minute.
struct GameClockTime {
    int32_t tick = 0;   // 0..19
    int32_t minute = 0; // 0..59
    int32_t hour = 0;   // 0..23
};
GameClockTime GetGameClock();
void SetGameClock(GameClockTime time);

// The amount of speech sent recently and the tick-source time it was last lowered at.
extern int32_t SpeechCounter;
extern uint32_t SpeechReference;

// Clocks, gate times and the game clock back to 0.
void ResetGameTickState();
