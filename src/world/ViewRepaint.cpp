#include "world/View.h"

#include "core/Config.h"
#include "core/Options.h"
#include "graphics/BackBuffer.h"
#include "world/Light.h"
#include "graphics/RleBlit.h"
#include "world/MultiPreview.h"
#include "world/Mobile.h"
#include "world/SceneGridLocal.h"
#include "world/ViewLocal.h"
#include "world/WorldLists.h"

#include <algorithm>

scene::DrawSettings scene::Drawing;

void scene::RefreshDrawSettings()
{
    const ConfigSettings& config = GetConfigSettings();
    Drawing.useCircleTrans = GetOption(BoolOpt::UseCircleTrans);
    Drawing.colorOutOfRange = GetOption(BoolOpt::ColorOutOfRange);
    Drawing.censorFlesh = config.censorFlesh != 0;
    Drawing.censorBlood = config.censorBlood != 0;
    Drawing.omitBlood = config.omitBlood != 0;
    Drawing.playerDeadBody = IsPlayerDeadBody();
}

namespace {

bool Touches(const WorldRect& r, const ScreenRect& world)
{
    return r.left <= world.right && world.left <= r.right && r.top <= world.bottom && world.top <= r.bottom;
}

bool g_coloredLighting = false;

void RepaintOne(ScreenRect& rect)
{
    int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight();
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, w);
    rect.bottom = std::min(rect.bottom, h);
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    DrawWorldRect(rect);
    if (g_coloredLighting)
        LightPass(rect);
    else
        LightPassGrey(rect);
}

} // namespace

void DrawWorldRect(const ScreenRect& rect)
{
    if (BackBuffer.pixels == nullptr)
        return;
    SetBlitTarget(view::RectBase(rect), BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
    scene::RefreshDrawSettings();
    ScreenRect world{rect.left + ViewOffset.x, rect.top + ViewOffset.y, rect.right + ViewOffset.x,
                     rect.bottom + ViewOffset.y};
    if (ZCutActive)
        view::FillViewRect(rect, 0);
    DrawContext context{rect, 0};
    DrawContext seeThrough{rect, 0x8};
    for (int32_t i = 0; i < kDrawOrderLength; ++i) {
        for (WorldObject* o = GetCellHead(DrawOrderCell(i)); o; o = o->m_cellNext) {
            if (!Touches(o->m_screenRect, world))
                continue;
            if (!o->IsCulled())
                o->Draw(context);
            else if (o->IsStaticBased() && (o->GetTileFlags() & 0x20000))
                o->Draw(seeThrough); // foliage hiding the player stays, see-through
        }
    }
}

void RepaintDirtyRects()
{
    // The placement preview's ghosts stand at the tile under the cursor while the frame draws.
    PlaceMultiPreviewAtCursor();
    if (BackBuffer.pixels != nullptr) {
        g_coloredLighting = GetOption(BoolOpt::ColoredLighting);
        view::ForEachDirtyRect(RepaintOne);
    }
    BackBuffer.viewDrawn = false;
    view::ClearDirtyList();
    if (MultiPreview::IsPending()) {
        SetDirtyListEnlarged(true);
        MultiPreview::RemovePieces();
        SetDirtyListEnlarged(false);
    }
}
