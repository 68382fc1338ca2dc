// The game server's world as the test server plays it: builders of the packets that fill a world
// (each returns the packet as it goes on the wire, a variable length big-endian), and the demo
// world the script sends after the character is chosen: the player with its equipment on the
// demo data set's land around the demo spot, items on the ground, a backpack with coins, and
// mobiles with their equipment.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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

struct DemoWorld;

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
// 0x54: a sound effect at a place (mode 1: once).
Bytes SoundPacket(uint16_t sound, uint16_t x, uint16_t y, int16_t z);
// 0x6D: a music number.
Bytes MusicPacket(uint16_t number);
// 0x4E: the light the object carries (the player's own lights the dark around it).
Bytes PersonalLightPacket(uint32_t serial, uint8_t level);
// 0x6E: the mobile plays an action of its body's animation.
Bytes MobileActionPacket(uint32_t serial, uint16_t action, uint16_t frameCount, uint16_t repeatCount, bool backward,
                         bool repeat, uint8_t delay);
Bytes OpenContainerPacket(uint32_t serial, uint16_t gumpId);
Bytes ContainerItemPacket(const Contained& c);
Bytes ContainerContentsPacket(const std::vector<Contained>& items);
// 0xDC: the object's property list is at this revision (the client asks for it when it is newer
// than the one it holds, and only for an object it knows).
Bytes ItemRevisionPacket(uint32_t serial, uint32_t revision);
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
// 0xBF 0x1B: the spells a spellbook holds (eight bytes of bits from the first spell number).
Bytes SpellbookContentPacket(uint32_t book, uint16_t firstSpell, const std::vector<uint8_t>& bits);
// 0xBF 0x25: a spell's toggle; 0xBF 0x21: the selected weapon ability is cleared.
Bytes SpellTogglePacket(uint16_t spell, bool on);
Bytes ClearAbilityPacket();

// 0xBA: the quest arrow toward (x, y), or hidden with active 0.
Bytes QuestPointerPacket(uint8_t active, uint16_t x, uint16_t y);
// 0x95: a dye request for the object, with the value the client returns and the preview graphic.
Bytes HuePickerPacket(uint32_t serial, uint16_t value, uint16_t graphic);

// 0x8B: a sign of the object with its background art and text.
Bytes SignPacket(uint32_t serial, uint16_t art, const std::string& text);
// 0x98: the object's name in its 30-byte field.
Bytes NameReplyPacket(uint32_t serial, const std::string& name);
// 0x0B: damage shown over the mobile.
Bytes DamagePacket(uint32_t serial, uint16_t amount);
// 0xBF 0x22: damage shown over the mobile (the one-byte form).
Bytes DamageInfoPacket(uint32_t serial, uint8_t amount);
// 0xBF 0x03: a mail for the player to send (fields of 32, 32, 32 and 128 bytes).
Bytes HelpMailPacket(std::string_view address, std::string_view name, std::string_view subject,
                     std::string_view body);
struct PopupEntry {
    uint16_t tag = 0;
    uint16_t text = 0; // 3000000 + text is the entry's message
    uint16_t flags = 0; // 0x01 disabled, 0x02 secondary, 0x20 coloured
    uint16_t colour = 0;
};
// 0xBF 0x14: the popup menu entries of the object.
Bytes PopupEntriesPacket(uint32_t serial, const std::vector<PopupEntry>& entries);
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
// 0xB0: the demo shard's server gump (two pages, every keyword, an HTML view).
Bytes DemoServerGumpPacket();
// 0xB1: the line that tells the reply on the system line, and the second gump after button 2.
std::vector<Bytes> AnswerServerGumpReply(const Bytes& reply);
// 0x90: a chart's course map; 0x56: a course command (x, y map pixels).
Bytes OpenCourseMapPacket(uint32_t serial, uint16_t art, const uint16_t area[4], uint16_t width, uint16_t height);
Bytes CourseCommandPacket(uint32_t serial, uint8_t command, uint8_t index, int16_t x, int16_t y);

// 0x74: the prices and descriptions of a buy container's items, in their order.
Bytes VendorPricesPacket(uint32_t container, const std::vector<std::pair<uint32_t, std::string>>& prices);
struct SellEntry {
    uint32_t serial = 0;
    uint16_t graphic = 0, hue = 0, amount = 0, price = 0;
    std::string name;
};
// 0x9E: what the vendor buys of the player's things.
Bytes SellListPacket(uint32_t vendor, const std::vector<SellEntry>& entries);
// 0x3B: the shop confirmed (1) or closed (0).
Bytes ShopDonePacket(uint32_t vendor, uint8_t flag);
// 0x6F: a secure-trade action with its three values and, when not empty, the partner's name.
Bytes SecureTradePacket(uint8_t action, uint32_t a, uint32_t b, uint32_t c, const std::string& name = {});

// 0x99: the server asks the player to place the multi (its ghost follows the cursor).
Bytes MultiPlacementPacket(uint32_t cursorId, uint16_t multiId, int16_t dx = 0, int16_t dy = 0, int16_t dz = 0);
// 0xBF 0x20: design mode of the house begins (4) or ends (5), a component is added (1) or
// removed (2), every component at a place removed (3).
Bytes HouseCustomizationPacket(uint32_t house, uint8_t kind, uint16_t graphic = 0, int16_t x = 0, int16_t y = 0,
                               int8_t z = 0);
// 0xBF 0x1D: the revision of a house's design.
Bytes HouseDesignRevisionPacket(uint32_t house, uint32_t revision);
// 0xD8 with its data as given (formats 0-3).
Bytes HouseDesignPacket(uint8_t format, bool acknowledge, uint32_t house, uint32_t revision, uint16_t count,
                        const Bytes& data);
// One plane of a format-3 design: mode and level in its header, the raw bytes compressed.
Bytes DesignPlane(uint8_t mode, uint8_t level, const Bytes& raw);
// The demo foundation's design (graphic, x, y, z relative to the house): the foundation, the first
// floor's boards, walls, a door and a pillar, and a landing on the second floor; all legal.
std::vector<std::array<int32_t, 4>> DemoFoundationComponents();
// Its 0xD8 in format 3, acknowledge set. Its component count in *count when given.
Bytes DemoFoundationDesignPacket(uint32_t house, uint32_t revision, uint16_t* count = nullptr);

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
    uint32_t spellbook = 0;                // in the backpack; a double click opens it
    uint16_t firstSpell = 1;               // the spells it holds: 0xBF 0x1B's first number and bits
    std::vector<uint8_t> spellBits;
    // Books on the ground: a double click opens them (0x93 with every page, or 0xD4 and the
    // pages the client asks for); what the client writes back is kept.
    struct Book {
        uint32_t serial = 0;
        bool whole = true;
        bool editable = true;
        std::string title, author; // UTF-8
        uint16_t pageCount = 0;
        std::map<uint16_t, std::vector<std::string>> pages;
    };
    std::vector<Book> books;
    uint32_t dyeTub = 0; // a double click asks for a hue (0x95); the choice dyes the shirt
    std::vector<std::pair<uint16_t, uint16_t>> pointerTargets; // the houses the quest arrow visits
    uint32_t signpost = 0;                 // double-clicked, it shows its sign (0x8B)
    std::string signText;
    std::vector<PopupEntry> popupEntries;  // the popup menu of any object
    // A bulletin board on the ground: a double click opens it (0x71 0), puts its message items in
    // it (0x25) and lists them (0x71 1); a request (0x71 3) is answered with the message (0x71 2);
    // a post (0x71 5) is kept and listed.
    struct BoardMessage {
        uint32_t serial = 0;
        uint32_t parent = 0;
        std::string poster, subject, time;
        std::vector<std::string> lines;
    };
    uint32_t board = 0;
    std::string boardName;
    std::vector<BoardMessage> boardMessages;
    // The weaver sells: restocked goods on layer 0x1A, one-off goods on 0x1B, with their prices.
    uint32_t vendor = 0;
    uint32_t restocked = 0, oneOff = 0;
    std::vector<Contained> restockedGoods, oneOffGoods;
    std::map<uint32_t, std::pair<uint32_t, std::string>> prices; // serial: price, description
    // The trade containers of a trade with the weaver (own, partner's).
    uint32_t tradeOwn = 0, tradePartner = 0;
    uint32_t foundation = 0;                // the house designer's foundation (multi 10)
};
DemoWorld MakeDemoWorld();
// 0x93 (form 1) or 0xD4 (form 2): a book's header; 0x66: pages with their lines (UTF-8).
Bytes BookHeaderPacket(const DemoWorld::Book& book, int32_t form);
Bytes BookPagesPacket(uint32_t book, const std::map<uint16_t, std::vector<std::string>>& pages);
// 0x71: the board opens (0), a message's summary (1), a whole message (2).
Bytes BoardOpenPacket(uint32_t board, const std::string& name);
Bytes BoardSummaryPacket(uint32_t board, const DemoWorld::BoardMessage& message);
Bytes BoardMessagePacket(uint32_t board, const DemoWorld::BoardMessage& message);
// The packets the script sends after 0x5D, in order: 0x1B, the light level, the player update,
// the player with its equipment, the items, the chest and its contents, the mobiles, the vendor's
// buy containers, 0x55, then the quest arrow toward the first house.
std::vector<Bytes> DemoWorldPackets(const DemoWorld& world);

} // namespace peer
