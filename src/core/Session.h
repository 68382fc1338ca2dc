// The session's state that every layer may read: the server's feature mask and feature flags,
// whether the world has been entered, and whether the account password is remembered. The login
// flow writes it; the world, the windows, media and configuration only read it, so none of them
// needs the login subsystem.
#pragma once

#include <cstdint>

// --- The feature mask (0xB9): which optional features the shard enables for this account. It is
// 1 at start-up, so every optional feature is off until the server's enable-features packet.

// True when the mask shares a bit with the server's feature mask.
bool HasFeature(uint32_t mask);
// From the packet's 16-bit field: with bit 15 set, its low 15 bits; otherwise bit 0 of the field
// gives 0x02 and bit 1 gives 0x08.
void SetEnabledFeatures(uint16_t field);
// Back to the start-up mask (tests, and a return to the login screen).
void ResetEnabledFeatures();

// --- The server's feature flag word of 0xA9 (bits 1 to 7 are used).
void SetFeatureFlags(uint32_t flags);
uint32_t GetFeatureFlags();
bool HasFeatureFlag(int32_t bit);
// 1 with flag bit 4, 6 with flag bit 6 and the 0x20 feature, else 5.
int32_t GetCharacterSlotCount();
// Whether the alternate animation set 1, 2 or 3 may be used: set 1 needs "anim2" and the 0x08
// feature, set 2 "anim3" and the 0x10 feature; set 3 always.
bool IsAnimSetEnabled(int32_t set);

// --- The world.
// The game server confirmed the login (0x1B); cleared by a login error and a new login server.
bool IsLoginConfirmed();
void SetLoginConfirmed(bool confirmed);

// --- The account screen.
// The login screen's remember-account-password choice. Until the account screen decides, it
// follows the RememberAcctPW option as the configuration read it.
bool IsAccountPasswordRemembered();
void SetAccountPasswordRemembered(bool remembered);

// Every value back to its start-up state (a return to the login screen, tests).
void ResetSession();

// --- The party: up to ten members (entry 0 leads), the pending invitation and the player's loot
// permission. The party packets fill it (gumps/character); the speech line's party commands and
// the party senders (net) read it. It lives for the whole run.
inline constexpr int32_t kPartyMemberCount = 10;
struct PartyMember {
    uint32_t serial = 0; // 0: a free entry
    char name[32] = {};  // at most 30 characters used
};
struct PartyMemberTable {
    PartyMember members[kPartyMemberCount];
    uint32_t inviterSerial = 0;
    uint8_t invitationPending = 0;
    uint8_t canLoot = 1;
    // A player without a party may add members, so the flag starts set.
    uint8_t leader = 1;

    // The start-up state: no members, no invitation, can-loot and leader set.
    void Clear();
    // The members only: serials 0, names empty; the flags stay.
    void Reset();
    // True when an entry holds the serial (a free entry holds 0: callers pass real serials).
    bool Contains(uint32_t serial) const;
    // The first entry holding the serial, or null.
    PartyMember* Find(uint32_t serial);
};
PartyMemberTable& GetPartyMemberTable();
