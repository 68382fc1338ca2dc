// The sound module: effects on the 32 sound-buffer slots of one sound device.
#pragma once

#include <cstdint>

void InitSoundState();
void ReleaseSound();
// Creates the sound device for the main window; without one, sound stays silent.
void CreateSoundDevice();
// Services the sound buffers and fades the fading one by one step.
void UpdateSoundFades();

// Sound on or off (starts or stops the primary output and reapplies the volumes).
void SetSoundEnabled(bool enabled);
// The effects volume, 0-255.
void SetSoundVolume(int32_t volume);
