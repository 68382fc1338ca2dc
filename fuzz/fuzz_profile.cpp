// Profile replies (0xB8) into a world where the player's own profile is open and being edited,
// the screen drawn after each reply. The world and its windows are rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "fixtures/StatusArt.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/ProfileGump.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

uint16_t ArtSpecHeight(const fixtures::GumpArtSpec& spec) { return static_cast<uint16_t>(spec.extra & 0xFFFF); }

constexpr uint32_t kSerials[] = {1, 0x10, 0};

fuzzworld::PacketWorld& TheProfileWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            // The scroll cut to 208 pixels and flat: the window (as wide as the scroll, made for
            // several replies of every input) stays under the sanitizer allocator's mapping size
            // with its red zone (at 216 it was just over, and each window's picture was mapped
            // fresh and page-faulted in), and its pieces expand a few runs a row. The replies and
            // keys are the same at any width; the text wraps sooner.
            std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoSkillGumpArt();
            for (int32_t piece = 2080; piece <= 2083; ++piece)
                art[piece] = fuzzworld::PlainGumpArt(208, ArtSpecHeight(art[piece]), 0x6F56);
            fixtures::WriteGumpArt(folder, art);
        });
        RegisterCharacterPacketHandlers();
        CreatePlayerObject(1);
        return w;
    }();
    return *world;
}

// The steps of one input: a reply redraws the profile window, and the many steps a long input held kept the
// target to a few dozen inputs a second under the sanitizers.
constexpr int32_t kSteps = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheProfileWorld();
    fuzzworld::PlacePlayer(1);
    auto* own = new ProfileGump(u"Fuzz", u"server", u"profile", true, 1);
    own->editing = 1;
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < kSteps; ++steps) {
        const uint8_t op = next();
        std::vector<uint8_t> packet(3 + next() % 250, 0);
        packet[0] = 0xB8;
        for (size_t k = 3; k < packet.size() && i < size; ++k)
            packet[k] = next();
        if (op & 0x80)
            fuzzworld::WriteSerial(packet, 3, kSerials[op % std::size(kSerials)]);
        fuzzworld::Dispatch(w, std::move(packet));
        if (ProfileGump* open = FindProfileGump(1))
            open->OnKeyDown(op & 0x40 ? 0xE028 : op);
    }
    // One frame per input: the packets each redraw their window already, and a whole frame per
    // packet held the target to a few inputs a second.
    PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1);
    fuzzworld::ResetPacketWorld();
    return 0;
}
