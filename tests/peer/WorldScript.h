// The game server's world as the test server plays it: builders of the packets that fill a world
// (each returns the packet as it goes on the wire, a variable length big-endian), and the demo
// world the script sends after the character is chosen: the player with its equipment on the
// demo data set's land around the demo spot, items on the ground, a backpack with coins, and
// mobiles with their equipment.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace peer {

using Bytes = std::vector<uint8_t>;

struct Equipment {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t layer = 0;
    uint16_t hue = 0; // sent when not 0
};

struct Contained {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t amount = 1;
    uint16_t x = 0, y = 0;
    uint32_t container = 0;
    uint16_t hue = 0;
};

struct MobileState {
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t x = 0, y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
    uint16_t hue = 0;
    uint8_t flags = 0;
    uint8_t notoriety = 1;
};

Bytes LoginConfirmPacket(uint32_t serial, uint16_t body, uint16_t x, uint16_t y, int16_t z, uint8_t direction,
                         uint8_t map = 0);
// 0x1A with only the fields the values need (amount when not 1, hue, flags, direction).
Bytes WorldItemPacket(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y, int8_t z,
                      uint16_t hue = 0, uint8_t flags = 0, uint8_t direction = 0);
Bytes PlayerUpdatePacket(const MobileState& m);
Bytes MobileIncomingPacket(const MobileState& m, const std::vector<Equipment>& equipment);
Bytes MobileMovingPacket(const MobileState& m);
Bytes DeleteObjectPacket(uint32_t serial);
Bytes LightLevelPacket(uint8_t level);
// 0x4E: the light the object carries (the player's own lights the dark around it).
Bytes PersonalLightPacket(uint32_t serial, uint8_t level);
// 0x6E: the mobile plays an action of its body's animation.
Bytes MobileActionPacket(uint32_t serial, uint16_t action, uint16_t frameCount, uint16_t repeatCount, bool backward,
                         bool repeat, uint8_t delay);
Bytes OpenContainerPacket(uint32_t serial, uint16_t gumpId);
Bytes ContainerItemPacket(const Contained& c);
Bytes ContainerContentsPacket(const std::vector<Contained>& items);
Bytes EquipItemPacket(uint32_t item, uint16_t graphic, uint8_t layer, uint32_t mobile, uint16_t hue = 0);
Bytes PickUpRejectedPacket(uint8_t reason);
Bytes MoveAcceptPacket(uint8_t sequence, uint8_t notoriety = 1);
Bytes MoveRejectPacket(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z);
Bytes TargetRequestPacket(uint8_t type, uint32_t cursorId, uint8_t flags);
Bytes DeathAnimationPacket(uint32_t mobile, uint32_t corpse, uint32_t pose = 0);
Bytes CorpseEquipmentPacket(uint32_t corpse, const std::vector<std::pair<uint8_t, uint32_t>>& layers);
Bytes AsciiSpeechPacket(uint32_t serial, uint8_t type, const std::string& name, const std::string& text);
Bytes UnicodeSpeechPacket(uint32_t serial, uint8_t type, uint16_t hue, uint16_t font, const std::string& language,
                          const std::string& name, const std::u16string& text);
Bytes LoginCompletePacket();
Bytes KeepAlivePacket(uint8_t value = 0);
// 0x88: the paperdoll of the mobile with its title; flags bit 0 war mode, bit 1 items may be lifted.
Bytes OpenPaperdollPacket(uint32_t serial, const std::string& title, uint8_t flags);
// 0x7C: an item menu; a first entry with graphic 0 makes it a list of texts.
struct MenuChoice {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    std::string name;
};
Bytes MenuPacket(uint32_t serial, uint16_t menuId, const std::string& title, const std::vector<MenuChoice>& entries);
// 0xAB: a text (style 1) or number (style 2) query; flags bit 0 allows cancel.
Bytes TextQueryPacket(uint32_t serial, uint16_t queryId, const std::string& title, uint8_t flags, uint8_t style,
                      uint32_t limit, const std::string& description);
// 0xA6: a tip (type 0), the version (type 1) or a notice.
Bytes TipNoticePacket(uint8_t type, uint32_t number, const std::string& text);
// 0x1C from no one: a line on the system line.
Bytes SystemLinePacket(const std::string& text);
// 0x90: a chart's course map; 0x56: a course command (x, y map pixels).
Bytes OpenCourseMapPacket(uint32_t serial, uint16_t art, const uint16_t area[4], uint16_t width, uint16_t height);
Bytes CourseCommandPacket(uint32_t serial, uint8_t command, uint8_t index, int16_t x, int16_t y);

// The demo world around the demo spot of the demo data set.
struct DemoWorld {
    MobileState player;
    std::vector<Equipment> playerEquipment;
    uint32_t backpack = 0;                  // the player's, on layer 21
    std::vector<Contained> backpackContents; // sent when the backpack is opened
    std::vector<std::vector<uint8_t>> items; // 0x1A packets of items on the ground
    uint32_t chest = 0;                      // a container on the ground
    uint32_t mahjongTable = 0;               // a double click seats the player at it
    uint32_t chart = 0;                      // a double click opens its course map
    uint16_t chartArea[4] = {};              // x1, y1, x2, y2 of the chart
    std::vector<Contained> chestContents;
    std::vector<MobileState> mobiles;
    std::vector<std::vector<Equipment>> mobileEquipment;
    std::map<uint32_t, std::string> names; // what a single click on a mobile shows
};
DemoWorld MakeDemoWorld();
// The packets the script sends after 0x5D, in order: 0x1B, the light level, the player update,
// the player with its equipment, the items, the chest and its contents, the mobiles, then 0x55.
std::vector<Bytes> DemoWorldPackets(const DemoWorld& world);

} // namespace peer
