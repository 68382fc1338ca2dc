/*
 * Composes scroll-shaped text windows into their image 0 and keeps the first visible line, the
 * thumb and the buttons in step. Both constructors follow one order: InitWindow fixes size, images
 * and thumb, the window adds its own buttons, LayOutArea derives the text bounds, and Redraw
 * paints. Input changes the scroll state first and repaints last, while new journal lines reach
 * the journal windows through a registered view and only mark them for painting. Tips and notices
 * arrive as packets, are cut into lines and handed to a new window; its tip buttons request
 * another tip and delete it.
 */
#include "gumps/interaction/TextGumps.h"

#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/MahjongText.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/ResizeGump.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kInitialHeight = 300;
// Passed to the resize outline only. The journal's SetSize still raises smaller heights to 300,
// while the tips window takes the height it is given.
constexpr int32_t kMinResizeHeight = 220;
constexpr int32_t kScrollStep = 6;
constexpr int32_t kTipFont = 6;
constexpr int32_t kTipLineStep = 14;
constexpr int32_t kTipWidth = 214;
// At height 300 the text area runs from y 68 to 222, which is eleven full rows of 14 pixels, so a
// page of ten keeps one line of the previous view in sight.
constexpr int32_t kTipPage = 10;
constexpr int32_t kTipArtNext = 2509, kTipArtPrevious = 2508, kTipArtOff = 2510, kTipArtOn = 2511;
constexpr int32_t kTipArtTitle = 2506, kNoticeArtTitle = 2514, kTipMinimised = 2507, kNoticeMinimised = 2515;
constexpr int32_t kCheckboxFont = 9, kCheckboxHue = 648;

int32_t ArtHeight(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return h;
}

// The pixels of the last journal closed, for the next one to draw its scroll into: the picture
// is larger than what the allocator keeps in its pools, and a fresh one was mapped and cleared
// page by page each time the journal opened.
std::vector<uint16_t>& SpareJournalBackground()
{
    // Allocated once and never freed, so a journal destroyed late in shutdown can still swap its
    // buffer in after static objects have begun to go.
    static auto* spare = new std::vector<uint16_t>;
    return *spare;
}

int32_t StripWidth()
{
    int32_t w = 0, h = 0;
    GetGumpSize(textart::kStrip, &w, &h);
    // Rounds up to a multiple of 8: 281 gives 288, and 280 stays 280.
    return (w + 7) & ~7;
}

// The grip's press opens the resize outline over its window; the width stays.
class ResizeGrip final : public ButtonGump {
public:
    ResizeGrip(int32_t x, int32_t y) : ButtonGump(x, y, kClick, 0, nullptr, textart::kResize, textart::kResize, 0)
    {
        overArt = textart::kResizeOver;
    }
    void OnLeftButtonDown(int32_t, int32_t) override
    {
        Gump* window = m_parent;
        if (window == nullptr || !IsValidObject(window))
            return;
        window->BringToFront(0);
        // The last size is measured from the window's top: at y 100 in a 600-pixel back buffer it
        // is 480, which leaves 20 pixels below. Passing the current width twice is what pins the
        // width.
        auto* outline = new ResizeGump(window->m_x, window->m_y, window->m_width, window->m_height,
                                       window->m_width, kMinResizeHeight, window->m_width,
                                       BackBuffer.height - window->m_y - 20, window, 0);
        AttachGump(outline, nullptr);
    }
    void OnLeftButtonUp(int32_t, int32_t) override { SetCaptureGump(nullptr); }
};

// Reuses image 0 when it is at least as large as the picture. Destination rows step by the gump's
// stride and source rows by the picture's width, so m_stride must be current before this is
// called.
void CopyIntoImage(Gump* gump, const PixelBlock& picture)
{
    uint16_t* block = gump->ImageBlock(0);
    if (block == nullptr || GumpBlockWidth(block) < picture.width || GumpBlockHeight(block) < picture.height)
        block = gump->EnsureImageBlock(0, picture.width, picture.height);
    CopyPixelRows(picture.height, picture.width, GumpBlockPixels(block), picture.pixels.data(), gump->m_stride,
                  picture.width);
}

// Pixel value 0 counts as transparent. Coordinates are local to the image, and anything outside
// the block, or a null block, is not opaque.
bool OpaqueAt(const uint16_t* block, int32_t stride, int32_t x, int32_t y)
{
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    return GumpBlockPixels(block)[static_cast<size_t>(y) * stride + x] != 0;
}

// --- The journal's views.

class JournalWindows final : public JournalView {
public:
    void OnJournalRefreshed() override
    {
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (auto* window = GumpCast<TextGump>(g))
                window->Refresh();
        if (MahjongTextGump* panel = CurrentMahjongText())
            panel->Refresh();
    }
    // Passed straight to the scroll positions, without marking any journal window for repainting.
    void OnDroppingOldest() override
    {
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (auto* window = GumpCast<TextGump>(g))
                window->scroll.OnDroppingOldest();
        if (MahjongTextGump* panel = CurrentMahjongText())
            panel->scroll.OnDroppingOldest();
    }
};

// Has static storage because its address is handed to the journal, which must be able to use it
// whether or not a window is open.
JournalWindows g_journalWindows;

} // namespace

void RegisterJournalViews() { SetJournalView(&g_journalWindows); }

// --- ScrollTextGump ------------------------------------------------------------------------

void ScrollTextGump::InitWindow(int32_t x, int32_t y, int32_t minimisedArt)
{
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    // The width is already a multiple of 8, so it serves as the row stride too.
    m_width = m_stride = StripWidth();
    m_height = kInitialHeight;
    EnsureImageBlock(0, m_width, m_height);
    int32_t mw = 0, mh = 0;
    GetGumpSize(minimisedArt, &mw, &mh);
    m_minimisedWidth = mw;
    m_minimisedHeight = mh;
    // At least 1 by 1 even when the art has no size, so there is a block to request in that case
    // as well. Its rows step by m_stride, and Draw and HitTest read them the same way.
    if (uint16_t* block = EnsureImageBlock(1, std::max(mw, 1), std::max(mh, 1)); block != nullptr && mw > 0)
        DrawGump(SpanCopyOpaque, minimisedArt, 0, 0, GumpBlockPixels(block), m_stride, mh);
    m_currentImage = 0;

    int32_t h94 = ArtHeight(textart::kResize);
    // The thumb's lower limit comes from the height, which is why Resize later shifts maxY by the
    // change in height.
    thumb = new ThumbGump(256, 72, 1, m_height - h94 - 56, this, textart::kThumb);
    AttachGump(thumb, this);
    auto* minimise = new ButtonGump(137, 0, ButtonGump::kClick, 0, [](Gump* window) { window->Minimize(); },
                                    textart::kMinimise, textart::kMinimise, 0);
    AttachGump(minimise, this);
    AttachGump(new ResizeGrip(137, m_height - h94 - 3), this);
}

void ScrollTextGump::LayOutArea(JournalScroll& area, int32_t rightInset) const
{
    area.left = 38;
    area.top = 68;
    area.right = m_width - rightInset;
    // The bounds are inclusive, so an odd right edge with the even left edge 38 gives an even
    // number of columns: 38 to 233 is 196.
    if (area.right % 2 == 0)
        --area.right;
    area.bottom = m_height - 78;
}

void ScrollTextGump::Resize(int32_t width, int32_t height, ButtonGump* bottomKept)
{
    // Children are sorted into halves by the old size, so m_width and m_height may change only
    // after the loop. Growing from 300 to 400 moves a button at y 228 to 328 and leaves one at y
    // 56 alone.
    int32_t dw = width - m_width, dh = height - m_height;
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next) {
        if (child == thumb) {
            thumb->m_x += dw;
            thumb->minX += dw;
            thumb->maxX += dw;
            thumb->maxY += dh;
            // The thumb keeps its place unless the shorter trough ends above it: with maxY falling
            // from 224 to 144, a thumb at 200 is pulled up to 144. The inner max holds it at minY
            // if maxY drops below that.
            thumb->m_y = std::min(thumb->m_y, std::max(thumb->minY, thumb->maxY));
            continue;
        }
        // This button follows the bottom edge but never moves sideways, whichever half it lies in.
        if (child == bottomKept) {
            child->m_y += dh;
            continue;
        }
        if (child->m_x > m_width / 2)
            child->m_x += dw;
        if (child->m_y > m_height / 2)
            child->m_y += dh;
    }
    m_width = width;
    m_height = height;
    m_stride = (width + 7) & ~7;
    // The picture still belongs to the old size here, so callers lay out the area again and call
    // Redraw afterwards.
    EnsureImageBlock(0, width, height);
}

bool ScrollTextGump::OnTrough(const JournalScroll& area, int32_t x, int32_t y) const
{
    // The edges are inclusive: a width of 288 gives x 240 to 263. A minimised window is excluded
    // because its coordinates refer to the small picture.
    return m_minimised == 0 && x >= m_width - 48 && x <= m_width - 25 && y >= area.top && y <= area.bottom;
}

void ScrollTextGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    // Blits image 1 alone and returns before Gump::Draw. Zero pixels are skipped, so the small
    // picture keeps its outline over what lies behind.
    if (m_minimised != 0) {
        m_currentImage = 1;
        int32_t sx = 0, sy = 0;
        GumpToScreen(this, sx, sy);
        const uint16_t* block = ImageBlock(1);
        BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, clip,
                       GumpBlit::SkipZero);
        return;
    }
    m_currentImage = 0;
    Gump::Draw(clip);
}

void ScrollTextGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    // Bringing the window forward may end its life, so validity is checked before any member is
    // written.
    if (!IsValidObject(this))
        return;
    m_pressX = x;
    m_pressY = y;
    press.held = 1;
    press.CountWithinTime();
}

void ScrollTextGump::OnLeftButtonUp(int32_t, int32_t)
{
    FinishTextWindowPress(*this, press);
}

void ScrollTextGump::OnRightButtonUp(int32_t, int32_t)
{
    // Capture is released before the delete so that mouse input is not left directed at a freed
    // window. No member may be touched after the delete.
    SetCaptureGump(nullptr);
    delete this;
}

void ScrollTextGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (press.held == 0)
        return;
    press.dragging = 1;
    // The coordinates are window-local, so the distance from the press point is the whole move:
    // pressed at (40, 10) and dragged to (45, 12), the window shifts by (5, 2) and the press point
    // needs no update.
    MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void ScrollTextGump::OnMouseTick()
{
    press.Tick();
}

// --- TextGump ------------------------------------------------------------------------------

TextGump::TextGump(int32_t x, int32_t y)
{
    m_debugName = "text gump";
    InitWindow(x, y, textart::kJournalMinimised);
    // Equal limits make SetSize clamp every requested width back to this one.
    m_minWidth = m_maxWidth = m_width;
    m_minHeight = kInitialHeight;
    int32_t h94 = ArtHeight(textart::kResize);
    auto* up = new ButtonGump(249, 56, ButtonGump::kRepeat, 0, ScrollUp, textart::kUp, textart::kUp, 0);
    AttachGump(up, this);
    auto* down = new ButtonGump(249, m_height - h94 - 52, ButtonGump::kRepeat, 0, ScrollDown, textart::kDown,
                                textart::kDown, 0);
    AttachGump(down, this);
    // The toggle's second image doubles as the hold state: Holding tests for image 1, and no
    // separate flag exists.
    follow = new ButtonGump(233, m_height - h94 - 52, ButtonGump::kToggle, 0, FollowNewest, 0, textart::kFollow, 0);
    AttachGump(follow, this);
    // The order matters: the position is worked out for the laid-out area, the thumb is placed
    // from that position, and the picture is painted from both.
    LayOutArea(scroll, 55);
    scroll.PositionAtNewest();
    scroll.PlaceThumb(thumb);
    Redraw();
}

TextGump::~TextGump()
{
    // Keeps whichever buffer is larger; the other is freed with this window. When an open journal
    // has already taken the spare, its capacity is 0 and this buffer replaces it.
    if (background.pixels.capacity() > SpareJournalBackground().capacity())
        SpareJournalBackground().swap(background.pixels);
}

// Without a valid toggle the answer is no, so the window keeps following new lines.
bool TextGump::Holding() const { return follow != nullptr && IsValidObject(follow) && follow->m_currentImage == 1; }

void TextGump::Hold()
{
    if (follow != nullptr && IsValidObject(follow))
        follow->m_currentImage = 1;
}

void TextGump::Refresh()
{
    // A held view keeps its lines, yet the thumb is still placed again, since its position depends
    // on a journal that has just changed.
    if (!Holding())
        scroll.PositionAtNewest();
    scroll.PlaceThumb(thumb);
    // Drawn when next shown: a burst of lines (a crowd talking, a login's notices) redrew the
    // whole scroll for each of them within one frame.
    ComposeLater();
}

// A hidden or minimised window keeps its pending mark, so any number of refreshes meanwhile cost
// one composition when it is next shown open.
void TextGump::Draw(const ScreenRect& clip)
{
    // Nothing is drawn while windows are torn down: the picture waits for the next frame.
    if (m_visible != 0 && m_minimised == 0 && TeardownInProgress == 0)
        ComposeIfPending();
    ScrollTextGump::Draw(clip);
}

void TextGump::Redraw()
{
    // Returns before the pending mark is cleared, so a composition asked for earlier is not lost.
    if (TeardownInProgress != 0)
        return;
    ClearComposePending();
    // The scroll and its decorations change only with the size: drawn once, then copied.
    if (background.width != m_stride || background.height != m_height) {
        background.width = static_cast<uint16_t>(m_stride);
        background.height = static_cast<uint16_t>(m_height);
        // Only a window without a buffer takes the spare, and the swap leaves the spare empty, so
        // two open journals never share pixels.
        if (background.pixels.capacity() == 0)
            background.pixels.swap(SpareJournalBackground());
        // The reused buffer may hold an old picture at another size. Zero also makes everything
        // outside the scroll art transparent for OpaqueAt.
        FillPixelVector(background.pixels, size_t{background.width} * background.height, 0);
        int32_t h93 = ArtHeight(textart::kMinimise), h94 = ArtHeight(textart::kResize);
        DrawGumpStrip(textart::kStrip, 2, background, h93 - 1, h94);
        DrawGump(SpanCopyOpaque, textart::kTitle, 111, h93 + 10, background.pixels.data(), background.width,
                 background.height);
        DrawGump(SpanCopyOpaque, textart::kRule, 30, h93 + 34, background.pixels.data(), background.width,
                 background.height);
        DrawGump(SpanCopyOpaque, textart::kRule, 31, m_height - h94 - 48, background.pixels.data(), background.width,
                 background.height);
    }
    // Copying the whole background wipes the previous text, so this must come before the lines are
    // drawn.
    CopyIntoImage(this, background);
    scroll.Draw(GumpBlockPixels(ImageBlock(0)), m_stride, m_height);
}

bool TextGump::HitTest(int32_t x, int32_t y)
{
    if (m_minimised != 0)
        return OpaqueAt(ImageBlock(1), m_stride, x, y);
    if (OpaqueAt(ImageBlock(0), m_stride, x, y))
        return true;
    // Controls can lie over transparent pixels: the minimise button sits at y 0, above where the
    // strip begins, and would be missed by the image test alone.
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
        if (child->m_visible != 0 && child->HitTest(x - child->m_x, y - child->m_y))
            return true;
    return false;
}

void TextGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    // A trough press is handled before the base class sees it, so it does not set press.held and
    // cannot start a window drag. Hold comes before the paging, or the next journal line would
    // jump back to the newest.
    if (OnTrough(scroll, x, y)) {
        BringToFront(0);
        Hold();
        PageTowards(scroll, thumb, TroughTarget(y));
        Redraw();
        return;
    }
    ScrollTextGump::OnLeftButtonDown(x, y);
}

void TextGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    // Any thumb movement counts as scrolling back. The thumb itself is not placed again, as it
    // already stands where it was put.
    Hold();
    scroll.ScrollTo(position, range);
    Redraw();
}

void TextGump::SetSize(int32_t width, int32_t height, int32_t)
{
    // The inner max keeps the bounds in order, since std::clamp is undefined when the lower one
    // exceeds the upper.
    width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    height = std::max(height, kInitialHeight);
    Resize(width, height, follow);
    LayOutArea(scroll, 55);
    if (!Holding())
        scroll.PositionAtNewest();
    scroll.PlaceThumb(thumb);
    Redraw();
}

void TextGump::ScrollDown(Gump* window)
{
    if (auto* g = GumpCast<TextGump>(window)) {
        // Reaching the newest line with this button does not clear the hold; new lines are
        // followed again once the toggle is switched off.
        g->Hold();
        g->scroll.ScrollDown(kScrollStep);
        g->scroll.PlaceThumb(g->thumb);
        g->Redraw();
    }
}

void TextGump::ScrollUp(Gump* window)
{
    if (auto* g = GumpCast<TextGump>(window)) {
        g->Hold();
        g->scroll.ScrollUp(kScrollStep);
        g->scroll.PlaceThumb(g->thumb);
        g->Redraw();
    }
}

void TextGump::FollowNewest(Gump* window)
{
    auto* g = GumpCast<TextGump>(window);
    // Acts on the state the toggle has when called: if it now holds, the view stays put, otherwise
    // it jumps to the newest line.
    if (g == nullptr || g->Holding())
        return;
    g->scroll.PositionAtNewest();
    g->scroll.PlaceThumb(g->thumb);
    g->Redraw();
}

// --- TipsGump ------------------------------------------------------------------------------

TipsGump::TipsGump(int32_t x, int32_t y, std::span<const std::string> text, bool isTipMode) : tipMode(isTipMode)
{
    m_debugName = "tips gump";
    if (!tipMode)
        x = y = 20;
    InitWindow(x, y, tipMode ? kTipMinimised : kNoticeMinimised);
    for (const std::string& line : text) {
        if (static_cast<int32_t>(lines.size()) >= kMaxLines)
            break;
        // The array starts zeroed and at most 79 bytes are copied, so the last byte stays NUL and
        // the line can be drawn as a C string.
        std::array<char, kLineBytes> bytes{};
        std::memcpy(bytes.data(), line.data(), std::min<size_t>(line.size(), kLineBytes - 1));
        lines.push_back(bytes);
    }
    int32_t h94 = ArtHeight(textart::kResize);
    AttachGump(new ButtonGump(249, 56, ButtonGump::kRepeat, 0, nullptr, textart::kUp, textart::kUp, 0), this);
    AttachGump(new ButtonGump(249, m_height - h94 - 52, ButtonGump::kRepeat, 0, nullptr, textart::kDown,
                              textart::kDown, 0),
               this);
    if (tipMode) {
        AttachGump(new ButtonGump(251, m_height - h94 - 24, ButtonGump::kClick, 0, TipNextButton, kTipArtNext,
                                  kTipArtNext, 0),
                   this);
        AttachGump(new ButtonGump(35, m_height - h94 - 24, ButtonGump::kClick, 0, TipPreviousButton,
                                  kTipArtPrevious, kTipArtPrevious, 0),
                   this);
        // The box is the inverse of the setting: showTips 0 starts it ticked.
        dontShow = new ToggleControlGump(96, m_height - h94 - 27, kTipArtOff, kTipArtOn, kCheckboxFont, kCheckboxHue,
                                         "Don't show again", GetConfigSettings().showTips == 0 ? 1 : 0, 0, 0);
        AttachGump(dontShow, this);
    }
    LayOutArea(area, 49);
    Redraw();
}

TipsGump::~TipsGump()
{
    // Notices have no checkbox and leave the setting alone. The child is read here because the
    // base destructor has not yet run. However a tip window is closed, its choice is stored both
    // in the configuration and in memory.
    if (!tipMode || dontShow == nullptr || !IsValidObject(dontShow))
        return;
    bool hide = dontShow->isOn != 0;
    WriteConfigKey(ConfigKey::ShowTips, hide ? "no" : "yes");
    GetConfigSettings().showTips = hide ? 0 : 1;
}

void TipsGump::Redraw()
{
    if (TeardownInProgress != 0)
        return;
    // Every scroll and drag of the thumb redraws the whole window: one kept canvas (main thread)
    // rather than a new window-sized one each time.
    static PixelBlock picture;
    ResetPixelBlock(picture, static_cast<uint16_t>(m_stride), static_cast<uint16_t>(m_height));
    int32_t h93 = ArtHeight(textart::kMinimise), h94 = ArtHeight(textart::kResize);
    DrawGumpStrip(textart::kStrip, 2, picture, h93 - 1, h94);
    if (tipMode)
        DrawGump(SpanCopyOpaque, kTipArtTitle, 127, h93 + 9, picture.pixels.data(), picture.width, picture.height);
    else
        DrawGump(SpanCopyOpaque, kNoticeArtTitle, 112, h93 + 11, picture.pixels.data(), picture.width,
                 picture.height);
    DrawGump(SpanCopyOpaque, textart::kRule, 30, h93 + 34, picture.pixels.data(), picture.width, picture.height);
    DrawGump(SpanCopyOpaque, textart::kRule, 31, m_height - h94 - 48, picture.pixels.data(), picture.width,
             picture.height);
    int32_t w = 0, h = 0, baseline = 0;
    // One baseline, measured from a capital and a descender, serves all lines, so the rows stay
    // evenly spaced whatever letters they hold.
    GetAsciiTextExtent(kTipFont, "Aq", &w, &h, &baseline);
    // The area's edges are inclusive and the clip's right and bottom are not, hence the added
    // ones. A last row that starts inside the area is drawn and cut off at its bottom.
    const ScreenRect clip{area.left, area.top, area.right + 1, area.bottom + 1};
    int32_t y = area.top;
    for (int32_t i = std::max(firstLine, 0); i < static_cast<int32_t>(lines.size()) && y <= area.bottom; ++i) {
        DrawAsciiText(area.left, y + baseline, kTipFont, 0, lines[static_cast<size_t>(i)].data(),
                      picture.pixels.data(), picture.width, clip);
        y += kTipLineStep;
    }
    CopyIntoImage(this, picture);
}

void TipsGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    int32_t count = static_cast<int32_t>(lines.size());
    // With no lines a trough press acts as an ordinary window press. Past this point count is at
    // least 1, so count - 1 below is a valid index.
    if (!OnTrough(area, x, y) || count == 0) {
        ScrollTextGump::OnLeftButtonDown(x, y);
        return;
    }
    BringToFront(0);
    int32_t target = TroughTarget(y);
    int32_t lowest = thumb->minY, highest = std::max(thumb->minY, thumb->maxY);
    auto place = [&] { SetThumbPosition(thumb, firstLine, std::max(count - 1, 0)); };
    if (target < thumb->m_y) {
        firstLine = std::max(0, firstLine - kTipPage);
        place();
        // A page must not carry the thumb past the pointer. If the thumb was at 134, the target is
        // 120 and the page puts it at 103, it is set to 120 and OnScroll derives the first line
        // from there. OnScroll also redraws, hence the return.
        if (thumb->m_y < target) {
            thumb->m_y = std::clamp(target, lowest, highest);
            OnScroll(thumb->m_y - lowest, highest - lowest, thumb);
            return;
        }
    } else {
        firstLine = std::min(count - 1, firstLine + kTipPage);
        place();
        if (thumb->m_y > target) {
            thumb->m_y = std::clamp(target, lowest, highest);
            OnScroll(thumb->m_y - lowest, highest - lowest, thumb);
            return;
        }
    }
    Redraw();
}

void TipsGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    int32_t count = static_cast<int32_t>(lines.size());
    if (position <= 1)
        firstLine = 0;
    else if (position >= range)
        firstLine = std::max(count - 1, 0);
    else
        firstLine = std::clamp(position * count / std::max(range, 1), 0, std::max(count - 1, 0));
    Redraw();
}

void TipsGump::SetSize(int32_t width, int32_t height, int32_t)
{
    // The first line is kept, so the text stays anchored at its top while the number of visible
    // rows changes.
    Resize(std::max(width, 1), std::max(height, 1), nullptr);
    LayOutArea(area, 49);
    Redraw();
}

namespace {

void AskForTip(Gump* window, uint8_t next)
{
    if (GumpCast<TipsGump>(window) == nullptr)
        return;
    // The request goes out before the delete, which also stores the checkbox through the
    // destructor. The answer opens a fresh window, and callers must not use the old one
    // afterwards.
    SendPacket(BuildTipRequest(static_cast<uint16_t>(GetConfigSettings().lastTip), next));
    delete window;
}

} // namespace

void TipNextButton(Gump* window) { AskForTip(window, 1); }
void TipPreviousButton(Gump* window) { AskForTip(window, 0); }

// --- 0xA6 ----------------------------------------------------------------------------------

std::vector<std::string> SplitTipText(std::string_view text)
{
    // Carriage returns end lines: each is a NUL the word breaks stop at.
    std::string bytes(text);
    std::replace(bytes.begin(), bytes.end(), '\r', '\0');
    std::vector<std::string> lines;
    // A text of fewer than two bytes yields no lines at all.
    if (bytes.size() < 2)
        return lines;
    constexpr size_t kMaxLineBytes = TipsGump::kLineBytes - 1;
    size_t position = 0;
    while (position < bytes.size() && static_cast<int32_t>(lines.size()) < TipsGump::kMaxLines) {
        const char* rest = bytes.c_str() + position;
        size_t segment = std::strlen(rest); // up to the next NUL (a carriage return) or the end
        int32_t breakAt = FindAsciiWordBreak(kTipFont, rest, kTipWidth);
        // A negative break means the rest of the segment fits; otherwise the break is the index of
        // the last byte kept. A break at 10 in "Hello world again" takes 11 bytes, and the space
        // after them is skipped below.
        size_t take = breakAt < 0 ? segment : std::min(segment, static_cast<size_t>(breakAt) + 1);
        take = std::min(take, kMaxLineBytes);
        lines.emplace_back(rest, take);
        position += take;
        // Stepping over the terminator also guarantees progress on blank lines: two carriage
        // returns in a row give a segment of 0, which adds an empty line and moves on by one byte.
        // A word cut at 79 bytes skips nothing, so no letter is lost.
        if (take == segment)
            ++position; // past the carriage return (or the end)
        else if (bytes[position] == ' ')
            ++position; // the space the line broke at
    }
    return lines;
}

void HandleTipNotice(std::span<const uint8_t> packet)
{
    PacketReader reader(packet);
    uint8_t type = reader.U8();
    uint32_t number = reader.U32();
    uint16_t length = reader.U16();
    std::span<const uint8_t> text = reader.Bytes(length);
    // Checked once after all the reads and before the text is used, so a truncated packet changes
    // no setting and opens no window.
    if (!reader.ok())
        return;
    std::string_view body(reinterpret_cast<const char*>(text.data()), text.size());
    // Cut at the first NUL, because SplitTipText would otherwise treat an embedded one as a line
    // end.
    body = body.substr(0, body.find('\0'));
    if (type == 1) {
        GetConfigSettings().currentVer = static_cast<int32_t>(number);
        WriteConfigKey(ConfigKey::CurrentVer, std::to_string(number));
        return;
    }
    // Only a tip updates the number that the Previous and Next requests send; a notice leaves it
    // as it was.
    if (type == 0) {
        GetConfigSettings().lastTip = static_cast<int32_t>(number);
        WriteConfigKey(ConfigKey::LastTip, std::to_string(number));
    }
    std::vector<std::string> lines = SplitTipText(body);
    auto* window = new TipsGump(200, 100, lines, type == 0);
    AttachGump(window, nullptr);
}
