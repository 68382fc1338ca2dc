// The radar's recompute after a one-tile step: the large radar (100 x 100 cells) over a dense map
// with a static on every tile, foliage and houses, next to the least any radar does, a plain loop
// that reads each cell's land graphic from the same map blocks and looks up its colour. The goal
// is within 10x of the baseline.
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/RadarArt.h"
#include "fixtures/TerrainWriters.h"
#include "fixtures/WorldWriters.h"
#include "core/DataFiles.h"
#include "core/LittleEndian.h"
#include "graphics/BackBuffer.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/RadarGump.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/Multis.h"
#include "world/Terrain.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The patch of filled map is centred at (1000, 1000) and runs from 928 to 1071 on both axes. A
// 100-cell view reaches from 950 to 1049, or to 1050 after the step, so the land lookup stays
// inside it.
constexpr int32_t kCentre = 1000;
constexpr int32_t kRadius = 72;
constexpr uint16_t kWall = 0x0080, kTree = 0x0CCA, kLeaves = 0x0CCB, kFloor = 0x04A9;

// Writes a small client folder, opens it, and builds the world and the radar gump on top. The
// order matters: the files are complete before they are opened, and the houses and the map centre
// are in place before the gump opens.
class RadarScene {
public:
    RadarScene()
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        platform::SetBackend(std::move(backend));
        fixtures::MapWriter map(6144, 4096, 3, 0);
        std::vector<fixtures::StaticDef> statics;
        // Land, altitude and static come from arithmetic on the coordinates, so each run gets the
        // same map. Cell (1000, 1000) has 10000 % 5 == 0, hence land 168, at altitude 20000 % 9 =
        // 2.
        for (int32_t y = kCentre - kRadius; y < kCentre + kRadius; ++y)
            for (int32_t x = kCentre - kRadius; x < kCentre + kRadius; ++x) {
                map.SetCell(x, y, static_cast<uint16_t>((x * 7 + y * 3) % 5 == 0 ? 168 : 3),
                            static_cast<int8_t>((x * 13 + y * 7) % 9));
                // The leaves test comes first and wins where both match. At (1000, 1000) the sum
                // 2000 leaves 9 modulo 11, so the product test decides and gives a tree.
                const uint16_t graphic = (x + y) % 11 == 0 ? kLeaves : (x * y) % 5 == 0 ? kTree : kFloor;
                statics.push_back({x, y, graphic, static_cast<int8_t>((x + 2 * y) % 6), 0});
            }
        map.Write(m_folder / "map0.mul");
        fixtures::WriteStatics(m_folder / "staidx0.mul", m_folder / "statics0.mul", 4096, statics);
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({{3, 0, 0, "grass"}},
                                                                  {{kWall, 0x50, 0, 0, 0, 0, 0, 0, 20, "wall"},
                                                                   {kTree, 0x40, 0, 0, 0, 0, 0, 0, 20, "tree"},
                                                                   {kLeaves, 0x20000, 0, 0, 0, 0, 0, 0, 10, "leaves"},
                                                                   {kFloor, 0x200, 0, 0, 0, 0, 0, 0, 0, "floor"}}));
        fixtures::WriteGumpArt(m_folder.Path(), fixtures::DemoRadarGumpArt());
        fixtures::WriteDemoRadarColours(m_folder.Path());
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        SetDataDirectory(m_folder.Path());
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        InitGumpManager();
        RegisterCharacterWindows();
        WorldModelStartup();
        CurrentFacet = 0;
        // Houses: walls around a floor, 12 x 12 each, in a row through the view.
        uint32_t serial = 0x40003000;
        // House origins are 14 tiles apart, from x = 960 to 1030 at y = 994, which leaves two free
        // columns between neighbours 12 wide.
        for (int32_t h = 0; h < 6; ++h) {
            std::vector<MultiComponent> pieces;
            // Each pass adds one piece to each of the four sides. The corners belong to two sides,
            // so they are added twice: 48 pieces on 44 positions.
            for (int16_t d = 0; d < 12; ++d) {
                pieces.push_back({kWall, 0, d, 0, 0});
                pieces.push_back({kWall, 0, d, 11, 0});
                pieces.push_back({kWall, 0, 0, d, 0});
                pieces.push_back({kWall, 0, 11, d, 0});
            }
            Item* house = CreateItem(serial++, 0x4000, 0);
            house->PlaceAt(PackXY(kCentre - 40 + 14 * h, kCentre - 6), 0);
            BuildMultiFromComponents(house, pieces);
        }
        MapCenterX = kCentre;
        MapCenterY = kCentre;
        m_radar = GumpCast<RadarGump>(OpenGump(nullptr, kSmallRadarGumpKind, nullptr, false, false));
    }

    RadarGump* m_radar = nullptr;

private:
    // Members are destroyed in reverse order, so m_files goes before the folder it was opened
    // from.
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
};

// Built at the first call and kept until the program ends. Both benchmarks call it ahead of their
// loops, so the setup is not timed.
RadarScene& Scene()
{
    static RadarScene scene;
    return scene;
}

void BM_RadarLandColourLookup(benchmark::State& state)
{
    RadarGump* radar = Scene().m_radar;
    const int32_t gw = radar->m_gridWidth, gh = radar->m_gridHeight;
    std::vector<uint16_t> grid(static_cast<size_t>(gw) * gh);
    int32_t step = 0;
    for (auto _ : state) {
        // The left edge alternates between two neighbouring columns, 950 and 951 for a grid 100
        // wide, to match the step the rebuild benchmark takes.
        const int32_t left = kCentre + (step++ & 1) - gw / 2, top = kCentre - gh / 2;
        for (int32_t r = 0; r < gh; ++r)
            for (int32_t c = 0; c < gw; ++c) {
                const int32_t x = left + c, y = top + r;
                // Blocks are 8 x 8 cells, numbered down each column first. Cell (950, 950) lies in
                // block column 118, row 118.
                std::span<const uint8_t> block = GetMapBlock((x / 8) * MapBlocksY + y / 8);
                // A block has a 4-byte header, then 3 bytes a cell, row by row, with the graphic
                // in the first two. Cell (6, 6) of a block is number 54, at byte 166.
                const uint16_t graphic = ReadLe16(block.data() + 4 + 3 * ((y % 8) * 8 + x % 8));
                grid[static_cast<size_t>(r) * gw + c] = radar->ColourTable()[graphic & 0x3FFF];
            }
        benchmark::DoNotOptimize(grid.data());
    }
    state.SetItemsProcessed(state.iterations() * gw * gh);
}
BENCHMARK(BM_RadarLandColourLookup);

void BM_RadarRebuildAfterAStep(benchmark::State& state)
{
    RadarGump* radar = Scene().m_radar;
    int32_t step = 0;
    for (auto _ : state) {
        // The centre switches between 1000 and 1001, so from the second iteration on each rebuild
        // follows a one-tile move.
        MapCenterX = kCentre + (step++ & 1);
        radar->Rebuild();
        benchmark::ClobberMemory();
    }
    // An even number of iterations ends at 1001, and the scene outlives this run, so the centre is
    // put back.
    MapCenterX = kCentre;
    state.SetItemsProcessed(state.iterations() * radar->m_gridWidth * radar->m_gridHeight);
}
BENCHMARK(BM_RadarRebuildAfterAStep);

} // namespace
