#include "login/LoginFlow.h"

#include "core/Placeholder.h"
#include "core/Report.h"
#include "net/GameConnection.h"

namespace {
bool g_accountPasswordRemembered = false;
bool g_loginConfirmed = false;
} // namespace

void ResetLoginFlowLists() { VELMORA_PLACEHOLDER("login flow"); }
void FreeLoginFlowLists() { VELMORA_PLACEHOLDER("login flow"); }
void EnterWorld() { VELMORA_PLACEHOLDER("login flow"); }
bool IsLoginConfirmed() { return g_loginConfirmed; }
void SetLoginConfirmed(bool confirmed) { g_loginConfirmed = confirmed; }
void QuitGame() { VELMORA_PLACEHOLDER("logout and quit"); }
void LogOutToLoginScreen() { VELMORA_PLACEHOLDER("logout and quit"); }

bool IsAnimSetEnabled(int32_t set)
{
    VELMORA_PLACEHOLDER("login flow");
    // Sets 1 and 2 need the server's feature bits, which arrive at login; set 3 is always allowed.
    return set == 3;
}

uint32_t GetCharacterListFlags()
{
    VELMORA_PLACEHOLDER("login flow");
    return 0;
}

bool IsAccountPasswordRemembered()
{
    VELMORA_PLACEHOLDER("main menu and account login screens");
    return g_accountPasswordRemembered;
}
void SetAccountPasswordRemembered(bool remembered) { g_accountPasswordRemembered = remembered; }

bool IsLoginMessageOpen()
{
    VELMORA_PLACEHOLDER("login flow");
    return false;
}
void ShowConnectionLostMessage()
{
    VELMORA_PLACEHOLDER("login flow");
    ReportMessage("Connection lost");
}
void ClearWorldForSwitch() { VELMORA_PLACEHOLDER("shard switching"); }
void SwitchToConnection(ConnectionRecord* record)
{
    VELMORA_PLACEHOLDER("shard switching");
    SetMainConnection(record->connection);
}
void ConnectToGameServer(uint32_t address, uint16_t port)
{
    VELMORA_PLACEHOLDER("login flow");
    ConnectMainToGameServer(address, port);
}

void ShowMainMenu() { VELMORA_PLACEHOLDER("the main menu of the login screens"); }

void SelectServer(int32_t, const char*) { VELMORA_PLACEHOLDER("server list and latency probe"); }
void SortServersByDistance(Gump*) { VELMORA_PLACEHOLDER("server list and latency probe"); }
void SortServersByFullness(Gump*) { VELMORA_PLACEHOLDER("server list and latency probe"); }
void SortServersByPing(Gump*) { VELMORA_PLACEHOLDER("server list and latency probe"); }
void ServerListClosed(bool) { VELMORA_PLACEHOLDER("server list and latency probe"); }
