// A world with the house designer's data: the scene set (the house pieces' tiledata and art among
// it), the demo catalogues, the stair blocks, the 8 x 8 foundation and a few footprints of other
// sizes; the foundation placed at (1000, 1000, 0) with the player on it; the placement preview set
// up; what the client sends recorded.
#pragma once

#include "fixtures/HouseWriters.h"
#include "fixtures/SentPackets.h"
#include "house/HouseDesigner.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "peer/WorldScript.h"
#include "world/MultiPreview.h"
#include "world/Multis.h"
#include "world/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace housetest {

inline constexpr uint32_t kHouseSerial = 0x40000700;
inline constexpr int32_t kHouseX = 1000, kHouseY = 1000;
// Footprints by their corner records: 18 x 18 and 14 wide by 13 deep.
inline constexpr int32_t kWideMulti = 30, kOddMulti = 31;
// Three records: an entry of 36 bytes.
inline constexpr int32_t kThreePieceMulti = 32;

class HouseTest : public fixtures::TerrainTest {
protected:
    void WriteTerrain() override
    {
        auto multis = fixtures::DemoHouseMultis();
        multis[kWideMulti] = {{static_cast<uint16_t>(fixtures::kHouseFoundationTile), 0, 0, 0, 1},
                              {static_cast<uint16_t>(fixtures::kHouseFoundationTile), 17, 17, 0, 1}};
        multis[kOddMulti] = {{static_cast<uint16_t>(fixtures::kHouseFoundationTile), 0, 0, 0, 1},
                             {static_cast<uint16_t>(fixtures::kHouseFoundationTile), 13, 12, 0, 1}};
        multis[kThreePieceMulti] = {{static_cast<uint16_t>(fixtures::kHouseWall), 0, 0, 0, 1},
                                    {static_cast<uint16_t>(fixtures::kHouseWall), 1, 0, 0, 1},
                                    {static_cast<uint16_t>(fixtures::kHouseFloor), 1, 1, 5, 0}};
        fixtures::WriteMultis(m_folder.Path(), multis);
        fixtures::WriteDemoHouseCatalogs(m_folder.Path());
    }
    void SetUp() override
    {
        fixtures::TerrainTest::SetUp();
        EnterAt(kHouseX, kHouseY);
        MultiPreview::Init();
        TheHouseDesigner().Reset();
        SetSentPacketSink(&m_recorder);
        m_house = PlaceHouse(kHouseSerial, fixtures::kDemoFoundationMulti, kHouseX, kHouseY);
    }
    void TearDown() override
    {
        TheHouseDesigner().Reset();
        SetSentPacketSink(nullptr);
        MultiCache::Clear();
        MultiPreview::Release();
        fixtures::TerrainTest::TearDown();
    }
    static Item* PlaceHouse(uint32_t serial, int32_t multiId, int32_t x, int32_t y, int32_t z = 0)
    {
        Item* house = CreateItem(serial, 0x4000 + multiId, 0);
        PlaceMulti(house, PackXY(x, y), z, multiId);
        return house;
    }
    void StandAt(int32_t x, int32_t y, int32_t z) { m_player->PlaceAt(PackXY(x, y), z); }
    // The packets sent with the id (0xD7 encoded commands: their command number at bytes 7-8).
    std::vector<std::vector<uint8_t>> Sent(PacketId id) const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& p : m_sent)
            if (!p.empty() && p[0] == ToByte(id))
                out.push_back(p);
        return out;
    }
    std::vector<int32_t> SentCommands() const
    {
        std::vector<int32_t> commands;
        for (const auto& p : Sent(PacketId::EncodedCommand))
            if (p.size() >= 9)
                commands.push_back(p[7] << 8 | p[8]);
        return commands;
    }
    static void Dispatch(std::vector<uint8_t> wire)
    {
        if (IsVariableLengthId(wire[0]) && wire.size() >= 3)
            SwapPacketLengthField(wire.data());
        PacketHandler handler = GetPacketHandler(wire[0]);
        ASSERT_NE(handler, nullptr) << "no handler for " << static_cast<int>(wire[0]);
        handler(wire);
    }
    // The graphics of the house's components at a relative place, in list order.
    std::vector<int32_t> GraphicsAt(int32_t dx, int32_t dy, int32_t dz) const
    {
        std::vector<int32_t> graphics;
        for (MultiComponentNode* n = m_house->m_multiComponents->first; n; n = n->next)
            if (n->object && n->dx == dx && n->dy == dy && n->dz == dz)
                graphics.push_back(n->object->m_graphic);
        return graphics;
    }
    StaticObject* ComponentAt(int32_t graphic, int32_t dx, int32_t dy, int32_t dz) const
    {
        for (MultiComponentNode* n = m_house->m_multiComponents->first; n; n = n->next)
            if (n->object && n->object->m_graphic == graphic && n->dx == dx && n->dy == dy && n->dz == dz)
                return n->object;
        return nullptr;
    }

    std::vector<std::vector<uint8_t>> m_sent;
    fixtures::SentPacketRecorder m_recorder{m_sent};
    Item* m_house = nullptr;
};

} // namespace housetest
