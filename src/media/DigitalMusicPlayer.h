// The digital-music player: music numbers played as MP3 tracks on voices of the audio device,
// with two-second cross-fades, streamed by a thread of its own. The music manager is its only
// user: it asks the player first for every number and falls back to MIDI when the player has
// nothing to play. One global player, created at start-up after the audio device exists.
//
// "MUSIC\DIGITAL\CONFIG.TXT" in the client directory lists, per music number, the MP3 files one
// of which is chosen at random for each request; ",loop" after a name repeats it. Each track owns
// a stereo voice of 131,072 bytes used as a ring, which the streaming thread refills every 15 ms
// with decoded PCM (a one-channel file is written to both channels). A new track fades in from
// 10 dB below its level over two seconds while the one it replaces falls 10 dB every 200 ms and
// is removed after two seconds; a track that ends removes itself.
//
// Threads: the operations below are for the main thread; each takes the player's lock, which
// the streaming thread holds for a whole step. Destruction joins the thread before anything is
// freed.
#pragma once

#include "media/Mp3StreamReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class AudioDevice;
class AudioVoice;
} // namespace platform

class DigitalMusicPlayerImpl;

// One playing track: its voice, its reader and its fade.
class MusicTrack {
public:
    enum class State : int32_t { Steady = 0, FadingIn = 1, FadingOut = 2 };
    static constexpr uint32_t kRingBytes = 0x20000;

    MusicTrack(std::unique_ptr<platform::AudioVoice> voice);
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    // Opens "name" or "name,option" from the music folder; false when the name is not a plain
    // file name, the extension is not "mp3", or the file does not open.
    bool Open(const std::string& trackEntry);
    // One streaming step (lock held); true when the track ended and must be removed.
    bool Update();

    State GetState() const { return m_state; }
    int32_t Target() const { return m_target; }
    platform::AudioVoice* Voice() const { return m_voice.get(); }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const MappedFileReader* Reader() const { return m_reader.get(); }

private:
    friend class DigitalMusicPlayerImpl;
    int32_t ReadStereo(uint8_t* out, int32_t bytes);

    State m_state = State::Steady;
    int64_t m_writeOffset = -1;
    std::unique_ptr<platform::AudioVoice> m_voice;
    uint32_t m_fadeStart = 0xFFFFFFFFu;
    std::unique_ptr<MappedFileReader> m_reader;
    int32_t m_target = 0;
    std::vector<uint8_t> m_mono;
    // After the stream's end: the bytes still to be played before the track goes.
    bool m_draining = false;
    int64_t m_drainBytes = 0;
    uint32_t m_lastPlay = 0;
};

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
    // Starts one CONFIG.TXT file entry ("name" or "name,loop"); numberIsZero lets it play
    // without the server's digital music feature.
    virtual MusicTrack* StartTrack(const std::string& trackEntry, bool numberIsZero) = 0;
    // One streaming step over every track (the thread's work; tests call it too).
    virtual void Pump() = 0;
    // Tracks in the set, fading ones included.
    virtual int32_t TrackCount() = 0;
};

// Creates the global player on the device (not owned; null means no device: nothing plays).
// False when it cannot be created; then GetDigitalMusicPlayer stays null. Without the streaming
// thread nothing calls Pump but the caller (tests that step the player on their own clocks).
bool CreateDigitalMusicPlayer(platform::AudioDevice* device, bool streamingThread = true);
void DestroyDigitalMusicPlayer();
// The global player, or null.
DigitalMusicPlayer* GetDigitalMusicPlayer();

// The configuration: each music number with its file entries ("name" or "name,loop") in file
// order. Numbers without a file have no entry.
using DigitalMusicConfig = std::map<int32_t, std::vector<std::string>>;
DigitalMusicConfig ParseDigitalMusicConfig(std::string_view text);
// The attenuation (hundredths of a dB) of a player volume 0-255: -2500 to -10.
int32_t DigitalMusicAttenuation(int32_t volume);
