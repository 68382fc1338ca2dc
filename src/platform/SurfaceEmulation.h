// The full-screen surface model (a primary surface with an optional back surface, lock, unlock,
// flip, loss and restore) kept in memory. Both backends present full screen this way; they
// differ only in what they do with the surface that becomes visible.
#pragma once

#include "platform/Platform.h"

#include <vector>

namespace platform {

class SurfaceEmulation {
public:
    void SetMode(int32_t width, int32_t height);
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    // Needs a mode; false without one.
    bool Create(bool pageFlip);
    bool HasPrimary() const { return m_hasPrimary; }
    bool IsPageFlipping() const { return m_pageFlip; }

    SurfaceStatus Lock(SurfaceLock& out);
    // The surface that became visible, or null (nothing was locked, or page flipping, where
    // only Flip shows a surface).
    const std::vector<uint16_t>* Unlock();
    const std::vector<uint16_t>* Flip();

    // Locks report Lost until Restore.
    void MarkLost();
    bool Restore();
    // Forgets the surfaces and the mode.
    void Release();

private:
    int32_t m_width = 0, m_height = 0;
    bool m_hasPrimary = false, m_pageFlip = false, m_locked = false, m_lost = false;
    std::vector<uint16_t> m_draw;  // the surface frames are drawn into
    std::vector<uint16_t> m_front; // the shown surface while page flipping
};

} // namespace platform
