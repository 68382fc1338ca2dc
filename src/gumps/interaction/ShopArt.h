// The art, the sizes and the drawing the shop window and its bill share. Main thread only.
#pragma once

#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "services/Html.h"
#include "ui/Gump.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace shop_art {

constexpr int32_t kBuyArt = 2160, kBillBuyArt = 2161, kSellArt = 2162, kBillSellArt = 2163;
constexpr int32_t kThumbArt = 2088;
constexpr int32_t kSeparatorArt = 57;
constexpr int32_t kPlusArt = 55, kMinusArt = 56;
constexpr int32_t kAmountFont = 9;
constexpr int32_t kSignatureFont = 5;
// The list: left 30, top 58, right 228, bottom 236; drawn inside it shrunk by 2.
constexpr int32_t kListLeft = 30, kListTop = 58, kListRight = 228, kListBottom = 236;
constexpr int32_t kWorkLeft = 32, kWorkRight = 226, kWorkBottom = 234;
constexpr int32_t kRowMin = 44, kSeparator = 18;
constexpr int32_t kBillLeft = 17, kBillTop = 66, kBillRight = 243, kBillBottom = 156;
constexpr int32_t kBillLineHeight = 35;
constexpr int32_t kBillDx = 170, kBillDy = 214;
constexpr uint16_t kSelectedText = 0x4800, kText = 0x34E4;

// The step of the n-th repeat: 1 up to the 9th, then 2, 5 from the 20th and 10 from the 50th.
inline int32_t StepFor(int32_t count)
{
    return count < 10 ? 1 : count < 20 ? 2 : count < 50 ? 5 : 10;
}

inline void StoreBlock(Gump& gump, const PixelBlock& block)
{
    uint16_t* pixels = GumpBlockPixels(gump.EnsureImageBlock(0, block.width, block.height));
    if (pixels != nullptr && !block.pixels.empty())
        CopyPixelRows(block.height, block.width, pixels, block.pixels.data(), gump.m_stride, block.width);
}

inline PixelBlock Background(int32_t art)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    PixelBlock block(static_cast<uint16_t>(std::max(1, w)), static_cast<uint16_t>(std::max(1, h)));
    DrawGump(SpanCopyOpaque, art, 0, 0, block.pixels.data(), block.width, block.height);
    return block;
}

inline void DrawAmount(PixelBlock& block, int32_t right, int32_t top, int32_t value, int32_t colour, int32_t minX = 0)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    int32_t w = 0, h = 0, baseline = 0;
    GetAsciiTextExtent(kAmountFont, text, &w, &h, &baseline);
    int32_t x = std::max(minX, right - w);
    ScreenRect clip{0, 0, block.width, block.height};
    DrawAsciiText(x, top + baseline, kAmountFont, colour, text, block.pixels.data(), block.width, clip);
}

// Row texts only show: no caret, frame or scroll bar.
constexpr int32_t kRowTextFlags = kHtmlReadOnly | kHtmlNoScrollBar | kHtmlNoFrame;

inline void MakeTexts(Gump* owner, HtmlGump* (&texts)[10])
{
    for (HtmlGump*& text : texts) {
        text = new HtmlGump(owner, 0, kRowTextFlags, 0, true);
        text->m_visible = 0;
        text->m_ignoreMouse = 1;
        SetHtmlText(text, u" ", 0);
    }
}

} // namespace shop_art
