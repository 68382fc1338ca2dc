// The login subsystem's own state and the declarations its files share (not part of its face).
//
// One process-wide `LoginState`: what the login flow has learnt from the servers (the server
// list, the starting locations, the character slots, the feature flags), the one waiting box
// of the flow (`LoginPopup`) and the screen singletons. The account name, the shard name, the
// character name and the NextLoginKey byte live in the configuration settings (core/Config.h),
// which the configuration reader fills and the per-character folder is chosen by. The password
// is held in memory only and never logged. Main thread only, except the latency probe, which
// keeps its own lock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Gump;
class MainMenuGump;
class AcctLoginGump;
class LoginGump;
class ServerListGump;

// One game server of the server list (0xA8 or 0x81). An entry whose name was empty on the wire
// keeps an empty name and zero fields; it lists nothing.
struct ServerEntry {
    std::string name; // at most 15 characters
    uint16_t index = 0;
    uint8_t fullness = 0;
    int8_t timeZone = 0;
    uint8_t distance = 0;
    uint32_t address = 0; // IPv4, host order
    // The latency probe's target of this entry, -1 without one.
    int32_t probeTarget = -1;
};

struct StartingLocation {
    std::string text; // "%s: %s" of the two wire texts; empty for a hole
    int32_t index = -1;
};

inline constexpr int32_t kCharacterSlotCount = 6;

struct CharacterSlot {
    int32_t key = -1;
    std::string name;     // at most 29 characters
    std::string password; // at most 29 characters
};

struct LoginState {
    std::string accountPassword; // in memory only
    uint32_t selectedAddress = 0; // host order
    uint16_t selectedPort = 0;
    bool onGameServer = false;
    Gump* loginPopup = nullptr;
    // The LoginPopup is a message (ShowLoginMessage), not a box that waits for the server.
    bool loginPopupIsMessage = false;
    MainMenuGump* mainMenu = nullptr;
    AcctLoginGump* acctLogin = nullptr;
    LoginGump* loginGump = nullptr;
    // The named rows of the character list as the list last counted them, and which list that was
    // (GetCharacterCount reads them here, so the creation screens ask the list nothing).
    const void* countedList = nullptr;
    int32_t countedRows = 0;
    ServerListGump* serverList = nullptr;
    // The server chooser of the combined list (0x81); closed at the main menu's next update once
    // a server is chosen, never inside its own mouse handling.
    Gump* combinedChooser = nullptr;
    bool closeCombinedChooser = false;
    std::vector<ServerEntry> servers;
    std::vector<StartingLocation> locations;
    std::array<CharacterSlot, kCharacterSlotCount> slots;
    int32_t announcedSlotCount = 0;
    int32_t creationServerIndex = 0;
    std::string currentCharacterPassword;
    int32_t currentCharacterSlot = 0;
};

LoginState& Login();

// --- Text fields of the wire
// The text of a fixed-width field cut after at most maxCharacters.
std::string CutText(std::string_view text, size_t maxCharacters);

// --- The waiting box of the flow
void DeleteLoginPopup();
// Shows a WaitingGump as the LoginPopup: text (8-bit, or UTF-16 with wide), the gump its button
// shows again, busy (button style 1), the button logs out; hidden hides the button.
Gump* ShowLoginPopup(const void* text, Gump* owner, bool busy, bool logOut, bool wide, bool hideButton);
// ShowMessage over owner that becomes the LoginPopup.
Gump* ShowLoginMessage(const void* text, Gump* owner, bool logOut, bool wide);
// The localized message's text (a short fallback when the table lacks it).
std::u16string LocalizedText(int32_t number);

// --- Connection steps
void SelectLoginServerAddress();
bool VerifyAccount(const std::string& account, const std::string& password, uint8_t key);
void ConnectToLoginServer(Gump* gump);
// The login connection as the login button and the character list's Back button open it: hides
// the screen, shows "Connecting... " (its button shows the screen again) and connects on a worker thread while the main loop goes on;
// PollLoginConnect (once a frame) then sends 0x80 and runs then, or shows "Couldn't connect..."
// over the hidden screen. With the connection already open, 0x80 and then go at once.
bool StartLoginConnection(Gump* hidden, void (*then)());
void PollLoginConnect();
// The relay's connect to the game server: kept when the main connection already talks to that
// very address and port, else made on the worker (three attempts) while the record holds no
// connection; then game mode and 0x91, or the "could not attach" message that logs out.
void StartGameServerConnect(uint32_t address, uint16_t port);
// tests only: lets a test read what the program keeps.
bool IsLoginConnectPending();
// A login server that takes the connection and then never answers the account login gets the
// connect's time limit (from when "Verifying Account... " shows, however slowly bytes trickle
// in), then "Couldn't connect..." as a failed connect would. PollLoginConnect checks it.
void StartLoginAnswerWait();
// Changes whenever the LoginPopup is deleted or forgotten.
uint32_t LoginPopupGeneration();
// Drops a connect under way (its socket is closed when the worker ends).
void CancelLoginConnect();
void SendPlayCharacter(const std::string& name, const std::string& password, int32_t slot);
// The client block of the play (0x5D) and creation (0x00) requests: the map files present, the
// login counter (counted up and written), the resend flag and the profession.
std::array<uint8_t, 30> ClientInfoBlock(uint8_t resend, uint8_t profession);
struct CharacterCreationValues;
// "Creating character... " over owner (no button), then 0x00 with the configured character name.
void SendCreateCharacter(const CharacterCreationValues& values, Gump* owner);
void SetWindowTitleText(const std::string& text);
// "account lastname" with " (shard)" while on the game server.
void SetLoginWindowTitle();
// Clears LoginInProgress and OnGameServer, disconnects and empties the title.
void AbandonLogin();

// --- Screens
void CreateMainMenu();
// Deletes the screen singletons (logout, entering the world).
void ForgetLoginScreens();
void HideAcctLogin();
Gump* AcctLoginOwner();
// The server list screen after 0xA8.
void OpenServerListScreen();
void AddLoginScreenButtons(Gump* screen);
// The number of named rows of the LoginGump.
int32_t GetCharacterCount();

// --- Server list helpers
// The order of the server-list positions by a key; entries with time zone 50 go last; entries
// whose key is missing (negative) are never picked.
std::vector<uint8_t> SortedServerOrder(const std::vector<int64_t>& keys);
// The hours between the server's and the local time zone, the shorter way round the day.
uint8_t TimeZoneDistance(int32_t server, int32_t local);
// The latency probe: created by the 0xA8 handler, destroyed with the server list.
void CreateLatencyProbe();
void DestroyLatencyProbe();
int32_t AddProbeTarget(uint32_t address);

// --- Logout
void ResetSessionState();
