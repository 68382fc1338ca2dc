// The MIDI sequencer the music manager plays its files on: open a file by name, play it once
// with a notice at its natural end, report whether it plays, close it, and an output volume.
// The product sequencer renders through FluidSynth inside the audio device's mixer, so its timing
// follows the rendered samples; tests install their own through the factory.
//
// Threads: the operations are for the main thread. The end-of-play notice is posted to the main
// window's message queue (MidiNotify) from the mixer's thread, only when a file ends by itself:
// closing or replacing a file posts nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class AudioDevice;
}

class MidiSequencer {
public:
    virtual ~MidiSequencer() = default;
    // Opens a MIDI file (closing one that was open). False when the file is missing, is not a
    // MIDI file, or the sequencer cannot play (no synthesizer, soundfont or device).
    virtual bool Open(const std::string& path) = 0;
    // Plays the open file from its start. False when none is open.
    virtual bool Play() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Close() = 0;
    // 0-255.
    virtual void SetVolume(int32_t volume) = 0;
    // Blocks until the soundfont is loaded or has failed (tests and tools; the program never
    // waits for it).
    virtual void WaitForSoundFont() {}
};

// The product sequencer on the device (null device: a sequencer that opens nothing).
std::unique_ptr<MidiSequencer> CreateMidiSequencer(platform::AudioDevice* device);
// The General MIDI soundfonts looked for, in order ($VELMORA_SOUNDFONT first when set).
std::string FindSoundFont();
// What is wrong with a soundfont file's structure (the RIFF "sfbk" form, its INFO, sdta and pdta
// lists within the file, the preset data's nine records of whole sizes), or empty when nothing
// is: a damaged font is refused before the synthesizer reads it.
std::string CheckSoundFont(const std::string& path);
// The product sequencer loads its soundfont on a worker thread from its creation on; a piece
// opened and played before the font is ready starts when it is, without the caller waiting.
// Tests hold the load back with an observer called on the worker before it loads.
struct SoundFontLoadObserver {
    virtual ~SoundFontLoadObserver() = default;
    virtual void BeforeLoad() = 0;
};
// tests only: a test puts the state in place that the program reaches on its own.
void SetSoundFontLoadObserverForTesting(SoundFontLoadObserver* observer);
// Makes the sequencers CreateMidiSequencer hands out in place of the product one (tests: a
// sequencer that records what the music manager asks of it).
struct MidiSequencerFactory {
    virtual ~MidiSequencerFactory() = default;
    virtual std::unique_ptr<MidiSequencer> Create(platform::AudioDevice* device) = 0;
};
// Null returns to the product sequencer. The factory must outlive its setting.
// tests only: a test sets up the state directly.
void SetMidiSequencerFactory(MidiSequencerFactory* factory);
