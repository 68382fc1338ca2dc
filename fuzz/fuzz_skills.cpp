// The skills packet (0x3A, every list type) into a world where the player's skills window and
// another character's are open, the screen drawn after each packet; and the same bytes read as a
// "skillgrp.mul" file. The world and its windows are rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "fixtures/StatusArt.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/SkillGump.h"

#include <cstdint>
#include <vector>

namespace {

fuzzworld::PacketWorld& TheSkillsWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            fixtures::WriteGumpArt(folder, fixtures::DemoSkillGumpArt());
        });
        RegisterCharacterPacketHandlers();
        CreatePlayerObject(1);
        return w;
    }();
    return *world;
}

constexpr uint8_t kTypes[] = {0, 1, 2, 3, 0xFE, 0xFF, 0xDF};

// The steps of one input: a skills packet redraws its window (two when it opens another character's), and the
// many steps a long input held kept the target to a few dozen inputs a second under the sanitizers.
constexpr int32_t kSteps = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheSkillsWorld();
    SkillGroups groups;
    (void)ReadSkillGroups({data, size}, groups);
    fuzzworld::PlacePlayer(1);
    auto* own = new SkillGump(10, 10);
    AttachGump(own, nullptr);
    auto* other = new SkillGump(200, 10, true);
    AttachGump(other, nullptr);
    for (int32_t g = 0; g < kMaxSkillGroups; ++g) {
        own->expanded[g] = 1;
        other->expanded[g] = 1;
    }
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < kSteps; ++steps) {
        const uint8_t op = next();
        std::vector<uint8_t> packet(4 + next() % 200, 0);
        packet[0] = 0x3A;
        packet[3] = kTypes[op % std::size(kTypes)];
        SetSkillsRequested(op & 0x80);
        for (size_t k = 4; k < packet.size() && i < size; ++k)
            packet[k] = next();
        fuzzworld::Dispatch(w, std::move(packet));
    }
    // One frame per input: the packets each redraw their window already, and a whole frame per
    // packet held the target to a few inputs a second.
    PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1);
    SetSkillsRequested(0);
    ResetSkillNames();
    fuzzworld::ResetPacketWorld();
    return 0;
}
