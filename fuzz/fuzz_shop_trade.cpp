// The shop and trade packets (0x74 prices, 0x9E sell lists, 0x3B shop closing, 0x6F trades) into
// a world with a vendor and its two stocked buy containers, its shop open and a trade open, then
// clicks at points the input picks on the shop and the bill. Each input is a list of steps: an op
// byte picks a packet (often with a serial of the world over its first field) or a click; a
// packet then takes a length byte and its bytes. The world is rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "core/Memory.h"
#include "fixtures/OverlayArt.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/InteractionPackets.h"
#include "gumps/interaction/ShopGump.h"
#include "gumps/interaction/TradeGump.h"
#include "peer/WorldScript.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr uint32_t kPlayer = 1;
constexpr uint32_t kVendor = 0x10;
constexpr uint32_t kRestocked = 0x40000010, kOneOff = 0x40000011, kOwnTrade = 0x40000020, kTheirTrade = 0x40000021;
constexpr uint32_t kSerials[] = {kVendor, kRestocked, kOneOff, kOwnTrade, kTheirTrade, 0x40000012, kPlayer};

fuzzworld::PacketWorld& TheShopWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            // The shop, the bill, the trade window and its panes redraw whole for many packets:
            // flat sheets, the shop and bill at their size (the list, buttons and thumb sit near
            // their edges), the trade window and its panes cut to the player's side (the partner's
            // pane and box lie outside it; the trade packets are the same at any size).
            std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoOverlayGumpArt();
            // The shop's sheets lose their last rows below the list (bottom 236) down to 248: at
            // 260 x 250 its picture and its decoded art, each with the sanitizer's guard bytes,
            // passed the allocator's mapping size and were mapped and page-faulted in fresh for
            // every shop an input opened.
            for (int32_t piece : {2160, 2161, 2162, 2163}) {
                const auto width = static_cast<uint16_t>(static_cast<uint32_t>(art[piece].extra) >> 16);
                const auto height = std::min<uint16_t>(static_cast<uint16_t>(art[piece].extra & 0xFFFF), 248);
                art[piece] = fuzzworld::PlainGumpArt(width, height, piece < 2162 ? 0x6F7B : 0x6FBB);
            }
            art[2150] = fuzzworld::PlainGumpArt(160, 160, 0x5294);
            art[82] = fuzzworld::PlainGumpArt(60, 40, 0x39CE);
            fixtures::WriteGumpArt(folder, art);
        });
        RegisterInteractionPacketHandlers();
        CreatePlayerObject(kPlayer);
        return w;
    }();
    return *world;
}

void Populate(fuzzworld::PacketWorld& w)
{
    fuzzworld::PlacePlayer(kPlayer);
    fuzzworld::DispatchWire(w, peer::MobileIncomingPacket({kVendor, 400, 102, 100, 0, 4, 0, 0, 1},
                                                          {{kRestocked, 0x2AF8, 0x1A, 0}, {kOneOff, 0x2AF8, 0x1B, 0}}));
    fuzzworld::DispatchWire(w, peer::ContainerContentsPacket({{0x40000012, 0x0EED, 20, 10, 1, kRestocked, 0},
                                                              {0x40000013, 0x0E76, 3, 20, 1, kRestocked, 0x21},
                                                              {0x40000014, 0x1BFB, 1, 10, 1, kOneOff, 0}}));
    fuzzworld::DispatchWire(w, peer::VendorPricesPacket(kRestocked, {{5, "coins"}, {30, "1023000"}}));
    fuzzworld::DispatchWire(w, peer::WorldItemPacket(kOwnTrade, 0x1E5E, 1, 100, 100, 0));
    fuzzworld::DispatchWire(w, peer::WorldItemPacket(kTheirTrade, 0x1E5E, 1, 100, 100, 0));
    fuzzworld::DispatchWire(w, peer::OpenContainerPacket(kVendor, 0x30));
    fuzzworld::DispatchWire(w, peer::SecureTradePacket(0, kVendor, kOwnTrade, kTheirTrade, "Fuzz"));
}

constexpr uint8_t kIds[] = {0x74, 0x9E, 0x3B, 0x6F};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheShopWorld();
    Populate(w);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < 64; ++steps) {
        const uint8_t op = next();
        if ((op & 0x60) == 0x60) {
            // A click on the shop or the bill at a point of the input.
            Gump* target = FindTopGumpOfKind((op & 1) != 0 ? GumpKind::Bill : GumpKind::Shop);
            if (target != nullptr) {
                const int32_t x = next(), y = next();
                target->OnLeftButtonDown(x, y);
                target->OnLeftButtonUp(x, y);
                if ((op & 2) != 0)
                    target->OnMouseTick();
                if ((op & 4) != 0)
                    target->Update();
            }
        } else {
            const uint8_t id = kIds[op % std::size(kIds)];
            const size_t length = 3 + next() % 64;
            std::vector<uint8_t> packet(length, 0);
            packet[0] = id;
            for (size_t k = 3; k < length && i < size; ++k)
                packet[k] = next();
            if ((op & 0x80) != 0)
                fuzzworld::WriteSerial(packet, id == 0x6F ? 4 : 3, kSerials[op / 8 % std::size(kSerials)]);
            fuzzworld::Dispatch(w, std::move(packet));
        }
        UpdateGumps();
    }
    // One frame per input, of the windows' area: each packet redraws its windows already, and
    // presenting a whole frame after every packet held the target to a few dozen inputs a second.
    fuzzworld::PresentGumps();
    fuzzworld::ResetPacketWorld();
    return 0;
}
