/*
 * Shows what a container holds as a window and turns mouse actions on it into uses, pick-ups and
 * drops. The container's art and its items are painted together into image block 0, and changes
 * repaint just the rectangle they touch through DrawContainer, which also reads the hovered item
 * to colour it. The mouse methods share a small click state that separates single clicks, double
 * clicks and drags, with the periodic mouse tick settling the undecided ones. Window and container
 * point at each other, so construction and destruction must keep both ends in step. A drop changes
 * nothing locally: it is sent to the server.
 */
#include "gumps/character/ContainerGump.h"

#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/OverheadText.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/Session.h"
#include "graphics/ArtImages.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Hues.h"
#include "graphics/KeptArt.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/DragGump.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/Targeting.h"
#include "ui/WindowServices.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/ObjectUse.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Set by the constructor when the owner is the bank box the player wears, and cleared by that
// window's destructor, so it is null while no bank window is open.
ContainerGump* g_bankContainerGump = nullptr;
} // namespace

ContainerGump* GetBankContainerGump() { return g_bankContainerGump; }

namespace {

constexpr int32_t kBoardArtBase = 11369;
constexpr int32_t kBackpackArt = 60;
constexpr int32_t kMinimisedBackpackArt = 80;
constexpr int32_t kBlinkingArt = 9;
constexpr int32_t kBankLayer = 29;
constexpr int32_t kHoverHue = 53;
constexpr int32_t kTargetCursor = 19;
constexpr int32_t kStandardCursor = 17;
constexpr int32_t kDragThreshold = 4;
constexpr uint32_t kTileWearable = 0x400000;
constexpr uint32_t kTilePartialHue = 0x40000;

// Shared by every container window, as the blinking eyes of one art are meant to look alive.
int32_t g_blinkThreshold = 20;

// Sets the current hue to a hue-table index; false (and the caller draws unhued) outside the
// table, which a server hue of 0x4000 or a hue above the table's size would otherwise reach.
bool SetHueIndex(int32_t index)
{
    if (index < 0 || index >= kHueCount)
        return false;
    CurrentHue = index;
    return true;
}

// Hair and beards lie in corpses but are never shown or picked there.
bool IsSkippedChild(const Item* item)
{
    // Graphics 0 and 1 are treated as nothing to show. Those from 0x4000 up are shown without
    // looking at tiledata. The owner isn't tested, so the layer rule applies in any container, not
    // just in corpses.
    if (item->m_graphic <= 1)
        return true;
    if (item->m_graphic >= 0x4000)
        return false;
    const TiledataItemRecord& tile = GetItemTiledata(item->m_graphic);
    return (item->GetTileFlags() & kTileWearable) != 0 && (tile.layer == 11 || tile.layer == 16);
}

// A board piece is drawn as gump art; a graphic below the base has none.
int32_t BoardPieceArt(const Item* item)
{
    // Graphic 11400 gives gump art 31. The size query doubles as a test that the art exists; -1
    // tells callers to skip the piece.
    int32_t id = item->m_graphic - kBoardArtBase;
    return id >= 0 && GetGumpSize(id, nullptr, nullptr) != 0 ? id : -1;
}

ArtRecord ItemArt(const Item* item) { return item->GetDrawnImage(); }

// Painting starts from this end and goes back, so the first child is painted last and lies on top.
// ContainerItemAt searches from the first child for the same reason; both directions must change
// together.
Item* LastChild(ContainerItem* owner)
{
    Item* last = owner->m_firstChild;
    while (last != nullptr && last->m_placedNext != nullptr)
        last = static_cast<Item*>(last->m_placedNext);
    return last;
}

uint32_t SerialOf(const WorldObject* object)
{
    return object != nullptr && object->IsServerObject() ? static_cast<const Item*>(object)->Serial() : 0;
}

bool ContextMenusOn() { return HasFeature(0x8) || GetConfigSettings().editServerAddress != 0; }

} // namespace

namespace {
// The container windows alive: a container's change walks the whole gump tree (overhead texts
// and all) only when one of them shows that container, not for every item that moves into any
// container while some window is open.
std::vector<const ContainerGump*>& LiveContainerWindows()
{
    // A static inside the function is built at its first use, so the list exists whenever the
    // first window registers itself.
    static std::vector<const ContainerGump*> windows;
    return windows;
}
} // namespace

ContainerGump::ContainerGump(int32_t x, int32_t y, WorldObject* owner, int32_t width, int32_t height, int32_t gumpId,
                             bool wholeRectHit)
{
    LiveContainerWindows().push_back(this);
    m_debugName = "container gump";
    // The restored position starts equal to the current one.
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    m_gumpId = gumpId;
    m_wholeRectHit = wholeRectHit;
    // For gump 2330 the art is laid 20 pixels down and the window grows by as much: art 200 high
    // gives a window 220 high.
    m_topMargin = gumpId == 2330 ? 20 : 0;
    SetOwner(owner);
    // The container learns its window here, which is how FindContainerGump finds it. If a second
    // window is made for the same container, the newer one takes the link.
    if (owner != nullptr && owner->IsContainer()) {
        m_ownerSerial = SerialOf(owner);
        static_cast<ContainerItem*>(owner)->m_containerGump = this;
    }
    // Negative sizes become 0. Size and stride must be set before the image block is made and
    // before DrawWhole, which clips to them.
    m_width = m_stride = std::max(width, 0);
    m_height = std::max(height, 0) + m_topMargin;
    EnsureImageBlock(0, m_width, m_height);
    m_imageCount = 1;

    // The backpack alone gets a second image, for its minimised form, and a hot area that
    // minimises it. Draw and HitTest look at m_imageCount before they use image 1.
    if (gumpId == kBackpackArt) {
        int32_t w = 0, h = 0;
        GetGumpSize(kMinimisedBackpackArt, &w, &h);
        m_minimisedWidth = w;
        m_minimisedHeight = h;
        uint16_t* block = EnsureImageBlock(1, w, h);
        if (block != nullptr && w > 0 && h > 0)
            DrawGump(SpanCopyOpaque, kMinimisedBackpackArt, 0, 0, GumpBlockPixels(block), m_stride, h);
        m_imageCount = 2;
        auto* minimise = new ButtonGump(103, 161, 123, 180, ButtonGump::kClick, 0,
                                        [](Gump* parent) { parent->Minimize(); }, 0);
        AttachGump(minimise, this);
    }

    DrawWhole();

    // A container counts as the bank only if it is the very item on the player's bank layer, so a
    // box of the same look elsewhere doesn't match.
    if (owner != nullptr && owner->IsItem() && IsValidObject(ThePlayer)) {
        auto* item = static_cast<Item*>(owner);
        if (item->m_parent == ThePlayer && ThePlayer->GetLayerItem(kBankLayer) == item)
            g_bankContainerGump = this;
    }
    // A gump without a sound gives 0 and opens silently.
    if (int32_t sound = GetContainerSound(gumpId, true); sound != 0)
        PlaySoundEffect(sound, 0, 0, 0, 0, 0);
}

ContainerGump::~ContainerGump()
{
    // Leaves the list first, so ForEachContainerGump no longer counts this window while the rest
    // is taken down.
    std::erase(LiveContainerWindows(), this);
    // Barks shown over this window go with it.
    Gump* saved = SavedNextDeletingGump;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g);) {
        // The next window is noted before the delete, since a deleted bark can't be asked for it.
        // The variable is shared with other walks, so its earlier value is put back afterwards.
        SavedNextDeletingGump = g->m_next;
        if (auto* bark = GumpCast<BarkGump>(g); bark != nullptr && bark->m_attached == this)
            delete bark;
        g = SavedNextDeletingGump;
    }
    SavedNextDeletingGump = saved;

    ContainerItem* owner = nullptr;
    // The owner may have been destroyed before its window, so validity is tested before
    // IsContainer is called on it.
    if (m_owner != nullptr && IsValidObject(m_owner) && m_owner->IsContainer())
        owner = static_cast<ContainerItem*>(m_owner);
    // A newer window may have taken over the link; clearing it without this test would leave that
    // window unfindable.
    if (owner != nullptr && owner->m_containerGump == this)
        owner->m_containerGump = nullptr;
    // Cleared before the contents go, so the pointer can't outlive the item.
    m_hoverItem = nullptr;
    // What a closed container held is asked for again when it reopens; a corpse keeps its items
    // (the world draws them on the ground).
    if (owner != nullptr && !owner->IsCorpse()) {
        // While this is set DrawContainer returns at once, so items leaving don't repaint a dying
        // window. The old value is restored rather than 0, because this may run inside a larger
        // teardown.
        int32_t was = TeardownInProgress;
        TeardownInProgress = 1;
        owner->ClearContents();
        TeardownInProgress = was;
    }
    // The pointer is cleared before the release, so code reached from Release can't get this
    // half-destroyed window through GetBankContainerGump.
    if (g_bankContainerGump == this) {
        g_bankContainerGump = nullptr;
        // The bank box is released through the world, never deleted behind its back.
        if (owner != nullptr)
            owner->Release();
    }
    if (int32_t sound = GetContainerSound(m_gumpId, false); sound != 0)
        PlaySoundEffect(sound, 0, 0, 0, 0, 0);
}

// --- Drawing ------------------------------------------------------------------------------

void ContainerGump::DrawWhole() { DrawContainer(ScreenRect{0, 0, m_width, m_height}); }

// Repaints one rectangle from scratch: clear, lay the art, then draw the items over it, all cut to
// the same clip. Callers change the child list or the hover first and then call this with the area
// affected.
void ContainerGump::DrawContainer(const ScreenRect& rect)
{
    if (TeardownInProgress != 0)
        return;
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    // Cuts the rectangle to the window, so the clearing below can't write outside the block: left
    // -5 becomes 0.
    ScreenRect clip{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, m_width),
                    std::min(rect.bottom, m_height)};
    // Windows with a top margin are repainted whole, whatever part was asked for.
    if (m_topMargin != 0)
        clip = ScreenRect{0, 0, m_width, m_height};
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return;
    // The area is rebuilt from nothing, so an item that went leaves no trace where the art is clear.
    for (int32_t y = clip.top; y < clip.bottom; ++y)
        std::memset(pixels + static_cast<size_t>(y) * m_stride + clip.left, 0,
                    static_cast<size_t>(clip.right - clip.left) * sizeof(uint16_t));
    // The art decoded once and copied: the window redraws at every item that comes, goes or moves.
    LayKeptDecodedArtAt(m_gumpId, pixels, m_stride, m_height, 0, m_topMargin, &clip);

    // Without a living container the window still shows its bare art.
    if (m_owner == nullptr || !IsValidObject(m_owner) || !m_owner->IsContainer())
        return;
    auto* owner = static_cast<ContainerItem*>(m_owner);
    // The blit target is shared by all drawing, so it is saved here and put back after the items
    // are done.
    BlitTarget saved = CurrentBlitTarget;
    SetBlitTarget(pixels, m_stride, m_width, m_height);
    const bool board = IsBoard();
    const bool censorBlood = GetConfigSettings().censorBlood != 0;
    // The blitters write the screen's 5-6-5 form themselves when the screen has it.
    for (Item* item = LastChild(owner); item != nullptr; item = static_cast<Item*>(item->m_placedPrev)) {
        if (IsSkippedChild(item))
            continue;
        const int32_t x = item->m_x, y = item->m_y;
        const bool hovered = item == m_hoverItem;
        const bool blood = censorBlood && IsBloodGraphicId(item->m_graphic);
        bool hued = false;
        // Hover overrides the item's own hue. Hues count from 1 and the table from 0, so hue 34
        // uses index 33. For a mobile the flag bits are masked off first: 0x4001 gives index 0,
        // while a bare 0x4000 gives -1, which SetHueIndex refuses, leaving it unhued.
        if (hovered)
            hued = SetHueIndex(kHoverHue);
        else if (item->m_hue > 60000)
            hued = SetHueIndex(1);
        else if (item->m_hue != 0)
            hued = SetHueIndex(item->IsMobile() ? (item->m_hue & 0x3FFF) - 1 : item->m_hue - 1);

        // Board pieces finish here, so the blood and pile rules below don't apply to them.
        if (board) {
            int32_t art = BoardPieceArt(item);
            if (art >= 0)
                DrawGumpClipped(hued ? SpanHueOpaque : SpanCopyOpaque, art, clip, x, y, pixels, m_stride, m_height);
            continue;
        }
        ArtRecord art = ItemArt(item);
        if (art.bytes == nullptr)
            continue;
        // The two copies of a pile have their own blitters because a mobile with hue bit 0x4000
        // draws its first copy plain while the second keeps the hue.
        SpanCallback span = SpanCopy;
        SpanCallback pileSpan = SpanCopy;
        // Censored blood comes before hue and hover, so pointing at it doesn't bring back its
        // normal look.
        if (blood) {
            span = pileSpan = SpanCensorBlood;
        } else if (hued) {
            // Partially hued tiles colour just their grey pixels; a hovered item is coloured whole
            // so that it stands out.
            if (!hovered && (item->GetTileFlags() & kTilePartialHue) != 0)
                span = pileSpan = SpanHueGreyOpaque;
            else
                span = pileSpan = SpanHueOpaque;
            if (!hovered && item->IsMobile() && (item->m_hue & 0x4000) != 0)
                span = SpanCopy;
        }
        DrawArtImageClipped(span, art, clip, x, y);
        // A pile is the same picture drawn twice, 5 pixels apart. ItemRect and ContainerItemAt use
        // the same offset, so all three must agree.
        if (item->IsPile())
            DrawArtImageClipped(pileSpan, art, clip, x + 5, y + 5);
    }
    CurrentBlitTarget = saved;
}

// Image 1 is chosen only when it exists, so a minimised window without one goes on showing image
// 0.
void ContainerGump::Draw(const ScreenRect& clip)
{
    // The children are hot areas only; the base draws nothing for them.
    m_currentImage = m_minimised != 0 && m_imageCount > 1 ? 1 : 0;
    Gump::Draw(clip);
}

// Tests the painted picture, so a clear part of the art lets the mouse through unless an item is
// painted there. With m_wholeRectHit any point inside the size counts.
bool ContainerGump::HitTest(int32_t x, int32_t y)
{
    if (m_ignoreMouse != 0)
        return false;
    const uint16_t* block = ImageBlock(m_minimised != 0 && m_imageCount > 1 ? 1 : 0);
    int32_t w = GumpBlockWidth(block), h = GumpBlockHeight(block);
    if (block == nullptr || x < 0 || y < 0 || x >= w || y >= h)
        return false;
    if (m_wholeRectHit)
        return true;
    // Rows lie m_stride apart, which can be wider than the image being tested, as with the small
    // minimised picture.
    int32_t stride = std::max(m_stride, w);
    return GumpBlockPixels(block)[static_cast<size_t>(y) * stride + x] != 0;
}

// Gives the window area an item covers, or false when it has no picture, leaving out untouched.
// The pile copy adds 5 each way, so 44 by 30 becomes 49 by 35. Redraws need that larger area;
// PlaceItem leaves it out when fitting the item.
bool ContainerGump::ItemRect(const Item* item, ScreenRect& out, bool withPileCopy) const
{
    int32_t w = 0, h = 0;
    if (IsBoard()) {
        int32_t art = BoardPieceArt(item);
        if (art < 0)
            return false;
        GetGumpSize(art, &w, &h);
    } else {
        ArtRecord art = ItemArt(item);
        if (art.bytes == nullptr || !GetArtRecordSize(art, w, h))
            return false;
        if (withPileCopy && item->IsPile()) {
            w += 5;
            h += 5;
        }
    }
    out = ScreenRect{item->m_x, item->m_y, item->m_x + w, item->m_y + h};
    return true;
}

Item* ContainerGump::ContainerItemAt(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    if (m_owner == nullptr || !IsValidObject(m_owner) || !m_owner->IsContainer())
        return nullptr;
    const bool board = IsBoard();
    // Goes from the topmost item down and returns the first with a painted pixel under the point,
    // so a clear corner doesn't hide the item beneath it.
    for (Item* item = static_cast<ContainerItem*>(m_owner)->m_firstChild; item != nullptr;
         item = static_cast<Item*>(item->m_placedNext)) {
        if (IsSkippedChild(item))
            continue;
        int32_t lx = x - item->m_x, ly = y - item->m_y;
        if (board) {
            int32_t art = BoardPieceArt(item);
            if (art >= 0 && GetGumpPixel(art, lx, ly) != 0)
                return item;
            continue;
        }
        ArtRecord art = ItemArt(item);
        if (art.bytes == nullptr)
            continue;
        // The second copy of a pile is tested 5 pixels back: for an item at (50,40), point (57,48)
        // is pixel (7,8) of the first copy and (2,3) of the second.
        if (GetArtPixel(art, lx, ly) != 0 || (item->IsPile() && GetArtPixel(art, lx - 5, ly - 5) != 0))
            return item;
    }
    return nullptr;
}

WorldObject* ContainerGump::ObjectAt(int32_t x, int32_t y) { return ContainerItemAt(x, y); }

// --- Contents the world changes -----------------------------------------------------------

void ContainerGump::PlaceItem(Item* item)
{
    if (item == nullptr)
        return;
    ScreenRect r;
    if (!ItemRect(item, r, false))
        return;
    ScreenRect layout;
    GetLayoutRect(m_gumpId, layout);
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // An item on or past the left edge moves one pixel inside it. The right-hand test then uses
    // the updated m_x: with the edge at 150 and a width of 44 the item ends up at 105. Top and
    // bottom work the same way.
    if (r.left <= layout.left)
        item->m_x = static_cast<int16_t>(layout.left + 1);
    if (item->m_x + w >= layout.right)
        item->m_x = static_cast<int16_t>(layout.right - 1 - w);
    if (r.top <= layout.top)
        item->m_y = static_cast<int16_t>(layout.top + 1);
    if (item->m_y + h >= layout.bottom)
        item->m_y = static_cast<int16_t>(layout.bottom - 1 - h);
    // The rectangle is measured again because the item may have moved and a pile needs its second
    // copy. During a bulk update no painting is done here.
    if (!ContainerBulkUpdate && ItemRect(item, r, true))
        DrawContainer(r);
}

// Call this once the item has left the child list but still has its position and graphic: the
// first keeps it from being painted again, the others tell which area to repaint.
void ContainerGump::ItemRemoved(Item* item)
{
    if (item == m_hoverItem)
        m_hoverItem = nullptr;
    ScreenRect r;
    if (ItemRect(item, r, true))
        DrawContainer(r);
}

void ContainerGump::SetHover(Item* item)
{
    if (item == m_hoverItem)
        return;
    Item* old = m_hoverItem;
    // The new hover is stored before painting, since DrawContainer compares each item with it: the
    // old item's area then loses the highlight and the new one's gains it.
    m_hoverItem = item;
    ScreenRect r;
    if (old != nullptr && ItemRect(old, r, true))
        DrawContainer(r);
    if (item != nullptr && ItemRect(item, r, true))
        DrawContainer(r);
    if (item != nullptr)
        ShowItemProps(item->Serial(), 0, 1);
    else
        HideItemProps();
}

// --- Input --------------------------------------------------------------------------------

WorldObject* ContainerGump::ClickTarget() const
{
    // The serial noted at the press wins over the hover, which may have changed or been cleared by
    // the time a delayed click is carried out. The object may be gone by then, so callers test for
    // null.
    if (PressedSerial != 0)
        return FindObjectBySerial(PressedSerial);
    return m_hoverItem;
}

void ContainerGump::SingleClickAction()
{
    WorldObject* target = ClickTarget();
    if (target == nullptr)
        return;
    // With a target cursor up and a callback waiting, the click answers the target request and
    // does nothing else.
    if (IsTargetCursorUp() && GetTargetCallback() != nullptr) {
        CommandTarget chosen;
        chosen.serial = SerialOf(target);
        chosen.x = target->m_x;
        chosen.y = target->m_y;
        chosen.z = target->m_z;
        chosen.isMobile = target->IsMobile();
        chosen.object = target;
        GetTargetCallback()(&chosen);
        return;
    }
    // The menu is requested when the shift state at release equals the option: with the option off
    // a plain click asks for it, with it on shift must be held. The ordinary click follows in
    // either case.
    if (ShiftAtLeftRelease == GetOption(BoolOpt::ShiftForContext) && ContextMenusOn())
        GetContextMenus().Request(SerialOf(target));
    ClickObject(target);
}

// Reached by moving far enough, by holding the button past the double-click time, or by leaving
// the window with the button down.
void ContainerGump::DragStart()
{
    m_dragStarted = 1;
    // Nothing can be taken from the partner's side of a trade. With the hover cleared, further
    // dragging moves the window instead.
    if (m_partnerPane) {
        m_hoverItem = nullptr;
        return;
    }
    WorldObject* target = ClickTarget();
    // On this return m_dragStarted stays set, so the coming release ends a drag and isn't taken
    // for a click.
    if (target == nullptr || PickUpPending || IsPlayerDeadBody())
        return;
    // The press ends here as far as this window goes; its state is reset before the item is handed
    // to PickUpObject.
    m_buttonDown = 0;
    m_dragStarted = 0;
    m_clickState = 0;
    PickUpObject(target, 0);
}

void ContainerGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    FrontGump()->BringToFront(0);
    m_buttonDown = 1;
    // State 0 is idle, 1 is a first press waiting to be settled, 2 is a second press in time. The
    // time is taken at the first press alone, so the wait isn't extended by the second.
    if (m_clickState == 1) {
        m_clickState = 2;
    } else {
        m_clickState = 1;
        m_firstClickTick = platform::GetTickCount();
    }
    m_pressX = x;
    m_pressY = y;
    // Finds the item under the press itself. On empty space or a minimised window this is null,
    // which makes OnMouseDrag move the window.
    m_hoverItem = m_minimised != 0 ? nullptr : ContainerItemAt(x, y);
}

// A release in state 1 does nothing yet: the click may still become a double click, and
// OnMouseTick settles it.
void ContainerGump::OnLeftButtonUp(int32_t, int32_t)
{
    m_buttonDown = 0;
    if (m_dragStarted != 0) {
        m_dragStarted = 0;
        m_clickState = 0;
    } else if (m_clickState == 2) {
        m_clickState = 0;
        // A double click restores a minimised window or uses the item pressed. While a target
        // cursor is up it does neither.
        if (!IsTargetCursorUp()) {
            if (m_minimised != 0)
                Restore();
            else if (!IsPlayerDeadBody() && m_hoverItem != nullptr)
                UseObject(m_hoverItem);
        }
    } else if (m_clickState == 0) {
        SingleClickAction();
    }
    SetCaptureGump(nullptr);
}

// Settles a first press that got no second one. With a double-click time of 500 and a press at
// tick 1000, nothing happens up to 1500; from 1501 a released button counts as a single click and
// a held one starts a drag.
void ContainerGump::OnMouseTick()
{
    if (m_clickState != 1 || platform::GetTickCount() - m_firstClickTick <= platform::GetDoubleClickTime())
        return;
    m_clickState = 0;
    if (m_buttonDown == 0)
        SingleClickAction();
    else
        DragStart();
}

void ContainerGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_buttonDown == 0)
        return;
    // A press that caught no item moves the front window, which for a trade pane need not be the
    // pane itself.
    if (m_hoverItem == nullptr) {
        MoveGumpBy(FrontGump(), x - m_pressX, y - m_pressY, 1, nullptr, 1);
        return;
    }
    // Small shakes don't count: 4 pixels on either axis is still a click, 5 starts the drag.
    // Resetting the state also stops OnMouseTick from settling the same press again.
    if (m_clickState > 0 &&
        (std::abs(x - m_pressX) > kDragThreshold || std::abs(y - m_pressY) > kDragThreshold)) {
        m_clickState = 0;
        DragStart();
    }
}

void ContainerGump::OnMouseLeave()
{
    if (Item* old = m_hoverItem) {
        m_hoverItem = nullptr;
        ScreenRect r;
        if (ItemRect(old, r, true))
            DrawContainer(r);
    }
    HideItemProps();
    // A press still waiting is settled now. The state is cleared first so it can't be settled
    // twice. The hover is already gone, so the target here comes from PressedSerial.
    int32_t was = m_clickState;
    m_clickState = 0;
    if (was == 1) {
        if (m_buttonDown == 0)
            SingleClickAction();
        else
            DragStart();
    }
    Gump::OnMouseLeave();
}

void ContainerGump::OnMouseOver(int32_t x, int32_t y)
{
    // The target cursor isn't shown over a minimised window, which has no items to choose.
    SetCursorKind(m_minimised == 0 && IsTargetCursorUp() ? kTargetCursor : kStandardCursor);
    if (m_minimised != 0)
        return;
    SetHover(ContainerItemAt(x, y));
}

void ContainerGump::OnRightButtonUp(int32_t x, int32_t y)
{
    // A trade pane doesn't close by itself: the click goes to its parent, with the point moved
    // into the parent's coordinates.
    if (m_tradeGump != nullptr && m_parent != nullptr) {
        m_parent->OnRightButtonUp(x + m_x, y + m_y);
        return;
    }
    SetCaptureGump(nullptr);
    // The object is gone after this, so no member may be touched below it.
    delete this;
}

void ContainerGump::Update()
{
    if (m_gumpId != kBlinkingArt)
        return;
    if (++m_blinkCounter != g_blinkThreshold)
        return;
    // Picks the next wait, from 5 to 24 updates, for the windows that share the threshold.
    g_blinkThreshold = 5 + std::rand() % 20;
    m_blinkCounter = 0;
    // Flips between 0 and 1, so art 69 and 70 take turns. It is painted straight into the image
    // block at a fixed place, without a full redraw.
    m_blinkFrame ^= 1;
    if (uint16_t* block = ImageBlock(0))
        DrawGump(SpanCopyOpaque, 69 + m_blinkFrame, 45, 30, GumpBlockPixels(block), m_stride, m_height);
}

// --- Drops --------------------------------------------------------------------------------

bool ContainerGump::DropItem(int32_t x, int32_t y)
{
    FrontGump()->BringToFront(0);
    Gump* drag = DraggedItem.dragGump;
    int32_t w = 0, h = 0;
    if (drag != nullptr && IsValidObject(drag)) {
        // Raised after this window, so the dragged picture stays above it.
        drag->BringToFront(0);
        w = drag->m_width;
        h = drag->m_height;
    }
    if (m_partnerPane)
        return false;
    Item* over = ContainerItemAt(x, y);
    if (over != nullptr && over->IsContainer()) {
        ScreenRect layout;
        GetLayoutRect(GetContainerGumpId(over->m_graphic), layout);
        // Refused when the dragged picture is larger than the layout area of the container under
        // the cursor. Otherwise 0xFFFF for both coordinates leaves the place to the server.
        if (layout.right - layout.left < w || layout.bottom - layout.top < h)
            return false;
        SendPacket(BuildDropItem(DraggedItem.serial, 0xFFFF, 0xFFFF, 0, over->Serial()));
        return true;
    }
    // Both sides must be stackable with the same graphic and hue. The packet then names the other
    // item as the destination, not this container, which asks the server to merge them.
    if (over != nullptr && over->m_amount != 0 && (over->GetTileFlags() & kTileStackable) != 0 &&
        DraggedItem.amount != 0 && (DraggedItem.tileFlags & kTileStackable) != 0 &&
        DraggedItem.graphic == over->m_graphic && DraggedItem.hue == over->m_hue) {
        SendPacket(BuildDropItem(DraggedItem.serial, static_cast<uint16_t>(over->m_x), static_cast<uint16_t>(over->m_y),
                                 static_cast<uint8_t>(over->m_z), over->Serial()));
        return true;
    }
    if (m_owner == nullptr || !IsValidObject(m_owner) || !m_owner->IsStaticBased())
        return false;
    ScreenRect layout;
    GetLayoutRect(GetContainerGumpId(static_cast<StaticObject*>(m_owner)->m_graphic), layout);
    // The cursor holds the middle of the picture. With x 140, width 44 and the right edge at 150,
    // dx starts at 118 and is pulled back to 106.
    int32_t dx = x - w / 2, dy = y - h / 2;
    if (dx + w > layout.right)
        dx = layout.right - w;
    if (dy + h > layout.bottom)
        dy = layout.bottom - h;
    // The left and top limits come last, so they win when the picture is larger than the layout.
    dx = std::max(dx, layout.left);
    dy = std::max(dy, layout.top);
    SendPacket(BuildDropItem(DraggedItem.serial, static_cast<uint16_t>(dx), static_cast<uint16_t>(dy), 0,
                             SerialOf(m_owner)));
    return true;
}

// --- Tables and the factory ---------------------------------------------------------------

int32_t GetContainerSound(int32_t gumpId, bool opening)
{
    switch (gumpId) {
    case 60: case 61: return opening ? 72 : 88;
    case 62: case 72: case 77: case 81: case 260: case 261: case 262: case 263: case 268: case 269: case 270:
        return opening ? 47 : 46;
    case 63: case 65: case 258: case 264: return opening ? 79 : 88;
    case 66: case 67: case 68: case 73: case 74: case 75: case 76: case 78: case 79: case 265: case 266: case 267:
        return opening ? 45 : 44;
    case 10851: return opening ? 391 : 457;
    default: return 0;
    }
}

ContainerGump* FindContainerGump(const ContainerItem* container)
{
    if (container == nullptr || container->m_containerGump == nullptr || !IsValidObject(container->m_containerGump))
        return nullptr;
    // The cast gives null if the container's window is of another class, so callers must test the
    // result.
    return GumpCast<ContainerGump>(container->m_containerGump);
}

Gump* OpenContainerWindow(const GumpOpenRequest& request)
{
    WorldObject* owner = request.owner;
    // A container that already has a window gets it brought to the front, so opening it twice
    // doesn't make a second one. A request without a container owner goes on to make a new window.
    if (owner != nullptr && owner->IsContainer()) {
        if (ContainerGump* open = FindContainerGump(static_cast<ContainerItem*>(owner))) {
            open->BringToFront(0);
            return open;
        }
    }
    int32_t w = 0, h = 0;
    // The kind requested is also the gump art id, so it gives the window's size and, through the
    // constructor, its picture, sounds and layout.
    GetGumpSize(request.kind, &w, &h);
    const int32_t sw = BackBuffer.width, sh = BackBuffer.height;
    int32_t x = 0, y = 0;
    PlaceNewWindow(w, h, request.asContainer, sw, sh, &x, &y);
    auto* gump = new ContainerGump(x, y, owner, w, h, request.kind, false);
    AttachGump(gump, request.parent);
    return gump;
}

void RegisterContainerWindowKinds()
{
    static constexpr int32_t kIds[] = {9,   60,  61,  62,  63,  64,  65,  66,  67,  68,  71,  72,   73,   74,   75,
                                       76,  77,  78,  79,  81,  82,  258, 260, 261, 262, 263, 264,  265,  266,  267,
                                       268, 269, 270, 2330, 2350, 10851};
    // An id missing from the list isn't tied to OpenContainerWindow, so a new container art must
    // be added here, and in GetContainerSound if it is to be heard.
    for (int32_t id : kIds)
        RegisterGumpKind(id, OpenContainerWindow);
}

void ForEachContainerGump(const ContainerItem* container, void (*action)(ContainerGump*, Item*), Item* item)
{
    // A trade window holds its panes as children; free-standing windows are top level. The
    // actions only redraw, so the walk needs no saved-next pointer.
    const std::vector<const ContainerGump*>& live = LiveContainerWindows();
    // Most item changes concern containers without a window, and they stop here after a look
    // through a short list.
    if (std::none_of(live.begin(), live.end(),
                     [container](const ContainerGump* window) { return window->m_owner == container; }))
        return;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
        if (auto* window = GumpCast<ContainerGump>(g); window != nullptr && window->m_owner == container)
            action(window, item);
        // Goes one level down, which is where trade panes sit. The item is passed on as given, so
        // an action must cope with null if its caller sends none.
        for (Gump* child = g->m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
            if (auto* pane = GumpCast<ContainerGump>(child); pane != nullptr && pane->m_owner == container)
                action(pane, item);
    }
}
