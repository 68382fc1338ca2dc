// A full repaint of the generated scene with an 18 x 18 house of four floors standing in it (about
// 1,000 components) while the player designs it: the floor markers, a few highlighted pieces, the
// design hues asked for every drawn object and a 100-piece placement ghost under the cursor; next
// to the same repaint with the designer out of design mode and no ghost. And placing one piece on
// that house (the replace, the components placed again, the grid rebuilt) and erasing it, next to
// one repaint in design mode.
#include "core/DataFiles.h"
#include "fixtures/AnimWriters.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/HouseWriters.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/TerrainWriters.h"
#include "graphics/BackBuffer.h"
#include "house/DesignCommands.h"
#include "house/HouseDesigner.h"
#include "ui/UiHooks.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/Multis.h"
#include "world/SceneGrid.h"
#include "world/View.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times repainting a large house inside and outside design mode, and placing and erasing one piece
// on it. HouseScene writes the data files, opens them, starts the world and its hooks, generates
// the terrain and then builds the house from a component list. The benchmarks share that one
// static scene, so each sets the mode it needs before its loop instead of relying on what ran
// earlier. EnterDesignMode and LeaveDesignMode both put the player on the same tile and height,
// which keeps the repaints comparable.
constexpr int32_t kW = 800, kH = 600;
constexpr int32_t kHouseMulti = 40;
constexpr uint32_t kHouse = 0x40200000;

class FixedCursor final : public MultiPreviewCursor {
public:
    // The fixed tile lies 3 east and 4 north of the house's centre at 1000, 1000, so the ghost
    // falls on the house in each repaint.
    bool TileUnderCursor(int32_t& x, int32_t& y) override
    {
        x = 1003;
        y = 996;
        return true;
    }
};

struct HouseScene {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
    std::unique_ptr<fixtures::GeneratedScene> scene;
    Item* house = nullptr;
    std::vector<int32_t> ghost;
    FixedCursor cursor;

    HouseScene()
    {
        fixtures::WriteSceneData(folder.Path());
        auto multis = fixtures::DemoHouseMultis();
        // Two corner pieces are enough to span -9 to 8 on both axes, which is 18 x 18 tiles. The
        // real pieces come later from BuildHouse. This entry has to be in the map before
        // WriteMultis writes it out and the data files are opened.
        multis[kHouseMulti] = {{static_cast<uint16_t>(fixtures::kHouseFoundationTile), -9, -9, 0, 1},
                               {static_cast<uint16_t>(fixtures::kHouseFoundationTile), 8, 8, 0, 1}};
        fixtures::WriteMultis(folder.Path(), multis);
        fixtures::WriteDemoHouseCatalogs(folder.Path());
        SetDataDirectory(folder.Path());
        files = std::make_unique<fixtures::OpenedDataFiles>(folder.Path());
        WorldModelStartup();
        LoadMobTypesFromText(fixtures::MakeMobTypes(fixtures::DemoMobTypes()));
        BuildDrawOrder();
        ClearCellGrid();
        ResetSceneFlags();
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(kW, kH);
        SetGameAreaSize(kW, kH);
        fixtures::SceneSpec spec;
        spec.radius = 31;
        spec.staticsPer10Cells = 20;
        spec.altitudes = false;
        scene = std::make_unique<fixtures::GeneratedScene>(spec);
        MultiPreview::Init();
        BuildHouse();
        // Each piece takes five integers, 500 in all. The third and fourth walk a 10 x 10 square:
        // i = 37 gives 7 and 3. Multiples of 3 are floors, so there are 34 floors and 66 walls.
        for (int32_t i = 0; i < 100; ++i)
            ghost.insert(ghost.end(), {i % 3 ? fixtures::kHouseWall : fixtures::kHouseFloor, 0, i % 10, i / 10, 0});
    }

    // The foundation, boards on floors 1 and 2, walls round floors 1 to 3 and a part of floor 4.
    void BuildHouse()
    {
        house = CreateItem(kHouse, 0x4000 + kHouseMulti, 0);
        PlaceMulti(house, PackXY(1000, 1000), 0, kHouseMulti);
        // The list starts with one piece at the centre. The loops below add 324 foundation tiles,
        // 289 + 192 boards, 102 walls and 9 boards on top, 917 components in total.
        std::vector<MultiComponent> components = {{1, 0, 0, 0, 0}};
        auto add = [&](int32_t graphic, int32_t x, int32_t y, int32_t z) {
            components.push_back({static_cast<uint16_t>(graphic), 0, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                  static_cast<int16_t>(z)});
        };
        for (int32_t y = -9; y <= 8; ++y)
            for (int32_t x = -9; x <= 8; ++x)
                add(fixtures::kHouseFoundationTile, x, y, 0);
        // The boards at height 7 are complete. At height 27 a cell stays empty where x + y is a
        // multiple of 3, also for negative sums: -8 + -4 = -12 leaves a hole, which the
        // place-and-erase benchmark fills.
        for (int32_t z : {7, 27})
            for (int32_t y = -8; y <= 8; ++y)
                for (int32_t x = -8; x <= 8; ++x)
                    if (z == 7 || (x + y) % 3 != 0)
                        add(z == 7 ? fixtures::kHouseFloor : fixtures::kHouseFloorB, x, y, z);
        // One pass lays both the north and the west wall of a floor. At i = -8 both calls hit the
        // corner, so it holds two walls.
        for (int32_t z : {7, 27, 47})
            for (int32_t i = -8; i <= 8; ++i) {
                add(fixtures::kHouseWall, i, -8, z);
                add(fixtures::kHouseWall, -8, i, z);
            }
        for (int32_t x = -8; x <= 0; ++x)
            add(fixtures::kHouseFloorB, x, -8, 67);
        BuildMultiFromComponents(house, components);
    }

    void EnterDesignMode()
    {
        ThePlayer->MoveTo(PackXY(1000, 1000), 27);
        TheHouseDesigner().BeginHouseDesign(kHouse);
        int32_t n = 0;
        // n counts nodes, not highlights: a node without an object uses up one of the twelve
        // turns. Even turns get the replace hue, odd ones the remove hue.
        for (MultiComponentNode* node = house->m_multiComponents->first; node && n < 12; node = node->next, ++n)
            if (node->object)
                TheHouseDesigner().HighlightComponent(node->object, n % 2 ? HouseDesigner::kRemoveHue
                                                                         : HouseDesigner::kReplaceHue);
        MultiPreview::LoadObjectList(100, ghost.data(), 0, 0, 0);
        SetMultiPreviewCursor(&cursor);
    }
    void LeaveDesignMode()
    {
        TheHouseDesigner().Reset();
        MultiPreview::Clear();
        ThePlayer->MoveTo(PackXY(1000, 1000), 27);
    }
};

HouseScene& Scene()
{
    static HouseScene scene;
    return scene;
}

void BM_HouseRepaintDesignMode(benchmark::State& state)
{
    HouseScene& s = Scene();
    s.EnterDesignMode();
    for (auto _ : state) {
        ClearViewBackdrop();
        RepaintDirtyRects();
        benchmark::DoNotOptimize(BackBuffer.pixels[kW * kH / 2]);
    }
    // The counters are read while the design is still open, because LeaveDesignMode resets the
    // designer.
    state.counters["markers"] = TheHouseDesigner().MarkerCount();
    state.counters["components"] = TheHouseDesigner().ComponentCount();
    s.LeaveDesignMode();
}
BENCHMARK(BM_HouseRepaintDesignMode)->Unit(benchmark::kMicrosecond);

void BM_HouseRepaintOutsideDesignMode(benchmark::State& state)
{
    HouseScene& s = Scene();
    s.LeaveDesignMode();
    for (auto _ : state) {
        ClearViewBackdrop();
        RepaintDirtyRects();
        benchmark::DoNotOptimize(BackBuffer.pixels[kW * kH / 2]);
    }
}
BENCHMARK(BM_HouseRepaintOutsideDesignMode)->Unit(benchmark::kMicrosecond);

void BM_HousePlaceAndErasePiece(benchmark::State& state)
{
    HouseScene& s = Scene();
    s.EnterDesignMode();
    // EnterDesignMode has just set the cursor and loaded the ghost. Both are taken away again so
    // that the ghost plays no part in this timing.
    SetMultiPreviewCursor(nullptr);
    MultiPreview::Clear();
    HouseDesigner& d = TheHouseDesigner();
    d.SetDesignTool(0);
    d.SetSelectedPiece(fixtures::kHouseFloor);
    for (auto _ : state) {
        // A board on the second floor where the design has none, then gone again.
        PlaceSelectedPieceAt(s.house, 1000 - 8, 1000 - 4);
        // The offsets -8, -4 name the same tile as 992, 996 in the call above, and 27 is the
        // height the player stands at. The pair must cancel out, or the design would grow with
        // each iteration and later ones would time a different house.
        d.RemoveDesignComponent(kHouse, {static_cast<uint16_t>(fixtures::kHouseFloor), 0, -8, -4, 27});
    }
    s.LeaveDesignMode();
}
BENCHMARK(BM_HousePlaceAndErasePiece)->Unit(benchmark::kMicrosecond);

} // namespace
