#include "platform/sdl/SdlAudio.h"

#include "platform/AudioMixer.h"

#include <SDL.h>

namespace platform {
namespace {

class SdlAudio final : public MixerDevice<AudioDevice> {
public:
    SdlAudio(SDL_AudioDeviceID id, uint32_t rate) : MixerDevice(rate), m_id(id) {}

    ~SdlAudio() override
    {
        // Closing waits for a running callback, so the core outlives every mix.
        if (m_id != 0)
            SDL_CloseAudioDevice(m_id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void Callback(void* user, Uint8* stream, int bytes)
    {
        auto* core = static_cast<MixerCore*>(user);
        core->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(bytes) / 4);
    }

    void Start(SDL_AudioDeviceID id)
    {
        m_id = id;
        SDL_PauseAudioDevice(m_id, 0);
    }

    MixerCore* CorePointer() { return m_core.get(); }

private:
    SDL_AudioDeviceID m_id;
};

} // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    constexpr int kRate = 44100;
    auto device = std::make_unique<SdlAudio>(0, kRate);
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // About 23 ms a callback: short enough for effects to follow the game, long enough to
    // survive a busy machine.
    want.samples = 1024;
    want.callback = &SdlAudio::Callback;
    want.userdata = device->CorePointer();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts from our format if the hardware wants another.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0)
        return nullptr; // the device's destructor leaves the audio subsystem again
    device->Start(id);
    return device;
}

} // namespace platform
