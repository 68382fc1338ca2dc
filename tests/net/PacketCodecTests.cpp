#include "net/Packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A variable-length packet (0x03) whose fields are the given bytes, length in host order.
std::vector<uint8_t> VariablePacket(std::vector<uint8_t> fields)
{
    std::vector<uint8_t> packet(3 + fields.size());
    PacketBegin(packet.data(), 0x03);
    PacketWriteBytes(packet.data(), fields.data(), static_cast<int32_t>(fields.size()));
    return packet;
}

TEST(PacketLengthTable, HoldsEightySixVariableAndNoZeroFixedEntries)
{
    int variable = 0;
    for (int id = 0; id <= kMaxPacketId; ++id) {
        if (IsVariableLengthId(static_cast<uint8_t>(id)))
            ++variable;
        else
            EXPECT_NE(PacketLengthTable[id], 0) << "id " << id;
    }
    EXPECT_EQ(variable, 86);
    // Spot checks across the table, including both ends.
    EXPECT_EQ(PacketLengthTable[0x00], 104);
    EXPECT_EQ(PacketLengthTable[0x35], 653);
    EXPECT_EQ(PacketLengthTable[0x73], 2);
    EXPECT_EQ(PacketLengthTable[0xD9], 268);
    EXPECT_EQ(PacketLengthTable[0xDC], 9);
    EXPECT_TRUE(IsVariableLengthId(0xDB));
    EXPECT_FALSE(IsVariableLengthId(0xDD));
}

TEST(PacketCodec, WritersRoundTripThroughBoundedReadersInBigEndian)
{
    uint8_t buffer[64] = {};
    PacketBegin(buffer, 0xBF);
    PacketWriteByte(buffer, 0x12);
    PacketWriteShort(buffer, 0xA1B2);
    PacketWriteLong(buffer, 0xC1D2E3F4);
    const char16_t text[] = u"Hi";
    PacketWriteUnicode(buffer, text, 2);
    ASSERT_EQ(PacketLength(buffer), 3 + 1 + 2 + 4 + 4);
    EXPECT_EQ(std::memcmp(buffer + 4, "\xA1\xB2\xC1\xD2\xE3\xF4H\0i\0", 10), 0);

    int32_t cursor = 0;
    uint8_t b = 0;
    uint16_t s = 0;
    uint32_t l = 0;
    EXPECT_TRUE(PacketReadByte(buffer, cursor, b));
    EXPECT_TRUE(PacketReadShort(buffer, cursor, s));
    EXPECT_TRUE(PacketReadLong(buffer, cursor, l));
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(s, 0xA1B2);
    EXPECT_EQ(l, 0xC1D2E3F4u);
    EXPECT_EQ(cursor, 7);
}

TEST(PacketCodec, VariablePacketWithoutFieldsIsThreeBytes)
{
    uint8_t buffer[8] = {};
    PacketBegin(buffer, 0xAD);
    EXPECT_EQ(PacketLength(buffer), 3);
    SwapPacketLengthField(buffer);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 3);
}

TEST(PacketCodec, FixedPacketUsesProcessCursorAndTableLength)
{
    uint8_t buffer[8] = {};
    PacketBegin(buffer, 0x73);
    PacketWriteByte(buffer, 0x42);
    EXPECT_EQ(PacketWrittenLength(buffer), 2);
    EXPECT_EQ(buffer[1], 0x42);
    // A reader ends at the table length whatever bytes 1-2 hold.
    buffer[2] = 0x7F;
    int32_t cursor = 0;
    uint8_t value = 0;
    EXPECT_TRUE(PacketReadByte(buffer, cursor, value));
    EXPECT_EQ(value, 0x42);
    EXPECT_FALSE(PacketReadByte(buffer, cursor, value));
    EXPECT_EQ(value, 0);
}

// Every bounded reader at the end of a packet of five field bytes: what fits succeeds, one byte
// past fails with 0 and leaves the cursor unchanged.
struct BoundCase {
    int32_t cursor;
    int size;
    bool ok;
};

TEST(PacketCodec, BoundedReadersFailPastThePacketEndWithoutMovingTheCursor)
{
    std::vector<uint8_t> packet = VariablePacket({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const BoundCase cases[] = {
        {4, 1, true},  {5, 1, false}, {3, 2, true},  {4, 2, false}, {1, 4, true},
        {2, 4, false}, {-1, 1, false}, {-1, 2, false}, {1000, 4, false},
    };
    for (const BoundCase& c : cases) {
        int32_t cursor = c.cursor;
        uint32_t value = 0x5A5A5A5A;
        bool ok = false;
        if (c.size == 1) {
            uint8_t v = 0x5A;
            ok = PacketReadByte(packet.data(), cursor, v);
            value = v;
        } else if (c.size == 2) {
            uint16_t v = 0x5A5A;
            ok = PacketReadShort(packet.data(), cursor, v);
            value = v;
        } else {
            ok = PacketReadLong(packet.data(), cursor, value);
        }
        SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " size " << c.size);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(cursor, ok ? c.cursor + c.size : c.cursor);
        EXPECT_EQ(value, ok ? (c.size == 1 ? 0xFFu : c.size == 2 ? 0xFFFFu : 0xFFFFFFFFu) : 0u);
    }
    // After a failed u16 at the last byte, a u8 at the same cursor still succeeds.
    int32_t cursor = 4;
    uint16_t s = 1;
    uint8_t b = 0;
    EXPECT_FALSE(PacketReadShort(packet.data(), cursor, s));
    EXPECT_TRUE(PacketReadByte(packet.data(), cursor, b));
}

TEST(PacketCodec, PointerReadStaysInsideThePacket)
{
    std::vector<uint8_t> packet = VariablePacket({1, 2, 3, 4});
    const uint8_t* p = nullptr;
    int32_t cursor = 1;
    EXPECT_EQ(PacketReadPointer(packet.data(), cursor, 3, p), 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(cursor, 4);
    cursor = 2;
    EXPECT_EQ(PacketReadPointer(packet.data(), cursor, 3, p), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(cursor, 2);
}

TEST(PacketCodec, StringReadNeedsANulInsideThePacket)
{
    struct Case {
        std::vector<uint8_t> fields;
        int32_t cursor;
        const char* expected; // null: the read fails
    };
    const Case cases[] = {
        {{'a', 'b', 0, 'c', 0}, 0, "ab"},
        {{'a', 'b', 0, 'c', 0}, 3, "c"},     // NUL as the very last byte
        {{'a', 'b', 0, 'c', 'd'}, 3, nullptr}, // no NUL after the cursor
        {{'a', 'b', 0}, 3, nullptr},         // cursor at the end
        {{0}, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> packet = VariablePacket(c.fields);
        // Bytes after the packet that would end an unbounded scan.
        packet.push_back(0);
        int32_t cursor = c.cursor;
        const char* out = reinterpret_cast<const char*>(1);
        bool ok = PacketReadStringBounded(packet.data(), cursor, out);
        SCOPED_TRACE(c.cursor);
        EXPECT_EQ(ok, c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_STREQ(out, c.expected);
            EXPECT_EQ(cursor, c.cursor + static_cast<int32_t>(std::strlen(c.expected)) + 1);
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(cursor, c.cursor);
        }
        cursor = c.cursor;
        EXPECT_EQ(PacketReadString(packet.data(), cursor) != nullptr, c.expected != nullptr);
    }
}

TEST(PacketCodec, IdsAboveTheTableHaveLengthOneAndNoFields)
{
    uint8_t packet[4] = {0xF0, 1, 2, 3};
    EXPECT_EQ(PacketLength(packet), 1);
    int32_t cursor = 0;
    uint8_t value = 9;
    EXPECT_FALSE(PacketReadByte(packet, cursor, value));
    EXPECT_EQ(value, 0);
}

} // namespace
