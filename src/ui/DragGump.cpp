/*
 * Builds a picture of the held item from DraggedItem, keeps it centred under the pointer, and
 * turns the left button's release into a drop request, a wear request or a refusal. Each drag step
 * looks up the gump beneath the image and moves the wear preview to it or takes it away; the
 * release then relies on that step's preview target and layer. Drops over the world view try the
 * object under the pointer first and the ground second. An accepted drop deletes the drag gump, so
 * code that has sent a request must return without using it again.
 */
#include "ui/DragGump.h"

#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/WindowServices.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "graphics/ArtImages.h"
#include "graphics/GumpArt.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "core/Session.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "net/Socket.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/Picking.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdlib>

namespace {

// With this serial a drag step shows no wear preview, and a release sends nothing: over the world
// view it just ends the drag.
constexpr uint32_t kNoServerItem = 0xFFFFFFFF;
constexpr uint32_t kNoContainer = 0xFFFFFFFF;
// Sent as both x and y when the item goes into a container, mobile or spellbook without a chosen
// position.
constexpr uint16_t kInContainer = 0xFFFF;
constexpr int32_t kCensoredFleshArt = 24871;
constexpr uint32_t kTileWearable = 0x400000;
constexpr uint32_t kTilePartialHue = 0x40000;
// The system line that says why a paperdoll refused a drop.
constexpr int32_t kRefusalHue = 0, kRefusalFont = 3;
// Drops reach this many cells from the player on each axis.
constexpr int32_t kDropReach = 3;

// These graphics take their picture from the gump art, at graphic - 11369: 13700 uses gump 2331
// and 13729 uses gump 2360.
bool IsGumpArtItem(int32_t graphic) { return graphic >= 13700 && graphic <= 13729; }

void Refuse() { PlaySoundEffect(kDropRefusedSound, 0, 0, 0, 0, 0); }

// The cast is unchecked, so the test must come first; null and objects the server does not know
// give 0.
uint32_t SerialOf(const WorldObject* object)
{
    if (object == nullptr || !object->IsServerObject())
        return 0;
    return static_cast<const Item*>(object)->Serial();
}

void SendDrop(uint16_t x, uint16_t y, int32_t z, uint32_t container)
{
    // The altitude travels as one byte, so a negative one wraps: -5 is sent as 251.
    SendPacket(BuildDropItem(DraggedItem.serial, x, y, static_cast<uint8_t>(z), container));
}

// The drag is over: the gump goes and capture with it.
void FinishDrag(DragGump* drag)
{
    // The pointer dangles after the delete, and some callers are methods of this very gump, so
    // they must return at once.
    ClearCaptureGumpIf(drag);
    delete drag;
}

// The equipment layer of the dragged graphic, with the older servers' fixed layers for a few
// animation ids.
int32_t DraggedLayer()
{
    const TiledataItemRecord& record = GetItemTiledata(DraggedItem.graphic);
    int32_t layer = record.layer;
    // Either the feature bit or the configured server address is enough to keep the tiledata
    // layer; the fixed layers below apply only when both are absent.
    bool newerForms = (GetFeatureFlags() & 0x20) != 0 || GetConfigSettings().editServerAddress != 0;
    if (!newerForms) {
        int32_t anim = record.animId;
        if (anim == 529)
            layer = 24;
        else if (anim >= 921 && anim <= 925)
            layer = 5;
        else if (anim == 926)
            layer = 23;
    }
    return layer;
}

bool IsWorldView(const Gump* gump) { return gump != nullptr && gump == GetMapGump(); }

// The altitude the ground at a land cell offers: the mean of its east and south corners.
int32_t LandDropZ(int32_t x, int32_t y)
{
    int8_t corners[4] = {};
    GetCornerAltitudes(x, y, corners);
    // Integer division rounds toward zero: corners 5 and 10 give 7, corners -5 and 0 give -2.
    return (corners[1] + corners[3]) / 2;
}

// What supports a drop at the topmost object's cell: walking down the objects of that map cell,
// the first land or surface item gives the height; an impassable item on the way refuses.
bool FindDropZ(WorldObject* topmost, int32_t& z)
{
    int32_t tx = topmost->m_x, ty = topmost->m_y;
    for (WorldObject* o = topmost; o != nullptr; o = o->m_cellPrev) {
        // The list can hold objects from other coordinates, which say nothing about this spot.
        if (o->m_x != tx || o->m_y != ty)
            continue;
        if (o->IsLand()) {
            z = LandDropZ(tx, ty);
            return true;
        }
        // Mobiles and anything not static-based neither carry the item nor block it, so the walk
        // goes on below them.
        if (!o->IsStaticBased() || o->IsMobile())
            continue;
        auto* s = static_cast<StaticObject*>(o);
        uint32_t flags = s->GetTileFlags();
        // Surface is tested before impassable, so an item with both flags carries the drop instead
        // of refusing it. One at altitude 5 with height 6 gives 11.
        if (flags & kTileSurface) {
            z = s->m_z + s->GetHeight();
            return true;
        }
        if (flags & kTileImpassable)
            return false;
    }
    // A walk that meets neither support nor obstacle still succeeds, at altitude 0.
    z = 0;
    return true;
}

// The side of the square shown for an item without any art.
constexpr int32_t kMissingArtMarkerSize = 16;

} // namespace

DragGump::DragGump()
{
    m_debugName = "drag gump";
    SetCaptureGump(this);

    // A displayGraphic of 0 means the item is shown with its own graphic.
    int32_t graphic = DraggedItem.displayGraphic != 0 ? DraggedItem.displayGraphic : DraggedItem.graphic;
    bool gumpArt = IsGumpArtItem(graphic);
    int32_t width = 0, height = 0;
    ArtRecord art;
    bool twice = false;
    bool marker = false;
    if (gumpArt) {
        GetGumpSize(graphic - 11369, &width, &height);
    } else {
        // Item pictures start at art id 0x4000. A graphic drawn by amount moves on from there: one
        // piece adds 0, two to five add 1, more add 2.
        int32_t artId = 0x4000 + graphic;
        // Coins and the like show a bigger heap for a bigger amount.
        if (IsDrawnByAmountGraphic(graphic))
            artId += DraggedItem.amount <= 1 ? 0 : DraggedItem.amount <= 5 ? 1 : 2;
        else if (GetConfigSettings().censorFlesh && Item::IsCensoredFleshGraphic(graphic))
            artId = kCensoredFleshArt;
        art = GetArtImage(artId);
        if (art.bytes == nullptr || !GetArtRecordSize(art, width, height)) {
            // The first fallback is the picture of item graphic 0; the square is used only if that
            // fails too.
            art = GetArtImage(0x4000);
            if (art.bytes == nullptr || !GetArtRecordSize(art, width, height)) {
                // Without any art the item still shows under the pointer: a framed square.
                marker = true;
                width = height = kMissingArtMarkerSize;
            }
        }
        uint32_t flags = GetItemTiledata(graphic + DraggedItem.graphicOffset).flags;
        // A stack is drawn as two copies 5 pixels apart, so the image must grow by 5 each way: a
        // 44 by 44 picture needs 49 by 49.
        twice = DraggedItem.amount > 1 && (flags & kTileStackable) != 0;
        if (twice) {
            width += 5;
            height += 5;
        }
    }
    m_width = width;
    m_height = height;
    m_stride = width;
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, width, height));

    // Without a pixel block or a size nothing is drawn, but the gump is still placed and can carry
    // the drag.
    if (pixels != nullptr && width > 0 && height > 0) {
        SpanCallback span = SpanCopy;
        // Censored blood wins over the item's hue, as the hue branch is then not reached.
        if (GetConfigSettings().censorBlood && IsBloodGraphicId(DraggedItem.graphic)) {
            span = SpanCensorBlood;
        } else if (DraggedItem.drawHue != 0) {
            // A drawHue of 0 means no hue, so stored hues count from 1 and hue 1 becomes index 0.
            // The mask drops the top two bits, and CurrentHue must be set before the blit that
            // reads it.
            CurrentHue = (DraggedItem.drawHue - 1) & 0x3FFF;
            span = (GetItemTiledata(DraggedItem.graphic).flags & kTilePartialHue) ? SpanHueGreyOpaque : SpanHueOpaque;
        }
        // Both blitters write the screen's pixel format (5-6-5 with "Use565") themselves, so the
        // image needs no conversion of its own.
        if (marker) {
            const int32_t side = kMissingArtMarkerSize;
            for (int32_t copy = 0; copy < (twice ? 2 : 1); ++copy)
                for (int32_t y = 0; y < side; ++y)
                    for (int32_t x = 0; x < side; ++x) {
                        const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                        // The second copy starts 5 rows down and 5 columns in and overwrites the
                        // first where they overlap. In the 21 pixel wide image its first pixel is
                        // index 5 * 21 + 5 = 110.
                        pixels[(y + 5 * copy) * width + x + 5 * copy] = edge ? 0x7FFF : 0x4210;
                    }
        } else if (gumpArt) {
            DrawGump(SpanCopyOpaque, graphic - 11369, 0, 0, pixels, width, height);
        } else {
            // The blit target is shared by all drawing, so it is put back afterwards; otherwise
            // later drawing would land in this image.
            BlitTarget saved = CurrentBlitTarget;
            SetBlitTarget(pixels, width, width, height);
            DrawArtImage(span, art, 0, 0);
            if (twice)
                DrawArtImage(span, art, 5, 5);
            CurrentBlitTarget = saved;
        }
    }

    int32_t cx = 0, cy = 0;
    GetCursorPoint(cx, cy);
    // The restored and minimised positions start equal to the current one. With the cursor at 400
    // and a width of 44, all three x values are 378.
    m_x = m_restoredX = m_minimisedX = cx - width / 2;
    m_y = m_restoredY = m_minimisedY = cy - height / 2;
}

DragGump::~DragGump()
{
    PickUpPending = false;
    // The pointer is cleared only if it still names this gump, so deleting an older drag gump
    // cannot detach a newer one.
    if (DraggedItem.dragGump == this)
        DraggedItem.dragGump = nullptr;
    ClearCaptureGumpIf(this);
    // Takes the preview off the paperdoll, which would otherwise go on showing it once no drag is
    // left to clear it.
    ClearPaperdollPreview();
}

void ForgetDragPreviewTarget(const Gump* paperdoll)
{
    auto* drag = GumpCast<DragGump>(DraggedItem.dragGump);
    // Only the pointer is dropped. The closing paperdoll gets no ShowWearPreview call, unlike in
    // ClearPaperdollPreview.
    if (drag != nullptr && drag->m_highlightedPaperdoll == paperdoll)
        drag->m_highlightedPaperdoll = nullptr;
}

void DragGump::ClearPaperdollPreview()
{
    // A layer of -1 switches the preview off; the validity check keeps a deleted paperdoll from
    // being called.
    if (m_highlightedPaperdoll != nullptr && IsValidObject(m_highlightedPaperdoll))
        m_highlightedPaperdoll->ShowWearPreview(-1);
    m_highlightedPaperdoll = nullptr;
}

void DragGump::OnMouseOver(int32_t x, int32_t y)
{
    SetCaptureGump(this);
    OnMouseDrag(x, y);
}

void DragGump::OnMouseDrag(int32_t x, int32_t y)
{
    m_dragLayer = DraggedLayer();
    // x and y are relative to this gump, so the distance from its centre is the distance to move:
    // x = 30 on a 44 pixel wide image moves it 8 to the right.
    MoveGumpBy(this, x - m_width / 2, y - m_height / 2, 1, nullptr, 1);
    // The pointer is at the centre of the image after the move.
    int32_t sx = m_width / 2, sy = m_height / 2;
    GumpToScreen(this, sx, sy);
    Gump* under = FindGumpAt(sx, sy, this, 0);

    if (DraggedItem.serial != kNoServerItem) {
        Gump* highlight = nullptr;
        if (under != nullptr && under->DropTargetKind() == DropTarget::Wearer &&
            (DraggedItem.tileFlags & kTileWearable) != 0 && under->m_owner != nullptr && IsValidObject(under->m_owner) && under->m_owner->IsMobile() &&
            static_cast<Mobile*>(under->m_owner)->GetLayerItem(m_dragLayer) == nullptr)
            highlight = under;
        // The old paperdoll must lose its preview before the pointer changes, since no other field
        // remembers it. The highlight is null unless the item is wearable and its layer on a valid
        // mobile is free.
        if (highlight != m_highlightedPaperdoll) {
            ClearPaperdollPreview();
            m_highlightedPaperdoll = highlight;
        }
        if (highlight != nullptr)
            highlight->ShowWearPreview(m_dragLayer);
    }

    // Capture keeps these moves from the world view, so while the right button is held they are
    // handed on in its own coordinates.
    if (m_rightButtonHeld != 0 && IsWorldView(under)) {
        int32_t lx = sx, ly = sy;
        ScreenToGump(under, lx, ly);
        under->OnMouseDrag(lx, ly);
    }
}

void DragGump::PassRightButtonToWorldView(int32_t x, int32_t y, bool down)
{
    int32_t sx = x, sy = y;
    GumpToScreen(this, sx, sy);
    Gump* under = FindGumpAt(sx, sy, this, 0);
    if (!IsWorldView(under))
        return;
    // The view is told the pointer position before the button event, in its own coordinates.
    ScreenToGump(under, sx, sy);
    under->OnMouseOver(sx, sy);
    if (down)
        under->OnRightButtonDown(sx, sy);
    else
        under->OnRightButtonUp(sx, sy);
    // The world view may take capture for its walk; the drag keeps it.
    SetCaptureGump(this);
}

void DragGump::OnRightButtonDown(int32_t x, int32_t y)
{
    m_rightButtonHeld = 1;
    PassRightButtonToWorldView(x, y, true);
}

void DragGump::OnRightButtonUp(int32_t x, int32_t y)
{
    m_rightButtonHeld = 0;
    PassRightButtonToWorldView(x, y, false);
}

void DragGump::OnMouseTick()
{
    // The tick goes to the world view wherever the pointer is, so a walk under way does not depend
    // on what lies beneath the image.
    if (Gump* view = GetMapGump(); view != nullptr && IsValidObject(view))
        view->OnMouseTick();
}

void DragGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    int32_t sx = x, sy = y;
    GumpToScreen(this, sx, sy);
    Gump* target = FindGumpAt(sx, sy, this, 1);
    // Here the release is ignored without a sound and the item stays in hand.
    if (target == nullptr || !target->AcceptsDrop())
        return;
    int32_t lx = sx, ly = sy;
    ScreenToGump(target, lx, ly);

    if (DraggedItem.serial == kNoServerItem) {
        if (IsWorldView(target))
            FinishDrag(this);
        return;
    }

    if (IsWorldView(target)) {
        // Both Done and Refused stop here: after Done this gump no longer exists, and a refused
        // drop must not land on the ground instead.
        if (DropOnObjectOutcome(this, PickValidObjectAt(sx, sy)) != DropOutcome::NotHandled)
            return;
        // The ground under the middle of the image, half a tile up and left.
        int32_t gx = 0, gy = 0;
        GumpToScreen(this, gx, gy);
        ScreenToGump(target, gx, gy);
        // With the image's left edge at 100 in the view and a width of 60, the ground is picked at
        // x = 100 + 30 - 22 = 108.
        WorldObject* topmost = PickObjectAt(gx + m_width / 2 - 22, gy + m_height / 2 - 22, false);
        if (topmost != nullptr)
            DropOnGround(this, topmost);
        return;
    }

    DropTarget dropTarget = target->DropTargetKind();
    if (dropTarget == DropTarget::Wearer) {
        Mobile* mobile = target->m_owner != nullptr && IsValidObject(target->m_owner) && target->m_owner->IsMobile()
                             ? static_cast<Mobile*>(target->m_owner)
                             : nullptr;
        int32_t layer = target->EquipmentLayerAt(lx, ly, 1);
        Item* worn = mobile != nullptr && layer >= 0 ? mobile->GetLayerItem(layer) : nullptr;
        // A worn container under the pointer takes the item before wearing is considered, even if
        // the item could be worn.
        if (worn != nullptr && worn->IsContainer()) {
            SendDrop(kInContainer, kInContainer, 0, worn->Serial());
            ClearPaperdollPreview();
            FinishDrag(this);
            return;
        }
        // A match means the last drag step found the item wearable and m_dragLayer free on this
        // paperdoll. The request is built before FinishDrag, which destroys the gump holding that
        // layer.
        if (target == m_highlightedPaperdoll && mobile != nullptr) {
            ClearPaperdollPreview();
            SendPacket(BuildWearItem(DraggedItem.serial, static_cast<uint8_t>(m_dragLayer), mobile->Serial()));
            FinishDrag(this);
            return;
        }
        // The item stays in hand; the sound alone leaves a player without one wondering why.
        Refuse();
        GetTextOutput().SystemText(kRefusalHue, kRefusalFont,
                                   (DraggedItem.tileFlags & kTileWearable) == 0 ? "That cannot be worn."
                                                                               : "Something is worn there already.");
        return;
    }

    // The target names an object by serial, and the drop is treated as one on that object. There
    // is no ground to fall back on, so an unhandled result leaves the item in hand.
    if (uint32_t serial = 0; target->DropsOnObject(serial)) {
        WorldObject* object = FindObjectBySerial(serial);
        DropOnObject(this, object);
        return;
    }

    if (dropTarget == DropTarget::Container) {
        WorldObject* owner = target->m_owner;
        if (owner != nullptr && IsValidObject(owner) && owner->IsStaticBased() &&
            CanReachObject(static_cast<StaticObject*>(owner))) {
            // The container gump handles the drop at the point in its own coordinates; false leads
            // to the refusal below, as does an owner out of reach.
            if (target->DropDraggedItem(lx, ly)) {
                FinishDrag(this);
                return;
            }
        }
        Refuse();
        return;
    }

    if (dropTarget == DropTarget::Spellbook) {
        WorldObject* book = target->m_owner;
        if (IsSpellScrollGraphic(DraggedItem.graphic) && book != nullptr && IsValidObject(book)) {
            SendDrop(kInContainer, kInContainer, 0, SerialOf(book));
            FinishDrag(this);
            return;
        }
        Refuse();
        return;
    }

    // Targets that accept drops but match none of the kinds above refuse the item.
    Refuse();
}

DropOutcome DropOnObjectOutcome(DragGump* drag, WorldObject* object)
{
    if (object == nullptr || !IsValidObject(object))
        return DropOutcome::NotHandled;
    // Land (and the ground in general) is the caller's: it checks reach and sight itself.
    if (object->IsLand() || !object->IsStaticBased())
        return DropOutcome::NotHandled;
    auto* s = static_cast<StaticObject*>(object);
    // Reach is checked before the kind of object, so a surface out of reach is refused here and
    // never passed on as ground.
    if (!CanReachObject(s)) {
        Refuse();
        return DropOutcome::Refused;
    }
    if (object->IsMobile() || object->IsContainer()) {
        SendDrop(kInContainer, kInContainer, 0, SerialOf(object));
        FinishDrag(drag);
        return DropOutcome::Done;
    }
    uint32_t flags = s->GetTileFlags();
    // Two piles merge only if both are stackable with a nonzero amount and share graphic and hue.
    // The request then carries the pile's serial in the container field, along with the pile's own
    // position.
    if (object->IsServerObject() && s->m_amount != 0 && (flags & kTileStackable) != 0 && DraggedItem.amount != 0 &&
        (DraggedItem.tileFlags & kTileStackable) != 0 && s->m_graphic == DraggedItem.graphic &&
        s->m_hue == DraggedItem.hue) {
        SendDrop(static_cast<uint16_t>(s->m_x), static_cast<uint16_t>(s->m_y), s->m_z, SerialOf(object));
        FinishDrag(drag);
        return DropOutcome::Done;
    }
    // A surface is left to the caller, whose ground drop can put the item on top of it.
    if (flags & kTileSurface)
        return DropOutcome::NotHandled;
    Refuse();
    return DropOutcome::Refused;
}

bool DropOnObject(DragGump* drag, WorldObject* object)
{
    // True does not tell whether the drag gump survived; a caller that needs it afterwards must
    // use DropOnObjectOutcome.
    return DropOnObjectOutcome(drag, object) != DropOutcome::NotHandled;
}

DropOutcome DropOnGround(DragGump* drag, WorldObject* topmost)
{
    if (topmost == nullptr || !IsValidObject(topmost) || ThePlayer == nullptr)
        return DropOutcome::NotHandled;
    int32_t tx = topmost->m_x, ty = topmost->m_y;
    int32_t px = ThePlayer->m_x, py = ThePlayer->m_y, pz = ThePlayer->m_z;
    // With the player at x = 100, cells 97 to 103 pass and 104 is refused. The sight line starts
    // 12 above the player's altitude.
    if (std::abs(tx - px) > kDropReach || std::abs(ty - py) > kDropReach ||
        !HasLineOfSight(PackXY(px, py), pz + 12, PackXY(tx, ty), 0, kTileImpassable)) {
        Refuse();
        return DropOutcome::Refused;
    }
    int32_t z = 0;
    if (!FindDropZ(topmost, z)) {
        Refuse();
        return DropOutcome::Refused;
    }
    // The container value marks a drop on the ground, where x, y and z are real map coordinates.
    SendDrop(static_cast<uint16_t>(tx), static_cast<uint16_t>(ty), z, kNoContainer);
    FinishDrag(drag);
    return DropOutcome::Done;
}

bool IsSpellScrollGraphic(int32_t graphic)
{
    return (graphic >= 3827 && graphic <= 3833) || (graphic >= 7981 && graphic <= 8044);
}

int32_t GetContainerGumpId(int32_t graphic)
{
    struct Range {
        uint16_t first, last;
        int16_t art;
    };
    // Both ends of a range are included and the first match wins, so a new entry must not overlap
    // an earlier one.
    static constexpr Range kTable[] = {
        {2480, 2480, 60}, {2482, 2482, 60}, {3701, 3701, 60}, {3705, 3705, 60},
        {3702, 3702, 61},
        {3703, 3704, 62}, {3707, 3707, 62}, {3711, 3711, 62}, {3715, 3715, 62}, {4011, 4011, 62},
        {4014, 4014, 62}, {4104, 4104, 62}, {5453, 5453, 62}, {6464, 6464, 62}, {6870, 6871, 62},
        {3706, 3706, 63}, {9429, 9430, 63}, {9433, 9434, 63},
        {2448, 2448, 65}, {2476, 2476, 65}, {2481, 2481, 65}, {9431, 9432, 65}, {9437, 9437, 65},
        {3648, 3649, 66},
        {2474, 2474, 67}, {3709, 3709, 67},
        {2473, 2473, 68}, {3644, 3647, 68}, {3710, 3710, 68},
        {11000, 11000, 71},
        {2608, 2611, 72}, {2616, 2619, 72},
        {3650, 3651, 73},
        {2475, 2475, 74}, {3708, 3708, 74},
        {2472, 2472, 75}, {3712, 3712, 75},
        {15973, 15973, 76}, {16019, 16019, 76}, {16046, 16046, 76}, {16057, 16057, 76},
        {2711, 2718, 77},
        {2636, 2637, 78}, {2640, 2641, 78},
        {2638, 2639, 79}, {2642, 2643, 79},
        {2604, 2607, 81}, {2612, 2615, 81}, {2620, 2635, 81},
        {7774, 7774, 82},
        {9002, 9003, 258},
        {10331, 10332, 260},
        {10329, 10330, 262},
        {10327, 10328, 263},
        {9435, 9436, 264},
        {10251, 10254, 265},
        {10255, 10256, 266},
        {10257, 10260, 267},
        {10261, 10264, 268},
        {4006, 4006, 2330},
        {3612, 3612, 2350}, {4013, 4013, 2350},
        {9755, 9755, 10851},
    };
    // Only the low 16 bits are compared: -1 becomes 65535, which no range holds, and so gives 9.
    auto g = static_cast<uint16_t>(graphic);
    for (const Range& r : kTable)
        if (g >= r.first && g <= r.last)
            return r.art;
    return 9;
}

void GetLayoutRect(int32_t art, ScreenRect& out)
{
    // Each art id that GetContainerGumpId can return has a rectangle here or in the range below,
    // so an id added there needs one here too.
    switch (art) {
    case 7: out = {30, 30, 270, 170}; return;
    case 9: out = {20, 85, 124, 196}; return;
    case 60: out = {44, 65, 186, 159}; return;
    case 61: out = {29, 34, 137, 128}; return;
    case 62: out = {33, 36, 142, 148}; return;
    case 63: out = {19, 47, 182, 123}; return;
    case 64: out = {16, 38, 152, 125}; return;
    case 65: out = {35, 38, 145, 116}; return;
    case 66: case 73: case 74: out = {18, 105, 162, 178}; return;
    case 67: case 75: out = {16, 51, 184, 124}; return;
    case 68: out = {20, 10, 170, 100}; return;
    case 71: out = {16, 10, 148, 138}; return;
    case 72: case 81: out = {16, 10, 154, 94}; return;
    case 76: out = {46, 74, 196, 184}; return;
    case 77: out = {76, 12, 140, 68}; return;
    case 78: case 79: out = {24, 96, 196, 152}; return;
    case 82: out = {0, 0, 110, 62}; return;
    case 258: out = {35, 10, 190, 95}; return;
    case 2330: out = {0, 0, 282, 230}; return;
    case 2350: out = {0, 0, 282, 210}; return;
    case 10851: out = {60, 33, 460, 348}; return;
    default: break;
    }
    // Ids 260 to 270 share one rectangle; 258 has its own case above, and other unlisted ids get
    // the general one.
    if (art >= 260 && art <= 270)
        out = {10, 10, 160, 105};
    else
        out = {0, 0, 200, 200};
}

Gump* CreateDragGump()
{
    // DraggedItem must be filled in before this, as the constructor reads its picture from it. The
    // first drag step below is given the image's own centre, so it asks for no movement and only
    // works out the layer and preview.
    auto* drag = new DragGump();
    AttachGump(drag, nullptr);
    SetCursorKind(17);
    // The wear preview shows at once.
    drag->OnMouseDrag(drag->m_width / 2, drag->m_height / 2);
    return drag;
}

namespace {

class DragGumpMaker final : public ObjectUseObserver {
public:
    // The pointer is stored only after CreateDragGump returns, so during the first drag step
    // DraggedItem.dragGump does not yet name the new gump.
    void OnDragStarted() override { DraggedItem.dragGump = CreateDragGump(); }
};
// Registration passes this object's address, so it has static storage and outlives each drag.
DragGumpMaker g_dragGumpMaker;

} // namespace

void RegisterDragGumps() { AddObjectUseObserver(&g_dragGumpMaker); }
void UnregisterDragGumps() { RemoveObjectUseObserver(&g_dragGumpMaker); }
