/*
 * Builds the small parts windows are assembled from: tiled border panels, a scroll bar and a popup
 * list. Panels hand pointer events to their parent in the parent's coordinates. The scroll bar
 * turns arrow clicks and thumb movement into OnScrollStep and OnScrollTo calls on its parent
 * widget, and SetScrollRange carries the position back to the thumb. The popup list joins four
 * panels, a text area and a scroll bar, and relays scrolling between the last two. Parents are
 * checked before use, since a notified parent may delete its children.
 */
#include "ui/Widgets.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/WString.h"
#include "graphics/GumpArt.h"
#include "graphics/KeptArt.h"
#include "graphics/Spans.h"
#include "graphics/UnicodeFonts.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
bool g_popupTextActive = false;
} // namespace

bool IsWidgetPopupTextActive() { return g_popupTextActive; }
void SetWidgetPopupTextActive(bool active) { g_popupTextActive = active; }

void NotifyParentOfClick(Gump* window)
{
    // The id is read from the window itself, so m_lastButtonId has to be set before this is
    // called.
    if (window != nullptr && IsValidObject(window))
        window->OnButton(window->m_lastButtonId);
}

// Checks the kind before the static_cast; null, invalid objects and other gumps all give null, so
// callers need a single test.
WidgetGump* AsWidget(Gump* gump)
{
    if (gump == nullptr || !IsValidObject(gump))
        return nullptr;
    if (gump->IsKind(GumpKind::Widget) || gump->IsKind(GumpKind::GMChatPart) || gump->IsWidgetWindow())
        return static_cast<WidgetGump*>(gump);
    return nullptr;
}

void WidgetGump::OnChildNotify(const char16_t* code, Gump*)
{
    // Each level passes itself on as the sender, so a parent sees its direct child and not the
    // widget that first raised the code. The climb ends at the first parent that is no widget.
    if (WidgetGump* parent = AsWidget(m_parent))
        parent->OnChildNotify(code, this);
}

namespace {

// A point of the gump in its parent's coordinates.
void ToParent(Gump* gump, int32_t& x, int32_t& y)
{
    // Goes by way of screen coordinates and changes x and y in place.
    GumpToScreen(gump, x, y);
    ScreenToGump(gump->m_parent, x, y);
}

int32_t GumpWidth(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return w;
}

int32_t GumpHeight(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return h;
}

// Forwards a pointer operation to the parent in its coordinates; the call is the caller's last
// use of the gump, since the parent may delete it.
void ForwardToParent(Gump* gump, void (Gump::*op)(int32_t, int32_t), int32_t x, int32_t y)
{
    Gump* parent = gump->m_parent;
    if (parent == nullptr || !IsValidObject(parent))
        return;
    // Converted before the call, while the gump is certain to exist.
    ToParent(gump, x, y);
    (parent->*op)(x, y);
}

void SizeImage(Gump* gump, int32_t width, int32_t height)
{
    // At least 1 by 1, so a strip of length 0 still gets a valid image block. The stride equals
    // the width, which the row copying below relies on.
    gump->m_width = std::max(width, 1);
    gump->m_height = std::max(height, 1);
    gump->m_stride = gump->m_width;
    gump->EnsureImageBlock(0, gump->m_width, gump->m_height);
}

} // namespace

// --- PanelControl

PanelControl::PanelControl(Gump* parent)
{
    m_debugName = "panel control";
    // A placeholder size until SetTiledGump gives the panel its art and length.
    SizeImage(this, 1, 1);
    AttachGump(this, parent);
}

void PanelControl::OnLeftButtonDown(int32_t x, int32_t y) { ForwardToParent(this, &Gump::OnLeftButtonDown, x, y); }
void PanelControl::OnLeftButtonUp(int32_t x, int32_t y) { ForwardToParent(this, &Gump::OnLeftButtonUp, x, y); }
void PanelControl::OnRightButtonUp(int32_t x, int32_t y) { ForwardToParent(this, &Gump::OnRightButtonUp, x, y); }
void PanelControl::OnMouseDrag(int32_t x, int32_t y) { ForwardToParent(this, &Gump::OnMouseDrag, x, y); }

void PanelControl::OnMouseTick()
{
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnMouseTick();
}

WString* PanelControl::GetTooltipText(WString& out, int32_t x, int32_t y)
{
    // Both -1 and -123 count as having no text of its own. The parent is asked next, and the art's
    // number serves as text id only when there is no valid parent.
    if (m_tooltipTextId != -1 && m_tooltipTextId != -123) {
        const WString* text = GetGumpText(m_tooltipTextId);
        if (text != nullptr)
            out = *text;
        else
            out.AssignWide(u"");
        return &out;
    }
    if (m_parent != nullptr && IsValidObject(m_parent))
        return m_parent->GetTooltipText(out, x, y);
    const WString* text = GetGumpText(m_artId);
    if (text != nullptr)
        out = *text;
    else
        out.AssignWide(u"");
    return &out;
}

namespace {

// Units [0, step) at pixels repeated up to unit end, a unit being unit pixels (a whole row of a
// picture, or one pixel of a row): what is done doubles by copying.
void RepeatAlong(uint16_t* pixels, size_t unit, size_t step, size_t end)
{
    // With step 3 and end 10 it copies 3 units, then the remaining 4 of a possible 6. Source and
    // target never overlap, as memcpy demands. The step must be above 0, or done would stay 0 and
    // the loop would not end; both callers check this.
    for (size_t done = step; done < end; done *= 2)
        std::memcpy(pixels + done * unit, pixels, sizeof(uint16_t) * unit * std::min(done, end - done));
}

} // namespace

void SetTiledGump(PanelControl* panel, int32_t vertical, int32_t art, int32_t x, int32_t y, int32_t length)
{
    if (panel == nullptr)
        return;
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    // Taken from the art's own size, before the length replaces w or h below.
    const int32_t step = vertical != 0 ? h : w;
    panel->m_x = x;
    panel->m_y = y;
    panel->m_artId = art;
    if (vertical != 0)
        h = length;
    else
        w = length;
    SizeImage(panel, w, h);
    uint16_t* pixels = GumpBlockPixels(panel->ImageBlock(0));
    // With nothing to tile, the panel keeps its position and minimum-size picture.
    if (step <= 0 || length <= 0 || pixels == nullptr)
        return;
    // The art laid once and the strip doubled from it: each tile covers the one before it
    // completely, and a long edge of small tiles looked its art up once per tile.
    LayKeptDecodedArt(art, pixels, panel->m_stride, panel->m_stride, panel->m_height);
    const size_t stride = static_cast<size_t>(panel->m_stride), end = static_cast<size_t>(length);
    if (vertical != 0) {
        RepeatAlong(pixels, stride, static_cast<size_t>(step), end);
    } else {
        // Across, the unit is one pixel, so each row is doubled by itself: art 20 wide over length
        // 50 grows from 20 to 40 to 50.
        for (int32_t row = 0; row < panel->m_height; ++row)
            RepeatAlong(pixels + static_cast<size_t>(row) * stride, 1, static_cast<size_t>(step), end);
    }
}

// --- ScrollBarControl

ScrollBarControl::ScrollBarControl(Gump* parent)
{
    m_debugName = "scroll bar control";
    SizeImage(this, 1, 1);
    upButton = new ButtonGump(0, 0, ButtonGump::kRepeat, 0, NotifyParentOfClick, 250, 251, 0);
    // The ids 0 and 1 travel through OnButton to OnScrollStep, where the popup list passes them on
    // as its down argument.
    upButton->buttonId = 0;
    upButton->hasButtonId = 1;
    AttachGump(upButton, this);
    downButton = new ButtonGump(0, 0, ButtonGump::kRepeat, 0, NotifyParentOfClick, 252, 253, 0);
    downButton->buttonId = 1;
    downButton->hasButtonId = 1;
    AttachGump(downButton, this);
    thumb = new ThumbGump(0, upButton->m_height, 1, upButton->m_height + 1, this, 254);
    AttachGump(thumb, this);
    AttachGump(this, parent);
}

// Deletes and recreates the thumb, so a pointer to the old one must not be kept across this call,
// and the position has to be set again through SetScrollRange.
void ResizeScrollBar(ScrollBarControl* bar, int32_t x, int32_t y, int32_t length)
{
    if (bar == nullptr)
        return;
    // Keeps the length positive for the conversion to size_t below.
    length = std::max(length, 1);
    bar->m_x = x;
    bar->m_y = y;
    int32_t trackWidth = GumpWidth(256);
    SizeImage(bar, trackWidth + bar->ExtraWidth(), length);
    uint16_t* pixels = GumpBlockPixels(bar->ImageBlock(0));
    int32_t step = GumpHeight(256);
    // The track's art once, then copied down: the new picture is blank beside the art.
    if (step > 0 && pixels != nullptr) {
        LayKeptDecodedArt(256, pixels, bar->m_stride, bar->m_stride, bar->m_height);
        RepeatAlong(pixels, static_cast<size_t>(bar->m_stride), static_cast<size_t>(step), static_cast<size_t>(length));
    }
    // Puts the down arrow flush with the bottom: length 200 and a button 21 high give y 179.
    bar->downButton->m_y = length - bar->downButton->m_height;
    // The thumb is made anew for the new track.
    if (bar->thumb != nullptr) {
        if (bar->heldButton == nullptr)
            ClearCaptureGumpIf(bar->thumb);
        delete bar->thumb;
    }
    int32_t upHeight = bar->upButton->m_height;
    bar->thumb = new ThumbGump(0, upHeight, 1, length - bar->downButton->m_height, bar, 254);
    AttachGump(bar->thumb, bar);
}

void SetScrollRange(ScrollBarControl* bar, int32_t value, int32_t maximum)
{
    // A maximum of 0, nothing to scroll, is passed as 1 so that the thumb never gets an empty
    // range.
    if (bar != nullptr)
        SetThumbPosition(bar->thumb, value, maximum == 0 ? 1 : maximum);
}

void ScrollBarControl::OnLeftButtonDown(int32_t x, int32_t y)
{
    // A press on the track acts as a press on an arrow: with the thumb at y 60, a press at 40
    // takes the up button and one at 60 or 90 the down button.
    heldButton = thumb != nullptr && y < thumb->m_y ? upButton : downButton;
    holding = 1;
    heldButton->OnLeftButtonDown(x - heldButton->m_x, y - heldButton->m_y);
}

void ScrollBarControl::OnLeftButtonUp(int32_t x, int32_t y)
{
    // heldButton keeps its value after the release, so holding alone decides whether ticks still
    // reach the button.
    holding = 0;
    SetCaptureGump(nullptr);
    if (heldButton != nullptr && IsValidObject(heldButton))
        heldButton->OnLeftButtonUp(x - heldButton->m_x, y - heldButton->m_y);
}

void ScrollBarControl::OnRightButtonUp(int32_t x, int32_t y) { ForwardToParent(this, &Gump::OnRightButtonUp, x, y); }
void ScrollBarControl::OnMouseDrag(int32_t x, int32_t y) { ForwardToParent(this, &Gump::OnMouseDrag, x, y); }

void ScrollBarControl::OnMouseTick()
{
    // Passes the tick to the arrow chosen by a press on the track, which is how that arrow learns
    // the press is lasting.
    if (holding != 0 && heldButton != nullptr && IsValidObject(heldButton))
        heldButton->OnMouseTick();
}

void ScrollBarControl::OnScroll(int32_t position, int32_t range, Gump*)
{
    if (WidgetGump* parent = AsWidget(m_parent))
        parent->OnScrollTo(position, range, this);
}

void ScrollBarControl::OnButton(int32_t id)
{
    if (WidgetGump* parent = AsWidget(m_parent))
        parent->OnScrollStep(id, this);
}

// --- PopupListControl

namespace {

constexpr int32_t kPopupRowHeight = 18;
constexpr int32_t kPopupVisibleRows = 11;

} // namespace

PopupListControl::PopupListControl(Gump* parent, const char16_t* const* items, int32_t count, int32_t background)
{
    m_debugName = "popup list control";
    // A null array counts as empty and a negative count as 0, so the vector size and the loops
    // below are valid.
    count = items != nullptr ? std::max(count, 0) : 0;
    const int32_t edgeH = GumpHeight(2700), edgeW = GumpWidth(2701);
    const int32_t arrowW = GumpWidth(252), arrowH = GumpHeight(252);
    // Each entry measured once: its width sizes the list, its height is its line's.
    int32_t widest = 0;
    std::vector<int32_t> heights(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t width = 0;
        ChatTextLineExtent(items[i] != nullptr ? items[i] : u"", width, heights[static_cast<size_t>(i)]);
        widest = std::max(widest, width);
    }
    // At most 11 rows of 18 pixels show at once: 20 entries with edges 5 high give 10 + 198 = 208,
    // and the rest is reached by scrolling.
    int32_t height = 2 * edgeH + kPopupRowHeight * std::min(count, kPopupVisibleRows);
    // A short list still leaves room for both arrows and the thumb.
    height = std::max(height, GumpHeight(254) + 2 * edgeH + 2 * arrowH);
    m_width = std::max(widest + 2 * edgeW + arrowW + 4, 1);
    m_height = std::max(height, 1);
    m_stride = m_width;
    top = new PanelControl(this);
    bottom = new PanelControl(this);
    left = new PanelControl(this);
    right = new PanelControl(this);
    // Area and bar both exist before lines are appended, so an OnScrollInfo raised by appending
    // finds its bar.
    area = new TextAreaControl(this, 0, 1, 2048, 0, background);
    bar = new ScrollBarControl(this);
    int32_t colour = GetOption(ColorOpt::ChatColorMenuOption);
    // A null entry becomes an empty line instead of being skipped, so line numbers keep matching
    // the item indexes.
    for (int32_t i = 0; i < count; ++i)
        area->AppendLine(items[i] != nullptr ? items[i] : u"", colour, colour, -1, -1, nullptr,
                         heights[static_cast<size_t>(i)]);
    // Attached before shrinking, because ShrinkToParent reads the parent's size.
    AttachGump(this, parent);
    // Laid out once, at the size that fits.
    ShrinkToParent();
    Layout();
}

PopupListControl::~PopupListControl()
{
    // The parent is told of the closing, except during teardown. It receives a list that is being
    // destroyed, so it may drop its pointer but not keep it.
    if (TeardownInProgress == 0)
        if (WidgetGump* parent = AsWidget(m_parent))
            parent->OnPopupClosed(this);
}

void PopupListControl::FitToParent()
{
    if (ShrinkToParent())
        Layout();
}

// Only ever makes the list smaller; it does not grow back when the parent does. True means the
// size was set anew and Layout must follow.
bool PopupListControl::ShrinkToParent()
{
    if (m_parent == nullptr || !IsValidObject(m_parent))
        return false;
    // Leaves one arrow and one edge free: a parent 200 high with an arrow of 21 and an edge of 5
    // allows 174.
    int32_t maxHeight = m_parent->m_height - GumpHeight(252) - GumpHeight(2700);
    int32_t maxWidth = m_parent->m_width;
    if (m_height <= maxHeight && m_width <= maxWidth)
        return false;
    m_height = std::max(std::min(m_height, maxHeight), 1);
    m_width = std::max(std::min(m_width, maxWidth), 1);
    m_stride = m_width;
    return true;
}

void PopupListControl::Layout()
{
    const int32_t edgeH = GumpHeight(2700), edgeW = GumpWidth(2701), arrowW = GumpWidth(252);
    // What remains between the top and bottom edges, shared by side panels, bar and text area so
    // that they line up.
    const int32_t inner = std::max(m_height - 2 * edgeH, 1);
    SetTiledGump(top, 0, 2700, 0, 0, m_width);
    SetTiledGump(bottom, 0, 2700, 0, m_height - edgeH, m_width);
    SetTiledGump(left, 1, 2701, 0, edgeH, inner);
    SetTiledGump(right, 1, 2701, m_width - edgeW, edgeH, inner);
    ResizeScrollBar(bar, edgeW, edgeH, inner);
    // The text starts right of the bar: width 150, edges of 4 and an arrow of 15 put it at x 19
    // with width 127.
    SetTextAreaRectAtTop(area, edgeW + arrowW, edgeH, m_width - 2 * edgeW - arrowW, inner);
}

void PopupListControl::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    // The list has no picture of its own, so drawing it means drawing its children, from the last
    // in the chain back to the first.
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

bool PopupListControl::HitTest(int32_t x, int32_t y)
{
    // Only a visible child counts as a hit, not the list's whole rectangle.
    return HitsVisibleChild(x, y);
}

void PopupListControl::OnRightButtonUp(int32_t, int32_t)
{
    // The capture is released first so that it cannot point at a deleted list. Nothing may touch
    // the object after the delete, whose destructor informs the parent.
    ClearCaptureGumpIf(this);
    delete this;
}

// These three close the loop: the reported position moves the thumb, while thumb and arrow
// movements scroll the text.
void PopupListControl::OnScrollInfo(int32_t position, int32_t total, int32_t) { SetScrollRange(bar, position, total); }
void PopupListControl::OnScrollTo(int32_t position, int32_t range, Gump*) { ScrollTextByRatio(area, position, range); }
void PopupListControl::OnScrollStep(int32_t down, Gump*) { ScrollTextByLine(area, down); }
