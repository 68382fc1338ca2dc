// Huffman decoding of the game server's stream.
//
// The game server sends each packet as one message: the packet's bytes Huffman-coded with
// `HuffmanCodeTable` (a complete prefix code of 2 to 11 bits, most significant bit first), then
// the end symbol 256, then zero bits up to the next byte. Because the code is complete, every bit
// string decodes; a message can only be bad by being too long.
//
// Two decoders give the same output: the plain walk of the decoding tree (`BuildHuffmanTree`,
// one bit per step; kept as the reference) and the table decoder used on the wire, which looks up
// 14 bits at a time, each look-up giving up to five bytes and the end of the message.
#pragma once

#include <cstdint>

inline constexpr int32_t kHuffmanEndSymbol = 256;
inline constexpr int32_t kHuffmanMaxCodeBits = 11;

struct HuffmanCode {
    uint32_t bitCount;
    uint32_t code; // the code's bits in the low bitCount bits, first bit most significant
};

extern const HuffmanCode HuffmanCodeTable[257];

struct HuffmanNode {
    int32_t symbol; // -1 for an inner node
    const HuffmanNode* zero;
    const HuffmanNode* one;
};

// Builds the process-wide decoding tree once; later calls return at once.
void BuildHuffmanTree();
// The root of the decoding tree (built on first use).
const HuffmanNode* HuffmanTreeRoot();

enum class HuffmanStatus {
    NeedInput,    // the input ended; bitPosition is at the first bit of the unfinished symbol
    MessageEnded, // the end symbol was read; bitPosition is at the next byte boundary
    OutputFull,   // a byte did not fit; bitPosition is at the first bit of that symbol
};

// Decodes input from bit bitPosition (counted from the first bit of input[0]) and appends the
// bytes to output[outputLength..capacity). Stops at the end symbol, the end of the input or when
// the output is full; bitPosition and outputLength are updated in every case.
HuffmanStatus DecodeHuffmanMessage(const uint8_t* input, int32_t inputLength, int32_t& bitPosition,
                                   uint8_t* output, int32_t capacity, int32_t& outputLength);

struct HuffmanMessageEnd {
    int32_t bitPosition;  // the byte boundary after the message's end symbol
    int32_t outputLength; // the output length once the message is decoded
};

// Decodes message after message as repeated DecodeHuffmanMessage calls would, until maxMessages
// have ended or one cannot end; returns how many ended, with their ends in ends[0..count).
// status is that of the last message tried: MessageEnded when maxMessages ended, else why the
// message after them is unfinished, its partial decoding left in bitPosition and outputLength
// exactly as DecodeHuffmanMessage leaves it.
int32_t DecodeHuffmanMessages(const uint8_t* input, int32_t inputLength, int32_t& bitPosition, uint8_t* output,
                              int32_t capacity, int32_t& outputLength, HuffmanMessageEnd* ends, int32_t maxMessages,
                              HuffmanStatus& status);

// The same through the decoding tree, one bit at a time.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
HuffmanStatus DecodeHuffmanMessageTreeWalk(const uint8_t* input, int32_t inputLength,
                                           int32_t& bitPosition, uint8_t* output, int32_t capacity,
                                           int32_t& outputLength);
