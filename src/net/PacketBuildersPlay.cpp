// Builders of the packets about objects, movement, combat and the world view.
#include "net/PacketBuilders.h"

#include "net/Packet.h"

namespace {

void SerialPacket(uint8_t* buffer, uint8_t id, uint32_t serial)
{
    PacketBegin(buffer, id);
    PacketWriteLong(buffer, serial);
}

} // namespace

void BuildWalkRequest(uint8_t* buffer, uint8_t direction, uint8_t sequence, uint32_t walkKey)
{
    PacketBegin(buffer, 0x02);
    PacketWriteByte(buffer, direction);
    PacketWriteByte(buffer, sequence);
    PacketWriteLong(buffer, walkKey);
}

void BuildAttackRequest(uint8_t* buffer, uint32_t serial) { SerialPacket(buffer, 0x05, serial); }
void BuildDoubleClick(uint8_t* buffer, uint32_t serial) { SerialPacket(buffer, 0x06, serial); }
void BuildSingleClick(uint8_t* buffer, uint32_t serial) { SerialPacket(buffer, 0x09, serial); }
void BuildNameRequest(uint8_t* buffer, uint32_t serial) { SerialPacket(buffer, 0x98, serial); }

void BuildPickUpItem(uint8_t* buffer, uint32_t serial, uint16_t amount)
{
    SerialPacket(buffer, 0x07, serial);
    PacketWriteShort(buffer, amount);
}

void BuildDropItem(uint8_t* buffer, uint32_t item, uint16_t x, uint16_t y, uint8_t z, uint32_t container)
{
    SerialPacket(buffer, 0x08, item);
    PacketWriteShort(buffer, x);
    PacketWriteShort(buffer, y);
    PacketWriteByte(buffer, z);
    PacketWriteLong(buffer, container);
}

void BuildWearItem(uint8_t* buffer, uint32_t item, uint8_t layer, uint32_t mobile)
{
    SerialPacket(buffer, 0x13, item);
    PacketWriteByte(buffer, layer);
    PacketWriteLong(buffer, mobile);
}

void BuildWalkResyncRequest(uint8_t* buffer)
{
    PacketBegin(buffer, 0x22);
    PacketWriteByte(buffer, 0);
    PacketWriteByte(buffer, 0);
}

void BuildDeathReply(uint8_t* buffer, uint8_t action)
{
    PacketBegin(buffer, 0x2C);
    PacketWriteByte(buffer, action);
}

void BuildStatusRequest(uint8_t* buffer, uint8_t type, uint32_t serial)
{
    SerialPacket(buffer, 0x34, 0xEDEDEDED);
    PacketWriteByte(buffer, type);
    PacketWriteLong(buffer, serial);
}

void BuildSkillLock(uint8_t* buffer, uint16_t skill, uint8_t state)
{
    PacketBegin(buffer, 0x3A);
    PacketWriteShort(buffer, skill);
    PacketWriteByte(buffer, state);
}

void BuildTargetReply(uint8_t* buffer, uint8_t type, uint32_t cursorId, uint8_t cursorFlags, uint32_t serial,
                      uint16_t x, uint16_t y, uint16_t z, uint16_t graphic)
{
    PacketBegin(buffer, 0x6C);
    PacketWriteByte(buffer, type);
    PacketWriteLong(buffer, cursorId);
    PacketWriteByte(buffer, cursorFlags);
    PacketWriteLong(buffer, serial);
    PacketWriteShort(buffer, x);
    PacketWriteShort(buffer, y);
    PacketWriteShort(buffer, z);
    PacketWriteShort(buffer, graphic);
}

void BuildTradeCommand(uint8_t* buffer, uint8_t action, uint32_t a, uint32_t b, uint32_t c)
{
    PacketBegin(buffer, 0x6F);
    PacketWriteByte(buffer, action);
    PacketWriteLong(buffer, a);
    PacketWriteLong(buffer, b);
    PacketWriteLong(buffer, c);
    PacketWriteByte(buffer, 0);
}

void BuildWarModeRequest(uint8_t* buffer, uint8_t war, uint8_t a, uint8_t b, uint8_t c)
{
    PacketBegin(buffer, 0x72);
    for (uint8_t value : {war, a, b, c})
        PacketWriteByte(buffer, value);
}

void BuildKeepAlive(uint8_t* buffer, uint8_t value)
{
    PacketBegin(buffer, 0x73);
    PacketWriteByte(buffer, value);
}

void BuildRenameRequest(uint8_t* buffer, uint32_t serial, const char* name30)
{
    SerialPacket(buffer, 0x75, serial);
    PacketWriteBytes(buffer, name30, 30);
}

void BuildMenuChoice(uint8_t* buffer, uint32_t serial, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    SerialPacket(buffer, 0x7D, serial);
    for (uint16_t value : {a, b, c, d})
        PacketWriteShort(buffer, value);
}

void BuildHueChoice(uint8_t* buffer, uint32_t serial, uint16_t value, uint16_t hue)
{
    SerialPacket(buffer, 0x95, serial);
    PacketWriteShort(buffer, value);
    PacketWriteShort(buffer, hue);
}

void BuildTipRequest(uint8_t* buffer, uint16_t tip, uint8_t flag)
{
    PacketBegin(buffer, 0xA7);
    PacketWriteShort(buffer, tip);
    PacketWriteByte(buffer, flag);
}

void BuildMapBlockPacket(uint8_t* buffer, uint32_t block, uint16_t value, const uint8_t* bytes196)
{
    SerialPacket(buffer, 0xC5, block);
    PacketWriteShort(buffer, value);
    PacketWriteBytes(buffer, bytes196, 196);
}

void BuildUpdateRange(uint8_t* buffer, uint8_t range)
{
    PacketBegin(buffer, 0xC8);
    PacketWriteByte(buffer, range);
}
