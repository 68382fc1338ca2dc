// The demo shard's side of drag and drop: what it answers to a pick-up (0x07), a drop (0x08) and a
// wear request (0x13). Plain functions over a small table of the items the shard has shown, so the
// test server can call them from its game-packet hook.
#pragma once

#include "peer/TestServer.h"

#include <cstdint>
#include <vector>

namespace peer {

struct DemoItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t amount = 1;
    uint16_t hue = 0;
};

// The items the shard knows (its world script registers what it sends).
void RegisterDemoItem(const DemoItem& item);
void ClearDemoItems();
struct DemoWorld;
// The items of the demo world (on the ground and in the chest).
void RegisterDemoWorldItems(const DemoWorld& world);

using Answers = std::vector<std::vector<uint8_t>>;
// 0x07: an item the shard does not know is refused (0x27, reason 0); a known one is taken into
// hand without an answer.
Answers AnswerPickUp(const ClientPacket& packet);
// 0x08: the held item is shown at its new place: on the ground (0x1A) when the container is
// 0xFFFFFFFF, else inside that container (0x25, the x and y 0xFFFF becoming 0, 0). An item not
// held is refused with 0x27.
Answers AnswerDrop(const ClientPacket& packet);
// 0x13: the held item is worn on the layer by the mobile (0x2E).
Answers AnswerWear(const ClientPacket& packet);

} // namespace peer
