// Gump art, art, "fonts.mul", the Unicode fonts and the raw-bitmap and rotated blitters on
// arbitrary bytes, drawn into a small clipped surface. The first byte picks the branch; bytes
// 1..4 place and turn the image. The index lookups of gump art and art run in fuzz_mul_files.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/RleBlit.h"
#include "graphics/ScreenRect.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Tested only in the default branch, and only for texts under 64 units, so a replay corpus needs
// at least one such input or the replay fails with this rule untested.
fuzzchecks::Rule g_caretSearch("caret search agrees with each caret position");

constexpr int32_t kWidth = 64, kHeight = 48;

// Kept across inputs so the vectors reuse their storage. The surface is never cleared, so each
// input draws over what earlier ones left.
struct Buffers {
    std::vector<uint16_t> surface = std::vector<uint16_t>(kWidth * kHeight);
    std::vector<uint8_t> body;       // the record, owned so that reads past it are caught
    std::vector<uint16_t> bitmap;
    std::vector<std::span<const uint8_t>> parts;
    std::u16string text;
    bool backBuffer = false;
};

Buffers& State()
{
    static Buffers buffers;
    return buffers;
}

void DrawRotatedArt(const ArtRecord& art, int32_t angle, int32_t x, int32_t y, int32_t mode, int32_t hue)
{
    int32_t width = 0, height = 0;
    if (!GetArtRecordSize(art, width, height))
        return;
    // The bounds start as the upright image and are widened in place for the angle; the blitters
    // below take the turned bounds, so this must come first.
    ScreenRect bounds{0, 0, width, height};
    RotateRectBounds(angle, bounds);
    // The clip reaches 8 pixels past each edge of the 64 by 48 surface, so it does not by itself
    // confine the drawing; the blit target's size has to.
    const ScreenRect clip{-8, -8, kWidth + 8, kHeight + 8};
    switch (mode & 3) {
    case 0: DrawArtRotated(art, bounds, x, y, angle, clip); break;
    case 1: DrawArtRotatedBlend(art, bounds, x, y, angle, clip); break;
    case 2: DrawArtRotatedHueGrey(art, bounds, x, y, angle, clip, hue); break;
    default: DrawArtRotatedHueBlend(art, bounds, x, y, angle, clip, hue); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One branch byte and four parameter bytes; with exactly five the body is empty and still goes
    // through the branch.
    if (size < 5)
        return 0;
    Buffers& b = State();
    if (!b.backBuffer) {
        SetBackBufferSize(kWidth, kHeight);
        SetGameAreaSize(kWidth, kHeight);
        b.backBuffer = true;
    }
    const ScreenRect clip{3, 2, 60, 40};
    // Read as signed, so images also start left of and above the surface: 0xF0 places one at -16.
    const int32_t x = static_cast<int8_t>(data[1]), y = static_cast<int8_t>(data[2]);
    b.body.assign(data + 5, data + size);
    // Overlaps the bytes used for x, y and the turn, so these values are not independent. It is
    // copied because data + 1 may not be aligned for an int32_t.
    int32_t extra;
    std::memcpy(&extra, data + 1, 4);
    switch (data[0] % 6) {
    case 0: { // gump record with its size word
        GumpArtRecord record;
        if (MakeGumpArtRecord(b.body.data(), b.body.size(), extra, record)) {
            DrawGumpRecord(SpanCopyOpaque, record, &clip, x, y, b.surface.data(), kWidth, kHeight);
            GetGumpRecordPixel(record, data[3] % 70, data[4] % 70);
        }
        break;
    }
    case 1: { // art record, straight and turned
        ArtRecord art{b.body.data(), b.body.size()};
        // The art calls take no surface, so the target must be set before them. It stays set
        // afterwards, pointing at a surface that is never resized.
        SetBlitTarget(b.surface.data(), kWidth, kWidth, kHeight);
        DrawArtImageClipped(SpanCopyOpaque, art, clip, x, y);
        ArtRecordPixel(art, data[3], data[4]);
        DrawRotatedArt(art, data[3], x, y, data[4], static_cast<int16_t>(extra >> 16));
        break;
    }
    case 2: { // "fonts.mul"
        (void)LoadAsciiFontsFromBytes(b.body.data(), b.body.size());
        static const char text[] = "Fuzzy \xC9t\xE9 text that wraps and wraps";
        DrawAsciiTextWrapped(static_cast<int8_t>(data[1]), 10, data[3] % 26, data[4] % 3, text, 30, b.surface.data(),
                             kWidth, clip, data[2] % 40, 0, data[2] & 1);
        DrawAsciiTextWide(0, 20, data[3] % 26, 0, u"wide \u00E9\u4E00", b.surface.data(), kWidth, clip);
        FreeAsciiFonts();
        break;
    }
    case 3: { // raw bitmap: width from byte 3, the rest its pixels; every turn
        const int32_t width = 1 + data[3] % 40;
        // Whole rows only: 100 bytes are 50 pixels, which at width 12 give 4 rows and leave 2
        // pixels unused. Less than one row gives 0 and ends the branch.
        const int32_t height = static_cast<int32_t>(b.body.size() / 2) / width;
        if (height == 0)
            break;
        b.bitmap.assign(b.body.size() / 2, 0);
        std::memcpy(b.bitmap.data(), b.body.data(), b.bitmap.size() * 2);
        BlitBitmap(SpanCopyOpaque, b.bitmap.data(), width, height, x, y, b.surface.data(), kWidth, kHeight);
        BlitBitmapClipped(SpanBlend75, b.bitmap.data(), clip, width, height, x, y, b.surface.data(), kWidth, kHeight);
        BlitBitmapRotated(SpanCopyOpaque, b.bitmap.data(), clip, width, height, x, y, b.surface.data(), kWidth,
                          kHeight, data[4]);
        break;
    }
    case 4: { // the rotation bounds alone, at any angle and size
        // The extents are signed, so right may lie left of left and bottom above top.
        ScreenRect rect{x, y, x + static_cast<int16_t>(extra >> 8), y + static_cast<int8_t>(data[4])};
        RotateRectBounds(static_cast<int32_t>(extra), rect);
        break;
    }
    default: { // Unicode font file and a text with escapes: "<font>#--#<UTF-16 text>"
        fuzzinput::SplitParts(b.body.data(), b.body.size(), 2, b.parts);
        const std::span<const uint8_t> font = b.parts[0];
        SetUnicodeFontData(0, font.data(), font.size());
        SetUnicodeFontData(1, font.data(), font.size());
        SetUnicodeFontData(2, font.data(), font.size());
        const char16_t* text = fuzzinput::Utf16Text(b.parts[1], b.text);
        UnicodeColorEscapes = (data[1] & 1) != 0;
        SetTextStyle(static_cast<int32_t>(extra) & 0x1FFFF);
        // From 8 to 71, so some wrap widths exceed the 64-pixel surface.
        const int32_t width = 8 + data[3] % 64;
        DrawUnicodeText(b.surface.data(), kWidth, text, x, y, 0x7FFF, clip);
        DrawUnicodeTextWrapped(b.surface.data(), width, kWidth, text, x, y, 0x7FFF, clip, data[4] & 1);
        DrawUnicodeTextEllipsis(b.surface.data(), kWidth, text, x, y, 0x7FFF, clip);
        DrawUnicodeTextWrappedHighlighted(b.surface.data(), width, kWidth, text, x, y, 0x7FFF, clip, 0x001F,
                                          data[3] % 8, data[4] % 16);
        int32_t w = 0, h = 0, base = 0, cx = 0, cy = 0;
        MeasureUnicodeText(text, width, &w, &h, &base);
        GetUnicodeCaretPos(data[4] % 32, text, width, &cx, &cy);
        // The caret search answers as asking each position's caret would.
        const int32_t cx0 = data[3] % 80, cy0 = data[4] % 60;
        const int32_t index = FindUnicodeCaretIndex(text, width, cx0, cy0);
        // The check asks for one caret per position, so longer texts run the search without being
        // compared.
        if (b.text.size() < 64) {
            int32_t expected = 0;
            // Walks back from the position after the last character, so the highest match wins,
            // and 0 stands if none fits. With carets at x 0, 6, 12 and 18 on one line, a point at
            // x 13 on or below that line's caret gives 2.
            for (int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(text)); n >= 0; --n) {
                GetUnicodeCaretPos(n, text, width, &cx, &cy);
                if (cx <= cx0 && cy <= cy0) {
                    expected = n;
                    break;
                }
            }
            g_caretSearch.Require(index == expected);
        }
        FindUnicodeLineBreak(text, width);
        // Style, escape flag and fonts are global, so they are put back before the next input.
        RestoreTextStyle();
        UnicodeColorEscapes = false;
        UnloadUnicodeFonts();
        break;
    }
    }
    return 0;
}
