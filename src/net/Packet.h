// Packets of the game protocol and their codec.
//
// A packet is a byte buffer that begins with its one-byte id. `PacketLengthTable` gives, for the
// ids 0x00-0xDC, either the fixed total length or the variable-length mark; a variable-length
// packet carries its total length in bytes 1-2. On the wire every multi-byte field is
// big-endian; in memory the length field of a variable-length packet is in host order while the
// packet is built (it doubles as the write cursor) and after the receive framing turned it around.
//
// Writers append at the write cursor and check no bound: the caller's buffer must hold the whole
// packet. Fixed-length packets share one process-wide cursor, so only one of them can be under
// construction at a time (main thread only).
//
// Readers never read outside the packet: a field that does not lie wholly inside yields 0 (or a
// null pointer), reports false and leaves the cursor where it was, so a truncated packet reads as
// zeros from where it ends. The read cursor counts from the first field (0 = first byte after
// the header). Ids above 0xDC have no table entry: their length is 1 and nothing can be read.
#pragma once

#include <cstdint>

inline constexpr uint8_t kMaxPacketId = 0xDC;
inline constexpr uint16_t kVariablePacketLength = 0x8000;

// One 16-bit word per id 0x00-0xDC: bit 15 marks a variable length, else the total length.
extern const uint16_t PacketLengthTable[kMaxPacketId + 1];

// True for the ids whose table entry has the variable-length mark.
bool IsVariableLengthId(uint8_t id);
// 3 for a variable-length id, 1 for a fixed-length id and for ids above 0xDC.
int32_t PacketHeaderSize(uint8_t id);
// Bytes 1-2 in host order for a variable-length id, else the table length (1 above 0xDC).
uint16_t PacketLength(const uint8_t* packet);
// Turns bytes 1-2 of a variable-length packet between host and big-endian order (its own inverse).
void SwapPacketLengthField(uint8_t* packet);

// --- Writers
void PacketBegin(uint8_t* buffer, uint8_t id);
void PacketWriteByte(uint8_t* buffer, uint8_t value);
void PacketWriteShort(uint8_t* buffer, uint16_t value);
void PacketWriteLong(uint8_t* buffer, uint32_t value);
void PacketWriteBytes(uint8_t* buffer, const void* source, int32_t count);
// count UTF-16 units copied as they lie in memory (low byte first), 2 * count bytes.
void PacketWriteUnicode(uint8_t* buffer, const char16_t* units, int32_t count);
// Bytes written so far (the write cursor).
uint16_t PacketWrittenLength(const uint8_t* buffer);

// --- Readers
bool PacketReadByte(const uint8_t* packet, int32_t& cursor, uint8_t& out);
bool PacketReadShort(const uint8_t* packet, int32_t& cursor, uint16_t& out);
bool PacketReadLong(const uint8_t* packet, int32_t& cursor, uint32_t& out);
// Points at the next count bytes and advances past them; returns count, or 0 with a null
// pointer (cursor unchanged) when they do not lie inside the packet.
int32_t PacketReadPointer(const uint8_t* packet, int32_t& cursor, int32_t count, const uint8_t*& out);
// A NUL-terminated 8-bit string whose NUL lies inside the packet; the cursor moves past the NUL.
// Null (cursor unchanged) when there is none.
const char* PacketReadString(const uint8_t* packet, int32_t& cursor);
// The same read reporting success; out is null on failure.
bool PacketReadStringBounded(const uint8_t* packet, int32_t& cursor, const char*& out);
