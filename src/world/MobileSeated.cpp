// Seated mobiles: which mobile sits and on what, and the seated variants of the rectangle, the
// draw and the hit test over the seated pose (world/SeatedPose.h).
#include "world/MobileSeating.h"

#include "core/Memory.h"
#include "graphics/AnimationFrames.h"
#include "world/SeatedPose.h"
#include "core/Session.h"
#include "core/BodyConversion.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/MobileFrames.h"
#include "world/SceneGrid.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint16_t kGhostHue = 995;
constexpr uint32_t kTileFlagPartialHue = 0x40000;
constexpr int32_t kGhostBody = 987;

// Compared with the standing order, layer 19 is painted earlier, and layer 6 moves to the end or
// next to it except in row 2. A fourth row separates directions 4 and 5 from 1 and 2.
constexpr uint8_t kSeatedOrder[4][25] = {
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 2, 21, 20, 6},
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 2, 6},
    {25, 20, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21},
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 6, 2},
};
// Row of the seated order by direction: 0, 6, 7 / 1, 2 / 3 / 4, 5.
constexpr int32_t kSeatedOrderRow[8] = {0, 1, 1, 2, 3, 3, 0, 0};

int32_t AnimIdOf(const WornLook& item) { return item.worn ? GetItemTiledata(item.graphic).animId : -1; }

// The seat object of the mobile's cell: same x and y, z within 1, static-based, not a mobile,
// with a seat row (and one that seats a walking mobile unless the mobile stands).
StaticObject* FindSeat(const Mobile* mobile, int32_t* row)
{
    // The first matching object in the cell's list wins, so with two seats in one cell the list
    // order decides.
    for (WorldObject* o = GetCellHead(CellIndexOf(mobile->m_x, mobile->m_y)); o; o = o->m_cellNext) {
        if (o->m_x != mobile->m_x || o->m_y != mobile->m_y || std::abs(o->m_z - mobile->m_z) > 1 ||
            !o->IsStaticBased() || o->IsMobile())
            continue;
        auto* seat = static_cast<StaticObject*>(o);
        int32_t found = FindSeatRow(seat->m_graphic);
        // A seat with mask bit 0x10 takes standing mobiles only; the search goes on to other
        // objects in the cell.
        if (found < 0 || ((SeatTable[found].mask & 0x10) && !mobile->m_standing))
            continue;
        *row = found;
        return seat;
    }
    return nullptr;
}

bool LoadSeatedFrame(int32_t body, int32_t seatDirection, AnimEntry& entry, AnimFrame& frame)
{
    int32_t set = 0, index = -1, number = 0;
    GetSeatedFrameIndex(body, seatDirection, &set, &index, &number);
    // The order matters: an index of -1 must not reach the reader, and the frame is taken from the
    // entry just read.
    return index >= 0 && ReadAnimEntry(set, index, entry) && GetAnimFrame(entry, number, frame);
}

uint16_t WithPartialFlag(const WornLook& item, uint16_t hue)
{
    // The flag is looked up by the drawn graphic, which may differ from the worn one, and bit
    // 0x8000 carries it to the composer along with the hue.
    return (GetItemTiledata(item.drawnGraphic).flags & kTileFlagPartialHue) ? static_cast<uint16_t>(hue | 0x8000) : hue;
}

// Steps 1 to 6 of the seated draw: seat direction, hues, the body and the worn layers composed.
// False when nothing is to be drawn (a hidden mobile, a missing body frame).
bool ComposeSeated(const Mobile* mobile)
{
    bool player = mobile->IsPlayer();
    int32_t direction = mobile->m_direction & 7;
    // From here on the shared SeatedPose is overwritten, so the result holds for one mobile, until
    // the next compose.
    SeatedPose.seatDirection = ChooseSeatDirection(direction);
    SeatedPose.mirrored = IsAnimDirectionMirrored(SeatedPose.seatDirection) ? 1 : 0;
    bool hidden = (mobile->m_serverFlags & 0x80) != 0;
    uint16_t forced = 0;
    if (!player) {
        // Another hidden mobile is composed only while the player's own graphic is 987.
        if (hidden && !(IsValidObject(ThePlayer) && ThePlayer->m_graphic == kGhostBody))
            return false;
        // Later assignments win: a nonzero mark hue replaces the hidden hue, which replaces the
        // highlight. The player gets none of these but the hidden hue.
        if (IsWorldViewHighlightedMobile(mobile))
            forced = GetNotorietyHue(mobile);
        if (hidden)
            forced = kGhostHue;
        bool marked = false;
        if (uint16_t mark = MobileMarkHue(mobile->Serial(), &marked); mark != 0)
            forced = mark;
    } else if (hidden) {
        forced = kGhostHue;
    }
    // True when one of the two is dead and the other is not; the mobile then gets hue 995 unless a
    // forced hue applies.
    bool deadMismatch = !player && IsPlayerDeadBody() != mobile->IsDeadBody();
    uint16_t hue = forced;
    if (hue == 0) {
        hue = mobile->m_hue != 0 ? mobile->m_hue : static_cast<uint16_t>(BodyDefHue(mobile->m_graphic));
        if (deadMismatch)
            hue = kGhostHue;
    }
    int32_t x, y;
    mobile->GetDrawAnchor(x, y);
    SeatedPose.bufferLeft = x - ViewOffset.x - kSeatedAnchorColumn;
    SeatedPose.bufferTop = y - ViewOffset.y - kSeatedAnchorRow;
    // Cleared before the body frame is loaded, so a failed load does not leave the previous
    // mobile's pixels behind.
    ClearSeatedComposite();
    AnimEntry entry;
    AnimFrame frame;
    // A missing body frame ends the draw, while a missing layer frame further down skips that
    // layer alone.
    if (!LoadSeatedFrame(mobile->m_graphic, SeatedPose.seatDirection, entry, frame))
        return false;
    ComposeSeatedFrame(hue, entry, frame);

    const uint8_t* order = nullptr;
    int32_t cloak = AnimIdOf(mobile->LookAt(13));
    bool alternate = cloak >= 921 && cloak <= 925 && GetSpellbookArrayMode();
    // These cases use the standing order. Both orders are chosen by the mobile's own direction,
    // although the frames use the seat direction.
    if (player || cloak == 538 || alternate || AnimIdOf(mobile->LookAt(19)) == 528)
        order = GetLayerOrder(direction, alternate && cloak != 538);
    else
        order = kSeatedOrder[kSeatedOrderRow[direction]];
    const WornLook robe = mobile->LookAt(22);
    // Graphic 8270 in layer 22 suppresses items whose tiledata layer is 11 or 16.
    bool robeHidesHair = robe.worn && robe.graphic == 8270;
    // Starts at 1 because entry 0 of each row is layer 25, the mount, which a sitter does not
    // have.
    for (int32_t i = 1; i <= 24; ++i) {
        int32_t layer = order[i];
        const WornLook item = layer == 21 ? WornLook{} : mobile->LookAt(layer);
        if (!item.worn || IsLayerHidden(layer, *mobile) || (robeHidesHair && IsHairOrBeardGraphic(item.graphic)))
            continue;
        int32_t id = AnimIdOf(item);
        // Also drops the -1 of an item without an animation. The substitution below yields ids
        // from 812 to 986, so it stays inside this range.
        if (id < 400 || id > 999)
            continue;
        RemapEquipAnimForBody(mobile->m_graphic, &id);
        AnimEntry layerEntry;
        AnimFrame layerFrame;
        if (!LoadSeatedFrame(id, SeatedPose.seatDirection, layerEntry, layerFrame))
            continue;
        uint16_t layerHue = forced;
        // A forced hue covers the whole figure. Otherwise the item's own hue comes first, then the
        // "body.def" hue of the substituted id.
        if (layerHue == 0) {
            layerHue = item.hue != 0 ? item.hue : static_cast<uint16_t>(BodyDefHue(id));
            layerHue = deadMismatch ? kGhostHue : WithPartialFlag(item, layerHue);
        }
        ComposeSeatedFrame(layerHue, layerEntry, layerFrame);
    }
    return true;
}

void UniteSeatedFrameRect(WorldRect& r, bool& any, const AnimFrame& frame, bool mirrored, int32_t x, int32_t y)
{
    // Mirroring measures the centre from the other edge: with width 40, centre 15 and x = 100, the
    // left edge is 85, or 75 when mirrored.
    int32_t left = x - (mirrored ? frame.width - frame.centerX : frame.centerX);
    int32_t bottom = y - frame.centerY;
    WorldRect add{left, bottom - frame.height, left + frame.width, bottom};
    // The first frame replaces the rectangle; uniting with its zero start would stretch it to the
    // world origin.
    if (!any) {
        r = add;
        any = true;
        return;
    }
    r.left = std::min(r.left, add.left);
    r.top = std::min(r.top, add.top);
    r.right = std::max(r.right, add.right);
    r.bottom = std::max(r.bottom, add.bottom);
}

} // namespace

bool IsMobileSeated(const Mobile* mobile)
{
    if (mobile == nullptr || !mobile->m_placed || mobile->m_graphic < 400 || mobile->m_graphic > 999)
        return false;
    // A rider or a mobile along its step sits nowhere, whatever its body: asked before the body's
    // type is looked up.
    if (mobile->m_mounted || mobile->m_stepFramesLeft != 0)
        return false;
    if (MobTypesTable::GetType(RemapBody(mobile->m_graphic)) != kMobHuman)
        return false;
    if (mobile->IsDeadBody())
        return false;
    // A player with walk requests still unanswered is about to leave the cell, so the seated pose
    // is withheld.
    if (mobile->IsPlayer() && GetUnacknowledgedWalkRequests() > 0)
        return false;
    int32_t row = -1;
    if (FindSeat(mobile, &row) == nullptr)
        return false;
    // Shared by all mobiles and read later by DrawSeated, so this check must have succeeded for
    // the same mobile before it is drawn.
    SeatedPose.seatIndex = row;
    return true;
}

void GetSeatedFrameIndex(int32_t body, int32_t direction, int32_t* set, int32_t* index, int32_t* frame)
{
    int32_t drawn = RemapBody(body);
    *set = 0;
    // Conversions are looked up by the body as given; the "body.def" replacement stands when no
    // enabled set converts it.
    if (body >= 0 && body < 2048)
        for (int32_t s = 1; s <= 3; ++s) {
            int32_t to = GetBodyConversion(body, s - 1);
            if (to != -1 && IsAnimSetEnabled(s)) {
                *set = s;
                drawn = to;
                break;
            }
        }
    int32_t d = direction & 7;
    // Groups 4 and 25 are the ones ChooseIdleGroup uses for standing at peace on foot and for
    // standing mounted. Body 400 in direction 0 gives 35000 + 125 + 3 = 35128.
    int32_t action = (d == 2 || d == 4) ? 4 : 25;
    int32_t base = 35000 + (drawn - 400) * 175;
    *index = drawn < 400 ? -1 : base + action * 5 + StoredAnimDirection(d);
    *frame = 0;
}

void Mobile::ComputeSeatedRect()
{
    int32_t x, y;
    GetDrawAnchor(x, y);
    m_groundLine = (m_x + m_y) * 22 - m_drawZ * 4 + 20;
    // An empty rectangle at the anchor is what remains if an early return below is taken.
    m_screenRect = {x, y, x, y};
    m_effectMarginX = m_effectMarginY = 0;
    // Repeats the hidden test of ComposeSeated, so a mobile that is not drawn gets no area.
    if (!IsPlayer() && (m_serverFlags & 0x80) && !(IsValidObject(ThePlayer) && ThePlayer->m_graphic == kGhostBody))
        return;
    int32_t seatDirection = ChooseSeatDirection(m_direction & 7);
    bool mirrored = IsAnimDirectionMirrored(seatDirection);
    AnimEntry entry;
    AnimFrame frame;
    if (!LoadSeatedFrame(m_graphic, seatDirection, entry, frame))
        return;
    WorldRect r{};
    bool any = false;
    UniteSeatedFrameRect(r, any, frame, mirrored, x, y);
    // Order does not matter for a union, so the layers are taken by number. Layers hidden from the
    // draw still count, which can make the rectangle larger than the picture.
    for (int32_t layer = 1; layer <= 25; ++layer) {
        int32_t id = layer == 21 ? -1 : AnimIdOf(LookAt(layer));
        if (id < 400 || id > 999)
            continue;
        AnimEntry layerEntry;
        AnimFrame layerFrame;
        if (LoadSeatedFrame(id, seatDirection, layerEntry, layerFrame))
            UniteSeatedFrameRect(r, any, layerFrame, mirrored, x, y);
    }
    // The warp moves pixels by up to 16 sideways and down.
    m_screenRect = {r.left - 16, r.top - 16, r.right + 16, r.bottom + 32};
    // Counts the 44-pixel cells reached to the right of the mobile's own, which ends 22 past the
    // anchor: an overhang of 30 gives 52 / 44 = 1, and one of 22 gives 0. It is taken before
    // attached effects widen the rectangle.
    m_overhangCells = m_screenRect.right - x + 22 > 44 ? (m_screenRect.right - x + 22) / 44 : 0;
    WidenForAttachedEffects(m_screenRect);
}

void Mobile::DrawSeated(const DrawContext& context)
{
    if (!ComposeSeated(this))
        return;
    SeatedPose.clip = &context.clip;
    DrawSeatedPose();
    // The pointer refers to the caller's context, so it is dropped before that can go out of
    // scope.
    SeatedPose.clip = nullptr;
    int32_t d = SeatedPose.seatDirection;
    int32_t row = SeatedPose.seatIndex;
    if ((d != 0 && d != 6) || row < 0 || SeatTable[row].backRedrawWidth == 0) {
        DrawAttachedEffects(context.clip);
        return;
    }
    // The back of the seat is drawn again over the sitter, up to w pixels past its middle.
    int32_t w = SeatTable[row].backRedrawWidth;
    // The seat is searched for again by its stored row, since SeatedPose keeps the row and not the
    // object.
    for (WorldObject* o = GetCellHead(CellIndexOf(m_x, m_y)); o; o = o->m_cellNext) {
        if (o->m_x != m_x || o->m_y != m_y || std::abs(o->m_z - m_z) > 1 || !o->IsStaticBased() || o->IsMobile() ||
            FindSeatRow(static_cast<StaticObject*>(o)->m_graphic) != row)
            continue;
        const WorldRect& seat = o->m_screenRect;
        int32_t half = (seat.right - seat.left) / 2;
        DrawContext back = context;
        // Screen rectangles are in world pixels and the clip is relative to the view, hence the
        // ViewOffset. For a seat spanning 100..144 with w = 6 and no offset, direction 0 clips at
        // 144 - 22 + 6 = 128 on the right, and direction 6 at 100 + 22 - 6 = 116 on the left.
        if (d == 0)
            back.clip.right = std::min(back.clip.right, seat.right - half + w - ViewOffset.x);
        else
            back.clip.left = std::max(back.clip.left, seat.left + half - w - ViewOffset.x);
        if (back.clip.left < back.clip.right)
            o->Draw(back);
        break;
    }
    // Effects come last so that the redrawn seat back does not cover them.
    DrawAttachedEffects(context.clip);
}

int32_t Mobile::HitTestSeated(int32_t x, int32_t y)
{
    // The order is needed: the first call stores this mobile's seat row, and the second rebuilds
    // the shared composite, which may still hold another mobile, before its pixels are tested.
    if (!IsMobileSeated(this) || !ComposeSeated(this))
        return 0;
    return HitTestSeatedPose(x - ViewOffset.x, y - ViewOffset.y);
}
