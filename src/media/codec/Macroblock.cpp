// Macroblocks: four luma blocks (top left, top right, bottom left, bottom right), then Cb and Cr
// at half resolution (4:2:0), and the row converters to RGB.
#include "media/codec/BlockDecoder.h"

#include <algorithm>

namespace codec {

namespace {

// Decodes one macroblock in two stages: six blocks are read in stream order and inverse
// transformed into the luma and chroma planes held by the BlockDecoder, then those planes are
// turned into pixels one row at a time. The 32-bit and 16-bit functions run both stages through
// one template and the fast tables. The Vlc function stops at the planes and goes on from the
// decoder's current read position. The full converters use larger tables and take clamped values.
std::span<int32_t> BlockTarget(BlockDecoder& d, int32_t block, int32_t& stride)
{
    if (block < 4) {
        stride = 16;
        // Block 3 starts at 1 * 8 * 16 + 1 * 8 = 136, which is row 8, column 8 of the 16-wide luma
        // plane.
        const size_t at = static_cast<size_t>((block / 2) * 8 * 16 + (block % 2) * 8);
        return std::span<int32_t>(d.luma).subspan(at);
    }
    stride = 8;
    return block == 4 ? std::span<int32_t>(d.chromaB) : std::span<int32_t>(d.chromaR);
}

inline uint32_t FastPixel(const FastConversionTables& t, int32_t y, int32_t cb, int32_t cr)
{
    // The masks wrap the index instead of clamping it: 130 reads entry 2 and -1 reads entry 127.
    return static_cast<uint32_t>(t.y[y & 127]) + static_cast<uint32_t>(t.cb[cb & 127]) +
           static_cast<uint32_t>(t.cr[cr & 127]);
}

// A row reaches 256 entries past its start; a row outside the table contributes nothing
// usable, so the whole pair is written as 0.
inline bool RowFits(const FullConversionTables& t, int64_t row)
{
    // Done in 64 bits so that adding 256 to a row near the 32-bit limit can't wrap and pass the
    // test.
    return row >= 0 && row + 256 <= static_cast<int64_t>(t.rows.size());
}

template <typename Pixel>
void ConvertFull(const FullConversionTables& t, std::span<const int32_t, 16> luma, std::span<const int32_t, 8> cb,
                 std::span<const int32_t, 8> cr, Pixel* out)
{
    for (size_t pair = 0; pair < 8; ++pair) {
        const int32_t u = std::clamp(cb[pair], 0, 255);
        const int32_t v = std::clamp(cr[pair], 0, 255);
        const int64_t first = t.crRow[v];
        const int64_t second = t.cbRow[u];
        // The third row depends on both chroma values; the difference can be negative, which
        // RowFits rejects.
        const int64_t third = static_cast<int64_t>(t.crMix[v]) - t.cbMix[u];
        // With luma clamped to 0..255, one test per pair covers both pixels.
        const bool fits = RowFits(t, first) && RowFits(t, second) && RowFits(t, third);
        for (size_t i = pair * 2; i < pair * 2 + 2; ++i) {
            const int32_t y = std::clamp(luma[i], 0, 255);
            out[i] = fits ? static_cast<Pixel>(t.rows[first + y] + t.rows[second + y] + t.rows[third + y]) : 0;
        }
    }
}

template <typename Pixel, typename Convert>
bool DecodeMacroblock(BlockDecoder& d, std::span<const uint8_t> source, std::span<Pixel> destination,
                      int32_t pitch, Convert convert)
{
    // The last row needs only 16 pixels, not a full pitch: a pitch of 320 asks for 320 * 15 + 16 =
    // 4816. Rejecting small pitches first also keeps a negative one out of the unsigned product.
    if (pitch < 16 || destination.size() < static_cast<size_t>(pitch) * 15 + 16)
        return false;
    SetCoefficientReader(d, source);
    for (int32_t block = 0; block < 6; ++block) {
        // A failing block returns before any pixel is written, though the planes already hold the
        // blocks decoded before it.
        if (!DecodeBlockCoefficients(d))
            return false;
        int32_t stride = 0;
        std::span<int32_t> target = BlockTarget(d, block, stride);
        InverseDct(d, target, stride);
    }
    // Conversion waits for all six blocks, as each row needs both chroma planes. Two rows share a
    // chroma row: rows 6 and 7 both start at 24.
    for (size_t row = 0; row < 16; ++row) {
        convert(d.fast, std::span<const int32_t, 16>(d.luma.data() + row * 16, 16),
                std::span<const int32_t, 8>(d.chromaB.data() + row / 2 * 8, 8),
                std::span<const int32_t, 8>(d.chromaR.data() + row / 2 * 8, 8),
                std::span<Pixel, 16>(destination.data() + row * static_cast<size_t>(pitch), 16));
    }
    return true;
}

} // namespace

void ConvertRowFast32(const FastConversionTables& t, std::span<const int32_t, 16> luma,
                      std::span<const int32_t, 8> cb, std::span<const int32_t, 8> cr, std::span<uint32_t, 16> out)
{
    for (size_t i = 0; i < 16; ++i)
        out[i] = FastPixel(t, luma[i], cb[i / 2], cr[i / 2]);
}

void ConvertRowFast16(const FastConversionTables& t, std::span<const int32_t, 16> luma,
                      std::span<const int32_t, 8> cb, std::span<const int32_t, 8> cr, std::span<uint16_t, 16> out)
{
    // The sum is made in 32 bits and its upper half dropped.
    for (size_t i = 0; i < 16; ++i)
        out[i] = static_cast<uint16_t>(FastPixel(t, luma[i], cb[i / 2], cr[i / 2]));
}

void ConvertRowFull32(const FullConversionTables& t, std::span<const int32_t, 16> luma,
                      std::span<const int32_t, 8> cb, std::span<const int32_t, 8> cr, std::span<uint32_t, 16> out)
{
    ConvertFull(t, luma, cb, cr, out.data());
}

void ConvertRowFull16(const FullConversionTables& t, std::span<const int32_t, 16> luma,
                      std::span<const int32_t, 8> cb, std::span<const int32_t, 8> cr, std::span<uint16_t, 16> out)
{
    // Two pixels per 32-bit word with the left one in the low half is plain little-endian order.
    ConvertFull(t, luma, cb, cr, out.data());
}

bool DecodeMacroblock32(BlockDecoder& d, std::span<const uint8_t> source, std::span<uint32_t> destination,
                        int32_t pitch)
{
    return DecodeMacroblock(d, source, destination, pitch,
                            [](const FastConversionTables& t, auto y, auto u, auto v, std::span<uint32_t, 16> o) {
                                ConvertRowFast32(t, y, u, v, o);
                            });
}

bool DecodeMacroblock16(BlockDecoder& d, std::span<const uint8_t> source, std::span<uint16_t> destination,
                        int32_t pitch)
{
    return DecodeMacroblock(d, source, destination, pitch,
                            [](const FastConversionTables& t, auto y, auto u, auto v, std::span<uint16_t, 16> o) {
                                ConvertRowFast16(t, y, u, v, o);
                            });
}

// Each of the six blocks adds its own difference to the same dcPredictor; no block's result feeds
// the next. Nothing is converted to pixels here.
bool DecodeMacroblockVlc(BlockDecoder& d, int32_t dcPredictor)
{
    for (int32_t block = 0; block < 6; ++block) {
        int32_t difference = 0;
        // The difference precedes the block's coefficients in the stream, so the order of these
        // two calls matters.
        if (!DecodeDcDifference(d, difference) || !DecodeBlockCoefficientsVlc(d, dcPredictor + difference))
            return false;
        int32_t stride = 0;
        std::span<int32_t> target = BlockTarget(d, block, stride);
        InverseDct(d, target, stride);
    }
    return true;
}

} // namespace codec
