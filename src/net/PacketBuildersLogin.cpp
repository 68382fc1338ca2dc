// Builders of the login, character and general-information packets.
#include "net/PacketBuilders.h"

#include "core/ServerConfigFiles.h"

#include "net/Ciphers.h"

namespace {

// Width of the name and password fields. FixedText pads a shorter text with zeros and cuts a
// longer one, so a text of 30 bytes or more fills the field with no NUL after it.
constexpr size_t kNameField = 30;
constexpr uint32_t kClientMark = 0xEDEDEDED;

} // namespace

// The fields come to 104 bytes with the id: 10 up to the name, 60 for name and block, 20 for the
// stats, skills and looks, 14 for the rest. If the id has a fixed length, Finish refuses any other
// total, so a field can't be added or widened here alone.
Packet BuildCreateCharacter(std::string_view name, std::span<const uint8_t, 30> block, const CharacterCreationValues& v)
{
    PacketWriter w(PacketId::CreateCharacter);
    w.U32(kClientMark).U16(0xFFFF).U16(0xFFFF).U8(0);
    w.FixedText(name, kNameField).Bytes(block);
    w.U8(v.sex).U8(v.strength).U8(v.dexterity).U8(v.intelligence);
    // Each skill goes out directly before its own value, so the order of this list is the wire
    // order.
    for (uint8_t b : {v.skill1, v.value1, v.skill2, v.value2, v.skill3, v.value3})
        w.U8(b);
    for (uint16_t value : {v.skinHue, v.hairStyle, v.hairHue, v.facialHairStyle, v.facialHairHue})
        w.U16(value);
    w.U8(v.serverIndex).U8(v.startingLocation).U32(v.slot).U32(GetLocalAddress());
    w.U16(v.shirtHue).U16(v.pantsHue);
    return w.Finish();
}

Packet BuildLogoutNotice()
{
    return PacketWriter(PacketId::LogoutNotice).U32(0xFFFFFFFF).Finish();
}

// Lays out 73 bytes: the id, the mark, two 30-byte fields, the slot and the local address.
Packet BuildPlayCharacter(std::string_view name, std::span<const uint8_t, 30> block, uint32_t slot)
{
    // The last byte of the field stays NUL whatever the name's length.
    return PacketWriter(PacketId::PlayCharacter)
        .U32(kClientMark)
        .FixedText(name.substr(0, kNameField - 1), kNameField)
        .Bytes(block)
        .U32(slot)
        .U32(GetLocalAddress())
        .Finish();
}

// Both texts take full 30-byte fields, so the key byte sits at offset 61 however short they are.
Packet BuildAccountLogin(std::string_view account, std::string_view password, uint8_t nextLoginKey)
{
    return PacketWriter(PacketId::AccountLogin)
        .FixedText(account, kNameField)
        .FixedText(password, kNameField)
        .U8(nextLoginKey)
        .Finish();
}

Packet BuildDeleteCharacter(std::string_view password, uint32_t slot)
{
    return PacketWriter(PacketId::DeleteCharacter)
        .FixedText(password, kNameField)
        .U32(slot)
        .U32(GetLocalAddress())
        .Finish();
}

Packet BuildGameServerLogin(uint32_t seed, std::string_view account, std::string_view password)
{
    return PacketWriter(PacketId::GameServerLogin)
        .U32(seed)
        .FixedText(account, kNameField)
        .FixedText(password, kNameField)
        .Finish();
}

Packet BuildServerSelect(uint16_t serverIndex)
{
    return PacketWriter(PacketId::ServerSelect).U16(serverIndex).Finish();
}

Packet BuildClientVersion(std::string_view version)
{
    // The text has no length field of its own; its NUL ends it, so "1.0" adds four bytes.
    return PacketWriter(PacketId::ClientVersion).ZText(version).Finish();
}

Packet BuildVersionQueryReply(uint32_t value, std::string_view version)
{
    return PacketWriter(PacketId::VersionQuery).U32(value).ZText(version).Finish();
}

// Returns an open writer positioned after the 16-bit subcommand. The caller appends the
// subcommand's own fields and must call Finish to get a packet.
PacketWriter BeginGeneralInfo(GeneralInfoCommand subCommand)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(static_cast<uint16_t>(subCommand));
    return w;
}

Packet BuildScreenSizeInfo(uint32_t width, uint32_t height)
{
    return BeginGeneralInfo(GeneralInfoCommand::ScreenSize).U32(width).U32(height).Finish();
}

Packet BuildLanguageInfo(std::string_view language)
{
    // A three-letter code leaves one NUL in the field, a four-letter code leaves none.
    return BeginGeneralInfo(GeneralInfoCommand::Language).FixedText(language, 4).Finish();
}

Packet BuildMapFileMaskInfo(uint32_t mask)
{
    // Only the low eight bits survive, though the field is 32 bits wide: 0x1FF goes out as
    // 0x000000FF.
    return BeginGeneralInfo(GeneralInfoCommand::MapFileMask).U8(10).U32(mask & 0xFF).Finish();
}

// Gives an empty packet when the config files are disabled or the data doesn't fit, so the caller
// must expect one.
Packet BuildConfigFileUpload(uint8_t kind, std::span<const uint8_t> compressed)
{
    if (!ServerConfigFiles::IsEnabled())
        return {};
    PacketWriter writer(PacketId::ConfigFile);
    writer.U8(kind).Bytes(compressed);
    // Tested before Finish, which would report the oversized packet as an error; here it yields an
    // empty packet without a report.
    if (!writer.ok())
        return {};
    return writer.Finish();
}

Packet BuildLogoutOk()
{
    // With the config files disabled there is no such answer, and the caller gets an empty packet.
    if (!ServerConfigFiles::IsEnabled())
        return {};
    return PacketWriter(PacketId::LogoutRequest).U8(1).Finish();
}
