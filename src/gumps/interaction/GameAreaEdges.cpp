/*
 * Builds four border gumps around the game area and lets a drag on one of them shift that area.
 * CreateGameAreaEdges fills the slots of g_edges, Layout sizes and tiles a piece, and the
 * destructor empties its slot so that a later create can fill it again. A drag changes only the
 * global game-area position. The pieces are placed relative to that area's corner, so they need a
 * new layout when its size changes but not when it moves.
 */
#include "gumps/interaction/GameAreaEdges.h"

#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "gumps/interaction/InteractionGumps.h"
#include "ui/GumpManager.h"
#include "ui/MapGump.h"
#include "ui/MouseInput.h"
#include "world/View.h"

#include <algorithm>

namespace {

GameAreaEdgeGump* g_edges[4] = {nullptr, nullptr, nullptr, nullptr};

// Art repeated along the image from its start, the last piece cut by the image.
void TileInto(uint16_t* pixels, int32_t stride, int32_t width, int32_t height, int32_t art, bool across)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    int32_t step = across ? w : h;
    // Art without a size would keep the loop below from ever advancing.
    if (step <= 0)
        return;
    ScreenRect clip{0, 0, width, height};
    // For an image 250 wide and art 100 wide, pieces start at 0, 100 and 200, and the clip cuts
    // the last one to 50.
    for (int32_t at = 0; at < (across ? width : height); at += step)
        DrawGumpClipped(SpanCopyOpaque, art, clip, across ? at : 0, across ? 0 : at, pixels, stride, height);
}

} // namespace

GameAreaEdgeGump::GameAreaEdgeGump(int32_t which) : side(which)
{
    m_debugName = "GameAreaEdgeGump";
    Layout();
}

GameAreaEdgeGump::~GameAreaEdgeGump()
{
    // Taken by reference, so that the slot itself is cleared and not a copy of it.
    for (GameAreaEdgeGump*& slot : g_edges)
        if (slot == this)
            slot = nullptr;
}

void GameAreaEdgeGump::Layout()
{
    int32_t gw = GetGameAreaWidth(), gh = GetGameAreaHeight();
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    GetGumpSize(kEdgeTopArt, &w1, &h1);
    GetGumpSize(kEdgeSideArt, &w2, &h2);
    bool across = side < 2;
    // The top and bottom pieces also cover the corners. With an 800 x 600 area and art 4 pixels
    // thick, the top piece is 808 wide at (-4, -4), and the left one is 4 x 600 at (-4, 0).
    m_width = across ? gw + 2 * w2 : w2;
    m_height = across ? h1 : gh;
    m_x = across ? -w2 : side == 2 ? -w2 : gw;
    m_y = side == 0 ? -h1 : side == 1 ? gh : 0;
    m_stride = std::max(1, m_width);
    if (m_width <= 0 || m_height <= 0)
        return;
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    if (pixels != nullptr)
        TileInto(pixels, m_stride, m_width, m_height, across ? kEdgeTopArt : kEdgeSideArt, across);
}

namespace {
// Only the world has a game area to frame.
bool WorldShown()
{
    Gump* view = GetMapGump();
    return view != nullptr && IsValidObject(view) && view->m_visible != 0;
}
} // namespace

void GameAreaEdgeGump::Draw(const ScreenRect& clip)
{
    if (WorldShown())
        Gump::Draw(clip);
}

// Refusing the hit as well keeps a piece that is not drawn from taking the mouse.
bool GameAreaEdgeGump::HitTest(int32_t x, int32_t y) { return WorldShown() && Gump::HitTest(x, y); }

void GameAreaEdgeGump::StorePress(int32_t x, int32_t y)
{
    // The event's point is relative to the piece; adding the piece's place makes it relative to
    // the game area's corner, which OnMouseDrag subtracts again.
    pressX = m_x + x;
    pressY = m_y + y;
}

void GameAreaEdgeGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    StorePress(x, y);
    dragging = 1;
}

void GameAreaEdgeGump::OnLeftButtonUp(int32_t, int32_t) { EndDrag(dragging); }

void GameAreaEdgeGump::OnRightButtonDown(int32_t x, int32_t y) { StorePress(x, y); }

void GameAreaEdgeGump::OnRightButtonUp(int32_t, int32_t) { SetCaptureGump(nullptr); }

void GameAreaEdgeGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (dragging == 0)
        return;
    // The pointer on the screen, and where the corner would go to keep the press point under it;
    // the game area stays wholly on the screen.
    int32_t ox = GameAreaPositionX, oy = GameAreaPositionY;
    int32_t sx = ox + m_x + x, sy = oy + m_y + y;
    // Never below 0, as std::clamp needs an upper bound no smaller than its lower one. An area
    // wider than the back buffer is held at 0.
    int32_t maxX = std::max(0, BackBuffer.width - GetGameAreaWidth());
    int32_t maxY = std::max(0, BackBuffer.height - GetGameAreaHeight());
    // With the area at 50, a press at 10 and the pointer now at 67 on the screen, the corner goes
    // to 57 and dx is 7.
    int32_t dx = std::clamp(sx - pressX, 0, maxX) - ox;
    int32_t dy = std::clamp(sy - pressY, 0, maxY) - oy;
    if (dx == 0 && dy == 0)
        return;
    GameAreaPositionX = ox + dx;
    GameAreaPositionY = oy + dy;
    InvalidateWholeView();
}

void CreateGameAreaEdges()
{
    for (int32_t side = 0; side < 4; ++side) {
        // A live piece is kept, so calling this again only fills slots that are empty or no longer
        // valid.
        if (g_edges[side] != nullptr && IsValidObject(g_edges[side]))
            continue;
        g_edges[side] = new GameAreaEdgeGump(side);
        AttachGump(g_edges[side], nullptr);
    }
}

void RefreshGameAreaEdges()
{
    for (GameAreaEdgeGump* edge : g_edges)
        if (edge != nullptr && IsValidObject(edge))
            edge->Layout();
}

GameAreaEdgeGump* GetGameAreaEdge(int32_t side) { return side >= 0 && side < 4 ? g_edges[side] : nullptr; }
