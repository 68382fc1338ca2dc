// The mahjong table: bytes into 0xDA with an open board (the player seated and controlling it),
// then random drags, turns and flips of tiles and the indicators, and clock steps for the glides.
// Every tile position the client sends for a move of its own lies on the table.
#include "FuzzChecks.h"
#include "FuzzPacketWorld.h"

#include "core/Memory.h"
#include "fixtures/MahjongArt.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/InteractionPackets.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/Mahjong.h"
#include "gumps/interaction/MahjongBoard.h"
#include "net/PacketIds.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

fuzzchecks::Rule g_movesOnTable("a new place the player picks lies on the table");

constexpr uint32_t kPlayer = 1;

// Checks the moves the client sends (sub-command 23): a new place the client picked lies on the
// table. A flip or a turn where the tile lies sends back the place the server gave, wherever that
// was.
struct CheckMoves final : SentPacketSink {
    void OnPacketSent(std::span<const uint8_t> p) override
    {
        if (p.size() < 24 || p[0] != 0xDA || (p[7] << 8 | p[8]) != 23)
            return;
        if (std::equal(p.begin() + 14, p.begin() + 18, p.begin() + 19))
            return;
        const int32_t x = static_cast<int16_t>(p[19] << 8 | p[20]), y = static_cast<int16_t>(p[21] << 8 | p[22]);
        g_movesOnTable.Require(x >= 0 && y >= 0 && x <= kMahjongTableSize - 20 && y <= kMahjongTableSize - 20);
    }
};

// The demo table with small pieces: every input opens a board of 136 tiles, each turned into its
// own picture. The tiles stay opaque where the steps press them, the panel wide enough for its
// option labels to start and a flat sheet (three runs a row) as tall as its options lie and a
// little more: at 128 x 512 its picture is as large as the pictures the windows keep when freed
// (a screen's), so every board lays its panel into the last one's memory instead of into fresh
// pages the sanitizer's allocator faults in.
std::map<int32_t, fixtures::GumpArtSpec> SmallMahjongArt()
{
    std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoMahjongGumpArt();
    for (int32_t id = 11340; id <= 11376; ++id)
        art[id] = fuzzworld::CroppedGumpArt(art[id], 6, 8);
    art[11265] = fuzzworld::PlainGumpArt(128, 512, 0x1CE7);
    // The cloth without its weave: one run a row (three where the racks are) instead of thirty.
    art[11264] = fixtures::MakeGumpFrom(kMahjongTableSize, kMahjongTableSize, [](int32_t x, int32_t y) -> uint16_t {
        const bool rack = ((x < 35 || x >= 635) && y >= 150 && y < 520) || ((y < 35 || y >= 635) && x >= 150 && x < 520);
        return rack ? 0x2108 : fixtures::kMahjongCloth;
    });
    return art;
}

fuzzworld::PacketWorld& TheMahjongWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            fixtures::WriteGumpArt(folder, SmallMahjongArt());
        });
        JournalInit();
        // The table's packets reach the board through the dispatcher, as from a server.
        RegisterInteractionPacketHandlers();
        static CheckMoves check;
        SetSentPacketSink(&check);
        CreatePlayerObject(kPlayer);
        return w;
    }();
    return *world;
}

uint32_t g_now = 1000;

std::vector<uint8_t> TablePacket(uint16_t sub, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> p = {0xDA, 0, 0, 0x40, 0x00, 0x07, 0x77, static_cast<uint8_t>(sub >> 8),
                              static_cast<uint8_t>(sub)};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// The steps of one input: a move or a packet redraws tiles and the board, and the many steps a long input held
// kept the target to a few dozen inputs a second under the sanitizers.
constexpr int32_t kSteps = 24;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheMahjongWorld();
    platform::SetTickSourceForTesting([] { return g_now; });
    fuzzworld::PlacePlayer(kPlayer);
    HandleMahjongPacket(TablePacket(25, {}));
    std::vector<uint8_t> seat = {0, 0, 0, kPlayer, 1, 1, 0, 0, 0, 100, 0, 0, 0, 0, 'T', 'e', 's', 't'};
    // Serial, state, seat, score, flags, a name of 30 bytes and its flags: a record cut short
    // seats no one, and no move of the player's is ever sent.
    seat.resize(4 + 1 + 1 + 4 + 4 + 30 + 1, 0);
    seat[4] = 1; // state
    seat[5] = 1; // seat
    HandleMahjongPacket(TablePacket(1, seat));
    size_t i = 0;
    bool presented = false;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < kSteps; ++steps) {
        MahjongGame* game = GetMahjongGame();
        if (game == nullptr)
            break;
        const uint8_t op = next();
        MahjongTile* tile = game->FindTile(next() % kMahjongTileCount);
        auto* gump = tile != nullptr ? static_cast<MahjongPieceGump*>(tile->gump) : nullptr;
        switch (op % 6) {
        case 0: {
            const uint16_t sub = static_cast<uint16_t>(next() % 28);
            std::vector<uint8_t> body(next() % 64);
            for (uint8_t& b : body)
                b = next();
            std::vector<uint8_t> packet = TablePacket(sub, body);
            if (sub == 26 || sub == 25)
                packet = TablePacket(1, body); // the board stays open for the moves
            fuzzworld::Dispatch(w, packet);
            break;
        }
        case 1:
            if (gump != nullptr) {
                const int32_t dx = static_cast<int8_t>(next()) * 4, dy = static_cast<int8_t>(next()) * 4;
                gump->OnLeftButtonDown(2, 2);
                gump->OnMouseDrag(2 + dx, 2 + dy);
                if (IsValidObject(gump))
                    gump->OnLeftButtonUp(2 + dx, 2 + dy);
            }
            break;
        case 2:
            if (gump != nullptr)
                gump->OnRightButtonUp(1, 1);
            break;
        case 3:
            if (gump != nullptr)
                for (int press = 0; press < 2 && IsValidObject(gump); ++press) {
                    gump->OnLeftButtonDown(1, 1);
                    if (IsValidObject(gump))
                        gump->OnLeftButtonUp(1, 1);
                }
            break;
        case 4:
            if (auto* dealer = static_cast<MahjongPieceGump*>(game->dealer.gump)) {
                dealer->OnLeftButtonDown(1, 1);
                dealer->OnMouseDrag(1 + static_cast<int8_t>(next()), 1 + static_cast<int8_t>(next()));
                if (IsValidObject(dealer))
                    dealer->OnLeftButtonUp(1, 1);
            }
            break;
        default:
            // A clock step moves the gliding tiles as a frame would; the whole screen is drawn
            // once, at the end, rather than after every step.
            g_now += next() * 10u;
            for (const MahjongTile& each : game->tiles)
                if (each.gump != nullptr && IsValidObject(each.gump))
                    static_cast<MahjongTileGump*>(each.gump)->AdvanceSlide();
            presented = true;
            break;
        }
    }
    if (presented)
        PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1);
    CloseMahjongBoard(true);
    fuzzworld::ResetPacketWorld();
    platform::SetTickSourceForTesting(nullptr);
    return 0;
}
