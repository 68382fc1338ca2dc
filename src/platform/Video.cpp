/*
 * Opens a video through the installed opener, or the backend's own when none is set; both are
 * reached only with a positive width and height.
 */
#include "platform/Video.h"

namespace platform {

namespace {
VideoOpener g_opener;
}

std::unique_ptr<VideoPlayer> OpenVideoFile(const std::string& path, int32_t width, int32_t height,
                                           AudioDevice* sound)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    return g_opener ? g_opener(path, width, height, sound) : OpenVideoWithBackend(path, width, height, sound);
}

void SetVideoOpener(VideoOpener opener)
{
    g_opener = std::move(opener);
}

} // namespace platform
