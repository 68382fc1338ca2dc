// Mobiles and corpses on screen: their rectangles, anchors, hues, mounts and worn layers, drawn
// and hit-tested from animation frames.
#include "world/Mobile.h"

#include "core/DefTables.h"
#include "core/Memory.h"
#include "graphics/AnimationFrames.h"
#include "world/ObjectUse.h"
#include "graphics/ArtImages.h"
#include "world/Effects.h"
#include "graphics/RleBlit.h"
#include "world/BodyTables.h"
#include "world/ItemOperations.h"
#include "world/MobileFrames.h"
#include "world/MobileSeating.h"
#include "world/ObjectUpdates.h"
#include "world/SceneGridLocal.h"
#include "world/SpriteSlice.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// Replaces other hues on dead player bodies and on objects whose server flag 0x80 is set.
constexpr uint16_t kGhostHue = 995;
constexpr uint32_t kTileFlagPartialHue = 0x40000;
// Graphics from this number on have no body frames here: drawing and hit tests give up, and the
// rectangle stays a single point.
constexpr int32_t kNoBody = 1000;

// Drawing and the rectangle must agree on this list: a body drawn with a shadow needs the extra
// width that ComputeFrameRect adds for it.
bool CastsNoShadow(int32_t body)
{
    return body == 21 || body == 52 || body == 95 || body == 150 || body == 151 || body == 221;
}

// Dead bodies are drawn with the living frames.
int32_t FrameBody(int32_t body) { return body == 402 ? 400 : body == 403 ? 401 : body; }

// The type is asked of the remapped body, so a body replaced by a human one also wears layers.
bool IsHumanBody(int32_t body) { return MobTypesTable::GetType(RemapBody(body)) == kMobHuman; }

// A negative index means no frame was selected and must not reach the reader. The entry and frame
// are usable only when this returns true.
bool LoadFrame(const AnimFrameChoice& choice, AnimEntry& entry, AnimFrame& frame)
{
    return choice.index >= 0 && ReadAnimEntry(choice.set, choice.index, entry) && GetAnimFrame(entry, choice.frame, frame);
}

// The frame a worn layer's animation id shows in the mobile's current action and step; the
// layer follows the body's action without changing it. False when there is no such frame.
bool LoadLayerFrame(const Mobile& mobile, int32_t id, AnimFrameChoice& choice, AnimEntry& entry, AnimFrame& frame)
{
    int32_t unusedAction = mobile.m_action;
    SelectMobileFrame(id, mobile.m_direction, mobile.m_walkFrame, mobile.GetServerActionFrame(), &unusedAction,
                      mobile.m_actionRepeatIndex, mobile.m_running != 0, choice, &mobile);
    return LoadFrame(choice, entry, frame);
}

// LoadLayerFrame for the frame's centre and size alone, what a rectangle needs; null when there
// is no such frame.
const AnimFrame* LoadLayerFrameSize(const Mobile& mobile, int32_t id, AnimFrameChoice& choice)
{
    // The selection may write to the action, so it gets a copy and the mobile's own action stays
    // as it is.
    int32_t unusedAction = mobile.m_action;
    SelectMobileFrame(id, mobile.m_direction, mobile.m_walkFrame, mobile.GetServerActionFrame(), &unusedAction,
                      mobile.m_actionRepeatIndex, mobile.m_running != 0, choice, &mobile);
    if (choice.index < 0)
        return nullptr;
    const AnimFrameSize& size = LookUpAnimFrameSize(choice.set, choice.index, choice.frame);
    // Points into the kept look-up answer, which the next look-up may reuse; use it or copy it
    // before asking again.
    return size.frameFound ? &size.frame : nullptr;
}

void Unite(WorldRect& r, const ScreenRect& add)
{
    r.left = std::min(r.left, add.left);
    r.top = std::min(r.top, add.top);
    r.right = std::max(r.right, add.right);
    r.bottom = std::max(r.bottom, add.bottom);
}

WorldRect ToWorldRect(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A worn mount's part of the rectangle: a special mount's fixed box, or its frame widened by half.
void UniteMountRect(const Mobile& mobile, WorldRect& out, int32_t graphic, int32_t x, int32_t y)
{
    if (FindSpecialMount(graphic)) {
        WorldRect mount;
        // The out arguments go right, left, top, bottom, unlike the field order of a rectangle.
        GetMountRect(graphic, x, y, &mount.right, &mount.left, &mount.top, &mount.bottom);
        Unite(out, {mount.left, mount.top, mount.right, mount.bottom});
        return;
    }
    const int32_t id = MountAnimId(graphic);
    // Only animation ids 400 to 999 count as equipment; a mount outside that range adds nothing.
    if (id < 400 || id > 999)
        return;
    AnimFrameChoice choice;
    const AnimFrame* frame = LoadLayerFrameSize(mobile, id, choice);
    if (frame == nullptr)
        return;
    ScreenRect r = AnimFrameRect(*frame, choice.mirrored, x, y);
    // Only the right side grows, by half the frame's width: a frame 60 wide adds 30.
    r.right += frame->width / 2;
    Unite(out, r);
}

// A bit for each of layers 1..24 that holds an item, written out slot by slot (no loop counter).
template <size_t... L>
uint32_t ItemLayerBits(Item* const* layers, std::index_sequence<L...>)
{
    // Index L runs from 0 to 23 and stands for slot L + 1, so an item in layer 3 sets bit 0x8.
    // Slot 0 and the mount in slot 25 are left out.
    uint32_t bits = 0;
    ((bits |= layers[L + 1] != nullptr ? 1u << (L + 1) : 0u), ...);
    return bits;
}

// Finds a direct child only. Corpses store their equipment as serials, so an empty slot (serial 0)
// or an item no longer in the container gives null.
Item* ChildWithSerial(const ContainerItem* container, uint32_t serial)
{
    if (container == nullptr || serial == 0)
        return nullptr;
    for (StaticObject* child = container->m_firstChild; child; child = child->m_placedNext)
        if (static_cast<Item*>(child)->Serial() == serial)
            return static_cast<Item*>(child);
    return nullptr;
}

// The animation id a worn item is drawn with, remapped through "body.def" (whose hue serves when
// the item has none); -1 outside the equipment range.
int32_t WornAnimId(const WornLook& item, uint16_t* hue)
{
    int32_t id = GetItemTiledata(item.graphic).animId;
    *hue = item.hue;
    // The table's hue is looked up with the id from before the remap, and only when the item has
    // no hue. The range test comes last, on the id that will really be drawn.
    int32_t remapped = RemapBody(id);
    if (remapped != id && *hue == 0)
        *hue = static_cast<uint16_t>(BodyDefHue(id));
    id = remapped;
    return id >= 400 && id <= 999 ? id : -1;
}

// The mount's action for a special mount's body, from the rider's action.
int32_t SpecialMountAction(int32_t body, int32_t riderAction)
{
    // Actions are capped at 13, and DrawFrames draws no mount for action 13. Animal bodies first
    // translate the riding actions: 24 becomes 1, and 26 becomes 2 for body 243, 9 for bodies with
    // flag 0x4000 and 5 for the others.
    if (MobTypesTable::GetType(body) != kMobAnimal)
        return std::min(riderAction, 13);
    switch (riderAction) {
    case 5: case 6: case 25: return 2;
    case 23: return 0;
    case 24: return 1;
    case 26: case 27: case 28: case 29:
        return body == 243 ? 2 : MobTypesTable::HasFlag(body, 0x4000) ? 9 : 5;
    default: return std::min(riderAction, 13);
    }
}

} // namespace

// --- Anchors ------------------------------------------------------------------------------

void Mobile::GetDrawAnchor(int32_t& x, int32_t& y) const
{
    // A tile step moves 22 pixels on each screen axis and a unit of altitude lifts by 4. At x 100,
    // y 50 and altitude 10 the ground is 150 * 22 - 40 + 20 = 3280, before the step offset is
    // taken off.
    int32_t ground = (m_x + m_y) * 22 - m_drawZ * 4 + 20;
    x = (m_x - m_y + GetSceneFacetWidth()) * 22 - m_stepOffsetX + 1;
    y = ground - m_stepOffsetY;
}

void PlayerMobile::GetDrawAnchor(int32_t& x, int32_t& y) const
{
    int32_t ground = (m_x + m_y) * 22 - m_drawZ * 4 + 20;
    // The player follows the walking view's step, which is added, where other mobiles subtract
    // their own step offset.
    x = (m_x - m_y + GetSceneFacetWidth()) * 22 + 1 + WalkViewStepX;
    y = ground + WalkViewStepY;
}

void Mobile::GetAnchor(int32_t& x, int32_t& y) const { GetDrawAnchor(x, y); }
void PlayerMobile::GetAnchor(int32_t& x, int32_t& y) const { GetDrawAnchor(x, y); }

// --- Rectangles ---------------------------------------------------------------------------

bool Mobile::ComputeFrameRect(WorldRect& out)
{
    int32_t x, y;
    GetDrawAnchor(x, y);
    // The ground line leaves out the step offset, so it can differ from the anchor's y during a
    // step. Draw cuts the picture off at this line.
    m_groundLine = (m_x + m_y) * 22 - m_drawZ * 4 + 20;
    m_effectMarginX = m_effectMarginY = 0;
    // An empty rectangle at the anchor is the answer for each early return, so the caller has a
    // valid position even when this returns false.
    out = {x, y, x, y};
    if (m_graphic >= kNoBody)
        return false;
    AnimFrameChoice choice;
    // Here the mobile's own action is passed, so the selection may change it; the layers below
    // then follow the changed action.
    int32_t body = SelectMobileFrame(FrameBody(m_graphic), m_direction, m_walkFrame, GetServerActionFrame(), &m_action,
                                     m_actionRepeatIndex, m_running != 0, choice, this);
    if (choice.index < 0)
        return false;
    const AnimFrameSize& size = LookUpAnimFrameSize(choice.set, choice.index, choice.frame);
    if (!size.entryFound)
        return false;
    // The count stored in the animation file replaces the one the server sent, even when the
    // wanted frame itself is missing.
    m_actionFrameCount = static_cast<int32_t>(size.storedFrameCount & 0xFFFF);
    if (!size.frameFound)
        return false;
    // A copy: the layers' look-ups below may reuse the kept answer.
    const AnimFrame frame = size.frame;
    out = ToWorldRect(AnimFrameRect(frame, choice.mirrored, x, y));
    // Counts how many 44 pixel columns the picture reaches past the half tile right of its anchor:
    // 20 pixels to the right give 42 and so 0, 23 give 45 / 44 = 1, and 70 give 92 / 44 = 2.
    // Shadow, layers and effects added later do not change it.
    m_overhangCells = out.right - x + 22 > 44 ? (out.right - x + 22) / 44 : 0;
    int32_t offset = choice.mirrored ? frame.width - frame.centerX : frame.centerX;
    // Makes room on the right for the shadow, half the frame's height. A hidden or dead player
    // gets none; for other mobiles the list of shadowless bodies decides, and their left edge is
    // set anew from the frame's centre with 21 pixels to spare.
    if (IsPlayer()) {
        if (!(m_serverFlags & 0x80) && !IsDeadBody())
            out.right += frame.height / 2;
    } else if (!CastsNoShadow(m_graphic)) {
        out.right += frame.height / 2;
        out.left = x - offset - 21;
    }
    // Only human bodies wear layers; the others need just their effects.
    if (MobTypesTable::GetType(body) != kMobHuman && !IsHumanBody(m_graphic)) {
        WidenForAttachedEffects(out);
        return true;
    }
    // Most slots are empty, and an item without an equipment animation adds nothing: whether its
    // layer is hidden is asked only of an item that would add its frame. The layers go in their
    // order (a frame's choice may draw from the random sequence), the mount last.
    // Every placement of every mobile passes here, and a mobile wears a few of the 24 slots: the
    // worn ones (an item, or a record still waiting) are gathered into a mask first, without a
    // branch per slot, and only those are visited, still in layer order.
    constexpr uint32_t kBodyLayers = ((1u << 25) - 2u) & ~(1u << 21); // layers 1..24 but 21
    uint32_t wornLayers = (m_wornRecordLayers | ItemLayerBits(m_layers, std::make_index_sequence<24>{})) & kBodyLayers;
    while (wornLayers != 0) {
        const int32_t layer = std::countr_zero(wornLayers);
        // Clears the lowest set bit, the layer just taken, so layers come out in rising order:
        // 0x14 yields layer 2, then layer 4.
        wornLayers &= wornLayers - 1;
        const Item* worn = m_layers[layer];
        // LookAt's answer, read here: a slot without an item has its record's bit set.
        const uint16_t graphic = worn != nullptr ? worn->m_graphic
                                                 : static_cast<uint16_t>(m_wornRecords[m_wornRecordOf[layer]].graphic & 0x3FFF);
        const int32_t id = GetItemTiledata(graphic).animId;
        if (id < 400 || id > 999 || IsLayerHidden(layer, *this))
            continue;
        AnimFrameChoice layerChoice;
        if (const AnimFrame* layerFrame = LoadLayerFrameSize(*this, id, layerChoice))
            Unite(out, AnimFrameRect(*layerFrame, layerChoice.mirrored, x, y));
    }
    // The mount is not in the mask, since it has its own animation ids and, for special mounts, a
    // fixed box.
    if (const Item* mount = m_layers[25]; mount != nullptr && !IsLayerHidden(25, *this))
        UniteMountRect(*this, out, mount->m_graphic, x, y);
    // Effects come last because each is compared with the finished size of the body and its
    // layers.
    WidenForAttachedEffects(out);
    return true;
}

void Mobile::WidenForAttachedEffects(WorldRect& rect)
{
    // The callback captures nothing and receives a single context pointer, so the rectangle and
    // both margins travel together in this struct.
    struct Widening {
        WorldRect& rect;
        int32_t& marginX;
        int32_t& marginY;
    } widening{rect, m_effectMarginX, m_effectMarginY};
    // Started from zero on each call; otherwise the margins of an earlier placement would add up.
    widening.marginX = widening.marginY = 0;
    ForEachAttachedEffect(
        Serial(),
        [](const MissileGump& effect, void* context) {
            auto& w = *static_cast<Widening*>(context);
            int32_t width = 0, height = 0;
            // Art without a readable size leaves the rectangle as it is.
            if (!GetArtRecordSize(::GetArtImage(effect.m_currentGraphic + 0x4000), width, height))
                return;
            // Grows both sides equally, and only when the effect is larger. An effect 100 wide
            // over a rectangle 60 wide adds 20 on each side. The next effect is measured against
            // the widened rectangle, so the margin ends as the total growth per side.
            if (const int32_t half = (width - (w.rect.right - w.rect.left)) / 2; half > 0) {
                w.rect.left -= half;
                w.rect.right += half;
                w.marginX += half;
            }
            if (const int32_t half = (height - (w.rect.bottom - w.rect.top)) / 2; half > 0) {
                w.rect.top -= half;
                w.rect.bottom += half;
                w.marginY += half;
            }
        },
        &widening);
}

void Mobile::DrawAttachedEffects(const ScreenRect& clip) const
{
    struct Drawing {
        ScreenRect rect;
        // Uses the stored screen rectangle, so ComputeScreenRect must have run for the current
        // position. The view offset is taken off here because the clip is already in view
        // coordinates.
        const ScreenRect& clip;
    } drawing{{m_screenRect.left - ViewOffset.x, m_screenRect.top - ViewOffset.y, m_screenRect.right - ViewOffset.x,
               m_screenRect.bottom - ViewOffset.y},
              clip};
    ForEachAttachedEffect(
        Serial(),
        [](const MissileGump& effect, void* context) {
            const auto& d = *static_cast<const Drawing*>(context);
            DrawStaticArtInRect(effect.m_currentGraphic, effect.m_direction, d.rect, d.clip,
                                static_cast<int32_t>(effect.m_hue), static_cast<int32_t>(effect.m_renderMode));
        },
        &drawing);
}

void Mobile::GetFramePosition(WorldRect& out)
{
    if (IsMobileSeated(this)) {
        // ComputeSeatedRect can only write to m_screenRect, so the stored rectangle is set aside
        // and put back. Nothing else is restored: in both branches other fields, such as the
        // ground line of an unseated mobile, may be updated by the call.
        WorldRect saved = m_screenRect;
        ComputeSeatedRect();
        out = m_screenRect;
        m_screenRect = saved;
        return;
    }
    ComputeFrameRect(out);
}

void Mobile::ComputeScreenRect()
{
    if (IsMobileSeated(this)) {
        ComputeSeatedRect();
        return;
    }
    // The result is ignored on purpose of the rule above: without a frame the rectangle is simply
    // the anchor point.
    ComputeFrameRect(m_screenRect);
}

// --- Hues ---------------------------------------------------------------------------------

uint16_t Mobile::ForcedHue(bool* marked) const
{
    *marked = false;
    // Zero means no forced hue. Later tests override earlier ones: a mark beats the hidden state,
    // which beats the notoriety hue of a highlighted mobile or current combatant.
    uint16_t forced = 0;
    bool highlighted = IsWorldViewHighlightedMobile(this) && (IsTargetCursorUp() || GetPlayerWarFlag());
    if (highlighted || (CurrentCombatantSerial != 0 && Serial() == CurrentCombatantSerial) ||
        (ThePlayer != nullptr && ThePlayer->m_highlightSerial != 0 && ThePlayer->m_highlightSerial == Serial()))
        forced = GetNotorietyHue(this);
    if (m_serverFlags & 0x80)
        forced = kGhostHue;
    if (uint16_t mark = MobileMarkHue(Serial(), marked); mark != 0)
        forced = mark;
    return forced;
}

uint16_t PlayerMobile::ForcedHue(bool* marked) const
{
    *marked = false;
    // Nothing is forced on the player here; DrawFrames sets the ghost hue for a hidden player
    // itself.
    return 0;
}

// --- Drawing ------------------------------------------------------------------------------

void Mobile::Draw(const DrawContext& context)
{
    if (m_graphic >= kNoBody || !m_placeable)
        return;
    if (IsMobileSeated(this)) {
        DrawSeated(context);
        return;
    }
    DrawContext clipped = context;
    // A mobile that is drawn in slices but reached outside a slice shows only what lies above its
    // ground line. The clip is changed in a copy because the caller's context is shared.
    if (!DrawingThroughSlice && scene::DrawnInSlices(this))
        clipped.clip.bottom = std::min(clipped.clip.bottom, m_groundLine - ViewOffset.y);
    if (clipped.clip.top >= clipped.clip.bottom)
        return;
    int32_t x, y;
    GetDrawAnchor(x, y);
    DrawFrames(clipped, x, y);
}

void Mobile::DrawFrames(const DrawContext& context, int32_t x, int32_t y)
{
    const ScreenRect& clip = context.clip;
    AnimFrameChoice choice;
    // As in ComputeFrameRect, the selection may change m_action, and the returned body decides
    // below whether layers are worn.
    int32_t body = SelectMobileFrame(FrameBody(m_graphic), m_direction, m_walkFrame, GetServerActionFrame(), &m_action,
                                     m_actionRepeatIndex, m_running != 0, choice, this);
    AnimEntry entry;
    if (choice.index < 0 || !ReadAnimEntry(choice.set, choice.index, entry))
        return;
    m_actionFrameCount = static_cast<int32_t>(entry.storedFrameCount & 0xFFFF);
    AnimFrame frame;
    if (!GetAnimFrame(entry, choice.frame, frame))
        return;

    bool player = IsPlayer();
    bool marked = false;
    uint16_t forced = ForcedHue(&marked);
    uint16_t hue = m_hue != 0 ? m_hue : static_cast<uint16_t>(BodyDefHue(m_graphic));
    bool hidden = (m_serverFlags & 0x80) != 0;
    // The player is a ghost when dead or hidden. Another mobile is one only with a dead body and
    // no mark, so a marked ghost keeps its mark's hue.
    bool ghost = player ? (IsDeadBody() || hidden) : ((IsPlayerDeadBody() || IsDeadBody()) && !marked);
    if (player && hidden)
        forced = kGhostHue;
    // The order sets the priority: own or table hue first, then the forced hue, and the ghost hue
    // over both.
    if (forced != 0)
        hue = forced;
    if (ghost)
        hue = kGhostHue;

    // The frame drawers take view coordinates.
    x -= ViewOffset.x;
    y -= ViewOffset.y;
    // Drawn before the mount, the body and the layers, so that they cover it.
    if (!CastsNoShadow(m_graphic))
        DrawAnimShadow(choice.mirrored, x, y, clip, frame);

    int32_t riderOffset = 0;
    if (const Item* mount = m_layers[25]) {
        // This body serves only to find a hue when the mount item has none; the frames come from
        // drawnBody.
        int32_t mountBody = MountItemToBody(mount->m_graphic);
        uint16_t mountHue = mount->m_hue != 0 ? mount->m_hue : static_cast<uint16_t>(BodyDefHue(mountBody));
        int32_t drawnBody = MountAnimId(mount->m_graphic);
        int32_t action = m_action;
        // A special mount brings its own body, rider height and action mapping. An ordinary one
        // uses the rider's action and no offset.
        if (const SpecialMount* row = FindSpecialMount(mount->m_graphic)) {
            drawnBody = row->body;
            riderOffset = row->riderOffsetY;
            action = SpecialMountAction(drawnBody, m_action);
        }
        if (action != 13) {
            AnimFrameChoice mountChoice;
            // The rider's frame number is passed in so that the mount moves in step with the
            // rider, and no mobile is passed because this body is not the mobile's own.
            SelectMobileFrame(drawnBody, m_direction, m_walkFrame, choice.frame, &action, 0, m_running != 0, mountChoice,
                              nullptr);
            AnimEntry mountEntry;
            AnimFrame mountFrame;
            if (mountChoice.index >= 0 && ReadAnimEntry(mountChoice.set, mountChoice.index, mountEntry) &&
                mountEntry.frameCount > 0) {
                // The mount's action may be shorter than the rider's: rider frame 6 on a mount
                // with 4 frames shows frame 3.
                mountChoice.frame = std::min<int32_t>(mountChoice.frame, static_cast<int32_t>(mountEntry.frameCount) - 1);
                // A mount without frames is not drawn; the rider still is.
                if (GetAnimFrame(mountEntry, mountChoice.frame, mountFrame)) {
                    DrawAnimShadow(mountChoice.mirrored, x, y, clip, mountFrame);
                    uint16_t drawnHue = ghost ? kGhostHue : forced != 0 ? forced : mountHue;
                    DrawAnimFrame(mountChoice.mirrored, drawnHue, x, y, clip, mountEntry, mountFrame);
                }
            }
            // The mount's lookup moved the file set: select the rider's frame again.
            int32_t riderAction = m_action;
            SelectMobileFrame(FrameBody(m_graphic), m_direction, m_walkFrame, GetServerActionFrame(), &riderAction,
                              m_actionRepeatIndex, m_running != 0, choice, this);
            if (!LoadFrame(choice, entry, frame))
                return;
        }
    }
    // The offset lifts the rider and, further down, the worn layers by the same amount; the mount
    // and the shadows stay at ground height.
    DrawAnimFrame(choice.mirrored, hue, x, y - riderOffset, clip, entry, frame);

    if (MobTypesTable::GetType(body) != kMobHuman && !IsHumanBody(m_graphic)) {
        DrawAttachedEffects(clip);
        return;
    }
    const uint8_t* order = GetLayerOrder(m_direction, UsesAlternateLayerOrder(this));
    const WornLook robe = LookAt(22);
    // Graphic 8270 in layer 22 covers the head, so hair and beard are left out below.
    bool robeHidesHair = robe.worn && robe.graphic == 8270;
    const ContainerItem* corpse = nullptr;
    // A dying mobile's equipment may already belong to its corpse. The world list is searched for
    // the corpse whose death record leads back to this very mobile, and its items fill the empty
    // layers.
    if (Serial() & 0x80000000u)
        for (const Item* o = WorldObjectList.head; o && !corpse; o = o->m_worldNext)
            if (o->IsCorpse() && IsInDeathTable(o->Serial(), Serial()) && FindDyingMobileForCorpse(o->Serial()) == this)
                corpse = static_cast<const ContainerItem*>(o);
    // The order table has 25 entries and drawing starts at the second; the mount was drawn above
    // and is not expected among the worn layers.
    for (int32_t i = 1; i <= 24; ++i) {
        int32_t layer = order[i];
        if (layer == 21)
            continue;
        WornLook item = LookAt(layer);
        // What the mobile still wears comes first; the corpse only fills a layer that is empty. A
        // serial not found there leaves the layer empty.
        if (!item.worn && corpse != nullptr)
            item = LookOfItem(ChildWithSerial(corpse, static_cast<const Corpse*>(corpse)->m_equipmentSerials[layer]));
        if (!item.worn || IsLayerHidden(layer, *this) || (robeHidesHair && IsHairOrBeardGraphic(item.graphic)))
            continue;
        uint16_t itemHue = 0;
        int32_t id = WornAnimId(item, &itemHue);
        if (id < 0)
            continue;
        // Layer 4 art 487 to 489 worn with layer 3 art 476 is drawn as 431 instead, with hue 1175
        // unless the item has a hue of its own.
        if (const WornLook shoes = LookAt(3);
            layer == 4 && id >= 487 && id <= 489 && shoes.worn && GetItemTiledata(shoes.graphic).animId == 476) {
            id = 431;
            if (itemHue == 0)
                itemHue = 1175;
        }
        // Comes after the swap above, so that the replacement id is also adapted to the body.
        RemapEquipAnimForBody(body, &id);
        AnimFrameChoice layerChoice;
        AnimEntry layerEntry;
        AnimFrame layerFrame;
        if (!LoadLayerFrame(*this, id, layerChoice, layerEntry, layerFrame))
            continue;
        // A forced or ghost hue colours the whole item. Only an item in its own hue, flagged for
        // partial colouring, gets bit 0x8000, which tells the drawer to keep the rest of its
        // colours.
        uint16_t drawnHue = forced != 0 ? forced : itemHue;
        if (ghost)
            drawnHue = kGhostHue;
        else if (forced == 0 && (GetItemTiledata(item.drawnGraphic).flags & kTileFlagPartialHue))
            drawnHue |= 0x8000;
        DrawAnimFrame(layerChoice.mirrored, drawnHue, x, y - riderOffset, clip, layerEntry, layerFrame);
    }
    // Drawn last, over the body and all its layers.
    DrawAttachedEffects(clip);
}

// --- Picking ------------------------------------------------------------------------------

bool Mobile::HitTestFrames(int32_t px, int32_t py)
{
    if (m_graphic >= kNoBody)
        return false;
    if (IsMobileSeated(this))
        return HitTestSeated(px, py) != 0;
    int32_t x, y;
    // The anchor is not shifted by the view offset, so px and py must be world coordinates like
    // it, unlike the coordinates used for drawing.
    GetDrawAnchor(x, y);
    AnimFrameChoice choice;
    // A copy, so that pointing at a mobile never changes its action.
    int32_t action = m_action;
    int32_t body = SelectMobileFrame(FrameBody(m_graphic), m_direction, m_walkFrame, GetServerActionFrame(), &action,
                                     m_actionRepeatIndex, m_running != 0, choice, this);
    AnimEntry entry;
    AnimFrame frame;
    if (LoadFrame(choice, entry, frame) && HitTestAnimFrame(px, py, choice.mirrored, x, y, frame))
        return true;
    if (MobTypesTable::GetType(body) != kMobHuman && !IsHumanBody(m_graphic))
        return false;
    const uint8_t* order = GetLayerOrder(m_direction, false);
    // All 25 entries are tried, the mount's layer included. One hit is enough, so the order does
    // not affect the answer, and the default order will do.
    for (int32_t i = 0; i < 25; ++i) {
        int32_t layer = order[i];
        // Layer 21 is treated as empty, as it is when drawing.
        const WornLook item = layer == 21 ? WornLook{} : LookAt(layer);
        if (!item.worn || IsLayerHidden(layer, *this))
            continue;
        // The mount's art number is not its riding animation, so layer 25 goes through the mount
        // table instead of the tile data.
        int32_t id = layer == 25 ? MountAnimId(item.graphic) : GetItemTiledata(item.graphic).animId;
        if (id < 400 || id > 999)
            continue;
        AnimFrameChoice layerChoice;
        AnimEntry layerEntry;
        AnimFrame layerFrame;
        if (LoadLayerFrame(*this, id, layerChoice, layerEntry, layerFrame) &&
            HitTestAnimFrame(px, py, layerChoice.mirrored, x, y, layerFrame))
            return true;
    }
    return false;
}

// --- Corpses ------------------------------------------------------------------------------

void Corpse::ComputeScreenRect()
{
    int32_t x = (m_x - m_y + GetSceneFacetWidth()) * 22 + 1;
    m_groundLine = (m_x + m_y) * 22 - m_z * 4 + 20;
    // Starts as a single point, which remains when the body has no frame.
    m_screenRect = {x, m_groundLine, x, m_groundLine};
    // For a corpse the amount field holds the body it shows.
    int32_t body = m_amount;
    if (body >= kNoBody)
        return;
    AnimFrameChoice choice;
    SelectCorpseFrame(body, m_direction, choice);
    AnimEntry entry;
    AnimFrame frame;
    if (!LoadFrame(choice, entry, frame))
        return;
    m_screenRect = ToWorldRect(AnimFrameRect(frame, choice.mirrored, x, m_groundLine));
    // The same column count as for a mobile, taken from the body alone before the equipment widens
    // the rectangle.
    m_overhangCells = m_screenRect.right - x + 22 > 44 ? (m_screenRect.right - x + 22) / 44 : 0;
    if (!IsHumanBody(body))
        return;
    for (int32_t layer = 0; layer <= 25; ++layer) {
        // Equipment counts only while it is still inside the corpse: a looted item's serial stays
        // in the slot but finds no child.
        const Item* item = layer == 21 ? nullptr : ChildWithSerial(this, m_equipmentSerials[layer]);
        if (item == nullptr)
            continue;
        int32_t id = GetItemTiledata(item->m_graphic).animId;
        if (id < 400 || id > 999)
            continue;
        AnimFrameChoice layerChoice;
        SelectCorpseFrame(id, m_direction, layerChoice);
        AnimEntry layerEntry;
        AnimFrame layerFrame;
        if (LoadFrame(layerChoice, layerEntry, layerFrame))
            Unite(m_screenRect, AnimFrameRect(layerFrame, layerChoice.mirrored, x, m_groundLine));
    }
}

void Corpse::Draw(const DrawContext& context)
{
    int32_t body = m_amount;
    if (body >= kNoBody)
        return;
    ScreenRect clip = context.clip;
    // Outside a slice nothing below the ground line is drawn. The line comes from
    // ComputeScreenRect, which must have run since the corpse last moved.
    if (!DrawingThroughSlice)
        clip.bottom = std::min(clip.bottom, m_groundLine - ViewOffset.y);
    if (clip.top >= clip.bottom)
        return;
    uint16_t hue = m_hue;
    // The corpse table supplies a hue only when the corpse has none of its own and the body is
    // listed there.
    if (const DefTable* corpses = GetDefTable(kDefCorpse); hue == 0 && corpses && corpses->IsRemapped(uint16_t(body)))
        hue = static_cast<uint16_t>(corpses->GetValue(uint16_t(body)));
    bool playerDead = IsPlayerDeadBody();
    if (m_serverFlags & 0x80)
        hue = kGhostHue;
    if (playerDead)
        hue = kGhostHue;
    // The frame drawers take view coordinates.
    const int32_t x = (m_x - m_y + GetSceneFacetWidth()) * 22 + 1 - ViewOffset.x;
    const int32_t groundLine = m_groundLine - ViewOffset.y;
    AnimFrameChoice choice;
    SelectCorpseFrame(body, m_direction, choice);
    AnimEntry entry;
    AnimFrame frame;
    if (!LoadFrame(choice, entry, frame))
        return;
    DrawAnimFrame(choice.mirrored, hue, x, groundLine, clip, entry, frame);
    if (!IsHumanBody(body))
        return;
    const Item* cloak = ChildWithSerial(this, m_equipmentSerials[13]);
    // A layer 13 item with animation 921 to 925 switches to the alternate layer order when the
    // mode is on; without such an item -1 keeps the normal order.
    int32_t cloakId = cloak ? GetItemTiledata(cloak->m_graphic).animId : -1;
    const uint8_t* order = GetLayerOrder(m_direction, cloakId >= 921 && cloakId <= 925 && GetSpellbookArrayMode());
    for (int32_t i = 0; i < 25; ++i) {
        int32_t layer = order[i];
        // Layer 25 is skipped too: a corpse is drawn without a mount.
        if (layer == 21 || layer == 25)
            continue;
        const Item* item = ChildWithSerial(this, m_equipmentSerials[layer]);
        if (item == nullptr)
            continue;
        uint16_t itemHue = 0;
        int32_t id = WornAnimId(LookOfItem(item), &itemHue);
        if (id < 0)
            continue;
        AnimFrameChoice layerChoice;
        SelectCorpseFrame(id, m_direction, layerChoice);
        AnimEntry layerEntry;
        AnimFrame layerFrame;
        if (!LoadFrame(layerChoice, layerEntry, layerFrame))
            continue;
        // On a dead player body the ghost hue covers each item fully, so the partial colouring bit
        // is set only in the other case.
        if (playerDead)
            itemHue = kGhostHue;
        else if (GetItemTiledata(item->m_drawnGraphic).flags & kTileFlagPartialHue)
            itemHue |= 0x8000;
        DrawAnimFrame(layerChoice.mirrored, itemHue, x, groundLine, clip, layerEntry, layerFrame);
    }
}

// Tests the body's frame alone, so a point that touches only the equipment is a miss. The position
// is worked out from the tile in world coordinates and does not rely on a stored ground line.
bool HitTestCorpseFrame(const Corpse* corpse, int32_t px, int32_t py)
{
    if (corpse->m_amount >= kNoBody)
        return false;
    AnimFrameChoice choice;
    SelectCorpseFrame(corpse->m_amount, corpse->m_direction, choice);
    AnimEntry entry;
    AnimFrame frame;
    int32_t x = (corpse->m_x - corpse->m_y + GetSceneFacetWidth()) * 22 + 1;
    int32_t y = (corpse->m_x + corpse->m_y) * 22 - corpse->m_z * 4 + 20;
    return LoadFrame(choice, entry, frame) && HitTestAnimFrame(px, py, choice.mirrored, x, y, frame);
}
