// The digital-music player: music numbers played as MP3 tracks on voices of the audio device,
// with two-second cross-fades, streamed by a thread of its own. The music manager is its only
// user: it asks the player first for every number and falls back to MIDI when the player has
// nothing to play. One global player, created at start-up after the audio device exists.
//
// Threads: the operations below are for the main thread; each takes the player's lock.
#pragma once

#include <cstdint>

namespace platform {
class AudioDevice;
}

class MusicTrack;

class DigitalMusicPlayer {
public:
    virtual ~DigitalMusicPlayer() = default;
    // The started track, or null when the number has no entry or no track could start.
    virtual MusicTrack* PlayNumber(int32_t number) = 0;
    // Every track starts its fade-out; no track is current.
    virtual void StopAll() = 0;
    // Some track is steady or fading in.
    virtual bool IsPlaying() = 0;
    // Player volume 0-255, mapped to the tracks' attenuation.
    virtual void SetVolume(int32_t volume) = 0;
};

// Creates the global player on the device (not owned; null means no device). False when it
// cannot be created; then GetDigitalMusicPlayer stays null.
bool CreateDigitalMusicPlayer(platform::AudioDevice* device);
void DestroyDigitalMusicPlayer();
// The global player, or null.
DigitalMusicPlayer* GetDigitalMusicPlayer();
