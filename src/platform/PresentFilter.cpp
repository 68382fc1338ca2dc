#include "platform/PresentFilter.h"

#include <algorithm>

namespace platform {

bool PresentFilter::ShouldShow(const uint16_t* pixels, int32_t width, int32_t height, PixelFormat format,
                               bool minimized)
{
    if (minimized || pixels == nullptr || width <= 0 || height <= 0) {
        // Whatever was shown before the window went away has to be shown again when it returns.
        m_mustShow = true;
        ++m_skipped;
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    bool same = !m_mustShow && width == m_width && height == m_height && format == m_format &&
                std::equal(pixels, pixels + count, m_shown.begin(), m_shown.end());
    if (same) {
        ++m_skipped;
        return false;
    }
    m_shown.assign(pixels, pixels + count);
    m_width = width;
    m_height = height;
    m_format = format;
    m_mustShow = false;
    return true;
}

} // namespace platform
