// Switching the shown world to another shard connection: the world is cleared but for the player
// (every layer slot, 0 to 29), the other record's connection becomes the main one with the player
// state saved for it, and the server is asked to place the player at the saved position.
#include "fixtures/SentPackets.h"
#include "login/LoginFlow.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/UiFixture.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldLists.h"

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Drives the save, clear and switch steps directly, with no server behind the two connections:
// outgoing packets land in m_sent through the recorder. The fixture owns both connections as raw
// pointers that stay null until a test creates them, and TearDown deletes them.
class ShardSwitchTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        WorldModelStartup();
        ClearCellGrid();
        MapCenterX = MapCenterY = 100;
        MoveCellWindow();
        SetSentPacketSink(&m_recorder);
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        // The loop walks a copy of the list, because removing a record changes the list being
        // read.
        for (ConnectionRecord* r : std::vector<ConnectionRecord*>(GetConnectionRecords().begin(),
                                                                   GetConnectionRecords().end()))
            RemoveConnectionRecord(r);
        delete m_other;
        SetMainConnection(nullptr);
        delete m_main;
        FlushCellGrid();
        WorldModelShutdown();
        ClearCellGrid();
        // Season and facet are globals that the switch overwrites, so they go back to 0 for the
        // next test.
        CurrentSeason = 0;
        CurrentFacet = 0;
        UiTest::TearDown();
    }
    std::vector<Bytes> m_sent;
    // Writes into m_sent, which must stay declared above it, since members are built in
    // declaration order.
    fixtures::SentPacketRecorder m_recorder{m_sent};
    GameConnection* m_main = nullptr;
    GameConnection* m_other = nullptr;
};

TEST_F(ShardSwitchTest, TheOtherShardsStateComesBackAndThePlayerIsTeleported)
{
    PlayerMobile* player = CreatePlayerObject(0x00000ABC);
    player->PlaceAt(PackXY(100, 100), 0);
    // The serial carries the layer: layer 27 gives 0x40000100 + 0x1B = 0x4000011B, looked up again
    // after the clearing.
    for (int32_t layer : {1, 25, 27, 29}) {
        Item* worn = CreateItem(0x40000100 + static_cast<uint32_t>(layer), 0x1517, 0);
        player->m_layers[layer] = worn;
    }
    Item* ground = CreateItem(0x40000200, 0x0EED, 0);
    ground->PlaceAt(PackXY(101, 100), 0);
    player->m_walkKeys[0] = 77;

    m_main = new GameConnection;
    m_other = new GameConnection;
    SetMainConnection(m_main);
    ConnectionRecord* first = AddConnectionRecord("First", m_main);
    ConnectionRecord* second = AddConnectionRecord("Second", m_other);
    CurrentSeason = 2;
    // The state goes into the record of the main connection, so m_main must be set and recorded,
    // and the season assigned, before this call.
    SaveConnectionState();
    EXPECT_EQ(first->playerX, 100);
    EXPECT_EQ(first->season, 2u);
    EXPECT_EQ(first->trackedSerials[0], 77u);
    second->playerSerial = 0x00000DEF;
    second->playerX = 1000;
    second->playerY = -20;
    second->playerZ = 5;
    second->facet = 3;
    second->season = 4;
    second->updateRange = 12;
    // Slot 2 here, while the first shard's 77 sits in slot 0, so finding 99 later proves that the
    // keys came from this record.
    second->trackedSerials[2] = 99;

    ClearWorldForSwitch();
    for (int32_t layer = 0; layer < kMobileLayers; ++layer)
        EXPECT_EQ(player->m_layers[layer], nullptr) << layer;
    EXPECT_EQ(FindObjectBySerial(0x40000200), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x4000011B), nullptr); // the item on layer 27
    EXPECT_EQ(ThePlayer, player);
    EXPECT_EQ(player->m_removed, 0);

    SwitchToConnection(second);
    EXPECT_EQ(GetMainConnection(), m_other);
    // The player object is kept and renumbered in place, from 0xABC to the serial saved in the
    // record.
    EXPECT_EQ(player->Serial(), 0x00000DEFu);
    EXPECT_EQ(player->GetUpdateRange(), 12);
    EXPECT_EQ(player->m_walkKeys[2], 99u);
    EXPECT_EQ(CurrentSeason, 4);
    EXPECT_EQ(CurrentFacet, 3);
    // The speech asking for the teleport (0xAD, big-endian UTF-16).
    std::string wanted;
    // Each character becomes a zero byte and its ASCII code, so "=" is 00 3D and the 16 characters
    // make 32 bytes.
    for (char c : std::string("=tp (1000 -20 5)")) {
        wanted.push_back('\0');
        wanted.push_back(c);
    }
    bool teleport = false;
    for (const Bytes& b : m_sent) {
        const std::string text(b.begin(), b.end());
        // The text may sit anywhere in the packet, so the header's layout does not matter; the
        // empty check guards b[0].
        teleport = teleport || (!b.empty() && b[0] == ToByte(PacketId::UnicodeSpeechRequest) && text.find(wanted) != std::string::npos);
    }
    EXPECT_TRUE(teleport);
}

} // namespace
