// Shared inside the ASCII font files only.
#pragma once

#include "graphics/AsciiFonts.h"

#include <string_view>

// Glyph width of a character of a loaded font (0 without a glyph).
int32_t AsciiCharWidth(const AsciiFont& font, int32_t character);
// DrawAsciiGlyph with the "ShadedFonts" option already read.
int32_t DrawAsciiGlyphShaded(const AsciiFont* font, int32_t x, int32_t y, int32_t hue, int32_t character,
                             uint16_t* destination, int32_t pitch, const ScreenRect& clip, bool shaded);
// Draws characters from x until one draws nothing; returns the advance.
int32_t DrawAsciiRun(const AsciiFont* font, int32_t x, int32_t y, int32_t hue, std::string_view text,
                     uint16_t* destination, int32_t pitch, const ScreenRect& clip, bool shaded);
