// Received presentation packets: effects (0x70, 0xC0, 0xC7), drag effects (0x23), effect
// sequences (0x7B), weather (0x65) and the packets of this family that are read and ignored
// (0x73, 0xB5, 0x69, 0x6A, 0xBB, 0xC9, 0xCA). Each reads its fields with the bounded reader and
// drops a truncated packet; an effect names an object only when its serial is a mobile's.
#pragma once

#include <cstdint>
#include <span>

void HandleGraphicEffect(std::span<const uint8_t> packet);
void HandleHuedEffect(std::span<const uint8_t> packet);
void HandleParticleEffect(std::span<const uint8_t> packet);
void HandleDragEffect(std::span<const uint8_t> packet);
void HandleSequence(std::span<const uint8_t> packet);
void HandleWeather(std::span<const uint8_t> packet);
void HandleIgnoredByte(std::span<const uint8_t> packet);
void HandleIgnoredBytes(std::span<const uint8_t> packet);
void HandleIgnoredPair(std::span<const uint8_t> packet);
void HandleIgnoredFlagSerial(std::span<const uint8_t> packet);

// Installs the handlers above with the dispatcher.
void RegisterEffectPacketHandlers();
