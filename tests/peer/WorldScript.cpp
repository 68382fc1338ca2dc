#include "peer/WorldScript.h"

#include "fixtures/AnimWriters.h"
#include "fixtures/InventoryArt.h"
#include "fixtures/TerrainWriters.h"
#include "net/Packet.h"

namespace peer {
namespace {

Bytes Wire(PacketWriter& w) { return w.Finish().WireBytes(); }

int8_t GroundZ(int32_t x, int32_t y) { return static_cast<int8_t>(fixtures::DemoWorldAltitude(x, y)); }

void WriteMobile(PacketWriter& w, const MobileState& m)
{
    w.U32(m.serial).U16(m.body).U16(m.x).U16(m.y).U8(static_cast<uint8_t>(m.z)).U8(m.direction).U16(m.hue);
    w.U8(m.flags).U8(m.notoriety);
}

void WriteContained(PacketWriter& w, const Contained& c)
{
    w.U32(c.serial).U16(c.graphic).U8(0).U16(c.amount).U16(c.x).U16(c.y).U32(c.container).U16(c.hue);
}

} // namespace

Bytes LoginConfirmPacket(uint32_t serial, uint16_t body, uint16_t x, uint16_t y, int16_t z, uint8_t direction,
                         uint8_t map)
{
    PacketWriter w(PacketId::LoginConfirm);
    w.U32(serial).U32(0).U16(body).U16(x).U16(y).U16(static_cast<uint16_t>(z)).U8(direction).U8(map);
    w.U32(0).Zeros(8).Zeros(6);
    return Wire(w);
}

Bytes WorldItemPacket(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y, int8_t z,
                      uint16_t hue, uint8_t flags, uint8_t direction)
{
    PacketWriter w(PacketId::WorldItem);
    w.U32(serial | (amount != 1 ? 0x80000000u : 0)).U16(graphic);
    if (amount != 1)
        w.U16(amount);
    w.U16(static_cast<uint16_t>(x | (direction != 0 ? 0x8000 : 0)));
    w.U16(static_cast<uint16_t>(y | (hue != 0 ? 0x8000 : 0) | (flags != 0 ? 0x4000 : 0)));
    if (direction != 0)
        w.U8(direction);
    w.U8(static_cast<uint8_t>(z));
    if (hue != 0)
        w.U16(hue);
    if (flags != 0)
        w.U8(flags);
    return Wire(w);
}

Bytes PlayerUpdatePacket(const MobileState& m)
{
    PacketWriter w(PacketId::PlayerUpdate);
    w.U32(m.serial).U16(m.body).U8(0).U16(m.hue).U8(m.flags).U16(m.x).U16(m.y).U16(0).U8(m.direction);
    w.U8(static_cast<uint8_t>(m.z));
    return Wire(w);
}

Bytes MobileIncomingPacket(const MobileState& m, const std::vector<Equipment>& equipment)
{
    PacketWriter w(PacketId::MobileIncoming);
    WriteMobile(w, m);
    for (const Equipment& e : equipment) {
        w.U32(e.serial).U16(static_cast<uint16_t>(e.graphic | (e.hue != 0 ? 0x8000 : 0))).U8(e.layer);
        if (e.hue != 0)
            w.U16(e.hue);
    }
    w.U32(0);
    return Wire(w);
}

Bytes MobileMovingPacket(const MobileState& m)
{
    PacketWriter w(PacketId::MobileMoving);
    WriteMobile(w, m);
    return Wire(w);
}

Bytes DeleteObjectPacket(uint32_t serial)
{
    PacketWriter w(PacketId::DeleteObject);
    w.U32(serial);
    return Wire(w);
}

Bytes LightLevelPacket(uint8_t level)
{
    PacketWriter w(PacketId::LightLevel);
    w.U8(level);
    return Wire(w);
}

Bytes PersonalLightPacket(uint32_t serial, uint8_t level)
{
    PacketWriter w(PacketId::PersonalLight);
    w.U32(serial).U8(level);
    return Wire(w);
}

Bytes MobileActionPacket(uint32_t serial, uint16_t action, uint16_t frameCount, uint16_t repeatCount, bool backward,
                         bool repeat, uint8_t delay)
{
    PacketWriter w(PacketId::MobileAction);
    w.U32(serial).U16(action).U16(frameCount).U16(repeatCount).U8(backward ? 1 : 0).U8(repeat ? 1 : 0).U8(delay);
    return Wire(w);
}

Bytes OpenContainerPacket(uint32_t serial, uint16_t gumpId)
{
    PacketWriter w(PacketId::OpenContainer);
    w.U32(serial).U16(gumpId);
    return Wire(w);
}

Bytes ContainerItemPacket(const Contained& c)
{
    PacketWriter w(PacketId::ContainerItem);
    WriteContained(w, c);
    return Wire(w);
}

Bytes ContainerContentsPacket(const std::vector<Contained>& items)
{
    PacketWriter w(PacketId::ContainerContents);
    w.U16(static_cast<uint16_t>(items.size()));
    for (const Contained& c : items)
        WriteContained(w, c);
    return Wire(w);
}

Bytes EquipItemPacket(uint32_t item, uint16_t graphic, uint8_t layer, uint32_t mobile, uint16_t hue)
{
    PacketWriter w(PacketId::EquipItem);
    w.U32(item).U16(graphic).U8(0).U8(layer).U32(mobile).U16(hue);
    return Wire(w);
}

Bytes PickUpRejectedPacket(uint8_t reason)
{
    PacketWriter w(PacketId::PickUpRejection);
    w.U8(reason);
    return Wire(w);
}

Bytes MoveAcceptPacket(uint8_t sequence, uint8_t notoriety)
{
    PacketWriter w(PacketId::MoveAccept);
    w.U8(sequence).U8(notoriety);
    return Wire(w);
}

Bytes MoveRejectPacket(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z)
{
    PacketWriter w(PacketId::MoveRejection);
    w.U8(sequence).U16(x).U16(y).U8(direction).U8(static_cast<uint8_t>(z));
    return Wire(w);
}

Bytes TargetRequestPacket(uint8_t type, uint32_t cursorId, uint8_t flags)
{
    PacketWriter w(PacketId::Target);
    w.U8(type).U32(cursorId).U8(flags).Zeros(12);
    return Wire(w);
}

Bytes DeathAnimationPacket(uint32_t mobile, uint32_t corpse, uint32_t pose)
{
    PacketWriter w(PacketId::DeathAnimation);
    w.U32(mobile).U32(corpse).U32(pose);
    return Wire(w);
}

Bytes CorpseEquipmentPacket(uint32_t corpse, const std::vector<std::pair<uint8_t, uint32_t>>& layers)
{
    PacketWriter w(PacketId::CorpseEquipment);
    w.U32(corpse);
    for (const auto& [layer, serial] : layers)
        w.U8(layer).U32(serial);
    w.U8(0);
    return Wire(w);
}

Bytes AsciiSpeechPacket(uint32_t serial, uint8_t type, const std::string& name, const std::string& text)
{
    PacketWriter w(PacketId::AsciiSpeech);
    w.U32(serial).U16(0).U8(type).U16(0x3B2).U16(3).FixedText(name, 30).ZText(text);
    return Wire(w);
}

Bytes UnicodeSpeechPacket(uint32_t serial, uint8_t type, uint16_t hue, uint16_t font, const std::string& language,
                          const std::string& name, const std::u16string& text)
{
    PacketWriter w(PacketId::UnicodeSpeech);
    w.U32(serial).U16(0).U8(type).U16(hue).U16(font).FixedText(language, 4).FixedText(name, 30);
    w.Utf16BigEndian(text).U16(0);
    return Wire(w);
}

Bytes MenuPacket(uint32_t serial, uint16_t menuId, const std::string& title, const std::vector<MenuChoice>& entries)
{
    PacketWriter w(PacketId::Menu);
    w.U32(serial).U16(menuId).U8(static_cast<uint8_t>(title.size())).Bytes(title.data(), title.size());
    w.U8(static_cast<uint8_t>(entries.size()));
    for (const MenuChoice& e : entries)
        w.U16(e.graphic).U16(e.hue).U8(static_cast<uint8_t>(e.name.size())).Bytes(e.name.data(), e.name.size());
    return Wire(w);
}

Bytes TextQueryPacket(uint32_t serial, uint16_t queryId, const std::string& title, uint8_t flags, uint8_t style,
                      uint32_t limit, const std::string& description)
{
    PacketWriter w(PacketId::TextQuery);
    w.U32(serial).U16(queryId).U16(static_cast<uint16_t>(title.size())).Bytes(title.data(), title.size());
    w.U8(flags).U8(style).U32(limit).U16(static_cast<uint16_t>(description.size()));
    w.Bytes(description.data(), description.size());
    return Wire(w);
}

Bytes TipNoticePacket(uint8_t type, uint32_t number, const std::string& text)
{
    PacketWriter w(PacketId::TipNotice);
    w.U8(type).U32(number).U16(static_cast<uint16_t>(text.size())).Bytes(text.data(), text.size());
    return Wire(w);
}

Bytes SystemLinePacket(const std::string& text) { return AsciiSpeechPacket(0xFFFFFFFFu, 0, "System", text); }

Bytes OpenCourseMapPacket(uint32_t serial, uint16_t art, const uint16_t area[4], uint16_t width, uint16_t height)
{
    PacketWriter w(PacketId::OpenCourseMap);
    w.U32(serial).U16(art).U16(area[0]).U16(area[1]).U16(area[2]).U16(area[3]).U16(width).U16(height);
    return Wire(w);
}

Bytes CourseCommandPacket(uint32_t serial, uint8_t command, uint8_t index, int16_t x, int16_t y)
{
    PacketWriter w(PacketId::CourseMap);
    w.U32(serial).U8(command).U8(index).U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y));
    return Wire(w);
}

Bytes LoginCompletePacket()
{
    PacketWriter w(PacketId::LoginComplete);
    return Wire(w);
}

Bytes KeepAlivePacket(uint8_t value)
{
    PacketWriter w(PacketId::KeepAlive);
    w.U8(value);
    return Wire(w);
}

Bytes OpenPaperdollPacket(uint32_t serial, const std::string& title, uint8_t flags)
{
    PacketWriter w(PacketId::OpenPaperdoll);
    w.U32(serial).FixedText(title, 60).U8(flags);
    return Wire(w);
}

DemoWorld MakeDemoWorld()
{
    constexpr int32_t cx = fixtures::kDemoWorldCenterX, cy = fixtures::kDemoWorldCenterY;
    auto at = [](int32_t x, int32_t y, uint32_t serial, uint16_t body, uint8_t direction, uint8_t notoriety) {
        MobileState m;
        m.serial = serial;
        m.body = body;
        m.x = static_cast<uint16_t>(x);
        m.y = static_cast<uint16_t>(y);
        m.z = GroundZ(x, y);
        m.direction = direction;
        m.notoriety = notoriety;
        return m;
    };
    DemoWorld w;
    w.player = at(cx, cy, 0x00000100, fixtures::kDemoHumanBody, 2, 1);
    w.player.hue = 0x83EA;
    w.backpack = 0x40000100;
    // A shirt, a helm, long pants over boots, a robe that leaves the pants showing, a necklace.
    w.playerEquipment = {{0x40000101, static_cast<uint16_t>(fixtures::kDemoTunicItem), 5, 0x0455},
                         {0x40000102, static_cast<uint16_t>(fixtures::kDemoHatItem), 6, 0},
                         {0x40000103, static_cast<uint16_t>(fixtures::kDemoPantsItem), 4, 0},
                         {0x40000104, static_cast<uint16_t>(fixtures::kDemoBootsItem), 3, 0},
                         {0x40000105, static_cast<uint16_t>(fixtures::kDemoRobeItem), 22, 0x0021},
                         {0x40000106, static_cast<uint16_t>(fixtures::kDemoNecklaceItem), 10, 0},
                         {w.backpack, 0x0E75, 21, 0}};
    // The backpack: a bag, coins and clothes (a folded shirt).
    w.backpackContents = {{0x40000110, static_cast<uint16_t>(fixtures::kDemoBagItem), 1, 60, 80, w.backpack, 0},
                          {0x40000111, 0x0EED, 120, 100, 90, w.backpack, 0},
                          {0x40000112, static_cast<uint16_t>(fixtures::kDemoFoldedShirtItem), 1, 130, 110, w.backpack,
                           0x0455}};
    // Items on the road and the grass beside it.
    w.items.push_back(WorldItemPacket(0x40000200, 0x0EED, 250, cx + 1, cy + 1, GroundZ(cx + 1, cy + 1)));
    w.items.push_back(WorldItemPacket(0x40000201, 0x0A0F, 1, cx - 1, cy + 2, GroundZ(cx - 1, cy + 2)));
    w.items.push_back(WorldItemPacket(0x40000202, 0x1BFB, 1, cx + 3, cy + 2, GroundZ(cx + 3, cy + 2), 0x0021));
    w.chest = 0x40000210;
    w.items.push_back(WorldItemPacket(w.chest, 0x0E75, 1, cx + 2, cy - 1, GroundZ(cx + 2, cy - 1)));
    w.chart = 0x40000261;
    w.items.push_back(WorldItemPacket(w.chart, 0x14EB, 1, cx + 1, cy - 3, GroundZ(cx + 1, cy - 3)));
    // The chart shows the north-west of the world, the demo spot near its top-left corner.
    w.chartArea[0] = 0;
    w.chartArea[1] = 0;
    w.chartArea[2] = 2560;
    w.chartArea[3] = 2048;
    w.mahjongTable = 0x40000260;
    w.items.push_back(WorldItemPacket(w.mahjongTable, 0x0002, 1, cx - 2, cy - 2, GroundZ(cx - 2, cy - 2)));
    // The demo houses stand where the demo land is levelled for them (multi items).
    uint32_t houseSerial = 0x40000500;
    for (const fixtures::DemoHouse& house : fixtures::DemoHouses())
        w.items.push_back(WorldItemPacket(houseSerial++, static_cast<uint16_t>(0x4000 + house.multiId), 1,
                                          static_cast<uint16_t>(house.x), static_cast<uint16_t>(house.y),
                                          static_cast<int8_t>(house.z)));
    w.chestContents = {{0x40000211, 0x0EED, 40, 44, 65, w.chest, 0},
                       {0x40000212, 0x0F3F, 12, 70, 80, w.chest, 0},
                       {0x40000213, 0x1BFB, 1, 90, 70, w.chest, 0x0044}};
    w.mobiles = {at(cx + 3, cy - 2, 0x00000300, fixtures::kDemoHumanBody, 4, 1),
                 at(cx - 3, cy + 3, 0x00000301, fixtures::kDemoAnimalBody, 6, 3),
                 at(cx + 5, cy - 3, 0x00000302, fixtures::kDemoMonsterBody, 0, 6)};
    w.names = {{w.player.serial, "Tester"},
               {w.mobiles[0].serial, "Mira the weaver"},
               {w.mobiles[1].serial, "a horse"},
               {w.mobiles[2].serial, "an ogre"}};
    w.mobileEquipment = {{{0x40000301, static_cast<uint16_t>(fixtures::kDemoTunicItem), 5, 0x0021},
                          {0x40000302, static_cast<uint16_t>(fixtures::kDemoHatItem), 6, 0}},
                         {},
                         {}};
    return w;
}

std::vector<Bytes> DemoWorldPackets(const DemoWorld& world)
{
    const MobileState& p = world.player;
    std::vector<Bytes> packets = {LoginConfirmPacket(p.serial, p.body, p.x, p.y, p.z, p.direction),
                                  LightLevelPacket(0), PlayerUpdatePacket(p),
                                  MobileIncomingPacket(p, world.playerEquipment)};
    for (const Bytes& item : world.items)
        packets.push_back(item);
    packets.push_back(ContainerContentsPacket(world.chestContents));
    for (size_t i = 0; i < world.mobiles.size(); ++i)
        packets.push_back(MobileIncomingPacket(world.mobiles[i], world.mobileEquipment[i]));
    packets.push_back(LoginCompletePacket());
    return packets;
}

} // namespace peer
