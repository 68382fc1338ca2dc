// Laying out, drawing, measuring and hit-testing a document.
//
// The layout is kept: it depends only on the text width, the document's flags, the space width
// and the spacing, so it is made once for a width and reused by every frame's drawing, the link
// rectangles, CharIndexAt and CaretPosition (which therefore break lines exactly as drawn, and
// use the drawing's width). Drawing then only walks the placed characters.
#include "html/Html.h"

#include "core/RangeChecks.h"
#include "core/Utf16.h"
#include "graphics/ColorTables.h"
#include "graphics/ScreenRect.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

enum Kind : uint8_t { kNothing, kBlank, kGlyph, kBreak };
// How the layout placed a character.
enum Mode : uint8_t {
    kDraw,         // a glyph or blank at its cell
    kDot,          // one of the three dots of a truncated line
    kSkipped,      // hidden: the rest of a truncated line, an empty glyph, a break in one line
    kWrapBlank,    // the blank at which a line wrapped: no room, not drawn
    kLineBreak,    // a line break that ends its line
};

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// Whether runs of one repeated character are looked up, measured and placed at once; cleared by
// tests to lay out one character at a time and compare.
bool g_runsAtOnce = true;

// The end of the run of values[i] repeated in [i, end): compared a block at a time, growing, and
// the block holding the first other value halved. A typed or pasted text is mostly long runs of
// one character, and each was compared, looked up and placed one character after the other.
template <typename T>
int32_t SameRunEnd(const T* values, int32_t i, int32_t end)
{
    int32_t known = i + 1; // values[i, known) are one value
    // Most values of a text differ from the next one: told by one comparison.
    if (known >= end || values[known] != values[i])
        return known;
    for (int32_t block = 8; known < end; block *= 2) {
        int32_t n = Min(block, end - known);
        if (std::memcmp(values + known, values + known - 1, static_cast<size_t>(n) * sizeof(T)) == 0) {
            known += n;
            continue;
        }
        // Another value lies in [known, known + n).
        while (n > 1) {
            const int32_t half = n / 2;
            if (std::memcmp(values + known, values + known - 1, static_cast<size_t>(half) * sizeof(T)) == 0) {
                known += half;
                n -= half;
            } else {
                n = half;
            }
        }
        return known;
    }
    return end;
}

// The end of the run of one repeated character from text[i] that is taken at once (i + 1 when
// tests ask for one character at a time).
int32_t SameCharsEnd(const char16_t* text, int32_t i, int32_t end)
{
    return g_runsAtOnce ? SameRunEnd(text, i, end) : i + 1;
}

// The fills below copy their values in blocks and work out sixteen at once, lane by lane and
// without sign (the same bits, and no check of each addition): a loop over the values cost
// traced comparisons per value in the fuzz builds, its own and its pointer checks'.
using Lanes = uint32_t __attribute__((vector_size(64)));
constexpr size_t kLanes = 16;
constexpr Lanes kLaneIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// count copies of value from to on, in blocks that double.
template <typename T>
void FillRepeated(T* to, size_t count, T value)
{
    if (count == 0)
        return;
    to[0] = value;
    for (size_t done = 1; done < count; done *= 2)
        std::memcpy(to + done, to, std::min(done, count - done) * sizeof(T));
}

// The advance and kind of count characters alike; one character, the most frequent, directly.
void SetRepeated(int32_t* advances, uint8_t* kinds, size_t count, int32_t advance, uint8_t kind)
{
    if (count == 1) {
        *advances = advance;
        *kinds = kind;
        return;
    }
    FillRepeated(advances, count, advance);
    std::memset(kinds, kind, count);
}

// value, value + step, value + 2 step, ... into count values from to on.
void FillSteps(int32_t* to, size_t count, int32_t value, int32_t step)
{
    const auto unsignedStep = static_cast<uint32_t>(step);
    Lanes block = static_cast<uint32_t>(value) + kLaneIndex * unsignedStep;
    const uint32_t blockStep = static_cast<uint32_t>(kLanes) * unsignedStep;
    for (size_t done = 0; done < count; done += kLanes) {
        std::memcpy(to + done, &block, std::min(kLanes, count - done) * sizeof(int32_t));
        block += blockStep;
    }
}

// Adds delta to count values from at on.
void AddToAll(int32_t* at, size_t count, int32_t delta)
{
    Lanes block{};
    for (size_t done = 0; done < count; done += kLanes) {
        const size_t n = std::min(kLanes, count - done);
        std::memcpy(&block, at + done, n * sizeof(int32_t));
        block += static_cast<uint32_t>(delta);
        std::memcpy(at + done, &block, n * sizeof(int32_t));
    }
}

// Moves count values within an array, the ranges overlapping or not. The sanitized builds' memmove
// is a plain loop, a unit at a time: there the values go through a kept buffer and two block
// copies, as an edit in a long text moves the tail of seven arrays at every key.
template <typename T>
void MoveValues(T* to, const T* from, size_t count)
{
    if (count == 0 || to == from)
        return;
#if defined(VELMORA_ADDRESS_CHECKS)
    static std::vector<T> kept;
    if (kept.size() < count)
        kept.resize(count);
    std::memcpy(kept.data(), from, count * sizeof(T));
    std::memcpy(to, kept.data(), count * sizeof(T));
#else
    std::memmove(to, from, count * sizeof(T));
#endif
}

// The widths a shrinking view weighs a run by: in its own style, and without BIG when it has it.
struct RunWidths {
    int32_t styled = 0, unbig = 0;
};

// Flattened characters of the laid-out runs with their kinds and advances in each run's style.
struct Flat {
    std::vector<char16_t> ch;
    std::vector<int32_t> run;
    std::vector<int32_t> advance;
    std::vector<uint8_t> kind;
    std::vector<int32_t> runStart; // per laid-out run, and one past the last
    std::vector<int32_t> style;    // effective style per laid-out run
    std::vector<int32_t> dotAdvance;
    int32_t flags = 0;
    int32_t count = 0;
    RunWidths firstWidths; // the first run's, in a shrinking view: kept up to date by its edits

    bool Wraps() const { return (flags & (kHtmlSingleLine | kHtmlNoWrap | kHtmlTruncate)) == 0; }

    int32_t WordWidth(int32_t i) const
    {
        int32_t w = 0;
        for (int32_t j = i; j < count; ++j) {
            if (kind[j] == kBlank || kind[j] == kBreak)
                break;
            // A character repeated within its run, where no line may break between two of it,
            // adds its advance once per copy.
            const int32_t same = SameCharsEnd(ch.data(), j, runStart[static_cast<size_t>(run[j]) + 1]);
            if (same > j + 1 && !CanBreakLineBetween(ch[j], ch[j])) {
                w += advance[j] * (same - 1 - j);
                j = same - 1;
            }
            w += advance[j];
            char16_t next = j + 1 < count ? ch[j + 1] : 0;
            if (CanBreakLineBetween(ch[j], next))
                break;
        }
        return w;
    }
    int32_t NextCharsWidth(int32_t i) const
    {
        int32_t w = 0;
        for (int32_t j = i; j < count && j < i + 3 && kind[j] != kBreak; ++j)
            w += advance[j];
        return w;
    }
    int32_t LineStartX(const HtmlDocument& doc, int32_t i, int32_t available) const
    {
        if (i >= count)
            return count > 0 ? doc.runs[static_cast<size_t>(run[static_cast<size_t>(count - 1)])].indent : 0;
        int32_t indent = doc.runs[static_cast<size_t>(run[i])].indent;
        int32_t w = 0;
        int32_t current = -1;
        bool centred = false;
        for (int32_t j = i; j < count; ++j) {
            if (run[j] != current) {
                current = run[j];
                int32_t s = style[static_cast<size_t>(current)];
                if ((s & (kStyleRight | kStyleCenter)) == 0)
                    return indent;
                centred = (s & kStyleCenter) != 0;
            }
            // One line holds the whole text: its breaks are skipped, so they end no line here
            // either (a centred single line that opens with a block is centred by its text).
            if (kind[j] == kBreak) {
                if ((flags & kHtmlSingleLine) != 0)
                    continue;
                break;
            }
            if (Wraps() && j > i) {
                if (kind[j] == kBlank && indent + w + advance[j] + WordWidth(j + 1) >= available)
                    break;
                if (kind[j] == kGlyph && CanBreakLineBetween(ch[j - 1], ch[j]) && indent + w + WordWidth(j) >= available)
                    break;
            }
            w += advance[j];
        }
        int32_t offset = available - indent - w - 1;
        if (centred)
            offset /= 2;
        return indent + Max(offset, 0);
    }
};

// Each of the first 256 characters measured once: a long run is mostly a few letters, and a
// shrinking view measured every one of them in the font at every layout.
int32_t RunWidth(std::u16string_view text)
{
    std::array<int32_t, 256> widths;
    std::array<bool, 256> known{};
    int32_t w = 0;
    for (int32_t i = 0, count = static_cast<int32_t>(text.size()); i < count;) {
        const char16_t c = text[static_cast<size_t>(i)];
        const int32_t same = SameCharsEnd(text.data(), i, count);
        const int32_t copies = same - i;
        i = same;
        if (c == u'\n')
            continue;
        if (c >= widths.size()) {
            w += GetUnicodeCharWidth(c) * copies;
            continue;
        }
        if (!known[c]) {
            widths[c] = GetUnicodeCharWidth(c);
            known[c] = true;
        }
        w += widths[c] * copies;
    }
    return w;
}

// What a character is to the line breaker in the current style, and how far it advances: a glyph
// with no bits but a width is a blank.
std::pair<uint8_t, int32_t> ClassifyChar(char16_t c)
{
    if (c == u'\n')
        return {kBreak, 0};
    int32_t xo = 0, yo = 0, w = 0, h = 0;
    const uint8_t* bits = GetUnicodeGlyph(c, &xo, &yo, &w, &h);
    if (bits != nullptr)
        return {kGlyph, GetUnicodeCharWidth(c)};
    return w > 0 ? std::pair<uint8_t, int32_t>{kBlank, GetSpaceWidth()} : std::pair<uint8_t, int32_t>{kNothing, 0};
}

// ClassifyChar for the characters of one run, in its one style: each of the first 256 looked up
// in the font once rather than at every occurrence, which was most of laying out a long text.
// NextRun forgets only what was looked up, so a text of many short runs pays per character.
class RunClasses {
public:
    void NextRun()
    {
        for (size_t k = 0; k < m_lookedCount; ++k)
            m_known[m_looked[k]] = false;
        m_lookedCount = 0;
    }
    std::pair<uint8_t, int32_t> Of(char16_t c)
    {
        if (c >= kCached)
            return ClassifyChar(c);
        if (!m_known[c]) {
            m_classes[c] = ClassifyChar(c);
            m_known[c] = true;
            m_looked[m_lookedCount++] = static_cast<uint8_t>(c);
        }
        return m_classes[c];
    }

private:
    static constexpr size_t kCached = 256;
    std::array<std::pair<uint8_t, int32_t>, kCached> m_classes{};
    std::array<bool, kCached> m_known{};
    // Each cached character is listed once a run, so the list never holds more than kCached;
    // held in place, a layout of many short runs no longer grows a list for each.
    std::array<uint8_t, kCached> m_looked{};
    size_t m_lookedCount = 0;
};

RunWidths MeasureRun(int32_t style, std::u16string_view text)
{
    RunWidths w;
    SetTextStyle(style);
    w.styled = RunWidth(text);
    RestoreTextStyle();
    if ((style & kStyleBig) != 0) {
        SetTextStyle(style & ~kStyleBig);
        w.unbig = RunWidth(text);
        RestoreTextStyle();
    }
    return w;
}

// A shrinking view draws a run that does not fit in a smaller font.
int32_t StyleForWidths(int32_t style, const RunWidths& w, int32_t available)
{
    if (w.styled < available)
        return style;
    if ((style & kStyleBig) != 0) {
        style &= ~kStyleBig;
        if (w.unbig < available)
            return style;
    }
    return style | kStyleSmall;
}

// Into f, whose arrays keep their memory.
void FlattenInto(Flat& f, const HtmlDocument& doc, int32_t available, bool mask)
{
    for (auto* v : {&f.run, &f.advance, &f.runStart, &f.style, &f.dotAdvance})
        v->clear();
    f.ch.clear();
    f.kind.clear();
    f.count = 0;
    f.firstWidths = {};
    RunClasses classes;
    f.flags = doc.flags;
    size_t runCount = (doc.flags & kHtmlFirstRunOnly) != 0 ? Min(1, static_cast<int32_t>(doc.runs.size()))
                                                            : doc.runs.size();
    for (size_t k = 0; k < runCount; ++k) {
        const HtmlRun& run = doc.runs[k];
        int32_t s = run.style;
        if ((doc.flags & kHtmlShrink) != 0) {
            const RunWidths widths = MeasureRun(run.style, run.text);
            s = StyleForWidths(run.style, widths, available);
            if (k == 0)
                f.firstWidths = widths;
        }
        f.style.push_back(s);
        f.runStart.push_back(f.count);
        SetTextStyle(s);
        f.dotAdvance.push_back(GetUnicodeCharWidth(u'.'));
        classes.NextRun();
        // The run's characters copied whole, and each run of one repeated character looked up
        // once.
        const auto base = static_cast<size_t>(f.count);
        const size_t length = run.text.size();
        for (auto* v : {&f.run, &f.advance})
            v->resize(base + length);
        f.ch.resize(base + length);
        f.kind.resize(base + length);
        char16_t* const chars = f.ch.data() + base;
        if (length > 0)
            std::memcpy(chars, run.text.data(), length * sizeof(char16_t));
        if (mask)
            for (size_t i = 0; i < length; ++i)
                if (chars[i] != u'\n')
                    chars[i] = u'*';
        FillRepeated(f.run.data() + base, length, static_cast<int32_t>(k));
        for (int32_t i = 0, end = static_cast<int32_t>(length); i < end;) {
            const auto [kind, advance] = classes.Of(chars[i]);
            const int32_t same = SameCharsEnd(chars, i, end);
            SetRepeated(f.advance.data() + base + i, f.kind.data() + base + i, static_cast<size_t>(same - i),
                        advance, kind);
            i = same;
        }
        f.count += static_cast<int32_t>(length);
        RestoreTextStyle();
    }
    f.runStart.push_back(f.count);
}

// The arrays a measure flattens into, handed back when it ends for the next: a list's window
// measures every row's text at each refresh, and each measure made and freed seven arrays, grown
// character by character. A measure inside another (none today) gets arrays of its own.
class MeasureFlat {
public:
    MeasureFlat() : m_flat(std::exchange(Spare(), nullptr))
    {
        if (!m_flat)
            m_flat = std::make_unique<Flat>();
    }
    ~MeasureFlat()
    {
        if (!Spare())
            Spare() = std::move(m_flat);
    }
    MeasureFlat(const MeasureFlat&) = delete;
    MeasureFlat& operator=(const MeasureFlat&) = delete;
    Flat& operator*() { return *m_flat; }

private:
    static std::unique_ptr<Flat>& Spare()
    {
        static std::unique_ptr<Flat> spare;
        return spare;
    }
    std::unique_ptr<Flat> m_flat;
};

uint16_t ToScreen(int32_t colour, bool is565)
{
    auto c = static_cast<uint16_t>(colour & 0x7FFF);
    return is565 ? Convert555To565(c) : c;
}

// The buffer and the clip every write keeps inside.
struct Canvas {
    uint16_t* pixels;
    int32_t pitch;
    ScreenRect clip;
    uint16_t invertMask;
    // When set, grown to cover every pixel written (cut at the clip).
    ScreenRect* inked = nullptr;

    void Mark(int64_t left, int64_t top, int64_t right, int64_t bottom) const
    {
        if (inked == nullptr)
            return;
        // Cut at the clip, the edges fit 32 bits again.
        GrowToCover(*inked, ScreenRect{static_cast<int32_t>(std::max<int64_t>(left, clip.left)),
                                       static_cast<int32_t>(std::max<int64_t>(top, clip.top)),
                                       static_cast<int32_t>(std::min<int64_t>(right, clip.right)),
                                       static_cast<int32_t>(std::min<int64_t>(bottom, clip.bottom))});
    }
    void Set(int32_t x, int32_t y, uint16_t colour) const
    {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)] = colour;
            Mark(x, y, int64_t{x} + 1, int64_t{y} + 1);
        }
    }
    void Invert(int32_t x, int32_t y, int32_t w, int32_t h) const
    {
        int32_t x0 = Max(x, clip.left), x1 = Min(x + w, clip.right);
        int32_t y0 = Max(y, clip.top), y1 = Min(y + h, clip.bottom);
        InvertPixelRect(pixels, pitch, x0, y0, x1, y1, invertMask, invertMask);
        Mark(x0, y0, x1, y1);
    }
};

// How far left of its pen a glyph can ink: its offset is a signed byte, and a styled glyph's
// frame adds a column.
constexpr int64_t kGlyphReachLeft = 128 + 1;

struct GlyphStyle {
    uint16_t colour;
    uint16_t half;
    bool bold, italic, tight, shadow, outline;
};

// The kernels below touch only what their caller checked once: the glyph's bits, each row of
// pixels written and the mask. Checked per pixel, a page of text cost a quarter of every redraw.

// The plain glyph's rows, its bits straight to the pixels; first is its top-left pixel.
VELMORA_RANGE_CHECKED_KERNEL void DrawGlyphRows(uint16_t* first, int32_t pitch, const uint8_t* bits, int32_t stride,
                                                int32_t w, int32_t h, uint16_t colour)
{
    for (int32_t r = 0; r < h; ++r) {
        uint16_t* row = first + static_cast<ptrdiff_t>(r) * pitch;
        const uint8_t* rowBits = bits + static_cast<ptrdiff_t>(r) * stride;
        // A byte of bits at a time, an empty one skipped whole.
        for (int32_t b = 0; b < stride; ++b) {
            const uint32_t eight = rowBits[b];
            if (eight == 0)
                continue;
            for (int32_t k = 0, c = b * 8; k < 8 && c < w; ++k, ++c)
                if ((eight & (0x80u >> k)) != 0)
                    row[c] = colour;
        }
    }
}

// The glyph's ink gathered into the cleared mw x mh mask (cell (c + 1, r + 1) for pixel (c, r),
// shifted for italic): 1 ink, 2 a tight row's softened first pixel, 3 the frame.
VELMORA_RANGE_CHECKED_KERNEL void DrawGlyphMask(uint8_t* mask, int32_t mw, int32_t mh, const uint8_t* bits,
                                                int32_t w, int32_t h, const GlyphStyle& s)
{
    // Plain indexing rather than helper lambdas: a lambda does not share the kernel's marks, so
    // it would be neither inlined nor left unchecked.
    int32_t stride = (w + 7) / 8;
    for (int32_t r = 0; r < h; ++r) {
        int32_t shift = s.italic ? (h - 1 - r) / 2 : 0;
        uint8_t* cells = mask + static_cast<size_t>(r + 1) * mw;
        const uint8_t* rowBits = bits + static_cast<size_t>(r) * stride;
        bool first = true;
        // A byte of bits at a time, an empty one skipped whole.
        for (int32_t b = 0; b < stride; ++b) {
            const uint32_t eight = rowBits[b];
            if (eight == 0)
                continue;
            for (int32_t k = 0, c = b * 8; k < 8 && c < w; ++k, ++c) {
                if ((eight & (0x80u >> k)) == 0)
                    continue;
                int32_t mx = c + shift + 1;
                uint8_t ink = (s.tight && first) ? 2 : 1;
                first = false;
                if (cells[mx] != 1)
                    cells[mx] = ink;
                if (s.bold)
                    cells[mx + 1] = 1;
            }
        }
    }
    if (!s.shadow && !s.outline)
        return;
    for (int32_t cy = 1; cy < mh - 1; ++cy)
        for (int32_t cx = 1; cx < mw - 1; ++cx) {
            uint8_t* m = mask + static_cast<size_t>(cy) * mw + cx;
            // Eight empty cells at once: most of a glyph's box is.
            if (uint64_t eight = 0; cx + 8 <= mw - 1) {
                std::memcpy(&eight, m, sizeof eight);
                if (eight == 0) {
                    cx += 7;
                    continue;
                }
            }
            if (*m == 0 || *m == 3)
                continue;
            if (m[1] == 0)
                m[1] = 3;
            if (m[mw] == 0)
                m[mw] = 3;
            if (s.outline) {
                if (m[-1] == 0)
                    m[-1] = 3;
                if (m[-mw] == 0)
                    m[-mw] = 3;
            }
        }
}

// count cells of a mask row to the pixels from row on.
VELMORA_RANGE_CHECKED_KERNEL void DrawGlyphMaskRow(uint16_t* row, const uint8_t* cells, int64_t count,
                                                   const GlyphStyle& s)
{
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t m = cells[i];
        if (m != 0)
            row[i] = m == 1 ? s.colour : m == 2 ? s.half : uint16_t{1};
    }
}

// One glyph at (x, y): bold widens each pixel to its right, italic shifts a row right by half
// the rows below it, tight spacing softens each row's first pixel, shadow and outline frame the
// ink in colour 1. The ink is gathered into a small mask first, so the frame goes only where
// the glyph itself leaves room.
void DrawGlyph(const Canvas& canvas, int32_t x, int32_t y, const uint8_t* bits, int32_t w, int32_t h,
               const GlyphStyle& s)
{
    if (bits == nullptr || w <= 0 || h <= 0)
        return;
    // The box the mask below covers: the glyph, its italic shift, its bold column and its frame.
    canvas.Mark(int64_t{x} - 1, int64_t{y} - 1, int64_t{x} + w + 2 + (s.italic ? (h - 1) / 2 : 0), int64_t{y} + h + 1);
    const int32_t stride = (w + 7) / 8;
    CheckRange(bits, static_cast<size_t>(stride) * static_cast<size_t>(h), false);
    if (!s.bold && !s.italic && !s.tight && !s.shadow && !s.outline && x >= canvas.clip.left &&
        y >= canvas.clip.top && x + w <= canvas.clip.right && y + h <= canvas.clip.bottom) {
        // The plain glyph wholly inside the clip, the common case: its bits straight to the rows.
        uint16_t* first = canvas.pixels + static_cast<size_t>(y) * static_cast<size_t>(canvas.pitch) + x;
        for (int32_t r = 0; r < h; ++r)
            CheckPixels(first + static_cast<ptrdiff_t>(r) * canvas.pitch, w, true);
        DrawGlyphRows(first, canvas.pitch, bits, stride, w, h, s.colour);
        return;
    }
    int32_t shiftMax = s.italic ? (h - 1) / 2 : 0;
    int32_t mw = w + 1 + shiftMax + 2; // one column each side for the frame
    int32_t mh = h + 2;
    // The mask's cell (cx, cy) is pixel (x + cx - 1, y + cy - 1): one wholly outside the clip
    // draws nothing, so it is not built.
    if (int64_t{x} - 1 >= canvas.clip.right || int64_t{x} - 1 + mw <= canvas.clip.left ||
        int64_t{y} - 1 >= canvas.clip.bottom || int64_t{y} - 1 + mh <= canvas.clip.top)
        return;
    uint8_t local[64 * 64];
    std::vector<uint8_t> heap;
    uint8_t* mask = local;
    if (static_cast<size_t>(mw) * static_cast<size_t>(mh) > sizeof local) {
        heap.assign(static_cast<size_t>(mw) * static_cast<size_t>(mh), 0);
        mask = heap.data();
    } else {
        std::fill(local, local + static_cast<size_t>(mw) * static_cast<size_t>(mh), uint8_t{0});
    }
    CheckRange(mask, static_cast<size_t>(mw) * static_cast<size_t>(mh), true);
    DrawGlyphMask(mask, mw, mh, bits, w, h, s);
    // The mask's part inside the clip, row by row (cell (cx, cy) is pixel (x + cx - 1, y + cy - 1)).
    const int64_t left = int64_t{x} - 1, top = int64_t{y} - 1;
    const int64_t cx0 = std::max<int64_t>(0, canvas.clip.left - left);
    const int64_t cx1 = std::min<int64_t>(mw, canvas.clip.right - left);
    const int64_t cy0 = std::max<int64_t>(0, canvas.clip.top - top);
    const int64_t cy1 = std::min<int64_t>(mh, canvas.clip.bottom - top);
    for (int64_t cy = cy0; cy < cy1 && cx0 < cx1; ++cy) {
        uint16_t* row = canvas.pixels + static_cast<size_t>(top + cy) * static_cast<size_t>(canvas.pitch) + left + cx0;
        CheckPixels(row, cx1 - cx0, true);
        DrawGlyphMaskRow(row, mask + static_cast<size_t>(cy) * static_cast<size_t>(mw) + cx0, cx1 - cx0, s);
    }
}

struct VisitedRing {
    std::vector<std::u16string> targets;
    size_t next = 0;
};
VisitedRing& Visited()
{
    static VisitedRing ring;
    return ring;
}
void RememberVisited(const std::u16string& target)
{
    VisitedRing& ring = Visited();
    if (ring.targets.size() < static_cast<size_t>(kHtmlVisitedRing)) {
        ring.targets.push_back(target);
        return;
    }
    ring.targets[ring.next] = target;
    ring.next = (ring.next + 1) % ring.targets.size();
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

int32_t NumberAfter(std::u16string_view text)
{
    int32_t value = 0;
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000; ++i)
        value = value * 10 + (text[i] - u'0');
    return negative ? -value : value;
}

HtmlHelpLinks& DefaultHelpLinks()
{
    static HtmlHelpLinks links;
    return links;
}
HtmlHelpLinks* g_helpLinks = nullptr;
HtmlHelpLinks& HelpLinks() { return g_helpLinks != nullptr ? *g_helpLinks : DefaultHelpLinks(); }

ScreenRect ClampClip(const ScreenRect* clip, int32_t width, int32_t height)
{
    ScreenRect r = clip != nullptr ? *clip : ScreenRect{0, 0, width, height};
    r.left = Max(r.left, 0);
    r.top = Max(r.top, 0);
    r.right = Min(r.right, width);
    r.bottom = Min(r.bottom, height);
    return r;
}

// Where the placing put each character, written straight into the layout's arrays.
struct Placed {
    int32_t* x;
    int32_t* line;
    uint8_t* mode;
    // Records character u; the line it was on before.
    [[gnu::always_inline]] int32_t Put(size_t u, int32_t px, int32_t pline, uint8_t m) const
    {
        const int32_t old = line[u];
        x[u] = px;
        line[u] = pline;
        mode[u] = m;
        return old;
    }
    // Records characters [from, to) in mode m one advance apart from px on pline; the line the
    // last was on before.
    int32_t PutRun(size_t from, size_t to, int32_t px, int32_t advance, int32_t pline, uint8_t m) const
    {
        const int32_t old = line[to - 1];
        FillSteps(x + from, to - from, px, advance);
        FillRepeated(line + from, to - from, pline);
        std::memset(mode + from, m, to - from);
        return old;
    }
};

} // namespace

struct HtmlDocument::Layout {
    int32_t width = 0;
    int32_t spaceWidth = 0;
    bool tight = false;
    Flat flat;
    std::vector<int32_t> x, line;
    std::vector<uint8_t> mode;
    std::vector<int32_t> runStartLine, runEndX, runEndLine;
    struct Segment {
        int32_t link, x0, x1, line;
    };
    std::vector<Segment> segments;
    int32_t lines = 1;
    int32_t dirtyFrom = -1; // the first run changed from this position (its old flat data kept)
    // While dirtyFrom is set: the first run's last keptTail units are known to be the ones laid
    // out, as the edits in place tell it (0 when not known).
    int32_t keptTail = 0;
    // Some advance is negative (a font's glyph offsets may make one): x may fall back along a
    // line. Otherwise x never decreases within a line.
    bool backwards = false;

    void NoteBackwards()
    {
        auto negative = [](int32_t a) { return a < 0; };
        backwards = std::any_of(flat.advance.begin(), flat.advance.end(), negative) ||
                    std::any_of(flat.dotAdvance.begin(), flat.dotAdvance.end(), negative);
    }
};

// Only a left-aligned first run outside links keeps the lines before an edit: aligned lines and
// a link's rectangles depend on more than the characters before them (the later runs, and their
// links, are placed again after every edit). Truncation looks ahead only within its line; a
// shrinking view keeps them while the edited run keeps its font.
namespace {
bool EditKeepsLayout(const HtmlDocument& doc)
{
    return doc.runs[0].link < 0 && (doc.runs[0].style & (kStyleRight | kStyleCenter)) == 0;
}
} // namespace

void HtmlHelpLinks::OpenTopic(int32_t topic, bool force) { GetHtmlLinkServices().OpenHelpTopic(topic, force); }
void HtmlHelpLinks::ContextLink(std::u16string_view target) { GetHtmlLinkServices().PassContextHelpLink(target); }
void SetHtmlHelpLinks(HtmlHelpLinks* sink) { g_helpLinks = sink; }

bool IsVisitedHtmlTarget(std::u16string_view target)
{
    for (const std::u16string& t : Visited().targets)
        if (EqualNoCase(t, target))
            return true;
    return false;
}
void ClearVisitedHtmlTargets() { Visited() = VisitedRing{}; }
void SetHtmlRunsAtOnceForTesting(bool atOnce) { g_runsAtOnce = atOnce; }

namespace {
// The room of the longest first-run text a document let go, kept for the next text edited past
// its own room: a text typed or pasted into grew by doubling to tens of kilobytes, each step a
// fresh block, in every view typed into (never destroyed: documents may go at exit).
std::u16string& SpareText()
{
    static auto* spare = new std::u16string;
    return *spare;
}
} // namespace

HtmlDocument::~HtmlDocument()
{
    if (!runs.empty() && runs[0].text.capacity() > SpareText().capacity())
        SpareText().swap(runs[0].text);
}

namespace {
// The arrays of the last layout a document let go, kept for the next one to fill: views come and
// go with their windows, and a long text's arrays, grown to hundreds of kilobytes, were mapped,
// faulted in and unmapped again each time (never destroyed: documents may go at exit).
HtmlDocument::Layout*& SpareLayout()
{
    static HtmlDocument::Layout* spare = nullptr;
    return spare;
}
} // namespace

void HtmlDocument::LayoutDeleter::operator()(Layout* layout) const
{
    Layout*& spare = SpareLayout();
    if (spare != nullptr && spare->flat.ch.capacity() >= layout->flat.ch.capacity()) {
        delete layout;
        return;
    }
    delete spare;
    spare = layout;
}
void HtmlDocument::DropLayout() { m_layout.reset(); }

void HtmlDocument::SetFlags(int32_t newFlags)
{
    if (flags == newFlags)
        return;
    flags = newFlags;
    DropLayout();
}

void HtmlDocument::EditFirstRun(size_t position, size_t erase, std::u16string_view insert)
{
    if (runs.empty())
        runs.push_back(HtmlRun{});
    std::u16string& text = runs[0].text;
    position = std::min(position, text.size());
    erase = std::min(erase, text.size() - position);
    bool keep = m_layout && EditKeepsLayout(*this);
    if (keep) {
        auto from = static_cast<int32_t>(position);
        auto tail = static_cast<int32_t>(text.size() - position - erase);
        m_layout->keptTail = m_layout->dirtyFrom < 0 ? tail : std::min(m_layout->keptTail, tail);
        m_layout->dirtyFrom = m_layout->dirtyFrom < 0 ? from : std::min(m_layout->dirtyFrom, from);
    } else {
        m_layout.reset();
    }
    // Past its room the edited text is made in the spare's (read before anything changes: insert
    // may lie in the text, even inside a short text's own object).
    if (const size_t needed = text.size() - erase + insert.size(); needed > text.capacity()) {
        std::u16string& spare = SpareText();
        if (spare.capacity() >= needed) {
            spare.assign(text, 0, position);
            spare.append(insert);
            spare.append(text, position + erase);
            text.swap(spare);
            return;
        }
    }
    text.replace(position, erase, insert);
}

void HtmlDocument::SetFirstRunText(std::u16string text)
{
    if (runs.empty())
        runs.push_back(HtmlRun{});
    bool keep = m_layout && EditKeepsLayout(*this);
    if (keep) {
        const std::u16string& old = runs[0].text;
        size_t shorter = std::min(old.size(), text.size());
        size_t common = static_cast<size_t>(
            std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(shorter), text.begin()).first -
            old.begin());
        int32_t from = static_cast<int32_t>(common);
        m_layout->keptTail = 0;
        m_layout->dirtyFrom = m_layout->dirtyFrom < 0 ? from : std::min(m_layout->dirtyFrom, from);
    } else {
        m_layout.reset();
    }
    runs[0].text = std::move(text);
}

const HtmlDocument::Layout& HtmlDocument::LayoutFor(int32_t W)
{
    int32_t space = GetSpaceWidth();
    bool tight = GetUnicodeTightSpacing();
    if (m_layout && m_layout->width == W && m_layout->spaceWidth == space && m_layout->tight == tight) {
        if (m_layout->dirtyFrom < 0 || Relayout(*m_layout))
            return *m_layout;
    }
    // The layout laid out again (another width, an edit it could not follow) fills its own
    // arrays; a new one takes the spare's.
    std::unique_ptr<Layout, LayoutDeleter> lay(m_layout ? m_layout.release() : std::exchange(SpareLayout(), nullptr));
    if (!lay)
        lay.reset(new Layout);
    lay->width = W;
    lay->spaceWidth = space;
    lay->tight = tight;
    FlattenInto(lay->flat, *this, W, false);
    const Flat& f = lay->flat;
    lay->x.assign(static_cast<size_t>(f.count), 0);
    lay->line.assign(static_cast<size_t>(f.count), 0);
    lay->mode.assign(static_cast<size_t>(f.count), kSkipped);
    size_t runCount = f.style.size();
    lay->runStartLine.assign(runCount, 0);
    lay->runEndX.assign(runCount, 0);
    lay->runEndLine.assign(runCount, 0);
    lay->segments.clear();
    lay->lines = 1;
    lay->dirtyFrom = -1;
    lay->keptTail = 0;
    lay->NoteBackwards();
    PlaceFrom(*lay, W, 0, 0);
    m_layout = std::move(lay);
    return *m_layout;
}

// An edit of the first run keeps the placed characters before the line above the edited one
// (their lines cannot change: a line's breaks depend on itself and the next word only) and
// places the rest again, so typing at the end of a long text costs its last lines.
bool HtmlDocument::Relayout(Layout& lay)
{
    Flat& f = lay.flat;
    int32_t cp = lay.dirtyFrom;
    lay.dirtyFrom = -1;
    if (f.style.empty() || runs.empty() || cp < 0)
        return false;
    int32_t oldLength = f.runStart[1];
    int32_t newLength = static_cast<int32_t>(runs[0].text.size());
    cp = std::min({cp, oldLength, newLength});
    // The characters after the edit that did not change (typing in the middle of a text), with
    // their places: once a line starts among them where it started before, the rest of the
    // layout is the one before, its lines moved.
    // The tail the edits left alone is not compared again: typing at the start of a long text
    // compared all of it at every key.
    const std::u16string& text = runs[0].text;
    int32_t same = std::min(lay.keptTail, std::min(oldLength, newLength) - cp);
    lay.keptTail = 0;
    while (same < std::min(oldLength, newLength) - cp &&
           f.ch[static_cast<size_t>(oldLength - 1 - same)] == text[static_cast<size_t>(newLength - 1 - same)])
        ++same;
    // A shrinking run that now fits, or no longer fits, changes its font and every advance. Its
    // widths change by what the edit took out and put in, not measured again over the whole run.
    if ((flags & kHtmlShrink) != 0) {
        const auto removed = static_cast<size_t>(oldLength - same - cp);
        const RunWidths out = MeasureRun(runs[0].style, std::u16string_view(f.ch.data() + cp, removed));
        const RunWidths in = MeasureRun(runs[0].style, std::u16string_view(text).substr(
                                                          static_cast<size_t>(cp), static_cast<size_t>(newLength - same - cp)));
        f.firstWidths.styled += in.styled - out.styled;
        f.firstWidths.unbig += in.unbig - out.unbig;
        if (StyleForWidths(runs[0].style, f.firstWidths, lay.width) != f.style[0])
            return false;
    }
    // An edit on the first two lines places everything again, from the first character, but
    // still keeps the characters before the edit and the later runs as they were looked up:
    // typing into a long unbroken word (one line) looked every character up again per key.
    int32_t restartLine = 0, start = 0;
    if (cp > 0) {
        restartLine = std::max(lay.line[static_cast<size_t>(cp - 1)] - 1, 0);
        start = static_cast<int32_t>(
            std::lower_bound(lay.line.begin(), lay.line.begin() + cp, restartLine) - lay.line.begin());
    }
    // The flattened characters: the kept prefix, the edited middle, the kept tail and the later
    // runs moved.
    int32_t delta = newLength - oldLength;
    // In place: an edit near the end moves only the few characters after it, and those once
    // (an erase and then an insert moved a long tail twice per array at every key).
    const auto removed = static_cast<size_t>(oldLength - same - cp);
    const auto added = static_cast<size_t>(newLength - same - cp);
    auto splice = [&](auto& v, auto fill) {
        const size_t tailFrom = static_cast<size_t>(cp) + removed, tail = v.size() - tailFrom;
        if (added > removed)
            v.resize(v.size() + (added - removed));
        MoveValues(v.data() + cp + added, v.data() + tailFrom, tail);
        if (added < removed)
            v.resize(v.size() - (removed - added));
        FillRepeated(v.data() + cp, added, fill);
    };
    splice(f.ch, char16_t{0});
    splice(f.run, int32_t{0});
    splice(f.advance, int32_t{0});
    splice(f.kind, uint8_t{0});
    splice(lay.x, int32_t{0});
    splice(lay.line, int32_t{0});
    splice(lay.mode, uint8_t{kSkipped});
    // The new characters, looked up once each (their run, 0, is the splice's fill).
    SetTextStyle(f.style[0]);
    RunClasses classes;
    const char16_t* const typed = runs[0].text.data() + cp;
    if (added > 0)
        std::memcpy(f.ch.data() + cp, typed, added * sizeof(char16_t));
    int32_t* const typedAdvances = f.advance.data() + cp;
    uint8_t* const typedKinds = f.kind.data() + cp;
    // Each run of one repeated character looked up once.
    bool negative = false;
    for (int32_t k = 0, typedCount = static_cast<int32_t>(added); k < typedCount;) {
        const auto [kind, advance] = classes.Of(typed[k]);
        const int32_t same = SameCharsEnd(typed, k, typedCount);
        SetRepeated(typedAdvances + k, typedKinds + k, static_cast<size_t>(same - k), advance, kind);
        negative = negative || advance < 0;
        k = same;
    }
    RestoreTextStyle();
    for (size_t k = 1; k < f.runStart.size(); ++k)
        f.runStart[k] += delta;
    f.count += delta;
    lay.segments.clear();
    // Only the new characters can bring a negative advance; only the ones taken out can have
    // held the last one (the whole text was searched at every key).
    const bool wasBackwards = lay.backwards;
    if (wasBackwards)
        lay.NoteBackwards();
    else
        lay.backwards = negative;
    Pen pen{};
    const int32_t resume = wasBackwards || lay.backwards ? -1 : ResumePoint(lay, cp, pen);
    // The links' rectangles are kept only for what is placed again, so a document with links
    // places everything after the edit rather than taking up the earlier lines again.
    const int32_t keptFrom = links.empty() ? newLength - same : -1;
    if (resume > start)
        PlaceFrom(lay, lay.width, resume, pen.line, keptFrom, &pen);
    else
        PlaceFrom(lay, lay.width, start, restartLine, keptFrom);
    return true;
}

// Where placing can resume after an edit at cp: not at a line's start but as close before the
// edit as the line breaking allows, so typing at the end of a long line costs what it adds.
// - A wrapping line is broken only where a blank, a break or a break between two characters
//   allows it, and whether it is depends on the width of the word that follows. Only the last
//   such place before the edit reads a word that reaches into it (with a blank just before it,
//   which reads the same word); every earlier one reads words that end before it, and the
//   characters between it and the edit are placed one after the other. When those characters
//   already make a word as wide as the view, that place breaks (or not, on a line holding
//   nothing yet) whatever the edit did, and placing resumes at the edit itself.
// - A truncated line decides at each character from it and the two after it.
// Holds only while no advance is negative. -1 when the point is not found in a bounded walk or
// lies at the text's start; otherwise pen receives the state the earlier placing left before
// the returned character.
int32_t HtmlDocument::ResumePoint(const Layout& lay, int32_t cp, Pen& pen) const
{
    const Flat& f = lay.flat;
    constexpr int32_t kMostSteps = 4096;
    const bool truncating = (flags & kHtmlTruncate) != 0;
    int32_t resume = cp;
    if (truncating) {
        resume = cp - 2;
    } else if (f.Wraps()) {
        int32_t wordWidth = 0;
        for (int32_t j = cp - 1, steps = 0;; --j, ++steps) {
            if (j < 0 || steps >= kMostSteps)
                return -1;
            const size_t u = static_cast<size_t>(j);
            if (f.kind[u] == kBlank || f.kind[u] == kBreak || (j > 0 && CanBreakLineBetween(f.ch[u - 1], f.ch[u]))) {
                resume = j > 0 && f.kind[u - 1] == kBlank ? j - 1 : j;
                break;
            }
            wordWidth += f.advance[u];
            if (wordWidth >= lay.width)
                break;
        }
    }
    // The state the character before left. One placed without moving the pen (a glyph the font
    // lacks, a break on a single line) leaves it to the one before; a glyph or blank skipped
    // whole lies past a truncated line's three dots.
    for (int32_t steps = 0; resume > 0 && steps < kMostSteps; --resume, ++steps) {
        const size_t u = static_cast<size_t>(resume - 1);
        const int32_t lineStart = lay.line[u] + (u == 0 ? 0 : 1);
        switch (lay.mode[u]) {
        case kDraw: pen = Pen{lay.x[u] + f.advance[u], lay.line[u], true, false, 0}; return resume;
        case kWrapBlank: pen = Pen{f.LineStartX(*this, resume, lay.width), lay.line[u] + 1, false, false, 0}; return resume;
        case kLineBreak: pen = Pen{f.LineStartX(*this, resume, lay.width), lineStart, false, false, 0}; return resume;
        case kDot: {
            int32_t placed = 1;
            while (placed < 3 && u >= static_cast<size_t>(placed) && lay.mode[u - placed] == kDot)
                ++placed;
            pen = Pen{lay.x[u] + f.dotAdvance[static_cast<size_t>(f.run[u])], lay.line[u], false, true, 3 - placed};
            return resume;
        }
        default:
            if (truncating && (f.kind[u] == kGlyph || f.kind[u] == kBlank)) {
                pen = Pen{lay.x[u], lay.line[u], false, true, 0};
                return resume;
            }
            break;
        }
    }
    return -1;
}

void HtmlDocument::PlaceFrom(Layout& layout, int32_t W, int32_t start, int32_t startLine, int32_t keptFrom,
                             const Pen* pen)
{
    Layout* lay = &layout;
    // The line the character placed last was on before (valid from keptFrom on).
    int32_t lastOldLine = 0;
    const Flat& f = lay->flat;
    size_t runCount = f.style.size();
    int32_t x = pen != nullptr ? pen->x : f.LineStartX(*this, start, W);
    int32_t line = startLine;
    bool content = pen != nullptr && pen->content; // something is placed on the current line
    bool skipping = pen != nullptr && pen->skipping;
    int32_t dots = pen != nullptr ? pen->dots : 0;
    // Every character passes here: its arrays reached straight, not through the layout at each
    // step (none of them changes size while placing).
    const char16_t* const chars = f.ch.data();
    const uint8_t* const kinds = f.kind.data();
    const int32_t* const advances = f.advance.data();
    const Placed placed{lay->x.data(), lay->line.data(), lay->mode.data()};
    // The run holding start; the first run when placing starts at the text's start or resumes
    // after an edit, which lies in the edited first run, perhaps at its very end. Either way the
    // first run takes its end again: an emptied first run before other runs kept the end it had
    // before, and the caret of an emptied text was drawn where the text had ended.
    size_t firstRun = 0;
    if (pen == nullptr && start > 0 && start < f.count)
        firstRun = static_cast<size_t>(f.run[static_cast<size_t>(start)]);
    else if (pen == nullptr && start > 0)
        while (firstRun + 1 < runCount && f.runStart[firstRun + 1] <= start)
            ++firstRun;
    for (size_t k = firstRun; k < runCount; ++k) {
        const HtmlRun& run = runs[k];
        int32_t from = k == firstRun ? start : f.runStart[k];
        if (from == f.runStart[k])
            lay->runStartLine[k] = line;
        int32_t segStart = x;
        auto segment = [&]() {
            if (run.link >= 0 && x > segStart)
                lay->segments.push_back({run.link, segStart, x, line});
        };
        // A line that starts at character i where it started before starts what was placed
        // before: the lines from there on are the ones before, moved.
        auto rejoins = [&](int32_t i) {
            if (keptFrom < 0 || i <= keptFrom || i >= f.count || lay->line[static_cast<size_t>(i)] == lastOldLine)
                return false;
            const int32_t moved = line - lay->line[static_cast<size_t>(i)];
            if (moved != 0) {
                for (size_t u = static_cast<size_t>(i); u < static_cast<size_t>(f.count); ++u)
                    lay->line[u] += moved;
                for (size_t r = k + 1; r < runCount; ++r)
                    lay->runStartLine[r] += moved;
                for (size_t r = k; r < runCount; ++r)
                    lay->runEndLine[r] += moved;
            }
            lay->lines += moved;
            return true;
        };
        // Characters the edit left alone that were drawn on one line after a character drawn
        // there too, placed past the view's right edge now and before (or in a view that does
        // not wrap, where no place depends on the pen): every decision, each taken at the first
        // place it may be, is taken as before, so the line goes on as it went, moved. Typing at
        // the start of a word far wider than the view placed all of it again at every key.
        // Glyph i is not a place to break, so a line that held nothing before it places it the
        // same way. The pen ends past the last one moved (movedUpTo).
        int32_t movedUpTo = 0;
        auto movesAlong = [&](int32_t i, size_t u, int32_t penX, int32_t runBegin, int32_t runEnd) {
            if (lay->backwards || (flags & kHtmlTruncate) != 0 || placed.mode[u] != kDraw ||
                placed.line[u] != lastOldLine || (f.Wraps() && (penX < W || placed.x[u] < W)) ||
                (i != runBegin && CanBreakLineBetween(chars[u - 1], chars[u])))
                return false;
            // The characters drawn on that line from i on, moved together.
            const int32_t j = SameRunEnd(placed.line, i, SameRunEnd(placed.mode, i, runEnd));
            AddToAll(placed.x + i, static_cast<size_t>(j - i), penX - placed.x[u]);
            FillRepeated(placed.line + i, static_cast<size_t>(j - i), line);
            x = placed.x[j - 1] + advances[j - 1];
            movedUpTo = j;
            return true;
        };
        // A new line from character i on.
        auto newLine = [&](int32_t i) {
            segment();
            ++line;
            x = f.LineStartX(*this, i, W);
            segStart = x;
            content = false;
        };
        const int32_t runBegin = f.runStart[k], runEnd = f.runStart[k + 1];
        for (int32_t i = from; i < runEnd; ++i) {
            const size_t u = static_cast<size_t>(i);
            const uint8_t kind = kinds[u];
            const int32_t advance = advances[u];
            if (kind == kBreak) {
                skipping = false;
                dots = 0;
                if ((flags & kHtmlSingleLine) != 0) {
                    lastOldLine = placed.Put(u, x, line, kSkipped);
                    continue;
                }
                lastOldLine = placed.Put(u, x, line, kLineBreak);
                if (i == 0) {
                    // A text that starts with a break (a block at its very start) has no empty
                    // first line.
                    x = f.LineStartX(*this, i + 1, W);
                    segStart = x;
                    continue;
                }
                segment();
                ++line;
                if (rejoins(i + 1))
                    return;
                x = f.LineStartX(*this, i + 1, W);
                segStart = x;
                content = false;
                continue;
            }
            if (!skipping && (flags & kHtmlTruncate) != 0 && x + f.NextCharsWidth(i) >= W) {
                skipping = true;
                dots = 3;
            }
            if (skipping) {
                if (dots > 0) {
                    --dots;
                    lastOldLine = placed.Put(u, x, line, kDot);
                    x += f.dotAdvance[k];
                } else if (g_runsAtOnce) {
                    // Everything up to the line's break is skipped, at once.
                    const void* lineBreak = std::memchr(kinds + i, kBreak, static_cast<size_t>(runEnd - i));
                    const int32_t to = lineBreak != nullptr
                                           ? static_cast<int32_t>(static_cast<const uint8_t*>(lineBreak) - kinds)
                                           : runEnd;
                    lastOldLine = placed.PutRun(u, static_cast<size_t>(to), x, 0, line, kSkipped);
                    i = to - 1;
                } else {
                    lastOldLine = placed.Put(u, x, line, kSkipped);
                }
                continue;
            }
            if (kind == kBlank) {
                // Only a line that already holds something wraps, so a word wider than the view
                // never leaves empty lines behind it.
                if (f.Wraps() && content && x + advance + f.WordWidth(i + 1) >= W) {
                    lastOldLine = placed.Put(u, x, line, kWrapBlank);
                    newLine(i + 1);
                    if (rejoins(i + 1))
                        return;
                    continue;
                }
                lastOldLine = placed.Put(u, x, line, kDraw);
                x += advance;
                content = true;
                continue;
            }
            if (kind == kNothing) {
                lastOldLine = placed.Put(u, x, line, kSkipped);
                continue;
            }
            if (i > keptFrom && keptFrom >= 0 && content && movesAlong(i, u, x, runBegin, runEnd)) {
                i = movedUpTo - 1;
                continue;
            }
            if (f.Wraps() && content && i != runBegin && CanBreakLineBetween(chars[u - 1], chars[u]) &&
                x + f.WordWidth(i) >= W) {
                newLine(i);
                if (rejoins(i))
                    return;
            }
            lastOldLine = placed.Put(u, x, line, kDraw);
            x += advance;
            content = true;
            // The same glyph repeated after it, where no line may break between two of it: each
            // copy is drawn one advance further on, as placing them one by one would (copies the
            // edit left alone that would move along land there too).
            if ((flags & kHtmlTruncate) == 0 && i + 1 < runEnd && chars[u + 1] == chars[u]) {
                const int32_t same = SameCharsEnd(chars, i, runEnd);
                if (same > i + 1 && (!f.Wraps() || !CanBreakLineBetween(chars[u], chars[u]))) {
                    lastOldLine = placed.PutRun(u + 1, static_cast<size_t>(same), x, advance, line, kDraw);
                    x += advance * (same - 1 - i);
                    i = same - 1;
                }
            }
        }
        lay->runEndX[k] = x;
        lay->runEndLine[k] = line;
        segment();
    }
    lay->lines = line + 1;
}

int32_t HtmlDocument::RunColour(const HtmlRun& run) const
{
    if ((run.style & kStyleLink) != 0 && run.link >= 0 && static_cast<size_t>(run.link) < links.size()) {
        const HtmlLink& link = links[static_cast<size_t>(run.link)];
        return (link.visited || IsVisitedHtmlTarget(link.target)) ? visitedLinkColour : linkColour;
    }
    return run.colour >= 0 ? run.colour : textColour;
}

int32_t HtmlDocument::ContentHeight(int32_t bufferWidth, int32_t bufferHeight, const ScreenRect* clipIn)
{
    if (bufferWidth <= 0 || bufferHeight <= 0)
        return 0;
    const ScreenRect clip = ClampClip(clipIn, bufferWidth, bufferHeight);
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return 0;
    LoadUnicodeFontsOnce();
    if (!IsUnicodeFontPresent(0) && !IsUnicodeFontPresent(1) && !IsUnicodeFontPresent(2))
        return 0;
    const Layout& lay = LayoutFor((clip.right - rightMargin) - (clip.left + leftMargin));
    return topMargin + bottomMargin + kHtmlLineHeight * lay.lines;
}

int32_t HtmlDocument::Render(uint16_t* pixels, int32_t bufferWidth, int32_t bufferHeight, const ScreenRect* clipIn,
                             int32_t scroll, int32_t caret, int32_t selectionEnd, bool fill, ScreenRect* inked)
{
    if (pixels == nullptr || bufferWidth <= 0 || bufferHeight <= 0)
        return 0;
    ScreenRect clip = ClampClip(clipIn, bufferWidth, bufferHeight);
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return 0;
    scroll = Max(scroll, 0);
    for (HtmlLink& link : links) {
        link.rects.clear();
        link.anchorY = -1;
    }
    bool is565 = IsUse565();
    Canvas canvas{pixels, bufferWidth, clip, static_cast<uint16_t>(is565 ? 0xFFFF : 0x7FFF), inked};
    if (fill) {
        canvas.Mark(clip.left, clip.top, clip.right, clip.bottom);
        uint16_t bg = backgroundColour == 0 ? uint16_t{0} : ToScreen(backgroundColour, is565);
        for (int32_t y = clip.top; y < clip.bottom; ++y)
            FillPixels(pixels + static_cast<size_t>(y) * bufferWidth + clip.left,
                       static_cast<size_t>(clip.right - clip.left), bg);
    }
    LoadUnicodeFontsOnce();
    if (!IsUnicodeFontPresent(0) && !IsUnicodeFontPresent(1) && !IsUnicodeFontPresent(2))
        return 0;
    int32_t L = clip.left + leftMargin;
    int32_t R = clip.right - rightMargin;
    int32_t top = clip.top + topMargin - scroll;
    const Layout& lay = LayoutFor(R - L);
    const Flat& f = lay.flat;

    int32_t firstLine = (clip.top - top) / kHtmlLineHeight - 1;
    int32_t lastLine = (clip.bottom - top) / kHtmlLineHeight + 1;
    bool selecting = caret >= 0 && selectionEnd >= 0 && caret != selectionEnd;
    int32_t selLo = Min(caret, selectionEnd), selHi = Max(caret, selectionEnd);
    bool caretDrawn = false;
    auto mark = [&](int32_t pos, int32_t x, int32_t y, int32_t cellWidth) {
        if (selecting && pos >= selLo && pos < selHi)
            canvas.Invert(x, y, cellWidth, kHtmlLineHeight);
        else if (!selecting && caret == pos && !caretDrawn) {
            canvas.Invert(x, y, 1, kHtmlLineHeight);
            caretDrawn = true;
        }
    };

    for (size_t k = 0; k < f.style.size(); ++k) {
        const HtmlRun& run = runs[k];
        int32_t colour = RunColour(run);
        SetTextStyle(f.style[k]);
        GlyphStyle gs{ToScreen(colour, is565), ToScreen((colour >> 1) & 0x3DEF, is565), IsTextStyleBold(),
                      IsTextStyleItalic(), GetUnicodeTightSpacing(), (flags & (kHtmlShadow | kHtmlOutline)) != 0,
                      (flags & kHtmlOutline) != 0};
        bool underline = IsTextStyleUnderlined();
        if (run.link >= 0 && static_cast<size_t>(run.link) < links.size() &&
            links[static_cast<size_t>(run.link)].anchorY == -1)
            links[static_cast<size_t>(run.link)].anchorY = topMargin + kHtmlLineHeight * lay.runStartLine[k];
        int32_t first = f.runStart[k], last = f.runStart[k + 1];
        // Lines are in text order, so only the characters of the visible lines are visited: a
        // long document costs what its visible part costs.
        int32_t begin = first;
        if (first < last && lay.line[static_cast<size_t>(first)] < firstLine)
            begin = static_cast<int32_t>(std::lower_bound(lay.line.begin() + first, lay.line.begin() + last, firstLine) -
                                         lay.line.begin());
        for (int32_t i = begin; i < last; ++i) {
            size_t u = static_cast<size_t>(i);
            if (lay.line[u] > lastLine)
                break;
            int32_t y = top + kHtmlLineHeight * lay.line[u];
            int32_t x = L + lay.x[u];
            if (!lay.backwards && int64_t{x} - kGlyphReachLeft >= clip.right) {
                // The rest of the line lies past the view's right edge too and draws nothing: a
                // line that does not wrap walked thousands of characters at every redraw. Only
                // the caret's place among them counts, so no caret is drawn for it later.
                const int32_t next = static_cast<int32_t>(
                    std::upper_bound(lay.line.begin() + i, lay.line.begin() + last, lay.line[u]) - lay.line.begin());
                if (!selecting && !caretDrawn && caret >= i && caret < next) {
                    const uint8_t m = lay.mode[static_cast<size_t>(caret)];
                    caretDrawn = m == kLineBreak || m == kDraw || m == kDot;
                }
                i = next - 1;
                continue;
            }
            if (lay.mode[u] == kSkipped && (flags & (kHtmlTruncate | kHtmlSingleLine)) == kHtmlTruncate &&
                f.kind[u] != kNothing) {
                // Past a truncated line's dots every character up to its break is skipped and
                // draws nothing, caret and selection included: a long line walked all of them at
                // every redraw. The break itself still shows the caret.
                const int32_t next = static_cast<int32_t>(
                    std::upper_bound(lay.line.begin() + i, lay.line.begin() + last, lay.line[u]) - lay.line.begin());
                i = lay.mode[static_cast<size_t>(next - 1)] == kLineBreak ? next - 2 : next - 1;
                continue;
            }
            switch (lay.mode[u]) {
            case kLineBreak: mark(i, x, y, 8); break;
            case kDraw:
            case kDot: {
                char16_t c = lay.mode[u] == kDot ? u'.' : f.ch[u];
                int32_t advance = lay.mode[u] == kDot ? f.dotAdvance[k] : f.advance[u];
                // A character whose pen lies far enough right of the clip draws nothing: a word
                // wider than the view, or a line that does not wrap, looked up and built every
                // glyph past the view's edge at every redraw.
                if ((f.kind[u] == kGlyph || lay.mode[u] == kDot) && int64_t{x} - kGlyphReachLeft < clip.right) {
                    int32_t xo = 0, yo = 0, w = 0, h = 0;
                    const uint8_t* bits = GetUnicodeGlyph(c, &xo, &yo, &w, &h);
                    DrawGlyph(canvas, x + xo, y + yo, bits, w, h, gs);
                }
                if (underline)
                    for (int32_t ux = x; ux < x + advance; ++ux)
                        canvas.Set(ux, y + 14, gs.colour);
                mark(i, x, y, advance);
                break;
            }
            default: break;
            }
        }
        int32_t endY = top + kHtmlLineHeight * lay.runEndLine[k];
        bool lastRun = k + 1 == f.style.size();
        if (!selecting && caret == last && !caretDrawn && (lastRun || first != last))
            mark(last, L + lay.runEndX[k], endY, 1);
        RestoreTextStyle();
    }
    for (const Layout::Segment& s : lay.segments) {
        HtmlLink& link = links[static_cast<size_t>(s.link)];
        if (link.rects.size() >= static_cast<size_t>(kHtmlMaxLinkRects))
            continue;
        int32_t y = top + kHtmlLineHeight * s.line;
        int32_t right = Min(L + s.x1, clip.right);
        if (right > L + s.x0)
            link.rects.push_back({L + s.x0, y, right, y + kHtmlLineHeight});
    }
    return topMargin + bottomMargin + kHtmlLineHeight * lay.lines;
}

void HtmlDocument::Measure(int32_t width, int32_t* widest, int32_t* height, int32_t startX, int32_t firstPosition,
                           bool mask)
{
    int32_t R = width - rightMargin;
    int32_t available = R - leftMargin;
    MeasureFlat kept;
    Flat& f = *kept;
    FlattenInto(f, *this, available, mask);
    int32_t first = Max(firstPosition, 0);
    int32_t x = leftMargin + (startX != 0 ? startX : f.LineStartX(*this, first, available));
    int32_t y = 0;
    int32_t wide = 0;
    bool endedWithBreak = false;
    bool content = false;
    char16_t previous = u' ';
    for (int32_t i = first; i < f.count; ++i) {
        size_t u = static_cast<size_t>(i);
        char16_t c = f.ch[u];
        endedWithBreak = false;
        if (f.kind[u] == kBreak) {
            if ((flags & kHtmlSingleLine) != 0)
                continue;
            wide = Max(wide, x);
            if (i != first) {
                y += kHtmlLineHeight;
                endedWithBreak = true;
            }
            x = leftMargin + f.LineStartX(*this, i + 1, available);
            previous = u' ';
            content = false;
            continue;
        }
        if ((flags & kHtmlTruncate) != 0 && x + f.NextCharsWidth(i) >= R) {
            x += 3 * f.dotAdvance[static_cast<size_t>(f.run[u])];
            while (i + 1 < f.count && f.kind[static_cast<size_t>(i + 1)] != kBreak)
                ++i;
            continue;
        }
        if (f.Wraps() && content && CanBreakLineBetween(previous, c) && x + f.WordWidth(i) >= R) {
            wide = Max(wide, x);
            y += kHtmlLineHeight;
            x = leftMargin + f.LineStartX(*this, i, available);
            content = false;
        }
        x += f.advance[u];
        content = true;
        previous = c;
    }
    wide = Max(wide, x);
    if (widest != nullptr)
        *widest = wide;
    if (height != nullptr)
        *height = y + bottomMargin + (endedWithBreak ? 0 : kHtmlLineHeight);
}

int32_t HtmlDocument::LinkAt(int32_t x, int32_t y, std::u16string* target)
{
    if (target != nullptr)
        target->clear();
    for (HtmlLink& link : links) {
        bool hit = false;
        for (const HtmlLinkRect& r : link.rects)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                hit = true;
                break;
            }
        if (!hit)
            continue;
        if (link.target.empty())
            return -1;
        link.visited = true;
        std::u16string_view t = link.target;
        if (t[0] == u'#') {
            for (const HtmlLink& named : links)
                if (EqualNoCase(named.name, t.substr(1)))
                    return named.anchorY;
            return -1;
        }
        if (t[0] != u'?') {
            if (target != nullptr)
                *target = link.target;
            RememberVisited(link.target);
            return link.internal ? 1 : 0;
        }
        if (StartsWith(t, u"?ForceTopic"))
            HelpLinks().OpenTopic(NumberAfter(t.substr(11)), true);
        else if (StartsWith(t, u"?Topic"))
            HelpLinks().OpenTopic(NumberAfter(t.substr(6)), false);
        else
            HelpLinks().ContextLink(t);
        return -1;
    }
    return -1;
}

int32_t HtmlDocument::CharIndexAt(int32_t x, int32_t y, const ScreenRect* clipIn, int32_t scroll)
{
    if ((flags & kHtmlReadOnly) != 0 || runs.empty() || clipIn == nullptr)
        return -1;
    const ScreenRect& clip = *clipIn;
    int32_t docY = y + Max(scroll, 0) - clip.top - topMargin;
    if (docY < 0)
        return -1;
    int32_t L = clip.left + leftMargin;
    const Layout& lay = LayoutFor(clip.right - rightMargin - L);
    const Flat& f = lay.flat;
    int32_t length = static_cast<int32_t>(runs[0].text.size());
    int32_t wanted = docY / kHtmlLineHeight;
    if (f.style.empty() || wanted > lay.runEndLine[0])
        return length;
    int32_t relX = x - L;
    int32_t firstOnLine = -1, lastOnLine = -1;
    // Lines are in text order: the wanted one's characters are found by halving, not by walking
    // the text from its start at every press and every line up or down.
    const int32_t end = Min(length, f.count);
    const auto from = std::lower_bound(lay.line.begin(), lay.line.begin() + end, wanted);
    for (int32_t i = static_cast<int32_t>(from - lay.line.begin()); i < end; ++i) {
        size_t u = static_cast<size_t>(i);
        if (lay.line[u] != wanted)
            break;
        if (firstOnLine < 0) {
            firstOnLine = i;
            if (relX < lay.x[u])
                return i;
        }
        lastOnLine = i;
        if (lay.mode[u] == kDraw || lay.mode[u] == kDot) {
            int32_t advance = lay.mode[u] == kDot ? f.dotAdvance[0] : f.advance[u];
            if (relX < lay.x[u] + advance)
                return i;
        }
    }
    if (lastOnLine < 0)
        return wanted == lay.runEndLine[0] ? length : 0;
    uint8_t m = lay.mode[static_cast<size_t>(lastOnLine)];
    return (m == kLineBreak || m == kWrapBlank) ? lastOnLine : lastOnLine + 1;
}

bool HtmlDocument::CaretPosition(int32_t position, int32_t* x, int32_t* y, const ScreenRect* clipIn, int32_t scroll)
{
    if ((flags & kHtmlReadOnly) != 0 || runs.empty() || clipIn == nullptr || position < 0)
        return false;
    const ScreenRect& clip = *clipIn;
    int32_t L = clip.left + leftMargin;
    const Layout& lay = LayoutFor(clip.right - rightMargin - L);
    if (lay.flat.style.empty())
        return false;
    int32_t length = static_cast<int32_t>(runs[0].text.size());
    int32_t px = lay.runEndX[0], line = lay.runEndLine[0];
    if (position < length && position < lay.flat.count) {
        px = lay.x[static_cast<size_t>(position)];
        line = lay.line[static_cast<size_t>(position)];
    }
    if (x != nullptr)
        *x = L + px;
    if (y != nullptr)
        *y = clip.top + topMargin - Max(scroll, 0) + kHtmlLineHeight * line;
    return true;
}

int32_t DrawHtmlDocument(std::u16string_view text, int32_t flags, int32_t textColour, uint16_t* pixels,
                         int32_t bufferWidth, int32_t bufferHeight, const ScreenRect* clip)
{
    HtmlDocument document(text, flags, textColour);
    return document.Render(pixels, bufferWidth, bufferHeight, clip, 0, -1, -1, (flags & kHtmlNoFrame) != 0);
}
