#include "gumps/interaction/OverheadText.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/RangeChecks.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/Hues.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/Targeting.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/View.h"
#include "world/WorldObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

void BarkText::assign(std::string_view text)
{
    if (text.size() > m_room) {
        auto* grown = new char[text.size() + 1];
        if (m_data != m_inline)
            delete[] m_data;
        m_data = grown;
        m_room = text.size();
    }
    // The text may be a view of these characters themselves.
    if (!text.empty())
        std::memmove(m_data, text.data(), text.size());
    m_data[text.size()] = '\0';
    m_size = text.size();
}

namespace {

BarkGump* g_systemNewest = nullptr;

// The system chain oldest first, beside its links, and its total height, kept as texts join and
// leave it: the chain holds dozens of texts in a busy place, each new text moves all of them, and
// by index the texts' loads need not wait for the link of the one before.
class SystemTexts {
public:
    size_t Size() const { return m_count; }
    BarkGump* At(size_t i) const { return m_slots[(m_first + i) & (m_slots.size() - 1)]; }
    BarkGump* Oldest() const { return m_count > 0 ? At(0) : nullptr; }
    BarkGump* Newest() const { return m_count > 0 ? At(m_count - 1) : nullptr; }

    void PushNewest(BarkGump* text)
    {
        if (m_count == m_slots.size())
            Grow();
        m_slots[(m_first + m_count++) & (m_slots.size() - 1)] = text;
        height += text->m_height;
    }

    // Visits the texts below the newest, from newer to older. The ring is read into locals
    // first: the visit writes to the texts, which the compiler cannot tell from the ring.
    template <class Visit>
    void VisitOlderNewestFirst(Visit&& visit) const
    {
        if (m_count < 2)
            return;
        BarkGump* const* slots = m_slots.data();
        const size_t mask = m_slots.size() - 1;
        const size_t first = m_first;
        // The texts lie apart in memory: each is fetched a few steps before it is visited.
        constexpr size_t kAhead = 8;
        for (size_t i = m_count - 1; i-- > 0;) {
            if (i >= kAhead) {
                const BarkGump* ahead = slots[(first + i - kAhead) & mask];
                __builtin_prefetch(&ahead->m_y, 1);
                __builtin_prefetch(&ahead->m_unclampedTop, 1);
            }
            visit(slots[(first + i) & mask]);
        }
    }

    // Apart from the texts' destructor, which every text runs and few of them for this chain.
    [[gnu::noinline]] void Remove(BarkGump* text)
    {
        size_t i = 0;
        while (i < m_count && At(i) != text)
            ++i;
        if (i == m_count)
            return;
        height -= text->m_height;
        if (i == 0) {
            m_first = (m_first + 1) & (m_slots.size() - 1);
        } else {
            for (; i + 1 < m_count; ++i)
                m_slots[(m_first + i) & (m_slots.size() - 1)] = At(i + 1);
        }
        --m_count;
    }

    int32_t height = 0;

private:
    // Apart from the push, which every text made runs: the ring grows only while a place fills up.
    [[gnu::noinline]] void Grow()
    {
        std::vector<BarkGump*> grown(std::max<size_t>(64, m_slots.size() * 2));
        for (size_t i = 0; i < m_count; ++i)
            grown[i] = At(i);
        m_slots = std::move(grown);
        m_first = 0;
    }

    std::vector<BarkGump*> m_slots; // a power of two in size
    size_t m_first = 0;
    size_t m_count = 0;
};

SystemTexts& SystemStack()
{
    static auto* texts = new SystemTexts;
    return *texts;
}
// Set while a trim deletes texts, so the dying texts do not re-run it.
bool g_trimming = false;
// An owner whose chain was just read, so it lives, while one of its texts is deleted: the
// destructor need not look it up again.
const WorldObject* g_liveOwner = nullptr;

// Deletes a text of an owner whose chain the caller just walked.
void DeleteOwnedText(WorldObject* owner, BarkGump* text)
{
    const WorldObject* saved = g_liveOwner;
    g_liveOwner = owner;
    delete text;
    g_liveOwner = saved;
}

// The newest text of the owner's chain (ownerless: the system chain). The world keeps it as a
// plain gump pointer; only bark gumps are ever stored there.
BarkGump* ChainHead(WorldObject* owner)
{
    if (owner == nullptr)
        return g_systemNewest;
    return static_cast<BarkGump*>(owner->m_overheadText);
}

void SetChainHead(WorldObject* owner, BarkGump* text)
{
    if (owner == nullptr)
        g_systemNewest = text;
    else
        owner->m_overheadText = text;
}

// Puts the text, measured, at the newest end of its owner's chain.
void LinkAtHead(BarkGump* text)
{
    BarkGump* head = ChainHead(text->m_owner);
    text->m_older = head;
    text->m_newer = nullptr;
    if (head != nullptr)
        head->m_newer = text;
    SetChainHead(text->m_owner, text);
    if (text->m_owner == nullptr) {
        text->m_inSystemChain = true;
        SystemStack().PushNewest(text);
    }
}

// The total height and the oldest text of the chain whose newest text is given.
void ChainExtent(BarkGump* newest, int32_t& height, BarkGump*& oldest)
{
    if (newest->m_inSystemChain && newest == SystemStack().Newest()) {
        height = SystemStack().height;
        oldest = SystemStack().Oldest();
        return;
    }
    height = 0;
    oldest = newest;
    for (BarkGump* t = newest; t != nullptr; t = t->m_older) {
        height += t->m_height;
        oldest = t;
    }
}

bool OwnerHasHolder(const WorldObject* owner)
{
    return owner != nullptr && !owner->IsMobile() && owner->IsItem() &&
           static_cast<const Item*>(owner)->m_parent != nullptr;
}

int32_t AreaRight(bool gameArea) { return (gameArea ? GetGameAreaWidth() : BackBuffer.width) - 1; }
int32_t AreaBottom(bool gameArea) { return (gameArea ? GetGameAreaHeight() : BackBuffer.height) - 1; }

BarkGump* Oldest(BarkGump* newest)
{
    BarkGump* t = newest;
    while (t != nullptr && t->m_older != nullptr)
        t = t->m_older;
    return t;
}

// game: the text shows in the game area (IsInGameArea), which a caller that knows it passes.
void Clamp(BarkGump* t, bool game)
{
    int32_t right = AreaRight(game), bottom = AreaBottom(game);
    int32_t left = t->m_unclampedLeft;
    if (left + t->m_width > right)
        left = right - t->m_width;
    t->m_x = std::max(0, left);
    int32_t top = t->m_unclampedTop;
    if (top + t->m_height > bottom)
        top = bottom - t->m_height;
    t->m_y = std::max(0, top);
}

void Clamp(BarkGump* t) { Clamp(t, t->IsInGameArea()); }

// Keeps the chain from newest to oldest (sum its total height) inside its area; lift is the
// height of a text just put at its newest end, which every older text rises by.
void SettleChain(BarkGump* newest, int32_t sum, BarkGump* oldest, int32_t lift, bool game);

uint16_t RampColour(int32_t hue)
{
    // Hue 0 and numbers outside the table take plain white; record -1 is never read.
    if (hue <= 0 || !IsValidHueNumber(hue - 1))
        return 0x7FFF;
    uint16_t colour = HueColor(hue - 1, 30);
    return colour != 0 ? colour : 1;
}

} // namespace

BarkGump* NewestBark(const WorldObject* owner)
{
    return ChainHead(const_cast<WorldObject*>(owner));
}

void LinkNewestBark(BarkGump* text) { LinkAtHead(text); }

void KeepBarkInArea(BarkGump* text) { Clamp(text); }

bool BarkGump::HasItemHolder() const { return OwnerHasHolder(m_owner); }
bool BarkGump::IsInGameArea() { return !HasItemHolder(); }

bool BarkGump::IsHighlightable() const
{
    return m_owner != nullptr && IsValidObject(m_owner) && (m_owner->IsMobile() || m_owner->IsCorpse());
}

void BarkGump::Measure(int32_t maxWidth, int32_t& width, int32_t& height)
{
    int32_t baseline = 0;
    const char* text = m_text.empty() ? " " : m_text.c_str();
    // Most texts are one line narrower than the width: wrapping (which reads at most 255
    // characters) would give that line alone, so it is measured as it stands.
    constexpr size_t kWrapLimit = 255;
    if (m_text.size() <= kWrapLimit) {
        GetAsciiTextExtent(m_font, m_text.empty() ? std::string_view(" ") : std::string_view(m_text), &width, &height,
                           &baseline);
        if (width <= maxWidth)
            return;
    }
    GetAsciiWrappedExtent(m_font, text, maxWidth, &width, &height, &baseline, 0);
}

void BarkGump::Render(int32_t hue)
{
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    if (pixels == nullptr)
        return;
    // The wrapped draw takes the top of its first line and finds the baseline itself.
    ScreenRect clip{0, 0, m_width, m_height};
    DrawAsciiTextWrapped(0, 0, m_font, hue, m_text.c_str(), m_width, pixels, m_stride, clip, 0, 0, false);
}

void UnicodeBarkGump::Measure(int32_t maxWidth, int32_t& width, int32_t& height)
{
    int32_t saved = SetUnicodeFont(GetOption(FontOpt::BarkFontNumber));
    int32_t baseline = 0;
    MeasureUnicodeText(m_wide.c_str(), maxWidth, &width, &height, &baseline);
    SetUnicodeFont(saved);
    width += 2;
    height += 2;
}

void UnicodeBarkGump::Render(int32_t hue)
{
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    if (pixels == nullptr)
        return;
    int32_t saved = SetUnicodeFont(GetOption(FontOpt::BarkFontNumber));
    ScreenRect clip{0, 0, m_width, m_height};
    DrawUnicodeTextWrapped(pixels, m_width - 2, m_stride, m_wide.c_str(), 1, 1, RampColour(hue), clip, false);
    SetUnicodeFont(saved);
    OutlinePixels(pixels, m_width, m_height, 1);
}

void BarkGump::RedrawText(int32_t hue)
{
    ClearComposePending();
    Render(hue);
}

uint16_t* BarkGump::GetPixels()
{
    ComposeIfPending();
    return Gump::GetPixels();
}

bool BarkGump::HitTest(int32_t x, int32_t y)
{
    ComposeIfPending();
    return Gump::HitTest(x, y);
}

namespace {
// A UTF-16 text's journal line with its speaker or prefix, put together in a kept buffer. Apart
// from MakeBark, whose 8-bit texts (every line a crowd says) then run through fewer cache lines.
[[gnu::noinline]] void JournalWideLine(std::u16string_view text, std::string_view prefix, int32_t hue)
{
    static std::u16string line;
    line.clear();
    if (JournalMode == 2) {
        line.append(JournalName.begin(), JournalName.end());
        line += u": ";
    }
    line.append(prefix.begin(), prefix.end());
    line += text;
    AddJournalLineW(line, hue);
}
} // namespace

BarkGump* MakeBark(BarkGump* t, WorldObject* owner, Gump* attached, bool unicode)
{
    // The journal line comes first: it is written even when the text is not shown. The line is
    // put together in kept buffers, so a text without a prefix copies nothing.
    if (JournalMode == 2 || JournalMode == 3) {
        const std::string_view prefix = JournalMode == 3 ? std::string_view("You see: ") : std::string_view();
        if (unicode) {
            JournalWideLine(t->m_wide, prefix, t->m_hue);
        } else {
            static std::string line;
            line.clear();
            if (JournalMode == 2)
                line.append(JournalName).append(": ");
            line.append(prefix);
            line += t->m_text;
            AddJournalLine(line, t->m_hue);
        }
    } else if (unicode) {
        AddJournalLineW(t->m_wide, t->m_hue);
    } else {
        AddJournalLine(t->m_text, t->m_hue);
    }
    ResetJournalPrefix();
    t->m_debugName = unicode ? "unicode bark gump" : "bark gump";
    t->m_owner = owner;
    t->m_attached = attached;

    int32_t anchorX = 0, anchorY = 0, maxWidth = 320;
    // Asked once here for the placing below (IsInGameArea).
    const bool inGameArea = !OwnerHasHolder(owner);
    if (owner != nullptr) {
        maxWidth = 200;
        if (!inGameArea) {
            Gump* holder = FindGumpHoldingObject(owner);
            if (holder == nullptr) {
                delete t;
                return nullptr;
            }
            GetGumpScreenPosition(holder, anchorX, anchorY);
            anchorX += holder->m_pressX;
            anchorY += holder->m_pressY;
        } else {
            const WorldRect& r = owner->m_screenRect;
            anchorX = (r.left + r.right) / 2 - ViewOffset.x;
            anchorY = r.top - ViewOffset.y + 4;
            if (owner->IsMobile())
                anchorY += static_cast<const Mobile*>(owner)->m_frameOffset;
        }
    } else {
        anchorY = std::min(GetGameAreaHeight(), BackBuffer.height) - (unicode ? 48 : 45);
    }
    int32_t width = 0, height = 0;
    t->Measure(maxWidth, width, height);
    t->m_width = std::max(1, width);
    t->m_height = std::max(1, height);
    t->m_stride = t->m_width;
    t->m_anchorX = anchorX;
    t->m_anchorY = anchorY;
    t->m_unclampedLeft = owner != nullptr ? anchorX - t->m_width / 2 : 0;
    t->m_unclampedTop = anchorY - t->m_height;
    Clamp(t, inGameArea);
    t->ComposeLater();
    LinkAtHead(t);
    int32_t sum = 0;
    BarkGump* oldest = nullptr;
    ChainExtent(t, sum, oldest);
    SettleChain(t, sum, oldest, t->m_height, inGameArea);

    // A text of one line lives at least one line's time.
    int32_t lines = std::max(1, t->m_height / 15);
    int64_t lifetime = static_cast<int64_t>(std::max(0, GetOption(IntOpt::BarkTimeModifier))) * 4000 / 100;
    if (GetOption(BoolOpt::ScaleBarkTimes))
        lifetime *= lines;
    t->m_lifetime = static_cast<uint32_t>(std::min<int64_t>(lifetime, UINT32_MAX));
    t->m_startTime = platform::GetTickCount();
    AttachGump(t, nullptr);
    return t;
}

namespace {
// A text already cut at its first NUL.
BarkGump* CreateBarkOfText(WorldObject* owner, std::string_view text, int32_t hue, int32_t font, Gump* attached,
                           bool pinned)
{
    auto* t = new BarkGump;
    t->m_text.assign(text);
    t->m_hue = static_cast<uint16_t>(hue);
    t->m_font = static_cast<uint16_t>(font);
    t->m_pinned = pinned;
    return MakeBark(t, owner, attached, false);
}
} // namespace

BarkGump* CreateBark(WorldObject* owner, std::string_view text, int32_t hue, int32_t font, Gump* attached,
                     bool pinned)
{
    return CreateBarkOfText(owner, text.substr(0, text.find('\0')), hue, font, attached, pinned);
}

BarkGump* CreateUnicodeBark(WorldObject* owner, std::u16string_view text, int32_t hue, int32_t font,
                            const char* language, Gump* attached)
{
    auto* t = new UnicodeBarkGump;
    t->m_wide.assign(text.substr(0, text.find(u'\0')));
    t->m_hue = static_cast<uint16_t>(hue);
    t->m_font = static_cast<uint16_t>(font);
    t->m_language = language != nullptr && language[0] != '\0' ? std::string(language).substr(0, 3) : "enu";
    return MakeBark(t, owner, attached, true);
}

BarkGump::~BarkGump()
{
    WorldObject* chainOwner =
        m_owner != nullptr && (m_owner == g_liveOwner || IsValidObject(m_owner)) ? m_owner : nullptr;
    BarkGump* head = ChainHead(chainOwner);
    // With the owner gone only the neighbours are joined.
    if (head == this) {
        head = m_older;
        SetChainHead(chainOwner, head);
    }
    if (m_inSystemChain)
        SystemStack().Remove(this);
    if (m_older != nullptr)
        m_older->m_newer = m_newer;
    if (m_newer != nullptr)
        m_newer->m_older = m_older;
    // An owner on its way out deletes every text of its chain one after the other: the ones left
    // are not moved up and trimmed on the way.
    const bool ownerLeaving = chainOwner != nullptr && chainOwner->IsReleasing();
    if (!g_trimming && BulkDeletionFlag == 0 && head != nullptr && head != this && m_owner != nullptr && !ownerLeaving) {
        // The texts left are the owner's: the one check of it above holds for them all.
        for (BarkGump* t = head; t != nullptr; t = t->m_older) {
            if (chainOwner != nullptr && t->m_owner == chainOwner)
                t->RepositionOverLiveOwner();
            else
                t->Reposition();
        }
        TrimBarkStack(head);
    }
    // No object keeps a text as its item gump, container gump or name bar, so the base has
    // nothing of the owner's to clear: it is spared a second look-up of the owner.
    m_owner = nullptr;
}

void TrimBarkStack(BarkGump* newest)
{
    if (newest == nullptr)
        return;
    int32_t sum = 0;
    BarkGump* oldest = nullptr;
    ChainExtent(newest, sum, oldest);
    SettleChain(newest, sum, oldest, 0, newest->IsInGameArea());
}

namespace {

void SettleChain(BarkGump* newest, int32_t sum, BarkGump* oldest, int32_t lift, bool game)
{
    const int32_t b = AreaBottom(game);
    bool saved = g_trimming;
    g_trimming = true;
    // Deleting the oldest makes the one after it the oldest: one walk, not one per deletion.
    while (sum > b && oldest != newest) {
        BarkGump* next = oldest->m_newer;
        sum -= oldest->m_height;
        delete oldest;
        oldest = next;
    }
    g_trimming = saved;
    // A chain whose top would leave the area stands from the area's top down; one whose newest
    // foot would leave it stands on the area's last row; else a rising text keeps in the area.
    const bool fromTop = oldest->m_unclampedTop - (oldest != newest ? lift : 0) < 0;
    const bool fromBottom = !fromTop && newest->m_unclampedTop + newest->m_height > b + 1;
    if (!fromTop && !fromBottom && lift == 0)
        return;
    // One walk from the newest: above is the height of the texts older than the current one.
    int32_t above = sum;
    auto place = [&](BarkGump* t) {
        if (t != newest)
            t->m_unclampedTop -= lift;
        above -= t->m_height;
        if (fromTop) {
            t->m_y = above;
        } else if (fromBottom) {
            t->m_y = t == newest ? b - t->m_height + 1 : t->m_newer->m_y - t->m_height;
        } else if (t != newest) {
            t->m_y = std::max(0, t->m_unclampedTop);
            if (t->m_y + t->m_height > b + 1)
                t->m_y = b - t->m_height + 1;
        }
    };
    const SystemTexts& system = SystemStack();
    if (newest->m_inSystemChain && newest == system.Newest() && oldest == system.Oldest()) {
        // The whole system stack: its ring is walked in place of the links.
        place(newest);
        system.VisitOlderNewestFirst(place);
        return;
    }
    for (BarkGump* t = newest; t != nullptr; t = t->m_older) {
        place(t);
        if (t == oldest)
            break;
    }
}

} // namespace

void TrimOverheadTexts(WorldObject* owner)
{
    for (;;) {
        int32_t count = 0;
        for (BarkGump* t = ChainHead(owner); t != nullptr; t = t->m_older)
            ++count;
        if (count < 3)
            return;
        BarkGump* victim = nullptr;
        for (BarkGump* t = Oldest(ChainHead(owner)); t != nullptr && victim == nullptr; t = t->m_newer) {
            if (!t->IsPinned())
                victim = t;
        }
        if (victim == nullptr)
            return;
        delete victim;
    }
}

void ClearOverheadTexts(WorldObject* owner)
{
    BarkGump* t = ChainHead(owner);
    while (t != nullptr) {
        BarkGump* older = t->m_older;
        if (!t->IsPinned())
            delete t;
        t = older;
    }
}

void MakeRoomForOverheadText(WorldObject* owner)
{
    for (;;) {
        int32_t count = 0;
        BarkGump* oldest = nullptr;
        for (BarkGump* t = ChainHead(owner); t != nullptr; t = t->m_older) {
            ++count;
            if (!t->IsPinned())
                oldest = t;
        }
        if (count < 2 || oldest == nullptr)
            return;
        DeleteOwnedText(owner, oldest);
    }
}

BarkGump* AddBarkOver(WorldObject* owner, std::string_view text, int32_t hue, int32_t font, Gump* attached, bool pinned)
{
    MakeRoomForOverheadText(owner);
    return CreateBark(owner, text, hue, font, attached, pinned);
}

void KeepOverheadTexts(WorldObject* object)
{
    if (object == nullptr || !object->IsServerObject())
        return;
    const uint32_t serial = static_cast<Item*>(object)->Serial();
    // The chain runs newest first; the records go oldest first so that restoring them in order
    // leaves the newest text newest again. The chain is gathered in a kept buffer: every deleted
    // object with texts comes here.
    static std::vector<Gump*> chain;
    chain.clear();
    for (Gump* text = object->m_overheadText; text; text = OlderOverheadText(text))
        chain.push_back(text);
    // The records are filled where they are kept, not built and moved in.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        ReadOverheadText(*it, &AddPendingOverheadText(serial));
}

void RestoreOverheadTexts(WorldObject* object)
{
    if (object == nullptr || !object->IsServerObject())
        return;
    // The journal has these lines from when they were first said.
    JournalSuppressed = 1;
    for (const OverheadTextRecord& record : TakePendingOverheadTexts(static_cast<Item*>(object)->Serial()))
        ShowKeptOverheadText(object, record);
    JournalSuppressed = 0;
}

void DeleteOwnerlessBarks()
{
    // The saved "next" follows deletions that take other gumps with them.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g);) {
        SavedNextDeletingGump = g->m_next;
        if (g->IsKind(GumpKind::Bark) && g->m_owner == nullptr)
            delete g;
        g = SavedNextDeletingGump;
    }
    SavedNextDeletingGump = nullptr;
}

void RepositionAllOverheadTexts()
{
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        if (IsValidObject(g))
            if (auto* bark = GumpCast<BarkGump>(g))
                bark->Reposition();
}

void BarkGump::Reposition()
{
    if (m_owner != nullptr && IsValidObject(m_owner))
        RepositionOverLiveOwner();
}

void BarkGump::RepositionOverLiveOwner()
{
    if (m_owner->IsPlayer() || HasItemHolder())
        return;
    const WorldRect& r = m_owner->m_screenRect;
    int32_t x = (r.left + r.right) / 2 - ViewOffset.x;
    int32_t y = r.top - ViewOffset.y + 4;
    m_unclampedLeft += x - m_anchorX;
    m_unclampedTop += y - m_anchorY;
    m_anchorX = x;
    m_anchorY = y;
    Clamp(this);
}

Gump* BarkGump::AnchorGump()
{
    if (m_attached != nullptr && !IsValidObject(m_attached))
        m_attached = nullptr;
    return m_attached;
}

void BarkGump::MoveWithAnchor(int32_t dx, int32_t dy)
{
    m_anchorX += dx;
    m_anchorY += dy;
    m_unclampedLeft += dx;
    m_unclampedTop += dy;
    m_x += dx;
    m_y += dy;
}

void RepositionOverheadTexts(WorldObject* owner)
{
    BarkGump* head = ChainHead(owner);
    for (BarkGump* t = head; t != nullptr; t = t->m_older)
        t->Reposition();
    TrimBarkStack(head);
}

namespace {
// Texts are top-level gumps, so their screen place is their own plus the game area's corner when
// they show in it; this runs for every pair of texts each frame, so it skips the general walk up
// the parent chain.
ScreenRect TextBounds(const Gump* g)
{
    if (g->m_parent != nullptr)
        return g->ScreenBounds();
    int32_t x = g->m_x, y = g->m_y;
    if (const_cast<Gump*>(g)->IsInGameArea()) {
        x += GameAreaCorner.x;
        y += GameAreaCorner.y;
    }
    return {x, y, x + g->m_width, y + g->m_height};
}
} // namespace

bool IsBarkOverlapped(const Gump* text)
{
    ScreenRect mine = TextBounds(text);
    // The top-level list runs front to back: the gumps before this one are drawn after it.
    for (Gump* g = GetTopGumpHead(); g != nullptr && g != text; g = g->m_next) {
        if (g->IsKind(GumpKind::Bark) && RectsOverlap(mine, TextBounds(g)))
            return true;
    }
    return false;
}

namespace {
// The outline's loop, which touches only the width x height pixels its caller checked once.
VELMORA_RANGE_CHECKED_KERNEL void OutlinePixelsRows(uint16_t* pixels, int32_t width, int32_t height, uint16_t key)
{
    for (int32_t y = 1; y < height - 1; ++y) {
        for (int32_t x = 1; x < width - 1; ++x) {
            // Four empty pixels at once: most of a text's buffer is empty.
            if (uint64_t four = 0; x + 4 <= width - 1) {
                std::memcpy(&four, pixels + static_cast<ptrdiff_t>(y) * width + x, sizeof four);
                if (four == 0) {
                    x += 3;
                    continue;
                }
            }
            uint16_t p = pixels[y * width + x];
            if (p == 0 || p == key)
                continue;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    uint16_t& n = pixels[(y + dy) * width + x + dx];
                    if (n == 0)
                        n = key;
                }
            }
        }
    }
}
} // namespace

void OutlinePixels(uint16_t* pixels, int32_t width, int32_t height, uint16_t key)
{
    if (pixels == nullptr || width < 3 || height < 3)
        return;
    CheckPixels(pixels, static_cast<ptrdiff_t>(width) * height, true);
    OutlinePixelsRows(pixels, width, height, key);
}

void BarkGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    // A text follows its attached gump only while that gump lives.
    if (m_attached != nullptr && !IsValidObject(m_attached))
        m_attached = nullptr;
    ComposeIfPending();
    const uint16_t* block = ImageBlock(0);
    int32_t x = 0, y = 0;
    GumpToScreen(this, x, y);
    BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), x, y, clip,
                   IsBarkOverlapped(this) ? GumpBlit::HalfBlend : GumpBlit::SkipZero);
}

// The texts are the timed gumps the tree expires each tick (BarkGump::HasExpired).
void ExpireOverheadTexts() { ExpireTimedGumps(); }

void BarkGump::OnMouseOver(int32_t, int32_t)
{
    if (GetTopGumpHead() != this)
        BringToFront(1);
    if (IsHighlightable())
        RedrawText(53);
}

void BarkGump::OnMouseLeave()
{
    m_clickState = 0;
    if (IsHighlightable())
        RedrawText(m_hue);
}

void BarkGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    m_buttonDown = 1;
    if (m_clickState == 1) {
        m_clickState = 2;
    } else {
        m_clickState = 1;
        m_firstPress = platform::GetTickCount();
    }
}

void BarkGump::OnMouseTick()
{
    if (m_clickState != 1 || platform::GetTickCount() - m_firstPress <= platform::GetDoubleClickTime())
        return;
    m_clickState = 0;
    if (m_buttonDown != 0)
        m_clickHold = 1;
    else if (IsHighlightable() && IsTargetCursorUp() && GetTargetCallback() != nullptr) {
        CommandTarget target;
        target.serial = static_cast<Item*>(m_owner)->Serial();
        target.isMobile = m_owner->IsMobile();
        GetTargetCallback()(&target);
    }
}

void BarkGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    m_buttonDown = 0;
    if (m_clickHold != 0) {
        m_clickHold = 0;
        m_clickState = 0;
    } else if (m_clickState == 2) {
        m_clickState = 0;
        if (IsHighlightable())
            SendPacket(BuildDoubleClick(static_cast<Item*>(m_owner)->Serial()));
    }
    ReleaseCaptureOnUp(x, y);
}

void BarkGump::OnRightButtonUp(int32_t x, int32_t y)
{
    ReleaseCaptureOnUp(x, y);
    delete this;
}

// --- The world's view of an object's texts -----------------------------------------------------

Gump* CreateBarkGump(WorldObject* owner, const char* text, int32_t hue, int32_t font, Gump* attached, int32_t keep)
{
    // A C string ends at its first NUL: the view of it needs no second search.
    return CreateBarkOfText(owner, text != nullptr ? std::string_view(text) : std::string_view(), hue, font, attached,
                            keep != 0);
}

Gump* OlderOverheadText(Gump* text) { return text != nullptr ? static_cast<BarkGump*>(text)->m_older : nullptr; }


void TrimBarkStack(Gump* newest) { TrimBarkStack(static_cast<BarkGump*>(newest)); }

bool ReadOverheadText(Gump* text, OverheadTextRecord* out)
{
    auto* t = static_cast<BarkGump*>(text);
    if (t == nullptr || out == nullptr)
        return false;
    out->kind = t->IsUnicode() ? 0 : 1;
    // A text holds either 8-bit or UTF-16 characters and the language of UTF-16 ones only: every
    // text of a mobile that leaves comes here, and an empty field is cleared, not copied.
    if (t->m_text.empty())
        out->text.clear();
    else
        out->text = std::string(t->m_text.view());
    if (t->m_wide.empty())
        out->unicodeText.clear();
    else
        out->unicodeText = t->m_wide;
    if (t->m_language.empty())
        out->language.clear();
    else
        out->language.assign(t->m_language.begin(), t->m_language.end());
    out->hue = t->m_hue;
    out->font = t->m_font;
    out->timing[0] = t->m_startTime;
    out->timing[1] = t->m_lifetime;
    return true;
}

void ShowKeptOverheadText(WorldObject* object, const OverheadTextRecord& record)
{
    BarkGump* t = nullptr;
    if (record.kind == 0) {
        std::string language;
        for (char16_t c : record.language)
            language.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        MakeRoomForOverheadText(object);
        t = CreateUnicodeBark(object, record.unicodeText, record.hue, record.font, language.c_str(), nullptr);
    } else {
        t = AddBarkOver(object, record.text, record.hue, record.font, nullptr, false);
    }
    // The text goes on with the time it had left, not a fresh lifetime.
    if (t != nullptr) {
        t->m_startTime = record.timing[0];
        t->m_lifetime = record.timing[1];
    }
}
