// The keyword table that spoken text is matched against ("speech.mul").
//
// The file is a run of records {id: 16-bit big-endian, length: 16-bit big-endian, text}; each
// becomes one entry in file order (duplicate texts stay separate). A record cut short by the
// end of the file ends the table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct SpeechKeyword {
    std::string text;
    uint16_t id = 0;
};

// Reads "speech.mul" from the data folder; a missing file leaves the table empty (false).
bool LoadSpeechKeywords();
void LoadSpeechKeywordsFromBytes(std::span<const uint8_t> bytes);
const std::vector<SpeechKeyword>& GetSpeechKeywords();
