// Builders of the login, character and general-information packets.
#include "net/PacketBuilders.h"

#include "net/Ciphers.h"
#include "net/Packet.h"

#include <cstring>

namespace {

constexpr int32_t kNameField = 30;
constexpr uint32_t kClientMark = 0xEDEDEDED;

void WriteZText(uint8_t* buffer, const char* text)
{
    PacketWriteBytes(buffer, text, static_cast<int32_t>(std::strlen(text)) + 1);
}

} // namespace

void BuildCreateCharacter(uint8_t* buffer, const char* name30, const uint8_t* block30,
                          const CharacterCreationValues& v)
{
    PacketBegin(buffer, 0x00);
    PacketWriteLong(buffer, kClientMark);
    PacketWriteShort(buffer, 0xFFFF);
    PacketWriteShort(buffer, 0xFFFF);
    PacketWriteByte(buffer, 0);
    PacketWriteBytes(buffer, name30, kNameField);
    PacketWriteBytes(buffer, block30, kNameField);
    PacketWriteByte(buffer, v.sex);
    PacketWriteByte(buffer, v.strength);
    PacketWriteByte(buffer, v.dexterity);
    PacketWriteByte(buffer, v.intelligence);
    for (uint8_t b : {v.skill1, v.value1, v.skill2, v.value2, v.skill3, v.value3})
        PacketWriteByte(buffer, b);
    for (uint16_t w : {v.skinHue, v.hairStyle, v.hairHue, v.facialHairStyle, v.facialHairHue})
        PacketWriteShort(buffer, w);
    PacketWriteByte(buffer, v.serverIndex);
    PacketWriteByte(buffer, v.startingLocation);
    PacketWriteLong(buffer, v.slot);
    PacketWriteLong(buffer, GetLocalAddress());
    PacketWriteShort(buffer, v.shirtHue);
    PacketWriteShort(buffer, v.pantsHue);
}

void BuildLogoutNotice(uint8_t* buffer)
{
    PacketBegin(buffer, 0x01);
    PacketWriteLong(buffer, 0xFFFFFFFF);
}

void BuildPlayCharacter(uint8_t* buffer, const char* name, const uint8_t* block30, uint32_t slot)
{
    char field[kNameField] = {};
    std::strncpy(field, name, kNameField - 1);
    PacketBegin(buffer, 0x5D);
    PacketWriteLong(buffer, kClientMark);
    PacketWriteBytes(buffer, field, kNameField);
    PacketWriteBytes(buffer, block30, kNameField);
    PacketWriteLong(buffer, slot);
    PacketWriteLong(buffer, GetLocalAddress());
}

void BuildAccountLogin(uint8_t* buffer, const char* account30, const char* password30, uint8_t nextLoginKey)
{
    PacketBegin(buffer, 0x80);
    PacketWriteBytes(buffer, account30, kNameField);
    PacketWriteBytes(buffer, password30, kNameField);
    PacketWriteByte(buffer, nextLoginKey);
}

void BuildDeleteCharacter(uint8_t* buffer, const char* password30, uint32_t slot)
{
    PacketBegin(buffer, 0x83);
    PacketWriteBytes(buffer, password30, kNameField);
    PacketWriteLong(buffer, slot);
    PacketWriteLong(buffer, GetLocalAddress());
}

void BuildGameServerLogin(uint8_t* buffer, uint32_t seed, const char* account30, const char* password30)
{
    PacketBegin(buffer, 0x91);
    PacketWriteLong(buffer, seed);
    PacketWriteBytes(buffer, account30, kNameField);
    PacketWriteBytes(buffer, password30, kNameField);
}

void BuildServerSelect(uint8_t* buffer, uint16_t serverIndex)
{
    PacketBegin(buffer, 0xA0);
    PacketWriteShort(buffer, serverIndex);
}

void BuildClientVersion(uint8_t* buffer, const char* version)
{
    PacketBegin(buffer, 0xBD);
    WriteZText(buffer, version);
}

void BuildVersionQueryReply(uint8_t* buffer, uint32_t value, const char* version)
{
    PacketBegin(buffer, 0xBE);
    PacketWriteLong(buffer, value);
    WriteZText(buffer, version);
}

void BeginGeneralInfo(uint8_t* buffer, uint16_t subCommand)
{
    PacketBegin(buffer, 0xBF);
    PacketWriteShort(buffer, subCommand);
}

void BuildScreenSizeInfo(uint8_t* buffer, uint32_t width, uint32_t height)
{
    BeginGeneralInfo(buffer, 5);
    PacketWriteLong(buffer, width);
    PacketWriteLong(buffer, height);
}

void BuildLanguageInfo(uint8_t* buffer, const char* language4)
{
    BeginGeneralInfo(buffer, 11);
    PacketWriteBytes(buffer, language4, 4);
}

void BuildMapFileMaskInfo(uint8_t* buffer, uint32_t mask)
{
    BeginGeneralInfo(buffer, 15);
    PacketWriteByte(buffer, 10);
    PacketWriteLong(buffer, mask & 0xFF);
}
