// Reading and writing "keynames.txt" and "macros.txt", the action text forms and the skill names.
#include "ui/Macros.h"

#include "ui/Desktop.h"
#include "ui/WindowServices.h"

#include "core/CheckedMath.h"
#include "core/ConfigFiles.h"
#include "core/DataFiles.h"
#include "core/MulFiles.h"
#include "core/Report.h"
#include "core/Utf16.h"
#include "platform/KeyNames.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <strings.h>
#include <system_error>

// Turns the macro list into text and back, and fills the key and skill name tables that the text
// depends on. Loading resolves each key line to a scan code by name, then turns each action line
// into a type and an argument whose form KindOf decides. Saving uses the same tables in the other
// direction, so parser and formatter must change together. A name's position in its table is the
// number an action stores, so reordering entries changes what stored numbers mean. The macros
// themselves live in the list that MacroList returns.
const char* const MacroActionNames[kMacroActionTypes + 1] = {
    "NULL",           "Say",          "Emote",           "Whisper",         "Yell",
    "Walk",           "War/Peace",    "Paste",           "Open",            "Close",
    "Minimize",       "Maximize",     "OpenDoor",        "UseSkill",        "LastSkill",
    "CastSpell",      "LastSpell",    "LastObject",      "Bow",             "Salute",
    "QuitGame",       "AllNames",     "LastTarget",      "TargetSelf",      "Arm/Disarm",
    "WaitForTarg",    "TargetNext",   "AttackLast",      "Delay",           "CircleTrans",
    "Command",        "CloseGumps",   "AlwaysRun",       "SaveDesktop",     "KillGumpOpen",
    "PrimaryAbility", "SecondaryAbility", "EquipLastWeapon", "SetUpdateRange", "ModifyUpdateRange",
    "IncreaseUpdateRange", "DecreaseUpdateRange", "MaxUpdateRange", "MinUpdateRange", "DefaultUpdateRange",
    "UpdateRangeInfo", "EnableRangeColor", "DisableRangeColor", "ToggleRangeColor", "InvokeVirtue",
};
const char* const MacroDirectionNames[8] = {"NW", "N", "NE", "E", "SE", "S", "SW", "W"};
// The parser and the formatter both bound this table with a literal 18, so a new name needs those
// bounds raised too.
const char* const MacroGumpNames[18] = {
    "Configuration", "Paperdoll", "Status", "Journal", "Skills", "MageSpellbook", "Chat", "Backpack",
    "Overview", "Mail", "PartyManifest", "PartyChat", "NecroSpellbook", "PaladinSpellbook", "CombatBook",
    "BushidoSpellbook", "NinjitsuSpellbook", "Guild",
};
const char* const MacroVirtueNames[4] = {"", "Valor", "Mercy", "Wisdom"};

SkillNameTableRecord SkillNameTable;

namespace {

constexpr size_t kMaxMacroFileSize = 4 << 20;
constexpr std::string_view kSeparator = "########";

// Indexed by scan code, which is the line number in the key names text counted from 0. A key
// without an entry can't be matched.
std::array<std::optional<std::string>, platform::kKeyNameScanCodes> g_keyNames;

enum class ArgumentKind { None, Text, Direction, GumpKind, Skill, Spell, Hand, Virtue };

// Decides how the rest of an action line is both read and written. A new type with an argument
// needs its case here, or the argument is dropped in both directions.
ArgumentKind KindOf(int32_t type)
{
    switch (type) {
    case 1: case 2: case 3: case 4: case 28: case 38: case 39: return ArgumentKind::Text;
    case 5: return ArgumentKind::Direction;
    case 8: case 9: case 10: case 11: return ArgumentKind::GumpKind;
    case 13: return ArgumentKind::Skill;
    case 15: return ArgumentKind::Spell;
    case 24: return ArgumentKind::Hand;
    case 49: return ArgumentKind::Virtue;
    default: return ArgumentKind::None;
    }
}

std::vector<std::u16string> SplitTokens(std::u16string_view text)
{
    std::vector<std::u16string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == u' ')
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != u' ')
            ++i;
        if (i > start)
            tokens.emplace_back(text.substr(start, i - start));
    }
    return tokens;
}

// Puts one space between tokens, so inner runs of spaces in a text argument come back as one.
std::u16string JoinFrom(const std::vector<std::u16string>& tokens, size_t first)
{
    std::u16string out;
    for (size_t i = first; i < tokens.size(); ++i) {
        if (i > first)
            out += u' ';
        out += tokens[i];
    }
    return out;
}

bool StartsWithSeparator(std::string_view line) { return line.substr(0, kSeparator.size()) == kSeparator; }

// The position of the name among the key names, or -1.
int32_t FindKeyName(std::string_view name)
{
    for (int32_t s = 0; s < platform::kKeyNameScanCodes; ++s)
        if (g_keyNames[s] && *g_keyNames[s] == name)
            return s;
    return -1;
}

// A key line: the name, then three flags made of "0" and "1" that the scan from the end finds.
bool ParseKeyLine(const std::string& line, MacroRecord& out)
{
    int32_t seen = 0;
    int32_t third = -1;
    // Going from the end keeps digits in the key's name out of the flags. In "F1 1 0 0" the third
    // digit found is at index 3, so the name is "F1", the part before the space, and the flags are
    // ctrl 1, alt 0, shift 0.
    for (int32_t i = static_cast<int32_t>(line.size()) - 1; i >= 0; --i) {
        if (line[i] == '0' || line[i] == '1') {
            if (++seen == 3) {
                third = i;
                break;
            }
        }
    }
    // At index 0 there is no room for a name, and third - 1 would become a huge length.
    if (third <= 0)
        return false;
    std::string name = line.substr(0, static_cast<size_t>(third - 1));
    int32_t scan = FindKeyName(name);
    if (scan < 0)
        return false;
    int32_t flags[3] = {};
    std::string rest = line.substr(static_cast<size_t>(third));
    size_t at = 0;
    for (int32_t& flag : flags) {
        while (at < rest.size() && rest[at] == ' ')
            ++at;
        size_t start = at;
        while (at < rest.size() && rest[at] != ' ')
            ++at;
        flag = AtoiSaturating(rest.substr(start, at - start).c_str()) != 0 ? 1 : 0;
    }
    out = MacroRecord{};
    out.virtualKey = platform::MapScanCodeToVirtualKey(static_cast<uint32_t>(scan));
    out.keyData = static_cast<uint32_t>(scan) << 16;
    out.ctrl = flags[0];
    out.alt = flags[1];
    out.shift = flags[2];
    return true;
}

// The separator line itself is consumed, so the next read starts at the following macro; without
// one, reading runs to the end of the text.
void SkipToSeparator(std::string_view bytes, size_t& at)
{
    std::string line;
    while (ReadLine(bytes, at, line))
        if (StartsWithSeparator(line))
            return;
}

std::string MacroFilePath()
{
    if (HasCharacterFolder())
        return CharacterFilePath("macros.txt", true);
    return {};
}

} // namespace

// Moves at past one line and its break. CR LF or LF CR is one break, while two equal characters
// are two, so "\n\n" still yields an empty line. A last line without a break is returned as well;
// false comes only when nothing was left to read.
bool ReadLine(std::string_view bytes, size_t& at, std::string& line)
{
    line.clear();
    if (at >= bytes.size())
        return false;
    // The buffer keeps 254 bytes; its last two are always 0.
    constexpr size_t kKept = kMacroLineMax - 2;
    while (at < bytes.size()) {
        char c = bytes[at++];
        if (c == '\r' || c == '\n') {
            if (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n') && bytes[at] != c)
                ++at;
            return true;
        }
        // Bytes past the limit are consumed but dropped, so the tail of a long line isn't taken
        // for a new line.
        if (line.size() < kKept)
            line += c;
    }
    return true;
}

// Wipes the old names first, so a short text leaves the remaining codes unnamed. A blank line
// still uses up its scan code, which keeps later names in position.
void LoadKeyNamesFromText(std::string_view bytes)
{
    for (auto& name : g_keyNames)
        name.reset();
    size_t at = 0;
    std::string line;
    for (int32_t s = 0; s < platform::kKeyNameScanCodes && ReadLine(bytes, at, line); ++s) {
        // A C string ends at its first NUL.
        std::string name(line.c_str());
        if (!name.empty())
            g_keyNames[s] = name;
    }
}

// A leading '+' marks UTF-16 text, low byte first; anything else is read as one byte per
// character. The first token picks the type and the rest is the argument. False means a blank line
// or an unknown type name; an unknown argument is no failure and leaves a default value.
bool ParseMacroAction(std::string_view line, MacroAction& out)
{
    out = MacroAction{};
    std::u16string text;
    if (!line.empty() && line[0] == '+') {
        std::string bytes(line.substr(1));
        // An editor that turned the zero bytes of the text into spaces: the high bytes go back to 0.
        if (line.size() > 2 && line[2] == ' ')
            for (size_t i = 1; i < bytes.size() && i + 1 < kMacroLineMax; i += 2)
                bytes[i] = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                                  static_cast<uint8_t>(bytes[i + 1]) << 8);
            if (unit == 0)
                break;
            text += unit;
        }
    } else {
        text = WidenBytes(std::string_view(line).substr(0, std::strlen(std::string(line).c_str())));
    }
    std::vector<std::u16string> tokens = SplitTokens(text);
    if (tokens.empty())
        return false;
    std::string name = NarrowToBytes(tokens[0]);
    // Two names outside the table are accepted for types 35 and 36; they are saved again as
    // "PrimaryAbility" and "SecondaryAbility".
    if (name == "WresDisarm") {
        out.type = 35;
    } else if (name == "WresStun") {
        out.type = 36;
    } else {
        // Starts at 1 so that "NULL" is refused like an unknown name.
        for (int32_t t = 1; t <= kMacroActionTypes; ++t)
            if (name == MacroActionNames[t])
                out.type = t;
    }
    if (out.type == 0)
        return false;

    std::u16string next = tokens.size() > 1 ? tokens[1] : std::u16string();
    switch (KindOf(out.type)) {
    case ArgumentKind::Text:
        out.text = JoinFrom(tokens, 1);
        out.hasText = true;
        break;
    case ArgumentKind::Direction:
        for (int32_t d = 0; d < 8; ++d)
            if (NarrowToBytes(next) == MacroDirectionNames[d] && !next.empty())
                out.value = d;
        break;
    case ArgumentKind::GumpKind:
        if (NarrowToBytes(next) == "Spellbook") {
            out.value = 5;
        } else {
            for (int32_t g = 0; g < 18; ++g)
                if (!next.empty() && NarrowToBytes(next) == MacroGumpNames[g])
                    out.value = g;
        }
        break;
    case ArgumentKind::Skill: {
        // A skill name can have several words, so all tokens after the type are joined. The skill
        // table has to be filled by then: with a count of 0 nothing matches.
        std::string skill = NarrowToBytes(JoinFrom(tokens, 1));
        for (int32_t i = 0; i < SkillNameTable.count; ++i)
            if (skill == SkillNameTable.entries[i].name) {
                out.value = i;
                break;
            }
        break;
    }
    case ArgumentKind::Spell: {
        std::string spell = NarrowToBytes(JoinFrom(tokens, 1));
        // The spell list ends at the first negative id. The id is stored, not the position i,
        // because SpellName and CastSpell take ids.
        for (int32_t i = 0;; ++i) {
            int32_t id = GetCharacterActions().SpellIdAt(i);
            if (id < 0)
                break;
            const char* spellName = GetCharacterActions().SpellName(id);
            if (spellName != nullptr && spell == spellName) {
                out.value = id;
                break;
            }
        }
        break;
    }
    case ArgumentKind::Hand:
        // Only "LeftHand", in any letter case, gives 1; a missing or unknown word gives 2, the
        // right hand.
        out.value = strcasecmp(NarrowToBytes(next).c_str(), "LeftHand") == 0 && !next.empty() ? 1 : 2;
        break;
    case ArgumentKind::Virtue:
        out.value = 1;
        for (int32_t v = 1; v <= 3; ++v)
            if (!next.empty() && strcasecmp(NarrowToBytes(next).c_str(), MacroVirtueNames[v]) == 0)
                out.value = v;
        break;
    case ArgumentKind::None:
        break;
    }
    return true;
}

// Builds the text that ParseMacroAction reads back. The space after the name is written even
// without an argument, since the parser drops it. An unusable gump kind, skill or spell value
// leaves the argument empty; a direction wraps, so 9 becomes 1, "N".
std::u16string FormatMacroAction(const MacroAction& action)
{
    int32_t type = std::clamp(action.type, 0, kMacroActionTypes);
    std::u16string out = WidenBytes(MacroActionNames[type]);
    out += u' ';
    int32_t v = action.value;
    switch (KindOf(type)) {
    case ArgumentKind::Text:
        out += action.text;
        break;
    case ArgumentKind::Direction:
        out += WidenBytes(MacroDirectionNames[v & 7]);
        break;
    case ArgumentKind::GumpKind:
        if (v >= 0 && v < 18)
            out += WidenBytes(MacroGumpNames[v]);
        break;
    case ArgumentKind::Skill:
        if (v >= 0 && v < SkillNameTable.count)
            out += WidenBytes(SkillNameTable.entries[v].name);
        break;
    case ArgumentKind::Spell:
        if (const char* name = GetCharacterActions().SpellName(v))
            out += WidenBytes(name);
        break;
    case ArgumentKind::Hand:
        out += v == 1 ? u"LeftHand" : u"RightHand";
        break;
    case ArgumentKind::Virtue:
        out += WidenBytes(MacroVirtueNames[v >= 1 && v <= 3 ? v : 1]);
        break;
    case ArgumentKind::None:
        break;
    }
    return out;
}

// Replaces the whole list. A macro is a key line, its action lines and a separator, which the end
// of the text can stand in for. An unknown key drops the whole macro, while a bad or blank action
// line keeps the actions before it and drops the rest.
void LoadMacrosFromText(std::string_view bytes)
{
    std::vector<MacroRecord>& list = MacroList();
    list.clear();
    size_t at = 0;
    std::string line;
    while (ReadLine(bytes, at, line)) {
        if (line.empty() || line[0] == '\0')
            continue;
        MacroRecord macro;
        if (!ParseKeyLine(std::string(line.c_str()), macro)) {
            // A stray separator is already consumed; skipping on from it would throw away the
            // macro that follows.
            if (!StartsWithSeparator(line))
                SkipToSeparator(bytes, at);
            continue;
        }
        while (ReadLine(bytes, at, line)) {
            if (StartsWithSeparator(line))
                break;
            MacroAction action;
            if (!ParseMacroAction(line, action)) {
                SkipToSeparator(bytes, at);
                break;
            }
            if (macro.actionCount < kMaxMacroActions)
                macro.actions[macro.actionCount++] = std::move(action);
        }
        list.push_back(std::move(macro));
    }
}

std::string FormatMacrosText()
{
    std::string out;
    for (const MacroRecord& macro : MacroList()) {
        // Bit 30 of keystroke data tells whether the key was already down, not which key it is, so
        // it is cleared before the name is asked for.
        std::string name(platform::GetKeyNameText(macro.keyData & ~(1u << 30)).substr(0, 19));
        out += name + " " + std::to_string(macro.ctrl) + " " + std::to_string(macro.alt) + " " +
               std::to_string(macro.shift) + "\r\n";
        for (int32_t i = 0; i < std::min(macro.actionCount, kMaxMacroActions); ++i) {
            // The '+' tells the parser that two-byte units follow. 'S' goes out as 0x53 0x00.
            out += '+';
            for (char16_t unit : FormatMacroAction(macro.actions[i])) {
                out += static_cast<char>(unit & 0xFF);
                out += static_cast<char>(unit >> 8);
            }
            out += "\r\n";
        }
        out += "########\r\n";
    }
    return out;
}

namespace {
// Ties the macro file to the desktop's saving and loading. Results are dropped here, as SaveMacros
// reports its own failure.
class MacroDesktopFile final : public DesktopCompanionFile {
public:
    void Save() override { SaveMacros(); }
    void Load() override { LoadMacros(); }
};
} // namespace

void RegisterMacroFiles()
{
    static MacroDesktopFile file;
    AddDesktopCompanionFile(&file);
}

// Key names come first because ParseKeyLine resolves keys only through them; without
// "keynames.txt" no macro gets loaded. The character's file is preferred, and the shared
// "macros.txt" is read when that one can't be. Returns the number of macros.
int32_t LoadMacros()
{
    if (SkillNameTable.loaded)
        LoadSkillNames();
    std::optional<std::vector<uint8_t>> names = ReadDataFile("keynames.txt", kMaxMacroFileSize);
    LoadKeyNamesFromText(names ? std::string_view(reinterpret_cast<const char*>(names->data()), names->size())
                               : std::string_view());
    std::optional<std::vector<uint8_t>> file;
    std::string path = MacroFilePath();
    if (!path.empty())
        file = ReadWholeFile(path, kMaxMacroFileSize);
    if (!file)
        file = ReadDataFile("macros.txt", kMaxMacroFileSize);
    MacroList().clear();
    if (file)
        LoadMacrosFromText(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
    return static_cast<int32_t>(MacroList().size());
}

// Tries the character's file, then the plain "macros.txt", and returns true if either was written.
bool SaveMacros()
{
    std::string text = FormatMacrosText();
    std::string path = MacroFilePath();
    if (!path.empty()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        if (WriteFileAtomically(path, text))
            return true;
    }
    if (WriteFileAtomically("macros.txt", text))
        return true;
    ReportSaveFailure(path.empty() ? std::string("macros.txt") : path, errno);
    return false;
}

void FreeMacros() { MacroList().clear(); }

void LoadSkillNames()
{
    SkillNameTableRecord& t = SkillNameTable;
    t = SkillNameTableRecord{};
    for (int32_t n = 0; n < kMaxSkillNames; ++n) {
        int32_t length = 0, extra = 0;
        const uint8_t* entry = GetMulEntry(kMulSkillsIdx, kMulSkills, n, &length, &extra);
        // An entry holds its use flag, then the name.
        if (entry == nullptr || length < 1)
            continue;
        SkillNameEntry& e = t.entries[t.count];
        e.used = entry[0];
        // One byte of the entry is the flag and one byte of e.name is kept for the terminator, so
        // an entry of 8 bytes gives a name of at most 7.
        size_t nameLength = std::min<size_t>(static_cast<size_t>(length - 1), sizeof e.name - 1);
        std::memcpy(e.name, entry + 1, nameLength);
        e.name[nameLength] = '\0';
        ++t.count;
    }
    for (int32_t i = 0; i < t.count; ++i)
        t.sortIndex[i] = static_cast<uint8_t>(i);
    // Only the indexes are sorted. The entries stay in file order because a UseSkill action stores
    // a position among them.
    std::stable_sort(t.sortIndex, t.sortIndex + t.count,
                     [&](uint8_t a, uint8_t b) { return std::strcmp(t.entries[a].name, t.entries[b].name) < 0; });
    t.loaded = true;
}

void BuildMacroCommandTable() { LoadSkillNames(); }
