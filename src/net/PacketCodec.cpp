/*
 * Turns field values into packet bytes and reads them back. A writer starts with the id, grows
 * through Reserve, and gives up its bytes once, in Finish, which fills in or checks the length.
 * Multi-byte fields are big-endian, but the length field stays in host order inside a Packet until
 * WireBytes swaps it in a copy. Errors are sticky in the writer: after one write that doesn't fit,
 * later ones do nothing and Finish returns an empty packet. The reader hands out views into the
 * packet where it can and records a failed read in its ok flag.
 */
#include "net/Packet.h"

#include "core/Report.h"

#include <algorithm>
#include <cstring>

namespace {

// Copied bytewise because the length field starts at offset 1, where a direct 16-bit store could
// be misaligned.
void StoreHostShort(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

} // namespace

bool IsWholePacket(std::span<const uint8_t> bytes)
{
    // The header must be complete before PacketLength may read the length from it. Trailing bytes
    // also make the result false, as the sizes must be equal.
    if (bytes.empty() || bytes.size() < static_cast<size_t>(PacketHeaderSize(bytes[0])))
        return false;
    return PacketLength(bytes.data()) == bytes.size();
}

// --- Packet

std::vector<uint8_t> Packet::WireBytes() const
{
    // Works on a copy, so the packet itself keeps its host-order length and can be converted
    // again.
    std::vector<uint8_t> wire = m_bytes;
    if (!wire.empty())
        SwapPacketLengthField(wire.data());
    return wire;
}

// --- PacketWriter

PacketWriter::PacketWriter(PacketId packetId) : m_id(ToByte(packetId))
{
    const uint8_t id = m_id;
    // Ids above the table's end must not index it; they and the variable-length ids start with 64
    // bytes reserved instead.
    m_bytes.reserve(IsVariableLengthId(id) || id > kMaxPacketId ? 64 : PacketLengthTable[id]);
    m_bytes.push_back(id);
    // Holds the place of the two length bytes, which Finish fills in once the size is known.
    if (IsVariableLengthId(id))
        m_bytes.resize(3);
}

// Appends count zero bytes and returns their start, or null once the writer has failed. The
// pointer holds only until the next call, because resize may move the buffer.
uint8_t* PacketWriter::Reserve(size_t count)
{
    // Compared by subtraction, so a huge count can't overflow the sum. It relies on the buffer
    // never exceeding kMaxPacketSize.
    if (!m_ok || count > kMaxPacketSize - m_bytes.size()) {
        m_ok = false;
        return nullptr;
    }
    const size_t at = m_bytes.size();
    m_bytes.resize(at + count);
    return m_bytes.data() + at;
}

PacketWriter& PacketWriter::U8(uint8_t value)
{
    if (uint8_t* p = Reserve(1))
        p[0] = value;
    return *this;
}

PacketWriter& PacketWriter::U16(uint16_t value)
{
    // High byte first: 0x1234 becomes 12 34.
    if (uint8_t* p = Reserve(2)) {
        p[0] = static_cast<uint8_t>(value >> 8);
        p[1] = static_cast<uint8_t>(value);
    }
    return *this;
}

PacketWriter& PacketWriter::U32(uint32_t value)
{
    if (uint8_t* p = Reserve(4)) {
        p[0] = static_cast<uint8_t>(value >> 24);
        p[1] = static_cast<uint8_t>(value >> 16);
        p[2] = static_cast<uint8_t>(value >> 8);
        p[3] = static_cast<uint8_t>(value);
    }
    return *this;
}

PacketWriter& PacketWriter::Bytes(std::span<const uint8_t> bytes)
{
    return Bytes(bytes.data(), bytes.size());
}

PacketWriter& PacketWriter::Bytes(const void* data, size_t count)
{
    // An empty span may have a null data pointer, which must not reach memcpy.
    if (count == 0)
        return *this;
    if (uint8_t* p = Reserve(count))
        std::memcpy(p, data, count);
    return *this;
}

PacketWriter& PacketWriter::Zeros(size_t count)
{
    // Reserve fills with zeros.
    Reserve(count);
    return *this;
}

PacketWriter& PacketWriter::FixedText(std::string_view text, size_t width)
{
    // Takes the full width whatever the text's length: "abc" in a width of 5 leaves two zero bytes
    // from Reserve.
    if (uint8_t* p = Reserve(width))
        std::memcpy(p, text.data(), std::min(text.size(), width));
    return *this;
}

PacketWriter& PacketWriter::ZText(std::string_view text)
{
    // The extra byte is already zero and serves as the NUL.
    if (uint8_t* p = Reserve(text.size() + 1))
        std::memcpy(p, text.data(), text.size());
    return *this;
}

PacketWriter& PacketWriter::Utf16LowByteFirst(std::u16string_view text)
{
    if (uint8_t* p = Reserve(text.size() * 2)) {
        for (char16_t unit : text) {
            *p++ = static_cast<uint8_t>(unit);
            *p++ = static_cast<uint8_t>(unit >> 8);
        }
    }
    return *this;
}

PacketWriter& PacketWriter::Utf16BigEndian(std::u16string_view text)
{
    if (uint8_t* p = Reserve(text.size() * 2)) {
        for (char16_t unit : text) {
            *p++ = static_cast<uint8_t>(unit >> 8);
            *p++ = static_cast<uint8_t>(unit);
        }
    }
    return *this;
}

Packet PacketWriter::Finish()
{
    std::vector<uint8_t> bytes;
    // Taking the buffer makes this a one-time call. With m_ok cleared as well, later writes are
    // dropped and a second Finish returns an empty packet.
    bytes.swap(m_bytes);
    const bool ok = m_ok;
    m_ok = false;
    if (bytes.empty())
        return Packet(); // finished before
    if (!ok) {
        ReportError("packet 0x%02X %s: longer than %zu bytes; not sent", m_id, PacketName(m_id), kMaxPacketSize);
        return Packet();
    }
    if (IsVariableLengthId(m_id)) {
        StoreHostShort(bytes.data() + 1, static_cast<uint16_t>(bytes.size()));
    } else if (bytes.size() != PacketLength(&m_id)) {
        // The receiver frames a fixed-length packet by its table length; any other size would
        // shift every packet after it.
        ReportError("packet 0x%02X %s: %zu bytes written for a length of %u; not sent", m_id, PacketName(m_id),
                    bytes.size(), unsigned{PacketLength(&m_id)});
        return Packet();
    }
    return Packet(std::move(bytes));
}

// --- PacketReader

std::span<const uint8_t> PacketReader::Bytes(size_t count)
{
    const uint8_t* p = Take(count);
    // An empty span can mean a failed read or a count of zero; the ok flag tells them apart.
    return p != nullptr ? std::span<const uint8_t>(p, count) : std::span<const uint8_t>();
}

std::string_view PacketReader::FixedText(size_t width)
{
    const uint8_t* p = Take(width);
    if (p == nullptr)
        return {};
    const char* text = reinterpret_cast<const char*>(p);
    // The position moves by the whole width, while the view stops at the first NUL. It points into
    // the packet, so it is valid only as long as those bytes are.
    return std::string_view(text, ::strnlen(text, width));
}

std::string_view PacketReader::ZText()
{
    const uint8_t* at = m_packet.data() + m_position;
    const void* nul = Remaining() > 0 ? std::memchr(at, 0, Remaining()) : nullptr;
    if (nul == nullptr) {
        m_ok = false;
        return {};
    }
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - at);
    // Steps over the NUL too, so the next read starts after it. When no NUL is found, the position
    // stays where it was.
    m_position += length + 1;
    return std::string_view(reinterpret_cast<const char*>(at), length);
}

std::u16string PacketReader::Utf16(size_t count)
{
    // Dividing the remainder avoids overflow in count * 2 and refuses the read before a string of
    // that size is allocated.
    if (count > Remaining() / 2) {
        m_ok = false;
        return {};
    }
    const uint8_t* p = Take(count * 2);
    std::u16string text(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]);
    return text;
}

// Accepts a text that the packet's end cuts off: this is no failure, and a single leftover byte is
// skipped. The NUL is consumed when it is reached, but if maxUnits is reached first, whatever
// follows stays unread.
std::u16string PacketReader::Utf16UpToNul(size_t maxUnits)
{
    std::u16string text;
    while (text.size() < maxUnits) {
        if (Remaining() < 2) {
            m_position = m_end;
            break;
        }
        const uint8_t* p = Take(2);
        const auto unit = static_cast<char16_t>((p[0] << 8) | p[1]);
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

void PacketReader::Skip(size_t count)
{
    Take(count);
}
