// General-information packets (0xBF) into a world where a spellbook window, spell icons, the
// combat ability book and ability icons are open: mostly the spellbook contents (0x1B), the spell
// toggles (0x25) and the ability clearing (0x21), with a serial of the world often written over
// the book field; the screen is drawn after each packet and the weapon step runs. The world and
// its windows are rebuilt for every input.
#include "FuzzPacketWorld.h"
#include "fixtures/SpellArt.h"
#include "core/Session.h"
#include "graphics/Screen.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/IconGumps.h"
#include "gumps/character/SpellbookGump.h"
#include "gumps/character/Spells.h"
#include "net/Dispatcher.h"
#include "peer/WorldScript.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr uint32_t kPlayer = 1;
constexpr uint32_t kBackpack = 0x40000001;
constexpr uint32_t kBook = 0x40000002;
constexpr uint32_t kSerials[] = {kPlayer, kBackpack, kBook, 0x40000003, 0x7FFFFFFF};
constexpr uint16_t kSubCommands[] = {0x1B, 0x1B, 0x25, 0x25, 0x21, 0x10, 0x06};

fuzzworld::PacketWorld& TheGeneralInfoWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        BuildSpellTable();
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            // The open books cut to 272 x 172 pixels: each book window, made for every input, then
            // stays under the sanitizer allocator's mapping size (128 KB with the block's 2 KB
            // red zone: at 296 pixels the picture and its 20-pixel strip were just over, and each
            // was mapped fresh and page-faulted in), and the pages' lists still fit. The packets
            // and windows are the same at any size; the right-hand pages and the foot are clipped.
            std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoSpellGumpArt();
            for (int32_t book : {2220, 11008, 11009, 11010, 11014, 11015})
                art[book] = fuzzworld::CroppedGumpArt(art[book], 272, 172);
            fixtures::WriteGumpArt(folder, art);
        });
        RegisterNetPacketHandlers();
        RegisterCharacterPacketHandlers();
        CreatePlayerObject(kPlayer);
        SetFeatureFlags(0x20);
        return w;
    }();
    return *world;
}

void OpenSpellWindows(fuzzworld::PacketWorld& w)
{
    fuzzworld::PlacePlayer(kPlayer);
    peer::MobileState player{kPlayer, 400, 100, 100, 0, 2, 0, 0, 1};
    fuzzworld::DispatchWire(w, peer::MobileIncomingPacket(player, {{0x40000003, 3907, 1, 0}, {kBackpack, 0x0E75, 21, 0}}));
    fuzzworld::DispatchWire(w, peer::ContainerItemPacket({kBook, 0x0EFA, 1, 30, 40, kBackpack, 0}));
    fuzzworld::DispatchWire(w, peer::OpenContainerPacket(kBook, 0xFFFF));
    fuzzworld::DispatchWire(w, peer::SpellbookContentPacket(kBook, 1, {0xFF, 0x0F, 0, 0, 0, 0, 0, 0x80}));
    for (int32_t spell : {1, 12, 64})
        OpenIconGump(IconKind::Spell, spell, 400 + spell, 300);
    OpenIconGump(IconKind::Ability, 1, 300, 400);
    OpenIconGump(IconKind::Ability, 2, 350, 400);
    new CombatAbilityBookGump(100, 250);
    UpdateWeaponAbilities();
}

// The steps of one input: a packet redraws the spell icons and marks the books' spreads (composed at
// the end frame), and the many steps a long input held kept the target to a few dozen inputs a
// second under the sanitizers.
constexpr int32_t kSteps = 24;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheGeneralInfoWorld();
    OpenSpellWindows(w);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < kSteps; ++steps) {
        const uint8_t op = next();
        const uint16_t sub = kSubCommands[op % std::size(kSubCommands)];
        const size_t bodyLength = next() % 24;
        std::vector<uint8_t> packet = {0xBF, 0, 0, static_cast<uint8_t>(sub >> 8), static_cast<uint8_t>(sub)};
        for (size_t k = 0; k < bodyLength; ++k)
            packet.push_back(next());
        // The book's serial sits after a u16 in 0x1B.
        if ((op & 0x80) != 0)
            fuzzworld::WriteSerial(packet, 7, kSerials[op / 8 % std::size(kSerials)]);
        fuzzworld::Dispatch(w, std::move(packet));
        if ((op & 0x40) != 0)
            UpdateWeaponAbilities();
    }
    // One frame per input, at its end: it composes the books' spreads once for all the packets;
    // presenting a whole frame after every packet held the target to a few dozen inputs a
    // second, and one more at set-up drew the same windows the end frame draws.
    fuzzworld::PresentGumps();
    fuzzworld::ResetPacketWorld();
    ResetSpellState();
    return 0;
}
