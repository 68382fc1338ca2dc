// What the login sequence and every login screen share, below both: the login state, the one
// waiting box, the window title, the connection steps to the login server and the play request.
// A screen's choice reaches the server from here, so no screen calls the sequence that opened it.
#include "login/LoginState.h"

#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/MulFiles.h"
#include "core/Report.h"
#include "core/ServerConfigFiles.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "login/CharacterSelect.h"
#include "login/LoginFlow.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

LoginState g_login;

bool HasEditServer() { return GetConfigSettings().editServerAddress != 0; }

} // namespace

LoginState& Login() { return g_login; }

std::string CutText(std::string_view text, size_t maxCharacters)
{
    return std::string(text.substr(0, std::min(text.size(), maxCharacters)));
}


// --- The waiting box

namespace {
// Counts the changes of the LoginPopup: a box replaced by another at the same address is still
// another box.
uint32_t g_loginPopupGeneration = 0;
} // namespace

uint32_t LoginPopupGeneration() { return g_loginPopupGeneration; }

void DeleteLoginPopup()
{
    ++g_loginPopupGeneration;
    Gump* popup = g_login.loginPopup;
    g_login.loginPopup = nullptr;
    if (popup != nullptr && IsValidObject(popup))
        delete popup;
}

void ForgetLoginPopup(Gump* box)
{
    if (box != nullptr && g_login.loginPopup == box) {
        ++g_loginPopupGeneration;
        g_login.loginPopup = nullptr;
    }
}

Gump* ShowLoginPopup(const void* text, Gump* owner, bool busy, bool logOut, bool wide, bool hideButton)
{
    DeleteLoginPopup();
    g_login.loginPopupIsMessage = false;
    auto* box = new WaitingGump(-1, -1, text, owner, busy ? 1 : 0, 1, logOut ? 1 : 0, wide ? 1 : 0, 0);
    if (hideButton && box->m_firstChild != nullptr)
        box->m_firstChild->m_visible = 0;
    AttachGump(box, nullptr);
    g_login.loginPopup = box;
    return box;
}

Gump* ShowLoginMessage(const void* text, Gump* owner, bool logOut, bool wide)
{
    // A message that ends a login is also printed, so that a headless run or a terminal shows it.
    if (text != nullptr) {
        const std::string line = wide ? Utf16ToUtf8(static_cast<const char16_t*>(text)) : static_cast<const char*>(text);
        std::fprintf(stderr, "velmora: %s\n", line.c_str());
    }
    DeleteLoginPopup();
    Gump* box = ShowMessage(text, owner, 1, logOut ? 1 : 0, wide ? 1 : 0, 0);
    g_login.loginPopup = box;
    g_login.loginPopupIsMessage = true;
    return box;
}

std::u16string LocalizedText(int32_t number)
{
    WString text;
    GetLocalizedString(text, number, true);
    if (text.GetText() != nullptr && text.GetText()[0] != 0)
        return std::u16string(text.GetText());
    char fallback[48];
    std::snprintf(fallback, sizeof fallback, "Message %d", number);
    return std::u16string(fallback, fallback + std::strlen(fallback));
}

// A box that only waits for the server does not count: the loss replaces it with the message, or
// the player would wait on a connection that is gone.
bool IsLoginMessageOpen()
{
    return g_login.loginPopup != nullptr && IsValidObject(g_login.loginPopup) && g_login.loginPopupIsMessage;
}

void ShowConnectionLostMessage(const std::string& reason)
{
    // A dragged gump would be left without its drop.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
        if (g->IsKind(GumpKind::Drag)) {
            delete g;
            break;
        }
    }
    // Why the server went away is what a player can report; the log alone hides it.
    const std::string text = reason.empty() ? std::string("Connection lost") : "Connection lost (" + reason + ")";
    ReportMessage("%s", text.c_str());
    // Nothing of the session works without its connection: not the world (the paperdoll that
    // holds the log-out button comes from the server), nor the server or character list. The
    // button leads to a fresh main menu, from which the next login starts.
    ShowLoginMessage(text.c_str(), nullptr, true, false);
}


// --- Window title

void SetWindowTitleText(const std::string& text)
{
    std::string title = "Velmora Online";
    if (!text.empty())
        title += " - " + text;
    platform::GetBackend().SetTitle(title);
}


void AbandonLogin()
{
    CancelLoginConnect();
    SetConnectionExpected(false);
    g_login.onGameServer = false;
    Disconnect();
    SetWindowTitleText("");
}

// --- Connection steps

void SelectLoginServerAddress()
{
    SetLoginConfirmed(false);
    EnsureConnection();
    if (GameConnection* main = GetMainConnection()) {
        main->SetGameMode(false);
        main->SetGameServerKey(false);
    }
    ConfigSettings& s = GetConfigSettings();
    if (HasEditServer()) {
        g_login.selectedAddress = s.editServerAddress;
        g_login.selectedPort = s.editServerPort;
        return;
    }
    // Without a login server there is nowhere to connect: the connect fails and the screen says so.
    if (s.currentLoginServer < 0 || s.currentLoginServer >= static_cast<int32_t>(s.loginServers.size())) {
        g_login.selectedAddress = 0;
        g_login.selectedPort = 0;
        return;
    }
    const LoginServerEntry& entry = s.loginServers[static_cast<size_t>(s.currentLoginServer)];
    if (entry.host.empty()) {
        g_login.selectedAddress = entry.address;
        g_login.selectedPort = entry.port;
        return;
    }
    int32_t a = 0, b = 0, c = 0, d = 0, port = 0;
    ResolveHostPort(entry.host, a, b, c, d, port);
    g_login.selectedAddress = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b & 0xFF) << 16 |
                              static_cast<uint32_t>(c & 0xFF) << 8 | static_cast<uint32_t>(d & 0xFF);
    g_login.selectedPort = static_cast<uint16_t>(port);
}

bool VerifyAccount(const std::string& account, const std::string& password, uint8_t key)
{
    ShowLoginPopup("Verifying Account... ", AcctLoginOwner(), true, false, false, false);
    StartLoginAnswerWait();
    EnsureConnection();
    GameConnection* main = GetMainConnection();
    return main != nullptr && main->QueuePacket(BuildAccountLogin(account, password, key).Bytes());
}

void ConnectToLoginServer(Gump* gump)
{
    // The game server's connection is left on purpose: its records go with it, or the next pump
    // would find the closed connection and report it lost over the new login's waiting box.
    CancelLoginConnect();
    const std::vector<ConnectionRecord*> records(GetConnectionRecords().begin(), GetConnectionRecords().end());
    for (ConnectionRecord* record : records)
        if (record->connection == GetMainConnection())
            RemoveConnectionRecord(record);
    g_login.onGameServer = false;
    Disconnect();
    StartLoginConnection(gump, nullptr);
}


namespace {

// Bit n for each "map<n>.mul" of the data-file table; bit 1 stands for map 0's twin.
uint32_t MapFileMask()
{
    uint32_t mask = 0;
    if (IsMulFilePresent(kMulMap0))
        mask |= 1u | 2u;
    if (IsMulFilePresent(kMulMap2))
        mask |= 1u << 2;
    if (IsMulFilePresent(kMulMap3))
        mask |= 1u << 3;
    if (IsMulFilePresent(kMulMap4))
        mask |= 1u << 4;
    return mask;
}

} // namespace

std::array<uint8_t, 30> ClientInfoBlock(uint8_t resend, uint8_t profession)
{
    std::array<uint8_t, 30> block{};
    const uint32_t mask = MapFileMask();
    block[5] = static_cast<uint8_t>(mask);
    block[6] = static_cast<uint8_t>(mask >> 8);
    block[9] = resend;
    ConfigSettings& s = GetConfigSettings();
    ++s.clientLogin;
    WriteGlobalConfigKey(ConfigKey::ClientLogin, std::to_string(s.clientLogin));
    const auto counter = static_cast<uint32_t>(s.clientLogin);
    block[10] = static_cast<uint8_t>(counter >> 24);
    block[11] = static_cast<uint8_t>(counter >> 16);
    block[12] = static_cast<uint8_t>(counter >> 8);
    block[13] = static_cast<uint8_t>(counter);
    block[14] = profession;
    return block;
}

void SendPlayCharacter(const std::string& name, const std::string&, int32_t slot)
{
    ShowLoginPopup("Entering Aurelane...", static_cast<Gump*>(g_login.loginGump), true, false, false, false);
    const std::array<uint8_t, 30> block = ClientInfoBlock(ServerConfigFiles::ResendFlag() ? 1 : 0, 0);
    SendPacket(BuildPlayCharacter(name, std::span<const uint8_t, 30>(block), static_cast<uint32_t>(slot)));
}

// --- Character list

int32_t GetCharacterCount()
{
    LoginGump* gump = Login().loginGump;
    return gump != nullptr && IsValidObject(gump) && Login().countedList == gump ? Login().countedRows : 0;
}
