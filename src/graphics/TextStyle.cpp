/*
 * Holds the font number and style word that text measuring reads, and turns colour names and
 * numbers into 15-bit colours. SetTextStyle records the pair it replaces, picks a font from the
 * bits and checks it through LoadedOrZero; RestoreTextStyle puts that pair back. Choosing a font
 * loads the fonts first, as until then each would look missing.
 */
#include "graphics/TextStyle.h"

#include "core/Utf16.h"
#include "graphics/UnicodeFonts.h"

#include <cstddef>

bool UnicodeColorEscapes = false;

namespace {

int32_t g_currentFont = 0;
int32_t g_style = 0;
int32_t g_savedFont = 0;
int32_t g_savedStyle = 0;

// Gives 0 even when font 0 itself is not loaded, so a result of 0 does not prove there are glyphs
// to read.
int32_t LoadedOrZero(int32_t font) { return font >= 0 && font <= 2 && IsUnicodeFontPresent(font) ? font : 0; }

struct ColorName {
    const char* name;
    int32_t color;
};
// Names are upper case because only the text is folded. The first entry that begins the text wins:
// a "LIMEGREEN" added after "LIME" would never be reached.
constexpr ColorName kColorNames[] = {
    {"BLACK", 0x0001},      {"RED", 0x7C00},         {"LIME", 0x03E0},       {"BLUE", 0x001F},
    {"YELLOW", 0x7FE0},     {"MAGENTA", 0x7C1F},     {"FUCHSIA", 0x7C1F},    {"CYAN", 0x03FF},
    {"AQUA", 0x03FF},       {"WHITE", 0x7BDE},       {"DARKRED", 0x3C00},    {"MAROON", 0x3C00},
    {"GREEN", 0x01E0},      {"DARKGREEN", 0x0168},   {"DARKBLUE", 0x000F},   {"NAVY", 0x000F},
    {"DARKYELLOW", 0x3DE0}, {"OLIVE", 0x3DE0},       {"DARKMAGENTA", 0x3C0F}, {"PURPLE", 0x3C0F},
    {"DARKCYAN", 0x01EF},   {"TEAL", 0x01EF},        {"GRAY", 0x3DEF},       {"GREY", 0x3DEF},
};

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

bool StartsWithNoCase(const char16_t* text, const char* name)
{
    for (size_t i = 0; name[i] != 0; ++i)
        if (text[i] == 0 || UpperAscii(text[i]) != static_cast<char16_t>(name[i]))
            return false;
    return true;
}


} // namespace

int32_t GetUnicodeFont()
{
    LoadUnicodeFontsOnce();
    return g_currentFont;
}

int32_t SetUnicodeFont(int32_t font)
{
    LoadUnicodeFontsOnce();
    g_currentFont = LoadedOrZero(font);
    return g_currentFont;
}

int32_t SetTextStyle(int32_t style)
{
    LoadUnicodeFontsOnce();
    g_savedFont = g_currentFont;
    g_savedStyle = g_style;
    g_style = style;
    // SMALL is tested first: 0x6 (SMALL and BIG) gives font 2, 0x100 (H1) font 0, 0x10 (B) font 1.
    int32_t font = (style & kStyleSmall) ? 2 : (style & 0x704) ? 0 : 1;
    g_currentFont = LoadedOrZero(font);
    return 0;
}

void RestoreTextStyle()
{
    // Checked again, as the fonts may have been unloaded since the save.
    g_currentFont = LoadedOrZero(g_savedFont);
    g_style = g_savedStyle;
}

int32_t GetTextStyle() { return g_style; }
bool IsTextStyleBold() { return (g_style & kStyleBoldMask) != 0; }
bool IsTextStyleItalic() { return (g_style & kStyleItalicMask) != 0; }
bool IsTextStyleUnderlined() { return (g_style & kStyleUnderlineMask) != 0; }
bool IsTextStyleRight() { return (g_style & kStyleRight) != 0; }
bool IsTextStyleCentered() { return (g_style & kStyleCenter) != 0; }

int32_t ParseHtmlColorName(const char16_t* text)
{
    if (text == nullptr)
        return -1;
    for (const ColorName& entry : kColorNames)
        if (StartsWithNoCase(text, entry.name))
            return entry.color;
    return -1;
}

int32_t ParseHtmlColorValue(const char16_t* text)
{
    if (text == nullptr)
        return -1;
    if (text[0] >= u'0' && text[0] <= u'9')
        return WideToInt(text);
    if (text[0] != u'#')
        return -1;
    uint32_t rgb = static_cast<uint32_t>(WideHexToInt(text + 1));
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Each channel keeps its top 5 bits: 0xFF8000 gives 31 << 10 | 16 << 5 | 0 = 0x7E00.
    return static_cast<int32_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}
