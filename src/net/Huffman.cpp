#include "net/Huffman.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// constexpr: the decoding tables below are made from it while compiling, not before main.
constexpr HuffmanCode HuffmanCodeTable[257] = {
    {2, 0x000}, {5, 0x01F}, {6, 0x022}, {7, 0x034}, {7, 0x075}, {6, 0x028}, {6, 0x03B}, {7, 0x032},
    {8, 0x0E0}, {8, 0x062}, {7, 0x056}, {8, 0x079}, {9, 0x19D}, {8, 0x097}, {6, 0x02A}, {7, 0x057},
    {8, 0x071}, {8, 0x05B}, {9, 0x1CC}, {8, 0x0A7}, {7, 0x025}, {7, 0x04F}, {8, 0x066}, {8, 0x07D},
    {9, 0x191}, {9, 0x1CE}, {7, 0x03F}, {9, 0x090}, {8, 0x059}, {8, 0x07B}, {8, 0x091}, {8, 0x0C6},
    {6, 0x02D}, {9, 0x186}, {8, 0x06F}, {9, 0x093}, {10, 0x1CC}, {8, 0x05A}, {10, 0x1AE}, {10, 0x1C0},
    {9, 0x148}, {9, 0x14A}, {9, 0x082}, {10, 0x19F}, {9, 0x171}, {9, 0x120}, {9, 0x0E7}, {10, 0x1F3},
    {9, 0x14B}, {9, 0x100}, {9, 0x190}, {6, 0x013}, {9, 0x161}, {9, 0x125}, {9, 0x133}, {9, 0x195},
    {9, 0x173}, {9, 0x1CA}, {9, 0x086}, {9, 0x1E9}, {9, 0x0DB}, {9, 0x1EC}, {9, 0x08B}, {9, 0x085},
    {5, 0x00A}, {8, 0x096}, {8, 0x09C}, {9, 0x1C3}, {9, 0x19C}, {9, 0x08F}, {9, 0x18F}, {9, 0x091},
    {9, 0x087}, {9, 0x0C6}, {9, 0x177}, {9, 0x089}, {9, 0x0D6}, {9, 0x08C}, {9, 0x1EE}, {9, 0x1EB},
    {9, 0x084}, {9, 0x164}, {9, 0x175}, {9, 0x1CD}, {8, 0x05E}, {9, 0x088}, {9, 0x12B}, {9, 0x172},
    {9, 0x10A}, {9, 0x08D}, {9, 0x13A}, {9, 0x11C}, {10, 0x1E1}, {10, 0x1E0}, {9, 0x187}, {10, 0x1DC},
    {10, 0x1DF}, {7, 0x074}, {9, 0x19F}, {8, 0x08D}, {8, 0x0E4}, {7, 0x079}, {9, 0x0EA}, {9, 0x0E1},
    {8, 0x040}, {7, 0x041}, {9, 0x10B}, {9, 0x0B0}, {8, 0x06A}, {8, 0x0C1}, {7, 0x071}, {7, 0x078},
    {8, 0x0B1}, {9, 0x14C}, {7, 0x043}, {8, 0x076}, {7, 0x066}, {7, 0x04D}, {9, 0x08A}, {6, 0x02F},
    {8, 0x0C9}, {9, 0x0CE}, {9, 0x149}, {9, 0x160}, {10, 0x1BA}, {10, 0x19E}, {10, 0x39F}, {9, 0x0E5},
    {9, 0x194}, {9, 0x184}, {9, 0x126}, {7, 0x030}, {8, 0x06C}, {9, 0x121}, {9, 0x1E8}, {10, 0x1C1},
    {10, 0x11D}, {10, 0x163}, {10, 0x385}, {10, 0x3DB}, {10, 0x17D}, {10, 0x106}, {10, 0x397}, {10, 0x24E},
    {7, 0x02E}, {8, 0x098}, {10, 0x33C}, {10, 0x32E}, {10, 0x1E9}, {9, 0x0BF}, {10, 0x3DF}, {10, 0x1DD},
    {10, 0x32D}, {10, 0x2ED}, {10, 0x30B}, {10, 0x107}, {10, 0x2E8}, {10, 0x3DE}, {10, 0x125}, {10, 0x1E8},
    {9, 0x0E9}, {10, 0x1CD}, {10, 0x1B5}, {9, 0x165}, {10, 0x232}, {10, 0x2E1}, {11, 0x3AE}, {11, 0x3C6},
    {11, 0x3E2}, {10, 0x205}, {10, 0x29A}, {10, 0x248}, {10, 0x2CD}, {10, 0x23B}, {11, 0x3C5}, {10, 0x251},
    {10, 0x2E9}, {10, 0x252}, {9, 0x1EA}, {11, 0x3A0}, {11, 0x391}, {10, 0x23C}, {11, 0x392}, {11, 0x3D5},
    {10, 0x233}, {10, 0x2CC}, {11, 0x390}, {10, 0x1BB}, {11, 0x3A1}, {11, 0x3C4}, {10, 0x211}, {10, 0x203},
    {9, 0x12A}, {10, 0x231}, {11, 0x3E0}, {10, 0x29B}, {11, 0x3D7}, {10, 0x202}, {11, 0x3AD}, {10, 0x213},
    {10, 0x253}, {10, 0x32C}, {10, 0x23D}, {10, 0x23F}, {10, 0x32F}, {10, 0x11C}, {10, 0x384}, {10, 0x31C},
    {10, 0x17C}, {10, 0x30A}, {10, 0x2E0}, {10, 0x276}, {10, 0x250}, {11, 0x3E3}, {10, 0x396}, {10, 0x18F},
    {10, 0x204}, {10, 0x206}, {10, 0x230}, {10, 0x265}, {10, 0x212}, {10, 0x23E}, {11, 0x3AC}, {11, 0x393},
    {11, 0x3E1}, {10, 0x1DE}, {11, 0x3D6}, {10, 0x31D}, {11, 0x3E5}, {11, 0x3E4}, {10, 0x207}, {11, 0x3C7},
    {10, 0x277}, {11, 0x3D4}, {8, 0x0C0}, {10, 0x162}, {10, 0x3DA}, {10, 0x124}, {10, 0x1B4}, {10, 0x264},
    {10, 0x33D}, {10, 0x1D1}, {10, 0x1AF}, {10, 0x39E}, {10, 0x24F}, {11, 0x373}, {10, 0x249}, {11, 0x372},
    {9, 0x167}, {10, 0x210}, {10, 0x23A}, {10, 0x1B8}, {11, 0x3AF}, {10, 0x18E}, {10, 0x2EC}, {7, 0x062},
    {4, 0x00D}
};

namespace {

// The multi-symbol entries are stored to the output as one little-endian word.
static_assert(std::endian::native == std::endian::little);

// Entry for every 11-bit window: symbol in bits 0-8, code length in bits 9-12.
constexpr std::array<uint16_t, 1u << kHuffmanMaxCodeBits> BuildLookup()
{
    std::array<uint16_t, 1u << kHuffmanMaxCodeBits> lookup{};
    for (uint32_t symbol = 0; symbol < 257; ++symbol) {
        const HuffmanCode& c = HuffmanCodeTable[symbol];
        uint32_t shift = kHuffmanMaxCodeBits - c.bitCount;
        uint32_t first = c.code << shift;
        for (uint32_t i = 0; i < (1u << shift); ++i)
            lookup[first + i] = static_cast<uint16_t>(symbol | (c.bitCount << 9));
    }
    return lookup;
}

constexpr std::array<uint16_t, 1u << kHuffmanMaxCodeBits> g_lookup = BuildLookup();

// The wire decoder's tables: for every kWideBits-bit window, the whole codes at its front. Its
// entry gives up to kWideMaxBytes bytes and their count; its step, the bits they take, marked
// when the end symbol follows them (its code then counts in the bits). Every window holds at
// least one whole code, as no code is longer than kWideBits. Entries are stored to the output
// whole, eight bytes at a time: the byte slots past count are zero, and the last three, which
// hold the count and spare bytes, are overwritten by the next store or cleared when decoding
// stops.
constexpr uint32_t kWideBits = 14;
constexpr uint32_t kWideMaxBytes = 5;

struct WideEntry {
    uint8_t bytes[kWideMaxBytes];
    uint8_t count;
    uint8_t spare[2];
};
static_assert(sizeof(WideEntry) == 8);

// Bit 7 of a step's bits marks the end symbol; a 64-bit shift reads only the low six bits.
constexpr uint8_t kWideEnds = 0x80;

struct WideTables {
    std::array<WideEntry, 1u << kWideBits> entries{};
    // The bits each window's entry takes, kept apart: each step waits on this load alone, and
    // 16 KB of it stay in the first-level cache.
    std::array<uint8_t, 1u << kWideBits> steps{};
};

constexpr WideTables g_wide = [] {
    WideTables wide;
    const uint32_t mask = (1u << kWideBits) - 1;
    for (uint32_t window = 0; window <= mask; ++window) {
        WideEntry e{};
        uint32_t used = 0, ends = 0;
        while (e.count < kWideMaxBytes) {
            // The bits past the window read as zeros: a code reaching into them is left out.
            const uint32_t rest = (window << used) & mask;
            const uint32_t entry = g_lookup[rest >> (kWideBits - kHuffmanMaxCodeBits)];
            const uint32_t length = entry >> 9, symbol = entry & 0x1FF;
            if (used + length > kWideBits)
                break;
            used += length;
            if (symbol == kHuffmanEndSymbol) {
                ends = kWideEnds;
                break;
            }
            e.bytes[e.count++] = static_cast<uint8_t>(symbol);
        }
        wide.entries[window] = e;
        wide.steps[window] = static_cast<uint8_t>(used | ends);
    }
    return wide;
}();

// The most one load of the wire decoder writes (four entries' bytes), and the output room it
// needs, with the tail of its last store.
constexpr int64_t kWideLoadBytes = 4 * kWideMaxBytes;
constexpr int64_t kWideRoom = kWideLoadBytes + sizeof(WideEntry);

// A complete code of 257 symbols has 256 inner nodes.
HuffmanNode g_nodes[2 * 257];
int32_t g_nodeCount = 0;

HuffmanNode* NewNode()
{
    HuffmanNode* node = &g_nodes[g_nodeCount++];
    *node = {-1, nullptr, nullptr};
    return node;
}

uint64_t LoadBigEndian64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

int32_t RoundUpToByte(int64_t bits)
{
    return static_cast<int32_t>((bits + 7) & ~int64_t{7});
}

} // namespace

void BuildHuffmanTree()
{
    if (g_nodeCount != 0)
        return;
    HuffmanNode* root = NewNode();
    for (int32_t symbol = 0; symbol < 257; ++symbol) {
        const HuffmanCode& c = HuffmanCodeTable[symbol];
        HuffmanNode* node = root;
        for (int32_t bit = static_cast<int32_t>(c.bitCount) - 1; bit >= 0; --bit) {
            const HuffmanNode*& child = ((c.code >> bit) & 1) ? node->one : node->zero;
            if (child == nullptr)
                child = NewNode();
            node = const_cast<HuffmanNode*>(child);
        }
        node->symbol = symbol;
    }
}

const HuffmanNode* HuffmanTreeRoot()
{
    BuildHuffmanTree();
    return &g_nodes[0];
}

int32_t DecodeHuffmanMessages(const uint8_t* input, int32_t inputLength, int32_t& bitPosition, uint8_t* output,
                              int32_t capacity, int32_t& outputLength, HuffmanMessageEnd* ends, int32_t maxMessages,
                              HuffmanStatus& status)
{
    const uint16_t* lookup = g_lookup.data();
    const int64_t totalBits = int64_t{inputLength} * 8;
    int64_t pos = bitPosition;
    uint8_t* out = output + outputLength;
    uint8_t* const outEnd = output + capacity;
    int32_t ended = 0;

    // Whole 8-byte loads inside the input, room for four wide steps: the bulk of every read.
    // One test per load covers both ends: a load moves on at least a byte (four codes of two bits
    // or more, or a message's end) and writes at most kWideLoadBytes, so the loads left before
    // the output could fill are a number of input bytes too.
    if (maxMessages > 0) {
        const WideEntry* entries = g_wide.entries.data();
        const uint8_t* steps = g_wide.steps.data();
        HuffmanMessageEnd* end = ends;
        HuffmanMessageEnd* const endsEnd = ends + maxMessages;
        for (;;) {
            if (outEnd - out < kWideRoom)
                break;
            const int64_t loadsLeft = (outEnd - out - kWideRoom) / kWideLoadBytes;
            const int64_t lastByte = std::min<int64_t>(inputLength - 8, (pos >> 3) + loadsLeft);
            if ((pos >> 3) > lastByte)
                break;
            // Unsigned within the loop: the bit counts added to it need no widening.
            const uint64_t lastPos = static_cast<uint64_t>(lastByte) * 8 + 7;
            uint64_t at = static_cast<uint64_t>(pos);
            do {
                // At least 57 valid bits after the shift: room for four windows of 14 bits,
                // which never reach the lowest bit. A 1 put there moves up with every shift, so
                // its place tells how far the window has moved: no count is kept step by step.
                uint64_t window = (LoadBigEndian64(input + (at >> 3)) << (at & 7)) | 1;
                for (int k = 0; k < 4; ++k) {
                    const uint64_t index = window >> (64 - kWideBits);
                    const uint32_t step = steps[index];
                    std::memcpy(out, &entries[index], sizeof(WideEntry));
                    out += entries[index].count;
                    window <<= step & 63;
                    if ((step & kWideEnds) != 0)
                        goto messageEnded;
                }
                at += static_cast<uint32_t>(__builtin_ctzll(window));
                continue;
            messageEnded:
                at = (at + static_cast<uint32_t>(__builtin_ctzll(window)) + 7) & ~uint64_t{7};
                end->bitPosition = static_cast<int32_t>(at);
                end->outputLength = static_cast<int32_t>(out - output);
                if (++end == endsEnd) {
                    pos = static_cast<int64_t>(at);
                    std::memset(out, 0, sizeof(WideEntry)); // the tail of the last store
                    ended = maxMessages;
                    status = HuffmanStatus::MessageEnded;
                    goto done;
                }
            } while (at <= lastPos);
            pos = static_cast<int64_t>(at);
            std::memset(out, 0, sizeof(WideEntry));
        }
        ended = static_cast<int32_t>(end - ends);
    }

    // Near the end of the input or of the output: one symbol at a time.
    for (;;) {
        if (ended == maxMessages) {
            status = HuffmanStatus::MessageEnded;
            goto done;
        }
        const int64_t byteIndex = pos >> 3;
        if (byteIndex + 8 <= inputLength) {
            // At least 57 valid bits after the shift: five codes of up to 11 bits.
            uint64_t window = LoadBigEndian64(input + byteIndex) << (pos & 7);
            for (int k = 0; k < 5; ++k) {
                uint32_t entry = lookup[window >> (64 - kHuffmanMaxCodeBits)];
                uint32_t length = entry >> 9, symbol = entry & 0x1FF;
                if (symbol == kHuffmanEndSymbol) {
                    pos = RoundUpToByte(pos + length);
                    ends[ended].bitPosition = static_cast<int32_t>(pos);
                    ends[ended].outputLength = static_cast<int32_t>(out - output);
                    ++ended;
                    break;
                }
                if (out == outEnd) {
                    status = HuffmanStatus::OutputFull;
                    goto done;
                }
                *out++ = static_cast<uint8_t>(symbol);
                pos += length;
                window <<= length;
            }
            continue;
        }
        // The missing bits past the input read as zeros.
        if (pos >= totalBits) {
            status = HuffmanStatus::NeedInput;
            goto done;
        }
        uint32_t peek = 0;
        for (int64_t i = 0; i < 3; ++i) {
            int64_t b = byteIndex + i;
            peek = (peek << 8) | (b < inputLength ? input[b] : 0u);
        }
        peek = (peek >> (24 - kHuffmanMaxCodeBits - (pos & 7))) & ((1u << kHuffmanMaxCodeBits) - 1);
        uint32_t entry = lookup[peek];
        uint32_t length = entry >> 9, symbol = entry & 0x1FF;
        if (pos + length > totalBits) {
            status = HuffmanStatus::NeedInput;
            goto done;
        }
        if (symbol == kHuffmanEndSymbol) {
            pos = RoundUpToByte(pos + length);
            ends[ended].bitPosition = static_cast<int32_t>(pos);
            ends[ended].outputLength = static_cast<int32_t>(out - output);
            ++ended;
            continue;
        }
        if (out == outEnd) {
            status = HuffmanStatus::OutputFull;
            goto done;
        }
        *out++ = static_cast<uint8_t>(symbol);
        pos += length;
    }
done:
    bitPosition = static_cast<int32_t>(pos);
    outputLength = static_cast<int32_t>(out - output);
    return ended;
}

HuffmanStatus DecodeHuffmanMessage(const uint8_t* input, int32_t inputLength, int32_t& bitPosition,
                                   uint8_t* output, int32_t capacity, int32_t& outputLength)
{
    HuffmanMessageEnd end;
    HuffmanStatus status;
    DecodeHuffmanMessages(input, inputLength, bitPosition, output, capacity, outputLength, &end, 1, status);
    return status;
}

HuffmanStatus DecodeHuffmanMessageTreeWalk(const uint8_t* input, int32_t inputLength,
                                           int32_t& bitPosition, uint8_t* output, int32_t capacity,
                                           int32_t& outputLength)
{
    const HuffmanNode* root = HuffmanTreeRoot();
    const HuffmanNode* node = root;
    const int64_t totalBits = int64_t{inputLength} * 8;
    for (int64_t bit = bitPosition; bit < totalBits; ++bit) {
        int value = (input[bit >> 3] >> (7 - (bit & 7))) & 1;
        node = value ? node->one : node->zero;
        if (node->symbol < 0)
            continue;
        if (node->symbol == kHuffmanEndSymbol) {
            bitPosition = RoundUpToByte(bit + 1);
            return HuffmanStatus::MessageEnded;
        }
        if (outputLength >= capacity)
            return HuffmanStatus::OutputFull;
        output[outputLength++] = static_cast<uint8_t>(node->symbol);
        bitPosition = static_cast<int32_t>(bit + 1);
        node = root;
    }
    return HuffmanStatus::NeedInput;
}
