// A bounded big-endian reader over the fields of a general-information sub-command (the bytes
// after the sub-command, without a packet header), with a sticky ok() as the packet reader has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class FieldReader {
public:
    explicit FieldReader(std::span<const uint8_t> body) : m_body(body) {}

    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint32_t U32() { return Take(4); }
    // Units up to a 0 unit (consumed), at most maxUnits, never past the end. Never fails.
    std::u16string Utf16UpToNul(size_t maxUnits)
    {
        std::u16string text;
        while (text.size() < maxUnits && Remaining() >= 2) {
            const auto unit = static_cast<char16_t>(m_body[m_at] << 8 | m_body[m_at + 1]);
            m_at += 2;
            if (unit == 0)
                break;
            text.push_back(unit);
        }
        return text;
    }
    size_t Remaining() const { return m_body.size() - m_at; }
    bool ok() const { return m_ok; }

private:
    uint32_t Take(size_t count)
    {
        if (!m_ok || Remaining() < count) {
            m_ok = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = value << 8 | m_body[m_at++];
        return value;
    }

    std::span<const uint8_t> m_body;
    size_t m_at = 0;
    bool m_ok = true;
};
