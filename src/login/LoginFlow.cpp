// The login flow's state, its connection steps and entering the world.
#include "login/LoginFlow.h"
#include "core/ServerConfigFiles.h"
#include "login/CharacterSelect.h"
#include "core/Session.h"
#include "login/CharCreationGump.h"
#include "login/LoginScreens.h"
#include "login/ProfessionGump.h"
#include "login/TownMapGump.h"
#include "login/LoginState.h"
#include "core/SystemInfo.h"
#include "login/ServerList.h"

#include "core/Memory.h"
#include "core/Config.h"
#include "login/Professions.h"
#include "core/ConfigKeys.h"
#include "core/LocalizedText.h"
#include "core/MulFiles.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Report.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "graphics/TextStyle.h"
#include "world/SceneGrid.h"
#include "world/TransparencyCircle.h"
#include "gumps/character/ObjectProperties.h"
#include "gumps/interaction/InteractionGumps.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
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

// --- Lists

void ResetLoginFlowLists()
{
    Login().servers.clear();
    Login().locations.clear();
    for (CharacterSlot& slot : Login().slots)
        slot = CharacterSlot{};
    Login().announcedSlotCount = 0;
    Login().creationServerIndex = 0;
    Login().currentCharacterSlot = GetConfigSettings().defaultChar;
}

void FreeLoginFlowLists()
{
    CancelLoginConnect();
    DestroyLatencyProbe();
    Login().servers.clear();
    Login().servers.shrink_to_fit();
    Login().locations.clear();
    Login().locations.shrink_to_fit();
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

// --- Window title

void SetLoginWindowTitle()
{
    const ConfigSettings& s = GetConfigSettings();
    std::string text = s.accountName;
    if (!s.accountLastName.empty())
        text += " " + s.accountLastName;
    if (Login().onGameServer)
        text += " (" + s.shardName + ")";
    SetWindowTitleText(text);
}

void ConnectToGameServer(uint32_t address, uint16_t port)
{
    ConnectionRecord* record = GetCurrentConnectionRecord();
    if (address == 0) {
        DeleteLoginPopup();
        std::u16string text = LocalizedText(3000015);
        ShowLoginPopup(text.c_str(), AcctLoginOwner(), false, false, true, false);
        // It says all there is to say: the closed connection adds no "Connection lost".
        Login().loginPopupIsMessage = true;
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
            connection->QueuePacket(BuildGameServerLogin(GetConnectionSeed(), s.accountName, Login().accountPassword).Bytes());
            char text[300];
            std::snprintf(text, sizeof text, "Logging into %s.", record->name.c_str());
            ShowSystemMessage(0, 3, text);
        }
        return;
    }
    SetWindowTitleText("Connecting...");
    StartGameServerConnect(address, port);
}

// --- Screens

void ForgetLoginScreens()
{
    LoginState& login = Login();
    DeleteLoginGump();
    if (login.combinedChooser != nullptr && IsValidObject(login.combinedChooser))
        delete login.combinedChooser;
    login.combinedChooser = nullptr;
    login.closeCombinedChooser = false;
    if (login.serverList != nullptr)
        delete login.serverList;
    login.serverList = nullptr;
    if (login.mainMenu != nullptr)
        delete login.mainMenu;
    login.mainMenu = nullptr;
    login.acctLogin = nullptr;
    // The creation screens stay hidden in the tree while the character is made; entering the
    // world (or leaving) ends them.
    if (CharCreationGump* creation = GetCharCreationGump(); creation != nullptr && IsValidObject(creation))
        delete creation;
    if (ProfessionGump* profession = GetProfessionGump(); profession != nullptr && IsValidObject(profession))
        delete profession;
    DeleteTownMap();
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
        SetWindowClientSize(0, 0, GetGameAreaWidth(), GetGameAreaHeight());
    }
    // The roof over the player is cut from the start: the houses and the other items around it
    // came after the login confirmation placed the player, and standing still never re-tests it.
    UpdateCeilingZ();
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
    Login() = LoginState{};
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
