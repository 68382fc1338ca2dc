// The status window of a mobile and its small form, the health bar. The player's own status opens
// full (name, stats, vitals as fractions and the further values the server sends); every other
// mobile's opens as a bar. Bars of other mobiles share ten slots, party members' bars ten more;
// bars dock to each other into groups that move and close together; a party member's bar has
// two buttons that cast a spell on that member; a pet's name can be changed on its bar.
//
// The status packet (0x11) fills the record of every status gump of its serial; the vitals
// packets and the status flags refresh them. Main thread only.
#pragma once

#include "graphics/Spans.h"
#include "gumps/character/StatusBarSlots.h"

#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <array>
#include <cstdint>
#include <span>

class ButtonGump;
class InputControlGump;
class Mobile;

// The status values of a mobile as the status packet gives them.
struct StatusRecord {
    uint32_t unused[2] = {};
    char name[30] = {};
    uint8_t sex = 0;
    uint16_t strength = 0, dexterity = 0, intelligence = 0;
    uint16_t hitPoints = 0, maxHitPoints = 0;
    uint16_t stamina = 0, maxStamina = 0;
    uint16_t mana = 0, maxMana = 0;
    uint32_t gold = 0;
    uint16_t weight = 0;
    int16_t columnValue0 = 0;
    uint16_t versionTwoValue = 0;
    uint8_t count = 0, maxCount = 0;
    int16_t columnValue1 = 0, columnValue2 = 0, columnValue3 = 0, columnValue4 = 0;
    int16_t signedValue = 0;
    uint16_t rangeHigh = 0, rangeLow = 0;
    uint32_t tithingPoints = 0;
};

// Snap sides of a dragged bar against another.
enum : uint8_t { kSnapRight = 1, kSnapLeft = 2, kSnapBelow = 4, kSnapAbove = 8 };

// The bars' fill: ⌊length × value / maximum⌋ columns counted as the rectangle's right edge (the
// whole length when the maximum is 0 or the value above it).
int32_t BarFillRight(int32_t length, int32_t value, int32_t maximum);
// The weight a strength carries, shown under the weight: 7 × strength / 2 + 40.
int32_t WeightMaximum(int32_t strength);

class StatusGump : public Gump {
public:
    StatusGump(Mobile* owner, bool asBar);
    ~StatusGump() override;

    static constexpr GumpKind kKind = GumpKind::Status;
    GumpKind Kind() const override { return kKind; }
    bool ClosesForHouseDesign() const override { return true; }
    OwnerView ShowsOwnerAs() const override { return OwnerView::Status; }

    // Redraws everything from the record (the four values are ignored).
    void Refresh(int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
    bool MoveToPartySlot();
    void AddPartyButtons();
    void OpenNameEntry();
    void UpdateStatLockArt();
    // Shows the three lock buttons (the server sent the player's locks).
    void ShowStatLocks();
    void LeaveGroup();
    // The side (kSnap*) on which this bar would dock against other, or 0.
    uint8_t SnapSide(StatusGump* other) const;
    // Docks this bar against snapTarget on snapSide and joins its group.
    void Dock();
    // The lock of stat s (0 strength, 1 dexterity, 2 intelligence) advances and is sent.
    void CycleLock(int32_t stat);
    // Image 2 cleared, at the height of the form shown.
    void ClearOverlay();
    void DrawBars();
    // One bar into image 1 (see the file's notes); art and hue as the form asks.
    void DrawBar(int32_t x, int32_t y, int32_t length, int32_t height, int32_t value, int32_t maximum, int32_t art,
                 int32_t hue);
    // The status variant of minimising: the overlay is cleared too.
    void MinimizeStatus();
    // The mobile the gump shows, or null when it is gone.
    Mobile* Owner() const;
    bool IsOwnPlayer() const;
    bool IsPartyBar() const;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnEnterKey() override;
    void OnEscapeKey() override;
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;
    void OnButton(int32_t id) override;
    // A refresh asked for while the owner was going runs at the next tick.
    void Update() override;

    uint32_t mobileSerial = 0;
    StatusRecord record;
    StatusRecord spareRecord;
    int32_t createdAsBar = 0;
    ButtonGump* partyButtons[2] = {};
    WindowPress press;
    StatusGump* groupHead = nullptr;
    StatusGump* groupNext = nullptr;
    StatusGump* snapTarget = nullptr;
    StatusGump* leftBar = nullptr;
    StatusGump* rightBar = nullptr;
    StatusGump* upperBar = nullptr;
    StatusGump* lowerBar = nullptr;
    StatusGump* leftmostBar = nullptr;
    StatusGump* rightmostBar = nullptr;
    StatusGump* topmostBar = nullptr;
    StatusGump* bottommostBar = nullptr;
    InputControlGump* nameEntry = nullptr;
    uint8_t snapSide = 0;
    uint8_t pendingPartyTarget = 0;
    int32_t pendingRefresh = 0;
    ButtonGump* lockButtons[3] = {};
    int32_t lockStates[3] = {};
    int32_t lockArts[3] = {2435, 2437, 2092};

private:
    void TakeBarSlot();
    void OnDoubleClick();
    void RecomputeExtremes();
    void DrawFullText();
    void DrawBarText();
    // The bars of the group (this one alone when it has none).
    template <class F>
    void ForEachInGroup(F f);

    // The full window's picture holds its art alone (the values go on the overlay): made and drawn
    // once, the first time the window shows restored. Most status windows are other characters'
    // health bars, which never show it.
    void EnsureFullArt();
    bool m_fullArtDrawn = false;
    // A bar's art through span into the bar's picture at its corner.
    void DrawBarArt(SpanCallback span, int32_t art, uint16_t* bar);
};

// The first top-level status gump of the serial, or null.
StatusGump* FindStatusGump(uint32_t serial);
// A status gump of the mobile, as a bar when asked, centred on the cursor and attached at the top
// level.
StatusGump* CreateStatusGump(Mobile* mobile, bool asBar);

// The received status packets: 0x11, 0x16, 0x17 (status flags) and 0x31 (read and ignored).
void HandleStatus(std::span<const uint8_t> packet);
void HandleStatusFlagsReplace(std::span<const uint8_t> packet);
void HandleStatusFlagsUpdate(std::span<const uint8_t> packet);
void HandleIgnoredPairs(std::span<const uint8_t> packet);
// The general-information sub-commands the character windows own: 0x06 (party), 0x16 (close
// gumps of a kind), 0x19 (dead flag and stat locks); and those of walking and terrain (0x01,
// 0x02, 0x26; 0x08, 0x11, 0x18).
void HandleCloseGumpsOfKind(std::span<const uint8_t> body);
void HandleMobileStatusInfo(std::span<const uint8_t> body);
void HandleWalkKeys(std::span<const uint8_t> body);
void HandleAddWalkKey(std::span<const uint8_t> body);
void HandleFastMovement(std::span<const uint8_t> body);
void HandleSetFacet(std::span<const uint8_t> body);
void HandleDiffListCounts(std::span<const uint8_t> body);
void HandleDiffListCountsAll(std::span<const uint8_t> body);
// Installs the handlers above (and the party's) with the dispatcher.
void RegisterStatusPacketHandlers();
// The mobile's status flags of a type changed: types 1 and 2 refresh its top-level status gumps.
void RefreshMobileStatusGumps(Mobile* mobile, int32_t type);

// True while a status window or bar exists: a mobile's going walks the window tree (overhead
// texts and all) only then.
bool AnyStatusWindowOpen();
