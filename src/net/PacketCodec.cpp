#include "net/Packet.h"

#include <cstring>

namespace {

constexpr uint16_t kVar = kVariablePacketLength;

// Cursor of the fixed-length packet under construction (variable-length packets keep theirs in
// bytes 1-2).
uint16_t g_fixedWriteCursor = 1;

uint16_t LoadHostShort(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void StoreHostShort(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

uint16_t WriteCursor(const uint8_t* buffer)
{
    return IsVariableLengthId(buffer[0]) ? LoadHostShort(buffer + 1) : g_fixedWriteCursor;
}

// Returns where the next count bytes go and advances the cursor past them.
uint8_t* Reserve(uint8_t* buffer, int32_t count)
{
    uint16_t at = WriteCursor(buffer);
    uint16_t next = static_cast<uint16_t>(at + count);
    if (IsVariableLengthId(buffer[0]))
        StoreHostShort(buffer + 1, next);
    else
        g_fixedWriteCursor = next;
    return buffer + at;
}

// Where a field of size bytes at the cursor lies, or -1 when it is not wholly inside the packet.
int32_t FieldPosition(const uint8_t* packet, int32_t cursor, int32_t size)
{
    int32_t length = PacketLength(packet);
    int32_t header = PacketHeaderSize(packet[0]);
    if (cursor < 0 || size < 0)
        return -1;
    int64_t position = static_cast<int64_t>(header) + cursor;
    if (position >= length || position + size > length)
        return -1;
    return static_cast<int32_t>(position);
}

} // namespace

const uint16_t PacketLengthTable[kMaxPacketId + 1] = {
    104, 5, 7, kVar, 2, 5, 5, 7, 14, 5, 11, 7, kVar, 3, kVar, 61,  // 00
    215, kVar, kVar, 10, 6, 9, kVar, kVar, kVar, kVar, kVar, 37, kVar, 5, 4, 8,  // 10
    19, 8, 3, 26, 7, 20, 5, 2, 5, 1, 5, 2, 2, 17, 15, 10,  // 20
    5, kVar, 2, 2, 10, 653, kVar, 8, 7, 9, kVar, kVar, kVar, 2, 37, kVar,  // 30
    201, kVar, kVar, 553, 713, 5, kVar, 11, 73, 93, 5, 9, kVar, kVar, 6, 2,  // 40
    kVar, kVar, kVar, 2, 12, 1, 11, 110, 106, kVar, kVar, 4, 2, 73, kVar, 49,  // 50
    5, 9, 15, 13, 1, 4, kVar, 21, kVar, kVar, 3, 9, 19, 3, 14, kVar,  // 60
    28, kVar, 5, 2, kVar, 35, 16, 17, kVar, 9, kVar, 2, kVar, 13, 2, kVar,  // 70
    62, kVar, 2, 39, 69, 2, kVar, kVar, 66, kVar, kVar, kVar, 11, kVar, kVar, kVar,  // 80
    19, 65, kVar, 99, kVar, 9, kVar, 2, kVar, 26, kVar, 258, 309, 51, kVar, kVar,  // 90
    3, 9, 9, 9, 149, kVar, kVar, 4, kVar, kVar, 5, kVar, kVar, kVar, kVar, 13,  // A0
    kVar, kVar, kVar, kVar, kVar, 64, 9, kVar, kVar, 3, 6, 9, 3, kVar, kVar, kVar,  // B0
    36, kVar, kVar, kVar, 6, 203, 1, 49, 2, 6, 6, 7, kVar, 1, kVar, 78,  // C0
    kVar, 2, 25, kVar, kVar, kVar, kVar, kVar, kVar, 268, kVar, kVar, 9,  // D0
};

bool IsVariableLengthId(uint8_t id)
{
    return id <= kMaxPacketId && (PacketLengthTable[id] & kVariablePacketLength) != 0;
}

int32_t PacketHeaderSize(uint8_t id)
{
    return IsVariableLengthId(id) ? 3 : 1;
}

uint16_t PacketLength(const uint8_t* packet)
{
    uint8_t id = packet[0];
    if (id > kMaxPacketId)
        return 1;
    if (IsVariableLengthId(id))
        return LoadHostShort(packet + 1);
    return PacketLengthTable[id];
}

void SwapPacketLengthField(uint8_t* packet)
{
    if (IsVariableLengthId(packet[0])) {
        uint8_t b = packet[1];
        packet[1] = packet[2];
        packet[2] = b;
    }
}

void PacketBegin(uint8_t* buffer, uint8_t id)
{
    buffer[0] = id;
    if (IsVariableLengthId(id))
        StoreHostShort(buffer + 1, 3);
    else
        g_fixedWriteCursor = 1;
}

void PacketWriteByte(uint8_t* buffer, uint8_t value)
{
    *Reserve(buffer, 1) = value;
}

void PacketWriteShort(uint8_t* buffer, uint16_t value)
{
    uint8_t* p = Reserve(buffer, 2);
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

void PacketWriteLong(uint8_t* buffer, uint32_t value)
{
    uint8_t* p = Reserve(buffer, 4);
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

void PacketWriteBytes(uint8_t* buffer, const void* source, int32_t count)
{
    if (count <= 0)
        return;
    std::memcpy(Reserve(buffer, count), source, static_cast<size_t>(count));
}

void PacketWriteUnicode(uint8_t* buffer, const char16_t* units, int32_t count)
{
    if (count <= 0)
        return;
    uint8_t* p = Reserve(buffer, count * 2);
    for (int32_t i = 0; i < count; ++i) {
        p[2 * i] = static_cast<uint8_t>(units[i]);
        p[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
}

uint16_t PacketWrittenLength(const uint8_t* buffer)
{
    return WriteCursor(buffer);
}

bool PacketReadByte(const uint8_t* packet, int32_t& cursor, uint8_t& out)
{
    int32_t at = FieldPosition(packet, cursor, 1);
    out = 0;
    if (at < 0)
        return false;
    out = packet[at];
    cursor += 1;
    return true;
}

bool PacketReadShort(const uint8_t* packet, int32_t& cursor, uint16_t& out)
{
    int32_t at = FieldPosition(packet, cursor, 2);
    out = 0;
    if (at < 0)
        return false;
    out = static_cast<uint16_t>((packet[at] << 8) | packet[at + 1]);
    cursor += 2;
    return true;
}

bool PacketReadLong(const uint8_t* packet, int32_t& cursor, uint32_t& out)
{
    int32_t at = FieldPosition(packet, cursor, 4);
    out = 0;
    if (at < 0)
        return false;
    out = (uint32_t{packet[at]} << 24) | (uint32_t{packet[at + 1]} << 16) |
          (uint32_t{packet[at + 2]} << 8) | uint32_t{packet[at + 3]};
    cursor += 4;
    return true;
}

int32_t PacketReadPointer(const uint8_t* packet, int32_t& cursor, int32_t count, const uint8_t*& out)
{
    out = nullptr;
    // A zero-length field still needs its position to lie inside (or just at the end of) the packet.
    int32_t header = PacketHeaderSize(packet[0]);
    if (count == 0) {
        if (cursor < 0 || header + static_cast<int64_t>(cursor) > PacketLength(packet))
            return 0;
        out = packet + header + cursor;
        return 0;
    }
    int32_t at = FieldPosition(packet, cursor, count);
    if (at < 0)
        return 0;
    out = packet + at;
    cursor += count;
    return count;
}

bool PacketReadStringBounded(const uint8_t* packet, int32_t& cursor, const char*& out)
{
    out = nullptr;
    int32_t at = FieldPosition(packet, cursor, 1);
    if (at < 0)
        return false;
    const void* nul = std::memchr(packet + at, 0, static_cast<size_t>(PacketLength(packet) - at));
    if (nul == nullptr)
        return false;
    int32_t size = static_cast<int32_t>(static_cast<const uint8_t*>(nul) - (packet + at));
    out = reinterpret_cast<const char*>(packet + at);
    cursor += size + 1;
    return true;
}

const char* PacketReadString(const uint8_t* packet, int32_t& cursor)
{
    const char* out = nullptr;
    PacketReadStringBounded(packet, cursor, out);
    return out;
}
