// Builders of the packets about objects, movement, combat and the world view.
#include "net/PacketBuilders.h"

namespace {

Packet SerialPacket(uint8_t id, uint32_t serial)
{
    return PacketWriter(id).U32(serial).Finish();
}

} // namespace

Packet BuildWalkRequest(uint8_t direction, uint8_t sequence, uint32_t walkKey)
{
    return PacketWriter(0x02).U8(direction).U8(sequence).U32(walkKey).Finish();
}

Packet BuildAttackRequest(uint32_t serial) { return SerialPacket(0x05, serial); }
Packet BuildDoubleClick(uint32_t serial) { return SerialPacket(0x06, serial); }
Packet BuildSingleClick(uint32_t serial) { return SerialPacket(0x09, serial); }
Packet BuildNameRequest(uint32_t serial) { return SerialPacket(0x98, serial); }

Packet BuildObjectTextRequest(uint32_t serial, uint8_t value, std::string_view language)
{
    return PacketWriter(0xB6).U32(serial).U8(value).FixedText(language, 3).Finish();
}

Packet BuildPickUpItem(uint32_t serial, uint16_t amount)
{
    return PacketWriter(0x07).U32(serial).U16(amount).Finish();
}

Packet BuildDropItem(uint32_t item, uint16_t x, uint16_t y, uint8_t z, uint32_t container)
{
    return PacketWriter(0x08).U32(item).U16(x).U16(y).U8(z).U32(container).Finish();
}

Packet BuildWearItem(uint32_t item, uint8_t layer, uint32_t mobile)
{
    return PacketWriter(0x13).U32(item).U8(layer).U32(mobile).Finish();
}

Packet BuildWalkResyncRequest()
{
    return PacketWriter(0x22).U8(0).U8(0).Finish();
}

Packet BuildDeathReply(uint8_t action)
{
    return PacketWriter(0x2C).U8(action).Finish();
}

Packet BuildStatusRequest(uint8_t type, uint32_t serial)
{
    return PacketWriter(0x34).U32(0xEDEDEDED).U8(type).U32(serial).Finish();
}

Packet BuildSkillLock(uint16_t skill, uint8_t state)
{
    return PacketWriter(0x3A).U16(skill).U8(state).Finish();
}

Packet BuildTargetReply(uint8_t type, uint32_t cursorId, uint8_t cursorFlags, uint32_t serial, uint16_t x, uint16_t y,
                        uint16_t z, uint16_t graphic)
{
    return PacketWriter(0x6C)
        .U8(type)
        .U32(cursorId)
        .U8(cursorFlags)
        .U32(serial)
        .U16(x)
        .U16(y)
        .U16(z)
        .U16(graphic)
        .Finish();
}

Packet BuildTradeCommand(uint8_t action, uint32_t a, uint32_t b, uint32_t c)
{
    return PacketWriter(0x6F).U8(action).U32(a).U32(b).U32(c).U8(0).Finish();
}

Packet BuildWarModeRequest(uint8_t war, uint8_t a, uint8_t b, uint8_t c)
{
    return PacketWriter(0x72).U8(war).U8(a).U8(b).U8(c).Finish();
}

Packet BuildKeepAlive(uint8_t value)
{
    return PacketWriter(0x73).U8(value).Finish();
}

Packet BuildRenameRequest(uint32_t serial, std::string_view name)
{
    return PacketWriter(0x75).U32(serial).FixedText(name, 30).Finish();
}

Packet BuildMenuChoice(uint32_t serial, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    return PacketWriter(0x7D).U32(serial).U16(a).U16(b).U16(c).U16(d).Finish();
}

Packet BuildHueChoice(uint32_t serial, uint16_t value, uint16_t hue)
{
    return PacketWriter(0x95).U32(serial).U16(value).U16(hue).Finish();
}

Packet BuildTipRequest(uint16_t tip, uint8_t flag)
{
    return PacketWriter(0xA7).U16(tip).U8(flag).Finish();
}

Packet BuildMapBlockPacket(uint32_t block, uint16_t value, std::span<const uint8_t, 196> bytes)
{
    return PacketWriter(0xC5).U32(block).U16(value).Bytes(bytes).Finish();
}

Packet BuildUpdateRange(uint8_t range)
{
    return PacketWriter(0xC8).U8(range).Finish();
}
