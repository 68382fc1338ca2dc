/*
 * Supplies the font-dependent half of the 8-bit text field: glyph tests, text measuring and
 * composing of the field's image, plus a framed variant with hover and highlight colours. Editing
 * happens in TextEntryBase, which calls the measuring overrides here to place the caret, scroll,
 * and decide whether a typed character may stay. Both Redraw versions fill a background, pass it
 * to DrawTextLayer and store the result in the field. A double click can start mobile targeting;
 * PendingTargetControl carries the field across to OnInputControlTarget, which fills it in and
 * tells the parent.
 */
#include "ui/TextEntry.h"

#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/Targeting.h"
#include "ui/TextEntryDraw.h"
#include "ui/WindowServices.h"

#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/KeptArt.h"
#include "graphics/SurfacePrimitives.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "world/View.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

InputControlGump* PendingTargetControl = nullptr;

// --- InputControlGump

InputControlGump::InputControlGump(int32_t x, int32_t y, int32_t art, int32_t disabled, uint8_t fieldMode,
                                   int32_t limit, uint16_t fieldFont, uint16_t colour, int32_t isEditable,
                                   int32_t isCentred, int32_t barWidth)
{
    InitArtField(x, y, art, disabled, barWidth, fieldMode, limit, fieldFont, colour, isEditable, isCentred);
    Redraw();
}

InputControlGump::InputControlGump(int32_t x, int32_t y, uint16_t width, uint16_t height, uint8_t fieldMode,
                                   int32_t limit, uint16_t fieldFont, uint16_t colour, int32_t isEditable,
                                   int32_t isCentred, int32_t bar)
{
    InitPlainField(x, y, width, height, bar, fieldMode, limit, fieldFont, colour, isEditable, isCentred);
    Redraw();
}

InputControlGump::~InputControlGump()
{
    // Targeting can outlast the field. With the pointer cleared, a later callback finds no control
    // instead of writing to a destroyed one.
    if (PendingTargetControl == this)
        PendingTargetControl = nullptr;
    // Cleared here, not by the base: releasing the focus redraws the field, which the base
    // destructor can no longer do.
    if (FocusGump == this)
        FocusGump = nullptr;
}

bool InputControlGump::HasGlyph(int32_t character) const { return HasAsciiGlyph(font, character); }

// The two flags add up: with both set, a character must pass both tests.
bool InputControlGump::PassesFilter(int32_t c) const
{
    if (nameCharsOnly != 0 && !IsAlphanumeric(c) && c != ' ' && c != '\'' && c != '-' && c != '.')
        return false;
    return alphanumericOnly == 0 || IsAlphanumeric(c);
}

int32_t InputControlGump::CountFitting(const char* s, int32_t width) const
{
    // Callers subtract margins from a width or a click position, so zero and negative widths do
    // arrive here and count as nothing fitting.
    return width > 0 ? CountAsciiCharsFitting(font, s, width) : 0;
}

int32_t InputControlGump::WidthN(int32_t n, const char* s) const { return GetAsciiTextWidth(font, n, s); }

int32_t InputControlGump::CharWidth(char c) const
{
    // Plain char may be signed; without the cast, codes from 128 up would reach the glyph lookup
    // as negative numbers.
    return GetAsciiGlyphWidth(font, static_cast<unsigned char>(c));
}

int32_t InputControlGump::WrappedIndexAt(const char* s, int32_t width, int32_t x, int32_t y) const
{
    return GetAsciiWrappedIndexAt(font, s, width, x, y);
}

// KeyCharacter calls this after the character is already in the buffer and takes it out again on
// false. The text is measured with a trailing "_" so that the caret also has room. A multi-line
// field is limited by its height, a noScroll field by its width (100 pixels wide means under 94 of
// text), and other fields scroll, so they accept everything here.
bool InputControlGump::FitsAfterInsert() const
{
    // One longer than kBufferSize, because the caret character goes in front of the terminator.
    char probe[kBufferSize + 1];
    int32_t length = Length();
    std::memcpy(probe, text, static_cast<size_t>(length));
    probe[length] = '_';
    probe[length + 1] = 0;
    if (multiLine != 0) {
        int32_t widest = 0, total = 0, baseline = 0;
        GetAsciiWrappedExtent(font, probe, m_width - 6, &widest, &total, &baseline, 0);
        return total < m_height;
    }
    if (noScroll != 0) {
        int32_t w = 0, h = 0, baseline = 0;
        GetAsciiTextExtent(font, probe, &w, &h, &baseline);
        return w < m_width - 6;
    }
    return true;
}

void InputControlGump::OnDoubleClick()
{
    // A target cursor that is already up belongs to another request, whose callback must not be
    // replaced.
    if (targetOnDoubleClick == 0 || IsTargetCursorUp())
        return;
    GetTextOutput().SystemText(0, 3, "Select a player.");
    PendingTargetControl = this;
    SetTargetCursor();
    SetTargetCallback(OnInputControlTarget);
}

void OnInputControlTarget(const CommandTarget* target)
{
    InputControlGump* control = PendingTargetControl;
    // The targeting state is dropped before the checks, so a failed or cancelled choice ends it
    // too.
    PendingTargetControl = nullptr;
    SetTargetCallback(nullptr);
    ClearTargetCursor();
    if (target == nullptr || !target->isMobile || control == nullptr || !IsValidObject(control)) {
        GetTextOutput().SystemText(0, 3, "Not a mobile.");
        return;
    }
    control->value = static_cast<int32_t>(target->serial);
    // SetText does not redraw, hence the explicit Redraw. The parent is told last, when value and
    // text already agree.
    control->SetText("(mobile)");
    control->Redraw();
    SendPacket(BuildNameRequest(target->serial));
    if (control->m_parent != nullptr && IsValidObject(control->m_parent))
        control->m_parent->OnChildChanged(control);
}

void InputControlGump::Redraw()
{
    ClearComposePending();
    // One kept canvas rather than a new one per redraw.
    static PixelBlock block;
    // The canvas still holds whichever field was drawn last, so it is sized and cleared for this
    // one before anything is drawn.
    ResetPixelBlock(block, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    int32_t art = CurrentArt();
    if (noBackground == 0) {
        if (barBackground != 0)
            DrawGumpBar(art, block);
        else
            // Over the clear canvas: the art's kept decoding copied.
            LayKeptDecodedArt(art, block.pixels.data(), block.width, block.width, block.height);
    }
    DrawTextLayer(block, textColor);
    StoreFieldImage(*this, block);
}

// Draws one of three layouts. With focus, the text starts at scrollOffset and has a caret; without
// it, a left-aligned or password field draws the same text alone; a centred field ignores the
// scroll and shows its text from the start.
void InputControlGump::DrawTextLayer(PixelBlock& block, int32_t colour, int32_t topMargin)
{
    if (block.pixels.empty())
        return;
    uint16_t* pixels = block.pixels.data();
    int32_t w = m_width, h = m_height, mx = marginX, my = std::max<int32_t>(marginY, topMargin);
    // A raised top margin moves the text down, not the bottom edge up: the caret below the
    // line stays inside.
    ScreenRect area{mx, my, std::max(mx, w - mx), std::max(my, h - marginY)};
    int32_t tw = 0, th = 0, ascent = 0;
    // A fixed sample is measured rather than the field's text, so the baseline does not move with
    // the letters typed.
    GetAsciiTextExtent(font, "Aq", &tw, &th, &ascent);
    int32_t baseline = ascent + my;
    char shown[kBufferSize];
    ShownText(shown);
    int32_t length = TextLength(shown, kBufferSize);
    // The value can be changed without touching the scroll, so the offset is bounded again by what
    // is shown now.
    int32_t from = std::clamp(scrollOffset, 0, length);
    bool focus = HasFocus();
    bool wrapped = mode != 1 && multiLine != 0 && password == 0;
    auto drawLine = [&](int32_t x, const char* s) {
        if (wrapped)
            // The wrapped draw takes the top of its first line, not the baseline.
            DrawAsciiTextWrapped(x, my, font, colour, s, w - 2 * mx, pixels, w, area, 0, 0, false);
        else
            DrawAsciiText(x, baseline, font, colour, s, pixels, w, area);
    };
    if (focus) {
        drawLine(mx, shown + from);
        int32_t cx = 0, cy = 0;
        // The caret index is made relative to the first drawn character: scroll 4 and caret 10
        // give 6.
        int32_t at = std::clamp(caret, from, length) - from;
        if (wrapped)
            GetAsciiCaretPos(font, at, shown + from, w - 2 * mx, &cx, &cy);
        else
            cx = GetAsciiTextWidth(font, at, shown + from);
        DrawAsciiText(mx + cx, baseline + cy + 2, font, kFieldTextHue, "_", pixels, w, area);
        return;
    }
    if (centred == 0 || password != 0) {
        drawLine(mx, shown + from);
        return;
    }
    int32_t textWidth = 0;
    GetAsciiTextExtent(font, shown, &textWidth, &th, &ascent);
    // Numbers are centred even when too wide, never shortened. Other text needs room for both
    // margins: in a field 100 wide with margin 4, a width of 91 is centred at x 4, while 92 gets
    // the ellipsis.
    if (mode == 1 || textWidth + 2 * mx < w)
        DrawAsciiText((w - textWidth) / 2, baseline, font, colour, shown, pixels, w, area);
    else
        DrawAsciiTextEllipsis(mx, baseline, font, colour, shown, pixels, w, area);
    if (disabled == 0 && mode != 1)
        DrawFieldArrow(block, m_artId, mx, my);
}

// --- StyledInputControlGump

StyledInputControlGump::StyledInputControlGump(int32_t x, int32_t y, uint16_t width, uint16_t height,
                                               uint8_t fieldMode, int32_t limit, uint16_t fieldFont, uint16_t colour,
                                               int32_t isEditable, int32_t isCentred, int32_t bar)
    : InputControlGump(x, y, width, height, fieldMode, limit, fieldFont, colour, isEditable, isCentred, bar)
{
    // During the base constructor the virtual call reaches only InputControlGump::Redraw, so the
    // framed image has to be composed here.
    Redraw();
}

void StyledInputControlGump::Redraw()
{
    ClearComposePending();
    static PixelBlock block;
    ResetPixelBlock(block, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    DrawGumpFrame(3000, block, true);
    int32_t colour = textColor;
    if (hovering != 0 && overTextColor != 0)
        colour = overTextColor;
    // Tested after hovering, so the highlight colour wins when both apply.
    if (highlighted != 0 && highlightTextColor != 0)
        colour = highlightTextColor;
    // The frame's edge belongs to the field's border: the text stays inside it, and one line of a
    // font shorter than the field sits in the middle rather than on the top edge.
    int32_t edgeWidth = 0, edgeHeight = 0;
    GetGumpSize(3000, &edgeWidth, &edgeHeight);
    int32_t top = edgeHeight;
    if (multiLine == 0) {
        int32_t textWidth = 0, textHeight = 0, ascent = 0;
        GetAsciiTextExtent(font, "Aq", &textWidth, &textHeight, &ascent);
        // With a field height of 30, a text height of 14 and an edge of 5, the text starts at 8.
        // Text taller than the field gives a negative middle, and the edge height applies.
        top = std::max(top, (m_height - textHeight) / 2);
    }
    DrawTextLayer(block, colour, top);
    if (iconArt >= 0) {
        int32_t w = 0, h = 0;
        GetGumpSize(iconArt, &w, &h);
        // Drawn after the text, so the icon covers any text reaching under it.
        DrawArtInto(block, iconArt, m_width - w - 3, 2);
    }
    StoreFieldImage(*this, block);
}

void StyledInputControlGump::OnMouseOver(int32_t x, int32_t y)
{
    // Read before the base call, which sets hovering. The base refreshes only when overArt is set,
    // so the redraw below covers the case where just the text colour changes.
    bool entering = hovering == 0;
    InputControlGump::OnMouseOver(x, y);
    if (entering && overArt == 0 && overTextColor != 0)
        Redraw();
}

void StyledInputControlGump::OnMouseLeave()
{
    // As on entering, the old state must be read before the base clears it.
    bool leaving = hovering != 0;
    InputControlGump::OnMouseLeave();
    if (leaving && overArt == 0 && overTextColor != 0)
        Redraw();
}
