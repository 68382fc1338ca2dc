// Walking the player.
#pragma once

#include <cstdint>

void WalkTick();
// Asks for a step in direction 0..7; run 0 walks.
void PlayerWalkCommand(int32_t direction, int32_t run);
// Empties the step queue (facet switch, logout).
void ResetWalkQueue();
// One step request in direction k (1..8 for step direction k - 1); run 1, 0, or -1 to decide from
// the cursor. Non-zero when a request went out.
int32_t WalkRequest(int32_t direction, int32_t run, int32_t resolve);
// Walk requests the server has not acknowledged yet.
int32_t GetUnacknowledgedWalkRequests();
// The seconds clock of the last walk request.
int32_t GetLastWalkRequestSeconds();
// The server accepted the step of that sequence number (0x22).
void HandleWalkAck(uint8_t sequence);
// Puts the player at the server's position and empties the step queue (0x21, 0x20); serial -1
// takes the view centre's x and y.
void ResyncPlayerPosition(int32_t serial, int32_t x, int32_t y, int32_t z);
// One step in direction 0..7 that the server imposes (0x97).
void ServerForcedStep(int32_t direction);
// Walks the player towards (x, y, z) along a found path (0x38).
void PathfindTo(int32_t x, int32_t y, int32_t z);
// The pixel offsets of the view along the player's step (the player is drawn with them).
extern int32_t WalkViewStepX;
extern int32_t WalkViewStepY;
