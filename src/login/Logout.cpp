// Leaving play: logout back to the main menu, quitting, and the reset of the world state.
#include "login/LoginFlow.h"
#include "core/Session.h"
#include "login/LoginScreens.h"
#include "login/LoginState.h"

#include "core/Memory.h"
#include "core/Config.h"
#include "core/ProgramState.h"
#include "core/ServerConfigFiles.h"
#include "graphics/BackBuffer.h"
#include "gumps/character/CharacterGumps.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "services/ServiceSocket.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/MapGump.h"
#include "ui/NameBars.h"
#include "ui/WindowServices.h"
#include "world/BodyTables.h"
#include "world/Effects.h"
#include "world/Mobile.h"
#include "world/Terrain.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <vector>

namespace {

// Sends what the connection holds (the log-out notice above all) before it closes.
void FlushAndClose(GameConnection* connection)
{
    if (connection == nullptr || !connection->IsOpen())
        return;
    if (connection->HasPendingSend()) {
        connection->SetBlocking();
        connection->FlushAll();
    }
    if (connection->IsOpen())
        connection->Close();
}

// Message boxes survive the closing of the ordinary gumps; a fresh main menu needs none of them.
void DeleteWaitingBoxes()
{
    DeleteLoginPopup();
    std::vector<Gump*> boxes;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (g->IsKind(GumpKind::Waiting))
            boxes.push_back(g);
    for (Gump* box : boxes)
        if (IsValidObject(box))
            delete box;
}

void FinishQuit()
{
    ResetSessionState();
    CloseGumpsExceptPersistent();
    // The normal shutdown: the main loop ends, the connections close and the exit handlers run.
    SetNetworkQuitting(true);
    platform::GetBackend().PostQuitMessage(0);
}

} // namespace

void ResetSessionState()
{
    SetFacet(0);
    CurrentSeason = 0;
    // Effects and their chains go with the session, before the mobiles they name.
    DeleteAllEffects();
    ReleaseAllWorldObjects();
    ResetTerrainCache();
    ResetWalkQueue();
    ResetUpdateRangeState();
}

void LogOutToLoginScreen()
{
    // Settings kept by the server were saved and sent before its confirmation; the mode ends
    // below, and a local copy would go to an account folder that is no longer named.
    const bool serverSettings = ServerConfigFiles::IsEnabled();
    if (WaitForSettingsBeforeLeaving(false))
        return;
    CancelLoginConnect();
    // The desktop is written while the world and the character's names are still there.
    if (!serverSettings)
        SaveDesktop();
    const std::vector<ConnectionRecord*> records(GetConnectionRecords().begin(), GetConnectionRecords().end());
    for (ConnectionRecord* record : records) {
        if (GameConnection* connection = record->connection) {
            connection->QueuePacket(BuildLogoutNotice().Bytes());
            FlushAndClose(connection);
            ScheduleSocketDelete(connection);
            if (GetMainConnection() == connection)
                SetMainConnection(nullptr);
            record->connection = nullptr;
        }
        RemoveConnectionRecord(record);
    }
    EnsureConnection();
    // The player object stays for the next login: its stats are no longer known.
    if (ThePlayer != nullptr && IsValidObject(ThePlayer))
        for (int32_t& stat : ThePlayer->m_rememberedStats)
            stat = -1;
    HidePointerGump();
    SetInWorld(false);
    SetInGame(false);
    SetConnectionExpected(false);
    SetLoginConfirmed(false);
    Login().onGameServer = false;

    ResetSessionState();
    DeleteWaitingBoxes();
    ForgetLoginScreens();
    CloseGumpsExceptPersistent();
    ClearSavedGumpPositions();
    if (Gump* map = GetMapGump(); map != nullptr && IsValidObject(map))
        map->m_visible = 0;
    SetWindowTitleText("");
    SetShardName("");
    SetCharacterName("");
    RecreateServiceSocket();
    ClearBackBuffer();
    CreateMainMenu();
    // The next character starts without this one's party.
    GetPartyMemberTable().Reset();
}

void QuitGame()
{
    const bool serverSettings = ServerConfigFiles::IsEnabled();
    if (WaitForSettingsBeforeLeaving(true))
        return;
    if (!serverSettings)
        SaveDesktop();
    SetInWorld(false);
    FinishQuit();
}

namespace {
class LoginSession final : public SessionActions {
public:
    void QuitGame() override { ::QuitGame(); }
    void LogOutToLoginScreen() override { ::LogOutToLoginScreen(); }
    void WaitingBoxClosing(Gump* box) override { ForgetLoginPopup(box); }
    void ConnectToShard(const std::string& name) override { ::ConnectToShard(name); }
    void SwitchShard() override { SelectShard(kShardMenu); }
    void DropShard() override { PickShardFromMenu(); }
};
LoginSession g_session;
} // namespace

void RegisterLoginSession() { SetSessionActions(&g_session); }
