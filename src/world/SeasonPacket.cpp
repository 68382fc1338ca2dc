// The season packet 0xBC: the new season and the view rebuilt in its look.
#include "world/BodyTables.h"
#include "world/WorldPackets.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "graphics/BackBuffer.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kDesolation = 4;
constexpr int32_t kDesolationSound = 581;

// The season a received value asks for, given the one it replaces.
int32_t ChosenSeason(int32_t requested, int32_t old)
{
    if (requested >= 0 && requested <= 3)
        return requested;
    if (requested == kDesolation)
        return GetOption(BoolOpt::Desolation) ? kDesolation : old;
    return 0;
}

} // namespace

void HandleSeason(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const int32_t requested = r.U8();
    const int32_t flag = r.U8();
    if (!r.ok())
        return;
    ConnectionRecord* record = GetCurrentConnectionRecord();
    if (record != nullptr && record->connection != nullptr && record->connection != GetMainConnection()) {
        // A background shard keeps its own season for when it becomes current.
        if (CurrentSeason == kDesolation && !(record->season == kDesolation && flag != 0))
            return;
        record->season = ChosenSeason(requested, record->season);
        return;
    }
    if ((CurrentSeason == kDesolation && flag == 0) || requested == CurrentSeason)
        return;
    CurrentSeason = ChosenSeason(requested, CurrentSeason);
    // The land and statics are made again in the new season's graphics.
    const int32_t mapValue = CurrentMapIndex;
    FlushObjectGrid();
    if (PlayerMobile* player = ThePlayer; player != nullptr && IsValidObject(player)) {
        player->RemoveFromCellGrid();
        player->PlaceAt(PackXY(player->m_x, player->m_y), player->m_z);
        SetMapPosition(player->m_x, player->m_y, player->m_z, mapValue);
    }
    ClearBackBuffer();
    UpdateCeilingZ();
    InvalidateWholeView();
    if (CurrentSeason == kDesolation && IsInWorld() && ThePlayer != nullptr)
        PlaySoundAt(kDesolationSound, ThePlayer->m_x, ThePlayer->m_y, 1.0f, 0, 0, 0);
}
