/*
 * Finds the object or land tile under a point by walking the draw order's cells from last to
 * first. The Pick functions take view points, except PickValidObjectAt, which takes screen points
 * and subtracts the game area's corner first. Adding ViewOffset then gives the world pixels in
 * which m_screenRect is kept. The rectangle is tested before the costlier land, image or frame
 * shape.
 */
#include "world/Picking.h"

#include "core/Config.h"
#include "core/Options.h"
#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/ArtImages.h"
#include "graphics/TransparencyCircle.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/MobileSeating.h"
#include "world/SceneGrid.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/HouseDesignState.h"

#include <cstdlib>

namespace {

bool Contains(const WorldRect& r, int32_t x, int32_t y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

bool InLandDiamond(const WorldRect& r, int32_t x, int32_t y)
{
    // An offset left of or above the rectangle wraps to a large value, -1 to 65535, and fails the
    // sum test. The centre (22, 22) gives sum 44 and difference 0, a hit; the corner point (2, 2)
    // gives sum 4, a miss.
    auto dx = static_cast<uint16_t>(x - r.left);
    auto dy = static_cast<uint16_t>(y - r.top);
    int32_t sum = dx + dy, difference = dy - dx;
    return sum > 20 && sum < 66 && difference >= -22 && difference <= 22;
}

bool HitsStaticImage(const StaticObject* object, int32_t x, int32_t y)
{
    if (IsInvisibleGraphic(object->m_graphic) && !ShowInvisibleGraphics)
        return false;
    ArtRecord image = object->GetDrawnImage();
    int32_t width = 0, height = 0;
    // Without a readable image the object is hit like land, by the diamond at its rectangle's
    // top-left corner.
    if (image.bytes == nullptr || !GetArtRecordSize(image, width, height))
        return InLandDiamond(object->m_screenRect, x, y);
    int32_t dx = x - object->m_screenRect.left, dy = y - object->m_screenRect.top;
    if (GetArtPixel(image, dx, dy) != 0)
        return true;
    // A pile shows its image twice, the second copy 5 pixels right and down; off the image
    // there is nothing to read.
    return object->IsPile() && GetArtPixel(image, dx - 5, dy - 5) != 0;
}

} // namespace

bool HitTestMobileFrame(const StaticObject* object, int32_t x, int32_t y)
{
    if (object->IsCorpse())
        return HitTestCorpseFrame(static_cast<const Corpse*>(object), x, y);
    if (object->IsMobile())
        return const_cast<Mobile*>(static_cast<const Mobile*>(object))->HitTestFrames(x, y);
    return false;
}

WorldObject* PickObjectAt(int32_t x, int32_t y, bool ignoreLand)
{
    int32_t wx = x + ViewOffset.x, wy = y + ViewOffset.y;
    bool circle = GetOption(BoolOpt::UseCircleTrans) && !IsPlayerInDesignHouse();
    for (int32_t i = kDrawOrderLength - 1; i >= 0; --i) {
        WorldObject* tail = GetCellHead(DrawOrderCell(i));
        // A cell's list is drawn from head to tail, so the search starts at the tail.
        while (tail && tail->m_cellNext)
            tail = tail->m_cellNext;
        for (WorldObject* o = tail; o; o = o->m_cellPrev) {
            if (!Contains(o->m_screenRect, wx, wy) || o->IsCulled() || o->IsSpriteSlice() || o->IsMissile())
                continue;
            if (o->IsLand()) {
                // A stretched tile that IsCulled kept for a corner within the limit is still
                // passed over if its own m_z is above it.
                if (ignoreLand || (ZCutActive && o->m_z > ZCutLimit))
                    continue;
                if (InLandDiamond(o->m_screenRect, wx, wy))
                    return o;
                continue;
            }
            if (!o->IsStaticBased())
                continue;
            auto* s = static_cast<StaticObject*>(o);
            if ((circle && IsUnderTransparencyCircle(s)) || s->m_drawStyle == 4 || s->m_drawStyle == 8)
                continue;
            // A corpse's body is its amount.
            bool animated = s->IsCorpse() ? s->m_amount < 1000 : s->IsMobile() && s->m_graphic < 1000;
            // A corpse with amount 400 is tested by its animation frame, one with amount 1000 by
            // its art image.
            if (animated ? HitTestMobileFrame(s, wx, wy) : HitsStaticImage(s, wx, wy))
                return o;
        }
    }
    return nullptr;
}

WorldObject* PickLandTileAt(int32_t x, int32_t y)
{
    int32_t wx = x + ViewOffset.x, wy = y + ViewOffset.y;
    WorldObject* best = nullptr;
    int32_t bestDistance = 9999;
    for (int32_t i = kDrawOrderLength - 1; i >= 0; --i) {
        for (WorldObject* o = GetCellHead(DrawOrderCell(i)); o; o = o->m_cellNext) {
            if (!o->IsLand() || !Contains(o->m_screenRect, wx, wy))
                continue;
            const WorldRect& r = o->m_screenRect;
            // Several rectangles can hold the point. In one from (0, 0) to (44, 44), the point
            // (30, 10) is 8 + 12 = 20 from the centre. On a tie the tile found first stays.
            int32_t distance = std::abs(wx - (r.left + r.right) / 2) + std::abs(wy - (r.top + r.bottom) / 2);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = o;
            }
        }
    }
    return best;
}

WorldObject* PickValidObjectAt(int32_t x, int32_t y)
{
    // Only the topmost object is checked: if it fails, the result is null, not the object beneath.
    WorldObject* object = PickObjectAt(x - GameAreaPositionX, y - GameAreaPositionY, false);
    return object != nullptr && IsValidObject(object) ? object : nullptr;
}

void GetViewScroll(int32_t& x, int32_t& y)
{
    x = ViewScroll.x;
    y = ViewScroll.y;
}
