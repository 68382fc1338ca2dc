// The packets of the small windows over the world (0x8B signs, 0x98 names, 0x0B damage, 0xBF
// 0x14 popup entries and 0xBF 0x22 damage) into a world with the player, a mobile and an item,
// name bars shown and a popup menu open, the gumps updated after many packets and the screen
// drawn once after them. Each input is a list of packets: an op byte picks the packet (and often
// writes a serial of the world over its first field), then its length and its bytes. The world
// and its windows are rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "core/Session.h"
#include "fixtures/FontWriters.h"
#include "fixtures/OverlayArt.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/InteractionPackets.h"
#include "gumps/interaction/PopupMenu.h"
#include "peer/WorldScript.h"
#include "ui/NameBars.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPlayer = 1;
constexpr uint32_t kMobile = 0x10;
constexpr uint32_t kItem = 0x40000001;
constexpr uint32_t kSerials[] = {kPlayer, kMobile, kItem, 0x40000002};

fuzzworld::PacketWorld& TheSmallWindowsWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            fixtures::WriteGumpArt(folder, fixtures::DemoOverlayGumpArt());
        });
        static const std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t i = 0; i < kUnicodeFontCount; ++i)
            SetUnicodeFontData(i, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        RegisterNetPacketHandlers();
        RegisterInteractionPacketHandlers();
        RegisterNameBarPackets();
        SetEnabledFeatures(0x8008);
        CreatePlayerObject(kPlayer);
        return w;
    }();
    return *world;
}

void DrawScreen() { PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1); }

void Populate(fuzzworld::PacketWorld& w)
{
    fuzzworld::PlacePlayer(kPlayer);
    fuzzworld::DispatchWire(w, peer::MobileIncomingPacket({kMobile, 400, 102, 100, 0, 4, 0, 0, 3}, {}));
    fuzzworld::DispatchWire(w, peer::WorldItemPacket(kItem, 0x0EED, 5, 101, 101, 0));
    ShowAllNameBars(true);
    RequestPopupMenu(kMobile);
    fuzzworld::DispatchWire(w, peer::PopupEntriesPacket(kMobile, {{1, 1, 0, 0}, {2, 2, 0x01, 0}, {3, 3, 0x22, 0x7E60}}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheSmallWindowsWorld();
    Populate(w);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < 64; ++steps) {
        const uint8_t op = next();
        std::vector<uint8_t> packet;
        size_t header = 3;
        switch (op % 5) {
        case 0: packet = {0x8B, 0, 0}; break;
        case 1: packet = {0x98, 0, 0}; break;
        case 2: packet = {0x0B}; header = 1; break;
        case 3: packet = {0xBF, 0, 0, 0x00, 0x14}; header = 5; break;
        default: packet = {0xBF, 0, 0, 0x00, 0x22}; header = 5; break;
        }
        const size_t length = op % 5 == 2 ? 7 : header + next() % 48;
        while (packet.size() < length)
            packet.push_back(next());
        packet.resize(length);
        // Where each packet's serial lies: after the header, behind 0x14's unused word and
        // 0x22's unused byte.
        static constexpr size_t kSerialAt[] = {3, 3, 1, 7, 6};
        if ((op & 0x80) != 0)
            fuzzworld::WriteSerial(packet, kSerialAt[op % 5], kSerials[op / 8 % std::size(kSerials)]);
        fuzzworld::Dispatch(w, std::move(packet));
        if ((op & 0x40) != 0)
            UpdateGumps();
    }
    // One frame per input: each packet redraws its windows already, and presenting a whole
    // frame after every packet held the target to a few dozen inputs a second.
    DrawScreen();
    ShowAllNameBars(false);
    ResetPopupMenuState();
    fuzzworld::ResetPacketWorld();
    return 0;
}
