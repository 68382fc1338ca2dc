// The receive side of a game connection on arbitrary bytes: unmask, then decode message after
// message with the table decoder, checked against the plain tree walk.
#include "FuzzChecks.h"
#include "net/Ciphers.h"
#include "net/Huffman.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
fuzzchecks::Rule g_decodersAgree("table decoder agrees with the tree walk");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t block[256] = {1, 2, 3};
    ReceiveXorKey mask;
    mask.Init(block);
    std::vector<uint8_t> input(data, data + size);
    mask.Apply(input.data(), static_cast<int32_t>(input.size()));
    const int32_t length = static_cast<int32_t>(input.size());
    // A small output forces the buffer-full path as well.
    uint8_t fast[64], slow[64];
    int32_t fastPos = 0, slowPos = 0;
    for (;;) {
        int32_t fastLen = 0, slowLen = 0;
        HuffmanStatus a = DecodeHuffmanMessage(input.data(), length, fastPos, fast, 64, fastLen);
        HuffmanStatus b = DecodeHuffmanMessageTreeWalk(input.data(), length, slowPos, slow, 64, slowLen);
        g_decodersAgree.Require(a == b && fastPos == slowPos && fastLen == slowLen &&
                                std::memcmp(fast, slow, static_cast<size_t>(fastLen)) == 0);
        if (a != HuffmanStatus::MessageEnded)
            return 0;
    }
}
