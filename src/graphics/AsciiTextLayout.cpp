// Measuring and word wrapping of 8-bit text in an ASCII font, and wrapped drawing.
#include "core/Options.h"
#include "graphics/AsciiFontsLocal.h"
#include "graphics/ScreenRect.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kWrapTextLimit = 255;

struct WrappedLine {
    std::string text;
    int32_t start = 0;    // index in the original text of the line's first own character
    int32_t consumed = 0; // original characters the line takes, a dropped space included
};

struct Extent {
    int32_t width = 0;
    int32_t height = 0;
    int32_t baseline = -1;
};

Extent MeasureLine(const AsciiFont& font, std::string_view text)
{
    Extent e;
    // Control codes measure as zero in every field, which the running maxima (never below 0)
    // and the sum pass over.
    int32_t ascent = 0, descent = 0;
#if defined(__SSE2__)
    // A glyph's metrics are four bytes: one byte-wise maximum per character keeps the tallest
    // ascent and the deepest descent at once (the widths' maximum beside them goes unused). Every
    // text over a head is measured as it is said, a crowd's worth of them each second.
    static_assert(sizeof(AsciiGlyphMetrics) == sizeof(int32_t));
    const auto* metrics = reinterpret_cast<const uint8_t*>(font.metrics);
    __m128i peak = _mm_setzero_si128();
    for (const unsigned char ch : text) {
        const uint8_t* m = metrics + size_t{ch} * sizeof(AsciiGlyphMetrics);
        int32_t bytes = 0;
        std::memcpy(&bytes, m, sizeof bytes);
        peak = _mm_max_epu8(peak, _mm_cvtsi32_si128(bytes));
        e.width += m[offsetof(AsciiGlyphMetrics, width)];
    }
    uint8_t peaks[sizeof(AsciiGlyphMetrics)];
    const int32_t packed = _mm_cvtsi128_si32(peak);
    std::memcpy(peaks, &packed, sizeof peaks);
    ascent = peaks[offsetof(AsciiGlyphMetrics, ascent)];
    descent = peaks[offsetof(AsciiGlyphMetrics, descent)];
#else
    for (char ch : text) {
        const AsciiGlyphMetrics& m = font.metrics[static_cast<uint8_t>(ch)];
        e.width += m.width;
        ascent = std::max<int32_t>(ascent, m.ascent);
        descent = std::max<int32_t>(descent, m.descent);
    }
#endif
    e.height = ascent + descent;
    e.baseline = ascent - 1;
    return e;
}

// The last character of the first line of rest, or -1 when rest is the last line (it fits, or
// its first character alone is too wide). Spaces at positions up to protect (an indent) are no
// break points, so a line always takes a character of the text itself.
int32_t FindLineEnd(const AsciiFont& font, std::string_view rest, int32_t width, int32_t protect)
{
    int32_t sum = 0, breakPoint = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(rest.size()); ++i) {
        if (rest[i] == ' ' && i > 1 && i > protect)
            breakPoint = i - 1;
        sum += AsciiCharWidth(font, static_cast<uint8_t>(rest[i]));
        if (sum > width) {
            if (i == 0)
                return -1;
            return breakPoint >= 0 ? breakPoint : i - 1;
        }
    }
    return -1;
}

std::vector<WrappedLine> Wrap(const AsciiFont& font, const char* text, int32_t width, int32_t indent)
{
    std::vector<WrappedLine> lines;
    std::string rest(text, strnlen(text, kWrapTextLimit));
    int32_t prefix = 0, origin = 0;
    for (;;) {
        int32_t end = FindLineEnd(font, rest, width, prefix);
        if (end < 0) {
            lines.push_back({rest, origin, static_cast<int32_t>(rest.size()) - prefix});
            return lines;
        }
        // An indent wider than the line still lets one character of the text through.
        size_t take = std::min(static_cast<size_t>(std::max(end + 1, prefix + 1)), rest.size());
        size_t removed = take;
        if (removed < rest.size() && rest[removed] == ' ')
            ++removed;
        int32_t consumed = static_cast<int32_t>(removed) - prefix;
        lines.push_back({rest.substr(0, take), origin, consumed});
        origin += consumed;
        rest.erase(0, removed);
        // Nothing of the text left: an indent alone would make lines forever.
        if (rest.empty()) {
            lines.push_back({std::string(), origin, 0});
            return lines;
        }
        prefix = std::max(indent, 0);
        if (prefix > 0)
            rest.insert(0, static_cast<size_t>(prefix), ' ');
    }
}

} // namespace

int32_t GetAsciiTextExtent(int32_t font, const char* text, int32_t* width, int32_t* height, int32_t* baseline)
{
    return GetAsciiTextExtent(font, text != nullptr ? std::string_view(text) : std::string_view(), width, height,
                              baseline);
}

int32_t GetAsciiTextExtent(int32_t font, std::string_view text, int32_t* width, int32_t* height, int32_t* baseline)
{
    const AsciiFont* f = GetAsciiFont(font);
    if (f == nullptr)
        return 0;
    Extent e = MeasureLine(*f, text);
    if (width != nullptr)
        *width = e.width;
    if (height != nullptr)
        *height = e.height;
    if (baseline != nullptr)
        *baseline = e.baseline;
    return 1;
}

int32_t DrawAsciiTextWrapped(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, int32_t width,
                             uint16_t* destination, int32_t pitch, const ScreenRect& clip, int32_t indent,
                             int32_t lineHeight, bool centre)
{
    const AsciiFont* f = GetAsciiFont(font);
    if (f == nullptr || text == nullptr)
        return 0;
    bool shaded = GetOption(BoolOpt::ShadedFonts);
    int32_t drawn = 0;
    for (const WrappedLine& line : Wrap(*f, text, width, indent)) {
        Extent e = MeasureLine(*f, line.text);
        int32_t startX = centre ? x + (width - e.width) / 2 : x;
        DrawAsciiRun(f, startX, y + drawn + e.baseline, hue, line.text, destination, pitch, clip, shaded);
        drawn += lineHeight != 0 ? lineHeight : e.height;
    }
    return drawn;
}

int32_t GetAsciiWrappedExtent(int32_t font, const char* text, int32_t width, int32_t* widest, int32_t* totalHeight,
                              int32_t* firstBaseline, int32_t indent)
{
    const AsciiFont* f = GetAsciiFont(font);
    if (f == nullptr || text == nullptr)
        return 0;
    int32_t w = 0, h = 0, baseline = 0;
    for (const WrappedLine& line : Wrap(*f, text, width, indent)) {
        Extent e = MeasureLine(*f, line.text);
        w = std::max(w, e.width);
        h += e.height;
        if (baseline == 0)
            baseline = e.baseline;
    }
    if (widest != nullptr)
        *widest = w;
    if (totalHeight != nullptr)
        *totalHeight = h;
    if (firstBaseline != nullptr)
        *firstBaseline = baseline;
    return 1;
}

int32_t FindAsciiWordBreak(int32_t font, const char* text, int32_t width)
{
    const AsciiFont* f = GetAsciiFont(font);
    if (f == nullptr || text == nullptr)
        return -1;
    return FindLineEnd(*f, std::string_view(text, strnlen(text, kWrapTextLimit)), width, 0);
}

int32_t GetAsciiTextWidth(int32_t font, int32_t count, const char* text)
{
    const AsciiFont* f = GetAsciiFont(font);
    int32_t sum = 0;
    for (int32_t i = 0; f != nullptr && text != nullptr && i < count && text[i] != 0; ++i)
        sum += AsciiCharWidth(*f, static_cast<uint8_t>(text[i]));
    return sum;
}

void GetAsciiCaretPos(int32_t font, int32_t n, const char* text, int32_t width, int32_t* x, int32_t* y)
{
    int32_t cx = 0, cy = 0;
    const AsciiFont* f = GetAsciiFont(font);
    if (f != nullptr && text != nullptr) {
        std::vector<WrappedLine> lines = Wrap(*f, text, width, 0);
        for (size_t i = 0; i < lines.size(); ++i) {
            const WrappedLine& line = lines[i];
            if (n < line.start + line.consumed || i + 1 == lines.size()) {
                int32_t before = std::clamp(n - line.start, 0, static_cast<int32_t>(line.text.size()));
                for (int32_t k = 0; k < before; ++k)
                    cx += AsciiCharWidth(*f, static_cast<uint8_t>(line.text[static_cast<size_t>(k)]));
                break;
            }
            cy += MeasureLine(*f, line.text).height;
        }
    }
    if (x != nullptr)
        *x = cx;
    if (y != nullptr)
        *y = cy;
}

int32_t CountAsciiCharsFitting(int32_t font, const char* text, int32_t width)
{
    const AsciiFont* f = GetAsciiFont(font);
    int32_t count = 0, free = width;
    for (; f != nullptr && text != nullptr && text[count] != 0; ++count) {
        int32_t w = AsciiCharWidth(*f, static_cast<uint8_t>(text[count]));
        if (w >= free)
            break;
        free -= w;
    }
    return count;
}

int32_t FindAsciiCaretIndex(int32_t font, const char* text, int32_t width, int32_t x, int32_t y)
{
    if (text == nullptr)
        return 0;
    for (int32_t n = static_cast<int32_t>(strnlen(text, kWrapTextLimit)); n >= 0; --n) {
        int32_t cx, cy;
        GetAsciiCaretPos(font, n, text, width, &cx, &cy);
        if (cx <= x && cy <= y)
            return n;
    }
    return 0;
}
