/*
 * Expands packed and compressed bytes into buffers that the caller supplies, keeping no state
 * between calls. LzDecompress loops over commands: CommandSize says how many bytes must be
 * present, ParseCommand unpacks them, and the literals and match are then copied until the closing
 * command or an error ends the loop. The other functions stand alone, though UnpackBitFields
 * writes 32-bit values, the type DecodeBlockCopy4x4 takes as block indices. The simple loops clamp
 * their count once beforehand, while the LZ and block decoders check each command or block as they
 * reach it.
 */
#include "media/codec/ByteKernels.h"

#include <algorithm>
#include <cstring>

namespace codec {

namespace {

struct LzCommand {
    // Bytes of the command itself, without the literals that follow it; the default serves the two
    // one-byte shapes.
    int32_t size = 1;
    int32_t literals = 0;
    int32_t offset = 0;  // 0: no match
    int32_t length = 0;
    bool last = false;
};

// The four command shapes by their first byte; `b` holds the command's bytes (as many as its
// size says are present).
LzCommand ParseCommand(const uint8_t* b)
{
    LzCommand c;
    const uint8_t b0 = b[0];
    // Short match: the bytes 0x25 0x10 give 1 literal, length 1 + 3 = 4 and offset 256 + 16 + 1 =
    // 273. The added constants shift the ranges to lengths 3 to 10 and offsets 1 to 1024, which
    // leaves offset 0 free to mean no match.
    if (b0 < 0x80) {
        c.size = 2;
        c.literals = b0 & 3;
        c.offset = ((b0 & 0x60) << 3) + b[1] + 1;
        c.length = ((b0 >> 2) & 7) + 3;
    } else if (b0 < 0xC0) {
        c.size = 3;
        c.literals = b[1] >> 6;
        c.offset = ((b[1] & 0x3F) << 8) + b[2] + 1;
        c.length = (b0 & 0x3F) + 4;
    } else if (b0 < 0xE0) {
        c.size = 4;
        c.literals = b0 & 3;
        c.offset = ((b0 & 0x10) << 12) + (b[1] << 8) + b[2] + 1;
        c.length = ((b0 & 0x0C) << 6) + b[3] + 5;
    } else if (b0 < 0xFC) {
        // Literals alone come in multiples of four, from 4 for 0xE0 to 112 for 0xFB.
        c.literals = ((b0 & 0x1F) + 1) * 4;
    } else {
        c.literals = b0 & 3;
        c.last = true;
    }
    return c;
}

// Must agree with the sizes ParseCommand sets. It needs the first byte alone, so the caller can
// check that the rest is present before ParseCommand reads as far as b[3].
int32_t CommandSize(uint8_t b0)
{
    return b0 < 0x80 ? 2 : b0 < 0xC0 ? 3 : b0 < 0xE0 ? 4 : 1;
}

} // namespace

LzResult LzDecompress(std::span<const uint8_t> source, std::span<uint8_t> destination, bool decode)
{
    LzResult result;
    if (source.empty())
        return result;
    const size_t headerSize = (source[0] & 1) ? 8 : 5;
    if (source.size() < headerSize) {
        result.status = LzStatus::Truncated;
        return result;
    }
    const uint8_t* sizeBytes = source.data() + headerSize - 3;
    result.size = (sizeBytes[0] << 16) | (sizeBytes[1] << 8) | sizeBytes[2];
    if (!decode)
        return result;

    // Nothing is written past the declared size even when the destination is larger.
    const size_t limit = std::min(destination.size(), static_cast<size_t>(result.size));
    size_t in = headerSize;
    size_t out = 0;
    for (;;) {
        if (in >= source.size() || in + CommandSize(source[in]) > source.size()) {
            result.status = LzStatus::Truncated;
            break;
        }
        const LzCommand c = ParseCommand(source.data() + in);
        in += c.size;
        if (in + c.literals > source.size()) {
            result.status = LzStatus::Truncated;
            break;
        }
        // Literals and match are checked together, so a command that does not fit writes nothing.
        if (out + c.literals + c.length > limit) {
            result.status = LzStatus::Overflow;
            break;
        }
        std::memcpy(destination.data() + out, source.data() + in, c.literals);
        in += c.literals;
        out += c.literals;
        if (c.length > 0) {
            // The offset counts back from the end of this command's literals, which are already
            // copied and stay counted in `written` when the match is refused.
            if (static_cast<size_t>(c.offset) > out) {
                result.status = LzStatus::BadMatch;
                break;
            }
            // Byte by byte: an offset shorter than the length repeats the bytes just written.
            uint8_t* d = destination.data() + out;
            const uint8_t* s = d - c.offset;
            for (int32_t i = 0; i < c.length; ++i)
                d[i] = s[i];
            out += c.length;
        }
        if (c.last) {
            if (out != static_cast<size_t>(result.size))
                result.status = LzStatus::ShortOutput;
            break;
        }
    }
    result.written = static_cast<int32_t>(out);
    return result;
}

int32_t UnpackBitFields(std::span<uint32_t> destination, std::span<const uint8_t> source,
                        int32_t count, int32_t bits)
{
    if (bits < 1 || bits > 12 || count <= 0)
        return 0;
    // Whole fields only: 2 bytes at 5 bits hold 16 / 5 = 3 values, and the last bit is ignored.
    const uint64_t available = static_cast<uint64_t>(source.size()) * 8 / static_cast<uint32_t>(bits);
    const int32_t n = static_cast<int32_t>(std::min<uint64_t>({static_cast<uint64_t>(count), available, destination.size()}));
    const uint32_t mask = (1u << bits) - 1;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t bit = static_cast<uint64_t>(i) * static_cast<uint32_t>(bits);
        const size_t first = static_cast<size_t>(bit >> 3);
        // A field of up to 12 bits spans at most 3 bytes; bytes past the end are not read.
        uint32_t window = 0;
        for (size_t k = 0; k < 3 && first + k < source.size(); ++k)
            window |= static_cast<uint32_t>(source[first + k]) << (8 * k);
        // Field 1 at 5 bits starts at bit 5, so the window begins at byte 0 and shifts by 5; its
        // top two bits come from byte 1.
        destination[i] = (window >> (bit & 7)) & mask;
    }
    return n;
}

int32_t DecodeBlockCopy4x4(std::span<const uint32_t> blockIndices, std::span<const uint8_t> reference,
                           std::span<uint8_t> destination, std::span<const int32_t> displacements,
                           std::span<const uint8_t> codebook, const BlockCopyLayout& layout)
{
    if (layout.stride <= 0 || layout.blocksPerRow <= 0 || layout.blockRows <= 0 || layout.codebookSize < 0)
        return 0;
    const int64_t stride = layout.stride;
    int32_t refused = 0;
    size_t next = 0;
    for (int32_t by = 0; by < layout.blockRows; ++by) {
        for (int32_t bx = 0; bx < layout.blocksPerRow; ++bx, ++next) {
            // Once the indices run out, the remaining blocks count as refused: at by 1, bx 2 with
            // 4 blocks in each of 3 rows, that is 2 * 4 - 2 = 6.
            if (next >= blockIndices.size())
                return refused + (layout.blockRows - by) * layout.blocksPerRow - bx;
            const int64_t place = by * 4 * stride + bx * 4;
            // The first test keeps a block from wrapping into the next row; in the second, place +
            // 3 * stride + 4 is one past the block's last byte.
            if (bx * 4 + 4 > stride || place + 3 * stride + 4 > static_cast<int64_t>(destination.size())) {
                ++refused;
                continue;
            }
            uint8_t* d = destination.data() + place;
            const uint32_t index = blockIndices[next];
            if (index < static_cast<uint32_t>(layout.codebookSize)) {
                if (index >= displacements.size()) {
                    ++refused;
                    continue;
                }
                // A displacement of 1 - stride reads from one row up and one pixel to the right.
                const int64_t from = place + displacements[index];
                if (from < 0 || from + 3 * stride + 4 > static_cast<int64_t>(reference.size())) {
                    ++refused;
                    continue;
                }
                const uint8_t* s = reference.data() + from;
                // memmove keeps each row copy defined even if the reference and destination
                // overlap.
                for (int32_t row = 0; row < 4; ++row)
                    std::memmove(d + row * stride, s + row * stride, 4);
            } else {
                // Held in 64 bits so that (entry + 1) * 16 cannot wrap for a huge index.
                const uint64_t entry = index - static_cast<uint32_t>(layout.codebookSize);
                if ((entry + 1) * 16 > codebook.size()) {
                    ++refused;
                    continue;
                }
                const uint8_t* s = codebook.data() + entry * 16;
                for (int32_t row = 0; row < 4; ++row)
                    std::memcpy(d + row * stride, s + row * 4, 4);
            }
        }
    }
    return refused;
}

int32_t DoublePixels8(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t count)
{
    if (count <= 0)
        return 0;
    // The loop writes ahead of where it reads, so the destination must not start at the source's
    // own buffer.
    const size_t n = std::min({static_cast<size_t>(count), source.size(), destination.size() / 2});
    for (size_t i = 0; i < n; ++i) {
        destination[2 * i] = source[i];
        destination[2 * i + 1] = source[i];
    }
    return static_cast<int32_t>(n);
}

void SetHardwarePalette(Surface8& surface, std::span<const uint8_t, 1024> entries)
{
    for (size_t i = 0; i < 256; ++i)
        for (size_t c = 0; c < 3; ++c)
            surface.palette[i][c] = static_cast<uint8_t>(entries[i * 4 + c] >> 2);
}

} // namespace codec
