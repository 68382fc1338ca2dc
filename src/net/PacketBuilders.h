// Builders of the packets the client sends: one free function per packet, returning the finished
// packet (a PacketWriter's) and sending nothing; the caller hands it to SendPacket. Variable-length
// packets carry their total length in bytes 1-2 in host order (the send queue turns it around).
//
// All fields are big-endian. A text for a fixed-width field (name[30], a 60-byte title) is cut at
// the width and NUL-padded; pass the text up to its NUL (a caller's zero-filled 30-byte buffer
// gives the same bytes). Counted UTF-8 texts carry a u8 length (with the NUL); a text too long
// for that byte is cut at a character boundary so the length stays true.
#pragma once

#include "net/Packet.h"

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
[[nodiscard]] Packet BuildCreateCharacter(std::string_view name, std::span<const uint8_t, 30> block,
                                          const CharacterCreationValues& values);
[[nodiscard]] Packet BuildLogoutNotice(); // 0x01
// 0x5D, 73 bytes: the name goes into its 30-byte field cut to 29 bytes, so it stays NUL-ended.
[[nodiscard]] Packet BuildPlayCharacter(std::string_view name, std::span<const uint8_t, 30> block, uint32_t slot);
// 0x80: the password goes to the server as the protocol has it; it is never logged.
[[nodiscard]] Packet BuildAccountLogin(std::string_view account, std::string_view password, uint8_t nextLoginKey);
[[nodiscard]] Packet BuildDeleteCharacter(std::string_view password, uint32_t slot); // 0x83
[[nodiscard]] Packet BuildGameServerLogin(uint32_t seed, std::string_view account, std::string_view password); // 0x91
[[nodiscard]] Packet BuildServerSelect(uint16_t serverIndex); // 0xA0
[[nodiscard]] Packet BuildClientVersion(std::string_view version); // 0xBD
[[nodiscard]] Packet BuildVersionQueryReply(uint32_t value, std::string_view version); // 0xBE

// --- Objects, movement, combat
[[nodiscard]] Packet BuildWalkRequest(uint8_t direction, uint8_t sequence, uint32_t walkKey); // 0x02
[[nodiscard]] Packet BuildAttackRequest(uint32_t serial); // 0x05
[[nodiscard]] Packet BuildDoubleClick(uint32_t serial); // 0x06
[[nodiscard]] Packet BuildPickUpItem(uint32_t serial, uint16_t amount); // 0x07
[[nodiscard]] Packet BuildDropItem(uint32_t item, uint16_t x, uint16_t y, uint8_t z, uint32_t container); // 0x08
[[nodiscard]] Packet BuildSingleClick(uint32_t serial); // 0x09
// 0xB6: the object-text request; language is the 3-letter code (cut or padded with NULs to 3).
[[nodiscard]] Packet BuildObjectTextRequest(uint32_t serial, uint8_t value, std::string_view language);
[[nodiscard]] Packet BuildWearItem(uint32_t item, uint8_t layer, uint32_t mobile); // 0x13
[[nodiscard]] Packet BuildWalkResyncRequest(); // 0x22
[[nodiscard]] Packet BuildDeathReply(uint8_t action); // 0x2C
[[nodiscard]] Packet BuildStatusRequest(uint8_t type, uint32_t serial); // 0x34
[[nodiscard]] Packet BuildSkillLock(uint16_t skill, uint8_t state); // 0x3A
// 0x6C: cursor id and flags as the last target request set them.
[[nodiscard]] Packet BuildTargetReply(uint8_t type, uint32_t cursorId, uint8_t cursorFlags, uint32_t serial,
                                      uint16_t x, uint16_t y, uint16_t z, uint16_t graphic);
[[nodiscard]] Packet BuildTradeCommand(uint8_t action, uint32_t a, uint32_t b, uint32_t c); // 0x6F
[[nodiscard]] Packet BuildWarModeRequest(uint8_t war, uint8_t a, uint8_t b, uint8_t c); // 0x72
[[nodiscard]] Packet BuildKeepAlive(uint8_t value); // 0x73
[[nodiscard]] Packet BuildRenameRequest(uint32_t serial, std::string_view name); // 0x75
[[nodiscard]] Packet BuildMenuChoice(uint32_t serial, uint16_t a, uint16_t b, uint16_t c, uint16_t d); // 0x7D
[[nodiscard]] Packet BuildHueChoice(uint32_t serial, uint16_t value, uint16_t hue); // 0x95
[[nodiscard]] Packet BuildNameRequest(uint32_t serial); // 0x98
[[nodiscard]] Packet BuildTipRequest(uint16_t tip, uint8_t flag); // 0xA7
[[nodiscard]] Packet BuildMapBlockPacket(uint32_t block, uint16_t value, std::span<const uint8_t, 196> bytes); // 0xC5
[[nodiscard]] Packet BuildUpdateRange(uint8_t range); // 0xC8

// --- Text, books, boards, shops
[[nodiscard]] Packet BuildTextCommand(uint8_t type, std::string_view text); // 0x12
// 0x12 type 0xF7, the game master's queue command: the command with its NUL, u16 name length and
// the name, then each text as u16 byte length (2n + 2) and n + 1 UTF-16 units low byte first.
[[nodiscard]] Packet BuildGmQueueCommand(std::string_view command, std::string_view name, std::u16string_view first,
                                         std::u16string_view second);
// 0x56: x and y are the gump's pin position; the map's frame offset (24, 31) is taken off.
[[nodiscard]] Packet BuildCoursePinCommand(uint32_t serial, uint8_t command, uint8_t pin, int32_t x, int32_t y);
[[nodiscard]] Packet BuildBookPageRequest(uint32_t book, uint16_t page); // 0x66
// 0x66 with the page's lines (each at most 239 bytes of UTF-8); without lines (nullptr, no
// book) only the packet header is written.
[[nodiscard]] Packet BuildBookPageText(uint32_t book, uint16_t page, const std::u16string* lines, int32_t count);
[[nodiscard]] Packet BuildBookHeader(uint32_t book, std::string_view title, std::string_view author); // 0x93
[[nodiscard]] Packet BuildBookHeaderEx(uint32_t book, std::string_view title, std::string_view author); // 0xD4
[[nodiscard]] Packet BuildBoardRequest(uint8_t command, uint32_t board, uint32_t message); // 0x71
// 0x71
[[nodiscard]] Packet BuildBoardPost(uint8_t command, uint32_t board, uint32_t answered, std::u16string_view subject,
                                    std::span<const std::u16string> lines);
[[nodiscard]] Packet BuildPromptReply(uint32_t a, uint32_t b, uint32_t c, std::string_view text); // 0x9A
[[nodiscard]] Packet BuildHelpRequest(uint8_t type, std::string_view text); // 0x9B
[[nodiscard]] Packet BuildTextEntryReply(uint32_t serial, uint16_t id, uint8_t flag, std::string_view text); // 0xAC
// 0xC2: the text's units go low byte first, as they lie in memory, without a terminator.
[[nodiscard]] Packet BuildUnicodePromptReply(uint32_t a, uint32_t b, uint32_t c, std::string_view language,
                                             std::u16string_view text);

struct BuyReplyLine {
    uint8_t layer;
    uint32_t serial;
    uint16_t amount;
};
struct SellReplyLine {
    uint32_t serial;
    uint16_t amount;
};
[[nodiscard]] Packet BuildBuyReply(uint32_t vendor, uint8_t flag, std::span<const BuyReplyLine> lines); // 0x3B
[[nodiscard]] Packet BuildSellReply(uint32_t vendor, std::span<const SellReplyLine> lines); // 0x9F

// --- General information 0xBF
// 0xBF with its sub-command; the caller writes the sub-command's fields and finishes it.
[[nodiscard]] PacketWriter BeginGeneralInfo(GeneralInfoCommand subCommand);
[[nodiscard]] Packet BuildScreenSizeInfo(uint32_t width, uint32_t height); // ScreenSize
[[nodiscard]] Packet BuildLanguageInfo(std::string_view language); // Language
[[nodiscard]] Packet BuildMapFileMaskInfo(uint32_t mask); // MapFileMask

// --- General information 0xBF: the party, the pointer arrow, the legacy moves, the status close
// and the stat locks. Party texts go big-endian with a 0 unit after them; SendPartyMessage sends
// at most 118 characters and SendPartyPrivateMessage at most 116 (the rest is cut, the caller's
// text is not touched). SendPartyAccept and SendPartyDecline answer the invitation of the party
// table's pending leader (core/Session.h), SendPartyAccept followed by the loot permission.
[[nodiscard]] Packet BuildPartyAddMember(uint32_t serial);
[[nodiscard]] Packet BuildPartyRemoveMember(uint32_t serial);
[[nodiscard]] Packet BuildPartyPrivateMessage(std::u16string_view text, uint32_t serial);
[[nodiscard]] Packet BuildPartyMessage(std::u16string_view text);
[[nodiscard]] Packet BuildPartyLootPermission(bool canLoot);
[[nodiscard]] Packet BuildPartyAccept(uint32_t leader);
[[nodiscard]] Packet BuildPartyDecline(uint32_t leader);
[[nodiscard]] Packet BuildStatLock(uint8_t stat, uint8_t state);
void SendPartyAddMember(uint32_t serial);
void SendPartyRemoveMember(uint32_t serial);
void SendPartyPrivateMessage(std::u16string_view text, uint32_t serial);
void SendPartyMessage(std::u16string_view text);
void SendPartyLootPermission(bool canLoot);
void SendPartyAccept();
void SendPartyDecline();
// Sent only while a game connection exists.
void SendPointerArrowClick(uint8_t button);
void SendCloseStatus(uint32_t serial);
void SendLegacyPrimaryMove();
void SendLegacySecondaryMove();
// 0xD0: one settings file, compressed by the caller; empty while settings are not stored on the
// server or when the bytes do not fit one packet.
[[nodiscard]] Packet BuildConfigFileUpload(uint8_t kind, std::span<const uint8_t> compressed);
// 0xD1, 2 bytes: asks the server to confirm the log-out; empty while settings are not stored on
// the server.
[[nodiscard]] Packet BuildLogoutOk();

// --- The system report (0xD9)
struct HarvestRecord;
// 0xD9, 268 bytes: record version 2 and the record's fields (numbers big-endian, the card's
// description and the language UTF-16 low byte first), 64 zero bytes at the end.
[[nodiscard]] Packet BuildSystemInfoPacket(const HarvestRecord& record);
// With CollectMetrics on and the settings store usable: when no report went out in the last
// 3600 seconds (LastHarvestTime, across runs), queues 0xD9 on the current record's connection
// (else sends it) and notes the time.
void SendSystemInfoIfDue();
// 0xB3 from the client: the language code (4 bytes, NUL-padded), the command letter and the text
// as big-endian UTF-16, a 0 unit. The text is cut so the packet keeps within its length field.
[[nodiscard]] Packet BuildChatText(const char* language, char16_t letter, std::u16string_view text);
// 0xB5, 64 bytes: a reserved 0, the chat name in 30 big-endian UTF-16 units (cut, 0-padded), a 0
// unit.
[[nodiscard]] Packet BuildChatOpen(std::u16string_view name);
