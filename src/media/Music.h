// The music module: the MIDI songs of the music cycle and their fades.
#pragma once

#include <cstdint>

void InitMidiState();
// Exit handler: stops the music, closes the device and restores the saved volume.
void CloseMidi();
void UpdateMidiFade();
// The platform's notification that a song ended: the next song of the cycle.
void OnMidiNotify();

// Music on or off (off closes the MIDI device and stops digital music).
void SetMusicEnabled(bool enabled);
// The music volume, 0-255.
void SetMusicVolume(int32_t volume);
