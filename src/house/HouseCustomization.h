// The house designer as the rest of the program sees it: design mode (begun and ended by the
// server), the designer's answers to the scene (world/HouseDesignState.h, installed at start-up),
// the packets that carry designs (0xD8, 0xBF 0x1D and 0x20), and the customization window as the
// window procedure sees it.
#pragma once

#include <cstdint>

// True while the house customization gump is open.
bool IsHouseCustomizationOpen();
// Drops the gump's current piece selection.
void CancelHousePlacement();

// Registers the designer with ui (the world view's press and hover) and with the scene at
// start-up.
void RegisterHouseDesigner();
// The received packets the designer owns: 0xD8 and the 0xBF sub-commands 0x1D and 0x20.
void RegisterHousePacketHandlers();

// While the player walks inside the house being designed: the floor markers above the player
// hide and the designer's window follows the player's floor.
void HideHouseAbovePlayer();
void RefreshHouseGump();

// The world's notices the designer hears (the player's steps), registered at start-up;
// registering again changes nothing.
void RegisterHouseWorldNotices();
