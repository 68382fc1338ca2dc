// The received packets whose state the interaction windows own: speech (0x1C, 0xAE, 0xC1, 0xCC),
// the course map (0x90, 0x56), item menus (0x7C), text queries (0xAB), tips and notices (0xA6), the
// mahjong table (0xDA) and the localized description over an item (sub-command 0x10 of the
// general-information packet 0xBF). Registered once at start-up; main thread only.
#pragma once

#include <cstdint>
#include <span>

// Installs those handlers with the dispatcher.
void RegisterInteractionPacketHandlers();

// 0xBF 0x10, body the bytes after the sub-command. With the newer feature set (feature flag 5)
// or an edit server the sub-command carries an object's property revision instead, which the
// object property lists read; the description worker never sees it.
void HandleLocalizedItemTextCommand(std::span<const uint8_t> body);
