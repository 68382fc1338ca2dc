#include "net/Huffman.h"

#include "peer/WireCodec.h"

#include <gtest/gtest.h>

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
