// The gump base class: every window, control, dialog and on-screen effect is an object of a class
// derived from Gump, with its own 16-bit images, a position relative to its parent and a place in
// the one gump tree (ui/GumpManager.h).
//
// The virtual operations are the behaviours a class may answer for itself; one that a class does
// not override keeps the base behaviour described here. Their order means nothing. Type tests ask
// the one kind query (Kind, IsKind, GumpCast; ui/GumpKind.h), never run-time type information.
//
// Images: an image is one pixel block {u16 width, u16 height, then height rows of m_stride
// pixels}; 0 is transparent wherever HasTransparency answers true. The table and every block
// belong to the gump and are freed by its destructor. Drawing reads a block only within the
// block's own width and height, and an entry without a block draws and hits nothing.
//
// Screen position: the sum of the gump's and its ancestors' x, y (walking while each is valid),
// plus the game-area corner once when any of them answers IsInGameArea.
//
// Lifetime: created with new, attached by its creator, deleted through the virtual destructor,
// which deletes the children first and clears every role and pointer that names the gump (the
// walks of the manager keep going through their saved "next" pointers). Main thread only.
#pragma once

#include "graphics/ScreenRect.h"
#include "ui/GumpKind.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class WorldObject;
class WString;

// Raised while a gump deletes its children, while a closing container releases its contents and
// once quitting has begun: focus release then commits nothing, and the cursor's timer path idles.
extern int32_t TeardownInProgress;
inline int32_t& BulkDeletionFlag = TeardownInProgress;

struct GumpImage {
    uint32_t reserved = 0;
    uint16_t* block = nullptr; // {width, height, pixels...} or null
};

// A gump's image table. Nearly every gump has one image, so the first lives in the table itself
// and only further ones (a button's pressed picture, a minimised backpack) take an allocation;
// a window of many parts no longer allocates a one-entry table per part. It owns the table's
// memory, not the blocks: the gump frees those.
class GumpImageTable {
public:
    GumpImageTable() = default;
    GumpImageTable(const GumpImageTable&) = delete;
    GumpImageTable& operator=(const GumpImageTable&) = delete;
    ~GumpImageTable() { delete[] m_more; }

    GumpImage& operator[](int32_t index) { return index == 0 ? m_first : m_more[index - 1]; }
    const GumpImage& operator[](int32_t index) const { return index == 0 ? m_first : m_more[index - 1]; }
    // How many entries exist (always at least the first).
    int32_t Room() const { return 1 + m_moreCount; }
    // Makes room for count entries, keeping those there and clearing the new ones.
    void Grow(int32_t count)
    {
        if (count <= Room())
            return;
        // Room for three more at the least: a button or a box takes its pictures one by one,
        // and each one grown into alone was a table allocated, copied and freed.
        const int32_t room = std::max(count - 1, 3);
        auto* more = new GumpImage[static_cast<unsigned>(room)]();
        for (int32_t i = 0; i < m_moreCount; ++i)
            more[i] = m_more[i];
        delete[] m_more;
        m_more = more;
        m_moreCount = room;
    }

private:
    GumpImage m_first;
    GumpImage* m_more = nullptr;
    int32_t m_moreCount = 0;
};

// Whether a new block's pixels must read 0, or will all be drawn over before anything reads them
// (a large kept block is then handed over as its last picture left it, not cleared first).
enum class BlockPixels : uint8_t { Cleared, DrawnOver };
// A pixel block of width x height with rows of stride pixels, all 0 unless DrawnOver; freed with
// FreeGumpBlock.
uint16_t* AllocGumpBlock(int32_t width, int32_t height, int32_t stride, BlockPixels pixels = BlockPixels::Cleared);
void FreeGumpBlock(uint16_t* block);
// Gives the few large freed pictures kept for the next screen or box back to the system.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void ReleaseKeptGumpBlocks();
// Counts what happened to blocks too large for the size classes: each kept, each taken from the
// kept ones and each allocated adds 1, each given back to the system adds 2. A window that read it
// before freeing its block, and finds it 2 higher with its new block at the same place, was handed
// its own block back as its last picture left it (the free kept it, the take was the next event).
uint64_t LargeGumpBlockEvents();
inline int32_t GumpBlockWidth(const uint16_t* block) { return block != nullptr ? block[0] : 0; }
inline int32_t GumpBlockHeight(const uint16_t* block) { return block != nullptr ? block[1] : 0; }
inline uint16_t* GumpBlockPixels(uint16_t* block) { return block != nullptr ? block + 2 : nullptr; }
inline const uint16_t* GumpBlockPixels(const uint16_t* block) { return block != nullptr ? block + 2 : nullptr; }

// How a window stands for the world object it belongs to, as FindGumpForObject and
// FindGumpHoldingObject look for it (Gump::ShowsOwnerAs).
enum class OwnerView : uint8_t {
    None,      // found for a mobile owner only when no particular view is asked for
    Only,      // its owner's one window, whatever is asked for (the course map, the amount window)
    Contents,  // a container's contents (a container item's, never a mobile's)
    Paperdoll, // a mobile's worn items
    Shop,      // a vendor's goods
    Status,    // a mobile's status, also found by its serial while it has no owner
};

// What an item dragged onto a window means (Gump::DropTargetKind; ui/DragGump.h).
enum class DropTarget : uint8_t {
    None,      // refused
    Wearer,    // worn by the window's mobile, or put into the worn container under the point
    Container, // into the window's container, when its item can be reached
    Spellbook, // a spell scroll into the window's book
};

class Gump {
public:
    Gump();
    // The factory's form: the parent is not stored (the caller attaches); one image table of
    // imageCount empty entries; stride (width + 7) & ~7.
    Gump(int32_t x, int32_t y, Gump* parent, WorldObject* owner, int32_t imageCount, int32_t width, int32_t height);
    Gump(const Gump&) = delete;
    Gump& operator=(const Gump&) = delete;
    // Windows make and close their parts by the dozen each time they open or lay themselves out:
    // a closed gump's memory is kept for the next gump of its size class rather than taken from
    // the allocator afresh (poisoned for the address sanitizer while it waits).
    static void* operator new(std::size_t bytes);
    static void operator delete(void* gump, std::size_t bytes);

    // --- Behaviour operations.
    virtual ~Gump();
    virtual void BringToFront(int32_t keepFocus);
    virtual Gump* FindChildAt(int32_t x, int32_t y, Gump* exclude);
    virtual uint16_t* GetPixels();
    virtual void SaveBackground(const ScreenRect& clip);
    virtual void Draw(const ScreenRect& clip);
    virtual bool HitTest(int32_t x, int32_t y);
    // Whether the point (in this gump's coordinates) hits one of its visible children: windows
    // whose own picture is bare where their controls stand answer their hit test with it.
    bool HitsVisibleChild(int32_t x, int32_t y);
    virtual void OnLeftButtonDown(int32_t x, int32_t y) {}
    virtual void OnLeftButtonUp(int32_t x, int32_t y) {}
    virtual void OnRightButtonDown(int32_t x, int32_t y) {}
    virtual void OnRightButtonUp(int32_t x, int32_t y) {}
    virtual void OnMouseOver(int32_t x, int32_t y);
    virtual void OnMouseLeave();
    virtual void OnMouseDrag(int32_t x, int32_t y) {}
    virtual void OnMouseTick() {}
    virtual void OnScroll(int32_t position, int32_t range, Gump* source) {}
    virtual void OnScrollEnd(int32_t position, int32_t range, Gump* source) {}
    virtual void SetSize(int32_t width, int32_t height, int32_t flag) {}
    virtual WorldObject* ObjectAt(int32_t x, int32_t y) { return nullptr; }
    // A character code, or 0xE000 plus a virtual-key code for navigation keys.
    virtual void OnKeyDown(int32_t key) {}
    virtual void OnChildChanged(Gump* child) {}
    virtual void OnTabKey() {}
    virtual void OnEnterKey() {}
    virtual void OnEscapeKey() {}
    virtual void OnChildSelected(Gump* child) {}
    virtual void OnChildActivated(Gump* child) {}
    // Once per game tick on every top-level gump.
    virtual void Update() {}
    virtual bool CloseRequest(int32_t a, int32_t b, int32_t c) { return true; }
    virtual void OnChildClicked(Gump* child) {}
    virtual WString* GetTooltipText(WString& out, int32_t x, int32_t y);
    virtual void OnButton(int32_t id) {}
    virtual bool AcceptsDrop() { return false; }
    virtual bool IsInGameArea() { return false; }
    // Colour 0 of the images is transparent (drawing and hit tests).
    virtual bool HasTransparency() { return true; }
    // The close-all routines may delete it.
    virtual bool IsClosable() { return true; }
    // BringToFront leaves it where it is.
    virtual bool IsFrontLocked() { return false; }
    // Its buttons bring it to the front when they are pressed.
    virtual bool ComesForwardWithButtons() const { return true; }
    // A timed top-level gump whose time is up at now; the per-tick expiry deletes it.
    virtual bool HasExpired(uint32_t now) { return false; }
    // A text shown over a gump (an item's label in a container window): that gump while it
    // lives, else null. Such a text comes to the front and moves with its gump.
    virtual Gump* AnchorGump() { return nullptr; }
    // Such a text follows its gump's move by (dx, dy).
    virtual void MoveWithAnchor(int32_t dx, int32_t dy)
    {
        m_x += dx;
        m_y += dy;
    }
    // The player died and the gump is about to be deleted with the other closable ones (a server
    // gump answers the server first).
    virtual void OnClosedByDeath() {}
    // The gump held the keyboard focus and lost it (nothing while a teardown runs).
    virtual void OnFocusReleased() {}

    // --- What the gump tree asks a window about itself: the framework names no window above it.
    // The size ClampGumpToScreen keeps on screen when the window gives one; otherwise its art's
    // size (its own size when it has no art or the art is missing).
    virtual bool ScreenClampSize(int32_t& width, int32_t& height) const { return false; }
    // Left open when the player dies (CloseGumpsOnDeath closes the other closable gumps).
    virtual bool StaysOpenOnDeath() const { return false; }
    // Closed, when closable, as the house designer starts (CloseGumpsForHouseDesign).
    virtual bool ClosesForHouseDesign() const { return false; }
    // Left open, closable or not, when the world is left (CloseGumpsExceptPersistent).
    virtual bool IsPersistent() const { return false; }
    virtual OwnerView ShowsOwnerAs() const { return OwnerView::None; }
    // A press on it picks the world object its ObjectAt answers under the point (a container
    // window's item), as a press on the world picks the object there.
    virtual bool PicksObjectsOnPress() const { return false; }
    // A text over a world object: it unlinks itself from its owner when the owner goes, and it
    // brings no anchored texts with it to the front.
    virtual bool IsOverheadText() const { return false; }
    // Found where the pointer last hovered (FindGumpAt's filter): an overhead text only while it
    // stands over a mobile or a corpse.
    virtual bool IsHighlightable() const { return true; }
    // A right click goes through it to what lies beneath.
    virtual bool PassesRightClicks() const { return false; }
    // A press at the point (its own coordinates) is meant for what lies beneath, and the window
    // closes to let it through (the object text opened over the object the pointer rests on).
    virtual bool PassesPressesAt(int32_t x, int32_t y) { return false; }
    // Told OnMouseOver(-1, -1) when the pointer moves from it onto another gump.
    virtual bool HearsPointerLeaving() const { return false; }
    // A WidgetGump of a kind of its own (the service channel's windows), which AsWidget takes.
    virtual bool IsWidgetWindow() const { return false; }
    // Where the desktop file keeps the gump: its place, unless something stands in for it.
    virtual void GetSavePosition(int32_t& x, int32_t& y)
    {
        x = m_x;
        y = m_y;
    }

    // --- Drag and drop: the window under the dragged item answers for itself.
    virtual DropTarget DropTargetKind() const { return DropTarget::None; }
    // The paperdoll: the equipment layer under a local point (mode 1: worn items only), or -1.
    virtual int32_t EquipmentLayerAt(int32_t x, int32_t y, int32_t mode) { return -1; }
    // The paperdoll: shows the dragged item's wear preview on a layer (-1 clears it).
    virtual void ShowWearPreview(int32_t layer) {}
    // A container: takes the dragged item dropped at a local point; false when it does not.
    virtual bool DropDraggedItem(int32_t x, int32_t y) { return false; }
    // A window standing for one world object (a name bar): the item dropped on it goes to that
    // object, whose serial it gives; false for any other window.
    virtual bool DropsOnObject(uint32_t& serial) const { return false; }

    // --- The kind query.
    virtual GumpKind Kind() const { return GumpKind::None; }
    // True for a gump of the kind or of a kind derived from it (ui/GumpKind.h).
    bool IsKind(GumpKind kind) const { return IsGumpKindOf(Kind(), kind); }
    // Makes object the owner and tells it a window holds it, so its release clears m_owner.
    void SetOwner(WorldObject* object);

    // --- Shared bodies that classes plug into their overrides.
    // Image 0 within its own block size, colour 0 always transparent; the children clipped to it.
    void DrawWithinImage(const ScreenRect& clip);
    // Image 0 only (no children), colour 0 transparent.
    void DrawImageOnly(const ScreenRect& clip);
    // Inside image 0's block width and height.
    bool HitTestBounds(int32_t x, int32_t y) const;
    // Brings to front, starts dragging (the drag flag the class passes) at the press point.
    void BeginDrag(int32_t& dragging, int32_t x, int32_t y);
    // While dragging, moves by the pointer's offset from the press point, kept on screen.
    void DragMove(const int32_t& dragging, int32_t x, int32_t y);
    void EndDrag(int32_t& dragging);
    void ReleaseCaptureOnUp(int32_t x, int32_t y);

    // --- A picture composed when it is next needed. A window whose picture goes out of date with
    // each change marks it (ComposeLater) and composes it where it next reads it, once however
    // many changes came before: its Draw, HitTest or GetPixels call ComposeIfPending, each under
    // the window's own conditions (not while hidden, say).
    // Marks the picture out of date. A window that must have something ready at once as well
    // (a text area's edit line) does that here.
    virtual void ComposeLater() { m_composePending = true; }
    // Composes the picture when it is marked, clearing the mark first: a compose that asks for
    // another one leaves it marked.
    void ComposeIfPending()
    {
        if (!m_composePending)
            return;
        m_composePending = false;
        Compose();
    }
    bool ComposePending() const { return m_composePending; }

protected:
    // Makes the window's picture now (ComposeIfPending calls it).
    virtual void Compose() {}
    // For a window's own paths that compose at once: nothing waits any more.
    void ClearComposePending() { m_composePending = false; }

public:
    // --- Non-virtual members.
    // Minimising: the current place becomes the restored one and the gump moves to its minimised
    // place (with AutoArrangeMinimized on a spot it reserves: where its minimised form last stood
    // when free, else the first free one); restoring moves it back, remembers where the minimised
    // form stood and frees the spot (ui/Desktop.h).
    void Minimize();
    void Restore();
    // Moves the gump inside its parent's size (top-left wins).
    void KeepInsideParent();
    // Gives image index a new cleared block of the gump's size (replacing an old one); the table
    // grows to hold it. Returns the block.
    uint16_t* EnsureImageBlock(int32_t index, int32_t width, int32_t height,
                               BlockPixels pixels = BlockPixels::Cleared);
    uint16_t* ImageBlock(int32_t index) const;
    // The gump's screen rectangle of its width and height.
    ScreenRect ScreenBounds() const;

    // --- Fields, in declaration order.
    uint32_t m_validity;
    const char* m_debugName = "normal gump";
    int32_t m_lastButtonId = 0;
    int32_t m_currentImage = 0;
    int32_t m_imageCount = 0;
    int32_t m_stride = 0;
    int32_t m_width = 0, m_height = 0;
    int32_t m_minimisedWidth = 0, m_minimisedHeight = 0;
    int32_t m_x = 0, m_y = 0;
    int32_t m_minWidth = -1, m_minHeight = -1, m_maxWidth = -1, m_maxHeight = -1;
    // Set through SetOwner, except by overhead texts, which unlink themselves from their owner.
    WorldObject* m_owner = nullptr;
    uint32_t m_ownerSerial = 0;
    GumpImageTable m_images;
    Gump* m_next = nullptr;
    Gump* m_prev = nullptr;
    Gump* m_firstChild = nullptr;
    Gump* m_parent = nullptr;
    Gump* m_lastChild = nullptr;
    int32_t m_artId = -1;
    uint8_t m_page = 0;
    int32_t m_backgroundSaved = 0;
    int32_t m_minimised = 0;
    int32_t m_visible = 1;
    int32_t m_pressX = 0, m_pressY = 0;
    int32_t m_restoredX = 0, m_restoredY = 0;
    int32_t m_minimisedX = 0, m_minimisedY = 0;
    int32_t m_minimiseSpotX = 0, m_minimiseSpotY = 0;
    // Set by the first minimise: the minimised place is then one the gump has stood on.
    uint8_t m_minimiseSpotUsed = 0;
    int32_t m_tooltipTextId = -123;
    uint8_t m_ignoreMouse = 0;
    // The button hit search asks every child; only buttons set it (shown while the parent is
    // minimised).
    int32_t m_shownWhenMinimised = 0;
    // Counts repeats of a window's own adding actions (the shop and bill steps); every button of
    // the window sets it back to 0 when pressed and when released.
    int32_t m_repeatCount = 0;

private:
    bool m_composePending = false;
};

// The gump as a T when it is of T's kind (T::kKind, or a kind derived from it), else null.
template <class T>
T* GumpCast(Gump* gump)
{
    return gump != nullptr && gump->IsKind(T::kKind) ? static_cast<T*>(gump) : nullptr;
}
template <class T>
const T* GumpCast(const Gump* gump)
{
    return gump != nullptr && gump->IsKind(T::kKind) ? static_cast<const T*>(gump) : nullptr;
}

const char* GetDebugName(const Gump* gump);
// Screen position conversions (nothing for a null gump).
void GumpToScreen(const Gump* gump, int32_t& x, int32_t& y);
void ScreenToGump(const Gump* gump, int32_t& x, int32_t& y);
void GetGumpScreenPosition(const Gump* gump, int32_t& x, int32_t& y);
// out = the overlap of two overlapping rectangles; true when they overlap at all.
bool ClipRect(const ScreenRect& a, const ScreenRect& b, ScreenRect& out);
bool RectsOverlap(const ScreenRect& a, const ScreenRect& b);
// Grows rect to include other; an all-zero rect is replaced; null changes nothing.
void UnionRect(ScreenRect* rect, const ScreenRect* other);
// Copies rows of count pixels between two images of their own strides (the two do not overlap).
void CopyPixelRows(int32_t rows, int32_t count, uint16_t* destination, const uint16_t* source,
                   int32_t destinationStride, int32_t sourceStride);

// The gump with the keyboard focus, or null (the window procedure's name for FocusGump).
Gump* GetKeyboardFocusGump();
void SetKeyboardFocusGump(Gump* gump);
// Clears the focus; unless a teardown is under way the released gump commits its edit.
void ReleaseFocus();

// Moves the gump so that its box lies inside the screen.
void ClampGumpToScreen(Gump* gump);

// Told by every gump's destructor, before the gump leaves the tree, so that a window keeping a
// pointer to another one (a message box's gump to reveal, a resize outline's window) forgets it.
// A window registers once, when it makes its first gump that keeps such a pointer.
class GumpGoneObserver {
public:
    virtual ~GumpGoneObserver() = default;
    virtual void OnGumpGone(Gump* gump) = 0;
};
void AddGumpGoneObserver(GumpGoneObserver* observer);
