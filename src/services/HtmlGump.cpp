/*
 * Keeps a text and a colour for a rectangle of a window and turns them into pixels. Changing the
 * bounds or the text ends in Redraw, which clears the control's image and has a newly built
 * HtmlDocument render into it, clipped to the control. Draw only passes on to the base class, so
 * the picture changes through Redraw alone. Measuring a height uses the same document class but
 * needs no control.
 */
#include "services/HtmlGump.h"

#include "core/Placeholder.h"
#include "graphics/UnicodeFonts.h"
#include "services/Html.h"
#include "ui/GumpManager.h"

#include <algorithm>

HtmlGump::HtmlGump(Gump* parent, int32_t controlId, int32_t controlFlags, int32_t, bool attach)
    : id(controlId), flags(controlFlags)
{
    VELMORA_PLACEHOLDER("HTML gump");
    m_width = m_height = m_stride = 1;
    EnsureImageBlock(0, 1, 1);
    if (attach && parent != nullptr)
        AttachGump(this, parent);
}

void HtmlGump::Draw(const ScreenRect& clip)
{
    VELMORA_PLACEHOLDER("HTML gump");
    Gump::Draw(clip);
}

bool HtmlGump::HitTest(int32_t x, int32_t y)
{
    VELMORA_PLACEHOLDER("HTML gump");
    return m_ignoreMouse == 0 && x >= 0 && y >= 0 && x < m_width && y < m_height;
}

void HtmlGump::SetHtmlBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    VELMORA_PLACEHOLDER("HTML gump");
    m_x = x;
    m_y = y;
    // Both sides are at least one pixel, so a width of 0 or -5 becomes 1.
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    m_stride = m_width;
    Redraw();
}

void HtmlGump::SetHtmlText(std::u16string_view text, uint16_t colour)
{
    VELMORA_PLACEHOLDER("HTML gump");
    m_text = std::u16string(text);
    m_colour = colour;
    Redraw();
}

void HtmlGump::Redraw()
{
    VELMORA_PLACEHOLDER("HTML gump");
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    if (pixels == nullptr)
        return;
    // Zeroing every row first keeps earlier text from showing where the document draws nothing.
    std::fill(pixels, pixels + static_cast<size_t>(m_stride) * m_height, uint16_t{0});
    HtmlDocument document(m_text, 0, m_colour);
    ScreenRect clip{0, 0, m_width, m_height};
    document.Render(pixels, m_stride, m_height, &clip, 0, -1, -1, false);
}

int32_t MeasureHtmlTextHeight(std::u16string_view text, int32_t width)
{
    VELMORA_PLACEHOLDER("HTML gump");
    HtmlDocument document(text, 0, 0);
    int32_t widest = 0, height = 0;
    document.Measure(width, &widest, &height, 0, 0, false);
    return height;
}
