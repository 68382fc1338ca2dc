/*
 * Sums voices and streams in floating point and converts the total to 16-bit stereo. CreateVoice
 * registers a raw pointer to each voice with the core, while the caller owns the voice and its
 * destructor unregisters it. Setters and cursor calls change a voice's fields under the core's
 * lock; Mix holds that lock for its whole run, so a change lands between two mixes and not inside
 * one. Within a mix, the voices come first, then the streams, then one clamp over the sum.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

float GainOfHundredthsDb(int32_t hundredthsDb)
{
    // The floor is cut to exact zero because the formula would still give 0.00001 there, and
    // MixVoice recognises a silent voice by comparing its gains with 0. Above it, -600 gives
    // 10^-0.3, about 0.501.
    if (hundredthsDb <= kAudioVolumeMin)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// A voice's state lives in the voice, guarded by the device lock; the mixer walks the voices
// under the same lock.
class MixerVoice final : public AudioVoice {
public:
    MixerVoice(std::shared_ptr<MixerCore> core, AudioFormat format, uint32_t ringBytes)
        : m_core(std::move(core)), m_format(format), m_ring(ringBytes, 0),
          m_frames(ringBytes / format.BlockAlign())
    {
        UpdateGains();
    }

    // Takes the device lock, so it waits for a running mix, and afterwards the core holds no
    // pointer to this voice. The mutex is not recursive: a voice must not be destroyed by code
    // that already holds the lock, such as a stream's Render.
    ~MixerVoice() override { m_core->Unregister(this); }

    AudioFormat Format() const override { return m_format; }
    uint32_t RingBytes() const override { return static_cast<uint32_t>(m_ring.size()); }

    bool Lock(uint32_t offset, uint32_t bytes, AudioSpans& out) override
    {
        std::lock_guard guard(m_core->Lock());
        out = {};
        if (m_lost)
            return false;
        const uint32_t size = RingBytes();
        const uint32_t block = m_format.BlockAlign();
        if (bytes == 0 || bytes > size)
            bytes = size;
        // With a 4096-byte stereo ring (4-byte blocks), offset 4094 becomes 4092 and a count of 10
        // becomes 8: the first span gets the last 4 bytes, the second the 4 bytes at the ring's
        // start.
        offset = (offset % size) / block * block;
        bytes = bytes / block * block;
        // A count smaller than one block rounds to nothing, which succeeds with empty spans.
        if (bytes == 0)
            return true;
        out.first = m_ring.data() + offset;
        out.firstBytes = std::min(bytes, size - offset);
        if (out.firstBytes < bytes) {
            out.second = m_ring.data();
            out.secondBytes = bytes - out.firstBytes;
        }
        return true;
    }

    void Unlock(const AudioSpans&) override {}

    void GetCursors(uint32_t& play, uint32_t& write) const override
    {
        std::lock_guard guard(m_core->Lock());
        const uint32_t block = m_format.BlockAlign();
        // About 10 ms of the voice's rate may already be mixed into the device's output.
        const uint32_t lead = std::max(1u, EffectiveRate() / 100);
        play = m_position * block;
        // At 22050 Hz the lead is 220 frames, so in a ring of 1100 frames position 1000 gives
        // write frame 1220 % 1100 = 120.
        write = static_cast<uint32_t>((static_cast<uint64_t>(m_position) + lead) % m_frames) * block;
    }

    void SetPlayCursor(uint32_t offset) override
    {
        std::lock_guard guard(m_core->Lock());
        // The ring is a whole number of blocks, so the result stays below m_frames, as MixVoice
        // needs for its first read.
        m_position = (offset % RingBytes()) / m_format.BlockAlign();
        m_fraction = 0;
    }

    bool Play(bool looping) override
    {
        std::lock_guard guard(m_core->Lock());
        if (m_lost)
            return false;
        // The position is not touched, so calling this on a voice that already plays only switches
        // its looping mode.
        m_playing = true;
        m_looping = looping;
        return true;
    }

    void Stop() override
    {
        std::lock_guard guard(m_core->Lock());
        m_playing = false;
    }

    uint32_t Status() const override
    {
        std::lock_guard guard(m_core->Lock());
        if (m_lost)
            return kAudioStatusLost;
        return (m_playing ? kAudioStatusPlaying : 0u) | (m_playing && m_looping ? kAudioStatusLooping : 0u);
    }

    bool Restore() override
    {
        std::lock_guard guard(m_core->Lock());
        // Losing a voice leaves m_playing and the position alone, so one that was playing when
        // lost is mixed again from here without another Play.
        m_lost = false;
        return true;
    }

    bool SetVolume(int32_t volume) override
    {
        if (volume < kAudioVolumeMin || volume > kAudioVolumeMax)
            return false;
        std::lock_guard guard(m_core->Lock());
        m_volume = volume;
        UpdateGains();
        return true;
    }
    int32_t GetVolume() const override
    {
        std::lock_guard guard(m_core->Lock());
        return m_volume;
    }

    bool SetPan(int32_t pan) override
    {
        if (pan < kAudioPanLeft || pan > kAudioPanRight)
            return false;
        std::lock_guard guard(m_core->Lock());
        m_pan = pan;
        UpdateGains();
        return true;
    }
    int32_t GetPan() const override
    {
        std::lock_guard guard(m_core->Lock());
        return m_pan;
    }

    bool SetFrequency(uint32_t rate) override
    {
        if (rate != 0 && (rate < kAudioFrequencyMin || rate > kAudioFrequencyMax))
            return false;
        std::lock_guard guard(m_core->Lock());
        m_frequency = rate;
        return true;
    }
    uint32_t GetFrequency() const override
    {
        std::lock_guard guard(m_core->Lock());
        return m_frequency;
    }

    // --- For the mixer, under the device lock.
    uint32_t EffectiveRate() const { return m_frequency != 0 ? m_frequency : m_format.samplesPerSecond; }

    // Called with the lock held, or from the constructor before the voice is registered. Pan only
    // attenuates the far side: at volume 0, pan 600 leaves the right gain at 1 and lowers the left
    // to about 0.501.
    void UpdateGains()
    {
        const float gain = GainOfHundredthsDb(m_volume);
        m_gainLeft = gain * (m_pan > 0 ? GainOfHundredthsDb(-m_pan) : 1.0f);
        m_gainRight = gain * (m_pan < 0 ? GainOfHundredthsDb(m_pan) : 1.0f);
    }

    // Shared ownership keeps the lock alive for as long as the voice may take it.
    std::shared_ptr<MixerCore> m_core;
    AudioFormat m_format;
    std::vector<uint8_t> m_ring;
    uint32_t m_frames;
    uint32_t m_position = 0; // frame the mixer reads next
    uint32_t m_fraction = 0; // 16.16 fraction of a frame
    bool m_playing = false;
    bool m_looping = false;
    bool m_lost = false;
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    uint32_t m_frequency = 0;
    // Linear gains kept ready by UpdateGains, so the mixer needs no pow call; they must be
    // refreshed whenever volume or pan changes.
    float m_gainLeft = 1.0f;
    float m_gainRight = 1.0f;
};

std::unique_ptr<AudioVoice> MixerCore::CreateVoice(AudioFormat format, uint32_t ringBytes)
{
    if ((format.channels != 1 && format.channels != 2) || format.samplesPerSecond < kAudioFrequencyMin ||
        format.samplesPerSecond > kAudioFrequencyMax)
        return nullptr;
    // Relies on the channel check above: zero channels would make the block size, and so this
    // divisor, zero.
    if (ringBytes == 0 || ringBytes > kAudioMaxRingBytes || ringBytes % format.BlockAlign() != 0)
        return nullptr;
    {
        std::lock_guard guard(m_lock);
        if (m_failCreate)
            return nullptr;
    }
    // Built outside the lock, so allocating and clearing a ring of up to 4 MB does not hold up the
    // mixer.
    auto voice = std::make_unique<MixerVoice>(shared_from_this(), format, ringBytes);
    std::lock_guard guard(m_lock);
    m_voices.push_back(voice.get());
    return voice;
}

void MixerCore::Unregister(MixerVoice* voice)
{
    std::lock_guard guard(m_lock);
    std::erase(m_voices, voice);
}

bool MixerCore::PlayPrimary()
{
    std::lock_guard guard(m_lock);
    if (m_failPrimary)
        return false;
    // Only recorded for IsPrimaryPlaying; Mix does not consult it.
    m_primary = true;
    return true;
}

bool MixerCore::StopPrimary()
{
    std::lock_guard guard(m_lock);
    if (m_failPrimary)
        return false;
    m_primary = false;
    return true;
}

bool MixerCore::IsPrimaryPlaying() const
{
    std::lock_guard guard(m_lock);
    return m_primary;
}

void MixerCore::AttachStream(AudioStream* stream)
{
    std::lock_guard guard(m_lock);
    if (stream != nullptr && std::find(m_streams.begin(), m_streams.end(), stream) == m_streams.end())
        m_streams.push_back(stream);
}

void MixerCore::DetachStream(AudioStream* stream)
{
    std::lock_guard guard(m_lock);
    // Waiting for the lock means no Render of this stream is still running on return. Calling this
    // from inside Render would deadlock.
    std::erase(m_streams, stream);
}

void MixerCore::LoseVoices()
{
    std::lock_guard guard(m_lock);
    for (MixerVoice* voice : m_voices)
        voice->m_lost = true;
}

void MixerCore::FailVoiceCreation(bool fail)
{
    std::lock_guard guard(m_lock);
    m_failCreate = fail;
}

void MixerCore::FailPrimary(bool fail)
{
    std::lock_guard guard(m_lock);
    m_failPrimary = fail;
}

namespace {

inline int32_t SampleAt(const uint8_t* ring, uint32_t frame, uint32_t channels, uint32_t channel)
{
    const uint8_t* p = ring + (static_cast<size_t>(frame) * channels + channel) * 2;
    // Going through uint16_t and then int16_t restores the sign: bytes 00 80 form 0x8000, which
    // becomes -32768.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

} // namespace

// Linear interpolation between neighbouring frames; a one-shot voice stops at the end of its
// ring, a looping one interpolates across the wrap.
void MixerCore::MixVoice(MixerVoice& voice, float* acc, uint32_t frames)
{
    if (!voice.m_playing || voice.m_lost)
        return;
    const uint8_t* ring = voice.m_ring.data();
    const uint32_t channels = voice.m_format.channels;
    const uint32_t total = voice.m_frames;
    // Ring frames per output frame in 16.16 fixed point: 22050 Hz into 44100 gives 32768, half a
    // frame. The shift needs 64 bits, since rates from 65536 up would overflow 32.
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(voice.EffectiveRate()) << 16) / m_outputRate);
    const float gl = voice.m_gainLeft, gr = voice.m_gainRight;
    // A silent voice skips the sample work but still advances, so it is at the right place when
    // its volume comes back.
    const bool silent = gl == 0.0f && gr == 0.0f;
    uint32_t pos = voice.m_position, frac = voice.m_fraction;
    for (uint32_t i = 0; i < frames; ++i) {
        if (!silent) {
            uint32_t next = pos + 1;
            // The last frame of a one-shot voice has no successor and is interpolated with itself,
            // which holds its value.
            if (next >= total)
                next = voice.m_looping ? 0 : pos;
            const float t = static_cast<float>(frac) * (1.0f / 65536.0f);
            const float l0 = static_cast<float>(SampleAt(ring, pos, channels, 0));
            const float l1 = static_cast<float>(SampleAt(ring, next, channels, 0));
            const float left = l0 + (l1 - l0) * t;
            float right = left;
            if (channels == 2) {
                const float r0 = static_cast<float>(SampleAt(ring, pos, channels, 1));
                const float r1 = static_cast<float>(SampleAt(ring, next, channels, 1));
                right = r0 + (r1 - r0) * t;
            }
            acc[i * 2] += left * gl;
            acc[i * 2 + 1] += right * gr;
        }
        // The whole part of the sum moves the position and the low 16 bits stay: 32768 + 32768 =
        // 65536 advances one frame and leaves 0.
        frac += step;
        pos += frac >> 16;
        frac &= 0xFFFF;
        if (pos >= total) {
            if (voice.m_looping) {
                // A modulo rather than one subtraction, because a high rate can step over a very
                // short ring more than once.
                pos %= total;
            } else {
                // A one-shot voice ends at the end of its ring and rests at its start.
                voice.m_playing = false;
                pos = 0;
                frac = 0;
                break;
            }
        }
    }
    // Storing the fraction too lets the next call continue exactly where this one ended, however
    // the output is divided into calls.
    voice.m_position = pos;
    voice.m_fraction = frac;
}

void MixerCore::Mix(int16_t* out, uint32_t frames)
{
    std::lock_guard guard(m_lock);
    const size_t samples = static_cast<size_t>(frames) * 2;
    m_acc.assign(samples, 0.0f);
    for (MixerVoice* voice : m_voices)
        MixVoice(*voice, m_acc.data(), frames);
    if (!m_streams.empty()) {
        m_streamScratch.resize(samples);
        for (AudioStream* stream : m_streams) {
            // Cleared for each stream, so frames a Render leaves unwritten add silence instead of
            // the previous stream's samples.
            std::fill(m_streamScratch.begin(), m_streamScratch.end(), int16_t{0});
            stream->Render(m_streamScratch.data(), frames);
            for (size_t i = 0; i < samples; ++i)
                m_acc[i] += static_cast<float>(m_streamScratch[i]);
        }
    }
    for (size_t i = 0; i < samples; ++i) {
        // Clamped once on the total, so loud sources of opposite sign can cancel first. 30000 +
        // 10000 becomes 32767 instead of wrapping to a negative sample.
        const float v = std::clamp(m_acc[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrintf(v));
    }
}

void MixAudio(AudioDevice& device, int16_t* out, uint32_t frames)
{
    // A cast across to a second base class, which succeeds for devices built on MixerDevice; any
    // other device yields silence.
    if (auto* access = dynamic_cast<MixerAccess*>(&device))
        access->Core().Mix(out, frames);
    else
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
}

} // namespace platform
