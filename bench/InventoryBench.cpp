// The inventory windows' hot paths next to their baselines: the equipment layer order and the
// hidden-layer rule over 200 dressed mobiles next to reading their layer pointers (the goal is
// within 4x), and a container window of 125 items redrawn whole next to a memcpy of its image.
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/InventoryArt.h"
#include "fixtures/WindowNotices.h"
#include "fixtures/WorldWriters.h"
#include "core/DataFiles.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "gumps/character/ContainerGump.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// Compares two inventory paths with simple baselines on one shared scene. The scene writes tile,
// gump and item art files, opens them, starts the window framework and the world, and then creates
// 200 partly dressed mobiles and an open backpack window. A mobile is represented here just by its
// table of layer pointers, which is the input to the layer order and hidden-layer rules. The
// container benchmarks use the window's own stride and height, so the memcpy and the redraw count
// the same bytes.
constexpr int32_t kMobiles = 200;
constexpr int32_t kContainerItems = 125;
constexpr int32_t kBackpackArt = 60;

// Despite the name this gives diagonal stripes: a pixel is 0 where x + y is a multiple of 3, so
// row 0 has zeros at x = 0, 3, 6 and so on.
uint16_t Checker(int32_t x, int32_t y) { return (x + y) % 3 == 0 ? 0 : 0x4210; }

class InventoryScene {
public:
    InventoryScene()
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        platform::SetBackend(std::move(backend));
        std::vector<fixtures::ItemTileDef> tiles = fixtures::DemoInventoryItemTiles();
        // The fourth number of each tile added here equals the layer under which the worn table
        // below lists that graphic: 21, 22, 13 and 11. Change the two together.
        tiles.push_back({0x0E75, 0x200000, 3, 21, 0, fixtures::kDemoBackpackAnim, 0, 0, 2, "backpack"});
        tiles.push_back({0x1515, 0x400000, 1, 22, 0, 500, 0, 0, 1, "plain robe"});
        tiles.push_back({0x1516, 0x400000, 1, 13, 0, 400, 0, 0, 1, "shirt"});
        tiles.push_back({0x1518, 0x400000, 1, 11, 0, 0, 0, 0, 1, "hair"});
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({}, tiles));
        fixtures::WriteGumpArt(m_folder.Path(), fixtures::DemoInventoryGumpArt());
        std::map<int32_t, std::vector<uint8_t>> art;
        // Item pictures are stored at 0x4000 plus the graphic, so the backpack 0x0E75 gets record
        // 0x4E75.
        for (const fixtures::ItemTileDef& tile : tiles)
            art[0x4000 + tile.graphic] = fixtures::MakeArtRecordFrom(16, 16, Checker);
        fixtures::WriteArt(m_folder.Path(), art);
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        SetDataDirectory(m_folder.Path());
        fixtures::StartWindowFramework(640, 480);
        WorldModelStartup();

        // Dressed mobiles: every one wears a mix of the worn items on their layers.
        const int32_t worn[][2] = {{4, fixtures::kDemoPantsItem}, {3, fixtures::kDemoBootsItem},
                                   {22, 0x1515},                  {10, fixtures::kDemoNecklaceItem},
                                   {13, 0x1516},                  {11, 0x1518},
                                   {21, 0x0E75},                  {5, fixtures::kDemoFoldedShirtItem}};
        // The mobiles use 1,067 serials from here, ending at 0x4000142A. That stays below the
        // backpack's 0x40002000, so no serial is used twice; raising kMobiles far enough would
        // break this.
        uint32_t serial = 0x40001000;
        m_layers.resize(kMobiles);
        for (int32_t m = 0; m < kMobiles; ++m) {
            m_layers[static_cast<size_t>(m)].fill(nullptr);
            // Leaving out each third item varies the outfits: mobile 0 lacks k = 0, 3 and 6
            // (pants, necklace and backpack), mobile 1 lacks k = 2 and 5. A mobile ends up with
            // five or six items.
            for (size_t k = 0; k < std::size(worn); ++k)
                if ((m + static_cast<int32_t>(k)) % 3 != 0)
                    m_layers[static_cast<size_t>(m)][static_cast<size_t>(worn[k][0])] =
                        CreateItem(serial++, worn[k][1], 0);
        }

        // A backpack of 125 items spread over its layout.
        m_backpack = new ContainerItem(0x40002000, 0x0E75, 0, true);
        for (int32_t i = 0; i < kContainerItems; ++i) {
            // The graphics cycle through the first six tiles, so the tile list needs at least six
            // entries.
            Item* item = CreateItem(0x40002001 + static_cast<uint32_t>(i), tiles[static_cast<size_t>(i) % 6].graphic, 0);
            // The remainders keep x in 44 to 169 and y in 65 to 142. Item 10 lands at 44 + 118 =
            // 162, 65 + 74 = 139. As 37 and 126 share no factor, the 125 items have 125 different
            // x values.
            item->MoveIntoContainer(m_backpack, PackXY(44 + (i * 37) % 126, 65 + (i * 23) % 78), 0);
        }
        int32_t w = 0, h = 0;
        GetGumpSize(kBackpackArt, &w, &h);
        m_window = new ContainerGump(0, 0, m_backpack, w, h, kBackpackArt, false);
        AttachGump(m_window, nullptr);
    }

    // Indexed by mobile, then by layer number. A null pointer means that nothing is worn on that
    // layer, and both layer benchmarks test for it.
    std::vector<std::array<Item*, kMobileLayers>> m_layers;
    ContainerItem* m_backpack = nullptr;
    ContainerGump* m_window = nullptr;

private:
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
};

InventoryScene& Scene()
{
    static InventoryScene scene;
    return scene;
}

// The baseline: what drawing needs at least, each mobile's 25 drawable layer pointers read.
void BM_LayerPointersRead(benchmark::State& state)
{
    InventoryScene& scene = Scene();
    for (auto _ : state) {
        int32_t worn = 0;
        for (const auto& layers : scene.m_layers)
            for (int32_t layer = 1; layer <= 25; ++layer)
                worn += layers[static_cast<size_t>(layer)] != nullptr;
        benchmark::DoNotOptimize(worn);
    }
    // An item here is one mobile, as in the layer order benchmark, so the two rates can be divided
    // directly.
    state.SetItemsProcessed(state.iterations() * kMobiles);
}
BENCHMARK(BM_LayerPointersRead);

void BM_LayerOrderAndHiddenLayers(benchmark::State& state)
{
    InventoryScene& scene = Scene();
    for (auto _ : state) {
        int32_t drawn = 0;
        for (const auto& layers : scene.m_layers) {
            LayerDrawOrder order;
            // The order is rebuilt for each mobile and is part of the measured cost.
            BuildLayerOrder(order, layers.data());
            // Layer 25 is left out of the count. The null test stands before IsLayerHidden, so the
            // hidden-layer rule runs just for layers that hold an item.
            for (uint8_t layer : order)
                drawn += layer != 25 && layers[layer] != nullptr && !IsLayerHidden(layer, layers.data());
        }
        benchmark::DoNotOptimize(drawn);
    }
    state.SetItemsProcessed(state.iterations() * kMobiles);
}
BENCHMARK(BM_LayerOrderAndHiddenLayers);

void BM_ContainerImageMemcpy(benchmark::State& state)
{
    ContainerGump* window = Scene().m_window;
    RunMemcpyBaseline(state, static_cast<size_t>(window->m_stride) * window->m_height * 2);
}
BENCHMARK(BM_ContainerImageMemcpy);

void BM_DrawContainer125Items(benchmark::State& state)
{
    ContainerGump* window = Scene().m_window;
    for (auto _ : state) {
        window->DrawWhole();
        benchmark::ClobberMemory();
    }
    // The iteration count comes first and is 64 bits wide, so the product is not limited to 32
    // bits on long runs.
    state.SetBytesProcessed(state.iterations() * window->m_stride * window->m_height * 2);
    state.counters["items"] = kContainerItems;
}
BENCHMARK(BM_DrawContainer125Items);

} // namespace
