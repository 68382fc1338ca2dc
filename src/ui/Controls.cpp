/*
 * Implements press, hover, drawing and notification for push buttons, labelled buttons, scroll
 * thumbs and on/off toggles. Mouse events change a control's state fields, the drawing code picks
 * art from them, and the parent gump hears of the result through a callback or a method such as
 * OnScroll or OnChildChanged. Plain buttons and thumbs draw their art straight to the target,
 * while labelled buttons and toggles compose into an image block they keep. A call into the parent
 * may destroy the control, so members are used afterwards only once IsValidObject has confirmed
 * it.
 */
#include "ui/Controls.h"

#include "ui/Cursor.h"
#include "ui/GumpDraw.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/KeptArt.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"

#include <algorithm>

namespace {

constexpr int32_t kDisabledHue = 960;

bool ScreenRectMisses(const Gump* gump, const ScreenRect& clip)
{
    return !RectsOverlap(gump->ScreenBounds(), clip);
}

// A block drawn into as a PixelBlock (stride = width) and copied back into the image block.
void ComposeIntoBlock(uint16_t* block, int32_t stride, const PixelBlock& composed)
{
    CopyPixelRows(composed.height, composed.width, GumpBlockPixels(block), composed.pixels.data(), stride,
                  composed.width);
}

} // namespace

// --- ButtonGump

ButtonGump::ButtonGump(int32_t x, int32_t y, int32_t buttonMode, int32_t initialImage, ButtonCallback buttonCallback,
                       int32_t normalArt, int32_t pressed, int32_t shownWhenMinimised)
    : mode(buttonMode), pressedArt(pressed), visibleWhenMinimised(shownWhenMinimised), callback(buttonCallback)
{
    m_debugName = "Button gump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_artId = normalArt;
    GetGumpSize(normalArt != 0 ? normalArt : pressed, &m_width, &m_height);
    m_stride = m_width;
    m_imageCount = 2;
    m_images.Grow(2);
    m_currentImage = initialImage;
    m_shownWhenMinimised = shownWhenMinimised;
}

ButtonGump::ButtonGump(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t buttonMode,
                       int32_t initialImage, ButtonCallback buttonCallback, int32_t shownWhenMinimised)
    : mode(buttonMode), visibleWhenMinimised(shownWhenMinimised), callback(buttonCallback)
{
    m_debugName = "Button gump";
    m_x = m_restoredX = m_minimisedX = left;
    m_y = m_restoredY = m_minimisedY = top;
    m_artId = 0;
    // Both corners count, so 10 to 20 is 11 pixels, which the next line rounds up to 12.
    m_width = right - left + 1;
    m_width += m_width & 1;
    m_height = bottom - top + 1;
    m_stride = m_width;
    m_imageCount = 2;
    m_images.Grow(2);
    m_currentImage = initialImage;
    m_shownWhenMinimised = shownWhenMinimised;
}

// Stores the id before the call, because the callback receives only the parent and can tell its
// buttons apart by m_lastButtonId. The result tells the caller whether the button's members may
// still be used.
bool ButtonGump::Fire()
{
    Gump* parent = m_parent;
    if (hasButtonId != 0 && parent != nullptr && IsValidObject(parent))
        parent->m_lastButtonId = buttonId;
    if (callback != nullptr)
        callback(parent);
    // The callback may have closed the window, and the button with it.
    return IsValidObject(this);
}

void ButtonGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    if (m_parent != nullptr && IsValidObject(m_parent) && m_parent->m_minimised != 0 && visibleWhenMinimised == 0)
        return;
    if (ScreenRectMisses(this, clip))
        return;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    // Image 1 wins over hover, and hover over flashing. The disabled hue applies to the pressed
    // and normal art; a disabled button ignores its hover art.
    if (m_currentImage == 1) {
        if (pressedArt != 0)
            DrawGumpArtToTarget(pressedArt, sx, sy, clip, disabled != 0 ? kDisabledHue : -1);
    } else if (hovering != 0 && overArt != 0 && disabled == 0) {
        DrawGumpArtToTarget(overArt, sx, sy, clip);
    } else if (m_artId != 0) {
        if (flashOn != 0 && flashArt != 0)
            DrawGumpArtToTarget(flashArt, sx, sy, clip);
        else
            DrawGumpArtToTarget(m_artId, sx, sy, clip, disabled != 0 ? kDisabledHue : -1);
    }
}

bool ButtonGump::HitTest(int32_t x, int32_t y)
{
    if (m_visible == 0 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    // Without normal art, or with pixelHitTest off, the whole rectangle is hit. Otherwise a pixel
    // of colour 0 counts as a hole, and a click there misses the button.
    if (pixelHitTest == 0 || m_artId == 0)
        return true;
    DecodedArt art = GetDecodedGumpArt(m_artId);
    if (art.pixels == nullptr || x >= art.width || y >= art.height)
        return false;
    return art.pixels[static_cast<size_t>(y) * art.width + x] != 0;
}

void ButtonGump::OnLeftButtonDown(int32_t, int32_t)
{
    // Raising the parent comes before any state change, and the button is checked again in case
    // the call ended with it deleted.
    if (m_parent != nullptr && IsValidObject(m_parent) && m_parent->ComesForwardWithButtons()) {
        m_parent->BringToFront(0);
        if (!IsValidObject(this))
            return;
    }
    pressed = 1;
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->m_repeatCount = 0;
    if (disabled != 0)
        return;
    if (mode == kClick) {
        m_currentImage = 1;
    } else if (mode == kRepeat) {
        m_currentImage = 1;
        // A repeat button acts at once on the press. If the callback deleted it, the countdown
        // must not be written.
        if (!Fire())
            return;
        repeatCountdown = 5;
    }
}

void ButtonGump::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    // Capture is released before Fire, since the button may no longer exist after it.
    SetCaptureGump(nullptr);
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->m_repeatCount = 0;
    if (disabled != 0)
        return;
    if (mode == kClick) {
        m_currentImage = 0;
        Fire();
    } else if (mode == kToggle) {
        // The flip comes first so that the callback already sees the new state. The parent then
        // also gets OnChildChanged, but only if both it and the button survived the callback.
        m_currentImage = m_currentImage == 0 ? 1 : 0;
        Gump* parent = m_parent;
        if (!Fire())
            return;
        if (parent != nullptr && IsValidObject(parent))
            parent->OnChildChanged(this);
    } else if (mode == kRepeat) {
        m_currentImage = 0;
    }
}

void ButtonGump::OnRightButtonDown(int32_t x, int32_t y)
{
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnRightButtonDown(x, y);
}

void ButtonGump::OnRightButtonUp(int32_t x, int32_t y)
{
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnRightButtonUp(x, y);
}

void ButtonGump::OnMouseOver(int32_t, int32_t)
{
    hovering = 1;
    SetStandardCursor(0);
}

void ButtonGump::OnMouseLeave() { hovering = 0; }

void ButtonGump::OnMouseTick()
{
    if (pressed == 0 || disabled != 0 || mode != kRepeat || callback == nullptr)
        return;
    // With the countdown at 5, the first five ticks after a press only count down; from the sixth
    // on, each tick fires.
    if (repeatCountdown > 0) {
        --repeatCountdown;
        return;
    }
    Fire();
}

// Runs one counter through the off frames and then the on frames. With 10 and 1, flashOn is 0 for
// calls 1 to 10 and 1 for calls 11 and 12, because the counter restarts only after passing the
// sum.
void ButtonGump::Update()
{
    flashOn = 0;
    ++flashCounter;
    if (flashCounter > flashOffFrames) {
        flashOn = 1;
        if (flashCounter > flashOffFrames + flashOnFrames)
            flashCounter = 0;
    }
}

// --- TextButtonGump

TextButtonGump::TextButtonGump(int32_t x, int32_t y, int32_t buttonMode, int32_t initialImage,
                               ButtonCallback buttonCallback, int32_t normalArt, int32_t pressed,
                               int32_t shownWhenMinimised)
    : ButtonGump(x, y, buttonMode, initialImage, buttonCallback, normalArt, pressed, shownWhenMinimised)
{
    flashOnFrames = 5;
    int32_t w = 0, h = 0;
    GetGumpSize(normalArt, &w, &h);
    // Slot 0 holds art and label together; Draw composes into it when the state changes and
    // otherwise just copies it out.
    m_images[0].block = AllocGumpBlock(w, h, w);
}

void TextButtonGump::SetText(const char16_t* text)
{
    label.AssignWide(text);
    // 0 matches no state that Draw computes, so the next visible Draw composes the new label.
    drawnState = 0;
    UnicodeFontScope font(1);
    // A label wider than the button starts at 0 instead of a negative offset. Below, a height of
    // 24 gives h = 4 and textY = 3, while heights under 20 give 0.
    textX = std::max(0, (m_width - GetUnicodeTextWidth(label.GetText())) / 2);
    int32_t h = (m_height - 16) / 2;
    textY = h >= 2 ? h - 1 : 0;
}

void TextButtonGump::SetLocalizedText(int32_t number)
{
    WString text;
    GetLocalizedString(text, number, true);
    SetText(text.GetText());
}

// Unlike the base version, restarts the counter at each change: with 10 off and 5 on frames, the
// flash settles into 11 calls off and 6 calls on.
void TextButtonGump::Update()
{
    if (flashArt == 0) {
        flashOn = 0;
        // Parks the counter at its limit, so that once flashArt is set the very next call turns
        // the flash on.
        flashCounter = flashOffFrames;
        return;
    }
    ++flashCounter;
    if (flashOn == 0 && flashCounter > flashOffFrames) {
        flashOn = 1;
        flashCounter = 0;
    } else if (flashOn != 0 && flashCounter > flashOnFrames) {
        flashOn = 0;
        flashCounter = 0;
    }
}

void TextButtonGump::Draw(const ScreenRect& clip)
{
    uint16_t* block = ImageBlock(0);
    if (m_visible == 0 || block == nullptr)
        return;
    UnicodeFontScope font(1);
    // Advances the flash before the clip test, so its rhythm continues while the button lies
    // outside the redrawn area.
    Update();
    if (ScreenRectMisses(this, clip))
        return;
    // 3 is pressed, 2 is hovered or flashing with over art present, 1 is normal. Here flashArt
    // only enables flashing; the picture shown for it is overArt.
    uint8_t state = m_currentImage == 1 ? 3 : ((hovering != 0 || flashOn != 0) && overArt != 0 ? 2 : 1);
    if (state != drawnState) {
        drawnState = state;
        int32_t art = state == 3 ? pressedArt : (state == 2 ? overArt : m_artId);
        if (art != 0) {
            int32_t w = GumpBlockWidth(block), h = GumpBlockHeight(block);
            PixelBlock composed(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
            DrawGump(SpanCopyOpaque, art, 0, 0, composed.pixels.data(), w, h);
            ScreenRect inside{0, 0, w, h};
            uint16_t colour = state == 1 ? static_cast<uint16_t>(textColor) : uint16_t{0x7FE0};
            DrawUnicodeText(composed.pixels.data(), w, label.GetText(), textX, textY + (state == 3 ? 2 : 0), colour,
                            inside);
            ComposeIntoBlock(block, m_stride, composed);
        }
    }
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    BlitToGumpTarget(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, clip,
                     true);
}

// --- ThumbGump

ThumbGump::ThumbGump(int32_t x, int32_t y, int32_t isVertical, int32_t trackEnd, Gump* parent, int32_t art)
    : vertical(isVertical)
{
    m_debugName = "Thumb gump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_parent = parent;
    m_artId = art;
    GetGumpSize(art, &m_width, &m_height);
    m_stride = m_width;
    m_imageCount = 1;
    // Travel ends where the thumb's far edge meets the track end: an end of 200 and a 20-pixel
    // thumb give maxY 180. Equal limits on the other axis pin the thumb to its line.
    if (vertical != 0) {
        minX = maxX = x;
        minY = y;
        maxY = trackEnd - m_height;
    } else {
        minY = maxY = y;
        minX = x;
        maxX = trackEnd - m_width;
    }
}

void ThumbGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0 || ScreenRectMisses(this, clip))
        return;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    DrawGumpArtToTarget(hovering != 0 && overArt != 0 ? overArt : m_artId, sx, sy, clip);
}

bool ThumbGump::HitTest(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

void ThumbGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    dragging = 1;
    m_pressX = x;
    m_pressY = y;
}

void ThumbGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (dragging == 0)
        return;
    // The mouse position is relative to the thumb, so its distance from the press point is the
    // distance to move: m_y 40, pressed at 5 and now at 12, gives 47. The inner max keeps the
    // clamp limits in order when the track is shorter than the thumb.
    int32_t nx = std::clamp(m_x + (x - m_pressX), minX, std::max(minX, maxX));
    int32_t ny = std::clamp(m_y + (y - m_pressY), minY, std::max(minY, maxY));
    MoveGumpBy(this, nx - m_x, ny - m_y, 1, nullptr, 0);
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnScroll(Position(), Range(), this);
}

void ThumbGump::OnLeftButtonUp(int32_t, int32_t)
{
    dragging = 0;
    SetCaptureGump(nullptr);
    // Sent after a plain click too, whether or not the thumb moved.
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnScrollEnd(Position(), Range(), this);
}

void ThumbGump::OnRightButtonDown(int32_t x, int32_t y)
{
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnRightButtonDown(x, y);
}

void ThumbGump::OnRightButtonUp(int32_t x, int32_t y)
{
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnRightButtonUp(x, y);
}

void ThumbGump::OnMouseOver(int32_t, int32_t)
{
    SetStandardCursor(0);
    hovering = 1;
}

void ThumbGump::OnMouseLeave() { hovering = 0; }

// Writes only the coordinate along the track; the parent gets no OnScroll, unlike after a drag.
void SetThumbPosition(ThumbGump* thumb, int32_t value, int32_t maximum)
{
    if (thumb == nullptr)
        return;
    int32_t& position = thumb->vertical != 0 ? thumb->m_y : thumb->m_x;
    int32_t low = thumb->vertical != 0 ? thumb->minY : thumb->minX;
    int32_t high = thumb->vertical != 0 ? thumb->maxY : thumb->maxX;
    // The product is formed in 64 bits so that large values do not overflow. On a track from 10 to
    // 110, 50 of 100 gives 10 + 101 * 50 / 100 = 60; 100 of 100 gives 111, which the clamp brings
    // back to 110.
    int64_t at = maximum == 0 ? low : low + int64_t{high - low + 1} * value / maximum;
    position = static_cast<int32_t>(std::clamp<int64_t>(at, low, std::max(low, high)));
}

// --- ToggleControlGump

ToggleControlGump::ToggleControlGump(int32_t x, int32_t y, int32_t offArt, int32_t on, int32_t font, int32_t colour,
                                     const char* label, int32_t initiallyOn, int32_t disabledOff, int32_t disabledOn)
    : onArt(on), disabledOffArt(disabledOff), disabledOnArt(disabledOn), textColor(colour)
{
    m_debugName = "ToggleControl gump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_artId = offArt;
    int32_t artW = 0, artH = 0, w = 0, h = 0, ascent = 0;
    GetGumpSize(offArt, &artW, &artH);
    GetAsciiTextExtent(font, label != nullptr ? label : "", &w, &h, &ascent);
    // Art, a 4-pixel gap and the text, then rounded up to even: 21 + 30 + 4 = 55 becomes 56.
    m_width = artW + w + 4;
    m_width += m_width & 1;
    m_height = artH;
    m_stride = m_width;
    m_imageCount = 1;
    uint16_t* block = AllocGumpBlock(m_width, m_height, m_stride);
    m_images[0].block = block;
    if (block != nullptr && label != nullptr && IsAsciiFontLoaded(font)) {
        ScreenRect inside{0, 0, m_width, m_height};
        // The label is drawn only here. RedrawToggle clears the art box, at most one pixel wider
        // than the art, so the 4-pixel gap keeps the text intact.
        DrawAsciiText(artW + 4, (artH - h) / 2 + ascent + 2, font, textColor, label, GumpBlockPixels(block), m_stride,
                      inside);
    }
    isOn = initiallyOn != 0 ? 1 : 0;
    RedrawToggle(this);
}

void RedrawToggle(ToggleControlGump* toggle)
{
    if (toggle == nullptr)
        return;
    uint16_t* block = toggle->ImageBlock(0);
    if (block == nullptr)
        return;
    int32_t artW = 0, artH = 0;
    GetGumpSize(toggle->m_artId, &artW, &artH);
    artW += artW & 1;
    int32_t w = std::min(artW, GumpBlockWidth(block)), h = std::min(artH, GumpBlockHeight(block));
    uint16_t* pixels = GumpBlockPixels(block);
    // Goes row by row because each row also holds label pixels to the right of the box, which must
    // stay.
    for (int32_t y = 0; y < h; ++y)
        FillPixels(pixels + static_cast<size_t>(y) * toggle->m_stride, static_cast<size_t>(w), uint16_t{0});
    int32_t art;
    // overOffArt alone decides whether hover pictures are in use, and hovering takes precedence
    // over the disabled art.
    if (toggle->overOffArt != 0 && toggle->hovering != 0)
        art = toggle->isOn != 0 ? toggle->overOnArt : toggle->overOffArt;
    else if (toggle->disabled != 0)
        art = toggle->isOn != 0 ? toggle->disabledOnArt : toggle->disabledOffArt;
    else
        art = toggle->isOn != 0 ? toggle->onArt : toggle->m_artId;
    // Over the cleared box: the art's kept decoding copied.
    LayKeptDecodedArt(art, pixels, toggle->m_stride, w, h);
}

void ToggleControlGump::Draw(const ScreenRect& clip) { DrawImageOnly(clip); }

bool ToggleControlGump::HitTest(int32_t x, int32_t y) { return HitTestBounds(x, y); }

void ToggleControlGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    if (m_parent != nullptr && IsValidObject(m_parent)) {
        m_parent->BringToFront(0);
        if (!IsValidObject(this))
            return;
    }
    pressed = 1;
    m_pressX = x;
    m_pressY = y;
}

void ToggleControlGump::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    SetCaptureGump(nullptr);
    if (disabled != 0)
        return;
    isOn = isOn != 0 ? 0 : 1;
    // The picture is rebuilt before the parent is told, so nothing here touches the toggle after
    // that call.
    RedrawToggle(this);
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnChildChanged(this);
}

void ToggleControlGump::OnRightButtonUp(int32_t x, int32_t y)
{
    SetCaptureGump(nullptr);
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnRightButtonUp(x, y);
}

void ToggleControlGump::OnMouseOver(int32_t, int32_t)
{
    // Recomposes only when hovering begins, so repeated calls while the pointer stays do no extra
    // drawing.
    if (hovering == 0) {
        hovering = 1;
        if (overOffArt != 0)
            RedrawToggle(this);
    }
    if (disabled == 0)
        SetStandardCursor(0);
}

void ToggleControlGump::OnMouseLeave()
{
    if (hovering != 0) {
        hovering = 0;
        if (overOffArt != 0)
            RedrawToggle(this);
    }
}
