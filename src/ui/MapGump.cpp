/*
 * Turns presses, releases, movement and ticks over the game area into world actions, and asks
 * first when a target or an attack may flag the player. Left presses drive m_clickState: a second
 * press makes a double click on its release, while OnMouseTick lets a lone press run out and
 * DelayedFirstClick settles it as a click or a drag. The actions then pick an object, or take the
 * pressed one, and hand it to a packet, a window or the target callback. Objects that must outlast
 * one call are kept as serials and looked up again, because they can be gone by then.
 */
#include "ui/MapGump.h"

#include "ui/Cursor.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/MouseInput.h"
#include "ui/WindowServices.h"

#include "core/Language.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "graphics/BackBuffer.h"
#include "core/Session.h"
#include "net/GameConnection.h"
#include "world/MultiPreview.h"
#include "net/PacketBuilders.h"
#include "ui/Targeting.h"
#include "platform/Platform.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/Pathfinding.h"
#include "world/Picking.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <cstdlib>
#include <vector>

namespace {

// CreateMapGump sets it and the destructor clears it; the free functions below do nothing while it
// is null or invalid.
MapGump* g_mapGump = nullptr;
// One serial serves the open question: a later ConfirmCriminalAction replaces it, and the yes
// button reads whatever it holds when pressed.
uint32_t g_confirmSerial = 0;
uint32_t g_attackSerial = 0;

// OnMouseOver sets this cursor while a target is awaited; OnLeftButtonUp tests for it to click
// without waiting out the double-click time.
constexpr int32_t kTargetCursorKind = 19;
// Moves within this many pixels of the press point are still a click.
constexpr int32_t kClickSlop = 4;
// The hue a mobile shows while targeted for attack needs a confirmation.
constexpr uint16_t kAttackConfirmHue = 0x59;


// The IsItem test guards the cast, so null and plain scenery give 0. Mobiles pass it too:
// DoubleClickObject tests IsItem before it looks for a mobile.
uint32_t SerialOf(const WorldObject* object)
{
    return object != nullptr && object->IsItem() ? static_cast<const Item*>(object)->Serial() : 0;
}

WorldObject* FindBySerial(uint32_t serial) { return serial != 0 ? FindObjectBySerial(serial) : nullptr; }

bool ShiftHeld() { return (platform::CurrentEventModifiers() & platform::kModifierShift) != 0; }

void SayOverPlayer(const char* text)
{
    if (IsValidObject(ThePlayer))
        ThePlayer->AddOverheadText(text, 0, 3, 0, 0);
}

// An object without a serial is passed with serial 0, so the callback has to work from the
// position and the object pointer. The CommandTarget lives on this stack frame: a callback that
// needs it later must copy it.
void PassToTargetCallback(WorldObject* object)
{
    if (GetTargetCallback() == nullptr || object == nullptr)
        return;
    CommandTarget target;
    target.serial = SerialOf(object);
    target.x = object->m_x;
    target.y = object->m_y;
    target.z = object->m_z;
    target.isMobile = object->IsMobile();
    target.object = object;
    GetTargetCallback()(&target);
    InvalidateObjectRect(object);
}


// Both the old and the new object are redrawn, the old one before its serial is overwritten. The
// early return matters because OnMouseOver comes here repeatedly while the pointer rests, and
// would otherwise redraw the same object again and again.
void SetHighlightedMobile(uint32_t serial)
{
    if (serial == WorldViewHighlightedMobile)
        return;
    InvalidateObjectRect(FindBySerial(WorldViewHighlightedMobile));
    WorldViewHighlightedMobile = serial;
    InvalidateObjectRect(FindBySerial(serial));
}

void SetHoveredObject(uint32_t serial)
{
    if (serial == WorldViewHoveredObject)
        return;
    InvalidateObjectRect(FindBySerial(WorldViewHoveredObject));
    WorldViewHoveredObject = serial;
    InvalidateObjectRect(FindBySerial(serial));
}

// The serial whose property list is showing, 0 for none. OnMouseOver compares against it so that
// Show and Hide are called on a change and not on each pass.
uint32_t g_propsSerial = 0;

} // namespace

// The confirmation buttons delete their dialog last: the dialog (and the button) must not be
// touched after it.
void ConfirmTargetYes(Gump* dialog)
{
    // The object may have left the world while the dialog was open; then the callback is not
    // called and the dialog just closes.
    WorldObject* object = FindBySerial(g_confirmSerial);
    if (object != nullptr && IsValidObject(object))
        PassToTargetCallback(object);
    CloseOwnerGump(dialog);
}

void ConfirmTargetNo(Gump* dialog)
{
    CancelTarget();
    CloseOwnerGump(dialog);
}

void ConfirmAttackYes(Gump* dialog)
{
    SendPacket(BuildAttackRequest(g_attackSerial));
    CloseOwnerGump(dialog);
}

// The size is taken once here, but HitTest asks for the game area's size afresh and does not
// depend on these fields.
MapGump::MapGump()
{
    m_debugName = "map gump";
    m_width = GetGameAreaWidth();
    m_height = GetGameAreaHeight();
    AttachGump(this, nullptr);
}

MapGump::~MapGump()
{
    WorldViewHighlightedMobile = 0;
    WorldViewHoveredObject = 0;
    // The registration is dropped just when it is this gump's own, so deleting a stale gump does
    // not unregister its replacement.
    if (g_mapGump == this) {
        g_mapGump = nullptr;
        SetMapGump(nullptr);
    }
}

MapGump* CreateMapGump()
{
    // A second call returns the existing gump; a new one is made when there is none or the old one
    // is no longer valid.
    if (g_mapGump != nullptr && IsValidObject(g_mapGump))
        return g_mapGump;
    g_mapGump = new MapGump();
    g_mapGump->m_visible = 0;
    SetMapGump(g_mapGump);
    return g_mapGump;
}

// Shares its name with the member: an unqualified call inside a MapGump method reaches the member,
// while other code reaches this one.
void DoubleClickObject(WorldObject* object)
{
    if (g_mapGump != nullptr && IsValidObject(g_mapGump))
        g_mapGump->DoubleClickObject(object);
}

void TargetObject(WorldObject* object)
{
    if (g_mapGump != nullptr && IsValidObject(g_mapGump))
        g_mapGump->TargetObject(object);
}

void TearOffStatusGump(WorldObject* object)
{
    if (g_mapGump != nullptr && IsValidObject(g_mapGump) && object != nullptr)
        g_mapGump->TearOffStatusGump(object);
}

bool MapGump::HitTest(int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < GetGameAreaWidth() && y < GetGameAreaHeight();
}

WorldObject* MapGump::PickAt(int32_t x, int32_t y)
{
    // PickValidObjectAt takes screen coordinates, so the gump's point is converted first.
    // PickObjectAt, used elsewhere in this class, takes the gump's own coordinates and gets them
    // unconverted.
    GumpToScreen(this, x, y);
    return PickValidObjectAt(x, y);
}

// --- Left button --------------------------------------------------------------------------

void MapGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    ReleaseFocus();
    // A press that cancels a pending preview is used up by that and does not start a click.
    if (MultiPreview::IsPending() && MultiPreview::Cancel())
        return;
    m_leftDown = 1;
    if (m_clickState == 1) {
        // The second press keeps the first press's time and serial, so the double click acts on
        // the object pressed first even if it has moved from under the pointer. State 2 is not
        // timed: holding this press does not start a drag, but moving it does.
        m_clickState = 2;
    } else {
        m_clickState = 1;
        m_pressTime = platform::GetTickCount();
        WorldObject* object = PickAt(x, y);
        m_pressedSerial = object != nullptr && object->IsItem() ? SerialOf(object) : 0;
    }
    // Taken from the second press as well, so the slop in OnMouseDrag is measured from the latest
    // press.
    m_pressX = x;
    m_pressY = y;
    if (IsTargetCursorUp())
        GetHouseDesignerHooks().OnWorldPress();
}

void MapGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    m_leftDown = 0;
    // The release that ends a drag must not also click, so the whole press state is cleared before
    // the click tests below.
    if (m_dragging) {
        m_dragging = 0;
        m_clickState = 0;
        m_noClick = 0;
        m_draggedStatus = nullptr;
        SetCaptureGump(nullptr);
        return;
    }
    if (m_clickState == 2) {
        m_clickState = 0;
        // The pick under the pointer is a fallback for a press that hit no item, or whose object
        // has gone since.
        WorldObject* object = FindBySerial(m_pressedSerial);
        if (object == nullptr)
            object = PickAt(x, y);
        DoubleClickObject(object);
        m_pressedSerial = 0;
    } else if ((m_noClick == 0 && m_clickState == 0) || GetCursorKind() == kTargetCursorKind) {
        // A first release under an ordinary cursor does not get here: m_clickState stays 1 and the
        // click waits for OnMouseTick. Under the target cursor the state is reset first, so that
        // the tick does not click a second time.
        m_clickState = 0;
        SingleClickAt(x, y);
    }
    m_noClick = 0;
    SetCaptureGump(nullptr);
}

// Runs when no second press came in time, or when the pointer leaves. The state goes back to 0
// before acting, which keeps the next tick from settling the same press again.
void MapGump::DelayedFirstClick()
{
    m_clickState = 0;
    m_pressedSerial = 0;
    if (m_leftDown)
        StartDrag();
    else
        SingleClickAt(m_pressX, m_pressY);
}

void MapGump::StartDrag()
{
    m_dragging = 1;
    // TearOffStatusGump clears m_dragging as soon as an item is picked up, so this flag is what
    // tells the later release that the press was a drag and not a click.
    m_noClick = 1;
    m_clickState = 0;
    // The serial noted by the mouse input comes first; otherwise the press point is picked again,
    // not the present pointer position, which may already be off the object.
    WorldObject* object = FindBySerial(GetPressedObject());
    if (object == nullptr) {
        int32_t x = m_pressX, y = m_pressY;
        object = PickAt(x, y);
    }
    if (object != nullptr)
        TearOffStatusGump(object);
}

// --- Right button -------------------------------------------------------------------------

void MapGump::OnRightButtonDown(int32_t x, int32_t y)
{
    m_rightDown = 1;
    if (m_rightClickState == 1) {
        m_rightClickState = 2;
    } else {
        m_rightClickState = 1;
        m_rightPressTime = platform::GetTickCount();
    }
    m_rightPressX = x;
    m_rightPressY = y;
    // Remembers the press until a tick has seen it, so a press and release that both fall between
    // two ticks still give a step.
    m_walkPending = 1;
}

void MapGump::OnRightButtonUp(int32_t x, int32_t y)
{
    m_rightDown = 0;
    // State 2 survives until here just when the pointer stayed within the slop, since OnMouseDrag
    // resets it otherwise.
    if (m_rightClickState == 2) {
        m_rightClickState = 0;
        PathfindToPoint(x, y);
        return;
    }
    if (m_walkPending && m_rightClickState == 0 && !IsWalkBlocked() && !IsWalkQueueBusy()) {
        // Cleared before the command so that the next tick does not walk the same step again. A
        // negative direction means there is no step to take.
        m_walkPending = 0;
        int32_t direction = GetCursorDirection(0);
        if (direction >= 0)
            MouseWalkCommand(direction, -1);
    }
    // A valid drag gump keeps the capture, so a right release while an item is being carried does
    // not take the mouse away from it.
    if (CaptureGump == nullptr || !IsValidObject(CaptureGump) || !CaptureGump->IsKind(GumpKind::Drag))
        SetCaptureGump(nullptr);
}

// --- Movement and ticks -------------------------------------------------------------------

void MapGump::OnMouseTick()
{
    uint32_t now = platform::GetTickCount();
    uint32_t doubleClick = platform::GetDoubleClickTime();
    if (m_rightDown || m_walkPending) {
        m_walkPending = 0;
        int32_t direction = GetCursorDirection(1);
        if (direction >= 0)
            MouseWalkCommand(direction, -1);
    }
    // The unsigned difference stays right when the tick counter wraps: pressed at 0xFFFFFFF0 with
    // now at 5 gives 21 ms. The same holds for the left button below.
    if (m_rightClickState == 1 && now - m_rightPressTime > doubleClick)
        m_rightClickState = 0;
    if (m_clickState == 1 && now - m_pressTime > doubleClick)
        DelayedFirstClick();
}

void MapGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_dragging && IsTargetCursorUp())
        GetHouseDesignerHooks().OnWorldPress();
    // Moving too far turns a possible double click into plain walking. With the press at x 100,
    // 104 still counts as a click and 105 does not.
    if (m_rightDown && m_rightClickState != 0 &&
        (std::abs(x - m_rightPressX) > kClickSlop || std::abs(y - m_rightPressY) > kClickSlop))
        m_rightClickState = 0;
    if (m_leftDown && m_clickState != 0) {
        if (std::abs(x - m_pressX) <= kClickSlop && std::abs(y - m_pressY) <= kClickSlop) {
            m_lastX = x;
            m_lastY = y;
        } else {
            StartDrag();
        }
    }
}

void MapGump::OnMouseOver(int32_t x, int32_t y)
{
    SetCursorKind(IsTargetCursorUp() ? kTargetCursorKind : 0);
    m_lastX = x;
    m_lastY = y;
    WorldObject* object = PickAt(x, y);
    // Mobiles are highlighted while a target is awaited or in war mode; the player's own is left
    // out. In any other case the highlight is left as it stands.
    if (IsTargetCursorUp() || GetPlayerWarFlag()) {
        bool mobile = object != nullptr && object->IsMobile() && !object->IsPlayer();
        SetHighlightedMobile(mobile ? SerialOf(object) : 0);
    }
    uint32_t candidate = 0;
    bool listed = object != nullptr && ((object->IsItem() && object->IsMovable()) || object->IsMobile() ||
                                        object->IsCorpse() || GetObjectProperties().WantsPropertyList(object));
    if (listed) {
        uint32_t serial = SerialOf(object);
        if (serial != g_propsSerial) {
            g_propsSerial = serial;
            GetObjectProperties().Show(serial, 0, 1);
        }
        // The hover mark goes to movable objects; a listed object that cannot be moved shows its
        // properties without it.
        if (object->IsMovable())
            candidate = serial;
    } else if (g_propsSerial != 0) {
        g_propsSerial = 0;
        GetObjectProperties().Hide();
    }
    SetHoveredObject(candidate);
    GetHouseDesignerHooks().OnWorldHover();
}

void MapGump::OnMouseLeave()
{
    SetHighlightedMobile(0);
    SetHoveredObject(0);
    g_propsSerial = 0;
    GetObjectProperties().Hide();
    GetHouseDesignerHooks().OnWorldHover();
    // A press still waiting for its double click is settled now: a drag if the button is down,
    // otherwise a click at the press point.
    if (m_clickState == 1)
        DelayedFirstClick();
}

// --- World actions ------------------------------------------------------------------------

void MapGump::SingleClickAt(int32_t x, int32_t y)
{
    if (IsTargetCursorUp() && GetTargetCallback() != nullptr) {
        WorldObject* object = FindBySerial(GetPressedObject());
        // Land can be picked just for target type 1; for other types the last argument makes the
        // pick ignore it.
        if (object == nullptr)
            object = PickObjectAt(x, y, GetTargetType() != 1);
        TargetObject(object);
        return;
    }
    WorldObject* object = PickAt(x, y);
    if (object == nullptr)
        return;
    uint8_t modifiers = platform::CurrentEventModifiers();
    bool alt = (modifiers & platform::kModifierAlt) != 0, control = (modifiers & platform::kModifierControl) != 0;
    PlayerMobile* player = IsValidObject(ThePlayer) ? ThePlayer : nullptr;
    if (alt && !control && object->IsMobile() && player != nullptr) {
        if (object->IsPlayer()) {
            // The message depends on whether a follow was on, so it is chosen before m_following
            // is cleared.
            SayOverPlayer(player->m_following ? "Stopped following." : "Not following.");
            player->m_following = 0;
            player->m_followSerial = 0;
            StopFollowingPath();
        } else {
            SayOverPlayer("Now following.");
            player->m_following = 1;
            player->m_followSerial = SerialOf(object);
        }
        return;
    }
    if (!object->IsItem()) {
        ShowStaticName(object);
        return;
    }
    // The equality covers both settings: with the option on Shift must be held for a context menu,
    // with it off Shift must be up. The normal click below is sent as well in either case.
    if (ShiftHeld() == GetOption(BoolOpt::ShiftForContext) && HasFeature(0x8))
        GetContextMenus().Request(SerialOf(object));
    ClickObject(object);
}

void MapGump::TargetObject(WorldObject* object)
{
    if (object == nullptr)
        return;
    // Kind 1 passes without a question when the player's notoriety is 4 or the mobile is not
    // innocent, kind 2 when IsNotCriminalRange says so; other kinds are not questioned. When a
    // question is needed, the cursor and highlight go now and the dialog's buttons finish the
    // target.
    if (GetOption(BoolOpt::NotorietyQuery) && object->IsMobile()) {
        auto* mobile = static_cast<Mobile*>(object);
        int32_t kind = GetTargetKind();
        bool allowed = true;
        if (kind == 1)
            allowed = (IsValidObject(ThePlayer) && ThePlayer->GetNotoriety() == 4) || mobile->IsNotInnocent();
        else if (kind == 2)
            allowed = mobile->IsNotCriminalRange();
        if (!allowed) {
            ClearTargetCursor();
            SetHighlightedMobile(0);
            ConfirmCriminalAction(mobile->Serial());
            return;
        }
    }
    PassToTargetCallback(object);
}

void ConfirmCriminalAction(uint32_t serial)
{
    g_confirmSerial = serial;
    auto* dialog = new YesNoGump("This may flag you criminal!", ConfirmTargetYes, ConfirmTargetNo, nullptr);
    AttachGump(dialog, nullptr);
}

void ConfirmAttack(uint32_t serial)
{
    g_attackSerial = serial;
    const char* text = CriminalWarningStyle != 0 ? "This may flag you criminal!" : "This will lower notoriety !";
    auto* dialog = new YesNoGump(text, ConfirmAttackYes, CloseOwnerGump, nullptr);
    AttachGump(dialog, nullptr);
}

void MapGump::DoubleClickObject(WorldObject* object)
{
    if (object == nullptr || !IsValidObject(object) || !object->IsItem() || IsTargetCursorUp())
        return;
    uint32_t serial = SerialOf(object);
    bool war = GetPlayerWarFlag();
    // Other mobiles get a plain double click in peace and fall through to the attack in war. The
    // player's own character is not attacked: on foot it opens the paperdoll, while riding it
    // sends the double click.
    if (object->IsPlayer() || (object->IsMobile() && !war)) {
        if (object->IsPlayer() && !ThePlayer->m_riding)
            GetCharacterActions().RequestOwnPaperdoll();
        else
            SendPacket(BuildDoubleClick(serial));
        return;
    }
    if ((serial & kItemSerialBit) != 0) {
        if (object->IsCorpse()) {
            // Every corpse of the pile is opened together.
            std::vector<WorldObject*> corpses;
            // The pile is collected before the first use, so the walk along m_cellNext does not
            // depend on what UseObject does to the cell. Validity is tested again just before each
            // use for the same reason.
            for (WorldObject* o = GetCellHead(CellIndexOf(object->m_x, object->m_y)); o; o = o->m_cellNext)
                if (o->IsCorpse() && o->m_x == object->m_x && o->m_y == object->m_y && o->m_z == object->m_z)
                    corpses.push_back(o);
            for (WorldObject* corpse : corpses)
                if (IsValidObject(corpse))
                    UseObject(corpse);
            return;
        }
        UseObject(object);
        return;
    }
    // The cast relies on the tests above: what is left has a serial without the item bit.
    auto* mobile = static_cast<Mobile*>(object);
    if (IsCriminalWarningFacet() && GetOption(BoolOpt::NotorietyQuery) && GetNotorietyHue(mobile) == kAttackConfirmHue)
        ConfirmAttack(serial);
    else
        SendPacket(BuildAttackRequest(serial));
}

void MapGump::TearOffStatusGump(WorldObject* object)
{
    bool dead = IsPlayerDeadBody();
    if (object->IsMobile()) {
        // A dead player can tear off bars of party members and nothing else; the pick-up further
        // down is refused as well.
        if (dead && !GetCharacterActions().IsPartyMember(SerialOf(object))) {
            m_dragging = 0;
            m_clickState = 0;
            return;
        }
        Gump* status = OpenGump(object, kStatusGumpKind, nullptr, false, true);
        if (status == nullptr || !IsValidObject(status))
            return;
        ClampGumpToScreen(status);
        int32_t cx = 0, cy = 0;
        GetCursorPoint(cx, cy);
        // Held by its middle: a mobile's bar is the minimised form, smaller than the window.
        const bool bar = status->m_minimised != 0;
        // Half the size shown becomes the grip point. A 100 by 40 bar with the cursor at (300,
        // 200) is held at (50, 20) and placed at (250, 180).
        status->m_pressX = (bar ? status->m_minimisedWidth : status->m_width) / 2;
        status->m_pressY = (bar ? status->m_minimisedHeight : status->m_height) / 2;
        MoveGumpTo(status, cx - status->m_pressX, cy - status->m_pressY, 1, nullptr, 1);
        SetCaptureGump(status);
        m_draggedStatus = status;
        // The bar takes the press and its release from here: the world's drag is over, or the
        // world's next release would be taken for its end.
        m_dragging = 0;
        m_leftDown = 0;
        m_clickState = 0;
        m_noClick = 0;
        SendPacket(BuildStatusRequest(4, SerialOf(object)));
        return;
    }
    // The record of the last drop stays for a late refusal and many shards never acknowledge a
    // drop, so only a pending pick-up or a drag gump still up means an item is in hand.
    const bool holding = PickUpPending || (DraggedItem.dragGump != nullptr && IsValidObject(DraggedItem.dragGump));
    if (!dead && object->IsItem() && !holding && object->IsMovable())
        PickUpObject(object, 0);
    m_dragging = 0;
    m_clickState = 0;
}

void MapGump::PathfindToPoint(int32_t x, int32_t y)
{
    if (!GetOption(BoolOpt::AllowPathfind) || IsWalkBlocked() || IsWalkQueueBusy())
        return;
    WorldObject* goal = PickObjectAt(x, y, false);
    if (goal == nullptr)
        return;
    // The search starts where the queued steps will end, not where the player stands now, so the
    // path joins on to steps already under way.
    int32_t sx, sy, sz;
    GetWalkQueueEnd(sx, sy, sz);
    PathNode* found = FindPath(sx, sy, sz, goal->m_x, goal->m_y, goal->m_z, 500, 0);
    if (found == nullptr)
        found = FindPath(sx, sy, sz, goal->m_x, goal->m_y, goal->m_z, 500, 1);
    if (found == nullptr) {
        SayOverPlayer("Can't get there");
        // Nodes are freed here on failure; on success they are left alone, since
        // StartFollowingPath is given the path found in them.
        FreePathNodes();
        return;
    }
    StartFollowingPath(found);
    SayOverPlayer("Pathfinding!");
    SetCaptureGump(nullptr);
}

// The answer is a request to the server and not an object, so callers get null and record no
// pressed serial.
WorldObject* MapGump::ObjectAt(int32_t x, int32_t y)
{
    OpenObjectText(x, y);
    return nullptr;
}

void MapGump::OpenObjectText(int32_t x, int32_t y)
{
    WorldObject* object = PickObjectAt(x, y, true);
    if (object != nullptr && object->IsStaticBased() && object->IsItem())
        SendPacket(BuildObjectTextRequest(SerialOf(object), 0, GetLanguageCode()));
}
