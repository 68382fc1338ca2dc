/*
 * Keeps the small health bars that float under mobiles. OpenBar replaces the bar of a kind; the
 * constructor enters the new one in Bars(), takes a status bar slot and asks the server for the
 * status, and the destructor takes it out again. Hits arrive through BarStatus or SetTargetBarHits
 * and are only stored; the next Update looks the mobile up, redraws the picture if it would differ
 * and moves the bar. Update deletes the bar when its mobile is gone, and any deletion changes
 * Bars(), so a loop over that list must stop after a delete or walk a copy.
 */
#include "gumps/character/TargetGump.h"

#include "graphics/SurfacePrimitives.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/StatusBarSlots.h"
#include "gumps/character/StatusGump.h"

#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MapGump.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>

namespace {

constexpr int32_t kBarArt = 4200;
constexpr int32_t kFillArt = 4201;
constexpr int32_t kFillLength = 34;
constexpr int32_t kHealthyHue = 89;
constexpr int32_t kPoisonedHue = 63;

std::vector<TargetGump*>& Bars()
{
    static std::vector<TargetGump*> bars;
    return bars;
}

Mobile* MobileBySerial(uint32_t serial)
{
    Item* object = FindObjectBySerial(serial);
    return object != nullptr && object->IsMobile() ? static_cast<Mobile*>(object) : nullptr;
}

bool IsPoisoned(const Mobile* mobile)
{
    // Either source is enough, the status flag set by packets or the bit in the server flags.
    return mobile->m_statusFlags.contains(1) || (mobile->m_serverFlags & 0x04) != 0;
}

// The slot range of the serial; the first free slot, or the first whose mobile has no bar (its
// status is let go first); none when every mobile of the range has a bar.
void TakeSlot(uint32_t serial)
{
    auto& slots = StatusBarSlots();
    // A serial holds one slot at most, so a second bar on the same mobile takes no other.
    if (HoldsStatusBarSlot(serial))
        return;
    // Party members use the first kPartyBarSlots slots, everyone else the equally long range after
    // them, so neither group can push the other out.
    const int32_t first = IsPartyMember(serial) ? 0 : kPartyBarSlots;
    const int32_t last = first + kPartyBarSlots;
    for (int32_t i = first; i < last; ++i)
        if (slots[i] == 0) {
            slots[i] = serial;
            return;
        }
    for (int32_t i = first; i < last; ++i) {
        const uint32_t old = slots[i];
        if (FindTargetGump(old) != nullptr)
            continue;
        SendCloseStatus(old);
        // A mobile may have several status gumps; each pass deletes the one found until none is
        // left.
        while (StatusGump* status = FindStatusGump(old))
            delete status;
        // Written last, so nothing done while the old serial's gumps are deleted can affect the
        // new entry.
        slots[i] = serial;
        return;
    }
}

TargetGump* OpenBar(Mobile* mobile, int32_t kind)
{
    // The old bar goes before the new one is made. If both were for the same mobile, a later
    // destructor would release the slot and floating-bar entry just taken. The break is needed
    // because the delete erases from the list being walked.
    for (TargetGump* bar : Bars())
        if (bar->kind == kind) {
            delete bar;
            break;
        }
    // Tested after the delete, so a null mobile still closes the bar of that kind.
    if (mobile == nullptr || !IsValidObject(mobile))
        return nullptr;
    auto* bar = new TargetGump(mobile);
    AttachGump(bar, nullptr);
    bar->kind = kind;
    return bar;
}

class BarStatus final : public FloatingBarStatusListener {
public:
    void OnStatusHits(uint32_t serial, bool inWorld, int32_t hits, int32_t maxHits) override
    {
        // Only this serial's bars: a mobile gone from the world closes its own target bars.
        std::vector<TargetGump*> bars(TargetGumpList().begin(), TargetGumpList().end());
        // Walks a copy because each delete erases from Bars(). There is no early exit, as one
        // mobile can carry both a target and an attacker bar.
        for (TargetGump* bar : bars) {
            if (!IsValidObject(bar) || bar->mobileSerial != serial || bar->m_parent != nullptr)
                continue;
            if (!inWorld) {
                delete bar;
            } else {
                bar->hits = hits;
                bar->maxHits = maxHits;
            }
        }
    }
};

} // namespace

TargetGump::TargetGump(Mobile* owner) : mobileSerial(owner != nullptr ? owner->Serial() : 0), mobile(owner)
{
    m_debugName = "target gump";
    int32_t w = 0, h = 0;
    GetGumpSize(kBarArt, &w, &h);
    // At least one pixel each way, so art without a size still gives a usable block.
    m_width = m_stride = std::max(w, 1);
    m_height = std::max(h, 1);
    EnsureImageBlock(0, m_width, m_height);
    Redraw();
    Bars().push_back(this);
    AddFloatingBar(mobileSerial);
    // One static listener serves all bars and outlives them, so setting it again for each bar
    // changes nothing.
    static BarStatus status;
    SetFloatingBarStatusListener(&status);
    TakeSlot(mobileSerial);
    SendPacket(BuildStatusRequest(4, mobileSerial));
}

TargetGump::~TargetGump()
{
    // A visible status gump of the same mobile still needs the server's updates, so the status is
    // closed and the slot freed only without one.
    Gump* status = FindGumpForObject(FindObjectBySerial(mobileSerial), false, false, GetTopGumpHead(), true);
    if (status == nullptr || status->m_visible == 0) {
        SendCloseStatus(mobileSerial);
        FreeStatusBarSlots(mobileSerial);
    }
    auto& bars = Bars();
    if (auto it = std::find(bars.begin(), bars.end(), this); it != bars.end())
        bars.erase(it);
    RemoveFloatingBar(mobileSerial);
}

void TargetGump::Redraw()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    const int32_t height = GumpBlockHeight(block);
    uint16_t* pixels = GumpBlockPixels(block);
    const bool known = mobile != nullptr && IsValidObject(mobile) && mobile->IsMobile();
    // Holds everything the picture depends on, the pixel format and the block included, so a new
    // block is drawn even when hues and fill are unchanged.
    const DrawnBar now{known,
                       known ? GetNotorietyHue(mobile) : 0,
                       known ? (IsPoisoned(mobile) ? kPoisonedHue : kHealthyHue) : 0,
                       known ? BarFillRight(kFillLength, hits, maxHits) - 1 : 0,
                       IsUse565(),
                       block};
    // The bar is redrawn at every update of the window; the picture already shows what the same
    // hues and fill would draw. The hue is left as the drawing leaves it.
    if (now == m_drawn) {
        CurrentHue = known ? now.fillHue : now.barHue;
        return;
    }
    m_drawn = now;
    // Cleared first, or a longer fill from before would show beyond a shorter one.
    FillPixels(pixels, static_cast<size_t>(m_stride) * height, uint16_t{0});
    CurrentHue = now.barHue;
    DrawGump(SpanHueOpaque, kBarArt, 0, 0, pixels, m_stride, height);
    if (!known)
        return;
    CurrentHue = now.fillHue;
    // The fill art is cut at fillRight, not scaled; at 0 or below it is not drawn at all.
    const ScreenRect fill{0, 0, now.fillRight, height};
    if (fill.right > 0)
        DrawGumpClipped(SpanHueOpaque, kFillArt, fill, 0, 0, pixels, m_stride, height);
}

void TargetGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    const uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    const ScreenRect own{sx, sy, sx + GumpBlockWidth(block), sy + GumpBlockHeight(block)};
    if (!RectsOverlap(own, clip))
        return;
    BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, clip,
                   GumpBlit::ThreeQuarterBlend);
}

void TargetGump::Update()
{
    // Looked up by serial each time, so a pointer to a removed mobile is not used.
    mobile = MobileBySerial(mobileSerial);
    if (mobile == nullptr) {
        // No member may be touched after this, hence the immediate return.
        delete this;
        return;
    }
    Redraw();
    int32_t px = 0, py = 0;
    mobile->GetScreenPoint(px, py);
    // Half the width centres the bar on the mobile: 40 pixels wide, it starts 20 to the left.
    const int32_t x = GameAreaCorner.x + px - ViewScroll.x - (m_width >> 1);
    const int32_t y = GameAreaCorner.y + py - ViewScroll.y + 10;
    PlaceAt(x, y);
}

void TargetGump::PlaceAt(int32_t x, int32_t y)
{
    // Only the corner is limited, so the bar may reach past the right and lower edges. Without a
    // map gump no limit applies.
    if (GetMapGump() != nullptr) {
        x = std::clamp(x, GameAreaCorner.x, GameAreaCorner.x + GetGameAreaWidth());
        y = std::clamp(y, GameAreaCorner.y, GameAreaCorner.y + GetGameAreaHeight());
    }
    MoveGumpTo(this, x, y, 1, nullptr, 1);
}

const std::vector<TargetGump*>& TargetGumpList() { return Bars(); }

TargetGump* FindTargetGump(uint32_t serial)
{
    for (TargetGump* bar : Bars())
        if (bar->mobileSerial == serial)
            return bar;
    return nullptr;
}

void OpenTargetGump(Mobile* mobile)
{
    if (OpenBar(mobile, 1) == nullptr)
        return;
    // Starts from the current record so that its other fields are kept.
    LastTargetRecord last = GetLastTarget();
    last.kind = 1;
    last.serial = mobile->Serial();
    SetLastTarget(last);
}

void OpenAttackerGump(Mobile* mobile) { OpenBar(mobile, 2); }

void CloseTargetGumpByKind(int32_t kind)
{
    for (TargetGump* bar : Bars())
        if (bar->kind == kind) {
            delete bar;
            // Returning at once is required, as the delete has changed the list under the loop.
            return;
        }
}

void SetTargetBarHits(uint32_t serial, int32_t hits, int32_t maxHits)
{
    // Nothing is deleted here, so plain m_next is enough.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* bar = GumpCast<TargetGump>(g); bar != nullptr && bar->mobileSerial == serial) {
            bar->hits = hits;
            bar->maxHits = maxHits;
        }
}
