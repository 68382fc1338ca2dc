// Builders of the packets the client sends: one free function per packet, writing into a
// caller's buffer through the codec (PacketBegin and the writers) and sending nothing; the
// caller passes the buffer to SendPacket. The buffer must hold the whole packet: the fixed
// length of the table, or the variable packet's total. Variable-length packets leave their
// total length in bytes 1-2 in host order (the send queue turns it around).
//
// All fields are big-endian. A "30-byte field" argument points at a caller's zero-filled buffer
// of that width and is copied as it is. Counted UTF-8 texts carry a u8 length (with the NUL);
// a text too long for that byte is cut at a character boundary so the length stays true.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// --- Login and characters
struct CharacterCreationValues {
    uint8_t sex = 0;
    uint8_t strength = 0, dexterity = 0, intelligence = 0;
    uint8_t skill1 = 0, value1 = 0, skill2 = 0, value2 = 0, skill3 = 0, value3 = 0;
    uint16_t skinHue = 0, hairStyle = 0, hairHue = 0, facialHairStyle = 0, facialHairHue = 0;
    uint8_t serverIndex = 0;
    uint8_t startingLocation = 0;
    uint32_t slot = 0;
    uint16_t shirtHue = 0, pantsHue = 0;
};
// 0x00, 104 bytes; the local IPv4 address comes from GetLocalAddress.
void BuildCreateCharacter(uint8_t* buffer, const char* name30, const uint8_t* block30,
                          const CharacterCreationValues& values);
void BuildLogoutNotice(uint8_t* buffer);                                               // 0x01
// 0x5D, 73 bytes: the name is copied into a zero-filled field (at most 29 bytes, NUL-ended).
void BuildPlayCharacter(uint8_t* buffer, const char* name, const uint8_t* block30, uint32_t slot);
void BuildAccountLogin(uint8_t* buffer, const char* account30, const char* password30, uint8_t nextLoginKey); // 0x80
void BuildDeleteCharacter(uint8_t* buffer, const char* password30, uint32_t slot);     // 0x83
void BuildGameServerLogin(uint8_t* buffer, uint32_t seed, const char* account30, const char* password30); // 0x91
void BuildServerSelect(uint8_t* buffer, uint16_t serverIndex);                          // 0xA0
void BuildClientVersion(uint8_t* buffer, const char* version);                          // 0xBD
void BuildVersionQueryReply(uint8_t* buffer, uint32_t value, const char* version);      // 0xBE

// --- Objects, movement, combat
void BuildWalkRequest(uint8_t* buffer, uint8_t direction, uint8_t sequence, uint32_t walkKey); // 0x02
void BuildAttackRequest(uint8_t* buffer, uint32_t serial);                              // 0x05
void BuildDoubleClick(uint8_t* buffer, uint32_t serial);                                // 0x06
void BuildPickUpItem(uint8_t* buffer, uint32_t serial, uint16_t amount);                // 0x07
void BuildDropItem(uint8_t* buffer, uint32_t item, uint16_t x, uint16_t y, uint8_t z, uint32_t container); // 0x08
void BuildSingleClick(uint8_t* buffer, uint32_t serial);                                // 0x09
void BuildWearItem(uint8_t* buffer, uint32_t item, uint8_t layer, uint32_t mobile);     // 0x13
void BuildWalkResyncRequest(uint8_t* buffer);                                           // 0x22
void BuildDeathReply(uint8_t* buffer, uint8_t action);                                  // 0x2C
void BuildStatusRequest(uint8_t* buffer, uint8_t type, uint32_t serial);                // 0x34
void BuildSkillLock(uint8_t* buffer, uint16_t skill, uint8_t state);                    // 0x3A
// 0x6C: cursor id and flags as the last target request set them.
void BuildTargetReply(uint8_t* buffer, uint8_t type, uint32_t cursorId, uint8_t cursorFlags, uint32_t serial,
                      uint16_t x, uint16_t y, uint16_t z, uint16_t graphic);
void BuildTradeCommand(uint8_t* buffer, uint8_t action, uint32_t a, uint32_t b, uint32_t c); // 0x6F
void BuildWarModeRequest(uint8_t* buffer, uint8_t war, uint8_t a, uint8_t b, uint8_t c); // 0x72
void BuildKeepAlive(uint8_t* buffer, uint8_t value);                                    // 0x73
void BuildRenameRequest(uint8_t* buffer, uint32_t serial, const char* name30);          // 0x75
void BuildMenuChoice(uint8_t* buffer, uint32_t serial, uint16_t a, uint16_t b, uint16_t c, uint16_t d); // 0x7D
void BuildHueChoice(uint8_t* buffer, uint32_t serial, uint16_t value, uint16_t hue);    // 0x95
void BuildNameRequest(uint8_t* buffer, uint32_t serial);                                // 0x98
void BuildTipRequest(uint8_t* buffer, uint16_t tip, uint8_t flag);                      // 0xA7
void BuildMapBlockPacket(uint8_t* buffer, uint32_t block, uint16_t value, const uint8_t* bytes196); // 0xC5
void BuildUpdateRange(uint8_t* buffer, uint8_t range);                                  // 0xC8

// --- Text, books, boards, shops
void BuildTextCommand(uint8_t* buffer, uint8_t type, const char* text, int32_t length); // 0x12
// 0x56: x and y are the gump's pin position; the map's frame offset (24, 31) is taken off.
void BuildCoursePinCommand(uint8_t* buffer, uint32_t serial, uint8_t command, uint8_t pin, int32_t x, int32_t y);
void BuildBookPageRequest(uint8_t* buffer, uint32_t book, uint16_t page);               // 0x66
// 0x66 with the page's lines (each at most 239 bytes of UTF-8); without lines (nullptr, no
// book) only the packet header is written.
void BuildBookPageText(uint8_t* buffer, uint32_t book, uint16_t page, const std::u16string* lines, int32_t count);
void BuildBookHeader(uint8_t* buffer, uint32_t book, const char* title60, const char* author30); // 0x93
void BuildBookHeaderEx(uint8_t* buffer, uint32_t book, const char* title, const char* author);   // 0xD4
void BuildBoardRequest(uint8_t* buffer, uint8_t command, uint32_t board, uint32_t message);      // 0x71
void BuildBoardPost(uint8_t* buffer, uint8_t command, uint32_t board, uint32_t answered,
                    std::u16string_view subject, std::span<const std::u16string> lines);         // 0x71
void BuildPromptReply(uint8_t* buffer, uint32_t a, uint32_t b, uint32_t c, const char* text);   // 0x9A
void BuildHelpRequest(uint8_t* buffer, uint8_t type, const char* text);                          // 0x9B
void BuildTextEntryReply(uint8_t* buffer, uint32_t serial, uint16_t id, uint8_t flag, const char* text); // 0xAC
void BuildUnicodePromptReply(uint8_t* buffer, uint32_t a, uint32_t b, uint32_t c, const char* language4,
                             std::u16string_view text);                                          // 0xC2

struct BuyReplyLine {
    uint8_t layer;
    uint32_t serial;
    uint16_t amount;
};
struct SellReplyLine {
    uint32_t serial;
    uint16_t amount;
};
void BuildBuyReply(uint8_t* buffer, uint32_t vendor, uint8_t flag, std::span<const BuyReplyLine> lines); // 0x3B
void BuildSellReply(uint8_t* buffer, uint32_t vendor, std::span<const SellReplyLine> lines);            // 0x9F

// --- General information 0xBF
void BeginGeneralInfo(uint8_t* buffer, uint16_t subCommand);
void BuildScreenSizeInfo(uint8_t* buffer, uint32_t width, uint32_t height);   // sub-command 5
void BuildLanguageInfo(uint8_t* buffer, const char* language4);               // sub-command 11
void BuildMapFileMaskInfo(uint8_t* buffer, uint32_t mask);                    // sub-command 15
