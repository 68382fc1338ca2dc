// The six row kinds of the options window: their heights, drawing, clicks and the options they
// write; the colour rows' hue picker stays with the window, which closes it.
#include "gumps/interaction/OptionRows.h"

#include "gumps/interaction/OptionsGump.h"
#include "gumps/interaction/OptionsText.h"

#include "core/CheckedMath.h"
#include "core/Options.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/UnicodeFonts.h"

#include <algorithm>

using namespace options_text;

namespace {

constexpr int32_t kLabelWidth = 434, kWideLabelWidth = 460;

} // namespace

int32_t OptionRow::LabelHeight(int32_t width) const
{
    // Measuring needs the same settings DrawLabel uses, or the label could wrap to a different
    // height from the one reserved for it.
    RowText settings;
    int32_t widest = 0, height = 0, baseline = 0;
    MeasureUnicodeText(label.c_str(), width, &widest, &height, &baseline);
    return height;
}

void OptionRow::DrawLabel(OptionImage image, int32_t x, int32_t y, int32_t width) const
{
    RowText settings;
    DrawText(image, label, x, y, width);
}

void OptionRow::Changed()
{
    // The window composes later rather than here, and the option itself stays unwritten until
    // Apply. A row without a window just keeps its new value.
    if (gump != nullptr)
        gump->ComposeLater();
}

int32_t CheckboxOptionRow::Height() { return LabelHeight(kLabelWidth) + 1; }

void CheckboxOptionRow::Draw(OptionImage image, int32_t y)
{
    DrawArt(image, value ? 211 : 210, 70, y);
    DrawLabel(image, 96, y, kLabelWidth);
}

// Only the box picture reacts, not the label. Returning false keeps the window from capturing the
// row, since each drag move would otherwise call Click again and flip the box back and forth.
bool CheckboxOptionRow::Click(int32_t x, int32_t y, int32_t rowY)
{
    const int32_t art = value ? 211 : 210;
    if (x >= 70 && x < 70 + GumpArtWidth(art) && y >= rowY && y < rowY + GumpArtHeight(art)) {
        value = !value;
        Changed();
    }
    return false;
}

void CheckboxOptionRow::Apply() { SetBoolOption(option, value); }

void CheckboxOptionRow::Reset()
{
    const bool wanted = GetBoolOptionDefault(option);
    // Only raises a flag: OptionsGump::ResetTab clears it, resets the tab's rows and then composes
    // once if any of them set it.
    if (wanted != value && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}

int32_t ColorOptionRow::Height() { return LabelHeight(kLabelWidth) + 1; }

void ColorOptionRow::Draw(OptionImage image, int32_t y)
{
    int32_t w = 0, h = 0;
    GetGumpSize(212, &w, &h);
    // The swatch is prepared in its own block so that the zero pixels of the art can be found and
    // coloured before anything reaches the page.
    PixelBlock swatch(static_cast<uint16_t>(std::max(1, w)), static_cast<uint16_t>(std::max(1, h)));
    DrawArt(swatch, 212, 0, 0);
    // A hue outside the table leaves the swatch unpainted.
    bool paint = true;
    uint16_t colour = static_cast<uint16_t>(value);
    if (hue) {
        // The hue number is checked first because GetHueColors is called only for a valid one.
        paint = value >= 0 && IsValidHueNumber(value);
        colour = paint ? GetHueColors(value)[0] : 0;
    }
    if (paint)
        for (uint16_t& p : swatch.pixels)
            if (p == 0)
                p = static_cast<uint16_t>(colour | 1);
    // These pixels are written by hand, so the area must be noted here; otherwise the window would
    // not put its frame back under the swatch before the next picture.
    image.MarkDrawn(70, y, 70 + int64_t{swatch.width}, int64_t{y} + swatch.height);
    for (int32_t row = 0; row < swatch.height; ++row)
        for (int32_t col = 0; col < swatch.width; ++col)
            if (image.Contains(70 + col, y + row) && swatch.At(col, row) != 0)
                image.At(70 + col, y + row) = swatch.At(col, row);
    DrawLabel(image, 96, y, kLabelWidth);
}

void ColorOptionRow::Apply() { SetColorOption(option, value); }

void ColorOptionRow::Reset()
{
    const int32_t wanted = GetColorOptionDefault(option);
    if (wanted != value && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}

// With a label 18 pixels high and three choices, this is 18 + 75 + 1 = 94. Draw and Click both
// work back from this total, so the three must change together.
int32_t RadioOptionRow::Height() { return LabelHeight(kWideLabelWidth) + 25 * static_cast<int32_t>(choices.size()) + 1; }

void RadioOptionRow::Draw(OptionImage image, int32_t y)
{
    DrawLabel(image, 70, y, kWideLabelWidth);
    const int32_t n = static_cast<int32_t>(choices.size());
    int32_t top = y + Height() - 25 * n - 1;
    RowText settings;
    for (const std::u16string& choice : choices) {
        const int32_t art = EqualNoCase(choice, value) ? 209 : 208;
        DrawArt(image, art, 70, top);
        DrawText(image, choice, GumpArtWidth(art) + 76, top, kWideLabelWidth);
        top += 25;
    }
}

bool RadioOptionRow::Click(int32_t, int32_t y, int32_t rowY)
{
    const int32_t n = static_cast<int32_t>(choices.size());
    // Without choices the clamp below would have an upper bound of -1 and there would be nothing
    // to index.
    if (n == 0)
        return true;
    // With that 94-pixel row, a click 50 pixels down gives (75 + 50 - 94 + 1) / 25 = 1, the second
    // choice. Clicks on the label pick the first choice, and drags past the end pick the last.
    const int32_t index = std::clamp((25 * n + (y - rowY) - Height() + 1) / 25, 0, n - 1);
    if (!EqualNoCase(choices[static_cast<size_t>(index)], value)) {
        value = choices[static_cast<size_t>(index)];
        Changed();
    }
    return true;
}

void RadioOptionRow::Apply() { SetStringOption(option, value); }

void RadioOptionRow::Reset()
{
    const std::u16string wanted = Widen(GetStringOptionDefault(option));
    if (!EqualNoCase(wanted, value) && gump != nullptr)
        gump->redrawNeeded = true;
    // The default's spelling is stored even when only the case differs; that needs no redraw,
    // because Draw compares without case.
    value = wanted;
}

// The 76 is three choices of 25 pixels plus one, and both Draw and Click subtract it again to find
// the first choice.
int32_t FontOptionRow::Height() { return LabelHeight(kWideLabelWidth) + 76; }

void FontOptionRow::Draw(OptionImage image, int32_t y)
{
    DrawLabel(image, 70, y, kWideLabelWidth);
    int32_t top = y + Height() - 76;
    RowText settings;
    for (int32_t font = 0; font < 3; ++font) {
        const int32_t art = font == value ? 209 : 208;
        DrawArt(image, art, 70, top);
        // Set anew for each pass so that every sample appears in the font it selects.
        SetUnicodeFont(font);
        DrawText(image, u"This Font", GumpArtWidth(art) + 76, top, kWideLabelWidth);
        top += 25;
    }
}

bool FontOptionRow::Click(int32_t, int32_t y, int32_t rowY)
{
    const int32_t choice = std::clamp((y - rowY - Height() + 76) / 25, 0, 2);
    if (choice != value) {
        value = choice;
        Changed();
    }
    return true;
}

void FontOptionRow::Apply() { SetFontOption(option, value); }

void FontOptionRow::Reset()
{
    // Only fonts 0 to 2 have a choice here; a default outside them would leave none marked.
    const int32_t wanted = std::clamp(GetFontOptionDefault(option), 0, 2);
    if (wanted != value && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}

int32_t SliderOptionRow::BarLength() { return GumpArtWidth(213) + 3 * GumpArtWidth(214) + GumpArtWidth(215); }

int32_t SliderOptionRow::Height() { return LabelHeight(kWideLabelWidth) + 21; }

void SliderOptionRow::Draw(OptionImage image, int32_t y)
{
    DrawLabel(image, 70, y, kWideLabelWidth);
    const int32_t bar = y + Height() - 21;
    int32_t x = 70;
    DrawArt(image, 213, x, bar);
    x += GumpArtWidth(213);
    for (int32_t i = 0; i < 3; ++i, x += GumpArtWidth(214))
        DrawArt(image, 214, x, bar);
    DrawArt(image, 215, x, bar);
    x += GumpArtWidth(215);
    {
        RowText settings;
        DrawText(image, Widen(std::to_string(value)), x + 6, bar, 60);
    }
    // Equal bounds keep the knob at the bar's start. The bounds come from the options table and
    // may lie the whole 32-bit range apart: the position is worked out in 64 bits.
    const int64_t span = int64_t{maximum} - minimum;
    // The knob's own width is taken off so that at the maximum its right edge meets the bar's end.
    // With bounds 0 to 100, value 25 and a travel of 180, the knob lies at 70 + 45 = 115.
    const int64_t travel = BarLength() - GumpArtWidth(216);
    const int32_t knob = span != 0 ? ClampToInt32(70 + (int64_t{value} - minimum) * travel / span) : 70;
    DrawArt(image, 216, knob, bar);
}

// The height of the pointer is ignored and true is returned, so a drag keeps adjusting the value
// even when it strays above or below the bar.
bool SliderOptionRow::Click(int32_t x, int32_t, int32_t)
{
    const int32_t length = BarLength();
    int32_t wanted = value;
    if (x <= 70)
        wanted = minimum;
    else if (x >= 70 + length)
        wanted = maximum;
    else if (length > 0)
        wanted = ClampToInt32(minimum + (int64_t{maximum} - minimum) * (x - 70) / length);
    if (wanted != value) {
        value = wanted;
        Changed();
    }
    return true;
}

void SliderOptionRow::Apply() { SetIntOption(option, value); }

void SliderOptionRow::Reset()
{
    const int32_t wanted = GetIntOptionDefault(option);
    if (wanted != value && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}
