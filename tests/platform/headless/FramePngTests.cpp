// The headless frame picture: a PNG whose chunks check out and whose pixels are the frame's,
// in both 16-bit formats.
#include "platform/headless/FramePng.h"

#include "fixtures/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace {

// PNG stores its integers high byte first: 0, 0, 0, 13 reads as 13. Four bytes must be there from
// at onwards, as nothing here checks the range.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The unfiltered RGB rows of a PNG written by WriteFramePng, or empty when a chunk is broken.
std::vector<uint8_t> DecodeRows(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height)
{
    std::vector<uint8_t> packed;
    // Starts after the 8-byte signature. The smallest chunk takes 12 bytes: length, type and
    // checksum, with no data.
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = ReadU32(png, at);
        std::string type(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
        // The checksum covers the type and the data but not the length field, hence length + 4
        // bytes counted from the type.
        if (crc32(0, png.data() + at + 4, length + 4) != ReadU32(png, at + 8 + length))
            return {};
        if (type == "IHDR") {
            width = ReadU32(png, at + 8);
            height = ReadU32(png, at + 12);
        } else if (type == "IDAT") {
            // A picture's data may be split over several IDAT chunks that form one zlib stream, so
            // they are joined before unpacking.
            packed.insert(packed.end(), png.begin() + static_cast<long>(at) + 8,
                          png.begin() + static_cast<long>(at + 8 + length));
        }
        at += 12 + length;
    }
    // A row is one filter byte and three bytes per pixel, so a 3 x 1 frame gives 1 * (1 + 9) = 10
    // bytes. The filter bytes stay in the result and no filter is undone.
    std::vector<uint8_t> raw(height * (1 + width * 3));
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, packed.data(), packed.size()) != Z_OK || size != raw.size())
        return {};
    return raw;
}

TEST(FramePng, WritesTheFramesPixelsInEitherFormat)
{
    fixtures::TempDir dir;
    struct Case {
        platform::PixelFormat format;
        std::vector<uint16_t> pixels; // white, pure red, pure blue
    };
    for (const Case& c : {Case{platform::PixelFormat::Rgb555, {0x7FFF, 0x7C00, 0x001F}},
                          Case{platform::PixelFormat::Rgb565, {0xFFFF, 0xF800, 0x001F}}}) {
        platform::PresentedFrame frame;
        frame.width = 3;
        frame.height = 1;
        frame.format = c.format;
        frame.pixels = c.pixels;
        const std::string path = (dir / "frame.png").string();
        ASSERT_TRUE(platform::WriteFramePng(frame, path));
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> raw = DecodeRows(png, w, h);
        ASSERT_EQ(raw.size(), 10u);
        EXPECT_EQ(w, 3u);
        EXPECT_EQ(h, 1u);
        // The leading 0 is the row's filter type, none. A full channel must widen to 255 from 5
        // bits (31) and from 6 bits (63) alike, so both formats give the same bytes.
        EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()),
                  (std::vector<uint8_t>{0, 255, 255, 255, 255, 0, 0, 0, 0, 255}));
    }
    EXPECT_FALSE(platform::WriteFramePng(platform::PresentedFrame{}, (dir / "empty.png").string()));
}

} // namespace
