// The music module: the MIDI songs of the music cycle and their fades.
#pragma once

void InitMidiState();
// Exit handler: stops the music, closes the device and restores the saved volume.
void CloseMidi();
void UpdateMidiFade();
// The platform's notification that a song ended: the next song of the cycle.
void OnMidiNotify();
// Music on or off (the "Music" option); the video screens switch it off while they play.
void SetMusicEnabled(bool enabled);
