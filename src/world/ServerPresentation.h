// The world's side of the presentation packets: a mobile's server action (0x6E, played by
// Mobile::PlayServerAction), the player's personal light (0x4E, SetPersonalLightLevel), the
// map-block check (0xC6) and the update range (0xC8). Each handler reads its fields with the
// bounded reader and drops a truncated packet. Main thread only.
#pragma once

#include <cstdint>
#include <span>

void HandleMobileAction(std::span<const uint8_t> packet);
void HandlePersonalLight(std::span<const uint8_t> packet);
void HandleMapBlockCheck(std::span<const uint8_t> packet);
void HandleUpdateRange(std::span<const uint8_t> packet);
// Installs the four handlers above with the dispatcher.
void RegisterWorldPresentationHandlers();
