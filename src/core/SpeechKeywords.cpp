/*
 * Parses the keyword records into one shared table; each load clears it first, so a failed read
 * leaves no old entries behind.
 */
#include "core/SpeechKeywords.h"

#include "core/DataFiles.h"

namespace {

std::vector<SpeechKeyword>& Keywords()
{
    static std::vector<SpeechKeyword> keywords;
    return keywords;
}

} // namespace

void LoadSpeechKeywordsFromBytes(std::span<const uint8_t> bytes)
{
    std::vector<SpeechKeyword>& keywords = Keywords();
    keywords.clear();
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        uint16_t id = static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
        size_t length = static_cast<size_t>(bytes[at + 2] << 8 | bytes[at + 3]);
        at += 4;
        // at never exceeds the size here, so the subtraction cannot wrap. The bytes 00 05 00 02
        // 'h' 'i' give id 5 with the text "hi".
        if (length > bytes.size() - at)
            break;
        keywords.push_back({std::string(reinterpret_cast<const char*>(bytes.data() + at), length), id});
        at += length;
    }
}

bool LoadSpeechKeywords()
{
    Keywords().clear();
    auto bytes = ReadDataFile("speech.mul");
    if (bytes)
        LoadSpeechKeywordsFromBytes(*bytes);
    return bytes.has_value();
}

const std::vector<SpeechKeyword>& GetSpeechKeywords() { return Keywords(); }
