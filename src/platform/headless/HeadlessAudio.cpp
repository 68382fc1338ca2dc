// The headless audio backend: the mixer driven by a virtual clock that the caller advances.
#include "platform/Audio.h"
#include "platform/AudioMixer.h"

#include <utility>

namespace platform {
namespace {

class HeadlessAudio final : public MixerDevice<HeadlessAudioDevice> {
public:
    explicit HeadlessAudio(uint32_t outputRate) : MixerDevice(outputRate) {}

    void Advance(uint32_t frames) override
    {
        // Mixed in slices, as a real device pulls its output, so that streams and voices are
        // serviced at a steady granularity however far the clock jumps.
        constexpr uint32_t kSlice = 1024;
        while (frames > 0) {
            const uint32_t n = frames < kSlice ? frames : kSlice;
            m_slice.resize(static_cast<size_t>(n) * 2);
            m_core->Mix(m_slice.data(), n);
            if (m_capture)
                m_captured.insert(m_captured.end(), m_slice.begin(), m_slice.end());
            m_mixed += n;
            frames -= n;
        }
    }

    void AdvanceMilliseconds(uint32_t ms) override
    {
        const uint64_t scaled = static_cast<uint64_t>(ms) * OutputRate() + m_carry;
        m_carry = scaled % 1000;
        Advance(static_cast<uint32_t>(scaled / 1000));
    }

    uint64_t FramesMixed() const override { return m_mixed; }
    std::vector<int16_t> TakeCapture() override { return std::exchange(m_captured, {}); }
    void SetCapture(bool on) override { m_capture = on; }
    void LoseVoices() override { m_core->LoseVoices(); }
    void FailVoiceCreation(bool fail) override { m_core->FailVoiceCreation(fail); }
    void FailPrimary(bool fail) override { m_core->FailPrimary(fail); }

private:
    std::vector<int16_t> m_slice;
    std::vector<int16_t> m_captured;
    bool m_capture = true;
    uint64_t m_mixed = 0;
    uint64_t m_carry = 0;
};

} // namespace

std::unique_ptr<HeadlessAudioDevice> CreateHeadlessAudioDevice(uint32_t outputRate)
{
    if (outputRate < kAudioFrequencyMin || outputRate > kAudioFrequencyMax)
        outputRate = 44100;
    return std::make_unique<HeadlessAudio>(outputRate);
}

void UseHeadlessAudio(std::function<void(HeadlessAudioDevice*)> opened)
{
    SetAudioDeviceFactory([opened = std::move(opened)]() -> std::unique_ptr<AudioDevice> {
        auto device = CreateHeadlessAudioDevice();
        if (opened)
            opened(device.get());
        return device;
    });
}

} // namespace platform
