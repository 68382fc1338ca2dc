// The login flow as the rest of the client reaches it. Until the login screens are built, these
// bodies are placeholders; the remembered-password choice keeps its value meanwhile.
//
// The login flow's process-wide data (server list, starting locations, character slots and the
// character-creation values) and leaving the game.
#pragma once

#include <cstdint>

struct ConnectionRecord;

// Empties the server list with its parallel arrays, the starting locations, the character slots
// and the two character-creation values.
void ResetLoginFlowLists();
void FreeLoginFlowLists();
// Enters the game after the server's login-complete packet (0x55): sets the in-world flag, shows
// the world view, loads the macros and restores the character's desktop.
void EnterWorld();
// The game server confirmed the login (0x1B); cleared by a login error and a new login server.
bool IsLoginConfirmed();
void SetLoginConfirmed(bool confirmed);
// Leaves the game from the world (the window was asked to close).
void QuitGame();
// Logs out to the login screen (the message box's button when it was opened to log out).
void LogOutToLoginScreen();

// Whether the alternate animation set 1, 2 or 3 may be used. Sets 1 and 2 need the server's
// feature bits, which arrive at login; until the login flow exists only set 3 (always allowed) is.
bool IsAnimSetEnabled(int32_t set);

// The flags of the character-list packet (bit 5 selects the newer forms of spells, abilities
// and object properties); 0 before a list arrived.
uint32_t GetCharacterListFlags();

// The login screen's remember-account-password choice.
bool IsAccountPasswordRemembered();
void SetAccountPasswordRemembered(bool remembered);

// The login message gump (the modal message the login screens keep open) is open.
bool IsLoginMessageOpen();
// Deletes a dragged gump and opens the modal "Connection lost" message as the login message.
void ShowConnectionLostMessage();
// Deletes the world but the player before switching to another connection.
void ClearWorldForSwitch();
// Makes the record's connection the main connection and restores its saved player state.
void SwitchToConnection(ConnectionRecord* record);
// Performs a pending game-server connect of the current record (reconnect, 0x91, game mode).
void ConnectToGameServer(uint32_t address, uint16_t port);
// The video sequence's last step: gives the keyboard focus to the account-login gump's password
// entry when the main menu exists, else creates the main menu and attaches it at the top level.
void ShowMainMenu();

class Gump;
// The server list (its choice list calls these): the player chose the server of the row's value,
// named name (trailing spaces removed); the sort buttons' callbacks, called with the list.
void SelectServer(int32_t value, const char* name);
void SortServersByDistance(Gump* list);
void SortServersByFullness(Gump* list);
void SortServersByPing(Gump* list);
// The server list closed: with a chosen server the "Connecting... " wait follows, without one
// the client returns to the main menu and drops the connection.
void ServerListClosed(bool serverChosen);
