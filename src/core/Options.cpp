#include "core/Options.h"

#include "core/CharacterData.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "graphics/TransparencyCircle.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "services/Help.h"
#include "world/Multis.h"
#include "world/Terrain.h"
#include "core/OptionTables.h"
#include "core/Random.h"
#include "core/Report.h"

#include <array>
#include <cstdio>
#include <strings.h>

namespace {

// The table order decides which row a prefix finds first, so it must not be sorted.
BoolOption g_boolOptions[] = {
    {"Sound", 1, 1}, {"Music", 1, 1}, {"Footsteps", 1, 1}, {"AllowPathfind", 1, 1},
    {"HoldTabForCombat", 1, 1}, {"OffsetGumps", 1, 1}, {"AutoArrangeMinimized", 1, 1},
    {"AssumePlayAsGhost", 0, 0}, {"UseCircleTrans", 0, 0}, {"ScaleBarkTimes", 1, 1},
    {"FrameSkipping", 0, 0}, {"NotorietyQuery", 1, 1}, {"ShowIntroAnim", 0, 0},
    {"OrderCacheOnStartup", 0, 0}, {"SaveJournal", 0, 0}, {"JournalSaveUnicode", 0, 0},
    {"RememberAcctPW", 0, 0}, {"GlobalQueue", 0, 0}, {"FilterPWOn", 0, 0},
    {"ObscenityFilter", 1, 1}, {"FullScreen", 0, 0}, {"UseToolTips", 1, 1},
    {"PopupHelpEnabled", 1, 1}, {"PopupHelpSticky", 0, 0}, {"PopupHelpPersistant", 1, 1},
    {"TranslationServer", 0, 0}, {"TranslationServerAutomatic", 1, 1},
    {"ColoredLighting", 1, 1}, {"ShadedFonts", 0, 0}, {"ShowIncomingNames", 1, 1},
    {"StatReport", 1, 1}, {"DarkNights", 0, 0}, {"AlwaysRun", 0, 0}, {"NewbieDesktop", 0, 0},
    {"TreeCanopies", 0, 0}, {"Desolation", 1, 1}, {"CombatMusic", 1, 1},
    {"ColorOutOfRange", 1, 1}, {"ShiftForContext", 0, 0}, {"DisableMenubar", 0, 0},
    {"ItemPropsIcon", 1, 1}, {"CollectMetrics", 1, 1}, {"ObjectHandles", 1, 1},
    {"IgnoreGuildChat", 0, 0}, {"IgnoreAllianceChat", 0, 0},
};

AdvancedBoolOption g_advancedOptions[] = {
    {"Sound8Bit", 0, 0, 0, 0},     {"ReverseSpeakers", 0, 0, 0, 0}, {"UnicodeSpeech", 0, 0, 0, 0},
    {"MouseThread", 1, 0, 0, 1},   {"PageFlip", 1, 0, 0, 1},        {"GDIFullScreen", 0, 0, 0, 0},
    {"Use565", 0, 0, 0, 0},        {"EnableMessenger", 1, 0, 0, 1}, {"QVMessengerPing", 1, 0, 0, 1},
};

ColorOption g_colorOptions[] = {
    {"ChatColorInput", 31710, 31710, false},
    {"ChatColorMenuOption", 32736, 32736, false},
    {"ChatColorName", 15840, 15840, false},
    {"ChatColorText", 32736, 32736, false},
    {"ChatColorMutedName", 15, 15, false},
    {"ChatColorMutedText", 31, 31, false},
    {"ChatColorOpsName", 15375, 15375, false},
    {"ChatColorOpsText", 31775, 31775, false},
    {"ChatColorSelfName", 15855, 15855, false},
    {"ChatColorSelfText", 32767, 32767, false},
    {"ChatColorSystemMessage", 992, 992, false},
    {"ChatColorTextBackground", 0, 0, false},
    {"ChatColorInputBackground", 0, 0, false},
    {"ChatColorUserListBackground", 0, 0, false},
    {"ChatColorConferenceMenuBackground", 3171, 3171, false},
    {"ChatColorCommandMenuBackground", 3171, 3171, false},
    {"ChatColorDialogBackground", 0, 0, false},
    {"ToolTipTextColor", 32767, 32767, false},
    {"HighlightColorInnocent", 89, 89, true},
    {"HighlightColorFriend", 63, 63, true},
    {"HighlightColorCanAttack", 946, 946, true},
    {"HighlightColorCriminal", 946, 946, true},
    {"HighlightColorEnemy", 144, 144, true},
    {"HighlightColorMurderer", 34, 34, true},
    {"PopupHelpTextColor", 32767, 32767, false},
    // Starts at 368 rather than its default, so a fresh "qv.cfg" carries the line.
    {"PartyMessageColor", 368, 144, true},
    {"GuildChatColor", 63, 63, true},
    {"AllianceChatColor", 89, 89, true},
};

IntOption g_intOptions[] = {
    {"SkillReportDiff", 10, 10},     {"SoundVol", 255, 255},          {"MusicVol", 255, 255},
    {"BarkTimeModifier", 100, 100},  {"CircleTransRadius", 64, 64},   {"ToolTipPreDelay", 1000, 1000},
    {"PopupHelpPreDelay", 1000, 1000}, {"QuestionFlags", 0, 0},       {"HouseCacheSize", 300, 300},
};

FontOption g_fontOptions[] = {
    {"ChatFontNumber", 2, 2}, {"BarkFontNumber", 0, 0}, {"PopupHelpTextFont", 1, 1}, {"ToolTipFont", 1, 1},
};

StringOption g_stringOptions[] = {
    {"FullScreenRes", "640x480", "640x480"},
    {"GamePlayWindowSize", "640x480", "640x480"},
    {"Language", "English", "English"},
    {"ItemPropsMode", "Follow Mouse", "Follow Mouse"},
};

bool g_advancedChanged = false;

bool IsPrefixOfAscii(std::u16string_view prefix, const char* text)
{
    for (size_t i = 0; i < prefix.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0 || byte >= 0x80 || prefix[i] != byte)
            return false;
    }
    return true;
}

template <typename Row, size_t N>
Row* FindRow(Row (&table)[N], std::u16string_view name)
{
    for (Row& row : table)
        if (IsPrefixOfAscii(name, row.name))
            return &row;
    return nullptr;
}

template <typename Row, size_t N>
Row& ExactRow(Row (&table)[N], std::string_view name)
{
    for (Row& row : table)
        if (name == row.name)
            return row;
    ReportBrokenAssumption();
}

bool EndsWithDollar(std::u16string_view name) { return !name.empty() && name.back() == u'$'; }

AdvancedBoolOption* FindAdvanced(std::u16string_view name)
{
    if (!EndsWithDollar(name))
        return nullptr;
    return FindRow(g_advancedOptions, name.substr(0, name.size() - 1));
}

std::string Narrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += static_cast<char>(c & 0xFF);
    return out;
}

std::u16string Widen(std::string_view text)
{
    std::u16string out;
    for (char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

bool Is(std::u16string_view name, std::u16string_view literal) { return name == literal; }

const std::array<std::u16string_view, 5> kHueNames = {u"%SpeechHue", u"%EmoteHue", u"%PartyMessageColor",
                                                      u"%GuildChatColor", u"%AllianceChatColor"};

} // namespace

std::span<BoolOption> BoolOptions() { return g_boolOptions; }
std::span<AdvancedBoolOption> AdvancedBoolOptions() { return g_advancedOptions; }
std::span<ColorOption> ColorOptions() { return g_colorOptions; }
std::span<IntOption> IntOptions() { return g_intOptions; }
std::span<FontOption> FontOptions() { return g_fontOptions; }
std::span<StringOption> StringOptions() { return g_stringOptions; }

BoolOption& BoolOptionRow(std::string_view name) { return ExactRow(g_boolOptions, name); }
AdvancedBoolOption& AdvancedBoolOptionRow(std::string_view name) { return ExactRow(g_advancedOptions, name); }
ColorOption& ColorOptionRow(std::string_view name) { return ExactRow(g_colorOptions, name); }
IntOption& IntOptionRow(std::string_view name) { return ExactRow(g_intOptions, name); }
FontOption& FontOptionRow(std::string_view name) { return ExactRow(g_fontOptions, name); }
StringOption& StringOptionRow(std::string_view name) { return ExactRow(g_stringOptions, name); }

bool IsOptionWord(std::string_view word)
{
    if (word.empty())
        return false;
    std::u16string name = Widen(word);
    if (FindRow(g_boolOptions, name) || FindRow(g_colorOptions, name) || FindRow(g_intOptions, name) ||
        FindRow(g_fontOptions, name) || FindRow(g_stringOptions, name))
        return true;
    return FindRow(g_advancedOptions, name) != nullptr;
}

bool IsBoolOption(std::u16string_view name)
{
    return FindRow(g_boolOptions, name) != nullptr || FindAdvanced(name) != nullptr;
}

bool GetBoolOption(std::u16string_view name)
{
    if (BoolOption* row = FindRow(g_boolOptions, name))
        return row->value != 0;
    if (AdvancedBoolOption* row = FindAdvanced(name))
        return row->Current() != 0;
    return false;
}

bool GetBoolOptionDefault(std::u16string_view name)
{
    if (BoolOption* row = FindRow(g_boolOptions, name))
        return row->defaultValue != 0;
    if (AdvancedBoolOption* row = FindAdvanced(name))
        return row->defaultValue != 0;
    return false;
}

void SetBoolOption(std::u16string_view name, bool value)
{
    if (Is(name, u"FullScreen"))
        SyncScreenMode(value);
    else if (Is(name, u"PopupHelpEnabled"))
        SetPopupHelpShown(false);
    else if (Is(name, u"PopupHelpSticky"))
        SetPopupHelpSticky(value);
    else if (Is(name, u"PopupHelpPersistant"))
        SetPopupHelpPersistent(value);
    else if (Is(name, u"Sound"))
        SetSoundEnabled(value);
    else if (Is(name, u"Music"))
        SetMusicEnabled(value);

    if (BoolOption* row = FindRow(g_boolOptions, name)) {
        row->value = value ? 1 : 0;
        return;
    }
    if (AdvancedBoolOption* row = FindAdvanced(name)) {
        uint8_t before = row->Current();
        row->overrideFlag = 1;
        row->overrideValue = value ? 1 : 0;
        if (row->overrideValue != before)
            g_advancedChanged = true;
    }
}

bool AdvancedOptionsChanged() { return g_advancedChanged; }
void ClearAdvancedOptionsChanged() { g_advancedChanged = false; }

bool IsColorOption(std::u16string_view name)
{
    for (std::u16string_view hue : kHueNames)
        if (name == hue)
            return true;
    return FindRow(g_colorOptions, name) != nullptr;
}

int32_t GetColorOption(std::u16string_view name)
{
    if (Is(name, u"%SpeechHue"))
        return GetSpeechStyle().currentSpeechHue;
    if (Is(name, u"%EmoteHue"))
        return GetSpeechStyle().currentEmoteHue;
    if (Is(name, u"%PartyMessageColor"))
        return ColorOptionRow("PartyMessageColor").value;
    if (Is(name, u"%GuildChatColor"))
        return ColorOptionRow("GuildChatColor").value;
    if (Is(name, u"%AllianceChatColor"))
        return ColorOptionRow("AllianceChatColor").value;
    if (ColorOption* row = FindRow(g_colorOptions, name))
        return row->value;
    return 0;
}

int32_t GetColorOptionDefault(std::u16string_view name)
{
    if (Is(name, u"%SpeechHue") || Is(name, u"%EmoteHue"))
        return RandomNext() % 1000 + 1;
    if (Is(name, u"%PartyMessageColor"))
        return ColorOptionRow("PartyMessageColor").defaultValue;
    if (Is(name, u"%GuildChatColor"))
        return ColorOptionRow("GuildChatColor").defaultValue;
    if (Is(name, u"%AllianceChatColor"))
        return ColorOptionRow("AllianceChatColor").defaultValue;
    if (ColorOption* row = FindRow(g_colorOptions, name))
        return row->defaultValue;
    return 0;
}

void SetColorOption(std::u16string_view name, int32_t value)
{
    if (Is(name, u"PopupHelpTextColor"))
        SetPopupHelpColor(value);
    if (Is(name, u"%PartyMessageColor")) {
        ColorOptionRow("PartyMessageColor").value = value;
        GetSpeechStyle().partySpeechHue = static_cast<uint16_t>(value);
        return;
    }
    if (ColorOption* row = FindRow(g_colorOptions, name)) {
        row->value = value;
        return;
    }
    SpeechStyle& style = GetSpeechStyle();
    size_t slot = CurrentCharacterSlot();
    if (Is(name, u"%SpeechHue")) {
        style.currentSpeechHue = static_cast<uint16_t>(value);
        style.speechHues[slot] = static_cast<uint16_t>(value);
    } else if (Is(name, u"%EmoteHue")) {
        style.currentEmoteHue = static_cast<uint16_t>(value);
        style.emoteHues[slot] = static_cast<uint16_t>(value);
    } else if (Is(name, u"%GuildChatColor")) {
        ColorOptionRow("GuildChatColor").value = value;
    } else if (Is(name, u"%AllianceChatColor")) {
        ColorOptionRow("AllianceChatColor").value = value;
    }
}

int32_t GetIntOption(std::u16string_view name)
{
    IntOption* row = FindRow(g_intOptions, name);
    return row ? row->value : 0;
}

int32_t GetIntOptionDefault(std::u16string_view name)
{
    IntOption* row = FindRow(g_intOptions, name);
    return row ? row->defaultValue : 0;
}

void SetIntOption(std::u16string_view name, int32_t value)
{
    if (Is(name, u"CircleTransRadius"))
        TransparencyCircle::SetRadius(value);
    else if (Is(name, u"PopupHelpPreDelay"))
        SetPopupHelpDelay(value);
    else if (Is(name, u"SoundVol"))
        SetSoundVolume(value);
    else if (Is(name, u"MusicVol"))
        SetMusicVolume(value);
    if (IntOption* row = FindRow(g_intOptions, name))
        row->value = value;
    if (Is(name, u"HouseCacheSize"))
        MultiCache::TrimToLimit();
}

int32_t GetFontOption(std::u16string_view name)
{
    FontOption* row = FindRow(g_fontOptions, name);
    return row ? row->value : 0;
}

int32_t GetFontOptionDefault(std::u16string_view name)
{
    FontOption* row = FindRow(g_fontOptions, name);
    return row ? row->defaultValue : 0;
}

void SetFontOption(std::u16string_view name, int32_t value)
{
    if (Is(name, u"PopupHelpTextFont"))
        SetPopupHelpFont(value);
    else if (Is(name, u"ToolTipFont"))
        SetToolTipFont(value);
    if (FontOption* row = FindRow(g_fontOptions, name))
        row->value = value;
}

std::string GetStringOption(std::u16string_view name)
{
    StringOption* row = FindRow(g_stringOptions, name);
    return row ? row->value : std::string();
}

std::string GetStringOptionDefault(std::u16string_view name)
{
    StringOption* row = FindRow(g_stringOptions, name);
    return row ? std::string(row->defaultValue) : std::string();
}

int32_t ItemPropsModeFromText(std::string_view text)
{
    static const struct {
        const char* text;
        int32_t mode;
    } kModes[] = {{"At Icon", 0}, {"Always Up", 1}, {"Follow Mouse", 2}, {"Single Click", 3}};
    for (const auto& entry : kModes) {
        size_t n = std::char_traits<char>::length(entry.text);
        if (text.size() >= n && strncasecmp(text.data(), entry.text, n) == 0)
            return entry.mode;
    }
    return -1;
}

void SetStringOption(std::u16string_view name, std::u16string_view value)
{
    std::string narrow = Narrow(value);
    bool resolutionChanged = false;
    if (Is(name, u"GamePlayWindowSize")) {
        int width = 0, height = 0;
        if (std::sscanf(narrow.c_str(), "%dx%d", &width, &height) == 2)
            SetGameAreaSize(width, height);
        RefreshGameAreaEdges();
        UpdatePlayerView();
    } else if (Is(name, u"FullScreenRes")) {
        resolutionChanged = strcasecmp(narrow.c_str(), StringOptionRow("FullScreenRes").value.c_str()) != 0;
    } else if (Is(name, u"ItemPropsMode")) {
        if (int32_t mode = ItemPropsModeFromText(narrow); mode >= 0)
            SetItemPropsMode(mode, 0);
    }
    if (StringOption* row = FindRow(g_stringOptions, name))
        row->value = narrow;
    if (resolutionChanged && IsDirectDrawActive()) {
        SyncScreenMode(false);
        SyncScreenMode(true);
    }
    // The full-screen resolution is never below the game window.
    if (strcasecmp(StringOptionRow("FullScreenRes").value.c_str(), "640x480") == 0 &&
        strcasecmp(StringOptionRow("GamePlayWindowSize").value.c_str(), "800x600") == 0)
        SetStringOption(u"FullScreenRes", u"800x600");
}

void ResetOptionDefaults()
{
    for (BoolOption& row : g_boolOptions)
        row.value = row.defaultValue;
    for (ColorOption& row : g_colorOptions)
        row.value = row.defaultValue;
    for (IntOption& row : g_intOptions)
        row.value = row.defaultValue;
    for (FontOption& row : g_fontOptions)
        row.value = row.defaultValue;
}

void ResetOptionTablesForTesting()
{
    ResetOptionDefaults();
    ColorOptionRow("PartyMessageColor").value = 368;
    for (AdvancedBoolOption& row : g_advancedOptions) {
        row.value = row.defaultValue;
        row.overrideFlag = 0;
        row.overrideValue = 0;
    }
    for (StringOption& row : g_stringOptions)
        row.value = row.defaultValue;
    g_advancedChanged = false;
}

void SanitizeFileName(std::string& name)
{
    auto isSeparator = [](char c) {
        return c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
               c == '>' || c == '|' || c == '.';
    };
    bool any = false;
    for (char c : name)
        any = any || isSeparator(c);
    if (any) {
        std::string rebuilt;
        size_t pos = 0;
        while (pos < name.size()) {
            size_t start = pos;
            while (pos < name.size() && !isSeparator(name[pos]))
                ++pos;
            if (pos > start) {
                rebuilt.append(name, start, pos - start);
                rebuilt += '_';
            }
            while (pos < name.size() && isSeparator(name[pos]))
                ++pos;
        }
        name = std::move(rebuilt);
    }
    if (!name.empty() && name.back() == ' ')
        name.back() = '_';
}
