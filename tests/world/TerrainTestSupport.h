// A terrain over real map, statics and multi files: the scene data set plus the facet files a
// test writes in WriteTerrain, the data files open, the world model started with a player, and a
// 640 x 480 view.
#pragma once

#include "core/DataFiles.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/MulWriters.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/TerrainWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <memory>

namespace fixtures {

class TerrainTest : public ::testing::Test {
protected:
    // Map and statics of facet 0 (and of the others a test needs); called before the files open.
    virtual void WriteTerrain() {}

    void SetUp() override
    {
        WriteSceneData(m_folder.Path());
        WriteTerrain();
        SetDataDirectory(m_folder.Path());
        m_files = std::make_unique<OpenedDataFiles>(m_folder.Path());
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
        m_player = CreatePlayerObject(0x00000ABC);
    }
    void TearDown() override
    {
        FlushCellGrid();
        WorldModelShutdown();
        ClearCellGrid();
        ResetSceneFlags();
        CurrentFacet = 0;
        ResetView();
        ViewOffset = {0, 0};
        m_files.reset();
        SetDataDirectory({});
    }

    // The player placed at (x, y) and the view centred there, as after a login.
    void EnterAt(int32_t x, int32_t y)
    {
        int32_t z = GetMapAltitude(x, y);
        m_player->PlaceAt(PackXY(x, y), z);
        SetMapPosition(x, y, z, 0);
    }
    static LandTile* LandAt(int32_t x, int32_t y)
    {
        for (WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext)
            if (o->IsLand() && o->m_x == x && o->m_y == y)
                return static_cast<LandTile*>(o);
        return nullptr;
    }
    std::filesystem::path File(const char* name) const { return m_folder.Path() / name; }

    ClientFolder m_folder;
    std::unique_ptr<OpenedDataFiles> m_files;
    PlayerMobile* m_player = nullptr;
};

} // namespace fixtures
