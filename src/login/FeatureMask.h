// The server's feature mask: which optional features the shard enables for this account. It is 1
// at start-up, so every optional feature is off until the server's enable-features packet.
#pragma once

#include <cstdint>

// True when the mask shares a bit with the server's feature mask.
bool HasFeature(uint32_t mask);
// From the packet's 16-bit field: with bit 15 set, its low 15 bits; otherwise bit 0 of the field
// gives 0x02 and bit 1 gives 0x08.
void SetEnabledFeatures(uint16_t field);
// Back to the start-up mask (tests, and a return to the login screen).
void ResetEnabledFeatures();
