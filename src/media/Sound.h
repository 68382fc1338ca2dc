// Sound effects: eight mixing channels on the one audio device, each a looping 64 KB voice at
// 22,048 samples a second into which the samples of one sound are streamed from the mapped
// "sound.mul". A request picks a channel (one that already holds the same sound, else a free one,
// else the quietest), sets pan, level and an optional random pitch; positioned sounds take their
// level and pan from the player; one repeating background sound fades in and the one it replaced
// fades out. The options "Sound" (on/off) and "SoundVol" (0-255) apply through the setters.
//
// Levels are attenuations in hundredths of a decibel, 0 = full, -2500 = the floor used here. A
// channel's voice is set to trunc(-2500 x (1 - s x (1 + L x 0.0004))) for the requested level L
// and the effects volume s = SoundVol / 255; each channel keeps its requested level, so a volume
// change rescales from it.
//
// Without an audio device everything is silent: requests answer -1 and the fade step returns at
// once. Main thread only, but for the busy flag, which the cursor timer shares.
#pragma once

#include <cstdint>

namespace platform {
class AudioDevice;
class AudioVoice;
} // namespace platform

inline constexpr int32_t kSoundChannelCount = 8;
inline constexpr int32_t kSoundLevelFloor = -2500;
// Sound ids 0 to 1385 exist.
inline constexpr int32_t kSoundIdCount = 1386;
inline constexpr uint16_t kNoSound = 0xFFFF;

// Start-up, before the window exists: copies "Sound" and "SoundVol" and clears the channels.
void InitSoundState();
// Start-up: sound and music follow their on/off options and volumes (core/ConfigObserver.h).
void RegisterMediaConfigObserver();
// Opens the audio device and creates the eight channels, after the main window is made. Without
// a device it returns silently; other failures show a "DirectSound Error" box.
void InitDirectSound();
// Exit handler: releases the channels and the device (after the music, which plays on it).
void ShutdownSound();
// The names the start-up uses for the two above.
void CreateSoundDevice();
void ReleaseSound();

// Plays a sound: pan -2500..2500 in practice (-10000..10000 accepted), level as above, loop and
// force flags, pitch percent (0 = none; p gives a random rate within p% of 22,048). Returns the
// channel 0-7, or -1 when nothing plays (sound off, no device, id outside 0-1385, no data).
// Without force, a channel that already holds the id (playing, or within its silence window of
// about 1.5 s after the end) is returned and the sound is not restarted.
int32_t PlaySoundEffect(int32_t id, int32_t pan, int32_t level, int32_t loop, int32_t pitchPercent, int32_t force);
// Level and pan from the player's position: full at the player's tile, -2500 at 18 tiles, fully
// to one side at 36 half-tile columns ("ReverseSpeakers" swaps the sides). Without a player the
// sound plays unpositioned.
int32_t PlaySoundAt(int32_t id, int16_t x, int16_t y, float distanceFactor, int32_t loop, int32_t pitchPercent,
                    int32_t force);
// PlaySoundEffect(id, pan, level, 0, 0, 0) when sound is on; no result.
void PlaySoundPanned(int32_t id, int32_t pan, int32_t level);
void PlaySoundIfEnabled(int32_t id, int32_t pan, int32_t level);
// The repeating background sound (0 or 0xFFFF = none): the new one fades in to -2200, the old one
// fades out to -2500 and stops.
void SetRepeatingSound(uint16_t id);
// Services every channel (refills the rings, frees ended channels) and steps both fades by 20.
void UpdateSoundFades();
void SetSoundEnabled(bool enabled);
// 0-255 (values outside are clamped).
void SetSoundVolume(int32_t volume);

// The busy flag: set while sound or music calls run; the cursor timer skips its work while it is
// set. Thread-safe. TakeBusyFlag waits until the flag is clear.
void TakeBusyFlag();
void ReleaseBusyFlag();
// Sets the flag when it is clear; false (and nothing changed) when it was set.
bool TryTakeBusyFlag();

// The device the sound module opened, or null; the music players play on it too.
platform::AudioDevice* GetSoundDevice();

// What sound and music ask of the world: the player's tile, war mode and facet.
struct AudioWorldState {
    bool hasPlayer = false;
    int16_t x = 0;
    int16_t y = 0;
    bool warMode = false;
    int32_t facet = 0;
    // The facet's wrap area (0: none): x below wrapWidth wraps across wrapWidth x wrapHeight.
    int32_t wrapWidth = 0;
    int32_t wrapHeight = 0;
};
// Where that state comes from: the world installs its player at start-up (RegisterWorldHooks,
// world/WorldHooks.h), tests a state of their own. Without a source there is no player.
class AudioWorldSource {
public:
    virtual ~AudioWorldSource() = default;
    virtual AudioWorldState GetState() = 0;
};
// The source asked from now on; null: none. It must outlive its installation.
void SetAudioWorldSource(AudioWorldSource* source);
AudioWorldState GetAudioWorldState();

// Inspection.
struct RepeatingSoundState {
    uint16_t currentId = 0;
    int32_t currentChannel = -1;
    int32_t currentLevel = kSoundLevelFloor;
    uint16_t fadingId = 0;
    int32_t fadingChannel = -1;
    int32_t fadingLevel = -10000;
};
// tests only: lets a test read what the program keeps.
RepeatingSoundState GetRepeatingSoundState();
// The id a channel holds (0xFFFF when free), or -1 for a channel that does not exist.
// tests only: lets a test read what the program keeps.
int32_t GetSoundChannelId(int32_t channel);
// The channel's voice, or null.
// tests only: lets a test read what the program keeps.
platform::AudioVoice* GetSoundChannelVoice(int32_t channel);

// The level rule: the voice volume for a requested level and an effects volume of 0-255.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t SoundVolumeForLevel(int32_t level, int32_t effectsVolume);
// Level and pan of a sound at (x, y) heard from the player at (px, py).
struct SoundPlacement {
    int32_t level = 0;
    int32_t pan = 0;
};
// Inside the facet's wrap area (x below wrapWidth) the distance is measured the short way
// across its edge; a sound on the other side of the area's boundary counts as far away.
SoundPlacement PlaceSound(int16_t x, int16_t y, int16_t px, int16_t py, float distanceFactor, bool reverseSpeakers,
                          int32_t wrapWidth = 0, int32_t wrapHeight = 0);
