/*
 * Paints journal lines into the panel's image and turns mouse input into scrolling or board
 * movement. Scroll changes end in DrawLines, which repaints image 0 from the position in scroll;
 * HitTest then reads those same pixels to decide what takes the mouse. The follow button's image
 * number is the only record of whether the list is held, so Refresh and SetSize ask Holding before
 * they jump to the newest line. OnLeftButtonDown stores the press point, and OnMouseDrag and
 * OnMouseTick work from it, not from where the pointer has since gone.
 */
#include "gumps/interaction/MahjongText.h"

#include "core/Memory.h"
#include "graphics/GumpArt.h"
#include "graphics/SurfacePrimitives.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/View.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kFollowArt = 2092;
constexpr int32_t kDragThreshold = 4;
constexpr int32_t kTargetingCursor = 19;

MahjongTextGump* g_panel = nullptr;

int32_t ThumbArtHeight()
{
    int32_t w = 0, h = 0;
    GetGumpSize(MahjongTextGump::kThumbArt, &w, &h);
    return h;
}

} // namespace

MahjongTextGump* CurrentMahjongText() { return g_panel; }

MahjongTextGump::MahjongTextGump(Gump* board)
{
    m_debugName = "text gump";
    m_artId = -1; // the hit test is the panel's own (pixels and children)
    m_x = m_restoredX = 170;
    m_y = m_restoredY = 170;
    m_width = m_stride = kWidth;
    m_height = kHeight;
    EnsureImageBlock(0, kWidth, kHeight);
    scroll.left = 15;
    scroll.top = 15;
    scroll.right = 320;
    scroll.bottom = 315;
    scroll.PositionAtNewest();
    DrawLines();
    int32_t thumbHeight = ThumbArtHeight();
    thumb = new ThumbGump(302, 15, 1, kHeight, this, kThumbArt);
    AttachGump(thumb, this);
    // The toggle's top lies one thumb height above the panel's bottom edge: a thumb 20 pixels high
    // would put it at y = 310.
    follow = new ButtonGump(305, kHeight - thumbHeight, ButtonGump::kToggle, 0, MahjongTextFollowButton, 0,
                            kFollowArt, 0);
    AttachGump(follow, this);
    scroll.PlaceThumb(thumb);
    g_panel = this;
    if (board != nullptr)
        AttachGump(this, board);
}

MahjongTextGump::~MahjongTextGump()
{
    // If a newer panel has already replaced this one in g_panel, destroying the older must not
    // clear the newer's pointer.
    if (g_panel == this)
        g_panel = nullptr;
}

bool MahjongTextGump::Holding() const { return follow != nullptr && IsValidObject(follow) && follow->m_currentImage == 1; }

// Sets the image directly, so MahjongTextFollowButton does not run and the list stays where it is.
void MahjongTextGump::Hold()
{
    if (follow != nullptr && IsValidObject(follow))
        follow->m_currentImage = 1;
}

void MahjongTextGump::DrawLines()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr || TeardownInProgress != 0)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    // HitTest takes a zero pixel as empty, so lines left from the last drawing would still catch
    // clicks. The fill covers whole strides, including the padding past the width.
    FillPixels(pixels, static_cast<size_t>(m_stride) * GumpBlockHeight(block), uint16_t{0});
    scroll.Draw(pixels, m_stride, GumpBlockHeight(block));
}

void MahjongTextGump::Refresh()
{
    if (!Holding())
        scroll.PositionAtNewest();
    scroll.PlaceThumb(thumb);
    DrawLines();
}

bool MahjongTextGump::HitTest(int32_t x, int32_t y)
{
    // Minimised, the panel shows nothing of its own, only its children, within its first size (the
    // blank picture of that size it kept for this was a quarter megabyte cleared for every board).
    if (m_minimised != 0)
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && HitsVisibleChild(x, y);
    const uint16_t* block = ImageBlock(0);
    // The bounds come from the block itself because the next test indexes its memory directly.
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    if (GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0)
        return true;
    return HitsVisibleChild(x, y);
}

void MahjongTextGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    pageTicks = 0;
    press.held = 1;
    press.CountWithinTime();
}

void MahjongTextGump::OnLeftButtonUp(int32_t, int32_t)
{
    FinishTextWindowPress(*this, press);
}

void MahjongTextGump::OnRightButtonUp(int32_t x, int32_t y)
{
    SetCaptureGump(nullptr);
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnRightButtonUp(x, y);
}

void MahjongTextGump::OnMouseOver(int32_t, int32_t)
{
    if (IsTargetCursorUp() && m_minimised == 0)
        SetCursorKind(kTargetingCursor);
    else
        SetStandardCursor(0);
}

namespace {

// Measured from the right edge, so it follows SetSize: at width 336 the trough spans x 288 to 311,
// both ends included.
bool OnTrough(const MahjongTextGump& panel, int32_t x, int32_t y)
{
    return x >= panel.m_width - 48 && x <= panel.m_width - 25 && y >= panel.scroll.top && y <= panel.scroll.bottom;
}

} // namespace

void MahjongTextGump::OnMouseDrag(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    if (press.held == 0)
        return;
    // Four pixels of movement still leave a click; the fifth, on either axis, makes it a drag.
    if (press.clickState == 1 && (std::abs(x - m_pressX) > kDragThreshold || std::abs(y - m_pressY) > kDragThreshold)) {
        press.clickState = 0;
        press.dragging = 1;
    }
    // A press held on the trough pages; it does not carry the board along.
    if (OnTrough(*this, m_pressX, m_pressY))
        return;
    if (m_parent != nullptr && IsValidObject(m_parent))
        MoveGumpBy(m_parent, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void MahjongTextGump::OnMouseTick()
{
    // The count restarts at each press, so paging comes on ticks 2, 4, 6 and so on. An empty
    // journal neither pages nor becomes held.
    if (press.held != 0 && (++pageTicks % 2) == 0 && OnTrough(*this, m_pressX, m_pressY) && JournalScroll::Count() > 0) {
        Hold();
        PageTowards(scroll, thumb, m_pressY - 8);
        DrawLines();
    }
    press.Tick();
}

void MahjongTextGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    Hold();
    scroll.ScrollTo(position, range);
    DrawLines();
}

void MahjongTextGump::SetSize(int32_t width, int32_t height, int32_t)
{
    // The differences and the half-way tests below need the old size, so m_width and m_height
    // change only after the loop.
    int32_t dw = width - m_width, dh = height - m_height;
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next) {
        if (child == thumb) {
            thumb->m_x += dw;
            // The thumb's limits move with it; otherwise they would still describe the old column.
            thumb->minX += dw;
            thumb->maxX += dw;
            thumb->maxY += dh;
            thumb->m_y = std::min(thumb->m_y, std::max(thumb->minY, thumb->maxY));
        } else if (child == follow) {
            child->m_x += dw;
            child->m_y += dh;
        } else {
            if (child->m_x > m_width / 2)
                child->m_x += dw;
            if (child->m_y > m_height / 2)
                child->m_y += dh;
        }
    }
    m_width = width;
    m_height = height;
    // Rows are padded to a multiple of 8 pixels: width 341 gives a stride of 344, while 336 stays
    // 336.
    m_stride = (width + 7) & ~7;
    EnsureImageBlock(0, width, height);
    scroll.right = width - 55;
    // The right edge is kept even: width 400 gives 345, then 344.
    if (scroll.right % 2 != 0)
        --scroll.right;
    scroll.bottom = height - 78;
    if (!Holding())
        scroll.PositionAtNewest();
    scroll.PlaceThumb(thumb);
    DrawLines();
}

void MahjongTextFollowButton(Gump* panel)
{
    auto* g = GumpCast<MahjongTextGump>(panel);
    // Switching the hold on leaves the list alone; only the change back to following jumps to the
    // newest line.
    if (g == nullptr || g->Holding())
        return;
    g->scroll.PositionAtNewest();
    g->scroll.PlaceThumb(g->thumb);
    g->DrawLines();
}
