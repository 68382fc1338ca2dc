// The player's per-character data: the speech and emote hues of each character slot (kept in
// "chardata.mul"), the speech text style, and the figurine graphic of a mobile body.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t kCharacterSlots = 6;

struct SpeechStyle {
    std::array<uint16_t, kCharacterSlots> speechHues;
    std::array<uint16_t, kCharacterSlots> emoteHues;
    uint16_t currentSpeechHue = 995;
    uint16_t currentEmoteHue = 995;
    uint16_t speechFont = 3;
    uint16_t emoteFont = 3;
    uint16_t partySpeechHue = 144;
};

SpeechStyle& GetSpeechStyle();
// Start values (tests).
void ResetSpeechStyle();
// The slot the hues belong to: the configuration's DefaultChar.
size_t CurrentCharacterSlot();

// Reads "chardata.mul" (per-character folder, else the working directory) into both hue arrays
// and sets the current hues from the current slot. A missing or unknown file keeps 690 and 549.
void LoadCharacterData();
// The same on a file's bytes; nothing stands for a file that did not open.
void LoadCharacterDataFromBytes(std::optional<std::string_view> bytes);
// Writes " ver 1\n", six speech hues and six emote hues (little-endian).
void SaveCharacterData();

// The figurine art graphic of a body id (1-808), or 0.
int32_t GumpArtForId(int32_t bodyId);
