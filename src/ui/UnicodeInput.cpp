/*
 * Composes and measures a single field of UTF-16 text. The constructors let the shared base set
 * size, flags and colour, then call Layout, which paints background, text, caret and arrow into a
 * scratch canvas and copies the result into the field's image. The small overrides answer the
 * base's questions about glyphs and widths, each selecting the same Unicode font that Layout draws
 * with, so that caret and scroll arithmetic agree with the picture. Later changes reach the image
 * through Compose, which runs Layout again.
 */
#include "ui/UnicodeInput.h"

#include "ui/GumpManager.h"
#include "ui/TextEntryDraw.h"

#include "graphics/AsciiFonts.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"

#include <algorithm>

namespace {

// Not the field's `font` member, which names the ASCII font and is used here only for centred text
// that is too wide.
constexpr int32_t kFieldFont = 1;

int32_t WideLength(const char16_t* s, int32_t limit)
{
    int32_t n = 0;
    while (n < limit && s[n] != 0)
        ++n;
    return n;
}

} // namespace

UnicodeInputControl::UnicodeInputControl(int32_t x, int32_t y, int32_t art, int32_t disabled, uint8_t fieldMode,
                                         int32_t limit, uint16_t fieldFont, int32_t hue, int32_t isEditable,
                                         int32_t isCentred, int32_t barWidth)
{
    InitArtField(x, y, art, disabled, barWidth, fieldMode, limit, fieldFont, HueColor(hue, 1), isEditable, isCentred);
    m_debugName = "UnicodeInputControl gump";
    // Must stay last: it reads the size, margins, flags and text that the base initialiser sets.
    Layout();
}

UnicodeInputControl::UnicodeInputControl(int32_t x, int32_t y, uint16_t width, uint16_t height, uint8_t fieldMode,
                                         int32_t limit, uint16_t fieldFont, int32_t hue, int32_t isEditable,
                                         int32_t isCentred, int32_t bar)
{
    InitPlainField(x, y, width, height, bar, fieldMode, limit, fieldFont, HueColor(hue, 1), isEditable, isCentred);
    m_debugName = "UnicodeInputControl gump";
    Layout();
}

UnicodeInputControl::~UnicodeInputControl()
{
    // The base destructor's release would lay out a field that is already half gone.
    if (FocusGump == this)
        FocusGump = nullptr;
}

bool UnicodeInputControl::HasGlyph(int32_t character) const
{
    UnicodeFontScope scope(kFieldFont);
    // A space is accepted without a glyph lookup, so it can be typed even if the font holds no
    // picture for it.
    return character == ' ' || HasUnicodeGlyph(static_cast<char16_t>(character));
}

int32_t UnicodeInputControl::CountFitting(const char16_t* s, int32_t width) const
{
    UnicodeFontScope scope(kFieldFont);
    return width > 0 ? CountUnicodeCharsFitting(s, width) : 0;
}

int32_t UnicodeInputControl::WidthN(int32_t n, const char16_t* s) const
{
    UnicodeFontScope scope(kFieldFont);
    return GetUnicodeTextWidthN(n, s);
}

int32_t UnicodeInputControl::CharWidth(char16_t c) const
{
    UnicodeFontScope scope(kFieldFont);
    return GetUnicodeCharWidth(c);
}

int32_t UnicodeInputControl::WrappedIndexAt(const char16_t* s, int32_t width, int32_t x, int32_t y) const
{
    UnicodeFontScope scope(kFieldFont);
    return GetUnicodeWrappedIndexAt(s, width, x, y);
}

bool UnicodeInputControl::FitsAfterInsert() const
{
    // A single-line field that may scroll has no limit of its own here; only maxLength bounds it.
    if (multiLine == 0 && noScroll == 0)
        return true;
    UnicodeFontScope scope(kFieldFont);
    // One longer than the field's buffer: 181 characters, the "_" and the closing 0 need 183
    // places.
    char16_t probe[kBufferSize + 1];
    int32_t length = Length();
    std::copy_n(text, length, probe);
    probe[length] = u'_';
    probe[length + 1] = 0;
    if (multiLine != 0) {
        int32_t widest = 0, height = 0, baseline = 0;
        MeasureUnicodeText(probe, m_width - 6, &widest, &height, &baseline);
        return height < m_height;
    }
    // Strictly less: a field 100 wide takes text plus "_" up to 93 pixels.
    return GetUnicodeTextWidth(probe) < m_width - 6;
}

void UnicodeInputControl::Layout()
{
    ClearComposePending();
    UnicodeFontScope scope(kFieldFont);
    // One kept canvas rather than a new one each time.
    static PixelBlock block;
    // The canvas is shared by all these fields, so it is reset to this one's size before anything
    // is drawn.
    ResetPixelBlock(block, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    if (block.pixels.empty())
        return;
    int32_t art = CurrentArt();
    if (noBackground == 0) {
        if (barBackground != 0)
            DrawGumpBar(art, block);
        else
            DrawArtInto(block, art, 0, 0);
    }
    uint16_t* pixels = block.pixels.data();
    int32_t w = m_width, h = m_height, mx = marginX, my = marginY;
    // The max calls keep the clip area from turning inside out: width 4 with margin 3 gives left 3
    // and right 3, an empty area.
    ScreenRect area{mx, my, std::max(mx, w - mx), std::max(my, h - my)};
    char16_t shown[kBufferSize];
    ShownText(shown);
    int32_t length = WideLength(shown, kBufferSize);
    // Clamped against what is shown, which in number mode is the decimal value and may be shorter
    // than the text.
    int32_t from = std::clamp(scrollOffset, 0, length);
    bool wrapped = mode != 1 && multiLine != 0 && password == 0;
    auto drawLine = [&](int32_t x, const char16_t* s) {
        if (wrapped)
            DrawUnicodeTextWrapped(pixels, w - 2 * mx, w, s, x, my, textColor, area, false);
        else
            DrawUnicodeText(pixels, w, s, x, my, textColor, area);
    };
    if (HasFocus()) {
        drawLine(mx, shown + from);
        int32_t cx = 0, cy = 0;
        // The caret is counted from the first drawn character: caret 12 with scroll offset 5 is
        // measured at 7.
        int32_t at = std::clamp(caret, from, length) - from;
        if (wrapped)
            GetUnicodeCaretPos(at, shown + from, w - 2 * mx, &cx, &cy);
        else
            cx = GetUnicodeTextWidthN(at, shown + from);
        uint16_t caretColour = mode == 1 ? HueColor(kFieldTextHue, 1) : textColor;
        DrawUnicodeText(pixels, w, u"_", mx + cx, my + cy, caretColour, area);
    } else if (centred == 0 || password != 0) {
        drawLine(mx, shown + from);
    } else {
        int32_t textWidth = GetUnicodeTextWidth(shown);
        // A number is centred even when too wide, and the clip area then cuts it on both sides.
        if (textWidth + 2 * mx < w || mode == 1) {
            DrawUnicodeText(pixels, w, shown, (w - textWidth) / 2, my, textColor, area);
        } else {
            int32_t tw = 0, th = 0, ascent = 0;
            GetAsciiTextExtent(font, "Aq", &tw, &th, &ascent);
            DrawAsciiTextWide(mx, my + ascent, font, 0, shown, pixels, w, area);
        }
        if (disabled == 0 && mode != 1)
            DrawFieldArrow(block, m_artId, mx, my);
    }
    StoreFieldImage(*this, block);
}
