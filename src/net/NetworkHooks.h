// Services of the gump framework, the graphics, the login flow and the help services that the
// connection code calls. Their owners are not built yet: until they are, each body is the least
// that keeps the network working (no effect, or the one effect the network relies on).
#pragma once

#include <cstdint>

struct ConnectionRecord;

// The login message gump (the modal message the login screens keep open) is open.
bool IsLoginMessageOpen();
// Deletes a dragged gump and opens the modal "Connection lost" message as the login message.
void ShowConnectionLostMessage();
// Draws one frame so the message shows while the loss keeps being reported.
void DrawFrameForLossMessage();
// Deletes the world but the player before switching to another connection.
void ClearWorldForSwitch();
// Makes the record's connection the main connection and restores its saved player state.
void SwitchToConnection(ConnectionRecord* record);
// Performs a pending game-server connect of the current record (reconnect, 0x91, game mode).
void ConnectToGameServer(uint32_t address, uint16_t port);
// Polls the service socket when it exists.
void PollServiceSocket();
