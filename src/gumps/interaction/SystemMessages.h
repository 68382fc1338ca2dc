// Text the rest of the client puts on screen, and speech the server sends: system lines in an
// ASCII font or in UTF-16, and incoming speech shown by its speech type (over the speaker, as a
// label, or as a guild, alliance or game-master line), with the ignore list and the obscenity
// filter applied. The packet handlers only read fields and call these.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// UTF-16 system text at the bottom left of the game area.
void ShowSystemBark(int32_t hue, int32_t font, std::u16string_view text, const char* language);

void ShowIncomingSpeech(uint32_t serial, int32_t type, int32_t hue, int32_t font, const char* language,
                        std::string_view name, std::u16string text);
// 8-bit speech by its type: over the speaker, as a label, as a broadcast or as a system line.
// Nothing while the death screen is up or without a name or text.
void ShowAsciiSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                     std::string_view name, std::string_view text);

// Received speech that names a speaker in the world (SpeechPackets.cpp): 8-bit speech and the
// localized messages, plain and with an affix.
void HandleAsciiSpeech(std::span<const uint8_t> packet);            // 0x1C
void HandleLocalizedMessage(std::span<const uint8_t> packet);       // 0xC1
void HandleLocalizedMessageAffix(std::span<const uint8_t> packet);  // 0xCC

// The fields of a Unicode speech packet (0xAE).
struct UnicodeSpeech {
    uint32_t serial = 0;
    uint16_t body = 0;
    uint8_t type = 0;
    uint16_t hue = 0, font = 0;
    char language[4] = {};
    std::string name;
    std::u16string text;
};
// Decodes 0xAE: nothing for a packet shorter than its 48-byte header; the text ends at its first
// 0 unit, at the packet's end, or after 2048 units.
std::optional<UnicodeSpeech> DecodeUnicodeSpeech(std::span<const uint8_t> packet);
void HandleUnicodeSpeechPacket(std::span<const uint8_t> packet);
