#include "ui/GumpManager.h"
#include "ui/WindowServices.h"
#include "ui/Widgets.h"

#include "ui/Cursor.h"
#include "ui/EditLists.h"
#include "ui/Gump.h"
#include "ui/GumpDraw.h"
#include "ui/GumpLinks.h"
#include "ui/GumpManagerLocal.h"
#include "ui/GumpRegistry.h"
#include "ui/MouseInput.h"
#include "ui/SpeechLine.h"
#include "ui/TextEntry.h"
#include "ui/UnicodeInput.h"

#include "core/Language.h"
#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/StringTable.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "world/Items.h"
#include "world/View.h"
#include "world/WorldObject.h"

#include <algorithm>
#include <array>
#include <vector>

Gump* FocusGump = nullptr;
Gump* ModalGump = nullptr;
Gump* HoverGump = nullptr;
Gump* CaptureGump = nullptr;
Gump* PopupTextGump = nullptr;
Gump* SavedNextUpdateGump = nullptr;
Gump* SavedNextDeletingGump = nullptr;
int32_t CascadeX = 16, CascadeY = 16;

namespace {

Gump* g_head = nullptr;
Gump* g_mapView = nullptr;
NameBarsDisplay* g_nameBars = nullptr;
Gump* g_tail = nullptr;
// Modal gumps that a newer one replaced, oldest first.
std::vector<Gump*> g_modalHistory;

bool g_textTablesFetched = false;
struct TextTable {
    const char* name;
    int32_t first; // inclusive
    int32_t last;  // exclusive
    StringTable* table;
};
// Each table answers its own range only, so a large id never indexes a lower table.
std::array<TextTable, 9> g_textTables{{
    {"tooltips", 100000, 500000, nullptr},
    {"gt_5400", 5400, 100000, nullptr},
    {"gt_5000", 5000, 5400, nullptr},
    {"gt_4000", 4000, 5000, nullptr},
    {"gt_2400", 2400, 4000, nullptr},
    {"gt_2310", 2310, 2400, nullptr},
    {"gt_2000", 2000, 2310, nullptr},
    {"gt_1010", 1010, 2000, nullptr},
    {"gt_0000", 0, 1010, nullptr},
}};

int32_t ScreenWidthNow() { return BackBuffer.width; }
int32_t ScreenHeightNow() { return BackBuffer.height; }

// Deletes every top-level gump the predicate picks, front to back, through the deleting walk's
// saved pointer (restored afterwards, so a nested walk is safe).
template <typename Pick>
void DeleteTopLevelWhere(Pick pick)
{
    Gump* saved = SavedNextDeletingGump;
    for (Gump* g = g_head; g != nullptr && IsValidObject(g);) {
        SavedNextDeletingGump = g->m_next;
        if (pick(g))
            delete g;
        g = SavedNextDeletingGump;
    }
    SavedNextDeletingGump = saved;
}

} // namespace

Gump* GetTopGumpHead() { return g_head; }
Gump* GetTopGumpTail() { return g_tail; }

namespace {
Gump* g_menuBar = nullptr;
// Top-level gumps attached since the last frame. Their creators often place them after attaching
// them (a desktop record, a server's position), so the bar's rule waits for the frame.
std::vector<Gump*> g_newTopLevel;
// The size at which the list is next pruned of gumps that died before a frame: twice what lived at
// the last prune, so attaching many windows between two frames stays linear.
size_t g_newTopLevelPruneAt = 64;
// Windows too tall to open below the bar (the party manifest on a small screen): they stand in
// front of it while it still covers their top, so their title shows.
std::vector<Gump*> g_inFrontOfBar;

// The size the gump shows: its minimised size while minimised, else its size or, for a gump
// that keeps none, its current image's.
int32_t ShownWidth(Gump* gump)
{
    if (gump->m_minimised != 0)
        return gump->m_minimisedWidth;
    return gump->m_width > 0 ? gump->m_width : GumpBlockWidth(gump->ImageBlock(gump->m_currentImage));
}
int32_t ShownHeight(Gump* gump)
{
    if (gump->m_minimised != 0)
        return gump->m_minimisedHeight;
    return gump->m_height > 0 ? gump->m_height : GumpBlockHeight(gump->ImageBlock(gump->m_currentImage));
}

ScreenRect BarRect(Gump* bar)
{
    const uint16_t* barImage = bar->ImageBlock(bar->m_currentImage);
    int32_t bx = 0, by = 0;
    GumpToScreen(bar, bx, by);
    return {bx, by, bx + GumpBlockWidth(barImage), by + GumpBlockHeight(barImage)};
}

// A window that would open with its top under the bar (its title, question or close control
// hidden) opens just below it instead, as far as the screen's height allows. What follows the
// world (texts over mobiles, the world view), what hangs on another gump and what the player is
// dragging right now keep their place.
void KeepClearOfMenuBar(Gump* gump, Gump* bar)
{
    if (gump == bar || gump->m_parent != nullptr || gump == CaptureGump || gump->IsInGameArea() ||
        gump->AnchorGump() != nullptr)
        return;
    const ScreenRect barRect = BarRect(bar);
    const int32_t w = ShownWidth(gump);
    int32_t h = ShownHeight(gump);
    const ScreenRect box{gump->m_x, gump->m_y, gump->m_x + w, gump->m_y + h};
    if (w <= 0 || h <= 0 || !RectsOverlap(box, barRect))
        return;
    // A window as tall as the screen (the chat windows) is made as tall as the room below the
    // bar when it can be sized; one that cannot goes down as far as the screen lets it.
    const int32_t room = ScreenHeightNow() - barRect.bottom;
    if (h > room && gump->m_minimised == 0) {
        gump->SetSize(gump->m_width, room, 0);
        h = ShownHeight(gump);
    }
    const int32_t top = std::min(barRect.bottom, ScreenHeightNow() - h);
    if (top > gump->m_y)
        MoveGumpTo(gump, gump->m_x, top, 1, nullptr, 0);
    if (gump->m_y < barRect.bottom && std::find(g_inFrontOfBar.begin(), g_inFrontOfBar.end(), gump) == g_inFrontOfBar.end())
        g_inFrontOfBar.push_back(gump);
}

// The bar stays in front of every window, except those that could not open below it: it goes
// just behind the backmost of them, so what the player brought forward since keeps its order.
void KeepBarInFront(Gump* bar)
{
    const ScreenRect barRect = BarRect(bar);
    std::erase_if(g_inFrontOfBar, [&barRect](Gump* g) {
        if (!IsValidObject(g) || g->m_parent != nullptr || g->m_visible == 0)
            return true;
        const ScreenRect box{g->m_x, g->m_y, g->m_x + ShownWidth(g), g->m_y + ShownHeight(g)};
        return !RectsOverlap(box, barRect);
    });
    Gump* backmost = nullptr;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (g != bar && std::find(g_inFrontOfBar.begin(), g_inFrontOfBar.end(), g) != g_inFrontOfBar.end())
            backmost = g;
    if (backmost == nullptr) {
        bar->BringToFront(1);
        return;
    }
    if (backmost->m_next == bar)
        return;
    UnlinkGump(bar);
    bar->m_parent = nullptr;
    bar->m_prev = backmost;
    bar->m_next = backmost->m_next;
    if (backmost->m_next != nullptr)
        backmost->m_next->m_prev = bar;
    else
        g_tail = bar;
    backmost->m_next = bar;
}

void PlaceNewWindowsClearOfBar(Gump* bar)
{
    std::vector<Gump*> pending;
    pending.swap(g_newTopLevel);
    g_newTopLevelPruneAt = 64;
    if (bar == nullptr || bar->m_visible == 0)
        return;
    for (Gump* gump : pending)
        if (IsValidObject(gump))
            KeepClearOfMenuBar(gump, bar);
}
} // namespace

Gump* GetMenuBar() { return g_menuBar != nullptr && IsValidObject(g_menuBar) ? g_menuBar : nullptr; }

void ForgetMenuBar(Gump* bar)
{
    if (g_menuBar == bar)
        g_menuBar = nullptr;
}

void UpdateMenuBar()
{
    Gump* bar = GetMenuBar();
    const bool disabled = GetOption(BoolOpt::DisableMenubar);
    if (disabled) {
        if (bar != nullptr)
            delete bar;
        g_menuBar = nullptr;
        g_newTopLevel.clear();
        g_inFrontOfBar.clear();
        return;
    }
    if (bar == nullptr) {
        // The bar shows only in the world: it is made when the world is entered.
        if (!IsInWorld())
            return;
        g_menuBar = GetCharacterActions().CreateMenuBar();
        if (g_menuBar != nullptr)
            AttachGump(g_menuBar, nullptr);
        PlaceNewWindowsClearOfBar(g_menuBar);
        return;
    }
    PlaceNewWindowsClearOfBar(bar);
    KeepBarInFront(bar);
}

void InitGumpManager()
{
    g_head = g_tail = nullptr;
    g_menuBar = nullptr;
    g_newTopLevel.clear();
    g_inFrontOfBar.clear();
    FocusGump = ModalGump = HoverGump = CaptureGump = PopupTextGump = nullptr;
    SavedNextUpdateGump = SavedNextDeletingGump = nullptr;
    g_modalHistory.clear();
    CascadeX = CascadeY = 16;
    ResetGumpTextTables();
}

void DeleteAllGumps()
{
    // A bulk deletion: no gump's destructor may open another (a video's next step) meanwhile.
    const int32_t teardown = TeardownInProgress;
    TeardownInProgress = 1;
    while (g_head != nullptr && IsValidObject(g_head))
        delete g_head;
    g_head = g_tail = nullptr;
    TeardownInProgress = teardown;
}

void ShutdownGumpManager()
{
    DeleteAllGumps();
    PopupTextGump = nullptr;
    g_modalHistory.clear();
    ClearDecodedGumpArt();
}

// --- Links

namespace {

void LinkGump(Gump* gump, Gump* parent) { gump_links::LinkFirst(gump, parent, g_head, g_tail); }

} // namespace

namespace {

// The next frame places the gump clear of the menu bar, as a window just opened.
void NoteShownTopLevel(Gump* gump)
{
    // Gumps that live and die between frames (texts, tooltips) would pile up without a frame.
    if (g_newTopLevel.size() >= g_newTopLevelPruneAt) {
        std::erase_if(g_newTopLevel, [](Gump* g) { return !IsValidObject(g); });
        g_newTopLevelPruneAt = std::max<size_t>(64, 2 * g_newTopLevel.size());
    }
    g_newTopLevel.push_back(gump);
}

} // namespace

void AttachGump(Gump* gump, Gump* parent)
{
    if (gump == nullptr)
        return;
    // A new gump may take the place in memory of one that stood in front of the bar.
    std::erase(g_inFrontOfBar, gump);
    LinkGump(gump, parent);
    if (parent == nullptr && IsInWorld())
        NoteShownTopLevel(gump);
}

void KeepRestoredClearOfMenuBar(Gump* gump)
{
    if (gump == nullptr || gump->m_parent != nullptr || !IsInWorld())
        return;
    if (std::find(g_newTopLevel.begin(), g_newTopLevel.end(), gump) == g_newTopLevel.end())
        NoteShownTopLevel(gump);
}

void UnlinkGump(Gump* gump) { gump_links::Unlink(gump, g_head, g_tail); }

void MoveToFrontOfList(Gump* gump) { gump_links::MoveFirst(gump, g_head, g_tail); }

void BringAnchoredTextsToFront(Gump* gump)
{
    if (gump == nullptr || !IsValidObject(gump))
        return;
    // From the back of the list towards the gump: each text found goes to the head, so the
    // texts end in front of the gump in their own order.
    std::vector<Gump*> behind;
    for (Gump* g = g_tail; g != nullptr && g != gump && IsValidObject(g); g = g->m_prev)
        if (g->AnchorGump() == gump)
            behind.push_back(g);
    for (auto it = behind.begin(); it != behind.end(); ++it)
        MoveToFrontOfList(*it);
}

// --- Roles

Gump* GetKeyboardFocusGump() { return IsValidObject(FocusGump) ? FocusGump : nullptr; }
void SetKeyboardFocusGump(Gump* gump) { SetFocusGump(gump); }

namespace {

// The released gump ends its edit. The text entries show their unfocused field art again; the
// windows that edit in place commit through their own classes when those are built.
void CommitReleasedFocus(Gump* released)
{
    bool field = released->IsKind(GumpKind::InputControl) || released->IsKind(GumpKind::UnicodeInputControl);
    if (field && released->m_artId == 2444)
        released->m_artId = 2443;
    // A field draws its caret only while it holds the focus.
    if (auto* field = GumpCast<InputControlGump>(released))
        field->Redraw();
    else if (auto* wide = GumpCast<UnicodeInputControl>(released))
        wide->Layout();
    else if (auto* list = GumpCast<EditListGump>(released))
        list->ClearSelection();
    else if (auto* wideList = GumpCast<UnicodeEditListGump>(released))
        wideList->ClearSelection();
    else if (auto* widget = GumpCast<WidgetGump>(released))
        widget->OnFocusLost();
    released->OnFocusReleased();
}

} // namespace

void SetFocusGump(Gump* gump)
{
    if (FocusGump == gump)
        return;
    ReleaseFocus();
    // Taking the focus does not redraw a text field (its caret shows from its next change on):
    // a picture still waiting is composed as the field stood before.
    if (gump != nullptr && (gump->IsKind(GumpKind::InputControl) || gump->IsKind(GumpKind::UnicodeInputControl)))
        gump->ComposeIfPending();
    FocusGump = gump;
    // The speech line shows its caret only while no gump holds the keyboard focus.
    if (SpeechLine* line = GetSpeechLine())
        line->UpdateSpeechLabel();
}

void ReleaseFocus()
{
    Gump* released = FocusGump;
    if (released == nullptr)
        return;
    FocusGump = nullptr;
    if (TeardownInProgress != 0)
        return;
    if (IsValidObject(released))
        CommitReleasedFocus(released);
    if (SpeechLine* line = GetSpeechLine(); line != nullptr && IsInWorld())
        line->UpdateSpeechLabel();
}

void SetModalGump(Gump* gump)
{
    if (ModalGump != nullptr && ModalGump != gump && IsValidObject(ModalGump))
        g_modalHistory.push_back(ModalGump);
    ModalGump = gump;
}

void ReleaseModalGump(Gump* gump)
{
    // Every gump's destructor comes here, and hardly any gump was ever modal.
    if (ModalGump != gump && g_modalHistory.empty())
        return;
    std::erase(g_modalHistory, gump);
    if (ModalGump != gump)
        return;
    ModalGump = nullptr;
    while (!g_modalHistory.empty()) {
        Gump* older = g_modalHistory.back();
        g_modalHistory.pop_back();
        if (IsValidObject(older)) {
            ModalGump = older;
            break;
        }
    }
}

// --- Finding

Gump* FindGumpAt(int32_t x, int32_t y, Gump* exclude, int32_t barkFilter)
{
    if (ModalGump != nullptr) {
        if (!IsValidObject(ModalGump))
            return nullptr;
        int32_t lx = x, ly = y;
        ScreenToGump(ModalGump, lx, ly);
        if (!ModalGump->HitTest(lx, ly))
            return nullptr;
        return ModalGump->FindChildAt(lx, ly, exclude);
    }
    for (Gump* g = g_head; g != nullptr && IsValidObject(g); g = g->m_next) {
        if (g == exclude || g->m_visible == 0)
            continue;
        int32_t lx = x, ly = y;
        ScreenToGump(g, lx, ly);
        if (!g->HitTest(lx, ly))
            continue;
        if (barkFilter == 0 || g->IsHighlightable())
            return g->FindChildAt(lx, ly, exclude);
    }
    return nullptr;
}

bool WindowStandsAt(int32_t x, int32_t y, const Gump* exclude)
{
    const Gump* view = GetMapGump();
    for (Gump* g = g_head; g != nullptr && IsValidObject(g); g = g->m_next) {
        if (g == exclude || g == view || g->m_visible == 0 || !g->IsHighlightable())
            continue;
        int32_t lx = x, ly = y;
        ScreenToGump(g, lx, ly);
        if (g->HitTest(lx, ly))
            return true;
    }
    return false;
}

Gump* FindGumpForObject(const WorldObject* object, bool wantPaperdoll, bool wantShop, Gump* list, bool wantStatus)
{
    if (object == nullptr)
        return nullptr;
    bool anyWant = wantPaperdoll || wantShop || wantStatus;
    for (Gump* g = list; g != nullptr && IsValidObject(g); g = g->m_next) {
        OwnerView view = g->ShowsOwnerAs();
        if (g->m_owner == object) {
            if (view == OwnerView::Only)
                return g;
            if (object->IsContainer() && !object->IsMobile() && !anyWant && view == OwnerView::Contents)
                return g;
            if (object->IsMobile()) {
                if ((wantPaperdoll && view == OwnerView::Paperdoll) || (wantShop && view == OwnerView::Shop) ||
                    (wantStatus && view == OwnerView::Status))
                    return g;
                if (!anyWant && view != OwnerView::Paperdoll && view != OwnerView::Shop && view != OwnerView::Status)
                    return g;
            }
        } else if (g->m_owner == nullptr && object->IsMobile() && view == OwnerView::Status &&
                   g->m_ownerSerial == static_cast<const Item*>(object)->Serial()) {
            return g;
        }
        if (Gump* found = FindGumpForObject(object, wantPaperdoll, wantShop, g->m_firstChild, false))
            return found;
    }
    return nullptr;
}

Gump* FindTopGumpOfKind(GumpKind kind)
{
    for (Gump* g = g_head; g != nullptr && IsValidObject(g); g = g->m_next)
        if (g->IsKind(kind))
            return g;
    return nullptr;
}

Gump* FindGumpHoldingObject(const WorldObject* object)
{
    if (object == nullptr || !IsValidObject(object) || !object->IsItem())
        return nullptr;
    const WorldObject* holder = static_cast<const Item*>(object)->m_parent;
    if (holder == nullptr || !IsValidObject(holder))
        return nullptr;
    for (Gump* g = g_head; g != nullptr && IsValidObject(g); g = g->m_next) {
        if (g->m_owner != holder)
            continue;
        if (g->ShowsOwnerAs() == (holder->IsMobile() ? OwnerView::Paperdoll : OwnerView::Contents))
            return g;
    }
    return nullptr;
}

// --- Opening, placing, moving

void ClampGumpToScreen(Gump* gump)
{
    if (gump == nullptr || !IsValidObject(gump))
        return;
    int32_t w = 0, h = 0;
    if (!gump->ScreenClampSize(w, h) && (gump->m_artId < 0 || GetGumpSize(gump->m_artId, &w, &h) == 0)) {
        // A gump without art (or whose art is missing) is kept on screen by its own size.
        w = gump->m_width, h = gump->m_height;
    }
    int32_t sw = ScreenWidthNow(), sh = ScreenHeightNow();
    if (gump->m_x < 0)
        gump->m_x = 0;
    else if (gump->m_x + w > sw)
        gump->m_x = sw - w;
    if (gump->m_y < 0)
        gump->m_y = 0;
    else if (gump->m_y + h > sh)
        gump->m_y = sh - h;
}

void PlaceGumpBesideGameArea(Gump* gump)
{
    if (gump == nullptr)
        return;
    int32_t w = 0, h = 0;
    GetGumpSize(gump->m_artId, &w, &h);
    int32_t gw = GetGameAreaWidth(), gh = GetGameAreaHeight();
    if (gw + 5 - w / 2 - gump->m_x > gh + 5 - h / 2 - gump->m_y)
        gump->m_y = gh + 5;
    else
        gump->m_x = gw + 5;
    ClampGumpToScreen(gump);
}

void MoveGumpBy(Gump* gump, int32_t dx, int32_t dy, int32_t isRoot, ScreenRect* rect, int32_t keepOnScreen)
{
    if (gump == nullptr || !IsValidObject(gump))
        return;
    int32_t w = gump->m_minimised != 0 ? gump->m_minimisedWidth : gump->m_width;
    int32_t h = gump->m_minimised != 0 ? gump->m_minimisedHeight : gump->m_height;
    int32_t sx = 0, sy = 0;
    GumpToScreen(gump, sx, sy);
    ScreenRect old{sx, sy, sx + w, sy + h};
    if (isRoot == 0) {
        UnionRect(rect, &old);
        return;
    }
    ScreenRect local = old;
    gump->m_x += dx;
    gump->m_y += dy;
    if (keepOnScreen != 0) {
        // At least 50 pixels (or the whole gump when smaller) stay on the screen.
        int32_t sw = ScreenWidthNow(), sh = ScreenHeightNow();
        int32_t m = std::min(gump->m_width, 50), n = std::min(gump->m_height, 50);
        gump->m_x = std::max(std::min(gump->m_x, sw - m), m - gump->m_width);
        gump->m_y = std::max(std::min(gump->m_y, sh - n), n - gump->m_height);
    }
    for (Gump* child = gump->m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
        MoveGumpBy(child, 0, 0, 0, &local, 0);
    sx = sy = 0;
    GumpToScreen(gump, sx, sy);
    ScreenRect now{sx, sy, sx + w, sy + h};
    // The texts anchored to the gump move by its actual movement.
    const int32_t movedX = sx - old.left, movedY = sy - old.top;
    if (movedX != 0 || movedY != 0) {
        for (Gump* g = g_head; g != nullptr && IsValidObject(g); g = g->m_next) {
            if (g->AnchorGump() != gump)
                continue;
            ScreenRect before = g->ScreenBounds();
            g->MoveWithAnchor(movedX, movedY);
            ScreenRect after = g->ScreenBounds();
            UnionRect(&local, &before);
            UnionRect(&local, &after);
        }
    }
    UnionRect(&local, &now);
    // Repaints stay on the real screen, right and bottom exclusive.
    local.left = std::clamp(local.left, 0, ScreenWidthNow());
    local.right = std::clamp(local.right, 0, ScreenWidthNow());
    local.top = std::clamp(local.top, 0, ScreenHeightNow());
    local.bottom = std::clamp(local.bottom, 0, ScreenHeightNow());
    if (rect != nullptr)
        *rect = local;
}

void MoveGumpTo(Gump* gump, int32_t x, int32_t y, int32_t isRoot, ScreenRect* rect, int32_t keepOnScreen)
{
    if (gump != nullptr)
        MoveGumpBy(gump, x - gump->m_x, y - gump->m_y, isRoot, rect, keepOnScreen);
}

Gump* OpenGump(WorldObject* owner, int32_t kind, Gump* parent, bool asContainer, bool wantStatus)
{
    if (owner != nullptr) {
        if (Gump* open = FindGumpForObject(owner, kind == 10, kind == 48, g_head, wantStatus)) {
            open->BringToFront(0);
            if (open->m_minimised != 0)
                open->Restore();
            ClampGumpToScreen(open);
            return open;
        }
    }
    if (GumpCreator create = FindGumpKind(kind))
        return create(GumpOpenRequest{owner, kind, parent, asContainer, wantStatus});
    int32_t w = 0, h = 0;
    GetGumpSize(kind, &w, &h);
    int32_t sw = ScreenWidthNow(), sh = ScreenHeightNow();
    int32_t x = 0, y = 0;
    PlaceNewWindow(w, h, asContainer, sw, sh, &x, &y);
    auto* created = new Gump(x, y, parent, owner, 1, w, h);
    created->m_artId = kind;
    // The plain gump shows its art as its image.
    DecodedArt art = GetDecodedGumpArt(kind);
    // Art of the picture's size covers it whole but for the rows' padding, which is all that is
    // cleared: clearing the whole picture first wrote every pixel twice.
    const bool covered = art.pixels != nullptr && art.width == w && art.height == h && created->m_stride >= w;
    if (uint16_t* block =
            created->EnsureImageBlock(0, w, h, covered ? BlockPixels::DrawnOver : BlockPixels::Cleared);
        block != nullptr && art.pixels != nullptr) {
        uint16_t* pixels = GumpBlockPixels(block);
        CopyPixelRows(art.height, art.width, pixels, art.pixels, created->m_stride, art.width);
        if (covered && created->m_stride > w)
            for (int32_t y = 0; y < h; ++y)
                std::fill_n(pixels + static_cast<size_t>(y) * created->m_stride + w, created->m_stride - w, uint16_t{0});
    }
    AttachGump(created, parent);
    return created;
}

// --- Per tick

void ExpireTimedGumps()
{
    uint32_t now = platform::GetTickCount();
    DeleteTopLevelWhere([now](Gump* g) { return g->HasExpired(now); });
}

void UpdateGumps()
{
    ExpireTimedGumps();
    Gump* saved = SavedNextUpdateGump;
    for (Gump* g = g_head; g != nullptr && IsValidObject(g);) {
        SavedNextUpdateGump = g->m_next;
        g->Update();
        g = SavedNextUpdateGump;
    }
    SavedNextUpdateGump = saved;
    platform::Backend& backend = platform::GetBackend();
    if (g_nameBars != nullptr && g_nameBars->Shown() &&
        (!backend.IsKeyDown(platform::vk::Control) || !backend.IsKeyDown(platform::vk::Shift)))
        g_nameBars->Hide();
}

Gump* GetMapGump() { return g_mapView != nullptr && IsValidObject(g_mapView) ? g_mapView : nullptr; }

void SetMapGump(Gump* view) { g_mapView = view; }

void SetNameBarsDisplay(NameBarsDisplay* display) { g_nameBars = display; }

NameBarsDisplay* GetNameBarsDisplay() { return g_nameBars; }

// --- Closing

void CloseAllClosableGumps()
{
    DeleteTopLevelWhere([](Gump* g) { return g->IsClosable(); });
}

void CloseGumpsOnDeath()
{
    DeleteTopLevelWhere([](Gump* g) {
        bool close = g->IsClosable() && !g->StaysOpenOnDeath();
        if (close)
            g->OnClosedByDeath();
        return close;
    });
}

void CloseGumpsForHouseDesign()
{
    DeleteTopLevelWhere([](Gump* g) {
        return g->IsClosable() && g->ClosesForHouseDesign();
    });
}

void CloseGumpsExceptPersistent()
{
    DeleteTopLevelWhere([](Gump* g) { return !g->IsPersistent(); });
}

// --- Texts and clicks

void ResetGumpTextTables()
{
    g_textTablesFetched = false;
    for (TextTable& t : g_textTables)
        t.table = nullptr;
}

const WString* GetGumpText(int32_t id)
{
    if (id < 0)
        return nullptr;
    if (!g_textTablesFetched) {
        g_textTablesFetched = true;
        const char* language = GetLanguageCode();
        for (TextTable& t : g_textTables)
            t.table = GetStringTable(t.name, language != nullptr ? language : "", t.name, false, false, false);
    }
    for (const TextTable& t : g_textTables) {
        if (id < t.first || id >= t.last)
            continue;
        if (t.table != nullptr && id - t.first < t.table->GetCount())
            return t.table->GetString(id - t.first);
        return nullptr;
    }
    static WString localized;
    GetLocalizedString(localized, id, true);
    return localized.IsEmpty() ? nullptr : &localized;
}

void ClickObject(WorldObject* object)
{
    if (object == nullptr || !IsValidObject(object) || !object->IsServerObject())
        return;
    // The property-list display of newer servers is the tooltips' business; every click still
    // names the object to the server.
    SendPacket(BuildSingleClick(static_cast<Item*>(object)->Serial()));
}

void PlaceNewWindow(int32_t w, int32_t h, bool asContainer, int32_t sw, int32_t sh, int32_t* x, int32_t* y)
{
    *x = sw - w;
    *y = 0;
    if (!asContainer)
        return;
    if (GetBoolOption(u"OffsetGumps")) {
        CascadeX += 16;
        CascadeY += 16;
        if (CascadeX + w >= sw - 16)
            CascadeX = 16;
        if (CascadeY + h >= sh - 16)
            CascadeY = 16;
        *x = CascadeX;
        *y = CascadeY;
    } else {
        *x = sw - w - 10;
        *y = 10;
    }
}
