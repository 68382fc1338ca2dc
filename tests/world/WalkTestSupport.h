// A small walkable world: a tiledata of land and things with the flags the step test reads, a
// 60 x 60 square of grass at altitude 0 around (10, 10), the player standing at (10, 10), a
// current connection record and a sink that records every packet sent.
#pragma once

#include "core/DataFiles.h"
#include "fixtures/SentPackets.h"
#include "fixtures/TempDir.h"
#include "fixtures/WorldWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/Pathfinding.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace fixtures {

inline constexpr int32_t kWalkGrass = 3;
inline constexpr int32_t kWalkWater = 168;    // wet and impassable land
inline constexpr int32_t kWalkWall = 0x0080;  // impassable, 20 high
inline constexpr int32_t kWalkFloor = 0x04A9; // a surface without height
inline constexpr int32_t kWalkStairs = 0x0800; // surface and step-up, 10 high (top 5)
inline constexpr int32_t kWalkDoor = 1682;    // impassable, but a ghost walks through
inline constexpr int32_t kWalkRaft = 0x0900;  // wet surface
inline constexpr int32_t kWalkCoins = 3821;   // stackable
inline constexpr int32_t kWalkChest = 0x0E40; // a container

inline std::vector<ItemTileDef> WalkItemTiles()
{
    return {
        {kWalkWall, 0x40, 255, 0, 0, 0, 0, 0, 20, "wall"},
        {kWalkFloor, 0x200, 255, 0, 0, 0, 0, 0, 0, "floor"},
        {kWalkStairs, 0x600, 255, 0, 0, 0, 0, 0, 10, "stairs"},
        {kWalkDoor, 0x40, 255, 0, 0, 0, 0, 0, 20, "door"},
        {kWalkRaft, 0x280, 255, 0, 0, 0, 0, 0, 2, "raft"},
        {kWalkCoins, 0x800, 0, 0, 0, 0, 0, 0, 0, "coins"},
        {kWalkChest, 0x200000, 20, 0, 0, 0, 0, 0, 4, "chest"},
    };
}

class WalkWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.WriteFile("tiledata.mul", MakeTiledata({{kWalkGrass, 0, 0, "grass"}, {kWalkWater, 0xC0, 0, "water"}},
                                                     WalkItemTiles()));
        SetDataDirectory(m_dir.Path().string());
        WorldModelStartup();
        BuildDrawOrder();
        ClearCellGrid();
        ResetSceneFlags();
        CurrentFacet = 0;
        ResetView();
        DeathFadeCounter = 0;
        ViewWrapOffset = 0;
        GameAreaPositionX = GameAreaPositionY = 0;
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        RepaintDirtyRects();
        MapCenterX = 10, MapCenterY = 10, MapCenterZ = 0;
        MoveCellWindow();
        for (int32_t y = -20; y < 40; ++y)
            for (int32_t x = -20; x < 40; ++x)
                AllocLandTile(kWalkGrass, x, y, 0)->PlaceInCellGrid();
        m_player = CreatePlayerObject(0x00000ABC);
        m_player->SetGraphic(400);
        m_player->PlaceAt(PackXY(10, 10), 0);
        ResetWalkQueue();
        m_record = AddConnectionRecord("walk", nullptr);
        SetCurrentConnectionRecord(m_record);
        SetSentPacketSink(&m_sentRecorder);
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        SetCurrentConnectionRecord(nullptr);
        ShutdownConnections();
        ResetWalkQueue();
        FreePathNodes();
        FlushCellGrid();
        WorldModelShutdown();
        ClearCellGrid();
        ResetSceneFlags();
        ResetView();
        ViewOffset = {0, 0};
        SetDataDirectory({});
    }

    static StaticObject* Put(int32_t graphic, int32_t x, int32_t y, int32_t z)
    {
        StaticObject* object = AllocStaticObject(graphic);
        object->PlaceAt(PackXY(x, y), z);
        return object;
    }
    // Takes the land of a cell away (a hole in the map).
    static void RemoveLand(int32_t x, int32_t y)
    {
        std::vector<WorldObject*> land;
        for (WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext)
            if (o->IsLand() && o->m_x == x && o->m_y == y)
                land.push_back(o);
        for (WorldObject* o : land) {
            o->RemoveFromCellGrid();
            o->Release();
        }
    }
    // Replaces the land of a cell.
    static void SetLand(int32_t graphic, int32_t x, int32_t y, int32_t z)
    {
        RemoveLand(x, y);
        AllocLandTile(graphic, x, y, z)->PlaceInCellGrid();
    }
    std::vector<std::vector<uint8_t>> SentOf(PacketId id) const
    {
        std::vector<std::vector<uint8_t>> of;
        for (const auto& packet : sent)
            if (!packet.empty() && packet[0] == ToByte(id))
                of.push_back(packet);
        return of;
    }
    // Animates until the queue holds no step that waits to be drawn.
    static void AnimateAll()
    {
        for (int32_t i = 0; i < 64 && IsWalkQueueBusy(); ++i)
            WalkTick();
        WalkTick();
    }

    TempDir m_dir;
    PlayerMobile* m_player = nullptr;
    ConnectionRecord* m_record = nullptr;
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

} // namespace fixtures
