// The sound module: effects on the 32 sound-buffer slots of one sound device.
#pragma once

void InitSoundState();
void ReleaseSound();
// Creates the sound device for the main window; without one, sound stays silent.
void CreateSoundDevice();
// Services the sound buffers and fades the fading one by one step.
void UpdateSoundFades();
