/*
 * Loads and saves the speech and emote hues of the character slots, held in one shared
 * SpeechStyle, and looks up figurine graphics. Loading resets the hues, overlays what the file
 * holds and then copies the configured slot's pair into the current hues. Both directions prefer
 * the character's own file and fall back to the working directory.
 */
#include "core/DataFiles.h"
#include "core/CharacterData.h"

#include "core/Config.h"
#include "core/ConfigFiles.h"
#include "core/Report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr uint16_t kStartSpeechHue = 690;
constexpr uint16_t kStartEmoteHue = 549;
constexpr char kCharDataFile[] = "chardata.mul";
constexpr char kVersionHeader[] = " ver 1\n"; // 7 bytes
// Five speech hues and five emote hues of two bytes each, with no header.
constexpr size_t kOldFormSize = 20;

SpeechStyle MakeStartStyle()
{
    SpeechStyle style;
    style.speechHues.fill(kStartSpeechHue);
    style.emoteHues.fill(kStartEmoteHue);
    return style;
}

SpeechStyle g_style = MakeStartStyle();

// The caller must make sure that offset + 1 lies inside the bytes.
uint16_t ReadLe16(std::string_view bytes, size_t offset)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                                 (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// Without an account and a character the hues live in the working directory.
std::string CharacterDataPath()
{
    const ConfigSettings& settings = GetConfigSettings();
    if (settings.accountName.empty() || settings.characterName.empty())
        return {};
    return CharacterFilePath(kCharDataFile, true);
}

void ApplyCurrentSlot()
{
    size_t slot = CurrentCharacterSlot();
    g_style.currentSpeechHue = g_style.speechHues[slot];
    g_style.currentEmoteHue = g_style.emoteHues[slot];
}

// A figurine graphic per creature body; bodies without one give 0.
struct Figurine {
    int32_t body;
    int32_t graphic;
};
constexpr Figurine kFigurines[] = {
    {1, 8415}, {2, 8408}, {3, 9685}, {4, 9613},
};

} // namespace

SpeechStyle& GetSpeechStyle() { return g_style; }
void ResetSpeechStyle() { g_style = MakeStartStyle(); }

size_t CurrentCharacterSlot()
{
    int32_t slot = GetConfigSettings().defaultChar;
    // A configured slot outside 0 to 5 counts as slot 0, so the result can index the hue arrays
    // directly.
    return slot >= 0 && static_cast<size_t>(slot) < kCharacterSlots ? static_cast<size_t>(slot) : 0;
}

void LoadCharacterData()
{
    std::optional<std::string> bytes;
    if (std::string path = CharacterDataPath(); !path.empty())
        bytes = ReadTextFile(path);
    if (!bytes)
        bytes = ReadTextFile(kCharDataFile);
    LoadCharacterDataFromBytes(bytes ? std::optional<std::string_view>(*bytes) : std::nullopt);
}

void LoadCharacterDataFromBytes(std::optional<std::string_view> bytes)
{
    // Only the hues go back to their start values; the fonts and the party hue stay as they are.
    g_style.speechHues.fill(kStartSpeechHue);
    g_style.emoteHues.fill(kStartEmoteHue);

    // The old form is known by its exact size alone. It has no sixth slot, which keeps the start
    // hues.
    if (bytes && bytes->size() == kOldFormSize) {
        for (size_t i = 0; i < 5; ++i) {
            g_style.speechHues[i] = ReadLe16(*bytes, i * 2);
            g_style.emoteHues[i] = ReadLe16(*bytes, 10 + i * 2);
        }
    } else if (bytes && bytes->size() >= 7) {
        // The eighth byte stays zero and ends the string for sscanf.
        char header[8] = {};
        std::memcpy(header, bytes->data(), 7);
        long version = 0;
        if (std::sscanf(header, " ver %ld\n", &version) == 1 && version == 1) {
            // A short file fills what it holds; the rest keeps the start values.
            for (size_t i = 0; i < kCharacterSlots; ++i) {
                // Speech hues start after the 7-byte header and emote hues at 7 + 6 * 2 = 19, so a
                // full file has 31 bytes.
                if (7 + i * 2 + 2 <= bytes->size())
                    g_style.speechHues[i] = ReadLe16(*bytes, 7 + i * 2);
                if (19 + i * 2 + 2 <= bytes->size())
                    g_style.emoteHues[i] = ReadLe16(*bytes, 19 + i * 2);
            }
        }
    }
    // This runs without a usable file too, so the current hues match the slot after every load.
    ApplyCurrentSlot();
}

void SaveCharacterData()
{
    // The explicit length leaves out the terminating zero, which would shift the hues by one byte.
    std::string bytes(kVersionHeader, 7);
    for (uint16_t hue : g_style.speechHues) {
        bytes += static_cast<char>(hue & 0xFF);
        bytes += static_cast<char>(hue >> 8);
    }
    for (uint16_t hue : g_style.emoteHues) {
        bytes += static_cast<char>(hue & 0xFF);
        bytes += static_cast<char>(hue >> 8);
    }
    const std::string path = CharacterDataPath();
    if (!path.empty() && WriteFileAtomically(path, bytes))
        return;
    // The character's own file is the one named, as for the other files kept per character.
    if (!WriteFileAtomically(kCharDataFile, bytes))
        ReportSaveFailure(path.empty() ? std::string(kCharDataFile) : path, errno);
}

int32_t GumpArtForId(int32_t bodyId)
{
    for (const Figurine& entry : kFigurines)
        if (entry.body == bodyId)
            return entry.graphic;
    return 0;
}
