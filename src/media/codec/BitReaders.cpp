/*
 * Two bit readers that keep just a byte span and a bit position, from which Peek rebuilds its
 * window on each call. The span does not own its bytes, so they must outlive the reading.
 */
#include "media/codec/BlockDecoder.h"

namespace codec {

void LsbBitReader::Reset(std::span<const uint8_t> bytes)
{
    m_bytes = bytes;
    m_bit = 0;
}

uint32_t LsbBitReader::Peek(int32_t n) const
{
    const uint64_t first = m_bit >> 3;
    uint32_t window = 0;
    for (uint64_t k = 0; k < 4 && first + k < m_bytes.size(); ++k)
        window |= static_cast<uint32_t>(m_bytes[first + k]) << (8 * k);
    // Dropping up to 7 used bits leaves at least 25 of the 32 loaded, enough for 24-bit reads.
    window >>= m_bit & 7;
    return n >= 32 ? window : window & ((1u << n) - 1);
}

void LsbBitReader::Skip(int32_t n)
{
    // Past the end the position only needs to stay past the end.
    if (m_bit <= m_bytes.size() * 8)
        m_bit += static_cast<uint32_t>(n);
}

uint32_t LsbBitReader::Read(int32_t n)
{
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
}

void WordBitReader::Reset(std::span<const uint8_t> bytes)
{
    m_bytes = bytes;
    m_bit = 0;
}

uint32_t WordBitReader::Word(uint64_t index) const
{
    uint32_t w = 0;
    for (uint64_t k = 0; k < 4; ++k) {
        const uint64_t at = index * 4 + k;
        if (at < m_bytes.size())
            w |= static_cast<uint32_t>(m_bytes[at]) << (8 * k);
    }
    return w;
}

uint32_t WordBitReader::Peek(int32_t n) const
{
    // Two words are joined so a field may cross a word boundary: at bit 24, 16 bits take the low
    // byte of word 0, then the top byte of word 1.
    const uint64_t pair = (static_cast<uint64_t>(Word(m_bit >> 5)) << 32) | Word((m_bit >> 5) + 1);
    return static_cast<uint32_t>((pair << (m_bit & 31)) >> (64 - n));
}

void WordBitReader::Skip(int32_t n)
{
    if (m_bit <= m_bytes.size() * 8)
        m_bit += static_cast<uint32_t>(n);
}

uint32_t WordBitReader::Read(int32_t n)
{
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
}

} // namespace codec
