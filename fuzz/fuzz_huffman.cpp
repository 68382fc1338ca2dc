// The receive side of a game connection on arbitrary bytes: unmask, then decode message after
// message with the table decoder, checked against the plain tree walk; and the same bytes as one
// run of messages, checked against one call per message.
#include "FuzzChecks.h"
#include "net/Ciphers.h"
#include "net/Huffman.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
fuzzchecks::Rule g_decodersAgree("table decoder agrees with the tree walk");
fuzzchecks::Rule g_runAgrees("a run of messages ends where one call per message would");

// The whole input as runs of up to three messages into one output, as the connection decodes
// it, against the same with one call per message.
void CheckRuns(const std::vector<uint8_t>& input, int32_t capacity)
{
    const int32_t length = static_cast<int32_t>(input.size());
    std::vector<uint8_t> run(static_cast<size_t>(capacity)), single(static_cast<size_t>(capacity));
    int32_t runPos = 0, runLen = 0, singlePos = 0, singleLen = 0;
    for (;;) {
        HuffmanMessageEnd ends[3];
        HuffmanStatus runStatus;
        const int32_t count =
            DecodeHuffmanMessages(input.data(), length, runPos, run.data(), capacity, runLen, ends, 3, runStatus);
        HuffmanStatus singleStatus = HuffmanStatus::MessageEnded;
        int32_t singleCount = 0;
        bool endsAgree = true;
        while (singleCount < 3) {
            singleStatus = DecodeHuffmanMessage(input.data(), length, singlePos, single.data(), capacity, singleLen);
            if (singleStatus != HuffmanStatus::MessageEnded)
                break;
            endsAgree = endsAgree && singleCount < count && ends[singleCount].bitPosition == singlePos &&
                        ends[singleCount].outputLength == singleLen;
            ++singleCount;
        }
        g_runAgrees.Require(count == singleCount && endsAgree && runStatus == singleStatus && runPos == singlePos &&
                            runLen == singleLen && std::memcmp(run.data(), single.data(), static_cast<size_t>(runLen)) == 0);
        if (runStatus != HuffmanStatus::MessageEnded || count == 0)
            return;
    }
}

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
            break;
    }
    // A small output fills within a few messages; a large one leaves the input's end to stop.
    CheckRuns(input, 64);
    CheckRuns(input, 4096);
    return 0;
}
