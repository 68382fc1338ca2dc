// Switching the displayed world from one shard connection to another: the world is cleared but
// for the player, the other record's connection becomes the main one, and the player state saved
// for that shard comes back.
#include "login/LoginFlow.h"
#include "login/LoginState.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/GameConnection.h"
#include "ui/CommandMenu.h"
#include "ui/Cursor.h"
#include "ui/SpeechQueue.h"
#include "world/BodyTables.h"
#include "world/Effects.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Terrain.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <cstdio>
#include <vector>

namespace {

ConnectionRecord* RecordWithId(uint32_t id)
{
    for (ConnectionRecord* r : GetConnectionRecords())
        if (r->id == id)
            return r;
    return nullptr;
}

} // namespace

void ClearWorldForSwitch()
{
    if (IsValidObject(ThePlayer)) {
        // Every layer slot, 0 to 29: no item of the old shard stays on the player.
        for (int32_t layer = 0; layer < kMobileLayers; ++layer) {
            Item* item = ThePlayer->m_layers[layer];
            if (IsValidObject(item))
                item->Release();
            ThePlayer->m_layers[layer] = nullptr;
        }
        ThePlayer->ResetUpdateRange();
    }
    const bool placed = IsValidObject(ThePlayer) && ThePlayer->m_removed == 0;
    const int32_t x = placed ? ThePlayer->m_x : 0, y = placed ? ThePlayer->m_y : 0, z = placed ? ThePlayer->m_z : 0;
    DeleteAllEffects();
    ReleaseAllWorldObjects();
    // The release takes the player out of the world too; it stays where it stood until the
    // server places it on the other shard.
    if (placed)
        ThePlayer->PlaceAt(PackXY(x, y), z);
    ResetTerrainCache();
    ResetWalkQueue();
    ResetUpdateRangeState();
}

void SwitchToConnection(ConnectionRecord* record)
{
    if (record == nullptr)
        return;
    ShowSystemMessage(0, 3, "Switching server!");
    SetMainConnection(record->connection);
    StoredPlayerSerial = record->playerSerial;
    if (IsValidObject(ThePlayer)) {
        ThePlayer->SetSerial(record->playerSerial);
        ThePlayer->SetUpdateRange(record->updateRange);
        for (int32_t i = 0; i < 5; ++i)
            ThePlayer->m_walkKeys[i] = record->trackedSerials[i];
    }
    CurrentSeason = record->season;
    CurrentFacet = static_cast<uint8_t>(record->facet);
    char text[256];
    std::snprintf(text, sizeof text, "=tp (%d %d %d)", record->playerX, record->playerY, record->playerZ);
    SendSpeechAscii(text, 0);
    SetWindowTitleText((GetAccountName() + " (" + record->name + ")").substr(0, 63));
}

void SaveConnectionState()
{
    ConnectionRecord* record = nullptr;
    for (ConnectionRecord* r : GetConnectionRecords())
        if (r->connection != nullptr && r->connection == GetMainConnection())
            record = r;
    if (record == nullptr || !IsValidObject(ThePlayer))
        return;
    record->playerX = ThePlayer->m_x;
    record->playerY = ThePlayer->m_y;
    record->playerZ = ThePlayer->m_z;
    record->updateRange = static_cast<uint8_t>(ThePlayer->GetUpdateRange());
    record->facet = CurrentFacet;
    record->season = CurrentSeason;
    for (int32_t i = 0; i < 5; ++i)
        record->trackedSerials[i] = ThePlayer->m_walkKeys[i];
}

namespace {

// What the open shard menu does with its choice.
void (*g_menuThen)(uint32_t) = nullptr;

void ShardChosen(int32_t id, void*)
{
    void (*then)(uint32_t) = g_menuThen;
    g_menuThen = nullptr;
    if (then != nullptr && id > 0)
        then(static_cast<uint32_t>(id));
}

void SwitchToChosen(uint32_t id) { SelectShard(id); }

void DropChosen(uint32_t id)
{
    if (ConnectionRecord* record = RecordWithId(id))
        record->drop = 1;
}

} // namespace

void ShowShardMenu(bool greyCurrent, void (*then)(uint32_t recordId))
{
    std::vector<CommandMenuItem> items;
    for (ConnectionRecord* r : GetConnectionRecords()) {
        CommandMenuItem item(r->name, static_cast<int32_t>(r->id));
        if (r->connection != nullptr && r->connection == GetMainConnection()) {
            item.greyed = greyCurrent;
            SaveConnectionState();
        }
        if (r->connection == nullptr || !r->connection->IsLoggedIn()) {
            item.text += " (connecting)";
            item.greyed = true;
        }
        // "&" would mark a key letter in a shard's own name.
        for (char& c : item.text)
            c = c == '&' ? '+' : c;
        items.push_back(std::move(item));
    }
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    g_menuThen = then;
    OpenCommandMenu(std::move(items), x, y, ShardChosen, nullptr);
}

void SelectShard(int64_t recordId)
{
    if (recordId == kShardMenu) {
        ShowShardMenu(true, SwitchToChosen);
        return;
    }
    if (recordId <= 0 || recordId > UINT32_MAX)
        return;
    ConnectionRecord* record = RecordWithId(static_cast<uint32_t>(recordId));
    if (record == nullptr || record->connection == nullptr || record->connection == GetMainConnection())
        return;
    ClearWorldForSwitch();
    SwitchToConnection(record);
}

void PickShardFromMenu() { ShowShardMenu(false, DropChosen); }
