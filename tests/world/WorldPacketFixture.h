// The world packets against a small world: the scene data set with the demo tiledata (a backpack
// is a container), fonts and a journal for the texts, the gump framework for the windows and
// barks, the player at (100, 100), every world and target handler installed, and what the client
// sends recorded instead of queued.
#pragma once

#include "ui/Targeting.h"
#include "world/View.h"
#include "core/DataFiles.h"
#include "core/LocalizedText.h"
#include "fixtures/AnimWriters.h"
#include "fixtures/FontWriters.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/SentPackets.h"
#include "fixtures/TextWriters.h"
#include "fixtures/WorldWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/Screen.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionPackets.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/SystemMessages.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "peer/WorldScript.h"
#include "ui/UiFixture.h"
#include "world/BodyTables.h"
#include "world/ItemOperations.h"
#include "world/ObjectUse.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldLists.h"
#include "world/WorldPackets.h"

#include <string>
#include <vector>

namespace worldtest {

// Mobiles have serials below 0x40000000 in these tests and items start there, which some handlers'
// cases rely on.
inline constexpr uint32_t kPlayer = 0x00000001;
inline constexpr uint16_t kBackpack = 0x0E75;
inline constexpr uint16_t kCoins = 0x0EED;
inline constexpr uint16_t kHat = 0x1715;
inline constexpr uint16_t kTunic = 0x1FFD;

// Tests mostly change the world through Dispatch and the Add helpers, so objects arrive the way
// they do in play. Anything those packets make the client send lands in sent, so a test clears it
// before the step it wants to check.
class WorldPacketTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Closed first because a plain assignment would open the new files while the old ones are
        // still open.
        m_files.reset();
        m_files = fixtures::StartPacketWorld(m_folder.Path());
        // Two entries are enough: 1000002 with the argument 5 reads "gold: 5", and 3000265 shows
        // its argument alone.
        const std::string messages = fixtures::MessageTableBytes({{1000002, "gold: ~1_AMOUNT~"}, {3000265, "~1_TEXT~"}});
        GetMegaCliloc().Clear();
        GetMegaCliloc().LoadBytes({reinterpret_cast<const uint8_t*>(messages.data()), messages.size()});
        DeathFadeCounter = 0;
        MapCenterX = MapCenterY = 100;
        MoveCellWindow();
        // The screen x follows the difference of the cell coordinates and the screen y their sum,
        // at 22 pixels each: 200 * 22 - 240 = 4160 for y.
        ViewOffset = {(100 - 100 + GetSceneFacetWidth()) * 22 - 320, 200 * 22 - 240};
        player = CreatePlayerObject(kPlayer);
        // The body comes before the placing, so the player enters the cell grid with its graphic
        // already known.
        player->SetGraphic(400);
        player->PlaceAt(PackXY(100, 100), 0);
        StoredPlayerSerial = kPlayer;

        // Starts from an empty table, so only the four groups below answer. Tests of the
        // presentation packets register that group themselves.
        ClearPacketHandlers();
        RegisterWorldPacketHandlers();
        RegisterInteractionPacketHandlers();
        RegisterCharacterPacketHandlers();
        RegisterTargetingHandlers();
        // Installed last, so nothing sent while setting up is recorded.
        SetSentPacketSink(&m_sentRecorder);
    }

    // Undoes the globals, which outlive the fixture. The sink goes first because the recorder is a
    // member, and the gumps go before the world model, while the objects they show still exist.
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        ClearPacketHandlers();
        ResetTargetingState();
        SetTargetCursorUp(false);
        SetTargetCallback(nullptr);
        DraggedItem = {};
        WorldDragging = 0;
        ClearAttacker();
        GlobalLightLevel = 0;
        DeathFadeCounter = 0;
        ShutdownGumpManager();
        ClearDeathTable();
        FlushCellGrid();
        WorldModelShutdown();
        FreeMobTypes();
        ClearCellGrid();
        ResetSceneFlags();
        JournalShutdown();
        GetMegaCliloc().Clear();
        ViewOffset = {0, 0};
        MapCenterX = MapCenterY = 0;
        m_files.reset();
        SetDataDirectory({});
        UiTest::TearDown();
    }

    // Hands a packet as it came off the wire to its handler, as the receive path does.
    static void Dispatch(std::vector<uint8_t> wire)
    {
        // Handlers expect the length in host order, so the two bytes after the id are swapped in
        // this copy of the packet. A packet of one or two bytes has no length field to swap.
        if (IsVariableLengthId(wire[0]) && wire.size() >= 3)
            SwapPacketLengthField(wire.data());
        PacketHandler handler = GetPacketHandler(wire[0]);
        // Leaves only Dispatch; the calling test goes on, with the failure recorded.
        ASSERT_NE(handler, nullptr) << "no handler for " << static_cast<int>(wire[0]);
        handler(wire);
    }

    // Null for an unknown serial and for an item alike, so the cast is never made on something
    // that is not a mobile.
    static Mobile* MobileAt(uint32_t serial)
    {
        Item* object = FindObjectBySerial(serial);
        return object != nullptr && object->IsMobile() ? static_cast<Mobile*>(object) : nullptr;
    }

    // Null when the world does not keep the mobile, for instance outside the update range. A new
    // mobile also makes the client ask for its name, which shows up in sent.
    static Mobile* AddMobile(uint32_t serial, int32_t x = 101, int32_t y = 100,
                             const std::vector<peer::Equipment>& worn = {})
    {
        peer::MobileState m;
        m.serial = serial;
        m.body = 400;
        m.x = static_cast<uint16_t>(x);
        m.y = static_cast<uint16_t>(y);
        Dispatch(peer::MobileIncomingPacket(m, worn));
        return MobileAt(serial);
    }

    static Item* AddItem(uint32_t serial, uint16_t graphic, int32_t x = 102, int32_t y = 100)
    {
        Dispatch(peer::WorldItemPacket(serial, graphic, 1, static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0));
        return FindObjectBySerial(serial);
    }

    // The journal's lines (8-bit, or UTF-16 narrowed) from the given index on.
    static std::vector<std::string> JournalFrom(size_t first)
    {
        std::vector<std::string> lines;
        const auto& journal = GetJournal();
        for (size_t i = first; i < journal.size(); ++i) {
            const JournalEntry& e = journal[i];
            lines.push_back(e.unicode ? std::string(e.wide.begin(), e.wide.end()) : e.text);
        }
        return lines;
    }

    PlayerMobile* player = nullptr;
    std::vector<std::vector<uint8_t>> sent; // in memory order (lengths in host order)
    // Built from sent, so it has to be declared after it.
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

} // namespace worldtest
