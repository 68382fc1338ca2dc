#include "net/Huffman.h"

#include "peer/WireCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Decoded {
    HuffmanStatus status;
    int32_t bitPosition;
    std::vector<uint8_t> bytes;
};

using Decoder = HuffmanStatus (*)(const uint8_t*, int32_t, int32_t&, uint8_t*, int32_t, int32_t&);

Decoded Decode(Decoder decoder, const std::vector<uint8_t>& input, int32_t bitPosition = 0,
               int32_t capacity = 65536)
{
    std::vector<uint8_t> out(static_cast<size_t>(capacity));
    int32_t length = 0;
    HuffmanStatus status = decoder(input.data(), static_cast<int32_t>(input.size()), bitPosition,
                                   out.data(), capacity, length);
    out.resize(static_cast<size_t>(length));
    return {status, bitPosition, out};
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// The plainest decoder there is, independent of the client's tables and tree: bits gathered one
// at a time until they spell one of the code table's codes.
Decoded ReferenceDecode(const std::vector<uint8_t>& input, int32_t bitPosition, int32_t capacity = 65536)
{
    Decoded result{HuffmanStatus::NeedInput, bitPosition, {}};
    uint32_t code = 0, length = 0;
    const int32_t totalBits = static_cast<int32_t>(input.size() * 8);
    for (int32_t bit = bitPosition; bit < totalBits; ++bit) {
        code = (code << 1) | ((input[static_cast<size_t>(bit) / 8] >> (7 - bit % 8)) & 1u);
        ++length;
        int symbol = 0;
        while (symbol < 257 && (HuffmanCodeTable[symbol].bitCount != length || HuffmanCodeTable[symbol].code != code))
            ++symbol;
        if (symbol == 257)
            continue;
        if (symbol == kHuffmanEndSymbol) {
            result.status = HuffmanStatus::MessageEnded;
            result.bitPosition = (bit + 1 + 7) / 8 * 8;
            return result;
        }
        if (static_cast<int32_t>(result.bytes.size()) == capacity) {
            result.status = HuffmanStatus::OutputFull;
            return result;
        }
        result.bytes.push_back(static_cast<uint8_t>(symbol));
        result.bitPosition = bit + 1;
        code = length = 0;
    }
    return result;
}

// Packet-like bytes: runs of zeros and small values (short codes, several to a table entry)
// between arbitrary bytes (long codes).
std::vector<uint8_t> PacketLikeBytes(size_t count, std::mt19937& random)
{
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        const uint32_t r = random();
        b = static_cast<uint8_t>((r & 3) == 0 ? r >> 8 : (r & 3) == 1 ? (r >> 8) & 7 : 0);
    }
    return bytes;
}

TEST(HuffmanCode, IsACompletePrefixCodeOfTwoToElevenBits)
{
    // Complete: the code lengths fill the code space exactly (Kraft sum 1).
    uint64_t kraft = 0;
    for (const HuffmanCode& c : HuffmanCodeTable) {
        ASSERT_GE(c.bitCount, 2u);
        ASSERT_LE(c.bitCount, 11u);
        ASSERT_LT(c.code, 1u << c.bitCount);
        kraft += uint64_t{1} << (11 - c.bitCount);
    }
    EXPECT_EQ(kraft, uint64_t{1} << 11);
    // Prefix-free: no code begins another.
    for (int i = 0; i < 257; ++i) {
        for (int j = 0; j < 257; ++j) {
            const HuffmanCode& a = HuffmanCodeTable[i];
            const HuffmanCode& b = HuffmanCodeTable[j];
            if (i != j && a.bitCount <= b.bitCount) {
                EXPECT_NE(b.code >> (b.bitCount - a.bitCount), a.code) << i << " prefixes " << j;
            }
        }
    }
    // Every inner node of the tree has both children.
    std::vector<const HuffmanNode*> stack{HuffmanTreeRoot()};
    int leaves = 0;
    while (!stack.empty()) {
        const HuffmanNode* node = stack.back();
        stack.pop_back();
        if (node->symbol >= 0) {
            ++leaves;
            continue;
        }
        ASSERT_NE(node->zero, nullptr);
        ASSERT_NE(node->one, nullptr);
        stack.push_back(node->zero);
        stack.push_back(node->one);
    }
    EXPECT_EQ(leaves, 257);
}

TEST(HuffmanDecode, TableDecoderMatchesTheTreeWalkOnArbitraryBits)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::vector<uint8_t> bits = RandomBytes(1 + seed * 7, seed);
        for (int32_t start = 0; start < 8; ++start) {
            int32_t position = start;
            // Walk every message the random bits hold, both ways, until the input runs out.
            for (int message = 0; message < 64; ++message) {
                Decoded fast = Decode(DecodeHuffmanMessage, bits, position, 40);
                Decoded slow = Decode(DecodeHuffmanMessageTreeWalk, bits, position, 40);
                ASSERT_EQ(fast.status, slow.status) << "seed " << seed;
                ASSERT_EQ(fast.bitPosition, slow.bitPosition) << "seed " << seed;
                ASSERT_EQ(fast.bytes, slow.bytes) << "seed " << seed;
                if (fast.status == HuffmanStatus::NeedInput)
                    break;
                position = fast.bitPosition;
                if (fast.status == HuffmanStatus::OutputFull)
                    break;
            }
        }
    }
}

TEST(HuffmanDecode, MessagesOfEveryLengthDecodeAsTheReferenceDoes)
{
    // Messages of 0 to 300 bytes back to back, as a server sends them; the last ones lie in the
    // final bytes of the input, where the decoders cannot load whole words.
    std::mt19937 random(11);
    std::vector<std::vector<uint8_t>> messages;
    std::vector<uint8_t> wire;
    for (size_t length = 0; length <= 300; ++length) {
        messages.push_back(length % 2 == 0 ? PacketLikeBytes(length, random) : RandomBytes(length, random()));
        peer::HuffmanEncodeMessage(messages.back().data(), length, wire);
    }
    const int32_t wireLength = static_cast<int32_t>(wire.size());

    std::vector<HuffmanMessageEnd> ends(messages.size() + 1);
    std::vector<uint8_t> all(65536);
    int32_t runPosition = 0, runLength = 0;
    HuffmanStatus runStatus;
    const int32_t count = DecodeHuffmanMessages(wire.data(), wireLength, runPosition, all.data(), 65536, runLength,
                                                ends.data(), static_cast<int32_t>(ends.size()), runStatus);
    ASSERT_EQ(count, static_cast<int32_t>(messages.size()));
    EXPECT_EQ(runStatus, HuffmanStatus::NeedInput);
    EXPECT_EQ(runPosition, wireLength * 8);

    int32_t position = 0, outputStart = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        Decoded reference = ReferenceDecode(wire, position);
        ASSERT_EQ(reference.status, HuffmanStatus::MessageEnded);
        ASSERT_EQ(reference.bytes, messages[i]) << "length " << i;
        Decoded single = Decode(DecodeHuffmanMessage, wire, position);
        EXPECT_EQ(single.status, HuffmanStatus::MessageEnded) << "length " << i;
        EXPECT_EQ(single.bitPosition, reference.bitPosition) << "length " << i;
        EXPECT_EQ(single.bytes, reference.bytes) << "length " << i;
        EXPECT_EQ(ends[i].bitPosition, reference.bitPosition) << "length " << i;
        EXPECT_EQ(std::vector<uint8_t>(all.begin() + outputStart, all.begin() + ends[i].outputLength),
                  reference.bytes)
            << "length " << i;
        position = reference.bitPosition;
        outputStart = ends[i].outputLength;
    }
    // Nothing is left behind the decoded bytes.
    EXPECT_TRUE(std::all_of(all.begin() + runLength, all.end(), [](uint8_t b) { return b == 0; }));
}

TEST(HuffmanDecode, ARunStopsWhereSingleMessageCallsWould)
{
    // Arbitrary bits (messages of any length, most cut off by the end of the input), every cut
    // of the input, a small output and a small run: the run decoder's count, ends, status and
    // unfinished message must be what one call per message leaves.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        const std::vector<uint8_t> bits = seed % 2 == 0 ? PacketLikeBytes(120, random) : RandomBytes(120, seed);
        for (size_t cut = 0; cut <= bits.size(); ++cut) {
            const std::vector<uint8_t> input(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut));
            for (int32_t capacity : {8, 40, 65536}) {
                for (int32_t maxMessages : {1, 3, 1000}) {
                    std::vector<uint8_t> out(static_cast<size_t>(capacity));
                    std::vector<HuffmanMessageEnd> ends(static_cast<size_t>(maxMessages));
                    int32_t position = static_cast<int32_t>(seed % 8), length = 0;
                    HuffmanStatus status;
                    const int32_t count =
                        DecodeHuffmanMessages(input.data(), static_cast<int32_t>(cut), position, out.data(), capacity,
                                              length, ends.data(), maxMessages, status);

                    int32_t expectPosition = static_cast<int32_t>(seed % 8), expectLength = 0, expectCount = 0;
                    Decoded last{HuffmanStatus::MessageEnded, expectPosition, {}};
                    while (expectCount < maxMessages) {
                        last = ReferenceDecode(input, expectPosition, capacity - expectLength);
                        const auto at = static_cast<size_t>(expectLength);
                        ASSERT_EQ(std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(at),
                                                       out.begin() + static_cast<std::ptrdiff_t>(at + last.bytes.size())),
                                  last.bytes)
                            << "seed " << seed << " cut " << cut;
                        expectPosition = last.bitPosition;
                        expectLength += static_cast<int32_t>(last.bytes.size());
                        if (last.status != HuffmanStatus::MessageEnded)
                            break;
                        ASSERT_LT(expectCount, count) << "seed " << seed << " cut " << cut;
                        EXPECT_EQ(ends[static_cast<size_t>(expectCount)].bitPosition, expectPosition);
                        EXPECT_EQ(ends[static_cast<size_t>(expectCount)].outputLength, expectLength);
                        ++expectCount;
                    }
                    ASSERT_EQ(count, expectCount) << "seed " << seed << " cut " << cut;
                    EXPECT_EQ(status, last.status) << "seed " << seed << " cut " << cut;
                    EXPECT_EQ(position, expectPosition) << "seed " << seed << " cut " << cut;
                    EXPECT_EQ(length, expectLength) << "seed " << seed << " cut " << cut;
                }
            }
        }
    }
}

TEST(HuffmanDecode, RoundTripsWhenTheInputArrivesSplitAnywhere)
{
    std::vector<uint8_t> packet = RandomBytes(300, 7);
    packet[0] = 0x1A;
    std::vector<uint8_t> wire = peer::HuffmanEncodeMessage(packet);

    // The input grows one byte at a time, so it ends at every byte boundary and inside codes;
    // the decoder keeps its bit position between calls as the connection does.
    std::vector<uint8_t> out(65536);
    int32_t outLength = 0, bitPosition = 0;
    HuffmanStatus status = HuffmanStatus::NeedInput;
    for (size_t have = 0; have <= wire.size(); ++have) {
        int32_t before = bitPosition;
        status = DecodeHuffmanMessage(wire.data(), static_cast<int32_t>(have), bitPosition, out.data(),
                                      65536, outLength);
        ASSERT_GE(bitPosition, before);
        if (status == HuffmanStatus::MessageEnded) {
            EXPECT_EQ(have, wire.size());
            break;
        }
        ASSERT_EQ(status, HuffmanStatus::NeedInput);
        // A cut-off code is not counted: the position stays within the last 11 bits.
        ASSERT_GT(bitPosition + kHuffmanMaxCodeBits, static_cast<int32_t>(have * 8));
    }
    ASSERT_EQ(status, HuffmanStatus::MessageEnded);
    EXPECT_EQ(bitPosition, static_cast<int32_t>(wire.size() * 8));
    out.resize(static_cast<size_t>(outLength));
    EXPECT_EQ(out, packet);
}

TEST(HuffmanDecode, EndSymbolSkipsTheRestOfItsByte)
{
    // Byte 0x00 is "00", the end symbol "1101": 6 bits, then two junk bits set to 1.
    std::vector<uint8_t> wire = {0b00110111};
    std::vector<uint8_t> next = peer::HuffmanEncodeMessage({0x41, 0x42});
    wire.insert(wire.end(), next.begin(), next.end());

    for (Decoder decoder : {Decoder{DecodeHuffmanMessage}, Decoder{DecodeHuffmanMessageTreeWalk}}) {
        Decoded first = Decode(decoder, wire);
        EXPECT_EQ(first.status, HuffmanStatus::MessageEnded);
        EXPECT_EQ(first.bitPosition, 8);
        EXPECT_EQ(first.bytes, (std::vector<uint8_t>{0x00}));
        Decoded second = Decode(decoder, wire, first.bitPosition);
        EXPECT_EQ(second.status, HuffmanStatus::MessageEnded);
        EXPECT_EQ(second.bytes, (std::vector<uint8_t>{0x41, 0x42}));
    }
}

TEST(HuffmanDecode, StopsBeforeAByteThatDoesNotFit)
{
    std::vector<uint8_t> wire = peer::HuffmanEncodeMessage(RandomBytes(100, 3));
    for (Decoder decoder : {Decoder{DecodeHuffmanMessage}, Decoder{DecodeHuffmanMessageTreeWalk}}) {
        Decoded part = Decode(decoder, wire, 0, 10);
        EXPECT_EQ(part.status, HuffmanStatus::OutputFull);
        EXPECT_EQ(part.bytes.size(), 10u);
        // The position is at the first bit of the byte that did not fit.
        Decoded rest = Decode(decoder, wire, part.bitPosition);
        EXPECT_EQ(rest.status, HuffmanStatus::MessageEnded);
        EXPECT_EQ(rest.bytes.size(), 90u);
    }
}

} // namespace
