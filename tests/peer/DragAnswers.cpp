#include "peer/DragAnswers.h"

#include "peer/WorldScript.h"

#include <map>

namespace peer {

namespace {

std::map<uint32_t, DemoItem>& Items()
{
    static std::map<uint32_t, DemoItem> items;
    return items;
}
uint32_t& Held()
{
    static uint32_t held = 0;
    return held;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 2 > b.size())
        return 0;
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
std::vector<uint8_t> Refusal() { return PickUpRejectedPacket(0); }

} // namespace

void RegisterDemoItem(const DemoItem& item) { Items()[item.serial] = item; }

void RegisterDemoWorldItems(const DemoWorld& world)
{
    // The ground items go out as 0x1A packets: their serial, amount and graphic are read back.
    for (const Bytes& packet : world.items) {
        uint32_t serial = U32(packet, 3);
        uint16_t graphic = U16(packet, 7);
        uint16_t amount = (serial & 0x80000000u) != 0 ? U16(packet, 9) : 1;
        RegisterDemoItem({serial & 0x7FFFFFFFu, graphic, amount, 0});
    }
    for (const Contained& c : world.chestContents)
        RegisterDemoItem({c.serial, c.graphic, c.amount, c.hue});
}

void ClearDemoItems()
{
    Items().clear();
    Held() = 0;
}

Answers AnswerPickUp(const ClientPacket& packet)
{
    uint32_t serial = U32(packet.bytes, 1);
    if (packet.bytes.size() < 7 || Items().count(serial) == 0)
        return {Refusal()};
    Held() = serial;
    return {};
}

Answers AnswerDrop(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    uint32_t serial = U32(b, 1);
    if (b.size() < 14 || serial != Held() || Items().count(serial) == 0)
        return {Refusal()};
    Held() = 0;
    const DemoItem& item = Items()[serial];
    uint16_t x = U16(b, 5), y = U16(b, 7);
    uint8_t z = b[9];
    uint32_t container = U32(b, 10);
    if (container == 0xFFFFFFFF)
        return {WorldItemPacket(serial, item.graphic, item.amount, x & 0x7FFF, y & 0x3FFF, static_cast<int8_t>(z),
                                item.hue)};
    Contained placed;
    placed.serial = serial;
    placed.graphic = item.graphic;
    placed.amount = item.amount;
    placed.x = x == 0xFFFF ? 0 : x;
    placed.y = y == 0xFFFF ? 0 : y;
    placed.container = container;
    placed.hue = item.hue;
    return {ContainerItemPacket(placed)};
}

Answers AnswerWear(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    uint32_t serial = U32(b, 1);
    if (b.size() < 10 || serial != Held() || Items().count(serial) == 0)
        return {Refusal()};
    Held() = 0;
    const DemoItem& item = Items()[serial];
    return {EquipItemPacket(serial, item.graphic, b[5], U32(b, 6), item.hue)};
}

} // namespace peer
