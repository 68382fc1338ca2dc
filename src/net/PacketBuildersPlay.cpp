// Builders of the packets about objects, movement, combat and the world view.
#include "net/PacketBuilders.h"

namespace {

// Shared form of the requests that name one object: the id and a big-endian serial, five bytes in
// all. An id whose fixed length differs can't use it, because Finish would reject the packet.
Packet SerialPacket(PacketId id, uint32_t serial)
{
    return PacketWriter(id).U32(serial).Finish();
}

} // namespace

// Seven bytes: direction and sequence take one each and the key four. The caller supplies the
// sequence and the key; nothing is counted or remembered here.
Packet BuildWalkRequest(uint8_t direction, uint8_t sequence, uint32_t walkKey)
{
    return PacketWriter(PacketId::WalkRequest).U8(direction).U8(sequence).U32(walkKey).Finish();
}

Packet BuildAttackRequest(uint32_t serial) { return SerialPacket(PacketId::AttackRequest, serial); }
Packet BuildDoubleClick(uint32_t serial) { return SerialPacket(PacketId::DoubleClick, serial); }
Packet BuildSingleClick(uint32_t serial) { return SerialPacket(PacketId::SingleClick, serial); }
Packet BuildNameRequest(uint32_t serial) { return SerialPacket(PacketId::Name, serial); }

Packet BuildObjectTextRequest(uint32_t serial, uint8_t value, std::string_view language)
{
    // The language field is three bytes here, not four as in the language information packet, so a
    // three-letter code fills it and leaves no NUL.
    return PacketWriter(PacketId::ObjectTextRequest).U32(serial).U8(value).FixedText(language, 3).Finish();
}

Packet BuildPickUpItem(uint32_t serial, uint16_t amount)
{
    return PacketWriter(PacketId::PickUpItem).U32(serial).U16(amount).Finish();
}

// The coordinates take two bytes each but z only one, which gives 14 bytes with the two serials
// and the id.
Packet BuildDropItem(uint32_t item, uint16_t x, uint16_t y, uint8_t z, uint32_t container)
{
    return PacketWriter(PacketId::DropItem).U32(item).U16(x).U16(y).U8(z).U32(container).Finish();
}

Packet BuildWearItem(uint32_t item, uint8_t layer, uint32_t mobile)
{
    return PacketWriter(PacketId::WearItem).U32(item).U8(layer).U32(mobile).Finish();
}

// Reuses the MoveAccept id for the client's request, with both bytes after it zero.
Packet BuildWalkResyncRequest()
{
    return PacketWriter(PacketId::MoveAccept).U8(0).U8(0).Finish();
}

Packet BuildDeathReply(uint8_t action)
{
    return PacketWriter(PacketId::Death).U8(action).Finish();
}

Packet BuildStatusRequest(uint8_t type, uint32_t serial)
{
    // The leading constant is the same value that the login builders write as their client mark;
    // it comes before the type and must keep its four bytes.
    return PacketWriter(PacketId::StatusRequest).U32(0xEDEDEDED).U8(type).U32(serial).Finish();
}

// Carries a single skill, with no count and no end marker.
Packet BuildSkillLock(uint16_t skill, uint8_t state)
{
    return PacketWriter(PacketId::Skills).U16(skill).U8(state).Finish();
}

// The order of the writes is the wire order, 19 bytes with the id. Here z takes two bytes, unlike
// the single byte in BuildDropItem, so the two layouts can't share a position helper.
Packet BuildTargetReply(uint8_t type, uint32_t cursorId, uint8_t cursorFlags, uint32_t serial, uint16_t x, uint16_t y,
                        uint16_t z, uint16_t graphic)
{
    return PacketWriter(PacketId::Target)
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
    // The closing zero byte is part of every trade command, whatever the action.
    return PacketWriter(PacketId::SecureTrade).U8(action).U32(a).U32(b).U32(c).U8(0).Finish();
}

Packet BuildWarModeRequest(uint8_t war, uint8_t a, uint8_t b, uint8_t c)
{
    return PacketWriter(PacketId::WarMode).U8(war).U8(a).U8(b).U8(c).Finish();
}

Packet BuildKeepAlive(uint8_t value)
{
    return PacketWriter(PacketId::KeepAlive).U8(value).Finish();
}

// The name field is 30 bytes wide: a shorter name is padded with zeros, a longer one is cut
// without a NUL.
Packet BuildRenameRequest(uint32_t serial, std::string_view name)
{
    return PacketWriter(PacketId::RenameRequest).U32(serial).FixedText(name, 30).Finish();
}

Packet BuildMenuChoice(uint32_t serial, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    return PacketWriter(PacketId::MenuChoice).U32(serial).U16(a).U16(b).U16(c).U16(d).Finish();
}

Packet BuildHueChoice(uint32_t serial, uint16_t value, uint16_t hue)
{
    return PacketWriter(PacketId::HuePicker).U32(serial).U16(value).U16(hue).Finish();
}

Packet BuildTipRequest(uint16_t tip, uint8_t flag)
{
    return PacketWriter(PacketId::TipRequest).U16(tip).U8(flag).Finish();
}

// The span's extent is fixed at 196 by its type, so a block of another size doesn't compile and
// the body is 4 + 2 + 196 = 202 bytes.
Packet BuildMapBlockPacket(uint32_t block, uint16_t value, std::span<const uint8_t, 196> bytes)
{
    return PacketWriter(PacketId::MapBlock).U32(block).U16(value).Bytes(bytes).Finish();
}

Packet BuildUpdateRange(uint8_t range)
{
    return PacketWriter(PacketId::UpdateRange).U8(range).Finish();
}
