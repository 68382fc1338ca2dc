// The received packets whose state the interaction windows own: speech (0x1C, 0xAE, 0xC1, 0xCC),
// the course map (0x90, 0x56), item menus (0x7C), text queries (0xAB), tips and notices (0xA6) and
// the mahjong table (0xDA). Sub-command 0x10 of the general-information packet 0xBF, which is the
// localized description over an item or, with the newer feature set, a property revision, has
// one handler with the object property lists (HandlePropertyOrItemText). Registered once at
// start-up; main thread only.
#pragma once

// Installs those handlers with the dispatcher.
void RegisterInteractionPacketHandlers();
