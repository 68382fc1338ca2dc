/*
 * Routes the pointer's presses, releases and movement to gumps and runs the timed request for an
 * object's help text. A press finds a gump and stores it in CaptureGump, which then receives the
 * drags, ticks and release wherever the pointer goes, until something lets it go. UpdateMouseHover
 * is the periodic part: it advances the help request, then serves the captured gump, then the one
 * under the pointer. Handlers may delete gumps or change the capture, so the shared pointers are
 * checked with IsValidObject again after calls into them.
 */
#include "ui/MouseInput.h"

#include "ui/Cursor.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/WindowServices.h"

#include "core/Language.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Picking.h"
#include "world/SceneGrid.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

bool LeftButtonHeld = false;
bool RightButtonHeld = false;
bool ShiftAtLeftRelease = false;
// Set after the gump's own press handler has run, so a handler that reads it during the press sees
// 0. It keeps its value through the release until the next left press.
uint32_t PressedSerial = 0;
// Advances by at most one per UpdateHoverRequest: 0 looks for a new object, 1 waits for a still
// pointer, 2 sends, 3 waits for the text, 4 waits until another request may begin.
int32_t HoverRequestState = 0;

namespace {

int32_t g_pressX = 0, g_pressY = 0;
int32_t g_lastHoverX = 0, g_lastHoverY = 0;

// The object is kept by serial: the request is sent a while after the pick, when the object may
// be gone and its memory another object's.
struct HoverRequest {
    uint32_t serial = 0;
    // Stamped in state 0 and not restarted by movement. With a delay of 500, an object met at 1000
    // and a pointer moving until 1600 let the next still pass go on at once.
    uint32_t start = 0;
    int32_t stillX = 0, stillY = 0;
    uint32_t requested = 0;
};
HoverRequest g_hover;

// Stores the point and reads it back through the hot spot, as every handler does. The shape is
// left to the move handling: a shape change here would move the point by the hot spots'
// difference between storing and reading it.
void StorePoint(int32_t x, int32_t y, int32_t& px, int32_t& py)
{
    StoreCursorPoint(x, y);
    GetCursorPoint(px, py);
}

// The edges do not count as inside: a gump at x 10 with width 100 covers 11 to 109.
bool PointStrictlyInside(const Gump* gump, int32_t x, int32_t y)
{
    return x > gump->m_x && y > gump->m_y && x < gump->m_x + gump->m_width && y < gump->m_y + gump->m_height;
}

void DeletePopupText()
{
    Gump* popup = PopupTextGump;
    // Cleared before the delete, so code run by the destructor does not find a popup that is half
    // gone.
    PopupTextGump = nullptr;
    if (popup != nullptr && IsValidObject(popup))
        delete popup;
}

// The gump a press at the screen point reaches. The object text opens centred on the pointer
// that rested on an object: a press on its text is the player's click on that object, so the text
// closes and the press goes to what lies under it.
Gump* GumpForPress(int32_t x, int32_t y, bool right)
{
    auto find = [&] { return right ? FindGumpAtForRightClick(x, y) : FindGumpAt(x, y, nullptr, 1); };
    Gump* found = find();
    Gump* popup = PopupTextGump;
    if (found == nullptr || popup == nullptr || !IsValidObject(popup))
        return found;
    const Gump* top = found;
    // The hit may be a child of the popup, so its topmost valid parent is what gets compared.
    while (top->m_parent != nullptr && IsValidObject(top->m_parent))
        top = top->m_parent;
    int32_t lx = x, ly = y;
    ScreenToGump(popup, lx, ly);
    if (top != popup || !popup->PassesPressesAt(lx, ly))
        return found;
    DeletePopupText();
    // The search is repeated because the first result may have been the popup or a child deleted
    // with it.
    return find();
}

uint32_t SerialOf(const WorldObject* object)
{
    return object != nullptr && object->IsServerObject() ? static_cast<const Item*>(object)->Serial() : 0;
}

} // namespace

void ResetMouseState()
{
    // CaptureGump and HoverGump are not touched here; a caller that needs them cleared has to do
    // it separately.
    LeftButtonHeld = RightButtonHeld = ShiftAtLeftRelease = false;
    PressedSerial = 0;
    g_pressX = g_pressY = 0;
    g_lastHoverX = g_lastHoverY = 0;
    HoverRequestState = 0;
    g_hover = {};
}

void SetCaptureGump(Gump* gump) { CaptureGump = gump != nullptr && IsValidObject(gump) ? gump : nullptr; }

void ClearCaptureGumpIf(Gump* gump)
{
    // Compares pointers without looking into the gump, so it also works for one that is being
    // destroyed.
    if (CaptureGump == gump)
        CaptureGump = nullptr;
}

void GetMouseDownPoint(int32_t& x, int32_t& y)
{
    x = g_pressX;
    y = g_pressY;
}

uint32_t GetPressedObject() { return PressedSerial; }

void HandleLeftButtonDown(int32_t x, int32_t y)
{
    PressedSerial = 0;
    LeftButtonHeld = true;
    int32_t px = 0, py = 0;
    StorePoint(x, y, px, py);
    GetContextMenus().CloseUnlessAt(px, py);
    // An existing capture keeps the press, even when the pointer is over another gump.
    if (CaptureGump == nullptr)
        CaptureGump = GumpForPress(px, py, false);
    int32_t lx = px, ly = py;
    if (CaptureGump != nullptr) {
        if (!IsValidObject(CaptureGump)) {
            // With the stale capture gone, the press counts as one on no gump, and the world is
            // picked below.
            CaptureGump = nullptr;
        } else {
            ScreenToGump(CaptureGump, lx, ly);
            CaptureGump->OnLeftButtonDown(lx, ly);
        }
    }
    g_pressX = px;
    g_pressY = py;
    // Read again because the handler may have released the capture, moved it to another gump or
    // deleted its own.
    Gump* capture = CaptureGump != nullptr && IsValidObject(CaptureGump) ? CaptureGump : nullptr;
    if (capture != nullptr && capture->PicksObjectsOnPress()) {
        // The container window answers which of its items lies under the point.
        PressedSerial = SerialOf(capture->ObjectAt(lx, ly));
    } else if (capture == nullptr) {
        PressedSerial = SerialOf(PickValidObjectAt(px, py));
    }
}

void HandleLeftButtonUp(int32_t x, int32_t y)
{
    LeftButtonHeld = false;
    ShiftAtLeftRelease = (platform::CurrentEventModifiers() & platform::kModifierShift) != 0;
    int32_t px = 0, py = 0;
    StorePoint(x, y, px, py);
    GetContextMenus().CloseUnlessAt(px, py);
    if (CaptureGump == nullptr)
        return;
    if (!IsValidObject(CaptureGump)) {
        CaptureGump = nullptr;
        return;
    }
    // For a child of the popup the capture is dropped here; other gumps must release it in their
    // own handler, as MapGump::OnLeftButtonUp does. The pointer is saved first because the handler
    // may change CaptureGump.
    if (PopupTextGump != nullptr && CaptureGump->m_parent == PopupTextGump) {
        Gump* capture = CaptureGump;
        capture->OnLeftButtonUp(px, py);
        CaptureGump = nullptr;
        return;
    }
    ScreenToGump(CaptureGump, px, py);
    CaptureGump->OnLeftButtonUp(px, py);
}

Gump* FindGumpAtForRightClick(int32_t x, int32_t y)
{
    // A modal gump shuts out the others: a point outside it finds nothing and the list is not
    // searched.
    if (ModalGump != nullptr) {
        if (!IsValidObject(ModalGump))
            return nullptr;
        int32_t lx = x, ly = y;
        ScreenToGump(ModalGump, lx, ly);
        return ModalGump->HitTest(lx, ly) ? ModalGump->FindChildAt(lx, ly, nullptr) : nullptr;
    }
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
        if (g->m_visible == 0)
            continue;
        int32_t lx = x, ly = y;
        ScreenToGump(g, lx, ly);
        if (!g->HitTest(lx, ly))
            continue;
        // Such a gump is skipped as if it were not there, and the search goes on with the next in
        // the list.
        if (g->PassesRightClicks())
            continue;
        return g->FindChildAt(lx, ly, nullptr);
    }
    return nullptr;
}

void HandleRightButtonDown(int32_t x, int32_t y)
{
    RightButtonHeld = true;
    int32_t px = 0, py = 0;
    StorePoint(x, y, px, py);
    GetContextMenus().CloseUnlessAt(px, py);
    if (CaptureGump == nullptr)
        CaptureGump = GumpForPress(px, py, true);
    if (CaptureGump == nullptr)
        return;
    if (!IsValidObject(CaptureGump)) {
        CaptureGump = nullptr;
        return;
    }
    ScreenToGump(CaptureGump, px, py);
    CaptureGump->OnRightButtonDown(px, py);
}

void HandleRightButtonUp(int32_t x, int32_t y)
{
    RightButtonHeld = false;
    int32_t px = 0, py = 0;
    StorePoint(x, y, px, py);
    GetContextMenus().CloseUnlessAt(px, py);
    if (CaptureGump != nullptr) {
        if (PopupTextGump != nullptr && IsValidObject(CaptureGump) && CaptureGump->m_parent == PopupTextGump) {
            // A press on a child of the popup ends without reaching the child; the test further
            // down may then close the popup.
            CaptureGump = nullptr;
        } else if (!IsValidObject(CaptureGump)) {
            CaptureGump = nullptr;
        } else {
            int32_t lx = px, ly = py;
            ScreenToGump(CaptureGump, lx, ly);
            CaptureGump->OnRightButtonUp(lx, ly);
        }
    }
    // Read again, since the handler may have changed the cursor's shape and with it the hot spot.
    // A right release inside the popup closes it.
    GetCursorPoint(px, py);
    if (PopupTextGump != nullptr && IsValidObject(PopupTextGump) && PointStrictlyInside(PopupTextGump, px, py))
        DeletePopupText();
}

void UpdateHoverRequest()
{
    int32_t px = 0, py = 0;
    GetCursorPoint(px, py);
    uint32_t now = platform::GetTickCount();
    WorldObject* candidate = nullptr;
    // A window at the point (a container, a popup menu, the amount box) is what the pointer
    // rests on, not the object of the world under it.
    Gump* view = GetMapGump();
    if (view != nullptr && IsValidObject(view) && !WindowStandsAt(px, py, nullptr)) {
        int32_t lx = px, ly = py;
        ScreenToGump(view, lx, ly);
        WorldObject* picked = PickObjectAt(lx, ly, /*ignoreLand=*/true);
        if (picked != nullptr && IsValidObject(picked) && picked->IsStaticBased() && picked->IsServerObject())
            candidate = picked;
    }
    // Forgetting the serial lets the same object be asked about again once the pointer has left
    // it. While the pointer stays on it, state 0 sees an equal serial and does not repeat the
    // request.
    if (candidate == nullptr)
        g_hover.serial = 0;
    switch (HoverRequestState) {
    case 0:
        g_hover.start = now;
        if (candidate != nullptr && SerialOf(candidate) != g_hover.serial) {
            g_hover.serial = SerialOf(candidate);
            HoverRequestState = 1;
        }
        break;
    case 1:
        if (px == g_hover.stillX && py == g_hover.stillY) {
            if (now - g_hover.start >= static_cast<uint32_t>(GetIntOption(u"PopupHelpPreDelay")))
                HoverRequestState = 2;
        } else {
            g_hover.stillX = px;
            g_hover.stillY = py;
        }
        break;
    case 2:
        // If the pointer left the object during the wait, the serial is 0 and nothing is sent, but
        // the states still run on through 3.
        if (g_hover.serial != 0 && GetBoolOption(u"PopupHelpEnabled")) {
            if (FindObjectBySerial(g_hover.serial) != nullptr) {
                const char* language = GetLanguageCode();
                SendPacket(BuildObjectTextRequest(g_hover.serial, 0, language != nullptr ? language : ""));
            } else {
                g_hover.serial = 0;
            }
        }
        g_hover.requested = now;
        HoverRequestState = 3;
        break;
    case 3:
        // Two seconds without a text count as no answer, so one lost reply does not stop later
        // requests.
        if (PopupTextGump != nullptr || now - g_hover.requested >= 2000)
            HoverRequestState = 4;
        break;
    default:
        if (!GetBoolOption(u"PopupHelpPersistant") || PopupTextGump == nullptr)
            HoverRequestState = 0;
        break;
    }
    // Closes the text once the pointer is outside it, unless it is sticky or one of its children
    // holds the capture and still awaits its release.
    if (PopupTextGump != nullptr && IsValidObject(PopupTextGump) && !PointStrictlyInside(PopupTextGump, px, py) &&
        !GetBoolOption(u"PopupHelpSticky") &&
        (CaptureGump == nullptr || !IsValidObject(CaptureGump) || CaptureGump->m_parent != PopupTextGump))
        DeletePopupText();
}

void UpdateMouseHover()
{
    PublishCursorContext();
    // Without a pointer (the headless program) nothing is hovered, dragged or held: the picks
    // under a point nobody moves would only cost time every tick.
    if (!platform::GetBackend().HasPointingDevice())
        return;
    UpdateHoverRequest();
    int32_t px = 0, py = 0;
    GetCursorPoint(px, py);
    if (CaptureGump != nullptr) {
        if (!IsValidObject(CaptureGump)) {
            CaptureGump = nullptr;
        } else {
            int32_t lx = px, ly = py;
            ScreenToGump(CaptureGump, lx, ly);
            CaptureGump->OnMouseDrag(lx, ly);
        }
    }
    // Looked up after the drag handler, which may have opened, moved or closed gumps. The old
    // point is searched again too, so no pointer from the last pass is used.
    Gump* now = FindGumpAt(px, py, nullptr, 0);
    Gump* before = FindGumpAt(g_lastHoverX, g_lastHoverY, nullptr, 1);
    // The point (-1, -1) tells the gump that the pointer is no longer over it.
    if (before != nullptr && before != now && IsValidObject(before) && before->HearsPointerLeaving())
        before->OnMouseOver(-1, -1);
    g_lastHoverX = px;
    g_lastHoverY = py;
    if (PlayerMobile* player = ThePlayer; player != nullptr && IsValidObject(player) &&
                                         player->m_highlightGump != nullptr && player->m_highlightGump != now) {
        // The mark belongs to the gump that set it, so it goes once the pointer is over something
        // else; the object is redrawn while its serial is still known.
        InvalidateObjectRect(FindObjectBySerial(player->m_highlightSerial));
        player->m_highlightGump = nullptr;
        player->m_highlightSerial = 0;
    }
    if (now != nullptr && !IsValidObject(now))
        now = nullptr;
    // The old gump hears of the leave before HoverGump changes, and is skipped if it has been
    // deleted.
    if (HoverGump != nullptr && HoverGump != now && IsValidObject(HoverGump))
        HoverGump->OnMouseLeave();
    HoverGump = now;
    if (HoverGump != nullptr && IsValidObject(HoverGump)) {
        int32_t lx = px, ly = py;
        ScreenToGump(HoverGump, lx, ly);
        HoverGump->OnMouseOver(lx, ly);
        // OnMouseOver may have closed the gump or replaced HoverGump, hence the second check.
        if (HoverGump != nullptr && IsValidObject(HoverGump))
            HoverGump->OnMouseTick();
    }
    // A gump that is both hovered and captured gets two ticks in one pass, so OnMouseTick must
    // time itself by the clock and not by counting calls.
    if (CaptureGump != nullptr) {
        if (IsValidObject(CaptureGump))
            CaptureGump->OnMouseTick();
        else
            CaptureGump = nullptr;
    }
}
