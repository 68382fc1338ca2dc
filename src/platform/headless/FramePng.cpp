/*
 * Turns a 16-bit frame into a PNG: rows are widened to 8-bit RGB, compressed with zlib in one call
 * and wrapped in chunks. The whole picture is built in memory before the file is opened, so a
 * frame refused for its size or a failed compression leaves an existing file untouched.
 */
#include "platform/headless/FramePng.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace platform {

namespace {

// PNG integers go out with the most significant byte first: 640 (0x280) becomes 00 00 02 80.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    PutU32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, so start is taken after the
    // length is written.
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

// 5 bits to 8 with the high bits repeated, so white stays white.
uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
// For example 32 becomes 128 | 2 = 130, and 63 becomes 252 | 3 = 255.
uint8_t Expand6(uint32_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

} // namespace

bool WriteFramePng(const PresentedFrame& frame, const std::string& path)
{
    const auto w = static_cast<size_t>(frame.width), h = static_cast<size_t>(frame.height);
    if (w == 0 || h == 0 || frame.pixels.size() < w * h)
        return false;
    // Each row: filter type 0, then RGB.
    std::vector<uint8_t> raw;
    raw.reserve(h * (1 + w * 3));
    for (size_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (size_t x = 0; x < w; ++x) {
            uint32_t p = frame.pixels[y * w + x];
            if (frame.format == PixelFormat::Rgb565) {
                raw.push_back(Expand5(p >> 11 & 31));
                raw.push_back(Expand6(p >> 5 & 63));
            } else {
                raw.push_back(Expand5(p >> 10 & 31));
                raw.push_back(Expand5(p >> 5 & 31));
            }
            raw.push_back(Expand5(p & 31));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    // compress2 has replaced the upper bound in packedSize with the real length; without the cut,
    // unused bytes would end up in IDAT.
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(w));
    PutU32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter choice, no interlace
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // The file is closed even after a short write, and a failure to flush at the close also counts
    // as failure.
    return std::fclose(file) == 0 && ok;
}

} // namespace platform
