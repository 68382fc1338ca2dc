#include "ui/UiHooks.h"

#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Screen.h"
#include "ui/Cursor.h"
#include "ui/Gump.h"
#include "ui/GumpDraw.h"
#include "ui/GumpKind.h"
#include "ui/GumpManager.h"
#include "world/HouseDesignState.h"
#include "world/MultiPreview.h"
#include "world/Picking.h"
#include "world/WorldObject.h"

#include <algorithm>

namespace {

class SoftwareCursorPresenter final : public PresentObserver {
public:
    void BeforePresent() override { DrawSoftwareCursor(); }
    void AfterPresent() override { EraseSoftwareCursor(); }
};

// A window moved inside the screen by the box it shows: its minimised form's while minimised,
// else the larger of its own size and the size a restored window is kept on screen by (some
// windows are drawn larger than that); the texts anchored to it move along.
void KeepInside(Gump* gump, int32_t screenWidth, int32_t screenHeight)
{
    int32_t w = gump->m_width, h = gump->m_height;
    if (gump->m_minimised != 0) {
        w = gump->m_minimisedWidth;
        h = gump->m_minimisedHeight;
    } else if (int32_t cw = 0, ch = 0; gump->ScreenClampSize(cw, ch) ||
                                       (gump->m_artId >= 0 && GetGumpSize(gump->m_artId, &cw, &ch) != 0)) {
        w = std::max(w, cw);
        h = std::max(h, ch);
    }
    const int32_t x = std::max(0, std::min(gump->m_x, screenWidth - w));
    const int32_t y = std::max(0, std::min(gump->m_y, screenHeight - h));
    if (x != gump->m_x || y != gump->m_y)
        MoveGumpTo(gump, x, y, 1, nullptr, 0);
}

// When the screen shrinks (a smaller game size, full screen left), the open windows come inside
// it. Texts over the world and the game area's own pieces follow the game area, a text anchored to
// a window moves with it, and the item-properties window and its icon place themselves.
void KeepWindowsOnScreen()
{
    static int32_t knownWidth = 0, knownHeight = 0;
    const int32_t oldWidth = knownWidth, oldHeight = knownHeight;
    knownWidth = BackBuffer.width;
    knownHeight = BackBuffer.height;
    if (oldWidth == 0 || (knownWidth >= oldWidth && knownHeight >= oldHeight))
        return;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
        if (g->IsInGameArea() || g->AnchorGump() != nullptr || g->IsKind(GumpKind::NewItemProp) ||
            g->IsKind(GumpKind::ItemPropertiesIcon))
            continue;
        KeepInside(g, knownWidth, knownHeight);
    }
}

class GumpTargetRefresh final : public BackBufferObserver {
public:
    void OnBackBufferCreated() override
    {
        ClearDecodedGumpArt();
        ResetGumpTarget();
        KeepWindowsOnScreen();
    }
};

// The land tile under the cursor while it is over the world view; in the designer's placing tools
// the point moves down by the player's height above the design's base, onto the floor edited.
class PreviewCursor final : public MultiPreviewCursor {
public:
    bool TileUnderCursor(int32_t& x, int32_t& y) override
    {
        int32_t cx = 0, cy = 0;
        GetCursorPoint(cx, cy);
        Gump* map = GetMapGump();
        if (map == nullptr || FindGumpAt(cx, cy, nullptr, 0) != map)
            return false;
        cx -= GameAreaCorner.x;
        cy -= GameAreaCorner.y;
        int32_t tool = GetHouseDesignTool();
        if (tool == 0 || tool == 2 || tool == 3 || tool == 4)
            cy += GetHouseDesignFloorOffset();
        WorldObject* land = PickLandTileAt(cx, cy);
        if (land == nullptr)
            return false;
        x = land->m_x;
        y = land->m_y;
        return true;
    }
};

} // namespace

void RegisterUiHooks()
{
    static SoftwareCursorPresenter cursor;
    static GumpTargetRefresh gumps;
    AddPresentObserver(&cursor);
    AddBackBufferObserver(&gumps);
    static PreviewCursor preview;
    SetMultiPreviewCursor(&preview);
}
