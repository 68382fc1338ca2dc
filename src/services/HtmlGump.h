// The control that shows a text document in a rectangle of a window (the shop and bill rows,
// and later the server gumps, messenger, web and help windows): the text is an HTML document laid
// out and drawn in the control's rectangle. Until the control itself is built it has no frame,
// scroll bar, links or editing.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <string>
#include <string_view>

class HtmlGump : public Gump {
public:
    // A 1 x 1 control at (0, 0); with attach it is attached to the parent.
    HtmlGump(Gump* parent, int32_t id, int32_t flags, int32_t tabToParent, bool attach);

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    bool HasTransparency() override { return false; }

    // Moves the control within its parent, gives it an image of the size and redraws.
    void SetHtmlBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    // The text and its colour; redraws.
    void SetHtmlText(std::u16string_view text, uint16_t colour);
    void Redraw();

    const std::u16string& Text() const { return m_text; }
    int32_t id = 0;
    int32_t flags = 0;

private:
    std::u16string m_text;
    uint16_t m_colour = 0;
};

// The height the text takes laid out at the width (its document's layout).
int32_t MeasureHtmlTextHeight(std::u16string_view text, int32_t width);
