// The game tick: the periodic update of the whole client, called by the main loop once per frame
// interval (and once more, without drawing, to catch up a late frame). It takes two clocks at its
// start and runs the subsystems' per-frame steps behind three gates on its millisecond clock:
// 33 ms (gumps, mouse hover, the game clock and the one-second step), 76 ms (speech, walking,
// sound, weather, macros, drawing, keep-alive) and one second. Main thread only.
#pragma once

#include "core/Clock.h"

#include <cstdint>
#include <span>

void GameTick(bool noDraw);

// Draws and presents one frame (nothing without a game connection): the dirty rectangles of the
// world view and the weather over them, or one step of the death-screen fade (graphics/Screen.h,
// DeathFadeCounter); then the server-requested animations step once and the gump tree is drawn
// over the frame and presented.
void DrawFrame();

// The game clock: twenty real seconds make one game minute.
struct GameClockTime {
    int32_t tick = 0;   // 0..19
    int32_t minute = 0; // 0..59
    int32_t hour = 0;   // 0..23
};
// tests only: lets a test read what the program keeps.
GameClockTime GetGameClock();
void SetGameClock(GameClockTime time);
// Packet 0x5B: the server's hour, minute and tick of the game clock.
void HandleGameTime(std::span<const uint8_t> packet);

// Clocks, gate times and the game clock back to 0.
void ResetGameTickState();
