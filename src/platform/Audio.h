// The audio device: one output and one mixer, in the shape the sound code expects of a
// DirectSound-like device.
//
// Model. A voice is a fixed-size ring of 16-bit PCM (mono or stereo, at its own rate) that the
// mixer reads from its play cursor onward, resampled to the device rate, with its own volume, pan
// and frequency. Writers fill the ring through Lock/Unlock, which hand out at most two spans
// because a region may wrap past the end of the ring. A playing voice never stops by itself:
// a looping voice goes round the ring until Stop, a one-shot voice stops at the ring's end. A
// stopped voice keeps its cursor, so Play resumes where it stopped. Streams (the MIDI
// synthesizer) are pulled by the mixer for exactly the frames it mixes, so their timing follows
// the rendered samples and a virtual clock drives them as well as a real device does.
//
// Units. Volume is an attenuation in hundredths of a decibel, -10000 (silence) to 0 (full);
// pan is -10000 (left only) to 10000 (right only) in the same unit, the far channel being
// attenuated by the pan's magnitude. Frequency is in samples per second, 100 to 200,000, or 0 for
// the voice's own rate. Every setter stores exactly the value it was given, so a getter reads it
// back unchanged; a value outside its range is refused and changes nothing.
//
// Backends. SDL2 (a real device; the mixer runs in SDL's audio callback, in src/platform/sdl/),
// headless (a virtual clock that the caller advances, with capture of the mixed output) and
// null (no device at all: OpenAudioDevice yields nothing and the callers take their silent
// paths). The program installs the backend with SetAudioDeviceFactory; until then the null
// backend is active.
//
// Threads. Every operation of the device and of its voices is thread-safe (one lock per device);
// the mixer runs on the backend's thread (SDL's audio thread, or the headless caller). Span
// pointers from Lock stay valid until the voice is released; writing them needs no lock, but the
// writer must keep to the bytes the mixer has already played (behind the play cursor, up to the
// write cursor going round), as with any ring shared with a running reader. A voice must be
// released before its device, and a stream detached before it is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

inline constexpr int32_t kAudioVolumeMin = -10000;
inline constexpr int32_t kAudioVolumeMax = 0;
inline constexpr int32_t kAudioPanLeft = -10000;
inline constexpr int32_t kAudioPanRight = 10000;
inline constexpr uint32_t kAudioFrequencyMin = 100;
inline constexpr uint32_t kAudioFrequencyMax = 200000;
// A ring holds at most this many bytes (far more than any user needs; it bounds the allocation).
inline constexpr uint32_t kAudioMaxRingBytes = 4u << 20;

// 16-bit signed little-endian PCM only.
struct AudioFormat {
    uint32_t samplesPerSecond = 22050;
    uint16_t channels = 1; // 1 or 2
    uint32_t BlockAlign() const { return channels * 2u; }
};

// The one or two regions of a locked ring: the second is used when the region wraps past the end
// of the ring (then it starts at offset 0); otherwise it is null with 0 bytes.
struct AudioSpans {
    uint8_t* first = nullptr;
    uint32_t firstBytes = 0;
    uint8_t* second = nullptr;
    uint32_t secondBytes = 0;
};

// Status bits.
inline constexpr uint32_t kAudioStatusPlaying = 0x1;
inline constexpr uint32_t kAudioStatusLost = 0x2;
inline constexpr uint32_t kAudioStatusLooping = 0x4;

class AudioVoice {
public:
    // Releasing a voice (destroying it) takes it out of the mixer at once.
    virtual ~AudioVoice() = default;

    virtual AudioFormat Format() const = 0;
    virtual uint32_t RingBytes() const = 0;

    // Locks bytes from offset (taken modulo the ring size; both rounded down to whole blocks).
    // A count of 0 or more than the ring locks the whole ring. False, with empty spans, while
    // the voice is lost.
    virtual bool Lock(uint32_t offset, uint32_t bytes, AudioSpans& out) = 0;
    // Ends a lock. The counts are the bytes written in each span (informational: the data is
    // already in the ring).
    virtual void Unlock(const AudioSpans& spans) = 0;

    // The play cursor is the byte the mixer reads next. The write cursor is the first byte that
    // is safe to write: the bytes from play to write may already be on their way to the output,
    // so the write cursor runs a few milliseconds (at least one block) ahead of the play cursor,
    // also while the voice is stopped.
    virtual void GetCursors(uint32_t& play, uint32_t& write) const = 0;
    // Moves the play cursor (rounded down to a whole block, modulo the ring).
    virtual void SetPlayCursor(uint32_t offset) = 0;

    // Starts or resumes play from the play cursor. False while lost.
    virtual bool Play(bool looping) = 0;
    // Stops play; the cursor stays where it is.
    virtual void Stop() = 0;
    // kAudioStatus* bits.
    virtual uint32_t Status() const = 0;
    // Ends the lost state (the ring's content is undefined afterwards: callers refill it).
    virtual bool Restore() = 0;

    virtual bool SetVolume(int32_t hundredthsDb) = 0;
    virtual int32_t GetVolume() const = 0;
    virtual bool SetPan(int32_t pan) = 0;
    virtual int32_t GetPan() const = 0;
    // 0 returns the voice to its own rate.
    virtual bool SetFrequency(uint32_t samplesPerSecond) = 0;
    // The frequency last set, 0 included.
    virtual uint32_t GetFrequency() const = 0;
};

// A source the mixer pulls: it renders exactly `frames` interleaved stereo frames at the device
// rate, already at its own volume. Called on the mixer's thread with the device lock held, so it
// must not call back into the device; it should finish quickly and never block for long.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual void Render(int16_t* interleavedStereo, uint32_t frames) = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // The mixer's output: interleaved stereo at this rate.
    virtual uint32_t OutputRate() const = 0;

    // A new stopped voice whose ring (of `ringBytes`, whole blocks, at most kAudioMaxRingBytes)
    // is filled with silence, at volume 0, pan 0 and frequency 0. Null when the format or the
    // size is refused.
    virtual std::unique_ptr<AudioVoice> CreateVoice(AudioFormat format, uint32_t ringBytes) = 0;

    // The primary output. Off, the device may leave its output idle while no voice plays; voices
    // that play are mixed and heard either way (stopping the primary never silences another
    // user's voices). Both return false when the device refuses.
    virtual bool PlayPrimary() = 0;
    virtual bool StopPrimary() = 0;
    virtual bool IsPrimaryPlaying() const = 0;

    // Adds a stream to the mix (a stream already attached is not added twice) and takes it out
    // again; after DetachStream returns the mixer no longer calls it.
    virtual void AttachStream(AudioStream* stream) = 0;
    virtual void DetachStream(AudioStream* stream) = 0;
};

// The device of the active backend, or null when there is none (the null backend, or no sound
// hardware). Each call opens a new device; the sound module keeps the one it opened.
std::unique_ptr<AudioDevice> OpenAudioDevice();
// Installs the backend's opener; nullptr installs the null backend.
void SetAudioDeviceFactory(std::function<std::unique_ptr<AudioDevice>()> factory);

// The headless backend: nothing is output until the caller advances its virtual clock, which
// mixes that many frames and appends them to the capture.
class HeadlessAudioDevice : public AudioDevice {
public:
    // Mixes `frames` output frames now.
    virtual void Advance(uint32_t frames) = 0;
    // Mixes the frames of `ms` milliseconds of the virtual clock (carrying the fraction over).
    virtual void AdvanceMilliseconds(uint32_t ms) = 0;
    // Total frames mixed since the device was opened.
    virtual uint64_t FramesMixed() const = 0;
    // Interleaved stereo samples mixed since the last TakeCapture (or since capture began).
    virtual std::vector<int16_t> TakeCapture() = 0;
    // Capturing is on by default; off, Advance mixes and drops the output.
    virtual void SetCapture(bool on) = 0;
    // Every voice reports lost until it is restored.
    virtual void LoseVoices() = 0;
    // Makes CreateVoice (and PlayPrimary) refuse, to reach the callers' failure paths.
    virtual void FailVoiceCreation(bool fail) = 0;
    virtual void FailPrimary(bool fail) = 0;
};

// A headless device mixing at `outputRate` (44,100 by default).
std::unique_ptr<HeadlessAudioDevice> CreateHeadlessAudioDevice(uint32_t outputRate = 44100);

// Installs the headless backend so that each OpenAudioDevice returns a new headless device;
// `opened`, when given, receives a pointer to each device it opens (valid while it lives).
// tests only: a test sets up the state directly.
void UseHeadlessAudio(std::function<void(HeadlessAudioDevice*)> opened = nullptr);

// The mixer on its own, for benchmarks and the backends: mixes `frames` interleaved stereo frames
// of the device into `out`. Every device made by this layer supports it.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void MixAudio(AudioDevice& device, int16_t* out, uint32_t frames);

} // namespace platform
