// Byte-oriented kernels of the in-house video codec: the LZ decompressor, bit-field unpacking,
// the 4 x 4 block-copy decoder of 8-bit images, pixel doubling and the 256-colour palette.
//
// Every kernel is told the length of what it reads and the capacity of what it writes, and
// touches nothing outside them: a stream or index that would reach outside is refused.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace codec {

// LZ stream: a 2-byte word (3 more bytes follow when bit 0 of its first byte is set), the
// uncompressed size in 3 bytes, most significant first, then commands of literals and matches.
enum class LzStatus : uint8_t {
    Ok,
    Truncated,      // the header, a command or its literals run past the source
    BadMatch,       // a match reaches before the start of the output
    Overflow,       // the output would pass the declared size or the destination's capacity
    ShortOutput,    // the stream ended before the declared size was written
};

struct LzResult {
    LzStatus status = LzStatus::Ok;
    int32_t size = 0;  // the declared uncompressed size (0 for an empty source)
    int32_t written = 0;
};

// Reads the header and, when `decode` is set, decompresses into the destination. An empty
// source gives size 0. The destination holds exactly `written` valid bytes afterwards.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
[[nodiscard]] LzResult LzDecompress(std::span<const uint8_t> source, std::span<uint8_t> destination,
                                    bool decode);

// Value i is bits [i x bits, (i + 1) x bits) of the source read least significant bit first;
// bits is 1 to 12. Unpacks at most `count` values, as many as source and destination hold;
// returns the number unpacked (0 for a bad width).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t UnpackBitFields(std::span<uint32_t> destination, std::span<const uint8_t> source,
                        int32_t count, int32_t bits);

struct BlockCopyLayout {
    int32_t codebookSize = 0;  // indices below this copy from the reference image
    int32_t stride = 0;        // bytes per image row
    int32_t blocksPerRow = 0;
    int32_t blockRows = 0;
};

// Builds an 8-bit image from 4 x 4 blocks, left to right and rows of blocks top to bottom: an
// index below the codebook size copies the block at the same place of the reference image moved
// by the displacement (a byte offset) for that index; any other index copies codebook entry
// (index - codebook size), 16 bytes row by row. A block whose source lies outside the reference
// image or the codebook, or whose place lies outside the destination, is left untouched.
// Returns the number of blocks so refused.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t DecodeBlockCopy4x4(std::span<const uint32_t> blockIndices, std::span<const uint8_t> reference,
                           std::span<uint8_t> destination, std::span<const int32_t> displacements,
                           std::span<const uint8_t> codebook, const BlockCopyLayout& layout);

// Writes every pixel twice (horizontal doubling). Doubles as many pixels of `count` as the
// buffers hold; returns that number.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t DoublePixels8(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t count);

// An 8-bit image with its palette: each palette entry holds the 6-bit red, green and blue
// values that a 256-colour display adapter would be loaded with.
struct Surface8 {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    std::array<std::array<uint8_t, 3>, 256> palette{};
};

// Loads the surface's palette from 256 entries of red, green, blue and an unused fourth byte,
// each component shifted right by 2.
// tests only: a test sets up the state directly.
void SetHardwarePalette(Surface8& surface, std::span<const uint8_t, 1024> entries);

} // namespace codec
