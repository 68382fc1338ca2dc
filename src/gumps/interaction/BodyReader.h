// A bounded big-endian cursor over the fields of a 0xBF sub-command (the bytes after the
// sub-command). A read past the end gives 0 and fails the cursor for good, so a handler reads
// straight through and checks once. Not part of the face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class SubcommandReader {
public:
    explicit SubcommandReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint32_t U32() { return Take(4); }
    bool ok() const { return m_ok; }

private:
    uint32_t Take(size_t count)
    {
        if (!m_ok || m_bytes.size() - m_at < count) {
            m_ok = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = value << 8 | m_bytes[m_at + i];
        m_at += count;
        return value;
    }
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};
