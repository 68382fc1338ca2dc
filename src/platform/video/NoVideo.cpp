// The build without a video backend: no file opens, so the videos are passed over.
#include "platform/Video.h"

namespace platform {

bool HasVideoBackend()
{
    return false;
}

std::unique_ptr<VideoPlayer> OpenVideoWithBackend(const std::string&, int32_t, int32_t, AudioDevice*)
{
    return nullptr;
}

} // namespace platform
