#include "core/CharacterData.h"

#include "core/Config.h"
#include "core/ConfigFiles.h"
#include "core/Report.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/MultiPreview.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/View.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "ui/Cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

int32_t LastSkill = -1;
int32_t LastSpell = -1;
uint32_t LastObjectUsed = 0;
LastTargetRecord LastTarget;
uint32_t NextTargetSerial = 0;

std::array<int32_t, 3> FightingStyleValues = {4, 0, 0};
int32_t PendingWarRequest = -1;
int32_t TargetingFlag = 0;
TargetCallback CurrentTargetCallback = nullptr;

namespace {

constexpr uint16_t kStartSpeechHue = 690;
constexpr uint16_t kStartEmoteHue = 549;
constexpr char kCharDataFile[] = "chardata.mul";
constexpr char kVersionHeader[] = " ver 1\n"; // 7 bytes
constexpr size_t kOldFormSize = 20;

SpeechStyle MakeStartStyle()
{
    SpeechStyle style;
    style.speechHues.fill(kStartSpeechHue);
    style.emoteHues.fill(kStartEmoteHue);
    return style;
}

SpeechStyle g_style = MakeStartStyle();

struct CommandTargetState {
    std::string name;
    int32_t kind = 0;
    int32_t value = 0;
} g_command;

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
    g_style.speechHues.fill(kStartSpeechHue);
    g_style.emoteHues.fill(kStartEmoteHue);

    if (bytes && bytes->size() == kOldFormSize) {
        for (size_t i = 0; i < 5; ++i) {
            g_style.speechHues[i] = ReadLe16(*bytes, i * 2);
            g_style.emoteHues[i] = ReadLe16(*bytes, 10 + i * 2);
        }
    } else if (bytes && bytes->size() >= 7) {
        char header[8] = {};
        std::memcpy(header, bytes->data(), 7);
        long version = 0;
        if (std::sscanf(header, " ver %ld\n", &version) == 1 && version == 1) {
            // A short file fills what it holds; the rest keeps the start values.
            for (size_t i = 0; i < kCharacterSlots; ++i) {
                if (7 + i * 2 + 2 <= bytes->size())
                    g_style.speechHues[i] = ReadLe16(*bytes, 7 + i * 2);
                if (19 + i * 2 + 2 <= bytes->size())
                    g_style.emoteHues[i] = ReadLe16(*bytes, 19 + i * 2);
            }
        }
    }
    ApplyCurrentSlot();
}

void SaveCharacterData()
{
    std::string bytes(kVersionHeader, 7);
    for (uint16_t hue : g_style.speechHues) {
        bytes += static_cast<char>(hue & 0xFF);
        bytes += static_cast<char>(hue >> 8);
    }
    for (uint16_t hue : g_style.emoteHues) {
        bytes += static_cast<char>(hue & 0xFF);
        bytes += static_cast<char>(hue >> 8);
    }
    if (std::string path = CharacterDataPath(); !path.empty() && WriteFileAtomically(path, bytes))
        return;
    if (!WriteFileAtomically(kCharDataFile, bytes))
        ReportError("chardata.mul could not be written; the speech hues and fonts stay unsaved");
}

void RefreshSpeechLabel()
{
    if (GetConfigSettings().frameCounter)
        SetSpeechLabel(g_style.currentSpeechHue, g_style.speechFont);
}

void ToggleWarMode(int32_t mode)
{
    if (IsPlayerDeadBody()) {
        SendPacket(BuildDeathReply(0));
    }
    if (mode == -1)
        mode = GetPlayerWarFlag() ? 0 : 1;
    mode = mode != 0 ? 1 : 0; // the server knows only peace and war
    PendingWarRequest = mode;
    SendPacket(BuildWarModeRequest(static_cast<uint8_t>(mode), static_cast<uint8_t>(FightingStyleValues[0]),
                                   static_cast<uint8_t>(FightingStyleValues[1]),
                                   static_cast<uint8_t>(FightingStyleValues[2])));
    ClearTrackedList();
    ClearWorldViewHighlight();
}

void SetPlayerWarMode(int32_t state)
{
    if (state == PendingWarRequest)
        PendingWarRequest = -1;
    bool war = state != 0;
    ApplyPlayerWarFlag(war);
    RefreshPlayerWarDisplays(war);
}

void SetTargetCursor()
{
    TargetingFlag = 1;
    SetCursorKind(19);
}

void ClearTargetCursor()
{
    TargetingFlag = 0;
    SetCursorKind(17);
    if (MultiPreview::IsPending() && !MultiPreview::Cancel())
        MultiPreview::RemovePieces();
}

void SendTextCommand(uint8_t type, const std::string& text)
{
    // The length field is 16 bits; a longer text is cut rather than sent with a wrong length.
    constexpr size_t kMaxText = 0xFFFF - 5;
    std::string body = text.substr(0, std::min(kMaxText, std::strlen(text.c_str())));
    SendPacket(BuildTextCommand(type, body));
}

void BeginCommandTarget(const std::string& name, int32_t kind, int32_t value)
{
    g_command = {name, kind, value};
    if (kind == 0) {
        CommandTargetDone(nullptr);
    } else if (kind == 1 || kind == 2) {
        SetStandardCursor(39);
        TargetingFlag = 1;
        SetCursorKind(19);
        CurrentTargetCallback = CommandTargetDone;
    }
}

void CommandTargetDone(const CommandTarget* target)
{
    constexpr uint8_t kNamedCommand = 39;
    constexpr uint8_t kNumberedCommand = 47;
    CurrentTargetCallback = nullptr;
    const CommandTargetState& cmd = g_command;
    char text[64];
    if (cmd.kind == 0) {
        if (cmd.value != 0) {
            std::snprintf(text, sizeof text, "%d", cmd.value);
            SendTextCommand(kNumberedCommand, text);
        } else {
            SendTextCommand(kNamedCommand, cmd.name);
        }
    } else if (cmd.kind == 1 && target != nullptr) {
        if (cmd.value != 0) {
            std::snprintf(text, sizeof text, "%d %d %d %d", cmd.value, target->x, target->y, target->z);
            SendTextCommand(kNumberedCommand, text);
        } else {
            std::snprintf(text, sizeof text, " %d %d %d", target->x, target->y, target->z);
            SendTextCommand(kNamedCommand, cmd.name + text);
        }
    } else if (cmd.kind == 2 && target != nullptr && target->isMobile) {
        auto serial = static_cast<int32_t>(target->serial);
        if (cmd.value != 0) {
            std::snprintf(text, sizeof text, "%d %d", cmd.value, serial);
            SendTextCommand(kNumberedCommand, text);
        } else {
            std::snprintf(text, sizeof text, " %d", serial);
            SendTextCommand(kNamedCommand, cmd.name + text);
        }
    }
    ClearTargetCursor();
}

int32_t GumpArtForId(int32_t bodyId)
{
    for (const Figurine& entry : kFigurines)
        if (entry.body == bodyId)
            return entry.graphic;
    return 0;
}
