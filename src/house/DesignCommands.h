// The design commands (0xD7 to the player's serial) and the tool actions behind them: arming the
// target cursor for the current tool, the target callback that takes the click in the world, and
// the local change each placement or erase makes at once, before the server's echo.
#pragma once

#include "ui/Targeting.h"

#include <cstdint>

class Item;
class StaticObject;

namespace DesignCommand {
inline constexpr uint16_t Backup = 2, Restore = 3, Commit = 4, Erase = 5, Place = 6, Close = 12, StairBlock = 13,
                          Synch = 14, Acknowledge = 15, Clear = 16, SelectFloor = 18, PlaceRoof = 19, EraseRoof = 20,
                          Revert = 26;
}

// The callback the design tools put on the target cursor.
TargetCallback DesignTargetCallback();

// Floors 1-4: command 18, every view back to 0. Other floors do nothing.
void SelectDesignFloor(int32_t floor);
void BeginEraseTargeting();
void BeginPickTargeting();
void BeginStairBlockTargeting();
// Target cursor down, highlights cleared.
void ClearDesignPreview();
// The click of a design tool (null: no object, the placing tools use the tile under the cursor).
void OnDesignTarget(StaticObject* clicked);
// The tools at a tile (the tile under the cursor when they run from a click).
void PlaceSelectedPieceAt(Item* house, int32_t tileX, int32_t tileY);
void PlaceStairBlockAt(Item* house, int32_t tileX, int32_t tileY);
void EraseComponent(Item* house, StaticObject* clicked);
// The toolbar's buttons: Backup, Restore, Synch, Clear, Revert send their command; Commit sends 4
// only when the house passes the whole-house check, else shows "House not legal, not committing!".
void SendDesignButtonCommand(uint16_t command);
bool CommitDesign();
