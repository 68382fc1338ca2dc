/*
 * Finds the glyphs of the Unicode fonts and, from their widths, measures text, breaks it into
 * lines and converts between character index and caret position. Font bytes sit in g_slots, from
 * mapped files or from a caller; FindUnicodeGlyph reads the current font's slot through a small
 * table, and the advance functions build on it. Each change of the slots raises g_stamp, which
 * makes the tables stale. The measuring functions take one TextMetrics snapshot and pass it down,
 * but the font is not part of it, so it must not change during a measurement.
 */
#include "graphics/UnicodeFonts.h"

#include "core/FileManager.h"
#include "core/LittleEndian.h"
#include "core/MappedFile.h"
#include "core/Utf16.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFontsLocal.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A null bytes means the font is absent. Otherwise bytes points into file's view or at the
// caller's memory, which must then outlive its use here.
struct FontSlot {
    std::unique_ptr<MappedFile> file; // null for caller-owned bytes
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
FontSlot g_slots[kUnicodeFontCount];
// Set once loading was tried, even if no file was found, so that missing fonts are not searched
// for at each lookup.
bool g_loaded = false;
uint32_t g_stamp = 0;

} // namespace

// Returns the index of the last character to keep on the line, or -2 for no break: all of it fits,
// or the first character alone is too wide. A line end at index 0 gives -1. The break point is
// noted before the width test, so a space that overflows can still end the line: with advances of
// 10 and width 35, "abc d" overflows at the space (40) and returns 2, the "c".
int32_t FindBreak(const TextMetrics& m, std::u16string_view t, int32_t width)
{
    int32_t sum = 0, breakPoint = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(t.size()); ++i) {
        char16_t ch = t[static_cast<size_t>(i)];
        if (i > 1 && (ch == u' ' || CanBreakLineBetween(t[static_cast<size_t>(i) - 1], ch)))
            breakPoint = i - 1;
        if (ch == u'\n' || ch == u'\r')
            return i - 1;
        sum += AdvanceOf(m, ch);
        if (sum > width)
            return breakPoint >= 0 ? breakPoint : (i > 0 ? i - 1 : -2);
    }
    return -2;
}

void LoadUnicodeFonts()
{
    ++g_stamp;
    for (int32_t n = 0; n < kUnicodeFontCount; ++n) {
        FontSlot& slot = g_slots[n];
        // A slot already filled is kept, so a repeated call only tries the fonts still absent.
        if (slot.bytes != nullptr)
            continue;
        char name[32];
        if (n == 0)
            std::snprintf(name, sizeof name, "unifont.mul");
        else
            std::snprintf(name, sizeof name, "unifont%d.mul", static_cast<int>(n));
        // The first search path that has the file decides: if it cannot be opened there, later
        // paths are not tried and the font stays absent.
        for (int32_t i = 0; i < GetSearchPathCount(); ++i) {
            const char* path = FindInSearchPath(GetSearchPath(i), name);
            if (path == nullptr)
                continue;
            auto file = std::make_unique<MappedFile>(ResolveFilePath(path).c_str());
            if (file->OpenMappedFile(true) != nullptr) {
                slot.bytes = file->View();
                slot.size = static_cast<size_t>(file->Size());
                // Moving the pointer leaves the MappedFile object where it is, so the view taken
                // above stays valid.
                slot.file = std::move(file);
            }
            break;
        }
    }
    g_loaded = true;
}

void LoadUnicodeFontsOnce()
{
    if (!g_loaded)
        LoadUnicodeFonts();
}

bool AreUnicodeFontsLoaded() { return g_loaded; }

bool IsUnicodeFontPresent(int32_t font)
{
    return font >= 0 && font < kUnicodeFontCount && g_slots[font].bytes != nullptr;
}

// The bytes are not copied: the caller keeps them alive until the slot is replaced or unloaded.
// Null bytes make the font absent.
void SetUnicodeFontData(int32_t font, const uint8_t* bytes, size_t size)
{
    if (font < 0 || font >= kUnicodeFontCount)
        return;
    g_slots[font] = FontSlot{};
    g_slots[font].bytes = bytes;
    g_slots[font].size = bytes != nullptr ? size : 0;
    // Keeps LoadUnicodeFontsOnce from filling the other slots from files after a caller has
    // supplied a font.
    g_loaded = true;
    ++g_stamp;
}

// The next lookup loads the files again. Glyph bits handed out earlier point into the old bytes
// and must not be used after this.
void UnloadUnicodeFonts()
{
    for (FontSlot& slot : g_slots)
        slot = FontSlot{};
    g_loaded = false;
    ++g_stamp;
}

uint32_t UnicodeFontsStamp() { return g_stamp; }

namespace {

// The file starts with one 32-bit offset per character, leading to four signed header bytes and
// then the bitmap. For "A" (65) the offset is at byte 260, so at least 264 bytes are needed.
// Whatever does not fit in the slot's size gives an empty glyph.
UnicodeGlyph ReadGlyph(const FontSlot* slot, char16_t ch)
{
    if (slot == nullptr || ch == u' ' || (static_cast<size_t>(ch) + 1) * 4 > slot->size)
        return {};
    uint32_t offset = ReadLe32(slot->bytes + static_cast<size_t>(ch) * 4);
    // Offset 0 means no glyph. The sum is made in 64 bits, as a 32-bit one could wrap past the
    // size test.
    if (offset == 0 || static_cast<uint64_t>(offset) + 4 > slot->size)
        return {};
    const uint8_t* header = slot->bytes + offset;
    UnicodeGlyph g;
    g.xOffset = static_cast<int8_t>(header[0]);
    g.yOffset = static_cast<int8_t>(header[1]);
    g.width = static_cast<int8_t>(header[2]);
    g.height = static_cast<int8_t>(header[3]);
    // Must come before the size computation, where a negative value would turn into a huge size_t.
    if (g.width < 0 || g.height < 0)
        return {};
    // Rows are padded to whole bytes: 10 x 12 pixels take (10 + 7) / 8 = 2 bytes a row, 24 in all.
    size_t bitmapBytes = static_cast<size_t>((g.width + 7) / 8) * static_cast<size_t>(g.height);
    if (static_cast<uint64_t>(offset) + 4 + bitmapBytes > slot->size)
        return {};
    g.bits = header + 4;
    return g;
}

// Text is mostly the first 256 characters, and every measure, wrap and draw looks each of its
// characters up: their glyphs are read from a font once while the fonts stay as loaded.
constexpr size_t kTabledGlyphs = 256;
// The read flag tells a glyph not yet looked up from one found to be empty, so absent characters
// are also read only once. The glyphs point into the slot's bytes, hence the stamp.
struct GlyphTable {
    uint32_t stamp = 0;
    bool read[kTabledGlyphs] = {};
    UnicodeGlyph glyphs[kTabledGlyphs];
};
GlyphTable g_tables[kUnicodeFontCount];

} // namespace

UnicodeGlyph FindUnicodeGlyph(char16_t ch)
{
    LoadUnicodeFontsOnce();
    const auto font = static_cast<size_t>(std::clamp(GetUnicodeFont(), 0, kUnicodeFontCount - 1));
    const FontSlot& slot = g_slots[font];
    if (ch >= kTabledGlyphs)
        return ReadGlyph(slot.bytes != nullptr ? &slot : nullptr, ch);
    GlyphTable& table = g_tables[font];
    // Only the current font's table is reset; the others notice the new stamp when they are next
    // used.
    if (table.stamp != g_stamp) {
        table.stamp = g_stamp;
        std::fill(std::begin(table.read), std::end(table.read), false);
    }
    if (!table.read[ch]) {
        table.glyphs[ch] = ReadGlyph(slot.bytes != nullptr ? &slot : nullptr, ch);
        table.read[ch] = true;
    }
    return table.glyphs[ch];
}

const uint8_t* GetUnicodeGlyph(char16_t ch, int32_t* xOffset, int32_t* yOffset, int32_t* width, int32_t* height)
{
    UnicodeGlyph g = FindUnicodeGlyph(ch);
    // A space has no bitmap: its width comes from the setting and the returned pointer is that of
    // an empty glyph.
    if (ch == u' ')
        g.width = GetSpaceWidth();
    if (xOffset != nullptr)
        *xOffset = g.xOffset;
    if (yOffset != nullptr)
        *yOffset = g.yOffset;
    if (width != nullptr)
        *width = g.width;
    if (height != nullptr)
        *height = g.height;
    return g.bits;
}

bool GetUnicodeTightSpacing() { return GetTextAntiAlias(); }

bool HasUnicodeGlyph(char16_t ch) { return ch == u' ' || FindUnicodeGlyph(ch).bits != nullptr; }

TextMetrics CurrentTextMetrics()
{
    TextMetrics m;
    m.bold = IsTextStyleBold();
    m.italic = IsTextStyleItalic();
    m.underline = IsTextStyleUnderlined();
    m.antiAlias = GetTextAntiAlias();
    // Pixels added after each glyph: bold italic without anti-aliasing gives 1 + 1 + 1 = 3, plain
    // anti-aliased text 1 - 1 = 0.
    m.extra = 1 + (m.bold ? 1 : 0) + (m.italic ? 1 : 0) - (m.antiAlias ? 1 : 0);
    m.spaceWidth = GetSpaceWidth();
    return m;
}

// The advance used for wrapping and carets. A character without a glyph still takes m.extra here,
// but nothing in DrawnAdvanceOf, so the two widths of a text can differ.
int32_t AdvanceOf(const TextMetrics& m, char16_t ch)
{
    if (ch == u' ')
        return m.spaceWidth;
    UnicodeGlyph g = FindUnicodeGlyph(ch);
    return g.bits != nullptr ? g.xOffset + g.width + m.extra : m.extra;
}

int32_t DrawnAdvanceOf(const TextMetrics& m, char16_t ch)
{
    if (ch == u' ')
        return m.spaceWidth;
    UnicodeGlyph g = FindUnicodeGlyph(ch);
    return g.bits != nullptr ? g.xOffset + g.width + m.extra : 0;
}

std::u16string_view TextView(const char16_t* text) { return text != nullptr ? std::u16string_view(text) : std::u16string_view(); }

int32_t DrawnWidth(const TextMetrics& m, std::u16string_view text)
{
    int32_t sum = 0;
    for (char16_t ch : text)
        sum += DrawnAdvanceOf(m, ch);
    return sum;
}

std::vector<UnicodeLine> WrapUnicodeText(std::u16string_view text, int32_t width)
{
    std::vector<UnicodeLine> lines;
    ForEachUnicodeLine(text, width, [&lines](const UnicodeLine& line) { lines.push_back(line); });
    return lines;
}

int32_t GetUnicodeCharWidth(char16_t ch) { return AdvanceOf(CurrentTextMetrics(), ch); }

int32_t GetUnicodeTextWidth(const char16_t* text)
{
    return GetUnicodeTextWidthN(static_cast<int32_t>(TextView(text).size()), text);
}

int32_t GetUnicodeTextWidthN(int32_t n, const char16_t* text)
{
    TextMetrics m = CurrentTextMetrics();
    std::u16string_view view = TextView(text);
    int32_t sum = 0;
    // The signed comparison makes a negative n measure nothing; an n past the end stops at the
    // text's length.
    for (size_t i = 0; i < view.size() && static_cast<int64_t>(i) < n; ++i)
        sum += AdvanceOf(m, view[i]);
    return sum;
}

void GetUnicodeTextExtent(const char16_t* text, int32_t* width, int32_t* height, int32_t* baseline)
{
    if (width != nullptr)
        *width = DrawnWidth(CurrentTextMetrics(), TextView(text));
    if (height != nullptr)
        *height = kUnicodeLineHeight;
    if (baseline != nullptr)
        *baseline = 0;
}

int32_t CountUnicodeCharsFitting(const char16_t* text, int32_t width)
{
    TextMetrics m = CurrentTextMetrics();
    int32_t count = 0, free = width;
    for (char16_t ch : TextView(text)) {
        int32_t a = AdvanceOf(m, ch);
        // A character that would use up the width exactly does not count: two advances of 10 in a
        // width of 20 give 1. FindBreak, by contrast, accepts an exact fit.
        if (a >= free)
            break;
        free -= a;
        ++count;
    }
    return count;
}

int32_t FindUnicodeLineBreak(const char16_t* text, int32_t width)
{
    return FindBreak(CurrentTextMetrics(), TextView(text), width);
}

void MeasureUnicodeText(const char16_t* text, int32_t width, int32_t* widest, int32_t* height, int32_t* baseline)
{
    TextMetrics m = CurrentTextMetrics();
    int32_t w = 0, count = 0;
    // Lines are broken by AdvanceOf but measured by DrawnWidth, so characters without a glyph do
    // not widen the result.
    ForEachUnicodeLine(TextView(text), width, [&](const UnicodeLine& line) {
        w = std::max(w, DrawnWidth(m, line.text));
        ++count;
    });
    if (widest != nullptr)
        *widest = w;
    if (height != nullptr)
        *height = kUnicodeLineHeight * count;
    if (baseline != nullptr)
        *baseline = 0;
}

void GetUnicodeCaretPos(int32_t n, const char16_t* text, int32_t width, int32_t* x, int32_t* y)
{
    TextMetrics m = CurrentTextMetrics();
    std::vector<UnicodeLine> lines = WrapUnicodeText(TextView(text), width);
    int32_t cx = 0, cy = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const UnicodeLine& line = lines[i];
        // The caret belongs to the first line whose consumed characters reach past n; the last
        // line takes any larger n.
        if (n < line.start + line.consumed || i + 1 == lines.size()) {
            if (n >= line.start) {
                // A line may consume more than its text. With start 0, 3 characters of text and 4
                // consumed, n = 3 sits at the line's end and n = 4 starts the next line.
                size_t before = std::min(static_cast<size_t>(n - line.start), line.text.size());
                for (size_t k = 0; k < before; ++k)
                    cx += AdvanceOf(m, line.text[k]);
                cy = kUnicodeLineHeight * static_cast<int32_t>(i);
            }
            break;
        }
    }
    if (x != nullptr)
        *x = cx;
    if (y != nullptr)
        *y = cy;
}

int32_t FindUnicodeCaretIndex(const char16_t* text, int32_t width, int32_t x, int32_t y)
{
    // The last position whose caret (as GetUnicodeCaretPos places it) is not right of x nor
    // below y. The text is wrapped once and the positions walked in order: asking
    // GetUnicodeCaretPos for each would wrap the text once per character, and a text of a few
    // thousand characters from a server would hold the client for seconds on a click.
    TextMetrics m = CurrentTextMetrics();
    std::u16string_view view = TextView(text);
    std::vector<UnicodeLine> lines = WrapUnicodeText(view, width);
    int32_t found = 0;
    size_t line = 0, counted = 0;
    int32_t lineX = 0;
    for (int32_t n = 0; n <= static_cast<int32_t>(view.size()); ++n) {
        // As n only grows, the line never steps back; a new line restarts the running width.
        while (line + 1 < lines.size() && n >= lines[line].start + lines[line].consumed) {
            ++line;
            counted = 0;
            lineX = 0;
        }
        int32_t cx = 0, cy = 0;
        if (!lines.empty() && n >= lines[line].start) {
            const UnicodeLine& l = lines[line];
            size_t before = std::min(static_cast<size_t>(n - l.start), l.text.size());
            // Adds only the characters not yet counted, so lineX matches the sum
            // GetUnicodeCaretPos would make from the line's start.
            for (; counted < before; ++counted)
                lineX += AdvanceOf(m, l.text[counted]);
            cx = lineX;
            cy = kUnicodeLineHeight * static_cast<int32_t>(line);
        }
        // Later matches overwrite earlier ones, so among positions sharing a caret the largest
        // index wins. With x left of 0 nothing matches and 0 is returned.
        if (cx <= x && cy <= y)
            found = n;
    }
    return found;
}
