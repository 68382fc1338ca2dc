/*
 * Keeps the table of loaded bitmap fonts and draws glyphs, runs and cut texts from it onto a
 * 16-bit surface. Loading turns the file's bytes into glyph bitmaps plus a metrics table and then
 * sets the hue modes; measuring reads the metrics, drawing the bitmaps. The text calls look the
 * slot up and read the shading option once, then pass each character to DrawAsciiGlyphShaded,
 * whose returned width moves the pen. Font pointers stay good only until the next load or free.
 */
#include "graphics/AsciiFonts.h"

#include "core/FileManager.h"
#include "core/Options.h"
#include "core/Report.h"
#include "graphics/AsciiFontsLocal.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "platform/Platform.h"
#include "graphics/ScreenRect.h"

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

std::array<std::unique_ptr<AsciiFont>, kAsciiFontCount> g_fonts;

// Slots past the end of this list keep the default mode 0, which recolours every pixel.
constexpr int32_t kHueModes[] = {1, 1, 1, 1, 0, 0, 0, 1, 0};
constexpr size_t kCutTextLimit = 255;
constexpr size_t kCutWideLimit = 256;

// Must run after the slots are filled, because a newly loaded font starts with mode 0.
void SetHueModes()
{
    for (size_t i = 0; i < std::size(kHueModes); ++i)
        if (g_fonts[i])
            g_fonts[i]->hueMode = kHueModes[i];
}

void ShowMissingFont() { platform::GetBackend().ShowMessageBox("Missing Font!", "Error", platform::MessageBoxIcon::Error); }

// Darkens each 5-bit channel by o but never below 1, so a drawn pixel cannot turn into 0, the
// transparent value. Channels 20, 10, 3 with o = 5 give 15, 5, 1. Greyness is judged after
// darkening, so a dark coloured pixel whose channels all reach 1 counts as grey.
inline uint16_t ShadePixel(uint16_t v, int32_t o, int32_t& red, bool& grey)
{
    int32_t r = std::max(((v >> 10) & 31) - o, 1);
    int32_t g = std::max(((v >> 5) & 31) - o, 1);
    int32_t b = std::max((v & 31) - o, 1);
    red = r;
    grey = r == g && g == b;
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

// One row of a shaded glyph: row k of the drawn rows is darkened by (k + 1) / 2 per channel.
void DrawShadedRow(uint16_t* d, const uint16_t* s, int32_t count, int32_t k, int32_t hue, int32_t hueMode)
{
    int32_t o = (k + 1) / 2;
    for (int32_t i = 0; i < count; ++i) {
        if (s[i] == 0)
            continue;
        int32_t red;
        bool grey;
        uint16_t shaded = ShadePixel(s[i], o, red, grey);
        // The darkened red channel picks the shade within the hue, which carries the fade over
        // into the recoloured glyph.
        if (hue > 0 && (hueMode == 0 || grey))
            shaded = HueColor(hue - 1, red);
        d[i] = shaded;
    }
}

// Measures the text, drops characters from the end until three dots fit before clip.right, then
// draws what is left. With x = 0, clip.right = 50, seven glyphs 10 wide and a dot 4 wide, the
// total of 70 shrinks to 30, since 40 + 12 still passes 50; three characters and the dots end at
// 42.
template <typename Char>
int32_t DrawCutText(int32_t x, int32_t y, int32_t font, int32_t hue, const Char* text, size_t limit,
                    uint16_t* destination, int32_t pitch, const ScreenRect& clip)
{
    const AsciiFont* f = GetAsciiFont(font);
    if (f == nullptr) {
        ShowMissingFont();
        return 0;
    }
    // The glyphs are read from the text where they stand: a list of them made for every text
    // drawn was an allocation per line of every list window's refresh.
    const auto glyph = [text](size_t i) {
        // Made unsigned first, since a plain char above 127 may be negative and would widen to a
        // huge value.
        const uint32_t unit = static_cast<std::make_unsigned_t<Char>>(text[i]);
        return unit <= 255 ? static_cast<int32_t>(unit) : 0; // 0: no glyph
    };
    // Units past the limit are ignored, and they alone bring no dots: those appear only when the
    // counted part is too wide.
    size_t count = 0;
    while (text != nullptr && count < limit && text[count] != 0)
        ++count;
    int32_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += AsciiCharWidth(*f, glyph(i));
    bool cut = false;
    // Added in 64 bits so that a large x cannot overflow.
    if (static_cast<int64_t>(x) + total > clip.right) {
        int32_t dots = 3 * AsciiCharWidth(*f, '.');
        while (count > 0 && static_cast<int64_t>(x) + total + dots > clip.right) {
            total -= AsciiCharWidth(*f, glyph(count - 1));
            --count;
            cut = true;
        }
    }
    bool shaded = GetOption(BoolOpt::ShadedFonts);
    int32_t pen = x;
    // A character without a glyph adds 0 and the loop goes on, unlike DrawAsciiRun, which stops
    // there.
    for (size_t i = 0; i < count; ++i)
        pen += DrawAsciiGlyphShaded(f, pen, y, hue, glyph(i), destination, pitch, clip, shaded);
    if (cut)
        for (int32_t i = 0; i < 3; ++i)
            pen += DrawAsciiGlyphShaded(f, pen, y, hue, '.', destination, pitch, clip, shaded);
    return 1;
}

} // namespace

int32_t AsciiCharWidth(const AsciiFont& font, int32_t character)
{
    if (character < 0 || character > 255)
        return 0;
    return font.metrics[character].width;
}

// Each slot starts with one byte: 0 means an empty slot and nothing more, any other value is
// followed by 224 glyphs. A glyph is width, height and descent, one byte each, then its pixels in
// two bytes each, so an 8 by 10 glyph takes 3 + 160 bytes.
int32_t LoadAsciiFontsFromBytes(const uint8_t* bytes, size_t size)
{
    FreeAsciiFonts();
    size_t pos = 0;
    int32_t loaded = 0;
    bool truncated = false;
    for (int32_t slot = 0; slot < kAsciiFontCount && !truncated && bytes != nullptr && pos < size; ++slot) {
        if (bytes[pos++] == 0)
            continue;
        auto font = std::make_unique<AsciiFont>();
        for (int32_t k = 0; k < kAsciiGlyphCount; ++k) {
            // Both length checks come before the bytes are read. The break leaves only the glyph
            // loop: the partial font is still stored and counted, and truncated then ends the slot
            // loop.
            if (pos + 3 > size) {
                truncated = true;
                break;
            }
            uint8_t width = bytes[pos], height = bytes[pos + 1], descent = bytes[pos + 2];
            pos += 3;
            size_t pixelBytes = size_t{width} * height * 2;
            if (pos + pixelBytes > size) {
                truncated = true;
                break;
            }
            PixelBlock glyph(width, height);
            // Low byte first: the bytes 34 12 (hex) make 0x1234.
            for (size_t i = 0; i < glyph.pixels.size(); ++i)
                glyph.pixels[i] = static_cast<uint16_t>(bytes[pos + 2 * i] | bytes[pos + 2 * i + 1] << 8);
            pos += pixelBytes;
            font->glyphs[k] = std::move(glyph);
            font->descent[k] = descent;
            // Glyph 0 is character 32, hence the shift. Height 12 with descent 3 gives ascent 9; a
            // descent larger than the height gives 0 instead of wrapping.
            font->metrics[k + 32] = {width, static_cast<uint8_t>(std::max(0, height - descent)), descent, 0};
        }
        g_fonts[static_cast<size_t>(slot)] = std::move(font);
        ++loaded;
    }
    SetHueModes();
    return loaded;
}

void InitAsciiFonts()
{
    FreeAsciiFonts();
    FILE* file = FileOpen("fonts.mul", "rb");
    // The lines below use file unchecked and so rely on ReportFatal not returning.
    if (file == nullptr)
        ReportFatal("Cannot open '%s'.\n", "fonts.mul");
    // A negative size becomes 0 here; cast directly it would ask for an enormous buffer.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(GetOpenFileSize(file), 0)));
    size_t got = bytes.empty() ? 0 : FileRead(bytes.data(), 1, bytes.size(), file);
    FileClose(file);
    // A short file yields the fonts it holds; the others stay empty and draw nothing.
    (void)LoadAsciiFontsFromBytes(bytes.data(), got);
}

void FreeAsciiFonts()
{
    for (auto& font : g_fonts)
        font.reset();
}

const AsciiFont* GetAsciiFont(int32_t font)
{
    if (font < 0 || font >= kAsciiFontCount)
        return nullptr;
    return g_fonts[static_cast<size_t>(font)].get();
}

bool IsAsciiFontLoaded(int32_t font) { return GetAsciiFont(font) != nullptr; }

bool HasAsciiGlyph(int32_t font, int32_t character) { return GetAsciiGlyphWidth(font, character) != 0; }

int32_t GetAsciiGlyphWidth(int32_t font, int32_t character)
{
    const AsciiFont* f = GetAsciiFont(font);
    return f != nullptr ? AsciiCharWidth(*f, character) : 0;
}

// Finds the glyph's place, refuses it when it does not fit sideways, clips its rows and draws
// them. Plain 5-5-5 drawing goes out in one call for all rows; shading, which changes by row, and
// 5-6-5 output take the row loop.
int32_t DrawAsciiGlyphShaded(const AsciiFont* font, int32_t x, int32_t y, int32_t hue, int32_t character,
                             uint16_t* destination, int32_t pitch, const ScreenRect& clip, bool shaded)
{
    if (font == nullptr || character < 32 || character > 255)
        return 0;
    const PixelBlock& glyph = font->glyphs[character - 32];
    int32_t w = glyph.width, h = glyph.height;
    if (w == 0)
        return 0;
    // Puts the lowest row at y + descent: y = 100, height 12 and descent 3 give top 92 and a last
    // row of 103.
    int32_t top = y + font->descent[character - 32] - h + 1;
    // Never cut sideways; the destination's own width bounds the clip as well.
    if (x < clip.left || x + w - 1 >= clip.right || x < 0 || x + w > pitch)
        return 0;
    // A null destination turns the call into a test of fit that returns the width the pen would
    // move.
    if (destination == nullptr)
        return w;
    // The -top term keeps rows above the surface out even when clip.top is negative. The surface
    // height is not known here, so clip.bottom, which is exclusive, must not pass it. With top 92,
    // height 12 and a clip of 95 to 100, rows 3 to 7 are drawn.
    int32_t first = std::max({0, clip.top - top, -top});
    int32_t last = std::min(h - 1, clip.bottom - top - 1);
    bool convert = IsUse565();
    if (!shaded && !convert && first <= last) {
        // The glyph's rows in one call: a row is a few pixels, and looking the hue up and
        // choosing the loop again for each cost more than drawing it.
        uint16_t* d = destination + static_cast<size_t>(top + first) * pitch + x;
        const uint16_t* s = glyph.pixels.data() + static_cast<size_t>(first) * w;
        const int32_t rows = last - first + 1;
        if (hue == 0)
            SpanRectCopyOpaque(d, pitch, s, w, w, rows);
        else if (font->hueMode == 1)
            SpanRectHueGreyOnly(d, pitch, s, w, w, rows, hue - 1);
        else {
            // Stored as well as passed, so the shared value ends up the same as after the row
            // loop.
            CurrentHue = hue - 1;
            SpanRectHueOpaque(d, pitch, s, w, w, rows, CurrentHue);
        }
        return w;
    }
    for (int32_t row = first; row <= last; ++row) {
        uint16_t* d = destination + static_cast<size_t>(top + row) * pitch + x;
        const uint16_t* s = glyph.pixels.data() + static_cast<size_t>(row) * w;
        // The fade counts from the first visible row, so a glyph cut at the top starts undarkened
        // at the cut.
        if (shaded)
            DrawShadedRow(d, s, w, row - first, hue, font->hueMode);
        else if (hue == 0)
            SpanCopyOpaque(d, s, w);
        else if (font->hueMode == 1)
            SpanHueGreyOnly(d, s, w, hue - 1);
        else {
            // SpanHueOpaque takes no hue argument, so the shared value has to be set before the
            // call.
            CurrentHue = hue - 1;
            SpanHueOpaque(d, s, w);
        }
        // Colours are worked out in 5-5-5 and converted last. Only positions the glyph covers are
        // touched; the background between them would otherwise be converted again.
        if (convert)
            for (int32_t i = 0; i < w; ++i)
                if (s[i] != 0)
                    d[i] = Convert555To565(d[i]);
    }
    return w;
}

int32_t DrawAsciiGlyph(const AsciiFont* font, int32_t x, int32_t y, int32_t hue, int32_t character,
                       uint16_t* destination, int32_t pitch, const ScreenRect& clip)
{
    return DrawAsciiGlyphShaded(font, x, y, hue, character, destination, pitch, clip, GetOption(BoolOpt::ShadedFonts));
}

// A control code, a missing glyph or one that does not fit ends the run, and the result covers
// only what was placed. Glyphs 10 wide from x = 5 with clip.right = 30 stand at 5 and 15; the
// third would end at 34, so 20 is returned.
int32_t DrawAsciiRun(const AsciiFont* font, int32_t x, int32_t y, int32_t hue, std::string_view text,
                     uint16_t* destination, int32_t pitch, const ScreenRect& clip, bool shaded)
{
    int32_t pen = x;
    for (char c : text) {
        int32_t advance = DrawAsciiGlyphShaded(font, pen, y, hue, static_cast<uint8_t>(c), destination, pitch, clip,
                                               shaded);
        if (advance == 0)
            break;
        pen += advance;
    }
    return pen - x;
}

int32_t DrawAsciiText(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, uint16_t* destination,
                      int32_t pitch, const ScreenRect& clip)
{
    const AsciiFont* f = GetAsciiFont(font);
    if (f == nullptr) {
        ShowMissingFont();
        return 0;
    }
    // A null text draws nothing yet still counts as success; only an empty slot returns 0.
    if (text != nullptr)
        DrawAsciiRun(f, x, y, hue, text, destination, pitch, clip, GetOption(BoolOpt::ShadedFonts));
    return 1;
}

int32_t DrawAsciiTextEllipsis(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text,
                              uint16_t* destination, int32_t pitch, const ScreenRect& clip)
{
    return DrawCutText(x, y, font, hue, text, kCutTextLimit, destination, pitch, clip);
}

int32_t DrawAsciiTextWide(int32_t x, int32_t y, int32_t font, int32_t hue, const char16_t* text,
                          uint16_t* destination, int32_t pitch, const ScreenRect& clip)
{
    // Units above 255 take no room and draw nothing, so the characters around them close up.
    return DrawCutText(x, y, font, hue, text, kCutWideLimit, destination, pitch, clip);
}
