// The slots through which the server keeps sending a mobile's status, shared by the status
// windows and the floating health bars: a serial keeps its slot while either shows it; whether a
// serial is a party member (IsPartyMember, gumps/character/CharacterGumps.h) picks its range. The bars
// note the serials they follow here, so that a status window asks no bar. Main thread only.
#pragma once

#include <array>
#include <cstdint>

// The serials whose status the client follows: 0-9 party members, 10-19 other mobiles (0 free).
inline constexpr int32_t kStatusBarSlotCount = 20;
inline constexpr int32_t kPartyBarSlots = 10;
std::array<uint32_t, kStatusBarSlotCount>& StatusBarSlots();
// Every slot holding the serial becomes free.
void FreeStatusBarSlots(uint32_t serial);
// True when a slot holds the serial.
bool HoldsStatusBarSlot(uint32_t serial);

// The serials the floating health bars follow, one entry per bar.
void AddFloatingBar(uint32_t serial);
// Drops one entry of the serial.
void RemoveFloatingBar(uint32_t serial);
// True while a floating bar follows the serial.
bool HasFloatingBar(uint32_t serial);

// The floating bars hear the status packet through this, so that the packet's handler, which
// belongs to the status windows, names no bar: the hits of a serial, or its mobile gone from
// the world (inWorld false). The bars set it; setting it again replaces it.
class FloatingBarStatusListener {
public:
    virtual void OnStatusHits(uint32_t serial, bool inWorld, int32_t hits, int32_t maxHits) = 0;

protected:
    ~FloatingBarStatusListener() = default;
};
void SetFloatingBarStatusListener(FloatingBarStatusListener* listener);
// Tells the listener, if one is set.
void TellFloatingBarStatus(uint32_t serial, bool inWorld, int32_t hits, int32_t maxHits);
