// The login flow's state, its connection steps and entering the world.
#include "login/LoginFlow.h"
#include "core/ServerConfigFiles.h"
#include "login/CharacterSelect.h"
#include "core/Session.h"
#include "login/LoginScreens.h"
#include "login/LoginState.h"
#include "core/SystemInfo.h"
#include "login/ServerList.h"

#include "core/Memory.h"
#include "core/Config.h"
#include "login/Professions.h"
#include "core/ConfigKeys.h"
#include "core/LocalizedText.h"
#include "core/MulFiles.h"
#include "core/Placeholder.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Report.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/TextStyle.h"
#include "world/TransparencyCircle.h"
#include "gumps/character/ObjectProperties.h"
#include "gumps/interaction/InteractionGumps.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Desktop.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/MapGump.h"
#include "ui/SpeechLine.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "services/ServiceSocket.h"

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

// --- Lists

void ResetLoginFlowLists()
{
    g_login.servers.clear();
    g_login.locations.clear();
    for (CharacterSlot& slot : g_login.slots)
        slot = CharacterSlot{};
    g_login.announcedSlotCount = 0;
    g_login.creationServerIndex = 0;
    g_login.currentCharacterSlot = GetConfigSettings().defaultChar;
}

void FreeLoginFlowLists()
{
    CancelLoginConnect();
    DestroyLatencyProbe();
    g_login.servers.clear();
    g_login.servers.shrink_to_fit();
    g_login.locations.clear();
    g_login.locations.shrink_to_fit();
}

// --- Feature flags

void HandleFeatures(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint16_t field = r.U16();
    if (!r.ok())
        return;
    SetEnabledFeatures(field);
    ServerConfigFiles::SetEnabled((field & 2) != 0);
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
    AttachGump(box, nullptr, 1);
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

void SetLoginWindowTitle()
{
    const ConfigSettings& s = GetConfigSettings();
    std::string text = s.accountName;
    if (!s.accountLastName.empty())
        text += " " + s.accountLastName;
    if (g_login.onGameServer)
        text += " (" + s.shardName + ")";
    SetWindowTitleText(text);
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

void ConnectToGameServer(uint32_t address, uint16_t port)
{
    ConnectionRecord* record = GetCurrentConnectionRecord();
    if (address == 0) {
        DeleteLoginPopup();
        std::u16string text = LocalizedText(3000015);
        ShowLoginPopup(text.c_str(), AcctLoginOwner(), false, false, true, false);
        // It says all there is to say: the closed connection adds no "Connection lost".
        g_login.loginPopupIsMessage = true;
        if (record != nullptr && record->connection != nullptr)
            record->connection->Close();
        return;
    }
    if (record != nullptr && record->connection != nullptr && record->connection->IsFurtherShard()) {
        GameConnection* old = record->connection;
        old->Close();
        ScheduleSocketDelete(old);
        auto* connection = new GameConnection;
        connection->SetGameServerKey(true);
        connection->SetFurtherShard(true);
        record->connection = connection;
        if (GetMainConnection() == old)
            SetMainConnection(connection);
        if (connection->Connect(address, port)) {
            connection->SetGameMode(true);
            const ConfigSettings& s = GetConfigSettings();
            connection->QueuePacket(BuildGameServerLogin(GetConnectionSeed(), s.accountName, g_login.accountPassword).Bytes());
            char text[300];
            std::snprintf(text, sizeof text, "Logging into %s.", record->name.c_str());
            ShowSystemMessage(0, 3, text);
        }
        return;
    }
    SetWindowTitleText("Connecting...");
    StartGameServerConnect(address, port);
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

} // namespace

void SendPlayCharacter(const std::string& name, const std::string&, int32_t slot)
{
    ShowLoginPopup("Entering Aurelane...", static_cast<Gump*>(g_login.loginGump), true, false, false, false);
    const std::array<uint8_t, 30> block = ClientInfoBlock(0, 0);
    SendPacket(BuildPlayCharacter(name, std::span<const uint8_t, 30>(block), static_cast<uint32_t>(slot)));
}

void SendCreateCharacter(const CharacterCreationValues& values, Gump* owner)
{
    ShowLoginPopup("Creating character... ", owner, true, false, false, true);
    const std::array<uint8_t, 30> block = ClientInfoBlock(0, static_cast<uint8_t>(CreationChoices().profession));
    SendPacket(BuildCreateCharacter(GetCharacterName(), std::span<const uint8_t, 30>(block), values));
}

// --- Entering the world

void EnterWorld()
{
    SetTextStyle(0);
    SetUnicodeFont(1);
    SetOption(StringOpt::GamePlayWindowSize, u"640x480");
    ReadConfigFile("qv.cfg", true);
    SetMusicEnabled(GetOption(BoolOpt::Music));
    SetSoundEnabled(GetOption(BoolOpt::Sound));
    if (GetOption(BoolOpt::Sound))
        SetSoundVolume(GetOption(IntOpt::SoundVol));
    LoadMacros();

    if (Gump* map = GetMapGump(); map != nullptr && IsValidObject(map))
        map->m_visible = 1;
    SetInWorld(true);
    SetInGame(true);
    if (SpeechLine* line = GetSpeechLine())
        line->UpdateSpeechLabel();

    SyncScreenMode(GetOption(BoolOpt::FullScreen));
    // The login screens and the last waiting box are not closable gumps: they go by name.
    DeleteLoginPopup();
    ForgetLoginScreens();
    CloseGumpsExceptPersistent();
    // The service channel connects (when configured) before the desktop asks for its windows.
    StartServiceConnection(StoredPlayerSerial);
    RestoreDesktop();
    // The item-properties window lives from here on (collapsed until something is shown).
    CreateItemPropsGump();
    TransparencyCircle::SetCenter(GetGameAreaWidth() / 2, GetGameAreaHeight() / 2 - 5);
    if (!GetOption(BoolOpt::FullScreen)) {
        RefreshGameAreaEdges();
        ResetGdiDC();
        platform::GetBackend().SetClientSize(0, 0, GetGameAreaWidth(), GetGameAreaHeight());
    }
    InvalidateWholeView();
    // A client without its map files is told so once it is in the world.
    if (HasInstallFlag(1)) {
        const std::u16string text = LocalizedText(1062552);
        ShowMessage(text.c_str(), nullptr, 1, 0, 1, 0);
    }
}

void HandleLoginComplete(std::span<const uint8_t>) { EnterWorld(); }

// --- Tests

void ResetLoginStateForTesting()
{
    CancelLoginConnect();
    DestroyLatencyProbe();
    DeleteLoginPopup();
    ForgetLoginScreens();
    g_login = LoginState{};
    ResetSession();
}


namespace {

// The login flow's part of a lost connection: the shard switch, and the message.
class LoginConnectionObserver final : public ConnectionObserver {
public:
    void OnSwitchConnection(ConnectionRecord& next) override
    {
        ClearWorldForSwitch();
        SwitchToConnection(&next);
    }
    void OnShowConnectionLoss(const std::string& reason) override
    {
        if (!IsLoginMessageOpen())
            ShowConnectionLostMessage(reason);
    }
};

class LoginGameServerConnector final : public GameServerConnector {
public:
    void Connect(uint32_t address, uint16_t port) override { ConnectToGameServer(address, port); }
};

} // namespace

void RegisterLoginConnectionObserver()
{
    static LoginConnectionObserver observer;
    AddConnectionObserver(&observer);
    static LoginGameServerConnector connector;
    SetGameServerConnector(&connector);
}
