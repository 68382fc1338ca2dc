// Packets of the game protocol: the packet table, the packet value, and its reader and writer.
//
// A packet is a byte buffer that begins with its one-byte id. The packet table gives, for the
// ids 0x00-0xDC, a name, either the fixed total length or the variable-length mark, and whether
// a background connection in game mode still handles it (one row per id of net/PacketIds.h); a
// variable-length packet carries its total length in bytes 1-2. On the wire every multi-byte
// field is big-endian; in memory the length field of a variable-length packet is in host order
// (the writer fills it in, the receive framing turns received ones around, the send queue turns
// it back when it queues).
// Ids above 0xDC have no table entry: their length is 1 and nothing can be read.
//
// `PacketWriter` builds one packet into bytes of its own. A write that would make the packet
// longer than 0xFFFF bytes (the most its length field can say) is refused: the writer fails,
// stays failed and writes nothing more, so the length can never wrap. `Finish` hands back the
// `Packet`; a failed writer, or a fixed-length packet whose size differs from its table length,
// finishes as an empty packet that `SendPacket` drops.
//
// `PacketReader` reads a received packet field by field from the first field after the header,
// never outside the packet. A field that does not lie wholly inside yields 0 (an empty view, an
// empty text), leaves the cursor where it was and clears `ok()` for good, so a handler reads
// straight through and checks once:
//
//     PacketReader r(packet);
//     uint32_t serial = r.U32();
//     std::string_view name = r.FixedText(30);
//     if (!r.ok())
//         return;
//
// Views and texts point into the packet and live as long as it does. Writers and readers are
// plain values with no shared state; a refused packet is reported with ReportError, so packets
// are built where reports come from, on the main thread.
#pragma once

#include "net/PacketIds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The most a variable-length packet's 16-bit length field can say.
inline constexpr size_t kMaxPacketSize = 0xFFFF;

// One entry per id 0x00-0xDC, at the index of its id.
struct PacketInfo {
    uint8_t id;
    // The name used in reports; empty for ids the client neither sends nor handles by name.
    const char* name;
    // The total length in bytes, or kVariablePacketLength.
    uint16_t length;
    // Still handled when it arrives on a connection other than the main one in game mode.
    bool background;
};

// The length words of the packet table: bit 15 marks a variable length, else the total length.
extern const std::array<uint16_t, kMaxPacketId + 1> PacketLengthTable;

// The table entry of an id; null above 0xDC.
const PacketInfo* FindPacketInfo(uint8_t id);
// The id's name for reports; "unnamed" when it has none or is above the table.
const char* PacketName(uint8_t id);
// Inline, these four: framing, dispatch and every handler's reader ask them for each packet.
// True for the ids whose table entry has the variable-length mark.
inline bool IsVariableLengthId(uint8_t id)
{
    return id <= kMaxPacketId && (PacketLengthTable[id] & kVariablePacketLength) != 0;
}
// 3 for a variable-length id, 1 for a fixed-length id and for ids above 0xDC.
inline int32_t PacketHeaderSize(uint8_t id) { return IsVariableLengthId(id) ? 3 : 1; }
// Bytes 1-2 in host order for a variable-length id, else the table length (1 above 0xDC).
inline uint16_t PacketLength(const uint8_t* packet)
{
    const uint8_t id = packet[0];
    if (id > kMaxPacketId)
        return 1;
    const uint16_t word = PacketLengthTable[id];
    if ((word & kVariablePacketLength) == 0)
        return word;
    uint16_t length;
    std::memcpy(&length, packet + 1, 2);
    return length;
}
// Turns bytes 1-2 of a variable-length packet between host and big-endian order (its own inverse).
inline void SwapPacketLengthField(uint8_t* packet)
{
    if (IsVariableLengthId(packet[0])) {
        const uint8_t b = packet[1];
        packet[1] = packet[2];
        packet[2] = b;
    }
}
// True when bytes holds exactly one whole packet in memory order: at least its header, and as
// many bytes as its length says.
bool IsWholePacket(std::span<const uint8_t> bytes);

// A finished packet, owning its bytes (length field in host order). Empty when it was refused.
class Packet {
public:
    Packet() = default;

    bool IsEmpty() const { return m_bytes.empty(); }
    size_t Size() const { return m_bytes.size(); }
    uint8_t Id() const { return m_bytes.empty() ? 0 : m_bytes[0]; }
    std::span<const uint8_t> Bytes() const { return m_bytes; }
    // The bytes as they go on the wire: the length field of a variable-length packet big-endian.
    // tests only: lets a test read what the program keeps.
    std::vector<uint8_t> WireBytes() const;

private:
    friend class PacketWriter;
    explicit Packet(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    std::vector<uint8_t> m_bytes;
};

class PacketWriter {
public:
    // Writes the id and, for a variable-length id, room for the length.
    explicit PacketWriter(PacketId id);

    PacketWriter& U8(uint8_t value);
    PacketWriter& U16(uint16_t value);
    PacketWriter& U32(uint32_t value);
    PacketWriter& Bytes(std::span<const uint8_t> bytes);
    PacketWriter& Bytes(const void* data, size_t count);
    PacketWriter& Zeros(size_t count);
    // An 8-bit text in a field of width bytes: cut at width, the rest NUL-filled.
    PacketWriter& FixedText(std::string_view text, size_t width);
    // An 8-bit text and its NUL.
    PacketWriter& ZText(std::string_view text);
    // UTF-16 units low byte first, as they lie in memory; no terminator.
    PacketWriter& Utf16LowByteFirst(std::u16string_view text);
    // UTF-16 units big-endian; no terminator.
    PacketWriter& Utf16BigEndian(std::u16string_view text);

    // False once a write was refused; stays false.
    [[nodiscard]] bool ok() const { return m_ok; }
    // Bytes written so far, header included.
    size_t Size() const { return m_bytes.size(); }
    uint8_t Id() const { return m_id; }

    // The packet with its length filled in; empty (and reported) when the writer failed or a
    // fixed-length packet does not have its table length. The writer is spent afterwards: it
    // holds nothing and refuses further writes.
    [[nodiscard]] Packet Finish();

private:
    // Where the next count bytes go, or null (and the writer fails) when they would not fit.
    uint8_t* Reserve(size_t count);

    std::vector<uint8_t> m_bytes;
    uint8_t m_id = 0;
    bool m_ok = true;
};

class PacketReader {
public:
    // packet: the whole received packet, first byte the id; its size is where reading ends.
    // Inline: every handler makes one for each packet.
    explicit PacketReader(std::span<const uint8_t> packet) : m_packet(packet), m_end(packet.size())
    {
        const size_t header = packet.empty() ? 0 : static_cast<size_t>(PacketHeaderSize(packet[0]));
        m_header = header < m_end ? header : m_end;
        m_position = m_header;
    }

    // Inline: the handlers read every field through these, several per packet.
    uint8_t U8()
    {
        const uint8_t* p = Take(1);
        return p != nullptr ? p[0] : 0;
    }
    uint16_t U16()
    {
        const uint8_t* p = Take(2);
        return p != nullptr ? static_cast<uint16_t>((p[0] << 8) | p[1]) : 0;
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        if (p == nullptr)
            return 0;
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    }
    // The next count bytes in place.
    std::span<const uint8_t> Bytes(size_t count);
    // An 8-bit text in a field of width bytes: the text ends at its first NUL or at the width;
    // the cursor moves past the whole field.
    std::string_view FixedText(size_t width);
    // An 8-bit text ended by a NUL that lies inside the packet; the cursor moves past the NUL.
    std::string_view ZText();
    // count big-endian UTF-16 units.
    std::u16string Utf16(size_t count);
    // Big-endian UTF-16 units up to a zero unit (which is consumed), at most maxUnits, and never
    // past the packet's end (a lone last byte is skipped). Never fails.
    std::u16string Utf16UpToNul(size_t maxUnits = kMaxPacketSize);
    void Skip(size_t count);

    // Bytes between the cursor and the end of the packet.
    size_t Remaining() const { return m_end - m_position; }
    // The cursor, counted from the first field after the header.
    size_t Position() const { return m_position - m_header; }
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    // The next count bytes, advancing past them; null (and failed) when not wholly inside.
    const uint8_t* Take(size_t count)
    {
        if (count > Remaining()) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t* p = m_packet.data() + m_position;
        m_position += count;
        return p;
    }

    std::span<const uint8_t> m_packet;
    size_t m_header = 0;
    size_t m_position = 0;
    size_t m_end = 0;
    bool m_ok = true;
};
