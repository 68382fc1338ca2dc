// The three 1-bit Unicode fonts and UTF-16 text: glyph lookup, advances, line breaking with the
// CJK rule, measuring, caret positions and drawing (plain, with a highlighted range, cut with
// dots, word-wrapped).
//
// A font file ("unifont.mul", "unifont1.mul", "unifont2.mul") is mapped read-only on first use
// and used in place: 65536 u32 offsets (0 = no glyph), and at a glyph's offset i8 x offset,
// i8 y offset, i8 width, i8 height, then height rows of ceil(width / 8) bytes, bit 7 leftmost.
// A glyph is one table lookup; every offset and size is checked against the file, and a glyph
// that does not fit in it (or has a negative size) is missing. Drawing uses the current font and
// style of graphics/TextStyle.h.
//
// Advance of a character ch (not a space) with x offset xo and width w:
// A = xo + w + 1 + bold + italic - anti-alias (a missing glyph counts xo = w = 0); the drawn
// advance D is A for a glyph and 0 without one. A space advances GetSpaceWidth() in both.
// Lines are 18 pixels high. Texts end with 0; null is an empty text. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct ScreenRect;

inline constexpr int32_t kUnicodeFontCount = 3;
inline constexpr int32_t kUnicodeLineHeight = 18;

// Maps the font files found through the file manager (each missing one stays absent) and sets
// the loaded flag; LoadUnicodeFontsOnce runs it only while the flag is clear.
void LoadUnicodeFonts();
void LoadUnicodeFontsOnce();
bool AreUnicodeFontsLoaded();
bool IsUnicodeFontPresent(int32_t font);
// Uses caller-owned bytes as font n (the bytes must outlive their use) and sets the loaded
// flag; null bytes make the font absent. For tools and tests.
// tests only: a test sets up the state directly.
void SetUnicodeFontData(int32_t font, const uint8_t* bytes, size_t size);
// Changes whenever a font's data is set, loaded or unloaded: a picture of text kept from before
// is drawn again when it differs.
uint32_t UnicodeFontsStamp();
// Unmaps every font and clears the loaded flag (exit handler).
void UnloadUnicodeFonts();

// The glyph bitmap of ch in the current font, or null. A space gives width = the space width,
// the rest 0; a missing glyph or font all 0.
const uint8_t* GetUnicodeGlyph(char16_t ch, int32_t* xOffset, int32_t* yOffset, int32_t* width, int32_t* height);
bool HasUnicodeGlyph(char16_t ch);
int32_t GetUnicodeCharWidth(char16_t ch);
int32_t GetUnicodeTextWidth(const char16_t* text);
int32_t GetUnicodeTextWidthN(int32_t n, const char16_t* text);
// width = sum of D, height = 18, baseline = 0.
void GetUnicodeTextExtent(const char16_t* text, int32_t* width, int32_t* height, int32_t* baseline);
// Leading characters each of whose A is strictly less than the width still free.
int32_t CountUnicodeCharsFitting(const char16_t* text, int32_t width);
// Index of the last character of the first line, or -2 when the whole text fits (or its first
// character alone is too wide). A line feed or carriage return at i gives i - 1 at once.
int32_t FindUnicodeLineBreak(const char16_t* text, int32_t width);
// Wrapped at width: the widest line's sum of D, 18 per line, baseline 0.
void MeasureUnicodeText(const char16_t* text, int32_t width, int32_t* widest, int32_t* height, int32_t* baseline);
void GetUnicodeCaretPos(int32_t n, const char16_t* text, int32_t width, int32_t* x, int32_t* y);
int32_t FindUnicodeCaretIndex(const char16_t* text, int32_t width, int32_t x, int32_t y);
// The text widgets' name for it.
inline int32_t GetUnicodeWrappedIndexAt(const char16_t* text, int32_t width, int32_t x, int32_t y)
{
    return FindUnicodeCaretIndex(text, width, x, y);
}
// True when characters are set without the one-pixel gap (the anti-alias setting).
bool GetUnicodeTightSpacing();

// Drawing: destination pixels with a pitch in pixels, the top of the line at y, colour written
// unchanged, everything clipped to clip (which is also kept inside [0, pitch) and below row 0).
void DrawUnicodeText(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                     uint16_t colour, const ScreenRect& clip);
// Characters first..last (counting every character from 0) in the highlight colour; no escapes.
void DrawUnicodeTextHighlighted(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                                uint16_t colour, const ScreenRect& clip, uint16_t highlight, int32_t first,
                                int32_t last);
// Cut with "..." when the text does not fit before clip.right.
void DrawUnicodeTextEllipsis(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                             uint16_t colour, const ScreenRect& clip);
// Wrapped at width, lines 18 apart, each centred in width when centre. When inked is given, it
// grows to cover every pixel written (an empty rectangle is replaced), so a caller can later
// put back only what the text covered.
void DrawUnicodeTextWrapped(uint16_t* destination, int32_t width, int32_t pitch, const char16_t* text, int32_t x,
                            int32_t y, uint16_t colour, const ScreenRect& clip, bool centre,
                            ScreenRect* inked = nullptr);
void DrawUnicodeTextWrappedHighlighted(uint16_t* destination, int32_t width, int32_t pitch, const char16_t* text,
                                       int32_t x, int32_t y, uint16_t colour, const ScreenRect& clip,
                                       uint16_t highlight, int32_t first, int32_t last);
