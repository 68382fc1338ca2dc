/*
 * Push fills the array from the front and Next wraps the cursor at the count, so unfilled slots
 * are never read.
 */
#include "graphics/IntRing.h"

void IntRing::Clear()
{
    m_count = 0;
    m_cursor = 0;
}

bool IntRing::Push(int32_t value)
{
    if (m_count >= kCapacity)
        return false;
    m_values[m_count++] = value;
    return true;
}

int32_t IntRing::Current() const { return m_count > 0 ? m_values[m_cursor] : 0; }

int32_t IntRing::Next()
{
    if (m_count <= 0)
        return 0;
    if (++m_cursor >= m_count)
        m_cursor = 0;
    return m_values[m_cursor];
}
