// The tooltip box: HTML text wrapped in centring and size markup, fitted to a wide, low box over a
// checkerboard of gump art 9274 through which what lies below shows, darkened.
//
// The hover logic makes a new tooltip every frame while one shows. The box of the last text
// (with the font and colour it was made with) is kept, so a repeat is a copy of its picture, not
// two parses and a search for the width. The text is drawn into the tooltip's own picture rather
// than through a child view, which is what makes the copy whole.
#include "gumps/character/CharacterGumps.h"

#include "core/Options.h"
#include "core/WString.h"
#include "graphics/GumpArt.h"
#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"
#include "html/Html.h"
#include "ui/Gump.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPatternArt = 9274;
constexpr size_t kTextLimit = 1099; // the working copy holds 1100 units with its terminator

class TooltipGump final : public Gump {
public:
    TooltipGump(int32_t width, int32_t height, const std::vector<uint16_t>& picture)
    {
        m_width = m_stride = width;
        m_height = height;
        uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, width, height));
        std::copy(picture.begin(), picture.end(), pixels);
    }
    // What shows through the checker is darkened, three parts of the box to one of what lies
    // below: over a light window (the character list's rows) the words kept a light, busy ground
    // and the name under them showed through as brightly as they did.
    void Draw(const ScreenRect& clip) override
    {
        if (m_visible == 0)
            return;
        int32_t x = 0, y = 0;
        GumpToScreen(this, x, y);
        BlitGumpPixels(GumpBlockPixels(ImageBlock(0)), m_stride, m_width, m_height, x, y, clip,
                       GumpBlit::ThreeQuarterShade);
    }
    void OnLeftButtonDown(int32_t, int32_t) override { BringToFront(0); }
    void OnRightButtonUp(int32_t, int32_t) override { delete this; }
    void OnMouseLeave() override { delete this; }
};

struct TooltipBox {
    std::u16string text;
    int32_t font = -1;
    int32_t colour = -1;
    int32_t width = 0, height = 0;
    std::vector<uint16_t> picture;
};
TooltipBox& LastBox()
{
    static TooltipBox box;
    return box;
}
int32_t& TooltipFont()
{
    static int32_t font = 1;
    return font;
}

// The picture of a box: the checkerboard (every other pattern pixel, the phase alternating by
// row), then the text at (2, 2).
bool MakeBox(const std::u16string& text, int32_t font, int32_t colour, TooltipBox& box)
{
    std::u16string wrapped = text;
    if (text.size() < 1000) {
        static const char16_t* kSizes[] = {u"<CENTER><BASEFONT SIZE 7>", u"<CENTER><BASEFONT SIZE 4>",
                                           u"<CENTER><BASEFONT SIZE 1>"};
        wrapped = kSizes[font] + text + u"</CENTER>";
    }
    HtmlDocument document(wrapped, kHtmlReadOnly | kHtmlNoFrame | kHtmlNoScrollBar | kHtmlOutline, colour);
    int32_t usedWidth = 0, usedHeight = 0;
    document.Measure(65, &usedWidth, &usedHeight, 0, 0, false);
    if (usedHeight <= 0)
        return false;
    for (int32_t w = 65; w / usedHeight <= 1 && w < 2048;) {
        w += 16;
        document.Measure(w, &usedWidth, &usedHeight, 0, 0, false);
        if (usedHeight <= 0)
            return false;
    }
    box.width = std::clamp(usedWidth + 6, 1, 2048);
    box.height = std::clamp(usedHeight + 2, 1, 2048);
    box.picture.assign(static_cast<size_t>(box.width) * box.height, 0);
    int32_t aw = 0, ah = 0;
    GetGumpSize(kPatternArt, &aw, &ah);
    if (aw > 0 && ah > 0) {
        std::vector<uint16_t> pattern(box.picture.size(), 0);
        for (int32_t y = 0; y < box.height; y += ah)
            for (int32_t x = 0; x < box.width; x += aw)
                DrawGump(SpanCopy, kPatternArt, x, y, pattern.data(), box.width, box.height);
        for (int32_t y = 0; y < box.height; ++y)
            for (int32_t x = (y & 1); x < box.width; x += 2)
                box.picture[static_cast<size_t>(y) * box.width + x] = pattern[static_cast<size_t>(y) * box.width + x];
    }
    ScreenRect clip{2, 2, std::max(box.width - 2, 2), std::max(box.height - 2, 2)};
    document.Render(box.picture.data(), box.width, box.height, &clip, 0, -1, -1, false);
    return true;
}

} // namespace

Gump* CreateTooltipGump(const WString& text)
{
    if (text.GetText() == nullptr || text.GetLength() == 0)
        return nullptr;
    std::u16string content(text.GetText(), std::min<size_t>(static_cast<size_t>(text.GetLength()), kTextLimit));
    int32_t font = std::clamp(TooltipFont(), 0, 2);
    int32_t colour = GetOption(ColorOpt::ToolTipTextColor);
    TooltipBox& box = LastBox();
    if (box.text != content || box.font != font || box.colour != colour || box.picture.empty()) {
        TooltipBox made;
        if (!MakeBox(content, font, colour, made))
            return nullptr;
        made.text = content;
        made.font = font;
        made.colour = colour;
        box = std::move(made);
    }
    auto* tip = new TooltipGump(box.width, box.height, box.picture);
    AttachGump(tip, nullptr);
    return tip;
}

void SetToolTipFont(int32_t font)
{
    TooltipFont() = std::clamp(font, 0, 2);
    LastBox() = TooltipBox{};
}
