// The mixer behind every audio backend: voices, streams and the mix itself. The backends differ
// only in who pulls the mix (SDL's audio thread, the headless clock) and wrap a MixerCore in a
// device through MixerDevice. Private to the platform layer.
#pragma once

#include "platform/Audio.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class MixerVoice;

class MixerCore : public std::enable_shared_from_this<MixerCore> {
public:
    explicit MixerCore(uint32_t outputRate) : m_outputRate(outputRate) {}

    uint32_t OutputRate() const { return m_outputRate; }
    std::unique_ptr<AudioVoice> CreateVoice(AudioFormat format, uint32_t ringBytes);
    bool PlayPrimary();
    bool StopPrimary();
    bool IsPrimaryPlaying() const;
    void AttachStream(AudioStream* stream);
    void DetachStream(AudioStream* stream);

    // Mixes frames of interleaved stereo into out, advancing every playing voice.
    void Mix(int16_t* out, uint32_t frames);

    void LoseVoices();
    void FailVoiceCreation(bool fail);
    void FailPrimary(bool fail);

    // Voices reach the device's lock and their registration through these.
    std::mutex& Lock() const { return m_lock; }
    void Unregister(MixerVoice* voice);

private:
    void MixVoice(MixerVoice& voice, float* acc, uint32_t frames);

    const uint32_t m_outputRate;
    mutable std::mutex m_lock;
    std::vector<MixerVoice*> m_voices;
    std::vector<AudioStream*> m_streams;
    std::vector<float> m_acc;
    std::vector<int16_t> m_streamScratch;
    bool m_primary = false;
    bool m_failCreate = false;
    bool m_failPrimary = false;
};

// Lets MixAudio reach the core of any device this layer made.
class MixerAccess {
public:
    virtual ~MixerAccess() = default;
    virtual MixerCore& Core() = 0;
};

// The AudioDevice operations of a backend, forwarded to its core.
template <class Base>
class MixerDevice : public Base, public MixerAccess {
public:
    explicit MixerDevice(uint32_t outputRate) : m_core(std::make_shared<MixerCore>(outputRate)) {}

    uint32_t OutputRate() const override { return m_core->OutputRate(); }
    std::unique_ptr<AudioVoice> CreateVoice(AudioFormat format, uint32_t ringBytes) override
    {
        return m_core->CreateVoice(format, ringBytes);
    }
    bool PlayPrimary() override { return m_core->PlayPrimary(); }
    bool StopPrimary() override { return m_core->StopPrimary(); }
    bool IsPrimaryPlaying() const override { return m_core->IsPrimaryPlaying(); }
    void AttachStream(AudioStream* stream) override { m_core->AttachStream(stream); }
    void DetachStream(AudioStream* stream) override { m_core->DetachStream(stream); }
    MixerCore& Core() override { return *m_core; }

protected:
    std::shared_ptr<MixerCore> m_core;
};

// Linear gain of an attenuation in hundredths of a decibel (0 at -10000 and below).
float GainOfHundredthsDb(int32_t hundredthsDb);

} // namespace platform
