#include "platform/SurfaceEmulation.h"

#include <cstring>
#include <utility>

namespace platform {

namespace {

// A surface made again at a size it had keeps its storage and is cleared in one pass; only a
// larger mode grows it. Value-filling the whole vector again cost an instrumented store per
// pixel in the sanitizer builds each time the client entered full screen.
void ClearSurface(std::vector<uint16_t>& surface, size_t count)
{
    surface.resize(count);
    if (count > 0)
        std::memset(surface.data(), 0, count * sizeof(uint16_t));
}

} // namespace

void SurfaceEmulation::SetMode(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

bool SurfaceEmulation::Create(bool pageFlip)
{
    if (m_width <= 0 || m_height <= 0)
        return false;
    m_hasPrimary = true;
    m_pageFlip = pageFlip;
    m_locked = false;
    m_lost = false;
    ClearSurface(m_draw, static_cast<size_t>(m_width) * m_height);
    ClearSurface(m_front, m_draw.size());
    return true;
}

SurfaceStatus SurfaceEmulation::Lock(SurfaceLock& out)
{
    if (!m_hasPrimary || m_locked)
        return SurfaceStatus::Failed;
    if (m_lost)
        return SurfaceStatus::Lost;
    m_locked = true;
    out.pixels = m_draw.data();
    out.pitchBytes = m_width * 2;
    out.width = m_width;
    out.height = m_height;
    return SurfaceStatus::Ok;
}

const std::vector<uint16_t>* SurfaceEmulation::Unlock()
{
    if (!m_locked)
        return nullptr;
    m_locked = false;
    return m_pageFlip ? nullptr : &m_draw;
}

const std::vector<uint16_t>* SurfaceEmulation::Flip()
{
    if (!m_hasPrimary || !m_pageFlip)
        return nullptr;
    std::swap(m_draw, m_front);
    return &m_front;
}

void SurfaceEmulation::MarkLost()
{
    if (m_hasPrimary)
        m_lost = true;
}

bool SurfaceEmulation::Restore()
{
    m_lost = false;
    return m_hasPrimary;
}

void SurfaceEmulation::Release()
{
    m_hasPrimary = m_pageFlip = m_locked = m_lost = false;
    m_width = m_height = 0;
    // The pixels stay for the next Create, which clears them: nothing reads them without a
    // primary surface.
}

} // namespace platform
