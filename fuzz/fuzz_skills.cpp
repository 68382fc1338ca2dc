// The skills packet (0x3A, every list type) into a world where the player's skills window and
// another character's are open, the screen drawn after each packet; and the same bytes read as a
// "skillgrp.mul" file. The world and its windows are rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "fixtures/StatusArt.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/SkillGump.h"
#include "gumps/interaction/InteractionGumps.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

// The demo art with a narrower scroll (8000 to 8003, which the window takes over 2080 when it is
// there). 208 pixels wide the window's picture stays under the sanitizer allocator's 128 KB with
// its 2 KB red zone, so it is not mapped fresh from the system, and page-faulted in, for every
// window of every input (two windows an input, and one more for each other character's list); at
// 216 it was just over. Only the top piece sets the width: it is short, and the middle and bottom
// pieces, which fill the rest of the window's height, are narrower and centred under it, as the
// window allows; full-width pieces were most of the pixels each redraw copied. The packets and the
// window's list are the same at any width.
std::map<int32_t, fixtures::GumpArtSpec> NarrowSkillArt()
{
    std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoSkillGumpArt();
    constexpr uint16_t kWidths[] = {208, 48, 48, 48};
    constexpr uint16_t kHeights[] = {12, 30, 30, 40};
    for (int32_t piece = 0; piece < 4; ++piece) {
        const uint16_t width = kWidths[piece];
        std::vector<uint16_t> pixels(size_t{width} * kHeights[piece]);
        for (int32_t y = 0; y < kHeights[piece]; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] =
                    x < 6 || x >= width - 6 ? 0 : static_cast<uint16_t>(0x4210 + (y & 0x1F));
        art[8000 + piece] = fixtures::MakeGumpFromPixels(width, kHeights[piece], pixels);
    }
    return art;
}

fuzzworld::PacketWorld& TheSkillsWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            fixtures::WriteGumpArt(folder, NarrowSkillArt());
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
    // One frame per input, after the update that redraws each window the packets changed, as a
    // game tick does: a whole frame per packet held the target to a few inputs a second.
    UpdateGumps();
    fuzzworld::PresentGumps();
    SetSkillsRequested(0);
    ResetSkillNames();
    fuzzworld::ResetPacketWorld();
    // A skill's change is told in the journal: lines an input leaves there made the fuzzer run it
    // again and scan the whole heap for leaks.
    JournalInit();
    return 0;
}
