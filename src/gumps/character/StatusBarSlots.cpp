/*
 * Keeps three pieces of program-wide state: the table of followed serials, the list of serials
 * that floating bars show, and the one listener for their hits. The functions search or change
 * these in place and send nothing to the server themselves.
 */
#include "gumps/character/StatusBarSlots.h"

#include "gumps/character/CharacterGumps.h"

#include "core/Session.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<uint32_t>& FloatingBars()
{
    static std::vector<uint32_t> serials;
    return serials;
}

// Returned by reference to the pointer, so that the setter can assign through it.
FloatingBarStatusListener*& Listener()
{
    static FloatingBarStatusListener* listener = nullptr;
    return listener;
}

} // namespace

std::array<uint32_t, kStatusBarSlotCount>& StatusBarSlots()
{
    static std::array<uint32_t, kStatusBarSlotCount> slots{};
    return slots;
}

void FreeStatusBarSlots(uint32_t serial)
{
    for (uint32_t& slot : StatusBarSlots())
        if (slot == serial)
            slot = 0;
}

bool HoldsStatusBarSlot(uint32_t serial)
{
    // A free slot holds 0, so asking for serial 0 answers true while a slot is free.
    const auto& slots = StatusBarSlots();
    return std::find(slots.begin(), slots.end(), serial) != slots.end();
}

void AddFloatingBar(uint32_t serial) { FloatingBars().push_back(serial); }

void RemoveFloatingBar(uint32_t serial)
{
    auto& serials = FloatingBars();
    // Erases a single match, so a serial added twice is still found after one removal.
    if (auto it = std::find(serials.begin(), serials.end(), serial); it != serials.end())
        serials.erase(it);
}

bool HasFloatingBar(uint32_t serial)
{
    const auto& serials = FloatingBars();
    return std::find(serials.begin(), serials.end(), serial) != serials.end();
}

void SetFloatingBarStatusListener(FloatingBarStatusListener* listener) { Listener() = listener; }

void TellFloatingBarStatus(uint32_t serial, bool inWorld, int32_t hits, int32_t maxHits)
{
    if (FloatingBarStatusListener* listener = Listener())
        listener->OnStatusHits(serial, inWorld, hits, maxHits);
}

bool IsPartyMember(uint32_t serial) { return GetPartyMemberTable().Contains(serial); }
