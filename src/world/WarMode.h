// War mode: the player's request (0x72, with the fighting style) and the server's answer.
//
// War mode changes only when the server confirms it (SetPlayerWarMode); ToggleWarMode only asks
// and records the pending request. The windows that show the war flag (the status window, the
// paperdoll's war button) sit above the world: they hear the confirmed state through a
// WarModeObserver registered at start-up. Main thread only.
#pragma once

#include <array>
#include <cstdint>

// mode: 0 peace, 1 war, -1 the opposite of the current state. Sends 0x72 (and 0x2C 0 first
// when the player is dead), forgets the tracked mobiles and the world view's highlight.
void ToggleWarMode(int32_t mode);
// Applies the state the server confirmed and tells the observers.
void SetPlayerWarMode(int32_t state);

// -1 while no war-mode request is outstanding, else the requested state.
// tests only: lets a test read what the program keeps.
int32_t GetPendingWarRequest();
// Fighting-style values 1-3 (start 4, 0, 0); only their low bytes travel in 0x72.
const std::array<int32_t, 3>& GetFightingStyleValues();
void SetFightingStyleValues(const std::array<int32_t, 3>& values);
// No request outstanding and the fighting style of a fresh client (start-up, tests).
// tests only: a test sets up the state directly.
void ResetWarModeState();

class WarModeObserver {
public:
    virtual ~WarModeObserver() = default;
    // The server confirmed the player's war flag: the windows showing it follow.
    virtual void OnPlayerWarModeChanged(bool war) {}
};
// Registering an observer twice keeps one registration.
void AddWarModeObserver(WarModeObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveWarModeObserver(WarModeObserver* observer);
