// The house designer's inputs: a catalogue file's text (first byte 0, the second the kind); or
// a list of 0xD8 and 0xBF 0x20 / 0x1D packets, the house's serial often written over the first
// field, into a world where a foundation is in design mode (first byte 1), the scene repainted
// after the last; or placement pieces and points for the multi placement preview (first byte 2), the
// foundation's own entry loaded through LoadMulti first; or a "suppinfo.txt" text and a set of
// components (first byte 3, the parts split by the marker) through the grid's rebuild, the
// whole-house check and the placement rules of every tool. The world is built once. Every input
// finds the house in design mode as a design start leaves it: an input that changed the house or
// its design ends by taking them down and starting the design again for the next input, and one
// that did not (a catalogue text, a placement preview that kept to the design tools) leaves them
// standing, as a client keeps its design mode from one placement to the next.
#include "core/DataFiles.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/HouseWriters.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/TerrainWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/BackBuffer.h"
#include "gumps/interaction/InteractionGumps.h"
#include "house/HouseCatalogs.h"
#include "house/HouseCustomization.h"
#include "house/DesignCommands.h"
#include "house/HouseDesigner.h"
#include "house/PlacementGrid.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/HouseDesignState.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/Multis.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include "FuzzInput.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kHouse = 0x40000700;

struct HouseWorld {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
};

HouseWorld& TheHouseWorld()
{
    static HouseWorld* world = [] {
        auto* w = new HouseWorld;
        fixtures::WriteMultis(w->folder.Path(), fixtures::DemoHouseMultis());
        fixtures::WriteDemoHouseCatalogs(w->folder.Path());
        w->files = fixtures::StartPacketWorld(w->folder.Path());
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        fixtures::RegisterWindowNotices();
        static struct : SentPacketSink {
            void OnPacketSent(std::span<const uint8_t>) override {}
        } dropSent;
        SetSentPacketSink(&dropSent);
        RegisterNetPacketHandlers();
        RegisterHousePacketHandlers();
        MultiPreview::Init();
        CreatePlayerObject(1);
        return w;
    }();
    return *world;
}

void MakeHouse()
{
    MapCenterX = MapCenterY = 1000;
    MoveCellWindow();
    if (ThePlayer->m_removed != 0)
        ThePlayer->PlaceAt(PackXY(1000, 1000), 27);
    else
        ThePlayer->MoveTo(PackXY(1000, 1000), 27);
    Item* house = CreateItem(kHouse, 0x4000 + fixtures::kDemoFoundationMulti, 0);
    PlaceMulti(house, PackXY(1000, 1000), 0, fixtures::kDemoFoundationMulti);
    TheHouseDesigner().BeginHouseDesign(kHouse);
}

// The tool the design start left selected, which a preview's tool changes put back.
int32_t g_freshTool = 0;

void Reset()
{
    TheHouseDesigner().Reset();
    MultiPreview::RemovePieces();
    MultiPreview::Clear();
    MultiCache::Clear();
    if (Item* house = FindObjectBySerial(kHouse))
        house->Release();
    // A design sent for the player's own serial makes the player a multi. The player lives across
    // inputs, so its pieces would stay for every later input: each piece a later input added to it
    // was kept, and every such input ended with more allocated than freed and paid a full leak check.
    if (MultiComponentList* pieces = ThePlayer->m_multiComponents) {
        ThePlayer->m_multiComponents = nullptr;
        ReleaseMultiComponents(pieces, ThePlayer->m_keepMultiComponents);
    }
    // The messages an input left on screen (the whole-house check speaks): kept, they piled up
    // one window an input, and every input that left one paid a full leak check.
    DeleteAllGumps();
    // The lines those messages left in the journal: kept, they piled up across inputs as well.
    JournalInit();
}

void DispatchPacket(std::vector<uint8_t> packet)
{
    if (IsVariableLengthId(packet[0])) {
        const auto length = static_cast<uint16_t>(packet.size());
        std::memcpy(&packet[1], &length, 2);
    }
    if (PacketHandler handler = GetPacketHandler(packet[0]))
        handler(packet);
}

void Packets(const uint8_t* data, size_t size)
{
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < 40; ++steps) {
        const uint8_t op = next();
        std::vector<uint8_t> packet;
        if (op % 3 == 0) {
            const size_t length = 3 + next() * 2u;
            packet.assign(length, 0);
            packet[0] = 0xD8;
            for (size_t k = 3; k < length && i < size; ++k)
                packet[k] = next();
            if (op & 0x80 && length >= 9)
                for (int b = 0; b < 4; ++b)
                    packet[5 + b] = static_cast<uint8_t>(kHouse >> (24 - 8 * b));
        } else {
            const uint16_t sub = op % 3 == 1 ? 0x20 : 0x1D;
            const size_t length = 5 + next() % 20;
            packet.assign(length, 0);
            packet[0] = 0xBF;
            packet[3] = static_cast<uint8_t>(sub >> 8);
            packet[4] = static_cast<uint8_t>(sub);
            for (size_t k = 5; k < length && i < size; ++k)
                packet[k] = next();
            if (op & 0x80 && length >= 9)
                for (int b = 0; b < 4; ++b)
                    packet[5 + b] = static_cast<uint8_t>(kHouse >> (24 - 8 * b));
        }
        DispatchPacket(std::move(packet));
        TheHouseDesigner().HitTest(true);
    }
    // One whole-view repaint after the last packet: a repaint after every packet drew the whole
    // view up to forty times, and the state after any packet is the last state of a shorter input.
    ClearViewBackdrop();
    RepaintDirtyRects();
}

// Whether a preview changed the design mode beyond its tool: only leaving the design tools (tool
// -1 ends the design) does; the preview's own pieces and ghosts go with it.
bool Preview(const uint8_t* data, size_t size)
{
    bool leftDesign = false;
    MultiPreview::LoadMulti(fixtures::kDemoFoundationMulti, 0, 0, 0);
    size_t i = 0;
    auto next = [&]() -> int32_t { return i < size ? static_cast<int8_t>(data[i++]) : 0; };
    const int32_t count = i < size ? data[i++] % 64 : 0;
    std::vector<int32_t> values(static_cast<size_t>(count) * 5);
    for (int32_t& v : values)
        v = next() * 97;
    if (count > 0)
        MultiPreview::LoadObjectList(count, values.data(), next(), next(), next());
    for (int32_t steps = 0; i < size && steps < 20; ++steps) {
        const int32_t tool = next() % 8;
        leftDesign |= tool == -1;
        TheHouseDesigner().SetDesignTool(tool);
        MultiPreview::Place(1000 + next(), 1000 + next());
        MultiPreview::RemovePieces();
    }
    MultiPreview::Clear();
    if (!leftDesign)
        TheHouseDesigner().SetDesignTool(g_freshTool);
    return leftDesign;
}

void Rules(const uint8_t* data, size_t size)
{
    std::vector<std::span<const uint8_t>> parts;
    fuzzinput::SplitParts(data, size, 2, parts);
    // The file's table comes back at the design start that ends the input (the grid reads the
    // file again there), so no table an input parsed is kept into the next.
    ParseSuppInfo(fuzzinput::AsText(parts[0]));
    const std::span<const uint8_t> pieces = parts[1];
    const int32_t graphics[] = {fixtures::kHouseWall, fixtures::kHouseWallVariant, fixtures::kHouseFloor,
                                fixtures::kHouseFloorB, fixtures::kHouseDoor, fixtures::kHouseMisc,
                                fixtures::kHouseStairTop, fixtures::kHouseStairNorth, fixtures::kHouseLowRoof,
                                fixtures::kHouseRoof, 6175};
    HouseDesigner& d = TheHouseDesigner();
    for (size_t at = 0; at + 4 <= pieces.size() && at < 4 * 200; at += 4) {
        const int32_t graphic = graphics[pieces[at] % std::size(graphics)];
        d.AddDesignComponent(kHouse, {static_cast<uint16_t>(graphic), 0, static_cast<int16_t>(static_cast<int8_t>(pieces[at + 1]) % 12),
                                      static_cast<int16_t>(static_cast<int8_t>(pieces[at + 2]) % 12),
                                      static_cast<int16_t>(pieces[at + 3] % 90)});
    }
    if (const PlacementGrid* grid = d.Grid())
        (void)grid->IsHouseLegal();
    for (int32_t tool = 0; tool <= 6; ++tool) {
        d.SetDesignTool(tool);
        d.SetSelectedPiece(tool == 3 ? fixtures::kDemoStairBlockMulti : graphics[tool % std::size(graphics)]);
        for (int32_t x = 995; x <= 1006; x += 3)
            (void)d.CanPlaceAt(x, 1000);
    }
}

// The design mode every input starts from, made with the world.
void StartDesign()
{
    MakeHouse();
    g_freshTool = GetHouseDesignTool();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheHouseWorld();
    if (size == 0)
        return 0;
    // Started by the first input, not with the world: the run that builds the world (an empty
    // input) is not one whose coverage counts, and what a first design start alone reaches
    // (the first reading of the house files) would not be seen.
    static bool started = false;
    if (!started) {
        started = true;
        StartDesign();
    }
    bool changed = true;
    switch (data[0] % 4) {
    case 0: {
        const auto type = static_cast<CatalogType>(size > 1 ? 1 + data[1] % 7 : 1);
        std::string_view text(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 2),
                              size - std::min<size_t>(size, 2));
        HouseCatalogs catalogs;
        catalogs.List(type) = ParseHouseCatalog(text, type);
        int32_t cells[16], tips[16], feature = 0;
        catalogs.GetWallPage(-1, 0, false, cells, &feature, tips);
        catalogs.GetRoofPage(0, 1, cells, &feature, tips);
        catalogs.GetStairsPage(0, cells, 0, &feature);
        (void)catalogs.GetStairDirection(cells[4]);
        (void)catalogs.IsFixture(cells[5]);
        changed = false;
        break;
    }
    case 1:
        Packets(data + 1, size - 1);
        break;
    case 2:
        changed = Preview(data + 1, size - 1);
        break;
    default:
        Rules(data + 1, size - 1);
        break;
    }
    if (changed) {
        Reset();
        StartDesign();
    }
    return 0;
}
