#include "platform/Audio.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_factoryLock;
std::function<std::unique_ptr<AudioDevice>()> g_factory;

} // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice()
{
    std::function<std::unique_ptr<AudioDevice>()> factory;
    {
        std::lock_guard guard(g_factoryLock);
        factory = g_factory;
    }
    // The null backend: no device, and the callers stay silent.
    if (!factory)
        return nullptr;
    return factory();
}

void SetAudioDeviceFactory(std::function<std::unique_ptr<AudioDevice>()> factory)
{
    std::lock_guard guard(g_factoryLock);
    g_factory = std::move(factory);
}

} // namespace platform
