// The demo shard's side of drag and drop and of double clicks: what it answers to a pick-up
// (0x07), a drop (0x08), a wear request (0x13), a double click (0x06) and an encoded command
// (0xD7). Plain functions over a small table of the items, containers and mobiles the shard has
// shown, so the test server can call them from its game-packet hook.
#pragma once

#include "peer/TestServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

struct DemoItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t amount = 1;
    uint16_t hue = 0;
    uint32_t container = 0; // 0 on the ground or worn
    uint16_t x = 0, y = 0;
    bool stackable = false;
    // The revision of its property list: a new amount is a new list, which the client asks for
    // again only when told of a newer revision (0xDC).
    uint32_t revision = 1;
};

// The items the shard knows (its world script registers what it sends).
void RegisterDemoItem(const DemoItem& item);
void ClearDemoItems();
// The item the shard knows by that serial, as it is now; nullptr for one it does not know.
const DemoItem* FindDemoItem(uint32_t serial);
// An item's name as the demo data set's tiles give it, its plural marks resolved for the amount
// ("gold coin%s%": "gold coin", "gold coins"); "item" for a graphic the data set lacks.
std::string DemoItemName(uint16_t graphic, uint16_t amount = 1);
// Whether the demo data set's tiles make the graphic something worn.
bool IsDemoWearable(uint16_t graphic);
struct DemoWorld;
// The items of the demo world (on the ground and in the chest).
void RegisterDemoWorldItems(const DemoWorld& world);

// A container the shard opens with its gump art when double-clicked (its contents are the
// registered items inside it), and a mobile whose paperdoll it opens with the title.
void RegisterDemoContainer(uint32_t serial, uint16_t gumpId);
void RegisterDemoMobile(uint32_t serial, const std::string& title);

using Answers = std::vector<std::vector<uint8_t>>;

// What a container holds directly, as the shard knows it now (drags, purchases and sales
// included), by serial.
std::vector<DemoItem> DemoItemsIn(uint32_t container);
// The gold coins lying directly in the container.
uint32_t DemoGoldIn(uint32_t container);
// Takes up to the amount of gold from the container's piles: the piles shrink (0x25) or go (0x1D).
Answers TakeDemoGold(uint32_t container, uint32_t amount);
// Adds gold to the container's first pile with room, or lays a new pile in it (0x25).
Answers GiveDemoGold(uint32_t container, uint32_t amount);
// A new item of the shard's own in the container (0x25).
Answers GiveDemoItem(uint32_t container, uint16_t graphic, uint16_t hue, uint16_t amount);
// Takes up to the amount of the item: what is left stays (0x25) at a new revision (0xDC), an
// emptied item goes (0x1D).
// Nothing for an item the shard does not know.
Answers TakeDemoItem(uint32_t serial, uint16_t amount);
// 0x07: an item the shard does not know is refused (0x27, reason 0); a known one is taken into
// hand without an answer, except that part of a pile in a container leaves the rest there as a
// new item (0x25), and both piles' property lists are told of their new amounts (0xDC).
Answers AnswerPickUp(const ClientPacket& packet);
// 0x08: the held item is shown at its new place with its property revision: on the ground (0x1A,
// 0xDC) when the container is 0xFFFFFFFF, else inside that container (0x25, 0xDC; the x and y
// 0xFFFF becoming 0, 0). Dropped onto
// a pile of the same graphic and hue, the piles merge: the held item goes (0x1D) and the pile
// shows its new amount (0x25, 0xDC). An item not held is refused with 0x27.
Answers AnswerDrop(const ClientPacket& packet);
// 0x13: the held item is worn on the layer by the mobile (0x2E).
Answers AnswerWear(const ClientPacket& packet);
// 0x06: a container opens (0x24, then its contents 0x3C); a mobile, or the player asked with bit
// 31, shows its paperdoll (0x88, the player's with war mode off and lifting allowed). Anything
// else gets no answer.
Answers AnswerDoubleClick(const ClientPacket& packet);
// 0xD7: the command is printed on the shard's standard error (serial, command, argument bytes);
// there is no answer.
Answers AnswerEncodedCommand(const ClientPacket& packet);

} // namespace peer
