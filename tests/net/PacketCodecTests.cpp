#include "net/Packet.h"

#include "core/Report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A variable-length packet (0x03) whose fields are the given bytes, length in host order.
Bytes VariablePacket(const Bytes& fields)
{
    Packet packet = PacketWriter(static_cast<PacketId>(0x03)).Bytes(fields).Finish();
    return Bytes(packet.Bytes().begin(), packet.Bytes().end());
}

// The length words as they stood before the packet table held them, one per id 0x00-0xDC.
constexpr uint16_t V = kVariablePacketLength;
constexpr uint16_t kOldLengthWords[kMaxPacketId + 1] = {
    104, 5, 7, V, 2, 5, 5, 7, 14, 5, 11, 7, V, 3, V, 61,          // 00
    215, V, V, 10, 6, 9, V, V, V, V, V, 37, V, 5, 4, 8,           // 10
    19, 8, 3, 26, 7, 20, 5, 2, 5, 1, 5, 2, 2, 17, 15, 10,         // 20
    5, V, 2, 2, 10, 653, V, 8, 7, 9, V, V, V, 2, 37, V,           // 30
    201, V, V, 553, 713, 5, V, 11, 73, 93, 5, 9, V, V, 6, 2,      // 40
    V, V, V, 2, 12, 1, 11, 110, 106, V, V, 4, 2, 73, V, 49,       // 50
    5, 9, 15, 13, 1, 4, V, 21, V, V, 3, 9, 19, 3, 14, V,          // 60
    28, V, 5, 2, V, 35, 16, 17, V, 9, V, 2, V, 13, 2, V,          // 70
    62, V, 2, 39, 69, 2, V, V, 66, V, V, V, 11, V, V, V,          // 80
    19, 65, V, 99, V, 9, V, 2, V, 26, V, 258, 309, 51, V, V,      // 90
    3, 9, 9, 9, 149, V, V, 4, V, V, 5, V, V, V, V, 13,            // A0
    V, V, V, V, V, 64, 9, V, V, 3, 6, 9, 3, V, V, V,              // B0
    36, V, V, V, 6, 203, 1, 49, 2, 6, 6, 7, V, 1, V, 78,          // C0
    V, 2, 25, V, V, V, V, V, V, 268, V, V, 9,                     // D0
};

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

TEST(PacketTable, AgreesWithTheOldLengthWordsAndBackgroundList)
{
    const uint8_t oldBackgroundIds[] = {0x0E, 0x1B, 0x33, 0x35, 0x73, 0x8C, 0xA9, 0xBD, 0xBE, 0xBF, 0xC3, 0xCB};
    for (int id = 0; id <= kMaxPacketId; ++id) {
        SCOPED_TRACE(id);
        const PacketInfo* info = FindPacketInfo(static_cast<uint8_t>(id));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->id, id);
        EXPECT_EQ(info->length, kOldLengthWords[id]);
        EXPECT_EQ(PacketLengthTable[id], kOldLengthWords[id]);
        const bool background = std::find(std::begin(oldBackgroundIds), std::end(oldBackgroundIds), id) !=
                                std::end(oldBackgroundIds);
        EXPECT_EQ(info->background, background);
    }
    EXPECT_EQ(FindPacketInfo(0xDD), nullptr);
    EXPECT_STREQ(PacketName(0x1B), "LoginConfirm");
    EXPECT_STREQ(PacketName(0x0C), "unnamed");
    EXPECT_STREQ(PacketName(0xF0), "unnamed");
}

TEST(PacketCodec, WriterAndReaderRoundTripEveryFieldKind)
{
    Packet packet = PacketWriter(PacketId::GeneralInfo)
                        .U8(0x12)
                        .U16(0xA1B2)
                        .U32(0xC1D2E3F4)
                        .Utf16LowByteFirst(u"Hi")
                        .Utf16BigEndian(u"\u00e9!")
                        .FixedText("Lady Ashe", 30)
                        .ZText("abc")
                        .Bytes(Bytes{7, 8})
                        .Zeros(2)
                        .Finish();
    ASSERT_FALSE(packet.IsEmpty());
    const std::span<const uint8_t> bytes = packet.Bytes();
    ASSERT_EQ(PacketLength(bytes.data()), 3 + 1 + 2 + 4 + 4 + 4 + 30 + 4 + 2 + 2);
    EXPECT_EQ(packet.Size(), PacketLength(bytes.data()));
    // Numbers big-endian, Utf16LowByteFirst as the units lie in memory.
    EXPECT_EQ(std::memcmp(bytes.data() + 4, "\xA1\xB2\xC1\xD2\xE3\xF4H\0i\0\0\xE9\0!", 14), 0);
    // The wire form differs only in the length field.
    Bytes wire = packet.WireBytes();
    EXPECT_EQ(wire[1], 0);
    EXPECT_EQ(wire[2], packet.Size());

    PacketReader r(bytes);
    EXPECT_EQ(r.U8(), 0x12);
    EXPECT_EQ(r.U16(), 0xA1B2);
    EXPECT_EQ(r.U32(), 0xC1D2E3F4u);
    r.Skip(4);
    EXPECT_EQ(r.Utf16(2), u"\u00e9!");
    EXPECT_EQ(r.FixedText(30), "Lady Ashe");
    EXPECT_EQ(r.ZText(), "abc");
    std::span<const uint8_t> raw = r.Bytes(2);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[1], 8);
    EXPECT_EQ(r.Position(), packet.Size() - 3 - 2);
    EXPECT_EQ(r.Remaining(), 2u);
    EXPECT_TRUE(r.ok());
}

TEST(PacketCodec, VariablePacketWithoutFieldsIsThreeBytes)
{
    Packet packet = PacketWriter(PacketId::UnicodeSpeechRequest).Finish();
    ASSERT_EQ(packet.Size(), 3u);
    EXPECT_EQ(PacketLength(packet.Bytes().data()), 3);
    Bytes wire = packet.WireBytes();
    EXPECT_EQ(wire[1], 0);
    EXPECT_EQ(wire[2], 3);
}

TEST(PacketCodec, FixedPacketEndsAtItsTableLength)
{
    Packet packet = PacketWriter(PacketId::KeepAlive).U8(0x42).Finish();
    ASSERT_EQ(packet.Size(), 2u);
    // A reader given a fixed-length packet uses the table's length as the end, whatever follows.
    Bytes buffer(packet.Bytes().begin(), packet.Bytes().end());
    buffer.push_back(0x7F);
    PacketReader r(std::span<const uint8_t>(buffer.data(), PacketLength(buffer.data())));
    EXPECT_EQ(r.U8(), 0x42);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.U8(), 0);
    EXPECT_FALSE(r.ok());
}

TEST(PacketCodec, FixedPacketOfTheWrongSizeIsRefused)
{
    EXPECT_TRUE(PacketWriter(PacketId::KeepAlive).Finish().IsEmpty());
    EXPECT_TRUE(PacketWriter(PacketId::KeepAlive).U16(1).Finish().IsEmpty());
    EXPECT_FALSE(PacketWriter(PacketId::KeepAlive).U8(1).Finish().IsEmpty());
}

TEST(PacketCodec, WriterRefusesToGrowPastTheLengthFieldInsteadOfWrapping)
{
    // A 16-bit cursor once wrapped here: 3 + 1 + 66,015 bytes reported a length of 483.
    PacketWriter w(PacketId::TextCommand);
    w.U8(0);
    const Bytes text(66015, 'a');
    w.Bytes(text);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.Size(), 4u);
    w.U8(1); // the failure is sticky: nothing more is written
    EXPECT_EQ(w.Size(), 4u);
    EXPECT_FALSE(w.ok());
    EXPECT_TRUE(w.Finish().IsEmpty());
    EXPECT_NE(std::string(LastReportText()).find("not sent"), std::string::npos);

    // Right up to the largest length the field can hold is fine.
    PacketWriter full(PacketId::TextCommand);
    full.Zeros(kMaxPacketSize - 3);
    EXPECT_TRUE(full.ok());
    Packet packet = full.Finish();
    ASSERT_EQ(packet.Size(), kMaxPacketSize);
    EXPECT_EQ(PacketLength(packet.Bytes().data()), kMaxPacketSize);
    PacketWriter over(PacketId::TextCommand);
    over.Zeros(kMaxPacketSize - 3).U8(0);
    EXPECT_FALSE(over.ok());
}

TEST(PacketCodec, WriterIsSpentAfterFinish)
{
    PacketWriter w(PacketId::Name);
    w.U32(1);
    EXPECT_FALSE(w.Finish().IsEmpty());
    w.U32(2);
    EXPECT_FALSE(w.ok());
    EXPECT_TRUE(w.Finish().IsEmpty());
}

// Every bounded reader at the end of a packet of five field bytes: what fits succeeds, one byte
// past fails with 0, leaves the cursor and clears ok().
struct BoundCase {
    size_t skip;
    int size;
    bool ok;
};

TEST(PacketReader, TruncatedReadsYieldZeroAndClearOk)
{
    const Bytes packet = VariablePacket({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const BoundCase cases[] = {
        {4, 1, true}, {5, 1, false}, {3, 2, true}, {4, 2, false}, {1, 4, true}, {2, 4, false},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.skip << " size " << c.size);
        PacketReader r(packet);
        r.Skip(c.skip);
        ASSERT_TRUE(r.ok());
        const uint32_t value = c.size == 1 ? r.U8() : c.size == 2 ? r.U16() : r.U32();
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_EQ(r.Position(), c.ok ? c.skip + c.size : c.skip);
        EXPECT_EQ(value, c.ok ? (c.size == 1 ? 0xFFu : c.size == 2 ? 0xFFFFu : 0xFFFFFFFFu) : 0u);
    }
    // After a failed u16 at the last byte, a u8 at the same cursor still reads the byte, but the
    // packet stays marked as truncated.
    PacketReader r(packet);
    r.Skip(4);
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(r.U8(), 0xFF);
    EXPECT_FALSE(r.ok());

    // Views and texts past the end come back empty.
    PacketReader views(packet);
    views.Skip(2);
    EXPECT_TRUE(views.Bytes(4).empty());
    EXPECT_TRUE(views.FixedText(4).empty());
    EXPECT_TRUE(views.Utf16(2).empty());
    views.Skip(4);
    EXPECT_FALSE(views.ok());
    EXPECT_EQ(views.Position(), 2u);
    EXPECT_EQ(views.Remaining(), 3u);
}

TEST(PacketReader, PacketsShorterThanTheirHeaderReadNothing)
{
    const Bytes cases[] = {{}, {0x1C}, {0x1C, 0x00}};
    for (const Bytes& packet : cases) {
        SCOPED_TRACE(packet.size());
        PacketReader r(packet);
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_EQ(r.U8(), 0);
        EXPECT_TRUE(r.ZText().empty());
        EXPECT_FALSE(r.ok());
    }
}

TEST(PacketReader, ZTextNeedsANulInsideThePacket)
{
    struct Case {
        Bytes fields;
        size_t cursor;
        const char* expected; // null: the read fails
    };
    const Case cases[] = {
        {{'a', 'b', 0, 'c', 0}, 0, "ab"},
        {{'a', 'b', 0, 'c', 0}, 3, "c"},       // NUL as the very last byte
        {{'a', 'b', 0, 'c', 'd'}, 3, nullptr}, // no NUL after the cursor
        {{'a', 'b', 0}, 3, nullptr},           // cursor at the end
        {{0}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        Bytes buffer = VariablePacket(c.fields);
        // A byte after the packet that would end an unbounded scan.
        buffer.push_back(0);
        PacketReader r(std::span<const uint8_t>(buffer.data(), buffer.size() - 1));
        r.Skip(c.cursor);
        std::string_view text = r.ZText();
        EXPECT_EQ(r.ok(), c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_EQ(text, c.expected);
            EXPECT_EQ(r.Position(), c.cursor + std::strlen(c.expected) + 1);
        } else {
            EXPECT_TRUE(text.empty());
            EXPECT_EQ(r.Position(), c.cursor);
        }
    }
}

TEST(PacketReader, FixedTextEndsAtItsNulOrItsWidth)
{
    const Bytes packet = VariablePacket({'a', 'b', 0, 'x', 'c', 'd', 'e', 'f', 1});
    PacketReader r(packet);
    EXPECT_EQ(r.FixedText(4), "ab"); // the bytes after the NUL are padding
    EXPECT_EQ(r.FixedText(4), "cdef"); // a full field has no NUL
    EXPECT_EQ(r.U8(), 1);
    EXPECT_TRUE(r.ok());
}

TEST(PacketReader, Utf16UpToNulStopsAtAZeroUnitTheLimitOrThePacketEnd)
{
    struct Case {
        Bytes fields;
        size_t maxUnits;
        std::u16string expected;
        size_t position;
    };
    const Case cases[] = {
        {{0, 'h', 0, 'i', 0, 0, 0, 'x'}, 100, u"hi", 6},   // the zero unit is consumed
        {{0, 'h', 0, 'i', 0, 'x'}, 2, u"hi", 4},           // the limit
        {{0, 'h', 0, 'i', 0}, 100, u"hi", 5},              // a lone last byte is passed over
        {{0x20, 0xAC}, 100, u"\u20AC", 2},                 // big-endian units
        {{}, 100, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const Bytes packet = VariablePacket(c.fields);
        PacketReader r(packet);
        EXPECT_EQ(r.Utf16UpToNul(c.maxUnits), c.expected);
        EXPECT_EQ(r.Position(), c.position);
        EXPECT_TRUE(r.ok());
    }
}

TEST(PacketCodec, IdsAboveTheTableHaveLengthOneAndNoFields)
{
    const Bytes packet = {0xF0, 1, 2, 3};
    EXPECT_EQ(PacketLength(packet.data()), 1);
    PacketReader r(std::span<const uint8_t>(packet.data(), PacketLength(packet.data())));
    EXPECT_EQ(r.U8(), 0);
    EXPECT_FALSE(r.ok());
}

TEST(PacketCodec, WholePacketCheckMatchesSizeToLength)
{
    const Bytes variable = VariablePacket({1, 2});
    EXPECT_TRUE(IsWholePacket(variable));
    EXPECT_FALSE(IsWholePacket(std::span<const uint8_t>(variable.data(), variable.size() - 1)));
    EXPECT_FALSE(IsWholePacket(std::span<const uint8_t>(variable.data(), 2)));
    EXPECT_TRUE(IsWholePacket(Bytes{0x73, 0}));
    EXPECT_FALSE(IsWholePacket(Bytes{0x73}));
    EXPECT_FALSE(IsWholePacket(Bytes{}));
}

} // namespace
