// The packets that fill and change the inventory windows (0x88, 0x24, 0x25, 0x3C, 0x2E, 0x1D)
// into a world where the player's backpack window and paperdoll are open, the screen drawn once
// after the packets (so the paperdoll composes and the container window redraws what changed).
// Each input is a list of packets, often with a serial of the world written over the first field.
// The world and its windows are rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "fixtures/InventoryArt.h"
#include "graphics/Screen.h"
#include "gumps/character/CharacterGumps.h"
#include "peer/WorldScript.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr uint32_t kPlayer = 1;
constexpr uint32_t kBackpack = 0x40000001;
constexpr uint32_t kSerials[] = {kPlayer, 0x10, kBackpack, 0x40000002, 0x40000003, 0x40000004, 0x40000005, 0x40000006};

// The demo art with the backpack's window and the paperdoll's background at half their width and
// height, and the figures and the worn art at a quarter. Every input opens a new paperdoll and
// backpack window, and composing them (the figure and each worn piece hued pixel by pixel) at full
// size was most of an input's time; the packets and windows are the same at any art size, and the
// figure and its clothes still land inside the background.
std::map<int32_t, fixtures::GumpArtSpec> ShrunkInventoryArt()
{
    std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoInventoryGumpArt();
    for (auto& entry : art) {
        const int32_t id = entry.first;
        fixtures::GumpArtSpec& spec = entry.second;
        const bool figure = id == 12 || id == 13 || id >= 50000;
        const uint32_t scale = figure ? 4 : id == 2000 || id == 2001 || id == 60 ? 2 : 1;
        const auto width = static_cast<uint16_t>(static_cast<uint32_t>(spec.extra) >> 16);
        const auto height = static_cast<uint16_t>(spec.extra & 0xFFFF);
        if (scale == 1 || width < 100 || height < 100)
            continue;
        auto word = [&spec](size_t index) {
            uint32_t value = 0;
            std::memcpy(&value, spec.bytes.data() + 4 * index, 4);
            return value;
        };
        const uint32_t w = width / scale, h = height / scale;
        std::vector<uint16_t> shrunk(size_t{w} * h);
        for (uint32_t y = 0; y < h; ++y) {
            const uint32_t row = scale * y;
            const uint32_t first = word(row);
            const uint32_t last = row + 1 < height ? word(row + 1) : static_cast<uint32_t>(spec.bytes.size() / 4);
            uint32_t x = 0;
            for (uint32_t at = first; at < last; ++at) {
                const uint32_t run = word(at);
                for (uint32_t k = 0; k < (run >> 16); ++k, ++x)
                    if (x % scale == 0 && x / scale < w)
                        shrunk[size_t{y} * w + x / scale] = static_cast<uint16_t>(run & 0xFFFF);
            }
        }
        spec = fixtures::MakeGumpFromPixels(static_cast<uint16_t>(w), static_cast<uint16_t>(h), shrunk);
    }
    return art;
}

fuzzworld::PacketWorld& TheInventoryWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            fixtures::WriteGumpArt(folder, ShrunkInventoryArt());
        });
        RegisterCharacterPacketHandlers();
        CreatePlayerObject(kPlayer);
        return w;
    }();
    return *world;
}

void DrawScreen() { PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1); }

void PopulateInventory(fuzzworld::PacketWorld& w)
{
    fuzzworld::PlacePlayer(kPlayer);
    peer::MobileState player{kPlayer, 400, 100, 100, 0, 2, 0, 0, 1};
    fuzzworld::DispatchWire(w, peer::MobileIncomingPacket(player, {{0x40000005, 0x1715, 6, 0},
                                                                   {0x40000006, 0x1F03, 22, 0x21},
                                                                   {kBackpack, 0x0E75, 21, 0}}));
    fuzzworld::DispatchWire(w, peer::OpenContainerPacket(kBackpack, 60));
    fuzzworld::DispatchWire(w, peer::ContainerContentsPacket({{0x40000002, 0x0E76, 1, 60, 80, kBackpack, 0},
                                                              {0x40000003, 0x0EED, 20, 100, 90, kBackpack, 0}}));
    fuzzworld::DispatchWire(w, peer::OpenPaperdollPacket(kPlayer, "Fuzz", 2));
    fuzzworld::DispatchWire(w, peer::MobileIncomingPacket({0x10, 400, 103, 100, 0, 4, 0, 0, 3},
                                                          {{0x40000004, 0x1FFD, 5, 0x21}}));
}

constexpr uint8_t kInventoryIds[] = {0x88, 0x24, 0x25, 0x3C, 0x2E, 0x1D};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheInventoryWorld();
    PopulateInventory(w);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < 100; ++steps) {
        const uint8_t op = next();
        const uint8_t id = kInventoryIds[op % std::size(kInventoryIds)];
        size_t length = PacketLengthTable[id];
        if (IsVariableLengthId(id)) // 0x3C: a few records, or a cut one
            length = 5 + 19 * (next() % 4) + (op & 0x40 ? next() % 19 : 0);
        std::vector<uint8_t> packet(length, 0);
        packet[0] = id;
        const size_t header = static_cast<size_t>(PacketHeaderSize(id));
        for (size_t k = header; k < length && i < size; ++k)
            packet[k] = next();
        if ((op & 0x80) != 0)
            fuzzworld::WriteSerial(packet, header, kSerials[op / 8 % std::size(kSerials)]);
        fuzzworld::Dispatch(w, std::move(packet));
    }
    // One frame per input: each packet redraws its windows already, and presenting a whole
    // frame after every packet held the target to a few dozen inputs a second.
    DrawScreen();
    fuzzworld::ResetPacketWorld();
    return 0;
}
