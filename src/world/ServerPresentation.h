// The world's side of the presentation packets: a mobile's server action (0x6E), the player's
// personal light (0x4E), the map-block check (0xC6) and the update range (0xC8), and the world
// services they reach. Each handler reads its fields with the bounded reader and drops a
// truncated packet. Main thread only.
#pragma once

#include <cstdint>
#include <span>

class Mobile;
class WorldObject;

void HandleMobileAction(std::span<const uint8_t> packet);
void HandlePersonalLight(std::span<const uint8_t> packet);
void HandleMapBlockCheck(std::span<const uint8_t> packet);
void HandleUpdateRange(std::span<const uint8_t> packet);
// Installs the four handlers above with the dispatcher.
void RegisterWorldPresentationHandlers();

// Starts a server-requested action of the mobile (the animation ticker keeps it going).
void PlayServerAction(Mobile* mobile, int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount,
                      int32_t backward, int32_t bounce);
// The object's personal light level; only the player's counts.
void SetPersonalLightLevel(WorldObject* object, int32_t level);
