// Shared inside the Unicode font files only.
#pragma once

#include "graphics/UnicodeFonts.h"

#include <string_view>
#include <vector>

struct UnicodeGlyph {
    const uint8_t* bits = nullptr; // null: no glyph
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// The glyph of ch in the current font (the space has none).
UnicodeGlyph FindUnicodeGlyph(char16_t ch);

// The style's effect on advances, read once per call.
struct TextMetrics {
    int32_t extra = 1;      // 1 + bold + italic - anti-alias
    int32_t spaceWidth = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool antiAlias = false;
};
TextMetrics CurrentTextMetrics();
int32_t AdvanceOf(const TextMetrics& m, char16_t ch);     // A
int32_t DrawnAdvanceOf(const TextMetrics& m, char16_t ch); // D

std::u16string_view TextView(const char16_t* text);

struct UnicodeLine {
    std::u16string_view text;
    int32_t start = 0;    // index of the line's first character in the whole text
    int32_t consumed = 0; // characters the line takes, a dropped blank or line end included
};
// Where the first line of t ends within width: the index of its last character (-1: a line end
// at 0), or -2 when the rest is one line.
int32_t FindBreak(const TextMetrics& m, std::u16string_view t, int32_t width);
// The lines of text wrapped at width, handed to each in turn: texts drawn and measured at every
// redraw are walked without a list of their lines made on the heap.
template <typename Each>
void ForEachUnicodeLine(std::u16string_view text, int32_t width, Each&& each)
{
    const TextMetrics m = CurrentTextMetrics();
    int32_t start = 0;
    std::u16string_view rest = text;
    for (;;) {
        const int32_t b = FindBreak(m, rest, width);
        if (b == -2)
            break;
        // b >= -1, and b = -1 only for a line end at 0, which is dropped: every line takes a character.
        const size_t take = static_cast<size_t>(b + 1);
        size_t removed = take;
        if (removed < rest.size() && (rest[removed] == u' ' || rest[removed] == u'\n' || rest[removed] == u'\r'))
            ++removed;
        each(UnicodeLine{rest.substr(0, take), start, static_cast<int32_t>(removed)});
        start += static_cast<int32_t>(removed);
        rest.remove_prefix(removed);
    }
    each(UnicodeLine{rest, start, static_cast<int32_t>(rest.size())});
}
std::vector<UnicodeLine> WrapUnicodeText(std::u16string_view text, int32_t width);
int32_t DrawnWidth(const TextMetrics& m, std::u16string_view text);
