// A scene over the scene data set: data files open, world model started, the cell grid empty
// with facet 0's sizes, and a 640 x 480 back buffer whose first full redraw is already done.
#pragma once

#include "core/DataFiles.h"
#include "fixtures/AnimWriters.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/SceneWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "ui/UiHooks.h"
#include "world/BodyTables.h"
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
#include <vector>

namespace fixtures {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteSceneData(m_folder.Path());
        SetDataDirectory(m_folder.Path());
        m_files = std::make_unique<OpenedDataFiles>(m_folder.Path());
        WorldModelStartup();
        LoadMobTypesFromText(MakeMobTypes(DemoMobTypes()));
        BuildDrawOrder();
        ClearCellGrid();
        ResetSceneFlags();
        SetSceneFacetSize(6144, 4096, 5120, 4096);
        DeathFadeCounter = 0;
        ViewWrapOffset = 0;
        GameAreaPositionX = GameAreaPositionY = 0;
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        RepaintDirtyRects();
        ViewOffset = {0, 0};
        MapCenterX = MapCenterY = 0;
    }
    void TearDown() override
    {
        FlushCellGrid();
        WorldModelShutdown();
        FreeMobTypes();
        ClearCellGrid();
        ResetSceneFlags();
        ViewOffset = {0, 0};
        m_files.reset();
        SetDataDirectory({});
    }

    // The objects of a cell from head to tail.
    static std::vector<WorldObject*> CellList(int32_t x, int32_t y)
    {
        std::vector<WorldObject*> list;
        for (WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext)
            list.push_back(o);
        return list;
    }
    static StaticObject* PlaceStatic(int32_t graphic, int32_t x, int32_t y, int32_t z)
    {
        StaticObject* object = AllocStaticObject(graphic);
        object->PlaceAt(PackXY(x, y), z);
        return object;
    }
    static LandTile* PlaceLand(int32_t graphic, int32_t x, int32_t y, int32_t z)
    {
        LandTile* tile = AllocLandTile(graphic, x, y, z);
        tile->PlaceInCellGrid();
        return tile;
    }
    // Centres the cell window on tile (x, y) and puts the tile's top corner at view (dx, dy).
    static void LookAt(int32_t x, int32_t y, int32_t z, int32_t dx, int32_t dy)
    {
        MapCenterX = x;
        MapCenterY = y;
        MoveCellWindow();
        ViewOffset = {(x - y + GetSceneFacetWidth()) * 22 - dx, (x + y) * 22 - z * 4 - dy};
    }
    static uint16_t ViewPixel(int32_t x, int32_t y)
    {
        int32_t n = BackBuffer.width * BackBuffer.height;
        int64_t index = (int64_t{y} * BackBuffer.width + x + ViewWrapOffset) % n;
        return BackBuffer.pixels[index];
    }

    ClientFolder m_folder;
    std::unique_ptr<OpenedDataFiles> m_files;
};

} // namespace fixtures
