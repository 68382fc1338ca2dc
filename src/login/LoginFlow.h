// The login flow as the rest of the client reaches it: from the main menu through account login,
// the server list and character selection into the world, and back out by logout or quit.
//
// The flow is one chain of screens and server answers. The account screen opens the login
// connection and sends 0x80; the login server answers with the server list (0xA8) or the
// combined list (0x81), or denies (0x82); choosing a server sends 0xA0 and the relay (0x8C)
// moves the connection to the game server, which gets 0x91 and answers with the features (0xB9)
// and the character list (0xA9); playing sends 0x5D and 0x55 enters the world. Every step that
// waits shows one waiting box. Handlers run from the network pump, screens from the gump tree;
// all of it on the main thread. No password, nor the body of 0x80, 0x91, 0x83, 0x5D or 0xA9, is
// ever logged or shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct ConnectionRecord;
class Gump;

// Empties the server list, the starting locations, the character slots and the
// character-creation values (start-up), and frees them (shutdown).
void ResetLoginFlowLists();
void FreeLoginFlowLists();
// Installs the handlers of the login packets (0x53, 0x55, 0x81, 0x82, 0x85, 0x86, 0x8C, 0xA8,
// 0xA9, 0xB9) with the dispatcher.
void RegisterLoginPacketHandlers();

// The login packets' handlers (the dispatcher's; tests and fuzzing call them directly).
void HandleCharacterServerList(std::span<const uint8_t> packet); // 0x81
void HandleServerList(std::span<const uint8_t> packet);          // 0xA8
void HandleCharacterList(std::span<const uint8_t> packet);       // 0xA9
void HandleLoginDenied(std::span<const uint8_t> packet);         // 0x82
// The login error of either server: the creation screens and the server list close (every
// reason but 7), the reason's message shows, and what the reason ends ends with it.
void HandleLoginError(std::span<const uint8_t> packet);          // 0x53
void HandleRelay(std::span<const uint8_t> packet);               // 0x8C
void HandleLoginComplete(std::span<const uint8_t> packet);       // 0x55
void HandleDeleteResult(std::span<const uint8_t> packet);        // 0x85
void HandleCharacterListUpdate(std::span<const uint8_t> packet); // 0x86
void HandleFeatures(std::span<const uint8_t> packet);            // 0xB9
// The server asks for the client's version: 0xBD answers with the version text; 0xBE echoes the
// value it carries before the text.
void HandleVersionRequest(std::span<const uint8_t> packet);      // 0xBD
void HandleVersionQuery(std::span<const uint8_t> packet);        // 0xBE
void HandleConfigFile(std::span<const uint8_t> packet);          // 0xD0
void HandleLogoutRequest(std::span<const uint8_t> packet);       // 0xD1

// Enters the game after the server's login-complete packet (0x55): sets the in-world flag, shows
// the world view, loads the macros and closes the login screens.
void EnterWorld();
// Ends the program through the normal shutdown (after the settings upload when settings are
// stored on the server and the player is in the world).
void QuitGame();
// Ends play: logs out of every connection and opens a fresh main menu.
void LogOutToLoginScreen();
// Clears the world state at logout.
void ResetSessionState();
// Registers with ui at start-up what its windows ask of the flow: quitting, logging out from a
// message box, and forgetting a waiting box the flow keeps (ui/WindowServices.h).
void RegisterLoginSession();

// The login message gump (the modal message the login screens keep open) is open.
bool IsLoginMessageOpen();
// Deletes a dragged gump and opens the modal "Connection lost" message as the login message,
// the reason (when not empty) in parentheses after it; its button logs out to the main menu.
void ShowConnectionLostMessage(const std::string& reason = {});
// The waiting box is being deleted: the flow forgets it when it is its LoginPopup.
void ForgetLoginPopup(Gump* box);
// Deletes the world but the player before switching to another connection.
void ClearWorldForSwitch();
// Makes the record's connection the main connection and restores its saved player state; the
// server is asked to place the player at the saved position ("=tp (x y z)" as speech).
void SwitchToConnection(ConnectionRecord* record);
// Stores the player's position, update range, facet, season and walk keys in the record of the
// main connection (nothing when it has none).
void SaveConnectionState();
// The shard menu: a command menu at the cursor listing every record in list order ("name
// (connecting)" and greyed while its connection has not logged in; the main connection's entry
// greyed when greyCurrent, its player state saved either way). A chosen entry calls then with
// the record's id; a dismissed menu calls nothing.
void ShowShardMenu(bool greyCurrent, void (*then)(uint32_t recordId));
// Shows the world of the record with the id (the menu first with kShardMenu); nothing for an id
// no record has or the main connection's record.
inline constexpr int64_t kShardMenu = -1;
void SelectShard(int64_t recordId);
// The shard chosen on the menu has its connection closed by the next network pump.
void PickShardFromMenu();
// Performs a pending game-server connect of the current record (reconnect, 0x91, game mode).
void ConnectToGameServer(uint32_t address, uint16_t port);
// Start-up: a lost connection switches to a remaining one or shows "Connection lost", and the
// network pump's pending game-server connects run ConnectToGameServer (net/GameConnection.h's
// GameServerConnector). Tests that installed their own connector call it again to restore it.
void RegisterLoginConnectionObserver();
// The video sequence's last step: gives the keyboard focus to the account-login gump's password
// entry when the main menu exists, else creates the main menu and attaches it at the top level.
void ShowMainMenu();
// Automatic login for this run only (the command line's --autologin): the main menu logs in,
// the server list takes the last server and the character list plays DefaultChar.
void SetAutoLoginForThisRun(bool on);

// The server list (its choice list calls these): the player chose the server of the row's value,
// named name (trailing spaces removed); the sort buttons' callbacks, called with the list.
void SelectServer(int32_t value, const char* name);
void SortServersByDistance(Gump* list);
void SortServersByFullness(Gump* list);
void SortServersByPing(Gump* list);
// The server list closed: with a chosen server the "Connecting... " wait follows, without one
// the client returns to the main menu and drops the connection.
void ServerListClosed(bool serverChosen);

// Forgets the whole login state and its screens (tests).
// tests only: a test puts the state in place that the program reaches on its own.
void ResetLoginStateForTesting();

// While settings are stored on the server and the player is in the world: saves the desktop,
// sends every changed settings file and asks the server to confirm (0xD1); true while the client
// must wait for that confirmation. The call that follows the confirmation switches the mode off
// and returns false.
bool WaitForSettingsBeforeLeaving(bool quit);
// The settings-file packets and their transport, at start-up.
void RegisterSettingsExchange();
