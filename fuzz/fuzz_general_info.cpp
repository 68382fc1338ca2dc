// The status, status-flag and general-information packets (0x11, 0x16, 0x17, 0x31 and 0xBF with
// every sub-command) into a world where the player's status window, another mobile's health bar
// docked beside a second bar, a target bar and the party manifest are open, the screen drawn
// after each packet. Each input is a list of packets, often with a serial of the world written
// over the first field. The world and its windows are rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "core/Session.h"
#include "fixtures/StatusArt.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/StatusGump.h"
#include "gumps/interaction/InteractionGumps.h"
#include "peer/WorldScript.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr uint32_t kPlayer = 1;
constexpr uint32_t kMira = 0x10;
constexpr uint32_t kOgre = 0x11;
constexpr uint32_t kSerials[] = {kPlayer, kMira, kOgre, 0x12, 0};

// The demo art with the full status window cut to the height of its last row of values, so that
// each of its two pictures stays under the 128 KB the sanitizer's allocator maps fresh from the
// system for every window, and flat, so that it expands a few runs a row instead of dozens; and
// the party manifest's member row cut short: every input opens three status windows and the
// manifest. The packets and the rules checked are the same at any size.
std::map<int32_t, fixtures::GumpArtSpec> SmallerStatusArt()
{
    std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoStatusGumpArt();
    art[10860] = fuzzworld::PlainGumpArt(416, 152, 0x2D6B);
    art[1141] = fuzzworld::CroppedGumpArt(art[1141], 120, 22);
    return art;
}

fuzzworld::PacketWorld& TheStatusWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            fixtures::WriteGumpArt(folder, SmallerStatusArt());
        });
        RegisterNetPacketHandlers();
        RegisterCharacterPacketHandlers();
        CreatePlayerObject(kPlayer);
        return w;
    }();
    return *world;
}

void DrawScreen()
{
    UpdateGumps();
    PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1);
}

void PopulateStatus(fuzzworld::PacketWorld& w)
{
    StatusBarSlots().fill(0);
    GetPartyMemberTable().Clear();
    fuzzworld::PlacePlayer(kPlayer);
    fuzzworld::DispatchWire(w, peer::MobileIncomingPacket({kPlayer, 400, 100, 100, 0, 2, 0, 0, 1}, {}));
    fuzzworld::DispatchWire(w, peer::MobileIncomingPacket({kMira, 400, 102, 100, 0, 4, 0, 0, 1}, {}));
    fuzzworld::DispatchWire(w, peer::MobileIncomingPacket({kOgre, 400, 103, 101, 0, 4, 0, 0, 6}, {}));
    OpenStatusGump(ThePlayer, 10, 10, false);
    auto* mira = static_cast<Mobile*>(FindObjectBySerial(kMira));
    auto* ogre = static_cast<Mobile*>(FindObjectBySerial(kOgre));
    StatusGump* first = CreateStatusGump(mira, true);
    StatusGump* second = CreateStatusGump(ogre, true);
    if (first != nullptr && second != nullptr) {
        MoveGumpTo(second, first->m_x + first->m_minimisedWidth - 4, first->m_y, 1, nullptr, 0);
        second->snapTarget = first;
        second->snapSide = second->SnapSide(first);
        second->Dock();
    }
    OpenTargetGump(ogre);
    OpenPartyGump();
    // The windows are drawn once, after the packets: a frame here as well drew the same windows
    // a second time.
    UpdateGumps();
}

constexpr uint8_t kIds[] = {0x11, 0x16, 0x17, 0x31, 0xBF, 0xBF, 0xBF};

// The steps of one input: a packet redraws the status windows it touches, and the many steps a long input held
// kept the target to a few dozen inputs a second under the sanitizers.
constexpr int32_t kSteps = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheStatusWorld();
    PopulateStatus(w);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < kSteps; ++steps) {
        const uint8_t op = next();
        const uint8_t id = kIds[op % std::size(kIds)];
        size_t length = 3 + next() % 96;
        std::vector<uint8_t> packet(length, 0);
        packet[0] = id;
        size_t header = 3;
        if (id == 0xBF && length >= 5) {
            // Sub-commands 0 to 0x2A, most of them known.
            packet[3] = 0;
            packet[4] = static_cast<uint8_t>(next() % 0x2B);
            header = 5;
        }
        for (size_t k = header; k < length && i < size; ++k)
            packet[k] = next();
        if ((op & 0x80) != 0)
            fuzzworld::WriteSerial(packet, id == 0xBF ? header + 2 : header, kSerials[op / 8 % std::size(kSerials)]);
        fuzzworld::Dispatch(w, std::move(packet));
        UpdateGumps();
    }
    // One frame per input: each packet redraws its windows already, and presenting a whole
    // frame after every packet held the target to a few dozen inputs a second.
    DrawScreen();
    GetPartyMemberTable().Clear();
    StatusBarSlots().fill(0);
    fuzzworld::ResetPacketWorld();
    // The journal's lines and the player's status flags, which stay with the player across
    // inputs: the next input starts without them, and an input that left them allocated had the
    // whole heap scanned for leaks after it.
    JournalInit();
    ThePlayer->m_statusFlags.clear();
    return 0;
}
