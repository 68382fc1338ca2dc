// The music manager: chooses and plays the background music by number (0-51). For every request
// the digital-music player is asked first; only when it has nothing does the manager play the
// MIDI file its table names for the number. It keeps the number now playing, the number the
// server asked for last and a cycle number that decides what follows a MIDI piece that ended;
// it switches to combat music while the player is in war mode; it applies the options "Music",
// "MusicVol" and "CombatMusic".
//
// A non-forced request within 10 seconds of the last start is ignored while music plays. Without
// a synthesizer, a soundfont or an audio device, MIDI music is silent and nothing is shown.
// Main thread only (the end-of-piece notice arrives as a window message).
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t kMusicNumberCount = 52;
inline constexpr uint16_t kNoMusic = 0xFFFF;
// A non-forced request is ignored this long after the last start while music plays.
inline constexpr uint32_t kMusicHoldMs = 10000;

// Start-up, after the audio device exists: copies the options, creates the digital player and
// plays number 0 when music is on.
void InitMusic();
// Exit handler.
void ShutdownMusic();
// Once per game tick: the combat-music step, then the volume.
void UpdateMusic();
// 1 when the request was taken (started, or nothing needed doing), 0 when refused or failed.
int32_t PlayMusic(uint16_t number, int32_t force);
// Remembers the number as the server's, then PlayMusic(number, 0).
void PlayServerMusic(uint16_t number);
// Every digital track fades out, the MIDI file closes, no number is current.
void StopMusic();
// Off stops the music (the current number is kept); switching on again restarts the current
// number (or the server's) so that music does not stay silent after the logo videos.
void SetMusicEnabled(bool enabled);
// Low 8 bits used.
void SetMusicVolume(int32_t volume);
// The end of a MIDI piece: the next number of the cycle.
void OnMidiNotify();
// The combat-music step: acts on its first call and then on every 36th.
void SelectCombatMusic();
// 1 when playing (or when music is off), 0 on failure.
int32_t PlayMidiFile(const char* name);
// Full path of "music\<name>" in the client folder, else on the install disc; empty when the
// file is in neither.
std::string BuildMidiPath(const char* name);
// A digital track or a MIDI piece plays.
bool IsMusicPlaying();
// The MIDI file name of a number, or null (49-51 and numbers out of range).
const char* GetMidiMusicFile(int32_t number);

// The names the start-up and the game tick use.
void InitMidiState();
void CloseMidi();
void UpdateMidiFade();

// Inspection.
struct MusicState {
    uint16_t currentNumber = kNoMusic;
    uint16_t serverNumber = kNoMusic;
    uint16_t cycleNumber = 0;
    uint32_t lastStart = 0;
    int32_t volume = 0;
    bool midiOpen = false;
};
// tests only: lets a test read what the program keeps.
MusicState GetMusicState();
