// ASCII fonts: up to 25 bitmap fonts read from "fonts.mul" at start-up, each with a glyph for
// every character 32 to 255, and the 8-bit text operations built on them (plain, wrapped with
// indent and centring, cut with an ellipsis, UTF-16 text in an 8-bit font, extents, word
// breaks, caret positions, character fitting).
//
// Glyphs are stored unpacked (one 5-5-5 pixel per position, 0 transparent) so a glyph row is one
// span call; measuring sums glyph widths. y of every drawing operation is the baseline row: a
// glyph's lowest row lies descent rows below it. Hue 0 draws the stored colours, h > 0 hue h - 1.
// A font number outside 0..24 is an empty slot. Texts are 8-bit and end with 0; the wrapping
// operations use at most the first 255 characters. Fonts never change between InitAsciiFonts and
// FreeAsciiFonts. Main thread only.
#pragma once

#include "graphics/SurfacePrimitives.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct ScreenRect;

inline constexpr int32_t kAsciiFontCount = 25;
inline constexpr int32_t kAsciiGlyphCount = 224; // characters 32..255

// What measuring reads of a glyph, side by side and indexed by the character itself (all zero
// below 32), so a text's extent is a few loads per character with no test for control codes.
struct AsciiGlyphMetrics {
    uint8_t width = 0;
    uint8_t ascent = 0; // height - descent, 0 when the glyph lies wholly below the baseline
    uint8_t descent = 0;
    uint8_t unused = 0;
};

struct AsciiFont {
    // 1: a hued draw recolours only the grey pixels; 0: every pixel.
    int32_t hueMode = 0;
    PixelBlock glyphs[kAsciiGlyphCount];   // width 0: no glyph
    int32_t descent[kAsciiGlyphCount] = {}; // glyph rows below the baseline
    AsciiGlyphMetrics metrics[256] = {};    // kept with glyphs and descent
};

// Start-up: clears the slots, loads "fonts.mul" (missing: the fatal "Cannot open" report) and
// sets the hue modes of fonts 0..8. FreeAsciiFonts is its exit handler.
void InitAsciiFonts();
void FreeAsciiFonts();
// Replaces the fonts with those in the bytes of a "fonts.mul" (hue modes set as at start-up).
// A record cut short by the end keeps the glyphs read before it. Returns the fonts loaded.
[[nodiscard]] int32_t LoadAsciiFontsFromBytes(const uint8_t* bytes, size_t size);

// The font in slot n, or null.
const AsciiFont* GetAsciiFont(int32_t font);
bool IsAsciiFontLoaded(int32_t font);
// True for 32 <= character <= 255 with a glyph of width > 0.
bool HasAsciiGlyph(int32_t font, int32_t character);
int32_t GetAsciiGlyphWidth(int32_t font, int32_t character);

// Draws one glyph with its baseline at y. Returns the glyph width, 0 when the glyph is missing or
// does not fit between clip.left and clip.right (glyphs are never cut sideways; rows outside the
// clip are). The width is returned also when every row was clipped away.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t DrawAsciiGlyph(const AsciiFont* font, int32_t x, int32_t y, int32_t hue, int32_t character,
                       uint16_t* destination, int32_t pitch, const ScreenRect& clip);
// Draws glyph after glyph, stopping at the first that draws nothing. 1, or 0 with the
// "Missing Font!" box when the slot is empty.
int32_t DrawAsciiText(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, uint16_t* destination,
                      int32_t pitch, const ScreenRect& clip);
// Word-wrapped to width (continuation lines start with indent spaces), each line lineHeight
// lower (its measured height when 0), centred in width when centre. Returns the height drawn.
int32_t DrawAsciiTextWrapped(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, int32_t width,
                             uint16_t* destination, int32_t pitch, const ScreenRect& clip, int32_t indent,
                             int32_t lineHeight, bool centre);
// Drops characters from the end and adds "..." when the text would pass clip.right.
int32_t DrawAsciiTextEllipsis(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text,
                              uint16_t* destination, int32_t pitch, const ScreenRect& clip);
// The same for UTF-16 text (at most 256 units; units outside 32..255 have no glyph).
int32_t DrawAsciiTextWide(int32_t x, int32_t y, int32_t font, int32_t hue, const char16_t* text,
                          uint16_t* destination, int32_t pitch, const ScreenRect& clip);

// width = sum of glyph widths; height = largest ascent + largest descent; baseline = largest
// ascent - 1 (-1 for a text without characters of 32 or more). 0 when the font is missing.
int32_t GetAsciiTextExtent(int32_t font, const char* text, int32_t* width, int32_t* height, int32_t* baseline);
// The same for a text whose length is known (it holds no 0).
int32_t GetAsciiTextExtent(int32_t font, std::string_view text, int32_t* width, int32_t* height, int32_t* baseline);
// The wrapped walk without drawing. 0 when the font or text is missing.
int32_t GetAsciiWrappedExtent(int32_t font, const char* text, int32_t width, int32_t* widest, int32_t* totalHeight,
                              int32_t* firstBaseline, int32_t indent);
// Index of the last character of the first wrapped line; -1 when all fits or when the first
// character alone is wider than width.
int32_t FindAsciiWordBreak(int32_t font, const char* text, int32_t width);
int32_t GetAsciiTextWidth(int32_t font, int32_t count, const char* text);
// Where character n lies in the text wrapped to width (no indent).
void GetAsciiCaretPos(int32_t font, int32_t n, const char* text, int32_t width, int32_t* x, int32_t* y);
// Leading characters each strictly narrower than the width still free.
int32_t CountAsciiCharsFitting(int32_t font, const char* text, int32_t width);
// The highest index whose caret position lies at or above-left of (x, y); 0 when none.
int32_t FindAsciiCaretIndex(int32_t font, const char* text, int32_t width, int32_t x, int32_t y);
// The text widgets' name for it.
inline int32_t GetAsciiWrappedIndexAt(int32_t font, const char* text, int32_t width, int32_t x, int32_t y)
{
    return FindAsciiCaretIndex(font, text, width, x, y);
}
