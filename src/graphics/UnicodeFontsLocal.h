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
std::vector<UnicodeLine> WrapUnicodeText(std::u16string_view text, int32_t width);
int32_t DrawnWidth(const TextMetrics& m, std::u16string_view text);
