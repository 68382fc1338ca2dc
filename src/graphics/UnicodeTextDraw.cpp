// Drawing of UTF-16 text in the current Unicode font and style.
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFontsLocal.h"
#include "graphics/ScreenRect.h"

#include <algorithm>

namespace {

constexpr int32_t kUnderlineRow = 14;
// The colour under which "^" and a letter choose no new colour: colour 30 of hue 53.
constexpr int32_t kEscapeGuardHue = 53;
constexpr int32_t kEscapeGuardIntensity = 30;

struct Target {
    uint16_t* pixels;
    int32_t pitch;
    ScreenRect clip; // kept inside [0, pitch) and below row 0
    ScreenRect* inked = nullptr; // grown over every pixel written, when asked for
};

Target MakeTarget(uint16_t* destination, int32_t pitch, const ScreenRect& clip)
{
    return {destination, pitch,
            ScreenRect{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, pitch), clip.bottom}};
}

// Grows the inked rectangle, when asked for, over the pixel (x, y).
inline void Ink(const Target& t, int32_t x, int32_t y)
{
    if (t.inked != nullptr) {
        ScreenRect& r = *t.inked;
        if (r.right <= r.left || r.bottom <= r.top) {
            r = ScreenRect{x, y, x + 1, y + 1};
        } else {
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x + 1);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
}

inline void Plot(const Target& t, int32_t x, int32_t y, uint16_t colour)
{
    t.pixels[static_cast<size_t>(y) * t.pitch + x] = colour;
    Ink(t, x, y);
}

// Row y + 14 from x0 to x1 - 1, inside the clip.
void Underline(const Target& t, int32_t x0, int32_t x1, int32_t y, uint16_t colour)
{
    int32_t row = y + kUnderlineRow;
    if (t.pixels == nullptr || row < t.clip.top || row >= t.clip.bottom)
        return;
    for (int32_t x = std::max(x0, t.clip.left); x < std::min(x1, t.clip.right); ++x)
        Plot(t, x, row, colour);
}

// The ink of one glyph with its origin at (penX, y). Italic slants rows right, the top row the
// most; bold doubles each ink pixel to the right; anti-alias halves the first drawn pixel of a row.
void DrawGlyph(const Target& t, const UnicodeGlyph& g, int32_t penX, int32_t y, uint16_t colour, const TextMetrics& m,
               bool antiAlias)
{
    if (t.pixels == nullptr)
        return;
    // A glyph whose columns or rows all lie beside the clip sets nothing: a field's long text
    // runs far past the few glyphs it shows, and each was tested pixel by pixel.
    const int64_t leftmost = int64_t{penX} + g.xOffset;
    const int64_t rightmost = leftmost + g.width + (m.italic ? g.height / 2 : 0) + (m.bold ? 1 : 0);
    const int64_t top = int64_t{y} + g.yOffset;
    if (rightmost <= t.clip.left || leftmost >= t.clip.right || top + g.height <= t.clip.top || top >= t.clip.bottom)
        return;
    const int32_t stride = (g.width + 7) / 8;
    const uint16_t halved = static_cast<uint16_t>((colour >> 1) & kMaskHalfShifted);
    for (int32_t k = 0; k < g.height; ++k) {
        int32_t row = y + g.yOffset + k;
        if (row < t.clip.top || row >= t.clip.bottom)
            continue;
        const uint8_t* bits = g.bits + static_cast<size_t>(k) * stride;
        int32_t shift = m.italic ? (g.height - k - 1) / 2 : 0;
        bool first = antiAlias;
        uint16_t* line = t.pixels + static_cast<size_t>(row) * t.pitch;
        // The row's ink runs left to right: its extent is its first and last pixel, grown into
        // the inked rectangle once per row rather than at every pixel.
        bool inked = false;
        int32_t inkLeft = 0, inkRight = 0;
        for (int32_t i = 0; i < g.width; ++i) {
            if ((bits[i >> 3] & (0x80 >> (i & 7))) == 0)
                continue;
            int32_t column = penX + g.xOffset + i + shift;
            if (column < t.clip.left || column >= t.clip.right)
                continue;
            uint16_t c = first ? halved : colour;
            first = false;
            line[column] = c;
            if (!inked) {
                inked = true;
                inkLeft = column;
            }
            inkRight = column + 1;
            if (m.bold && column + 1 < t.clip.right) {
                line[column + 1] = c;
                inkRight = column + 2;
            }
        }
        if (inked && t.inked != nullptr) {
            Ink(t, inkLeft, row);
            Ink(t, inkRight - 1, row);
        }
    }
}

uint16_t EscapeColour(char16_t letter, uint16_t current, uint16_t start)
{
    bool use565 = IsUse565();
    switch (letter) {
    case u'F': return use565 ? 0x633B : 0x319B;
    case u'L': return use565 ? 0xFFE0 : 0x7FE0;
    case u'M': return use565 ? 0xF800 : 0x7C00;
    case u'R': return use565 ? 0x94B2 : 0x4A52;
    case u'n': return start;
    default: return current;
    }
}

struct Highlight {
    uint16_t colour;
    int32_t first;
    int32_t last;
};

// One line: escapes only when the flag is set and no range is highlighted.
void DrawLine(const Target& t, std::u16string_view text, int32_t x, int32_t y, uint16_t colour,
              const Highlight* highlight)
{
    const TextMetrics m = CurrentTextMetrics();
    const bool escapes = UnicodeColorEscapes && highlight == nullptr;
    const uint16_t guard = HueColor(kEscapeGuardHue, kEscapeGuardIntensity);
    const uint16_t start = colour;
    uint16_t current = colour;
    int32_t pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        uint16_t c = current;
        if (highlight != nullptr && static_cast<int64_t>(i) >= highlight->first &&
            static_cast<int64_t>(i) <= highlight->last)
            c = highlight->colour;
        if (ch == u' ') {
            if (m.underline)
                Underline(t, pen, pen + m.spaceWidth, y, c);
            pen += m.spaceWidth;
            continue;
        }
        if (ch == u'^' && escapes) {
            // A "^" at the very end has no letter: it is dropped or drawn, never read past.
            bool hasNext = i + 1 < text.size();
            if (hasNext && current != guard) {
                if (text[i + 1] == u'n') {
                    current = start;
                    ++i;
                    continue;
                }
                current = EscapeColour(text[i + 1], current, start);
            }
            if (current != start) {
                if (hasNext)
                    ++i;
                continue;
            }
            c = current;
        }
        UnicodeGlyph g = FindUnicodeGlyph(ch);
        if (g.bits == nullptr)
            continue;
        DrawGlyph(t, g, pen, y, c, m, m.antiAlias);
        int32_t advance = g.xOffset + g.width + m.extra;
        if (m.underline)
            Underline(t, pen, pen + advance, y, c);
        pen += advance;
    }
}

} // namespace

void DrawUnicodeText(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                     uint16_t colour, const ScreenRect& clip)
{
    DrawLine(MakeTarget(destination, pitch, clip), TextView(text), x, y, colour, nullptr);
}

void DrawUnicodeTextHighlighted(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                                uint16_t colour, const ScreenRect& clip, uint16_t highlight, int32_t first,
                                int32_t last)
{
    Highlight h{highlight, first, last};
    DrawLine(MakeTarget(destination, pitch, clip), TextView(text), x, y, colour, &h);
}

void DrawUnicodeTextEllipsis(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                             uint16_t colour, const ScreenRect& clip)
{
    Target t = MakeTarget(destination, pitch, clip);
    std::u16string_view view = TextView(text);
    if (GetUnicodeTextWidth(text) <= clip.right - x) {
        DrawLine(t, view, x, y, colour, nullptr);
        return;
    }
    TextMetrics m = CurrentTextMetrics();
    // Cut text is set without the anti-alias tightening or halving.
    m.extra = 1 + (m.bold ? 1 : 0) + (m.italic ? 1 : 0);
    const UnicodeGlyph dot = FindUnicodeGlyph(u'.');
    const int32_t dotAdvance = dot.bits != nullptr ? dot.xOffset + dot.width + m.extra : m.extra;
    const int32_t dotsWidth = 3 * GetUnicodeCharWidth(u'.');
    int32_t pen = x, dots = 0;
    for (char16_t ch : view) {
        if (dots >= 3)
            break;
        UnicodeGlyph g = FindUnicodeGlyph(ch);
        int32_t xOffset = g.xOffset, width = ch == u' ' ? m.spaceWidth : g.width;
        int32_t advance;
        if (dots == 0 && pen + xOffset + width + dotsWidth <= clip.right) {
            if (g.bits != nullptr)
                DrawGlyph(t, g, pen, y, colour, m, false);
            advance = xOffset + width + m.extra;
        } else {
            if (dot.bits != nullptr)
                DrawGlyph(t, dot, pen, y, colour, m, false);
            advance = dotAdvance;
            ++dots;
        }
        if (m.underline)
            Underline(t, pen, pen + advance, y, colour);
        pen += advance;
    }
}

void DrawUnicodeTextWrapped(uint16_t* destination, int32_t width, int32_t pitch, const char16_t* text, int32_t x,
                            int32_t y, uint16_t colour, const ScreenRect& clip, bool centre, ScreenRect* inked)
{
    Target t = MakeTarget(destination, pitch, clip);
    t.inked = inked;
    TextMetrics m = CurrentTextMetrics();
    int32_t lineY = y;
    ForEachUnicodeLine(TextView(text), width, [&](const UnicodeLine& line) {
        int32_t lineX = centre ? x + (width - DrawnWidth(m, line.text)) / 2 : x;
        DrawLine(t, line.text, lineX, lineY, colour, nullptr);
        lineY += kUnicodeLineHeight;
    });
}

void DrawUnicodeTextWrappedHighlighted(uint16_t* destination, int32_t width, int32_t pitch, const char16_t* text,
                                       int32_t x, int32_t y, uint16_t colour, const ScreenRect& clip,
                                       uint16_t highlight, int32_t first, int32_t last)
{
    Target t = MakeTarget(destination, pitch, clip);
    int32_t lineY = y;
    ForEachUnicodeLine(TextView(text), width, [&](const UnicodeLine& line) {
        Highlight h{highlight, first - line.start, last - line.start};
        DrawLine(t, line.text, x, lineY, colour, &h);
        lineY += kUnicodeLineHeight;
    });
}
