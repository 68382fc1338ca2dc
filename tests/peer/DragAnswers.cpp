#include "peer/DragAnswers.h"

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
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v);
}

std::vector<uint8_t> Refusal() { return {0x27, 0x00}; }

} // namespace

void RegisterDemoItem(const DemoItem& item) { Items()[item.serial] = item; }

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
    std::vector<uint8_t> answer;
    if (container == 0xFFFFFFFF) {
        // 0x1A with the amount and the hue: serial bit 31, y bit 15.
        answer = {0x1A};
        Put16(answer, 0); // length, filled below
        Put32(answer, serial | 0x80000000u);
        Put16(answer, item.graphic);
        Put16(answer, item.amount);
        Put16(answer, x & 0x7FFF);
        Put16(answer, (y & 0x3FFF) | 0x8000);
        answer.push_back(z);
        Put16(answer, item.hue);
        answer[1] = static_cast<uint8_t>(answer.size() >> 8);
        answer[2] = static_cast<uint8_t>(answer.size());
    } else {
        answer = {0x25};
        Put32(answer, serial);
        Put16(answer, item.graphic);
        answer.push_back(0);
        Put16(answer, item.amount);
        Put16(answer, x == 0xFFFF ? 0 : x);
        Put16(answer, y == 0xFFFF ? 0 : y);
        Put32(answer, container);
        Put16(answer, item.hue);
    }
    return {answer};
}

Answers AnswerWear(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    uint32_t serial = U32(b, 1);
    if (b.size() < 10 || serial != Held() || Items().count(serial) == 0)
        return {Refusal()};
    Held() = 0;
    const DemoItem& item = Items()[serial];
    std::vector<uint8_t> answer{0x2E};
    Put32(answer, serial);
    Put16(answer, item.graphic);
    answer.push_back(0);
    answer.push_back(b[5]);
    Put32(answer, U32(b, 6));
    Put16(answer, item.hue);
    return {answer};
}

} // namespace peer
