#include "ui/Gump.h"
#include "ui/KeptPictures.h"

#include "ui/Cursor.h"
#include "ui/Desktop.h"
#include "ui/GumpDraw.h"
#include "ui/GumpManager.h"
#include "ui/GumpManagerLocal.h"
#include "ui/MouseInput.h"
#include "ui/WindowServices.h"

#include "core/FreedSlots.h"
#include "core/Memory.h"
#include "core/WString.h"
#include "graphics/GumpArt.h"
#include "world/Items.h"
#include "world/WorldObject.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <utility>
#include <vector>

int32_t TeardownInProgress = 0;

namespace {
// Never destroyed: a gump may still die while the program's statics go away.
std::vector<GumpGoneObserver*>& GumpGoneObservers()
{
    static auto* observers = new std::vector<GumpGoneObserver*>();
    return *observers;
}
} // namespace

void AddGumpGoneObserver(GumpGoneObserver* observer)
{
    std::vector<GumpGoneObserver*>& observers = GumpGoneObservers();
    if (std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

namespace {

// Screens and message boxes open and close in turn, each with a picture of one of a few sizes (the
// whole screen, a large box). The last large pictures freed are kept and handed to the next picture
// that fits, instead of going back to the system and being mapped and faulted in afresh on every
// screen change. Nor are pictures larger than twice the largest screen kept, which only a server's
// window asks for and which would hold that memory for the rest of the run.
struct KeptBlock {
    uint16_t* block = nullptr;
    size_t count = 0; // uint16_t entries the block holds
};

struct KeptTier {
    size_t fromCount; // pixels
    size_t upToCount;
    size_t slots;
};
// Tiers of doubling sizes, each keeping the largest it was given: a picture finds a kept one that
// fits without wasting half of it in its own tier or the next, however the sizes asked for vary
// (a window resized at will lays out its text areas at any size between frames). A single tier
// for all sizes held only the largest, and most pictures smaller than those were mapped afresh.
constexpr KeptTier kTiers[] = {
    {64 * 1024, 128 * 1024 - 1, 4},         // 128 KB up to 256 KB
    {128 * 1024, 256 * 1024 - 1, 4},        // up to 512 KB
    {256 * 1024, 512 * 1024 - 1, 4},        // up to 1 MB
    {512 * 1024, 2 * 1024 * 768 + 2, 4},    // up to 3 MB
};
constexpr size_t kTierCount = std::size(kTiers);

// A window's parts (edges, text areas, panels, lists, scroll bars, buttons' first one-pixel
// pictures) hold small and middling pictures, dozens a window, made whenever it opens or lays
// itself out and freed with it. Those under the large ones' lower bound are made in a few
// capacities, powers of two from 64 bytes, and a freed one waits in its capacity's list for the
// next picture of that class: the most recent first, so a window opened again paints into memory
// its predecessor just used instead of taking every picture afresh from the allocator. The part
// of a block past its picture stays out of bounds to the address sanitizer.
constexpr size_t kFirstClassBytes = 64;
constexpr size_t kClassCount = 12; // 64 bytes up to 128 KB
constexpr size_t kLastClassBytes = kFirstClassBytes << (kClassCount - 1);
static_assert(kLastClassBytes / sizeof(uint16_t) == kTiers[0].fromCount);
// Enough of the small ones for a mahjong board's 136 tiles, each a small picture of one size, and
// fewer of the larger ones, at most some 9 MB in all. The classes of a line-high strip a dialog wide
// (8 KB) and of a small dialog's ground (32 KB) keep more: stacked chat dialogs hold a hundred of
// the one and dozens of the other, and with fewer kept every window opened after them took most of
// its pictures from the allocator again. So does the largest: the pictures of 64 to 128 KB come
// from the system's mappings, each mapped, faulted in and unmapped again when not kept, and a
// server may open a hue picker (80 KB) with every dye request, dozens at a time.
constexpr size_t kClassDepth[kClassCount] = {192, 160, 160, 160, 160, 256, 48, 128, 24, 64, 8, 32};
constexpr size_t kMaxClassDepth = 256;

struct ClassList {
    size_t held = 0;
    uint16_t* blocks[kMaxClassDepth] = {};
};

// The bytes kept in the class lists and the tiers together. The counts above bound each list;
// this bounds them all, as a server's windows of every size would otherwise fill each list and
// tier to its depth and keep that memory for the rest of the run.
size_t g_keptBytes = 0;

bool FitsKeptBudget(size_t bytes) { return g_keptBytes + bytes <= kKeptGumpBlockBudget; }

// Never destroyed, as the large ones.
ClassList* ClassLists()
{
    static auto* lists = new ClassList[kClassCount]();
    return lists;
}

// The class of a picture of bytes (at most kLastClassBytes).
size_t ClassOf(size_t bytes)
{
    return static_cast<size_t>(std::bit_width(std::max(bytes, kFirstClassBytes) - 1)) -
           static_cast<size_t>(std::bit_width(kFirstClassBytes - 1));
}

uint16_t* TakeClassBlock(size_t count, BlockPixels pixels)
{
    const size_t bytes = count * sizeof(uint16_t);
    const size_t c = ClassOf(bytes);
    ClassList& list = ClassLists()[c];
    uint16_t* block = nullptr;
    if (list.held != 0) {
        block = list.blocks[--list.held];
        list.blocks[list.held] = nullptr;
        g_keptBytes -= kFirstClassBytes << c;
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
        if (pixels == BlockPixels::Cleared)
            std::memset(block, 0, bytes);
        return block;
    }
    const size_t capacity = kFirstClassBytes << c;
    block = static_cast<uint16_t*>(pixels == BlockPixels::DrawnOver ? std::malloc(capacity)
                                                                     : std::calloc(capacity / sizeof(uint16_t), sizeof(uint16_t)));
    if (block != nullptr)
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(block) + bytes, capacity - bytes);
    return block;
}

// Whether block, of usable bytes, went to its class's list.
bool KeepClassBlock(uint16_t* block, size_t bytes)
{
    // The allocator may say a block holds a few bytes more than was asked (the C library rounds
    // up to its own chunk sizes; the sanitizer's allocator does not), never as many as a class's
    // smallest step: a block of a class's capacity and a little more is that class's. The largest
    // class is taken only at its exact size, as a large picture asked a few bytes past it would
    // look the same.
    const size_t capacity = std::bit_floor(bytes);
    if (capacity < kFirstClassBytes || capacity > kLastClassBytes || bytes - capacity >= kFirstClassBytes ||
        (capacity == kLastClassBytes && bytes != capacity))
        return false;
    bytes = capacity;
    const size_t c = ClassOf(bytes);
    ClassList& list = ClassLists()[c];
    // Poisoned while kept: a picture drawn into after its gump freed it is still caught.
    ASAN_POISON_MEMORY_REGION(block, bytes);
    if (list.held < kClassDepth[c] && FitsKeptBudget(bytes)) {
        list.blocks[list.held++] = block;
        g_keptBytes += bytes;
        return true;
    }
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return false;
}

// Never destroyed: gumps may still close while the program's statics go away.
KeptBlock* KeptBlocks(size_t tier)
{
    static KeptBlock* kept[kTierCount] = {};
    if (kept[tier] == nullptr)
        kept[tier] = new KeptBlock[kTiers[tier].slots]();
    return kept[tier];
}

// The tier that keeps blocks of count entries; kTierCount when none does.
size_t TierOf(size_t count)
{
    for (size_t t = 0; t < kTierCount; ++t)
        if (count >= kTiers[t].fromCount && count <= kTiers[t].upToCount)
            return t;
    return kTierCount;
}

// Counts the large blocks' takes, keeps and allocations once, and each block given back to the
// system twice (see LargeGumpBlockEvents).
uint64_t g_largeBlockEvents = 0;

// The smallest kept block that holds count entries without wasting more than half of itself.
uint16_t* TakeKeptBlock(size_t count, BlockPixels pixels)
{
    KeptBlock* best = nullptr;
    for (size_t t = 0; t < kTierCount; ++t) {
        if (count > kTiers[t].upToCount || count * 2 < kTiers[t].fromCount)
            continue;
        KeptBlock* kept = KeptBlocks(t);
        for (size_t i = 0; i < kTiers[t].slots; ++i)
            if (kept[i].block != nullptr && kept[i].count >= count && kept[i].count / 2 <= count &&
                (best == nullptr || kept[i].count < best->count))
                best = &kept[i];
    }
    if (best == nullptr)
        return nullptr;
    uint16_t* block = best->block;
    g_keptBytes -= best->count * sizeof(uint16_t);
    *best = {};
    ++g_largeBlockEvents;
    ASAN_UNPOISON_MEMORY_REGION(block, count * sizeof(uint16_t));
    if (pixels == BlockPixels::Cleared)
        std::memset(block, 0, count * sizeof(uint16_t));
    return block;
}

} // namespace

uint16_t* AllocGumpBlock(int32_t width, int32_t height, int32_t stride, BlockPixels pixels)
{
    width = std::clamp(width, 0, 0xFFFF);
    height = std::clamp(height, 0, 0xFFFF);
    stride = std::max(stride, width);
    size_t count = 2 + static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (count * sizeof(uint16_t) <= kLastClassBytes) {
        auto* block = TakeClassBlock(count, pixels);
        if (block == nullptr)
            return nullptr;
        block[0] = static_cast<uint16_t>(width);
        block[1] = static_cast<uint16_t>(height);
        return block;
    }
    auto* block = TakeKeptBlock(count, pixels);
    if (block == nullptr)
        ++g_largeBlockEvents;
    // Zeroed by the allocator (freed with MemFree): a large block comes zeroed from the system,
    // and clearing it again touched every page of a picture that is mostly drawn over at once. A
    // block that is drawn over whole is not cleared at all.
    if (block == nullptr)
        block = static_cast<uint16_t*>(pixels == BlockPixels::DrawnOver ? std::malloc(count * sizeof(uint16_t))
                                                                         : std::calloc(count, sizeof(uint16_t)));
    if (block == nullptr)
        return nullptr;
    block[0] = static_cast<uint16_t>(width);
    block[1] = static_cast<uint16_t>(height);
    return block;
}

void FreeGumpBlock(uint16_t* block)
{
    if (!IsLivePointer(block))
        return;
    const size_t bytes = malloc_usable_size(block);
    if (KeepClassBlock(block, bytes))
        return;
    const size_t count = bytes / sizeof(uint16_t);
    if (const size_t tier = TierOf(count); tier < kTierCount) {
        KeptBlock* kept = KeptBlocks(tier);
        // An empty place, else the smallest kept block if this one is larger: the screen-sized
        // picture is the one most worth keeping.
        KeptBlock* slot = &kept[0];
        for (size_t i = 0; i < kTiers[tier].slots && slot->block != nullptr; ++i)
            if (kept[i].block == nullptr || kept[i].count < slot->count)
                slot = &kept[i];
        const size_t freed = slot->block != nullptr ? slot->count * sizeof(uint16_t) : 0;
        const bool fits = g_keptBytes - freed + count * sizeof(uint16_t) <= kKeptGumpBlockBudget;
        if ((slot->block == nullptr || slot->count < count) && fits) {
            if (slot->block != nullptr) {
                ASAN_UNPOISON_MEMORY_REGION(slot->block, slot->count * sizeof(uint16_t));
                std::free(slot->block);
                g_keptBytes -= freed;
                g_largeBlockEvents += 2;
            }
            g_keptBytes += count * sizeof(uint16_t);
            ++g_largeBlockEvents;
            // Poisoned while kept: a picture drawn into after its gump freed it is still caught.
            ASAN_POISON_MEMORY_REGION(block, count * sizeof(uint16_t));
            *slot = {block, count};
            return;
        }
    }
    g_largeBlockEvents += 2;
    MemFree(block);
}

uint64_t LargeGumpBlockEvents() { return g_largeBlockEvents; }

size_t KeptGumpBlockBytes() { return g_keptBytes; }

void ReleaseKeptGumpBlocks()
{
    for (size_t c = 0; c < kClassCount; ++c) {
        ClassList& list = ClassLists()[c];
        for (size_t i = 0; i < list.held; ++i) {
            ASAN_UNPOISON_MEMORY_REGION(list.blocks[i], kFirstClassBytes << c);
            std::free(list.blocks[i]);
            list.blocks[i] = nullptr;
        }
        list.held = 0;
    }
    for (size_t t = 0; t < kTierCount; ++t) {
        KeptBlock* kept = KeptBlocks(t);
        for (size_t i = 0; i < kTiers[t].slots; ++i)
            if (kept[i].block != nullptr) {
                ASAN_UNPOISON_MEMORY_REGION(kept[i].block, kept[i].count * sizeof(uint16_t));
                std::free(kept[i].block);
                kept[i] = {};
                g_largeBlockEvents += 2;
            }
    }
    g_keptBytes = 0;
}

namespace {

// Kept gump memory: classes of 64-byte steps. Larger gumps (a few windows with big tables of their
// own) come from the allocator as before. A class keeps up to kGumpsKept closed gumps' memory, as
// many as the parts of the largest window (a mahjong board's 136 tiles), and holds back the last
// kGumpsHeldBack closed: a window's code asks whether a part it closed is still alive
// (IsValidObject), and the memory handed straight to the next part would answer yes. A window's
// worth is not held back: most classes close only a few gumps a window and would take fresh
// memory until that many had closed.
constexpr size_t kGumpStep = 64;
constexpr size_t kGumpClasses = 32; // up to 2 KB
constexpr size_t kGumpsKept = 160;
constexpr size_t kGumpsHeldBack = 8;

template <size_t... C>
constexpr std::array<FreedSlots, sizeof...(C)> GumpSlotClasses(std::index_sequence<C...>)
{
    return {FreedSlots((C + 1) * kGumpStep, kGumpsKept, kGumpsHeldBack)...};
}

// Constant-initialised: gumps made or closed while the program's statics are made or go away
// still find it.
constinit std::array<FreedSlots, kGumpClasses> g_gumpSlots = GumpSlotClasses(std::make_index_sequence<kGumpClasses>());

// The class of a gump of bytes, kGumpClasses when none keeps it.
size_t GumpClassOf(size_t bytes) { return bytes == 0 ? 0 : std::min((bytes - 1) / kGumpStep, kGumpClasses); }

} // namespace

void* Gump::operator new(size_t bytes)
{
    const size_t c = GumpClassOf(bytes);
    return c < kGumpClasses ? g_gumpSlots[c].Take(bytes) : ::operator new(bytes);
}

void Gump::operator delete(void* gump, size_t bytes)
{
    const size_t c = GumpClassOf(bytes);
    if (c < kGumpClasses)
        g_gumpSlots[c].Give(gump, bytes);
    else
        ::operator delete(gump, bytes);
}

Gump::Gump() : m_validity(kValidityWord) { RegisterLiveObject(this); }

void Gump::SetOwner(WorldObject* object)
{
    m_owner = object;
    if (object != nullptr)
        object->m_heldByWindow = true;
}

Gump::Gump(int32_t x, int32_t y, Gump*, WorldObject* owner, int32_t imageCount, int32_t width, int32_t height)
    : m_validity(kValidityWord)
{
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    SetOwner(owner);
    m_width = width;
    m_height = height;
    m_stride = (width + 7) & ~7;
    m_imageCount = std::max(imageCount, 0);
    m_images.Grow(m_imageCount);
    m_artId = (owner != nullptr && IsValidObject(owner) && owner->IsPlayer()) ? 0 : -1;
    RegisterLiveObject(this);
}

Gump::~Gump()
{
    if (m_minimiseSpotX != 0 || m_minimiseSpotY != 0)
        ReleaseMinimizeSpot(this);
    if (SavedNextUpdateGump == this)
        SavedNextUpdateGump = m_next;
    if (SavedNextDeletingGump == this)
        SavedNextDeletingGump = m_next;
    ClearCaptureGumpIf(this);
    if (HoverGump == this)
        HoverGump = nullptr;
    if (FocusGump == this)
        ReleaseFocus();
    for (GumpGoneObserver* observer : GumpGoneObservers())
        observer->OnGumpGone(this);
    ReleaseModalGump(this);
    if (m_owner != nullptr && IsValidObject(m_owner)) {
        if (m_owner->IsItem()) {
            auto* item = static_cast<Item*>(m_owner);
            if (item->m_gumps[0] == this)
                item->m_gumps[0] = nullptr;
        }
        if (m_owner->IsContainer()) {
            auto* container = static_cast<ContainerItem*>(m_owner);
            if (container->m_containerGump == this)
                container->m_containerGump = nullptr;
        }
        if (m_owner->m_nameBar == this)
            m_owner->m_nameBar = nullptr;
    }

    int32_t teardown = TeardownInProgress;
    Gump* savedNext = SavedNextDeletingGump;
    TeardownInProgress = 1;
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child);) {
        SavedNextDeletingGump = child->m_next;
        delete child;
        child = SavedNextDeletingGump;
    }
    SavedNextDeletingGump = savedNext;
    TeardownInProgress = teardown;

    UnlinkGump(this);
    for (int32_t i = 0, count = std::min(m_imageCount, m_images.Room()); i < count; ++i) {
        FreeGumpBlock(m_images[i].block);
        m_images[i].block = nullptr;
    }
    m_validity = 0;
    UnregisterLiveObject(this);
}

uint16_t* Gump::ImageBlock(int32_t index) const
{
    if (index < 0 || index >= m_imageCount || index >= m_images.Room())
        return nullptr;
    return m_images[index].block;
}

uint16_t* Gump::EnsureImageBlock(int32_t index, int32_t width, int32_t height, BlockPixels pixels)
{
    if (index < 0)
        return nullptr;
    if (index >= m_imageCount) {
        m_images.Grow(index + 1);
        m_imageCount = index + 1;
    }
    FreeGumpBlock(m_images[index].block);
    m_images[index].block = AllocGumpBlock(width, height, m_stride > width ? m_stride : width, pixels);
    return m_images[index].block;
}

uint16_t* Gump::GetPixels() { return GumpBlockPixels(ImageBlock(0)); }

ScreenRect Gump::ScreenBounds() const
{
    int32_t x = 0, y = 0;
    GumpToScreen(this, x, y);
    return {x, y, x + m_width, y + m_height};
}

void Gump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    const uint16_t* block = ImageBlock(m_currentImage);
    if (block != nullptr) {
        // The block may be smaller than the gump: read only inside it.
        int32_t w = std::min(m_width, GumpBlockWidth(block));
        int32_t h = std::min(m_height, GumpBlockHeight(block));
        int32_t stride = std::max(m_stride, GumpBlockWidth(block));
        BlitToGumpTarget(GumpBlockPixels(block), stride, w, h, sx, sy, clip, HasTransparency());
    }
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

void Gump::DrawWithinImage(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    const uint16_t* block = ImageBlock(0);
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    ScreenRect own{sx, sy, sx + GumpBlockWidth(block), sy + GumpBlockHeight(block)};
    ScreenRect inner;
    if (!ClipRect(own, clip, inner))
        return;
    BlitToGumpTarget(GumpBlockPixels(block), std::max(m_stride, GumpBlockWidth(block)), GumpBlockWidth(block),
                     GumpBlockHeight(block), sx, sy, inner, true);
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(inner);
}

void Gump::DrawImageOnly(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    const uint16_t* block = ImageBlock(0);
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    BlitToGumpTarget(GumpBlockPixels(block), std::max(m_stride, GumpBlockWidth(block)), GumpBlockWidth(block),
                     GumpBlockHeight(block), sx, sy, clip, true);
}

bool Gump::HitTest(int32_t x, int32_t y)
{
    if (m_ignoreMouse != 0)
        return false;
    if (m_artId >= 0) {
        int32_t w = 0, h = 0;
        GetGumpSize(m_artId, &w, &h);
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        return GetGumpPixel(m_artId, x, y) != 0;
    }
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    if (!HasTransparency())
        return true;
    const uint16_t* block = ImageBlock(m_currentImage);
    if (block == nullptr || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    int32_t stride = std::max(m_stride, GumpBlockWidth(block));
    return GumpBlockPixels(block)[static_cast<size_t>(y) * stride + x] != 0;
}

bool Gump::HitTestBounds(int32_t x, int32_t y) const
{
    const uint16_t* block = ImageBlock(0);
    return x >= 0 && y >= 0 && x < GumpBlockWidth(block) && y < GumpBlockHeight(block);
}

bool Gump::HitsVisibleChild(int32_t x, int32_t y)
{
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
        if (child->m_visible != 0 && child->HitTest(x - child->m_x, y - child->m_y))
            return true;
    return false;
}

Gump* Gump::FindChildAt(int32_t x, int32_t y, Gump* exclude)
{
    if (!HitTest(x, y))
        return nullptr;
    GumpToScreen(this, x, y);
    for (Gump* child = m_firstChild; child != nullptr; child = child->m_next) {
        if (!IsValidObject(child))
            return nullptr;
        if (child->m_visible == 0)
            continue;
        if (child->IsKind(GumpKind::Button) && (child->m_shownWhenMinimised != 0) != (m_minimised != 0))
            continue;
        if (child->m_page != 0 && child->m_page != m_page)
            continue;
        int32_t lx = x, ly = y;
        ScreenToGump(child, lx, ly);
        if (child != exclude && child->HitTest(lx, ly))
            return child->FindChildAt(lx, ly, nullptr);
    }
    return this;
}

namespace {

// A field inside a nested screen (the login fields inside the main menu) keeps the keyboard
// when a button of an enclosing window raises that window.
bool HoldsFocusWithin(const Gump* window)
{
    int32_t depth = 0;
    for (const Gump* g = FocusGump != nullptr ? FocusGump->m_parent : nullptr; g != nullptr && depth < 32;
         g = g->m_parent, ++depth) {
        if (g == window)
            return true;
        if (!IsValidObject(g))
            return false;
    }
    return false;
}

} // namespace

void Gump::BringToFront(int32_t keepFocus)
{
    if (IsFrontLocked())
        return;
    if (keepFocus == 0 && FocusGump != nullptr && !HoldsFocusWithin(this))
        ReleaseFocus();
    MoveToFrontOfList(this);
    if (!IsOverheadText())
        BringAnchoredTextsToFront(this);
}

namespace {

// The rectangle a window's drawing covers: its own and those of its shown children, which may
// reach past it (a view taller than a collapsed window, a scroll bar beyond a narrow frame).
void AddShownChildBounds(const Gump* parent, ScreenRect& bounds, int32_t depth)
{
    if (depth > 16)
        return;
    for (const Gump* child = parent->m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next) {
        if (child->m_visible == 0)
            continue;
        const ScreenRect r = child->ScreenBounds();
        if (r.right > r.left && r.bottom > r.top) {
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        }
        AddShownChildBounds(child, bounds, depth + 1);
    }
}

} // namespace

void Gump::SaveBackground(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    // Children included: what they drew past the window's own rectangle was never taken back
    // out of the frame and stayed on the scene (scrolling along with it).
    ScreenRect own = ScreenBounds();
    AddShownChildBounds(this, own, 0);
    ScreenRect screen{0, 0, GumpTargetWidth(), GumpTargetHeight()};
    ScreenRect onScreen, area;
    if (!ClipRect(own, screen, onScreen) || !ClipRect(onScreen, clip, area))
        return;
    m_backgroundSaved = 1;
    RecordBackgroundSave(area);
}

void Gump::OnMouseOver(int32_t, int32_t) { SetStandardCursor(0); }

void Gump::OnMouseLeave()
{
    SetCursorKind(0);
    GetObjectProperties().Hide();
}

WString* Gump::GetTooltipText(WString& out, int32_t, int32_t)
{
    int32_t id = m_tooltipTextId == -123 ? m_artId : m_tooltipTextId;
    const WString* text = (id != -123 && id != -1) ? GetGumpText(id) : nullptr;
    if (text != nullptr)
        out = *text;
    else
        out.AssignWide(u"");
    return &out;
}

void Gump::KeepInsideParent()
{
    if (m_parent == nullptr)
        return;
    if (m_x + m_width > m_parent->m_width)
        m_x = m_parent->m_width - m_width;
    if (m_y + m_height > m_parent->m_height)
        m_y = m_parent->m_height - m_height;
    m_x = std::max(m_x, 0);
    m_y = std::max(m_y, 0);
}

void Gump::BeginDrag(int32_t& dragging, int32_t x, int32_t y)
{
    BringToFront(0);
    dragging = 1;
    m_pressX = x;
    m_pressY = y;
}

void Gump::DragMove(const int32_t& dragging, int32_t x, int32_t y)
{
    if (dragging != 0)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void Gump::EndDrag(int32_t& dragging)
{
    dragging = 0;
    SetCaptureGump(nullptr);
}

void Gump::ReleaseCaptureOnUp(int32_t, int32_t) { SetCaptureGump(nullptr); }

const char* GetDebugName(const Gump* gump) { return gump != nullptr ? gump->m_debugName : ""; }

void GetGumpScreenPosition(const Gump* gump, int32_t& x, int32_t& y)
{
    x = y = 0;
    bool gameArea = false;
    for (const Gump* g = gump; g != nullptr && IsValidObject(g); g = g->m_parent) {
        x += g->m_x;
        y += g->m_y;
        gameArea = gameArea || const_cast<Gump*>(g)->IsInGameArea();
    }
    if (gameArea) {
        x += GameAreaCorner.x;
        y += GameAreaCorner.y;
    }
}

void GumpToScreen(const Gump* gump, int32_t& x, int32_t& y)
{
    if (gump == nullptr)
        return;
    int32_t sx = 0, sy = 0;
    GetGumpScreenPosition(gump, sx, sy);
    x += sx;
    y += sy;
}

void ScreenToGump(const Gump* gump, int32_t& x, int32_t& y)
{
    if (gump == nullptr)
        return;
    int32_t sx = 0, sy = 0;
    GetGumpScreenPosition(gump, sx, sy);
    x -= sx;
    y -= sy;
}

bool RectsOverlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool ClipRect(const ScreenRect& a, const ScreenRect& b, ScreenRect& out)
{
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

void UnionRect(ScreenRect* rect, const ScreenRect* other)
{
    if (rect == nullptr || other == nullptr)
        return;
    if (rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0) {
        *rect = *other;
        return;
    }
    rect->left = std::min(rect->left, other->left);
    rect->top = std::min(rect->top, other->top);
    rect->right = std::max(rect->right, other->right);
    rect->bottom = std::max(rect->bottom, other->bottom);
}

namespace {

// Copies bytes as memcpy does. On AMD processors the string move the C library uses for copies
// from a few kilobytes up to half a megabyte runs some twenty times slower when the destination
// lies less than 64 bytes past the source modulo 4 KiB, as a gump's pixels (4 bytes into their
// block) lie from a picture composed at the start of its own pages: copying a message box's
// picture cost more than composing it. Pieces under the size where the library turns to the
// string move take its vector loop instead (larger copies take that loop anyway).
void CopyBytes(void* destination, const void* source, size_t bytes)
{
    constexpr size_t kPiece = 2048;
    constexpr size_t kStringMoveLimit = 512 * 1024;
    const uintptr_t gap = (reinterpret_cast<uintptr_t>(destination) - reinterpret_cast<uintptr_t>(source)) & 4095;
    if (bytes <= kPiece || bytes > kStringMoveLimit || gap == 0 || gap >= 64) {
        std::memcpy(destination, source, bytes);
        return;
    }
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    for (size_t done = 0; done < bytes; done += kPiece)
        std::memcpy(to + done, from + done, std::min(kPiece, bytes - done));
}

} // namespace

void CopyPixelRows(int32_t rows, int32_t count, uint16_t* destination, const uint16_t* source,
                   int32_t destinationStride, int32_t sourceStride)
{
    if (rows <= 0 || count <= 0)
        return;
    // Rows that follow each other in both images are one block (a whole window's image).
    if (destinationStride == count && sourceStride == count) {
        CopyBytes(destination, source, static_cast<size_t>(rows) * static_cast<size_t>(count) * sizeof(uint16_t));
        return;
    }
    for (int32_t r = 0; r < rows; ++r) {
        CopyBytes(destination, source, static_cast<size_t>(count) * sizeof(uint16_t));
        destination += destinationStride;
        source += sourceStride;
    }
}
