// Run-length art records from arbitrary bytes, drawn into a small surface: the first two bytes
// place the image (signed), the rest is the record.
#include "graphics/RleBlit.h"
#include "ui/GumpManager.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    int32_t x = static_cast<int8_t>(data[0]), y = static_cast<int8_t>(data[1]);
    std::vector<uint8_t> record(data + 2, data + size);
    std::vector<uint16_t> surface(32 * 24);
    SetBlitTarget(surface.data(), 32, 32, 24);
    ArtRecord art{record.data(), record.size()};
    DrawArtImage(SpanCopyOpaque, art, x, y);
    DrawArtImageClipped(SpanBlend75, art, ScreenRect{4, 3, 20, 15}, x / 2, y / 2);
    ArtRecordPixel(art, x & 31, y & 31);
    return 0;
}
