// Player-side services between the configuration and the game: the speech and emote hues of each
// character slot (kept in "chardata.mul"), the speech text style, war mode (the request, the
// server's answer and the displays that follow), the target cursor, text commands to the server
// with optional targeting, and the figurine graphic of a mobile body.
//
// War mode changes only when the server confirms it (SetPlayerWarMode); ToggleWarMode only asks
// and records the pending request.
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
// While the frame counter is on, gives the speech line's label the current hue and font again.
void RefreshSpeechLabel();

// Fighting-style values 1-3 (start 4, 0, 0); only their low bytes travel in 0x72.
extern std::array<int32_t, 3> FightingStyleValues;
// -1 while no war-mode request is outstanding, else the requested state.
extern int32_t PendingWarRequest;

// mode: 0 peace, 1 war, -1 the opposite of the current state. Sends 0x72 (and 0x2C 0 first
// when the player is dead).
void ToggleWarMode(int32_t mode);
// Applies the state the server confirmed.
void SetPlayerWarMode(int32_t state);

// 1 while the target cursor is up.
extern int32_t TargetingFlag;
void SetTargetCursor();
void ClearTargetCursor();

class WorldObject;
// What a target cursor chose: a location, or a mobile with its serial; the picked world object
// itself when the picker has one (a server's target request answers with its kind and graphic).
struct CommandTarget {
    uint32_t serial = 0;
    int32_t x = 0, y = 0, z = 0;
    bool isMobile = false;
    WorldObject* object = nullptr;
};
using TargetCallback = void (*)(const CommandTarget* target);
// The callback that receives the chosen object (shared with the server's target requests).
extern TargetCallback CurrentTargetCallback;

// What the macros replay: the last skill used and spell cast (-1 none), the last object used
// (serial, 0 none), the last target and the mobile the "TargetNext" macro chose last (0 none).
extern int32_t LastSkill;
extern int32_t LastSpell;
extern uint32_t LastObjectUsed;
struct LastTargetRecord {
    int32_t kind = 0; // 1 an object with a serial, 2 the ground, 3 a static with its graphic
    uint32_t serial = 0xFFFFFFFF;
    int32_t x = 0, y = 0, z = 0;
    int32_t graphic = 0;
};
extern LastTargetRecord LastTarget;
extern uint32_t NextTargetSerial;

// Packet 0x12 with the type and the text.
void SendTextCommand(uint8_t type, const std::string& text);
// kind 0: send at once; 1: ask for a location; 2: ask for a mobile. Other kinds only store.
void BeginCommandTarget(const std::string& name, int32_t kind, int32_t value);
void CommandTargetDone(const CommandTarget* target);

// The figurine art graphic of a body id (1-808), or 0.
int32_t GumpArtForId(int32_t bodyId);
