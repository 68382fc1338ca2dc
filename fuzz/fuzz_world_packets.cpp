// The world packets through the game connection's dispatcher into a populated world: the player
// with equipment and a backpack holding a pouch with coins, items and a chest on the ground,
// dressed mobiles, a corpse with its equipment and a pending target request. Each input is a
// list of operations: a packet of a handled id (fixed ids at their table length; variable ones
// short, about their usual size, or long), often with a serial of the world written over its
// first field; an object tick; or the target callback answering with an object or a place.
// The world is rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/InteractionPackets.h"
#include "peer/WorldScript.h"
#include "graphics/Screen.h"
#include "ui/Targeting.h"
#include "world/ObjectUse.h"

#include <cstdint>
#include <vector>

namespace {

struct World : fuzzworld::PacketWorld {
    uint32_t now = 1000;
};

constexpr uint32_t kPlayer = 1;
constexpr uint32_t kSerials[] = {kPlayer,    0x10,       0x11,       0x40000001, 0x40000002, 0x40000003,
                                 0x40000004, 0x40000010, 0x40000011, 0x40000020, 0x40000021, 0x40000022};

World& TheWorld()
{
    static World* world = [] {
        auto* w = new World;
        platform::SetTickSourceForTesting([w] { return w->now; });
        fuzzworld::StartPacketWorld(*w, nullptr);
        RegisterInteractionPacketHandlers();
        RegisterCharacterPacketHandlers();
        RegisterTargetingHandlers();
        CreatePlayerObject(kPlayer);
        return w;
    }();
    return *world;
}

// The packets that populate the world, as a server writes them: the same for every input, so
// written once rather than by the builders' allocations at every input.
const std::vector<std::vector<uint8_t>>& SetUpPackets()
{
    static const std::vector<std::vector<uint8_t>> packets = [] {
        const peer::MobileState player{kPlayer, 400, 100, 100, 0, 2, 0, 0, 1};
        return std::vector<std::vector<uint8_t>>{
            peer::MobileIncomingPacket(player, {{0x40000005, 0x1715, 6, 0}, {0x40000001, 0x0E75, 21, 0}}),
            peer::ContainerContentsPacket(
                {{0x40000002, 0x0E75, 1, 10, 10, 0x40000001, 0}, {0x40000003, 0x0EED, 20, 30, 30, 0x40000001, 0}}),
            peer::ContainerContentsPacket({{0x40000004, 0x0EED, 5, 10, 10, 0x40000002, 0}}),
            peer::WorldItemPacket(0x40000010, 0x0EED, 100, 101, 101, 0),
            peer::WorldItemPacket(0x40000011, 0x0E75, 1, 102, 99, 0),
            peer::MobileIncomingPacket({0x10, 400, 103, 100, 0, 4, 0, 0, 3},
                                       {{0x40000012, 0x1FFD, 5, 0x21}, {0x40000013, 0x1715, 6, 0}}),
            peer::MobileIncomingPacket({0x11, 200, 98, 102, 0, 6, 0, 0, 6}, {}),
            peer::WorldItemPacket(0x40000020, 0x2006, 400, 99, 99, 0),
            peer::ContainerContentsPacket(
                {{0x40000021, 0x1FFD, 1, 0, 0, 0x40000020, 0}, {0x40000022, 0x1715, 1, 0, 0, 0x40000020, 0}}),
            peer::CorpseEquipmentPacket(0x40000020, {{5, 0x40000021}, {6, 0x40000022}}),
            peer::TargetRequestPacket(0, 0x77, 0),
        };
    }();
    return packets;
}

void Populate(World& w)
{
    // Objects' timers and the walk's pacing read the clock: every input starts at the same time.
    w.now = 1000;
    ThePlayer->m_lastActivity = static_cast<int32_t>(w.now);
    fuzzworld::PlacePlayer(kPlayer);
    // A handler may write into the packet it reads: each is copied into memory kept for them.
    static std::vector<uint8_t> packet;
    for (const std::vector<uint8_t>& wire : SetUpPackets()) {
        packet.assign(wire.begin(), wire.end());
        fuzzworld::DispatchWire(w, packet.data());
    }
}

void Reset()
{
    fuzzworld::ResetPacketWorld();
    ClearDeathTable();
    ClearPendingOverheadTexts();
    ResetTargetingState();
    SetTargetCursorUp(false);
    SetTargetCallback(nullptr);
    WorldDragging = 0;
    DeathFadeCounter = 0;
    ClearAttacker();
    GlobalLightLevel = 0;
    // The lines an input's speech and messages left in the journal: kept, every input added a
    // few and the journal's storage moved on, so most inputs ended with more allocated than freed
    // and paid for a full leak check.
    JournalInit();
}

constexpr uint8_t kIds[] = {0x1A, 0x1B, 0x1C, 0x1D, 0x20, 0x22, 0x24, 0x39, 0x4F, 0x76, 0x77, 0xD2, 0x78, 0xD3,
                            0x89, 0x90, 0x97, 0xC1, 0xC4, 0xCC, 0x21, 0x38, 0x25, 0x3C, 0x27, 0x28, 0x29, 0x2E,
                            0x2F, 0x2C, 0x2D, 0xA1, 0xA2, 0xA3, 0xAA, 0x72, 0xAF, 0x15, 0x30, 0x6C, 0x99, 0xB4};

// About the size a server sends of a variable-length id.
size_t UsualLength(uint8_t id)
{
    switch (id) {
    case 0x1A: return 20;
    case 0x1C: return 60;
    case 0x3C: return 5 + 19 * 2;
    case 0x78: return 19 + 9 * 2 + 4;
    case 0xD3: return 25 + 9 * 2 + 4;
    case 0x89: return 7 + 5 * 3 + 1;
    case 0xB4: return 16 + 10 * 2;
    case 0xC1: return 52;
    case 0xCC: return 60;
    default: return 16;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = TheWorld();
    Populate(w);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < 200; ++steps) {
        const uint8_t op = next();
        switch (op % 8) {
        case 6:
            w.now += 50;
            WorldObjectsTick();
            break;
        case 7:
            if (GetTargetCallback() != nullptr) {
                CommandTarget target;
                const uint8_t pick = next();
                if (pick & 1)
                    target.serial = kSerials[pick / 2 % std::size(kSerials)];
                target.x = 96 + pick % 9;
                target.y = 96 + next() % 9;
                GetTargetCallback()(&target);
            }
            break;
        default: {
            const uint8_t id = kIds[next() % std::size(kIds)];
            size_t length = PacketLengthTable[id];
            if (IsVariableLengthId(id)) {
                const uint8_t extra = next();
                switch (op / 8 % 3) {
                case 0: length = 3 + extra % 12; break;
                case 1: length = UsualLength(id); break;
                default: length = UsualLength(id) + extra; break;
                }
            }
            std::vector<uint8_t> packet(length, 0);
            packet[0] = id;
            const size_t header = static_cast<size_t>(PacketHeaderSize(id));
            for (size_t k = header; k < length && i < size; ++k)
                packet[k] = next();
            // Often the first field names an object of the world.
            if ((op & 0x80) != 0)
                fuzzworld::WriteSerial(packet, header, kSerials[op / 24 % std::size(kSerials)]);
            fuzzworld::Dispatch(w, std::move(packet));
            break;
        }
        }
    }
    Reset();
    return 0;
}
