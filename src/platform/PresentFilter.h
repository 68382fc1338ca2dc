// Which frames a window backend really shows. The client presents at its frame rate whether or
// not anything changed; showing an image costs an upload and a compositor pass, so a backend asks
// this filter first: an image equal to the last one shown, or any image while the window is
// minimised, is skipped. The window system's own reasons to show again (exposed, restored,
// resized, lost textures) invalidate the filter, and the next image is shown whatever it holds.
//
// Cost: one comparison of the image with the copy kept of the last one (a few hundred kilobytes
// per frame), far below an upload. Main thread only.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <vector>

namespace platform {

class PresentFilter {
public:
    // True when the image of width x height pixels (pitch = width) must be shown; it is then
    // remembered as shown.
    bool ShouldShow(const uint16_t* pixels, int32_t width, int32_t height, PixelFormat format, bool minimized);
    // The next image is shown even when it equals the last one.
    void Invalidate() { m_mustShow = true; }
    // Images skipped so far (for diagnostics and tests).
    // tests only: lets a test read what the program keeps.
    uint64_t SkippedCount() const { return m_skipped; }

private:
    std::vector<uint16_t> m_shown;
    int32_t m_width = 0, m_height = 0;
    PixelFormat m_format = PixelFormat::Rgb555;
    bool m_mustShow = true;
    uint64_t m_skipped = 0;
};

} // namespace platform
