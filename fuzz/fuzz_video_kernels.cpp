// The video codec's stream kernels on arbitrary bytes: the LZ decompressor into a small and a
// large destination, and both coefficient decoders run block after block to the end of the data.
#include "FuzzChecks.h"
#include "media/codec/BlockDecoder.h"
#include "media/codec/ByteKernels.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {
fuzzchecks::Rule g_lzWithinDestination("decompressed size within the destination");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    for (size_t capacity : {size_t{16}, size_t{1} << 16}) {
        std::vector<uint8_t> out(capacity);
        const codec::LzResult r = codec::LzDecompress(input, out, true);
        g_lzWithinDestination.Require(r.written >= 0 && static_cast<size_t>(r.written) <= capacity);
    }

    static auto decoder = [] {
        auto d = std::make_unique<codec::BlockDecoder>();
        for (size_t i = 0; i < 64; ++i)
            d->dequant[i] = static_cast<int32_t>(codec::AanDequantScale(static_cast<int32_t>(i % 8), static_cast<int32_t>(i / 8)));
        return d;
    }();
    codec::BlockDecoder& d = *decoder;
    codec::SetCoefficientReader(d, input);
    for (int32_t block = 0; block < 64 && codec::DecodeBlockCoefficients(d); ++block)
        codec::InverseDct(d, d.luma, 16);
    codec::SetWordReader(d, input);
    for (int32_t block = 0; block < 64; ++block) {
        int32_t difference = 0;
        if (!codec::DecodeDcDifference(d, difference) || !codec::DecodeBlockCoefficientsVlc(d, difference))
            break;
        codec::InverseDct(d, d.chromaB, 8);
    }
    std::vector<uint16_t> pixels(16 * 16);
    (void)codec::DecodeMacroblock16(d, input, pixels, 16);
    return 0;
}
