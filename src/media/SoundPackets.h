// Received sound and music packets: 0x54 (a sound, with or without a position) and 0x6D (the
// server's music). A positioned sound is recorded into the effect chain while a sequence is open.
#pragma once

#include <cstdint>
#include <span>

void HandlePlaySoundPacket(std::span<const uint8_t> packet);
void HandleMusicPacket(std::span<const uint8_t> packet);
// Installs both with the dispatcher.
void RegisterSoundPacketHandlers();
