/*
 * Shows a mobile's status as a full window or as a small bar, and lets bars snap together into
 * groups that move and close as one. Each window draws into three pictures: 0 the full art, 1 the
 * bar, 2 the values laid over either. Refresh brings the pictures up to date from the record, the
 * owner and the party state, while Draw mostly copies them to the screen. The window is tied to
 * its mobile by serial, so it outlives the mobile's absence and finds it again in Refresh. Opening
 * a window takes one of the shared status slots, and closing it gives the slot back unless a
 * floating bar still follows the serial.
 */
#include "gumps/character/StatusGump.h"

#include "graphics/SurfacePrimitives.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "graphics/KeptArt.h"

#include "core/Memory.h"
#include "core/NameValidation.h"
#include "core/Options.h"
#include "core/WString.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/MapGump.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "ui/Targeting.h"
#include "ui/Widgets.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WarMode.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kFullArt = 10860;
constexpr int32_t kPlayerBarArt = 2051;
constexpr int32_t kOtherBarArt = 2052;
constexpr int32_t kWarBarArt = 2055;
constexpr int32_t kBarBackArt = 2053;
constexpr int32_t kBarFillArt = 2054;
constexpr int32_t kPoisonFillArt = 2056;
constexpr int32_t kYellowFillArt = 2057;
constexpr int32_t kPartyBackArt = 40;
constexpr int32_t kPartyFillArt = 41;
constexpr int32_t kTextHue = 902;
constexpr int32_t kTargetCursor = 19;
constexpr int32_t kStandardCursor = 17;

uint32_t PlayerSerial() { return IsValidObject(ThePlayer) ? ThePlayer->Serial() : 0; }

// Null for an unknown serial and also for one that belongs to an item, so the cast is made only
// for a mobile.
Mobile* MobileBySerial(uint32_t serial)
{
    Item* object = FindObjectBySerial(serial);
    return object != nullptr && object->IsMobile() ? static_cast<Mobile*>(object) : nullptr;
}

// Health-bar state 1 (poison) or 2 (yellow): the server's status flag of that type, or its flag bit.
bool HasHealthState(const Mobile* mobile, uint16_t type)
{
    const uint8_t bit = type == 1 ? 0x04 : 0x08;
    return mobile->m_statusFlags.contains(type) || (mobile->m_serverFlags & bit) != 0;
}

void GumpSize(int32_t id, int32_t& w, int32_t& h)
{
    w = h = 0;
    GetGumpSize(id, &w, &h);
}

// The button callbacks carry only the parent window, so the three functions below each bind one
// stat index: 0 strength, 1 dexterity, 2 intelligence.
void LockCallback(Gump* parent, int32_t stat)
{
    if (auto* status = GumpCast<StatusGump>(parent))
        status->CycleLock(stat);
}
void CycleStrengthLock(Gump* parent) { LockCallback(parent, 0); }
void CycleDexterityLock(Gump* parent) { LockCallback(parent, 1); }
void CycleIntelligenceLock(Gump* parent) { LockCallback(parent, 2); }
void MinimiseStatus(Gump* parent)
{
    if (auto* status = GumpCast<StatusGump>(parent))
        status->MinimizeStatus();
}

// Accepts a null block. The stride must be the one the block is drawn with, since stride times
// height pixels are filled.
void ClearBlock(uint16_t* block, int32_t stride)
{
    if (block != nullptr)
        FillPixels(GumpBlockPixels(block), static_cast<size_t>(stride) * GumpBlockHeight(block), uint16_t{0});
}

// A value centred in a column of the given width at x.
void DrawCentred(uint16_t* pixels, int32_t stride, int32_t height, int32_t x, int32_t y, int32_t column,
                 const char* text)
{
    int32_t w = 0;
    GetAsciiTextExtent(1, text, &w, nullptr, nullptr);
    // In a column of 30 at x 148, a text 12 wide starts at 148 + 9 = 157. A text wider than the
    // column starts left of x and sticks out on both sides.
    DrawAsciiText(x + (column - w) / 2, y, 1, kTextHue, text, pixels, stride, ScreenRect{0, 0, stride, height});
}

// A fraction: the value over the line over the maximum.
void DrawFraction(uint16_t* pixels, int32_t stride, int32_t height, int32_t x, int32_t y1, int32_t y2, int32_t column,
                  uint32_t value, uint32_t maximum, int32_t longX, int32_t shortX)
{
    char text[16];
    const ScreenRect clip{0, 0, stride, height};
    std::snprintf(text, sizeof text, "%u", value);
    DrawCentred(pixels, stride, height, x, y1, column, text);
    DrawAsciiText(longX, y2, 1, kTextHue, "____", pixels, stride, clip);
    DrawAsciiText(shortX, y2, 1, kTextHue, "___", pixels, stride, clip);
    std::snprintf(text, sizeof text, "%u", maximum);
    DrawCentred(pixels, stride, height, x, y2, column, text);
}

} // namespace

// --- Bars -----------------------------------------------------------------------------------

int32_t BarFillRight(int32_t length, int32_t value, int32_t maximum)
{
    // A maximum of 0 counts as full, which also keeps the division below from dividing by zero; a
    // value above the maximum does not run past the end.
    if (maximum == 0 || value > maximum)
        return length;
    // A length of 109 at 50 of 100 gives 54, rounded down. The product is 64 bits wide so that it
    // cannot overflow.
    return static_cast<int32_t>(static_cast<int64_t>(length) * value / maximum);
}

// Multiplied before it is halved, so an odd strength loses only the last half: 100 gives 390, and
// 25 gives 87 + 40 = 127.
int32_t WeightMaximum(int32_t strength) { return 7 * strength / 2 + 40; }

// The first match in list order wins, since a mobile can have two windows. A window is found only
// once it is attached, so one still being constructed is not returned.
StatusGump* FindStatusGump(uint32_t serial)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* status = GumpCast<StatusGump>(g); status != nullptr && status->mobileSerial == serial)
            return status;
    return nullptr;
}

// --- Construction -----------------------------------------------------------------------------

namespace {
// Raised in the constructor and lowered in the destructor, so AnyStatusWindowOpen needs no walk
// through the gump list.
int32_t g_statusWindows = 0;
} // namespace

bool AnyStatusWindowOpen() { return g_statusWindows > 0; }

StatusGump::StatusGump(Mobile* owner, bool asBar)
{
    ++g_statusWindows;
    SetOwner(owner);
    mobileSerial = owner != nullptr ? owner->Serial() : 0;
    m_ownerSerial = mobileSerial;
    if (owner != nullptr) {
        // A mobile notes up to two windows. A pointer to a window that is no longer valid counts
        // as free, and otherwise the new window goes into the second place, replacing what stood
        // there.
        if (owner->m_statusGump == nullptr || !IsValidObject(owner->m_statusGump))
            owner->m_statusGump = this;
        else
            owner->m_secondStatusGump = this;
    }
    // Needs mobileSerial, which is set above. It may delete other status windows to free a slot.
    TakeBarSlot();

    m_debugName = "status gump";
    m_artId = kFullArt;
    int32_t fw = 0, fh = 0, bw = 0, bh = 0;
    GumpSize(kFullArt, fw, fh);
    GumpSize(IsOwnPlayer() ? kPlayerBarArt : kOtherBarArt, bw, bh);
    fw = (fw + 7) & ~7;
    m_width = std::max(fw, 1);
    m_height = std::max(fh, 1);
    // One stride serves all three pictures, so it must cover the wider of the full window and the
    // bar. Widths are rounded up to a multiple of 8: 156 becomes 160.
    m_stride = std::max(m_width, (bw + 7) & ~7);
    m_minimisedWidth = bw;
    m_minimisedHeight = bh;

    int32_t cx = 0, cy = 0;
    GetCursorPoint(cx, cy);
    // The window opens centred on the pointer by the bar's size, even when it opens in full. It is
    // then pushed back to stay 2 pixels inside the right and lower edges; on a screen too small
    // for that it starts at 0.
    int32_t x = std::max(cx - bw / 2, 0), y = std::max(cy - bh / 2, 0);
    const int32_t w = asBar ? bw : m_width, h = asBar ? bh : m_height;
    x = std::max(std::min(x, BackBuffer.width - 2 - w), 0);
    y = std::max(std::min(y, BackBuffer.height - 2 - h), 0);
    m_x = x;
    m_y = y;
    createdAsBar = asBar ? 1 : 0;
    m_minimised = asBar ? 1 : 0;
    if (asBar) {
        m_restoredX = x;
        m_restoredY = y;
    }

    // A window opened as a bar leaves the full art undrawn until it is first restored.
    if (!asBar)
        EnsureFullArt();
    EnsureImageBlock(1, std::max(bw, 1), std::max(bh, 1));
    // The values' picture (image 2) is made by the first refresh that draws values
    // (ClearOverlay): a window whose mobile has sent no status yet shows none, and a cleared
    // picture made for every window opened was cleared again by that refresh and copied to the
    // screen, all clear, on every frame until then.
    AddPartyButtons();

    const ButtonCallback locks[3] = {CycleStrengthLock, CycleDexterityLock, CycleIntelligenceLock};
    const int32_t lockY[3] = {78, 105, 133};
    for (int32_t i = 0; i < 3; ++i) {
        lockButtons[i] = new ButtonGump(40, lockY[i], ButtonGump::kClick, 0, locks[i], 2435, 2435, 0);
        // Hidden until ShowStatLocks; before that the window does not know the lock states to
        // show.
        lockButtons[i]->m_visible = 0;
        AttachGump(lockButtons[i], this);
    }
    Refresh();
    AttachGump(new ButtonGump(385, 146, 408, 168, ButtonGump::kClick, 0, MinimiseStatus, 0), this);
}

// Own and party windows look for a slot in 0-9, the others in 10-19. A window that finds none
// still opens, only without a slot.
void StatusGump::TakeBarSlot()
{
    auto& slots = StatusBarSlots();
    const uint32_t serial = mobileSerial;
    if (IsOwnPlayer() || IsPartyMember(serial)) {
        // Moving comes first, so that a mobile that joined the party gives up its slot among the
        // others instead of holding one in each range.
        if (IsPartyMember(serial) && MoveToPartySlot())
            return;
        for (int32_t i = 0; i < kPartyBarSlots; ++i)
            if (slots[i] == 0 || slots[i] == serial) {
                slots[i] = serial;
                return;
            }
        return;
    }
    for (int32_t i = kPartyBarSlots; i < kStatusBarSlotCount; ++i)
        if (slots[i] == 0 || slots[i] == serial) {
            slots[i] = serial;
            return;
        }
    // No slot is free: the first one whose serial no floating bar follows is taken over. If
    // floating bars follow all ten, nothing is replaced and the new serial goes without.
    for (int32_t i = kPartyBarSlots; i < kStatusBarSlotCount; ++i) {
        const uint32_t old = slots[i];
        if (HasFloatingBar(old))
            continue;
        // Repeated until none is left, because the old serial may have two windows. The loop ends
        // only because a deleted window is no longer found in the list.
        while (StatusGump* status = FindStatusGump(old))
            delete status;
        SendCloseStatus(old);
        slots[i] = serial;
        ShowSystemMessage(0, 3, "You have too many non-party status bars open, reusing old status bar for new one.");
        return;
    }
}

StatusGump::~StatusGump()
{
    --g_statusWindows;
    // While a floating bar follows the same serial it still needs the status, so neither the close
    // request is sent nor the slot freed.
    if (!HasFloatingBar(mobileSerial)) {
        SendCloseStatus(mobileSerial);
        FreeStatusBarSlots(mobileSerial);
    }
    // Unlinks this bar from its neighbours and its group list while they are intact, so none of
    // them keeps a pointer to a deleted window.
    LeaveGroup();
    // Another bar may be held against this one and not yet docked; its Dock would otherwise start
    // from a deleted target.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* other = GumpCast<StatusGump>(g); other != nullptr && other->snapTarget == this)
            other->snapTarget = nullptr;
    if (m_owner != nullptr && IsValidObject(m_owner) && m_owner->IsMobile()) {
        auto* mobile = static_cast<Mobile*>(m_owner);
        if (mobile->m_statusGump == this)
            mobile->m_statusGump = nullptr;
        if (mobile->m_secondStatusGump == this)
            mobile->m_secondStatusGump = nullptr;
    }
}

// The owner is checked anew at each call, because the mobile can leave the world while the window
// stays open. Callers must handle null; mobileSerial remains known then.
Mobile* StatusGump::Owner() const
{
    if (m_owner == nullptr || !IsValidObject(m_owner) || !m_owner->IsMobile())
        return nullptr;
    return static_cast<Mobile*>(m_owner);
}

// The test against 0 matters: PlayerSerial gives 0 without a player, and a window opened without a
// mobile also has serial 0.
bool StatusGump::IsOwnPlayer() const { return mobileSerial != 0 && mobileSerial == PlayerSerial(); }
bool StatusGump::IsPartyBar() const { return IsPartyMember(mobileSerial); }

// True only when a slot was really moved. It is false for a mobile outside the party, for one that
// holds no slot in 10-19 and when 0-9 are full; in the last case the old slot is kept.
bool StatusGump::MoveToPartySlot()
{
    auto& slots = StatusBarSlots();
    if (!IsPartyMember(mobileSerial))
        return false;
    int32_t held = -1;
    for (int32_t i = kPartyBarSlots; i < kStatusBarSlotCount; ++i)
        if (slots[i] == mobileSerial)
            held = i;
    if (held < 0)
        return false;
    for (int32_t i = 0; i < kPartyBarSlots; ++i)
        if (slots[i] == 0) {
            // The new slot is written before the old one is freed: a serial in slot 13 with slot 2
            // free ends in slot 2, and 13 becomes 0.
            slots[i] = mobileSerial;
            slots[held] = 0;
            return true;
        }
    return false;
}

void StatusGump::AddPartyButtons()
{
    if (!IsPartyBar() || Owner() == nullptr)
        return;
    const int32_t arts[2] = {2360, 2361};
    const int32_t ys[2] = {20, 33};
    for (int32_t i = 0; i < 2; ++i) {
        if (partyButtons[i] != nullptr && IsValidObject(partyButtons[i]))
            continue;
        auto* button = new ButtonGump(16, ys[i], ButtonGump::kClick, 0, NotifyParentOfClick, arts[i], 2362, 1);
        // The ids 0 and 1 are what OnButton uses to choose the spell.
        button->buttonId = i;
        button->hasButtonId = 1;
        AttachGump(button, this);
        partyButtons[i] = button;
    }
    // Refresh calls this method only while both buttons are null, so the two do not call each
    // other without end.
    Refresh();
}

void StatusGump::OpenNameEntry()
{
    if (nameEntry != nullptr)
        return;
    // The field leaves 32 pixels of the bar free, so a bar 156 wide gets a field of 124; at least
    // 1 is kept for a missing art.
    const auto width = static_cast<uint16_t>(std::max(m_minimisedWidth - 32, 1));
    nameEntry = new InputControlGump(13, 12, width, uint16_t{16}, uint8_t{0}, 29, uint16_t{1}, uint16_t{14}, 1, 0, 0);
    nameEntry->alphanumericOnly = 1;
    nameEntry->SetText(record.name);
    nameEntry->Redraw();
    AttachGump(nameEntry, this);
    // Emptied only after the field has taken the text. Refresh accepts the open field in place of
    // a name, so the bars are still drawn.
    record.name[0] = 0;
}

void StatusGump::UpdateStatLockArt()
{
    for (int32_t i = 0; i < 3; ++i) {
        ButtonGump* button = lockButtons[i];
        if (button == nullptr || !IsValidObject(button))
            continue;
        // A state outside 0-2 is pulled to the nearer end, so it cannot index past lockArts.
        const int32_t state = std::clamp(lockStates[i], 0, 2);
        button->m_artId = lockArts[state];
        button->pressedArt = lockArts[state];
        // The button takes the size of its new art, and its stride follows the width.
        GetGumpSize(lockArts[state], &button->m_width, &button->m_height);
        button->m_stride = button->m_width;
    }
}

void StatusGump::ShowStatLocks()
{
    UpdateStatLockArt();
    for (ButtonGump* button : lockButtons)
        if (button != nullptr && IsValidObject(button))
            button->m_visible = 1;
}

// Steps 0, 1, 2 and back to 0. The new state is shown and sent at once, without waiting for an
// answer from the server.
void StatusGump::CycleLock(int32_t stat)
{
    if (stat < 0 || stat > 2)
        return;
    lockStates[stat] = (lockStates[stat] + 1) % 3;
    UpdateStatLockArt();
    SendPacket(BuildStatLock(static_cast<uint8_t>(stat), static_cast<uint8_t>(lockStates[stat])));
}

void StatusGump::MinimizeStatus()
{
    Minimize();
    // Refresh returns before ClearOverlay while the window has no name; without this line the
    // values of the full window could then stay over the bar.
    ClearBlock(ImageBlock(2), m_stride);
    Refresh();
}

// --- Drawing ----------------------------------------------------------------------------------

void StatusGump::Refresh(int32_t, int32_t, int32_t, int32_t)
{
    if (m_visible == 0)
        return;
    // The mobile was lost. If it is back in the world it is found by serial and tied to the window
    // again, and a status request is sent because the record may be out of date.
    if (Owner() == nullptr) {
        m_owner = nullptr;
        if (Mobile* found = MobileBySerial(mobileSerial)) {
            SetOwner(found);
            if (found->m_statusGump == nullptr || !IsValidObject(found->m_statusGump))
                found->m_statusGump = this;
            SendPacket(BuildStatusRequest(4, mobileSerial));
        }
    }
    Mobile* owner = Owner();
    // A party button has cast its spell and the target cursor has now come up, so the cursor is
    // answered here with this bar's mobile. If the mobile is gone the reply carries only zeros.
    // The flag is cleared so that a later cursor is left to the player.
    if (pendingPartyTarget != 0 && IsTargetCursorUp()) {
        if (owner != nullptr)
            SendTargetReply(owner);
        else
            SendTargetReplyWith(0, 0, 0, 0, 0, 0);
        ClearTargetCursor();
        pendingPartyTarget = 0;
    }
    EnsureFullArt();
    uint16_t* bar = ImageBlock(1);
    const bool party = IsPartyBar();
    // The art is drawn afresh each time, which also wipes the name that DrawBarText wrote into the
    // same picture. Party bars have no such art and are cleared in DrawBarText.
    if (!party && bar != nullptr) {
        const int32_t art = IsOwnPlayer() ? (GetPlayerWarFlag() ? kWarBarArt : kPlayerBarArt) : kOtherBarArt;
        SpanCallback span = SpanCopyOpaque;
        // A mobile out of the world gets its bar in the text hue, which sets it apart from one in
        // sight.
        if (owner == nullptr && !IsOwnPlayer()) {
            CurrentHue = kTextHue;
            span = SpanHueOpaque;
        } else if (owner != nullptr && !IsOwnPlayer()) {
            const int32_t notoriety = owner->GetNotoriety();
            const uint16_t hue = GetNotorietyHue(owner);
            // Notoriety 3 and 4, and a hue of 0, leave the art in its own colours.
            if (notoriety != 3 && notoriety != 4 && hue != 0) {
                CurrentHue = hue;
                span = SpanHueOpaque;
            }
        }
        DrawBarArt(span, art, bar);
    }
    // No name has arrived yet and no rename field is open, so there are no values to draw.
    if (record.name[0] == 0 && nameEntry == nullptr)
        return;
    DrawBars();
    if (party) {
        const bool has = partyButtons[0] != nullptr || partyButtons[1] != nullptr;
        // The mobile of a party bar is gone, so the buttons go too. Setting both pointers to null
        // makes the test fail in the repeated Refresh, which therefore runs only once more.
        if (owner == nullptr && has) {
            for (ButtonGump*& button : partyButtons) {
                if (button != nullptr && IsValidObject(button))
                    delete button;
                button = nullptr;
            }
            Refresh();
            return;
        }
        if (owner != nullptr && partyButtons[0] == nullptr && partyButtons[1] == nullptr) {
            // AddPartyButtons ends with a Refresh of its own, which draws the rest; this one stops
            // here.
            AddPartyButtons();
            return;
        }
    }
    if (m_minimised == 0)
        DrawFullText();
    else if (nameEntry == nullptr)
        DrawBarText();
}

void StatusGump::DrawBarArt(SpanCallback span, int32_t art, uint16_t* bar)
{
    // A bar's art decoded once for the program and put through the span row by row, as drawing
    // it does: every bar opened and every refresh decoded it again. Drawing converts what the
    // span wrote to 5-6-5 only after a hue was applied, so that display draws it as before.
    if (IsUse565()) {
        DrawGump(span, art, 0, 0, GumpBlockPixels(bar), m_stride, GumpBlockHeight(bar));
        return;
    }
    const KeptArt& kept = KeptDecodedArt(art);
    BlitBitmap(span, kept.pixels.data(), kept.width, kept.height, 0, 0, GumpBlockPixels(bar), m_stride,
               GumpBlockHeight(bar));
}

void StatusGump::EnsureFullArt()
{
    // Returns at once when the art is in place or the window is a bar, so Refresh, Draw and
    // HitTest can all call it freely.
    if (m_fullArtDrawn || m_minimised != 0)
        return;
    // Nothing else draws into the picture: the art decoded once for the program is copied in row
    // by row, as drawing it over a clear picture leaves it, instead of decoded again for every
    // status window opened. The picture is made uncleared, only what the art leaves cleared.
    uint16_t* full = ImageBlock(0);
    if (full == nullptr)
        full = EnsureImageBlock(0, m_stride, m_height, BlockPixels::DrawnOver);
    if (full == nullptr)
        return;
    const KeptArt& art = KeptDecodedArt(kFullArt);
    CopyOverNewPicture(GumpBlockPixels(full), m_stride, GumpBlockHeight(full), art.pixels.data(), art.width, art.width,
                       art.height);
    // Set only after the copy, so a picture that could not be made is tried again at the next
    // call.
    m_fullArtDrawn = true;
}

void StatusGump::DrawFullText()
{
    uint16_t* overlay = ImageBlock(2);
    if (overlay == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(overlay);
    const int32_t height = GumpBlockHeight(overlay);
    const ScreenRect clip{0, 0, m_stride, height};
    char name[31] = {};
    // The buffer starts as zeros; the text stays terminated as long as record.name is at most 30
    // bytes long.
    std::memcpy(name, record.name, sizeof record.name);
    DrawAsciiTextWrapped(40, 50, 1, kTextHue, name, 350, pixels, m_stride, clip, 0, 0, true);
    char text[32];
    const uint32_t stats[3] = {record.strength, record.dexterity, record.intelligence};
    const int32_t statY[3] = {87, 115, 143};
    for (int32_t i = 0; i < 3; ++i) {
        std::snprintf(text, sizeof text, "%u", stats[i]);
        DrawAsciiText(88, statY[i], 1, kTextHue, text, pixels, m_stride, clip);
    }
    DrawFraction(pixels, m_stride, height, 148, 70, 83, 30, record.hitPoints, record.maxHitPoints, 145, 147);
    DrawFraction(pixels, m_stride, height, 148, 98, 111, 30, record.stamina, record.maxStamina, 145, 147);
    DrawFraction(pixels, m_stride, height, 148, 126, 139, 30, record.mana, record.maxMana, 145, 147);
    std::snprintf(text, sizeof text, "%u", record.versionTwoValue);
    DrawAsciiText(220, 87, 1, kTextHue, text, pixels, m_stride, clip);
    std::snprintf(text, sizeof text, "%d", record.signedValue);
    DrawAsciiText(220, 115, 1, kTextHue, text, pixels, m_stride, clip);
    DrawFraction(pixels, m_stride, height, 217, 126, 139, 34, record.weight,
                 static_cast<uint32_t>(WeightMaximum(record.strength)), 215, 217);
    std::snprintf(text, sizeof text, "%u-%u", record.rangeLow, record.rangeHigh);
    DrawAsciiText(280, 87, 1, kTextHue, text, pixels, m_stride, clip);
    std::snprintf(text, sizeof text, "%u", record.gold);
    DrawAsciiText(280, 115, 1, kTextHue, text, pixels, m_stride, clip);
    std::snprintf(text, sizeof text, "%u/%u", record.count, record.maxCount);
    DrawAsciiText(285, 143, 1, kTextHue, text, pixels, m_stride, clip);
    const int32_t columns[5] = {record.columnValue0, record.columnValue1, record.columnValue2, record.columnValue3,
                                record.columnValue4};
    const int32_t columnY[5] = {84, 101, 116, 129, 143};
    for (int32_t i = 0; i < 5; ++i) {
        std::snprintf(text, sizeof text, "%d", columns[i]);
        // A negative value starts 7 pixels further left to make room for its minus sign, so the
        // digits stay roughly in line.
        DrawAsciiText(columns[i] >= 0 ? 355 : 348, columnY[i], 1, kTextHue, text, pixels, m_stride, clip);
    }
}

void StatusGump::DrawBarText()
{
    uint16_t* bar = ImageBlock(1);
    if (bar == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(bar);
    const int32_t pitch = m_stride, height = GumpBlockHeight(bar);
    int32_t w = 0, h = 0, a = 0;
    GetAsciiTextExtent(1, "Aq", &w, &h, &a);
    // The name is cut at 138 pixels, or at the picture's width if that is smaller.
    const ScreenRect clip{0, 0, std::min(138, GumpBlockWidth(bar)), height};
    char name[31] = {};
    std::memcpy(name, record.name, sizeof record.name);
    if (IsPartyBar()) {
        // Refresh draws no art into a party bar, so the earlier name has to be cleared here before
        // the new one is written.
        ClearBlock(bar, pitch);
        if (IsOwnPlayer()) {
            DrawAsciiText(16, a + 4, 3, 1153, "[* SELF *]", pixels, pitch, clip);
        } else if (Mobile* owner = Owner()) {
            DrawAsciiText(16, a + 4, 3, GetNotorietyHue(owner), name, pixels, pitch, clip);
        } else {
            DrawAsciiText(16, a + 4, 1, kTextHue, name, pixels, pitch, clip);
        }
    } else if (!IsOwnPlayer()) {
        DrawAsciiText(16, a + 14, 1, kTextHue, name, pixels, pitch, clip);
    }
}

void StatusGump::ClearOverlay()
{
    // As tall as the form shown: a bar's values took a picture the size of the full window,
    // cleared on every refresh, for the few rows of the bar.
    const int32_t rows = std::max(m_minimised != 0 ? m_minimisedHeight : m_height, 1);
    uint16_t* overlay = ImageBlock(2);
    // A picture of the right height is reused. After a change between bar and full window the
    // heights differ and a new one is made.
    if (overlay != nullptr && GumpBlockHeight(overlay) == rows)
        ClearBlock(overlay, m_stride);
    else
        EnsureImageBlock(2, m_stride, rows);
}

void StatusGump::DrawBars()
{
    ClearOverlay();
    // In the full window only the clearing above is wanted; DrawFullText then writes the numbers
    // into the emptied picture.
    if (m_minimised == 0)
        return;
    Mobile* owner = Owner();
    // Both states can hold at once; poison is tested first below and wins over yellow.
    const bool poison = owner != nullptr && HasHealthState(owner, 1);
    const bool yellow = owner != nullptr && HasHealthState(owner, 2);
    const StatusRecord& r = record;
    if (IsPartyBar()) {
        if (owner == nullptr) {
            // A party member out of the world gets three full bars in the text hue, as 1 of 1
            // fills the whole length.
            DrawBar(34, 20, 109, 11, 1, 1, kPartyFillArt, kTextHue);
            DrawBar(34, 33, 109, 11, 1, 1, kPartyFillArt, kTextHue);
            DrawBar(34, 46, 109, 11, 1, 1, kPartyFillArt, kTextHue);
            return;
        }
        DrawBar(34, 20, 109, 11, r.hitPoints, r.maxHitPoints, kPartyFillArt, poison ? 368 : yellow ? 53 : 0);
        DrawBar(34, 33, 109, 11, r.mana, r.maxMana, kPartyFillArt, 1153);
        DrawBar(34, 46, 109, 11, r.stamina, r.maxStamina, kPartyFillArt, 16);
        return;
    }
    const int32_t hitsArt = poison ? kPoisonFillArt : yellow ? kYellowFillArt : kBarFillArt;
    if (IsOwnPlayer()) {
        DrawBar(34, 12, 109, 11, r.hitPoints, r.maxHitPoints, hitsArt, 0);
        DrawBar(34, 25, 109, 11, r.mana, r.maxMana, kBarFillArt, 0);
        DrawBar(34, 38, 109, 11, r.stamina, r.maxStamina, kBarFillArt, 0);
    } else if (owner == nullptr) {
        // Nothing is known of a mobile out of the world: 0 of 1 gives a fill of no width, so only
        // the back of the bar shows.
        DrawBar(34, 38, 114, 11, 0, 1, kBarFillArt, 0);
    } else {
        DrawBar(34, 38, 109, 11, r.hitPoints, r.maxHitPoints, hitsArt, 0);
    }
}

void StatusGump::DrawBar(int32_t x, int32_t y, int32_t length, int32_t height, int32_t value, int32_t maximum,
                         int32_t art, int32_t hue)
{
    uint16_t* overlay = ImageBlock(2);
    if (overlay == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(overlay);
    const int32_t rows = GumpBlockHeight(overlay);
    // The edges are inclusive, hence the - 1. At x 34 and length 109, 50 of 100 gives a fill of 54
    // and a right edge of 87. An empty bar ends at 33, left of its start.
    const ScreenRect fill{x, y, x + BarFillRight(length, value, maximum) - 1, y + height - 1};
    if (!IsPartyBar()) {
        DrawGump(SpanCopyOpaque, kBarBackArt, x, y, pixels, m_stride, rows);
        // Strictly greater, so a fill of one pixel, where both edges are equal, is not drawn
        // either.
        if (fill.right > fill.left)
            DrawGumpClipped(SpanCopyOpaque, art, fill, x, y, pixels, m_stride, rows);
        return;
    }
    DrawGump(SpanCopyOpaque, kPartyBackArt, x, y, pixels, m_stride, rows);
    if (fill.right <= fill.left)
        return;
    // SpanHueOpaque takes its colour from CurrentHue, so this must be set before the draw; a hue
    // of 0 selects the plain copy instead.
    CurrentHue = hue;
    DrawGumpClipped(hue != 0 ? SpanHueOpaque : SpanCopyOpaque, art, fill, x, y, pixels, m_stride, rows);
}

void StatusGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    // Restored by the desktop or a macro without a refresh, the window still shows its art.
    EnsureFullArt();
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    auto blit = [&](int32_t index, int32_t w, int32_t h) {
        const uint16_t* block = ImageBlock(index);
        if (block == nullptr)
            return;
        // The size is held to the block's own, since a picture may be smaller than the form now
        // shown. Pixels of 0 are skipped, which lets the values lie over the art.
        w = std::min(w, GumpBlockWidth(block));
        h = std::min(h, GumpBlockHeight(block));
        BlitGumpPixels(GumpBlockPixels(block), m_stride, w, h, sx, sy, clip, GumpBlit::SkipZero);
    };
    if (m_minimised != 0)
        blit(1, m_minimisedWidth, m_minimisedHeight);
    else
        blit(0, m_width, m_height);
    blit(2, m_minimised != 0 ? m_minimisedWidth : m_width, m_minimised != 0 ? m_minimisedHeight : m_height);
    // Children are drawn from the last to the first, so the first child ends up on top.
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev) {
        const bool button = child->IsKind(GumpKind::Button);
        // A button is drawn in the one form its m_shownWhenMinimised names. Other children, such
        // as the rename field, appear only on the bar.
        if (button ? (child->m_shownWhenMinimised != 0) == (m_minimised != 0) : m_minimised != 0)
            child->Draw(clip);
    }
}

bool StatusGump::HitTest(int32_t x, int32_t y)
{
    EnsureFullArt();
    const uint16_t* block = ImageBlock(m_minimised != 0 ? 1 : 0);
    const int32_t w = m_minimised != 0 ? m_minimisedWidth : m_width;
    const int32_t h = m_minimised != 0 ? m_minimisedHeight : m_height;
    if (block == nullptr || x < 0 || y < 0 || x >= std::min(w, GumpBlockWidth(block)) ||
        y >= std::min(h, GumpBlockHeight(block)))
        return false;
    // A party bar's picture holds little but the name, so a test by pixel would miss most of it;
    // the whole rectangle counts instead, as it does for a window without its mobile.
    if (Owner() == nullptr || IsPartyBar())
        return true;
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0;
}

// --- Groups -----------------------------------------------------------------------------------

template <class F>
void StatusGump::ForEachInGroup(F f)
{
    // A bar in no group is handled as a group of one.
    if (groupHead == nullptr) {
        f(this);
        return;
    }
    // The next link is read after f returns, so f must not delete the bar or change its place in
    // the list.
    for (StatusGump* bar = groupHead; bar != nullptr; bar = bar->groupNext)
        f(bar);
}

// Tells on which side of the other bar this one would dock, or 0. The two must overlap, and the
// larger offset decides the axis, equal offsets counting as vertical. With bars of 156 by 60, the
// other at (100, 100) and this at (180, 110), the offsets are 80 and 10, so it is the right side.
// If that side is taken no other side is tried.
uint8_t StatusGump::SnapSide(StatusGump* other) const
{
    if (other == nullptr || other == this || other->m_visible == 0)
        return 0;
    const int32_t dx = m_x - other->m_x, dy = m_y - other->m_y;
    if (std::abs(dx) >= m_minimisedWidth || std::abs(dy) >= m_minimisedHeight)
        return 0;
    if (std::abs(dx) > std::abs(dy)) {
        if (dx >= 0)
            return other->rightBar == nullptr ? kSnapRight : 0;
        return other->leftBar == nullptr ? kSnapLeft : 0;
    }
    if (dy >= 0)
        return other->lowerBar == nullptr ? kSnapBelow : 0;
    return other->upperBar == nullptr ? kSnapAbove : 0;
}

// The extremes are kept on the head alone; those of the other members are not brought up to date.
// With equal positions the bar earlier in the list stays.
void StatusGump::RecomputeExtremes()
{
    StatusGump* head = groupHead;
    if (head == nullptr)
        return;
    head->leftmostBar = head->rightmostBar = head->topmostBar = head->bottommostBar = head;
    for (StatusGump* bar = head->groupNext; bar != nullptr; bar = bar->groupNext) {
        if (bar->m_x < head->leftmostBar->m_x)
            head->leftmostBar = bar;
        if (bar->m_x > head->rightmostBar->m_x)
            head->rightmostBar = bar;
        if (bar->m_y < head->topmostBar->m_y)
            head->topmostBar = bar;
        if (bar->m_y > head->bottommostBar->m_y)
            head->bottommostBar = bar;
    }
}

// Links this bar to the target that OnMouseDrag found, first as a neighbour and then as a member
// of the group. Targets are looked for only while the bar has no group, so a bar joins alone and
// brings no members with it.
void StatusGump::Dock()
{
    StatusGump* t = snapTarget;
    snapTarget = nullptr;
    if (t == nullptr || !IsValidObject(t) || t == this)
        return;
    switch (snapSide) {
    case kSnapRight:
        t->rightBar = this;
        leftBar = t;
        // The bars around the corner become neighbours too. When this bar docks right of t, and
        // the bar above t has one on its own right, that one lies directly above this bar, and the
        // two are linked both ways. The other three sides work in the same manner.
        if (t->upperBar != nullptr && (upperBar = t->upperBar->rightBar) != nullptr)
            upperBar->lowerBar = this;
        if (t->lowerBar != nullptr && (lowerBar = t->lowerBar->rightBar) != nullptr)
            lowerBar->upperBar = this;
        break;
    case kSnapLeft:
        t->leftBar = this;
        rightBar = t;
        if (t->upperBar != nullptr && (upperBar = t->upperBar->leftBar) != nullptr)
            upperBar->lowerBar = this;
        if (t->lowerBar != nullptr && (lowerBar = t->lowerBar->leftBar) != nullptr)
            lowerBar->upperBar = this;
        break;
    case kSnapBelow:
        t->lowerBar = this;
        upperBar = t;
        if (t->leftBar != nullptr && (leftBar = t->leftBar->lowerBar) != nullptr)
            leftBar->rightBar = this;
        if (t->rightBar != nullptr && (rightBar = t->rightBar->lowerBar) != nullptr)
            rightBar->leftBar = this;
        break;
    case kSnapAbove:
        t->upperBar = this;
        lowerBar = t;
        if (t->leftBar != nullptr && (leftBar = t->leftBar->upperBar) != nullptr)
            leftBar->rightBar = this;
        if (t->rightBar != nullptr && (rightBar = t->rightBar->upperBar) != nullptr)
            rightBar->leftBar = this;
        break;
    default: return;
    }
    // The target was alone: it becomes the head of a new list with this bar as the second entry.
    if (t->groupHead == nullptr) {
        t->groupHead = t;
        t->groupNext = this;
        groupHead = t;
        groupNext = nullptr;
    } else if (groupHead != t->groupHead) {
        // An existing group takes the bar at its tail, so the head, and every groupHead that names
        // it, stays valid.
        StatusGump* last = t->groupHead;
        while (last->groupNext != nullptr)
            last = last->groupNext;
        last->groupNext = this;
        groupHead = t->groupHead;
        groupNext = nullptr;
    }
    RecomputeExtremes();
}

void StatusGump::LeaveGroup()
{
    StatusGump* head = groupHead;
    if (head != nullptr) {
        StatusGump* newHead = head;
        if (head == this) {
            // The head itself leaves: the next bar takes over, and each remaining member must be
            // told of the new head.
            newHead = groupNext;
            for (StatusGump* bar = newHead; bar != nullptr; bar = bar->groupNext)
                bar->groupHead = newHead;
        } else {
            for (StatusGump* bar = head; bar != nullptr; bar = bar->groupNext)
                if (bar->groupNext == this) {
                    bar->groupNext = groupNext;
                    break;
                }
        }
        if (newHead != nullptr) {
            // A single bar left over is no group. In a group of A, B and C, A leaving makes B the
            // head; B leaving then sets C back to a bar on its own.
            if (newHead->groupNext == nullptr) {
                newHead->groupHead = nullptr;
                newHead->leftBar = newHead->rightBar = newHead->upperBar = newHead->lowerBar = nullptr;
                newHead->leftmostBar = newHead->rightmostBar = newHead->topmostBar = newHead->bottommostBar = nullptr;
            } else {
                // The extremes may still name the bar that left, so they are worked out again.
                newHead->RecomputeExtremes();
            }
        }
    }
    // A neighbour's link is cut only if it points back here. The neighbours stay in their group
    // even when the bar between them is gone, and they still move together.
    if (leftBar != nullptr && leftBar->rightBar == this)
        leftBar->rightBar = nullptr;
    if (rightBar != nullptr && rightBar->leftBar == this)
        rightBar->leftBar = nullptr;
    if (upperBar != nullptr && upperBar->lowerBar == this)
        upperBar->lowerBar = nullptr;
    if (lowerBar != nullptr && lowerBar->upperBar == this)
        lowerBar->upperBar = nullptr;
    groupHead = groupNext = nullptr;
    leftBar = rightBar = upperBar = lowerBar = nullptr;
    leftmostBar = rightmostBar = topmostBar = bottommostBar = nullptr;
}

// --- Input ------------------------------------------------------------------------------------

void StatusGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    press.held = 1;
    m_pressX = x;
    m_pressY = y;
    // While a target cursor is up, a press on the bar targets its mobile as if it had been clicked
    // in the world.
    if (IsTargetCursorUp() && GetTargetCallback() != nullptr) {
        Mobile* owner = Owner();
        const int32_t kind = GetTargetKind();
        const int32_t notoriety = owner != nullptr ? owner->GetNotoriety() : 0;
        // The question is asked only with the option on, on a facet that warns, and for target
        // kind 1 on notoriety 1 or kind 2 on notoriety 4, 5 or 6. Otherwise the reply goes out at
        // once.
        const bool warn = GetOption(BoolOpt::NotorietyQuery) && IsCriminalWarningFacet() && owner != nullptr &&
                          kind != 0 &&
                          ((kind == 1 && notoriety == 1) ||
                           (kind == 2 && (notoriety == 4 || notoriety == 5 || notoriety == 6)));
        if (warn)
            ConfirmCriminalAction(mobileSerial);
        else if (owner != nullptr)
            SendTargetReply(owner);
        // The reply may have led to this window being deleted, so no member may be touched before
        // this test.
        if (!IsValidObject(this))
            return;
    }
    ForEachInGroup([](StatusGump* bar) { bar->BringToFront(0); });
    press.Count();
}

void StatusGump::OnMouseDrag(int32_t x, int32_t y)
{
    // A bar torn off the world is handed the capture under the world's press, which it never
    // saw: it is carried from the first move until that button is released.
    if (press.held == 0 && LeftButtonHeld) {
        press.held = 1;
        press.dragging = 1;
        press.clickState = 0;
    }
    if (press.held == 0)
        return;
    // More than 4 pixels on either axis makes the press a drag and drops the pending click;
    // smaller movements still count as a click.
    if (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4) {
        press.dragging = 1;
        press.clickState = 0;
    }
    if (press.dragging == 0)
        return;
    const int32_t oldX = m_x, oldY = m_y;
    MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
    // The others follow the distance this bar really moved, not that of the pointer, so the group
    // keeps its shape.
    const int32_t dx = m_x - oldX, dy = m_y - oldY;
    if (groupHead != nullptr) {
        ForEachInGroup([&](StatusGump* bar) {
            if (bar != this)
                MoveGumpBy(bar, dx, dy, 1, nullptr, 1);
        });
        return;
    }
    // The target is sought again on every move, so dragging the bar away from a neighbour also
    // gives up the docking.
    snapTarget = nullptr;
    snapSide = 0;
    if (m_minimised == 0)
        return;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
        auto* other = GumpCast<StatusGump>(g);
        if (other == nullptr || other == this || other->m_minimised == 0)
            continue;
        const uint8_t side = SnapSide(other);
        if (side == 0)
            continue;
        snapTarget = other;
        snapSide = side;
        // The bar is laid edge to edge with the target: with the target at x 100 and 156 wide,
        // docking on the right puts it at 256. The links are made only when the button is
        // released, in Dock.
        int32_t nx = other->m_x, ny = other->m_y;
        switch (side) {
        case kSnapRight: nx = other->m_x + other->m_minimisedWidth; break;
        case kSnapLeft: nx = other->m_x - m_minimisedWidth; break;
        case kSnapBelow: ny = other->m_y + other->m_minimisedHeight; break;
        default: ny = other->m_y - m_minimisedHeight; break;
        }
        MoveGumpTo(this, nx, ny, 1, nullptr, 0);
        break;
    }
}

void StatusGump::OnLeftButtonUp(int32_t, int32_t)
{
    // Releasing with Alt held takes the bar out of its group. This comes before Dock, so it does
    // not undo a docking made by the same release.
    if ((platform::CurrentEventModifiers() & platform::kModifierAlt) != 0)
        LeaveGroup();
    if (snapTarget != nullptr)
        Dock();
    SetCaptureGump(nullptr);
    if (press.Release() == PressEnd::DoubleClick)
        OnDoubleClick();
}

void StatusGump::OnMouseTick()
{
    press.Tick();
}

void StatusGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    // The members are copied first, because each deletion runs LeaveGroup and changes the list
    // being walked. This window goes last, and nothing of it is used afterwards.
    std::vector<StatusGump*> group;
    ForEachInGroup([&](StatusGump* bar) { group.push_back(bar); });
    for (StatusGump* bar : group)
        if (bar != this && IsValidObject(bar))
            delete bar;
    delete this;
}

void StatusGump::OnDoubleClick()
{
    // The player's own bar opens into the full window, which cannot stay docked. Another mobile's
    // bar passes the double click on to the mobile, and a full window only leaves its group.
    if (m_minimised != 0 && IsOwnPlayer()) {
        Restore();
        ClearBlock(ImageBlock(2), m_stride);
        LeaveGroup();
        Refresh();
    } else if (m_minimised != 0) {
        if (GetMapGump() != nullptr && Owner() != nullptr)
            DoubleClickObject(Owner());
    } else {
        LeaveGroup();
    }
}

void StatusGump::OnMouseOver(int32_t, int32_t)
{
    SetCursorKind(IsTargetCursorUp() ? kTargetCursor : kStandardCursor);
    Mobile* owner = Owner();
    // Nothing more to do when this mobile is highlighted already, so its rectangle is not redrawn
    // on every movement of the pointer.
    if (owner == nullptr || !IsValidObject(ThePlayer) || ThePlayer->m_highlightSerial == mobileSerial)
        return;
    ThePlayer->m_highlightSerial = mobileSerial;
    ThePlayer->m_highlightGump = this;
    InvalidateObjectRect(owner);
}

void StatusGump::OnEnterKey()
{
    if (nameEntry == nullptr || !IsValidObject(nameEntry))
        return;
    // Any result but 0 rejects the name; the field then keeps its text and the focus for another
    // try.
    if (ValidateCharacterName(nameEntry->text) != 0) {
        ShowMessage("Unacceptable name.", nullptr, 0, 0, 0, 0);
        return;
    }
    SendPacket(BuildRenameRequest(mobileSerial, nameEntry->text));
    ReleaseFocus();
}

// Escape leaves the rename field as it leaves every other text field: the caret goes and the
// keys go back to the speech line. The name typed so far stays in the field, unsent.
void StatusGump::OnEscapeKey()
{
    if (nameEntry != nullptr && IsValidObject(nameEntry) && GetKeyboardFocusGump() == nameEntry)
        ReleaseFocus();
}

void StatusGump::Update()
{
    if (pendingRefresh == 0)
        return;
    // Cleared before the call, so several changes marked since the last update cost one Refresh,
    // and a mark set during it is kept for the next.
    pendingRefresh = 0;
    Refresh();
}

void StatusGump::OnButton(int32_t id)
{
    if (IsPartyBar() && partyButtons[0] != nullptr && partyButtons[1] != nullptr && (id == 0 || id == 1)) {
        // Noted before the spell is sent: the target cursor comes up later, and the next Refresh
        // then answers it with this bar's mobile. A click that does not cast takes the note back.
        pendingPartyTarget = 1;
        SendCastSpell(id == 0 ? 29 : 11, 0, 0);
        return;
    }
    pendingPartyTarget = 0;
}

WString* StatusGump::GetTooltipText(WString& out, int32_t x, int32_t y)
{
    if (m_minimised != 0)
        return Gump::GetTooltipText(out, x, y);
    struct Column {
        int32_t left, right;
        int32_t first;
        std::array<int32_t, 6> rows; // edges, the last unused ones 0
    };
    static constexpr Column kColumns[] = {
        {55, 122, 1061146, {68, 96, 124, 152, 0, 0}},  {122, 186, 1061149, {68, 96, 124, 152, 0, 0}},
        {186, 257, 1061152, {68, 96, 124, 152, 0, 0}}, {257, 331, 1061155, {68, 96, 124, 152, 0, 0}},
        {331, 383, 1061158, {68, 90, 105, 119, 133, 152}},
    };
    for (const Column& column : kColumns) {
        if (x <= column.left || x >= column.right)
            continue;
        // A 0 ends the edges, so the first four columns have three rows and the last has five. At
        // (60, 100) the first column matches, and 100 lies between 96 and 124, row 1, which gives
        // message 1061147. A point exactly on an edge matches nothing and gets the base class's
        // answer.
        for (size_t i = 0; i + 1 < column.rows.size() && column.rows[i + 1] != 0; ++i)
            if (y > column.rows[i] && y < column.rows[i + 1]) {
                if (const WString* text = GetGumpText(column.first + static_cast<int32_t>(i))) {
                    out = *text;
                    return &out;
                }
            }
    }
    return Gump::GetTooltipText(out, x, y);
}

// --- Openers ----------------------------------------------------------------------------------

StatusGump* CreateStatusGump(Mobile* mobile, bool asBar)
{
    // Attached only after construction, so the searches the constructor makes through the open
    // gumps do not meet the new window.
    auto* status = new StatusGump(mobile, asBar);
    AttachGump(status, nullptr);
    return status;
}

Gump* OpenStatusWindow(const GumpOpenRequest& request)
{
    if (request.owner == nullptr || !IsValidObject(request.owner) || !request.owner->IsMobile())
        return nullptr;
    auto* mobile = static_cast<Mobile*>(request.owner);
    // The player gets the full window, every other mobile a bar.
    StatusGump* status = CreateStatusGump(mobile, mobile != ThePlayer);
    status->MoveToPartySlot();
    return status;
}

Gump* OpenStatusGump(WorldObject* mobile, int32_t x, int32_t y, bool minimised)
{
    if (mobile == nullptr || !IsValidObject(mobile) || !mobile->IsMobile())
        return nullptr;
    StatusGump* status = CreateStatusGump(static_cast<Mobile*>(mobile), minimised);
    // Replaces the position that the constructor took from the pointer. For a bar the minimised
    // position is set as well, so both agree.
    MoveGumpTo(status, x, y, 1, nullptr, 0);
    if (minimised) {
        status->m_minimisedX = x;
        status->m_minimisedY = y;
    }
    return status;
}

void RefreshMobileStatusGumps(Mobile* mobile, int32_t type)
{
    // Types 1 and 2 are the health states that HasHealthState knows; other types change nothing in
    // these windows.
    if (mobile == nullptr || (type != 1 && type != 2))
        return;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* status = GumpCast<StatusGump>(g); status != nullptr && status->m_owner == mobile)
            status->Refresh();
}

void RefreshStatusVitals(Mobile* mobile, int32_t kinds)
{
    if (mobile == nullptr)
        return;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
        auto* status = GumpCast<StatusGump>(g);
        if (status == nullptr || status->mobileSerial != mobile->Serial())
            continue;
        StatusRecord& r = status->record;
        // The kinds are bits and can be combined: 5 copies hit points and stamina and leaves mana
        // as it is. The values are cut to 16 bits.
        if (kinds & 1) {
            r.hitPoints = static_cast<uint16_t>(mobile->m_hits);
            r.maxHitPoints = static_cast<uint16_t>(mobile->m_maxHits);
        }
        if (kinds & 2) {
            r.mana = static_cast<uint16_t>(mobile->m_mana);
            r.maxMana = static_cast<uint16_t>(mobile->m_maxMana);
        }
        if (kinds & 4) {
            r.stamina = static_cast<uint16_t>(mobile->m_stamina);
            r.maxStamina = static_cast<uint16_t>(mobile->m_maxStamina);
        }
        status->Refresh();
        return;
    }
}

void RefreshPlayerStatus()
{
    if (!IsValidObject(ThePlayer))
        return;
    // Compared by serial rather than by owner, so a window that lost its mobile is refreshed too
    // and can find it again.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* status = GumpCast<StatusGump>(g); status != nullptr && status->mobileSerial == ThePlayer->Serial())
            status->Refresh();
}
