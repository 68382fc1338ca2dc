// The text and art settings the options window and its rows draw with. Main thread only.
#pragma once

#include "core/Utf16.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/OptionRows.h"

#include <cstdint>
#include <cwctype>
#include <string>
#include <string_view>

namespace options_text {

// A 5-5-5 pixel with 2 of 31 in each channel (2 << 10 | 2 << 5 | 2), so nearly black but not zero.
constexpr uint16_t kTextColour = 0x0842;

// The rows' text settings: Unicode font 0, spaces of 6 pixels, no anti-aliasing; restored after.
class RowText {
public:
    // SetUnicodeFont returns the font it replaces, so one call both switches and saves.
    RowText() : m_font(SetUnicodeFont(0)), m_space(GetSpaceWidth()), m_antiAlias(GetTextAntiAlias())
    {
        SetSpaceWidth(6);
        SetTextAntiAlias(false);
    }
    ~RowText()
    {
        SetUnicodeFont(m_font);
        SetSpaceWidth(m_space);
        SetTextAntiAlias(m_antiAlias);
    }

private:
    int32_t m_font, m_space;
    bool m_antiAlias;
};

inline void DrawArt(OptionImage image, int32_t art, int32_t x, int32_t y)
{
    GumpArtRecord record;
    if (image.pixels == nullptr || !FindGumpArt(art, record))
        return;
    // The sums are 64-bit so that a large x or y cannot overflow; the rectangle is the art's full
    // size, before clipping.
    image.MarkDrawn(x, y, int64_t{x} + record.width, int64_t{y} + record.height);
    const ScreenRect clip{0, 0, image.width, image.height};
    DrawGumpRecord(SpanCopyOpaque, record, &clip, x, y, image.pixels, image.pitch, image.height);
}

// Draws in the Unicode font set at the time, so a RowText must be alive around the call for the
// rows' look.
inline void DrawText(OptionImage image, const std::u16string& text, int32_t x, int32_t y, int32_t width)
{
    if (image.pixels == nullptr)
        return;
    ScreenRect inked{0, 0, 0, 0};
    // The inked bounds are asked for only when the image tracks drawing; otherwise the rectangle
    // stays empty.
    DrawUnicodeTextWrapped(image.pixels, width, image.pitch, text.c_str(), x, y, kTextColour,
                           ScreenRect{0, 0, image.width, image.height}, false,
                           image.drawn != nullptr ? &inked : nullptr);
    image.MarkDrawn(inked.left, inked.top, inked.right, inked.bottom);
}

// Compares unit by unit under the C locale, so a pair of different length, such as "ß" and "SS",
// never matches.
inline bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// Bytes are widened without decoding, so the text must be ASCII: where char is signed, 0xE9
// becomes 0xFFE9.
inline std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

} // namespace options_text
