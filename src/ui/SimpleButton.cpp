/*
 * Draws a push button and reports its release to a listener. Press and release each set the
 * pressed flag before the face block is rendered again, and Draw paints the current art straight
 * to the target.
 */
#include "ui/Controls.h"

#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "ui/GumpDraw.h"
#include "ui/MouseInput.h"

#include <algorithm>

SimpleButton::SimpleButton() { m_debugName = "Simple button"; }

void SimpleButton::RenderFace()
{
    uint16_t* block = ImageBlock(0);
    uint16_t* pixels = GumpBlockPixels(block);
    if (pixels == nullptr)
        return;
    const int32_t stride = std::max(m_stride, GumpBlockWidth(block));
    // Whole rows are cleared with the stride DrawGump then uses, so nothing of the previous face
    // shows through.
    FillPixels(pixels, static_cast<size_t>(stride) * GumpBlockHeight(block), uint16_t{0});
    DrawGump(SpanCopyOpaque, CurrentArt(), 10, 7, pixels, stride, GumpBlockHeight(block));
}

void SimpleButton::Draw(const ScreenRect& clip)
{
    const uint16_t* block = ImageBlock(0);
    int32_t x = 0, y = 0;
    GumpToScreen(this, x, y);
    if (!RectsOverlap(ScreenRect{x, y, x + GumpBlockWidth(block), y + GumpBlockHeight(block)}, clip))
        return;
    DrawGumpArtToTarget(CurrentArt(), x, y, clip);
}

// Row 0 and column 0 do not count as hits: a button 20 wide takes x from 1 to 19.
bool SimpleButton::HitTest(int32_t x, int32_t y) { return x > 0 && x < m_width && y > 0 && y < m_height; }

void SimpleButton::OnLeftButtonDown(int32_t, int32_t)
{
    pressed = 1;
    RenderFace();
}

void SimpleButton::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    SetCaptureGump(nullptr);
    RenderFace();
    if (listener != nullptr)
        listener->Notify(eventCode);
}
