#include "platform/SurfaceEmulation.h"

#include <utility>

namespace platform {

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
    m_draw.assign(static_cast<size_t>(m_width) * m_height, 0);
    m_front.assign(m_draw.size(), 0);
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
    m_draw.clear();
    m_front.clear();
}

} // namespace platform
