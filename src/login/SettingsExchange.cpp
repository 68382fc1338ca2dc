// The settings files stored on the server: their packets, their reloading into the running
// program and the log-out handshake that waits for the server to hold the latest copy.
#include "login/LoginFlow.h"

#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/DataFiles.h"
#include "core/ProgramState.h"
#include "core/ServerConfigFiles.h"
#include "core/WordFilters.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "ui/Desktop.h"
#include "ui/Macros.h"

#include <string>

namespace {

constexpr int32_t kNoticeHue = 33;
constexpr int32_t kNoticeFont = 3;

void Verbose(const std::string& text)
{
    if (IsRuntimeDebugMsg())
        ShowSystemMessage(kNoticeHue, kNoticeFont, text.c_str());
}

class Exchange final : public ServerConfigFiles::Transport {
public:
    void SendConfigFile(uint8_t kind, std::span<const uint8_t> compressed) override
    {
        Verbose("Sending config file packet to server!  File " + std::to_string(kind) + ".");
        SendPacket(BuildConfigFileUpload(kind, compressed));
    }
    void ReloadKind(int32_t kind) override
    {
        switch (kind) {
        case 0:
        case 1:
            LoadIgnoreList();
            LoadObsceneWords();
            break;
        case 3:
            // A file from the server sets preferences only: never a host, a file or a search path.
            if (std::optional<std::string> bytes = ReadTextFile(ServerConfigFiles::SettingsFilePath(kind)))
                ApplyConfigText(*bytes, true, true, true);
            break;
        case 5:
            LoadCharacterData();
            break;
        case 11:
            LoadMacros();
            break;
        default:
            break; // the desktop is read when the world is entered; skill groups keep their defaults
        }
    }
    void ShowNotice(const char* text) override { ShowSystemMessage(kNoticeHue, kNoticeFont, text); }
};
Exchange g_exchange;

} // namespace

void HandleConfigFile(std::span<const uint8_t> packet)
{
    // Header (id and length) and the kind byte; a packet too short for its kind has no file.
    if (packet.size() < 4)
        return;
    const int32_t kind = packet[3];
    if (ServerConfigFiles::IsEnabled())
        ServerConfigFiles::Receive(kind, packet.subspan(4));
    Verbose("Got config file packet from server!  File " + std::to_string(kind) + ".");
}

void HandleLogoutRequest(std::span<const uint8_t>)
{
    Verbose("Got Logout OK packet!");
    ServerConfigFiles::OnLogoutConfirmed();
    // Only a log-out this client asked for goes on; a confirmation nobody waits for changes nothing.
    if (!ServerConfigFiles::LogoutHandshake())
        return;
    if (ServerConfigFiles::QuitPending())
        QuitGame();
    else
        LogOutToLoginScreen();
}

bool WaitForSettingsBeforeLeaving(bool quit)
{
    if (!ServerConfigFiles::IsEnabled())
        return false;
    // The account's settings went to the server, so the account leaves with them: the next login
    // starts from an empty account name.
    if (ServerConfigFiles::LogoutHandshake()) {
        // The confirmation came (or the player asked again): leave for good.
        ServerConfigFiles::SetLogoutHandshake(false, false);
        ServerConfigFiles::SetEnabled(false);
        SetAccountName("");
        return false;
    }
    if (!IsInWorld() || !IsConnected()) {
        SetAccountName("");
        return false;
    }
    SaveDesktop();
    ServerConfigFiles::Check(1);
    ServerConfigFiles::SetLogoutHandshake(true, quit);
    Verbose("Sending Logout OK packet!");
    SendPacket(BuildLogoutOk());
    ShowSystemMessage(kNoticeHue, kNoticeFont, "Saving your settings on the server...");
    return true;
}

void RegisterSettingsExchange()
{
    ServerConfigFiles::SetTransport(&g_exchange);
    SetPacketHandler(PacketId::ConfigFile, HandleConfigFile);
    SetPacketHandler(PacketId::LogoutRequest, HandleLogoutRequest);
}
