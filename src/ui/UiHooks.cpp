#include "ui/UiHooks.h"

#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "ui/Cursor.h"
#include "ui/GumpDraw.h"
#include "ui/GumpManager.h"
#include "world/HouseDesignState.h"
#include "world/MultiPreview.h"
#include "world/Picking.h"
#include "world/WorldObject.h"

namespace {

class SoftwareCursorPresenter final : public PresentObserver {
public:
    void BeforePresent() override { DrawSoftwareCursor(); }
    void AfterPresent() override { EraseSoftwareCursor(); }
};

class GumpTargetRefresh final : public BackBufferObserver {
public:
    void OnBackBufferCreated() override
    {
        ClearDecodedGumpArt();
        ResetGumpTarget();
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
