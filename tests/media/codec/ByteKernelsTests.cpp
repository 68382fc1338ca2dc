#include "media/codec/ByteKernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using codec::LzStatus;

// One stream with every command shape: 4 literals; 2 literals and a 3-byte match; 1 literal and
// a 6-byte match one byte back (the overlapping copy repeats it); 1 literal and a match from the
// very start; 2 literals and the end.
std::vector<uint8_t> AllCommands(bool longHeader, int32_t declared = 24)
{
    std::vector<uint8_t> s = {static_cast<uint8_t>(longHeader ? 0x11 : 0x10), 0xFB};
    if (longHeader)
        s.insert(s.end(), {0xAA, 0xBB, 0xCC});
    s.insert(s.end(), {0, 0, static_cast<uint8_t>(declared)});
    s.insert(s.end(), {0xE0, 'A', 'B', 'C', 'D'});
    s.insert(s.end(), {0x02, 5, 'E', 'F'});          // match offset 6, length 3
    s.insert(s.end(), {0x82, 0x40, 0x00, 'G'});      // match offset 1, length 6
    s.insert(s.end(), {0xC1, 0x00, 16, 0x00, 'H'});  // match offset 17, length 5
    s.insert(s.end(), {0xFE, 'I', 'J'});
    return s;
}

const std::string kAllCommandsOutput = "ABCDEFABCGGGGGGGHABCDEIJ";

TEST(LzDecompress, DecodesEveryCommandWithEitherHeader)
{
    for (bool longHeader : {false, true}) {
        std::vector<uint8_t> out(64, 0);
        const codec::LzResult r = codec::LzDecompress(AllCommands(longHeader), out, true);
        EXPECT_EQ(r.status, LzStatus::Ok);
        EXPECT_EQ(r.size, 24);
        ASSERT_EQ(r.written, 24);
        EXPECT_EQ(std::string(out.begin(), out.begin() + 24), kAllCommandsOutput);
        EXPECT_EQ(out[24], 0) << "nothing past the declared size";
    }
    // Without the decode flag only the size is read.
    std::vector<uint8_t> out(4, 0);
    const codec::LzResult sizeOnly = codec::LzDecompress(AllCommands(false), out, false);
    EXPECT_EQ(sizeOnly.size, 24);
    EXPECT_EQ(sizeOnly.written, 0);
    EXPECT_EQ(codec::LzDecompress({}, out, true).size, 0);
}

TEST(LzDecompress, RefusesBadStreams)
{
    const std::vector<uint8_t> good = AllCommands(false);
    // Every cut of the stream is refused without reading past the cut.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + cut);
        std::vector<uint8_t> out(64);
        const codec::LzResult r = codec::LzDecompress(part, out, true);
        EXPECT_NE(r.status, LzStatus::Ok) << cut;
        EXPECT_LE(r.written, 24);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        size_t capacity;
        LzStatus status;
    } cases[] = {
        {"match before the output start", {0x10, 0xFB, 0, 0, 9, 0x01, 0x01, 'A', 0xFC}, 64, LzStatus::BadMatch},
        {"declared size too small", AllCommands(false, 20), 64, LzStatus::Overflow},
        {"destination too small", AllCommands(false), 23, LzStatus::Overflow},
        {"ends short of the declared size", AllCommands(false, 30), 64, LzStatus::ShortOutput},
        {"header cut", {0x11, 0xFB, 0, 0, 0, 0}, 64, LzStatus::Truncated},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.capacity);
        EXPECT_EQ(codec::LzDecompress(c.stream, out, true).status, c.status) << c.name;
    }
}

TEST(UnpackBitFields, MatchesBitByBitReadingForEveryWidth)
{
    std::vector<uint8_t> source(23);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 37 + 11);
    for (int32_t bits = 1; bits <= 12; ++bits) {
        std::vector<uint32_t> out(200, 0xDEAD);
        const int32_t expected = static_cast<int32_t>(source.size() * 8) / bits;
        ASSERT_EQ(codec::UnpackBitFields(out, source, 1000, bits), expected) << bits;
        for (int32_t i = 0; i < expected; ++i) {
            uint32_t v = 0;
            for (int32_t b = 0; b < bits; ++b) {
                const int32_t at = i * bits + b;
                v |= ((source[at / 8] >> (at % 8)) & 1u) << b;
            }
            ASSERT_EQ(out[i], v) << "bits " << bits << " value " << i;
        }
        EXPECT_EQ(out[expected], 0xDEADu);
    }
    std::vector<uint32_t> small(3);
    EXPECT_EQ(codec::UnpackBitFields(small, source, 10, 5), 3);
    EXPECT_EQ(codec::UnpackBitFields(small, source, 10, 13), 0);
    EXPECT_EQ(codec::UnpackBitFields(small, source, 10, 0), 0);
}

TEST(DecodeBlockCopy4x4, CopiesFromReferenceAndCodebookAndRefusesOutsideSources)
{
    // An 8 x 8 image of 2 x 2 blocks, stride 8.
    std::vector<uint8_t> reference(64);
    for (size_t i = 0; i < reference.size(); ++i)
        reference[i] = static_cast<uint8_t>(100 + i);
    std::vector<uint8_t> codebook(32);
    for (size_t i = 0; i < codebook.size(); ++i)
        codebook[i] = static_cast<uint8_t>(i);
    // Index 0: same place; 1: 4 bytes right; 2: a row of blocks up (outside for the top row).
    const std::vector<int32_t> displacements = {0, 4, -32};
    const codec::BlockCopyLayout layout{3, 8, 2, 2};
    // Top left from 4 to the right; top right from above (refused); bottom left codebook 1;
    // bottom right codebook 2, which does not exist (refused).
    const std::vector<uint32_t> indices = {1, 2, 4, 5};
    std::vector<uint8_t> out(64, 0xEE);
    EXPECT_EQ(codec::DecodeBlockCopy4x4(indices, reference, out, displacements, codebook, layout), 2);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint8_t got = out[y * 8 + x];
            if (y < 4 && x < 4)
                EXPECT_EQ(got, reference[y * 8 + x + 4]) << x << "," << y;
            else if (y >= 4 && x < 4)
                EXPECT_EQ(got, codebook[16 + (y - 4) * 4 + x]) << x << "," << y;
            else
                EXPECT_EQ(got, 0xEE) << x << "," << y;
        }
    }
    // Too few indices or a destination shorter than the layout: the rest is refused.
    EXPECT_EQ(codec::DecodeBlockCopy4x4(std::span(indices).first(1), reference, out, displacements, codebook, layout), 3);
    std::vector<uint8_t> shortOut(40);
    EXPECT_EQ(codec::DecodeBlockCopy4x4(indices, reference, shortOut, displacements, codebook,
                                        codec::BlockCopyLayout{3, 8, 2, 2}),
              3);
}

TEST(SmallKernels, DoublingAndPalette)
{
    const std::vector<uint8_t> source = {1, 2, 3, 4};
    std::vector<uint8_t> out(7, 0);
    EXPECT_EQ(codec::DoublePixels8(source, out, 4), 3);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 0}));

    std::array<uint8_t, 1024> entries{};
    entries[0] = 0xFF, entries[1] = 0x80, entries[2] = 0x03, entries[3] = 0xFF;
    entries[255 * 4 + 2] = 0x40;
    codec::Surface8 surface;
    codec::SetHardwarePalette(surface, entries);
    EXPECT_EQ(surface.palette[0], (std::array<uint8_t, 3>{63, 32, 0}));
    EXPECT_EQ(surface.palette[255], (std::array<uint8_t, 3>{0, 0, 16}));
}

} // namespace
