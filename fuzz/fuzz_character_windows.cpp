// The radar, the quest arrow, the fighting style and the hue picker under outside input: the dye
// request (0x95), the quest arrow (0xBA) and the war-mode answer (0x72) into their handlers,
// interleaved with light levels, facets, view centres beyond the map, seasons, multi pieces of
// any graphic and hue, radar size swaps and presses on the picker; after every step the radar is
// asked to rebuild, as a frame asks it (it recomputes when the view centre, light or facet moved,
// or when the world's notices forced it: a multi built), and the per-frame updates run. One
// frame is drawn at the end. The world is reset for every input.
#include "FuzzPacketWorld.h"

#include "fixtures/RadarArt.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/HueGump.h"
#include "gumps/character/RadarGump.h"
#include "ui/Controls.h"
#include "ui/GumpRegistry.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Multis.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

fuzzworld::PacketWorld& TheWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            // The picker cut to the corner its grid, shade bar and button lie in (every dye
            // request opens one more): the presses land on the grid, which stays whole.
            std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoRadarGumpArt();
            art[2310] = fuzzworld::CroppedGumpArt(art[2310], 248, 160);
            // Radars of 20 x 20 and 36 x 36 map cells rather than the demo's hundreds: a rebuild
            // walks every cell of the map, its slope and its statics, and the steps rebuild often;
            // the small and the large radar still differ in size, as a swap needs.
            art[5010] = fuzzworld::CroppedGumpArt(art[5010], 40, 40);
            art[5011] = fuzzworld::CroppedGumpArt(art[5011], 72, 72);
            fixtures::WriteGumpArt(folder, art);
            fixtures::WriteDemoRadarColours(folder);
        });
        RegisterCharacterPacketHandlers();
        CreatePlayerObject(1);
        return w;
    }();
    return *world;
}

void DrawScreen() { PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheWorld();
    MapCenterX = MapCenterY = 1000;
    ThePlayer->m_x = ThePlayer->m_y = 1000;
    OpenGump(nullptr, kRadarGumpKind, nullptr, false, false);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    auto next16 = [&]() -> uint16_t { return static_cast<uint16_t>(next() << 8 | next()); };
    uint32_t serial = 0x40007000;
    for (int32_t steps = 0; i < size && steps < 64; ++steps) {
        const uint8_t op = next();
        switch (op % 10) {
        case 0:
        case 1:
        case 2: {
            static constexpr uint8_t kIds[] = {0x95, 0xBA, 0x72};
            const uint8_t id = kIds[op % 10];
            std::vector<uint8_t> packet(PacketLengthTable[id], 0);
            packet[0] = id;
            for (size_t k = 1; k < packet.size(); ++k)
                packet[k] = next();
            fuzzworld::Dispatch(w, std::move(packet));
            break;
        }
        case 3:
            GlobalLightLevel = next();
            PersonalLightLevel = next() % 32;
            break;
        case 4: SetFacet(next() % 7); break;
        case 5:
            MapCenterX = static_cast<int16_t>(next16());
            MapCenterY = static_cast<int16_t>(next16());
            break;
        case 6: {
            std::vector<MultiComponent> pieces(next() % 8);
            for (MultiComponent& p : pieces)
                p = {next16(), next16(), static_cast<int16_t>(static_cast<int8_t>(next())),
                     static_cast<int16_t>(static_cast<int8_t>(next())), static_cast<int16_t>(static_cast<int8_t>(next()))};
            Item* house = CreateItem(serial++, 0x4000, 0);
            house->PlaceAt(PackXY(MapCenterX & 0x1FFF, MapCenterY & 0xFFF), static_cast<int8_t>(next()));
            BuildMultiFromComponents(house, pieces);
            break;
        }
        case 7: OpenGump(nullptr, op & 0x10 ? kRadarGumpKind : kSmallRadarGumpKind, nullptr, false, false); break;
        case 8: CurrentSeason = next() % 6; break;
        case 9:
            if (auto* picker = GumpCast<HueGump>(FindTopGumpOfKind(GumpKind::Hue))) {
                const int32_t x = next() - 20, y = next() - 20;
                picker->OnLeftButtonDown(x, y);
                picker->OnMouseDrag(x + next() % 16, y + next() % 16);
                picker->OnLeftButtonUp(x, y);
                picker->OnScroll(next(), next() % 4, picker->m_thumb);
            }
            break;
        }
        RebuildRadar();
        UpdateGumps();
    }
    // One frame per input: each packet redraws its windows already, and presenting a whole
    // frame after every packet held the target to a few dozen inputs a second.
    DrawScreen();
    DeleteAllGumps();
    for (Item* item = WorldObjectList.head; item != nullptr;) {
        Item* following = item->m_worldNext;
        if (item->m_multiComponents != nullptr)
            item->Release();
        item = following;
    }
    SetFacet(0);
    GlobalLightLevel = PersonalLightLevel = 0;
    CurrentSeason = 0;
    return 0;
}
