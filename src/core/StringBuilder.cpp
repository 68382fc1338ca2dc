/*
 * Keeps a growable zero-terminated text in one heap buffer that the object owns. The buffer, its
 * capacity and the text length change together; the capacity counts the terminator, hence the
 * tests against length + 1. When the room runs out, a larger block with m_step bytes to spare
 * replaces the old one, so a pointer returned by an earlier Append may go stale.
 */
#include "core/Memory.h"
#include "core/WString.h"

#include <cstdio>
#include <cstring>

StringBuilder::StringBuilder(const char* text)
{
    if (text == nullptr)
        return;
    int32_t length = static_cast<int32_t>(std::strlen(text));
    // The terminator has to fit in the m_step spare bytes, so m_step must be at least 1.
    m_buffer = static_cast<char*>(MemAlloc(static_cast<size_t>(length) + m_step));
    if (m_buffer == nullptr)
        return;
    std::memcpy(m_buffer, text, static_cast<size_t>(length) + 1);
    m_capacity = length + m_step;
    m_length = length;
}

StringBuilder::StringBuilder(const StringBuilder& other) : StringBuilder(other.m_buffer) {}

StringBuilder& StringBuilder::operator=(const StringBuilder& other)
{
    if (this != &other)
        AssignText(other.m_buffer);
    return *this;
}

StringBuilder::~StringBuilder()
{
    MemFree(m_buffer);
    m_buffer = nullptr;
}

char* StringBuilder::Append(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return m_buffer;
    int32_t added = static_cast<int32_t>(std::strlen(text));
    int32_t total = m_length + added;
    if (m_capacity < total + 1) {
        auto* grown = static_cast<char*>(MemAlloc(static_cast<size_t>(total) + m_step));
        // When memory runs out the old text stays whole and is returned, so the result does not
        // show that nothing was added.
        if (grown == nullptr)
            return m_buffer;
        if (m_buffer != nullptr)
            std::memcpy(grown, m_buffer, static_cast<size_t>(m_length));
        // Copied before the old buffer is freed, because text may point into it.
        std::memcpy(grown + m_length, text, static_cast<size_t>(added) + 1);
        MemFree(m_buffer);
        m_buffer = grown;
        m_capacity = total + m_step;
    } else {
        // text may be this builder's own buffer, so the two ranges can overlap.
        std::memmove(m_buffer + m_length, text, static_cast<size_t>(added) + 1);
    }
    m_length = static_cast<int32_t>(std::strlen(m_buffer));
    return m_buffer;
}

StringBuilder& StringBuilder::AppendInt(int32_t value)
{
    // The longest value, "-2147483648", takes 11 characters and a terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    Append(digits);
    return *this;
}

StringBuilder& StringBuilder::AssignText(const char* text)
{
    if (text == nullptr) {
        // Null empties the text but keeps the buffer and its capacity for later use.
        if (m_buffer != nullptr)
            m_buffer[0] = 0;
        m_length = 0;
        return *this;
    }
    int32_t length = static_cast<int32_t>(std::strlen(text));
    if (m_capacity < length + 1) {
        // Filled before the old buffer goes, since the text may live in it.
        auto* grown = static_cast<char*>(MemAlloc(static_cast<size_t>(length) + m_step));
        if (grown == nullptr)
            return *this;
        std::memcpy(grown, text, static_cast<size_t>(length) + 1);
        MemFree(m_buffer);
        m_buffer = grown;
        m_capacity = length + m_step;
    } else {
        std::memmove(m_buffer, text, static_cast<size_t>(length) + 1);
    }
    m_length = length;
    return *this;
}
