#include "platform/sdl/SdlAudio.h"

#include "platform/AudioMixer.h"
#include "platform/sdl/SdlLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

class SdlAudio final : public MixerDevice<AudioDevice> {
public:
    SdlAudio(SDL_AudioDeviceID id, uint32_t rate) : MixerDevice(rate), m_id(id) {}

    ~SdlAudio() override
    {
        // Closing waits for a running callback, so the core outlives every mix.
        if (m_id != 0)
            Sdl().SDL_CloseAudioDevice(m_id);
        Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void Callback(void* user, Uint8* stream, int bytes)
    {
        auto* core = static_cast<MixerCore*>(user);
        core->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(bytes) / 4);
    }

    void Start(SDL_AudioDeviceID id)
    {
        m_id = id;
        Sdl().SDL_PauseAudioDevice(m_id, 0);
    }

    MixerCore* CorePointer() { return m_core.get(); }

private:
    SDL_AudioDeviceID m_id;
};

// The sound libraries under SDL (ALSA above all) print their own diagnostics on stderr while a
// device is probed; on a machine without a sound card those are a page of noise. They are kept
// quiet while the device opens, and the client says in one line what it means.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

void SayNoSound(const char* reason)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    std::fprintf(stderr, "velmora: no sound device (%s); running without sound\n",
                 reason != nullptr && reason[0] != 0 ? reason : "none found");
}

std::unique_ptr<AudioDevice> OpenDevice(std::string& reason)
{
    if (!LoadSdlLibrary(&reason))
        return nullptr;
    QuietStderr quiet;
    if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = Sdl().SDL_GetError();
        return nullptr;
    }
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
    SDL_AudioDeviceID id = Sdl().SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        reason = Sdl().SDL_GetError();
        return nullptr; // the device's destructor leaves the audio subsystem again
    }
    device->Start(id);
    return device;
}

} // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice()
{
    std::string reason;
    std::unique_ptr<AudioDevice> device = OpenDevice(reason);
    if (device == nullptr)
        SayNoSound(reason.c_str());
    return device;
}

} // namespace platform
