// The text style word and current Unicode font that HTML-like markup sets, the drawer settings
// the Unicode text reads, and the parsers of the markup's colour values.
//
// One style word and one saved {font, style} pair: SetTextStyle saves the pair before changing
// it, so nested styles restore only one level. Font numbers are 0..2; a font that is not loaded
// falls back to font 0. Main thread only.
#pragma once

#include <cstdint>

// Style bits and the tags that set them.
enum TextStyleBits : int32_t {
    kStyleSmall = 0x2,   // "SMALL"
    kStyleBig = 0x4,     // "BIG"
    kStyleItalic = 0x8,  // "I"
    kStyleBold = 0x10,   // "B"
    kStyleUnderline = 0x20, // "U"
    kStyleEm = 0x40,     // "EM"
    kStyleStrong = 0x80, // "STRONG"
    kStyleH1 = 0x100,    // "H1" .. "H6": 0x100 .. 0x2000
    kStyleRight = 0x4000,
    kStyleCenter = 0x8000,
    kStyleLink = 0x10000, // "A"
};
inline constexpr int32_t kStyleBoldMask = 0xB90;      // B, STRONG, H1, H2, H4
inline constexpr int32_t kStyleItalicMask = 0x1048;   // I, EM, H5
inline constexpr int32_t kStyleUnderlineMask = 0x10120; // U, H1, link

// Drawer setting: "^" and a letter change the drawing colour. The localized overhead message
// gump sets it around one drawing call. The space width and anti-aliasing are the text
// routines' (GetSpaceWidth, GetTextAntiAlias in core/Utf16.h).
// tests only: no drawing call of the program is given the escapes yet; the drawer is tested.
extern bool UnicodeColorEscapes;

int32_t GetUnicodeFont();
// Current font = n, or 0 when font n is not loaded or n is not 0..2. Returns the font chosen.
int32_t SetUnicodeFont(int32_t font);
// The Unicode font for a scope; the previous one comes back when it ends.
class UnicodeFontScope {
public:
    explicit UnicodeFontScope(int32_t font) : m_saved(GetUnicodeFont()) { SetUnicodeFont(font); }
    ~UnicodeFontScope() { SetUnicodeFont(m_saved); }
    UnicodeFontScope(const UnicodeFontScope&) = delete;
    UnicodeFontScope& operator=(const UnicodeFontScope&) = delete;

private:
    int32_t m_saved;
};
// Saves {font, style}, stores the style and chooses the font: 2 for SMALL, else 0 for BIG or
// H1..H3, else 1 (0 when the choice is not loaded). Returns 0.
int32_t SetTextStyle(int32_t style);
void RestoreTextStyle();
int32_t GetTextStyle();
bool IsTextStyleBold();
bool IsTextStyleItalic();
bool IsTextStyleUnderlined();
// tests only: lets a test read what the program keeps.
bool IsTextStyleRight();
// tests only: lets a test read what the program keeps.
bool IsTextStyleCentered();

// A 15-bit colour for a text that begins (ignoring ASCII case) with an HTML colour name, else -1.
[[nodiscard]] int32_t ParseHtmlColorName(const char16_t* text);
// "#RRGGBB" gives the 15-bit colour; a text starting with a digit its signed decimal value
// unchanged (each "-" flips the sign, "+" is skipped); anything else -1.
[[nodiscard]] int32_t ParseHtmlColorValue(const char16_t* text);
