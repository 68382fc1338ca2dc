/*
 * Draws a white rectangular outline while a window is being resized and gives the window its new
 * size when the left button is released. A grip function works out the limits and opens a
 * ResizeGump at the window's screen corner; the outline captures the mouse, Track turns a point
 * into a clamped size and repaints four edge gumps, and Finish applies the size and deletes the
 * outline. Live outlines are listed so that a gump that goes away can be removed as their target,
 * after which Update ends them without applying anything.
 */
#include "ui/ResizeGump.h"

#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/SurfacePrimitives.h"
#include "ui/DumbGump.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <algorithm>
#include <vector>

namespace {

// The outlines alive now; a handful at most, so a plain list.
std::vector<ResizeGump*>& LiveOutlines()
{
    static std::vector<ResizeGump*> outlines;
    return outlines;
}

class TargetForgetter final : public GumpGoneObserver {
public:
    void OnGumpGone(Gump* gump) override { ForgetResizeTarget(gump); }
};

int32_t MakeEven(int32_t value) { return (value & 1) != 0 ? value + 1 : value; }

void FillEdge(DumbGump* edge, int32_t width, int32_t height)
{
    uint16_t* pixels = edge->Pixels();
    if (pixels == nullptr)
        return;
    // The whole edge is cleared first; when the outline shrinks from 300 to 200, the last 100
    // white pixels would otherwise remain.
    FillPixels(pixels, static_cast<size_t>(edge->m_stride) * edge->m_height, uint16_t{0});
    uint16_t white = RgbTo16(255, 255, 255);
    width = std::min(width, edge->m_width);
    height = std::min(height, edge->m_height);
    for (int32_t y = 0; y < height; ++y)
        FillPixels(pixels + static_cast<size_t>(y) * edge->m_stride, width, white);
}

} // namespace

ResizeGump::ResizeGump(int32_t x, int32_t y, int32_t startWidth, int32_t startHeight, int32_t minW, int32_t minH,
                       int32_t maxW, int32_t maxH, Gump* targetGump, int32_t flag)
    : Gump(x, y, nullptr, nullptr, 0, 0, 0)
    , target(targetGump)
    , sizeFlag(flag)
{
    m_debugName = "resize gump";
    minWidth = MakeEven(std::max(minW, 2));
    // Each maximum is raised to at least its minimum, as std::clamp requires. Both width limits
    // are even, so rounding a clamped width up cannot pass the maximum: limits 93 and 501 become
    // 94 and 502, and 501 rounds to 502.
    maxWidth = std::max(MakeEven(maxW), minWidth);
    minHeight = std::max(minH, 2);
    maxHeight = std::max(maxH, minHeight);
    width = MakeEven(std::clamp(startWidth, minWidth, maxWidth));
    height = std::clamp(startHeight, minHeight, maxHeight);
    previousWidth = width;
    previousHeight = height;
    m_width = maxWidth;
    m_height = maxHeight;
    m_stride = maxWidth;
    // Top, right, bottom and left, in the order Track relies on. Each image is made for the
    // largest size, so tracking only moves and repaints the edges.
    const int32_t places[4][4] = {
        {0, 0, maxWidth, 2}, {width - 2, 0, 2, maxHeight}, {0, height - 2, maxWidth, 2}, {0, 0, 2, maxHeight}};
    for (int32_t i = 0; i < 4; ++i) {
        edges[i] = new DumbGump(places[i][0], places[i][1], this, places[i][2], places[i][3], i + 1, nullptr, -1);
        AttachGump(edges[i], this);
    }
    LiveOutlines().push_back(this);
    static TargetForgetter forgetter;
    AddGumpGoneObserver(&forgetter);
    if (target != nullptr && IsValidObject(target))
        Track(target->m_pressX, target->m_pressY);
    SetCaptureGump(this);
}

ResizeGump::~ResizeGump()
{
    std::vector<ResizeGump*>& live = LiveOutlines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void ResizeGump::Track(int32_t x, int32_t y)
{
    previousWidth = width;
    previousHeight = height;
    width = MakeEven(std::clamp(x, minWidth, maxWidth));
    height = std::clamp(y, minHeight, maxHeight);
    FillEdge(edges[0], width, 2);
    edges[1]->m_x = width - 2;
    FillEdge(edges[1], 2, height);
    edges[2]->m_y = height - 2;
    FillEdge(edges[2], width, 2);
    FillEdge(edges[3], 2, height);
}

void ResizeGump::Draw(const ScreenRect& clip)
{
    for (DumbGump* edge : edges)
        if (edge != nullptr)
            edge->Draw(clip);
}

// Deletes the outline, so neither this method nor its callers may touch a member afterwards. The
// capture is released and the size handed over first, while the object still exists.
void ResizeGump::Finish(bool apply)
{
    ClearCaptureGumpIf(this);
    if (apply && target != nullptr && IsValidObject(target))
        target->SetSize(width, height, sizeFlag);
    delete this;
}

void ResizeGump::OnLeftButtonUp(int32_t, int32_t) { Finish(true); }

void ResizeGump::Update()
{
    // The per-tick pass ends an outline whose window went away mid-drag.
    if (target == nullptr)
        Finish(false);
}

void ForgetResizeTarget(Gump* gump)
{
    // Compares addresses without reading through the gump, so it also works for one already being
    // torn down.
    for (ResizeGump* outline : LiveOutlines())
        if (outline->target == gump)
            outline->target = nullptr;
}

namespace {
void OpenOutline(Gump* window, int32_t width, int32_t height, int32_t minW, int32_t minH, int32_t maxW, int32_t maxH,
                 int32_t flag)
{
    if (window == nullptr || !IsValidObject(window))
        return;
    int32_t x = 0, y = 0;
    GetGumpScreenPosition(window, x, y);
    AttachGump(new ResizeGump(x, y, width, height, minW, minH, maxW, maxH, window, flag), nullptr);
}

void OpenTall(Gump* window, int32_t minHeight)
{
    if (window == nullptr || !IsValidObject(window))
        return;
    // Equal width limits leave only the height free, though an odd width is rounded up by one.
    // With a 600 pixel back buffer and the window at y 100 the height may reach 480; at y 400 the
    // 180 left is below the minimum, which then wins.
    OpenOutline(window, window->m_width, window->m_height, window->m_width, minHeight, window->m_width,
                BackBuffer.height - window->m_y - 20, 0);
}
} // namespace

void ResizeGripTall(Gump* window) { OpenTall(window, 220); }
void ResizeGripTallBoard(Gump* window) { OpenTall(window, 260); }

void ResizeGripFree(Gump* window)
{
    if (window == nullptr || !IsValidObject(window))
        return;
    int32_t x = 0, y = 0;
    GetGumpScreenPosition(window, x, y);
    // The upper limits are the room from the window's corner to the back buffer's right and bottom
    // edges.
    OpenOutline(window, window->m_width, window->m_height, 93, 98, BackBuffer.width - x, BackBuffer.height - y, 0);
}

void ResizeGripChatPane(Gump* window)
{
    if (window == nullptr || !IsValidObject(window))
        return;
    // Starts from the window's minimum size fields instead of its current size, and passes flag 1
    // on to SetSize where the other grips pass 0.
    OpenOutline(window, window->m_minWidth + 5, window->m_minHeight + 4, 39, 80, window->m_width - 60,
                window->m_height - 8, 1);
}
