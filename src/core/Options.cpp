/*
 * Holds the live option tables and answers reads and writes on them, by name or by enumerator. A
 * name is matched as a case-sensitive prefix against the rows in table order, while an enumerator
 * is simply the row's position. Named setters store the value first and then tell the
 * configuration observers, provided the whole name was given; enumerator setters pass through them
 * with the row's full name. Advanced options keep an override beside their value and raise a
 * shared change flag instead of notifying. A few colour names starting with "%" lead to the speech
 * hues as well as to table rows.
 */
#include "core/Options.h"

#include "core/CharacterData.h"
#include "core/ConfigObserver.h"
#include "core/Utf16.h"
#include "core/OptionTables.h"
#include "core/OptionNames.h"
#include "core/Random.h"
#include "core/Report.h"

#include <array>
#include <cstdio>
#include <optional>
#include <strings.h>
#include <utility>

namespace {

// The table order decides which row a prefix finds first, so it must not be sorted.
BoolOption g_boolOptions[] = {
#define X(name, value, defaultValue) {#name, value, defaultValue},
    VELMORA_BOOL_OPTIONS(X)
#undef X
};

// The initialisers follow the member order of AdvancedBoolOption, so the list's columns and the
// struct must change together.
AdvancedBoolOption g_advancedOptions[] = {
#define X(name, value, overrideFlag, overrideValue, defaultValue) {#name, value, overrideFlag, overrideValue, defaultValue},
    VELMORA_ADVANCED_OPTIONS(X)
#undef X
};

// The last column decides whether FormatColor writes the value as a decimal number or as
// "#rrggbb".
ColorOption g_colorOptions[] = {
#define X(name, value, defaultValue, decimal) {#name, value, defaultValue, decimal},
    VELMORA_COLOR_OPTIONS(X)
#undef X
};

IntOption g_intOptions[] = {
#define X(name, value, defaultValue) {#name, value, defaultValue},
    VELMORA_INT_OPTIONS(X)
#undef X
};

// FontOption is an alias of IntOption, so the compiler will not notice if this table and the
// integer one are swapped in a call to FindRow.
FontOption g_fontOptions[] = {
#define X(name, value, defaultValue) {#name, value, defaultValue},
    VELMORA_FONT_OPTIONS(X)
#undef X
};

// The value is a string of its own that setters replace, while the default stays a pointer to the
// literal.
StringOption g_stringOptions[] = {
#define X(name, value, defaultValue) {#name, value, defaultValue},
    VELMORA_STRING_OPTIONS(X)
#undef X
};

// Raised by SetBoolOption when an advanced option's effective value changes, and lowered only by
// ClearAdvancedOptionsChanged and the test reset.
bool g_advancedChanged = false;

// An empty prefix matches every text, so callers that may hold an empty name have to test for it
// first.
bool IsPrefixOfAscii(std::u16string_view prefix, const char* text)
{
    for (size_t i = 0; i < prefix.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The zero test stops at the end of a row name shorter than the prefix, before the next
        // index would read past it.
        if (byte == 0 || byte >= 0x80 || prefix[i] != byte)
            return false;
    }
    return true;
}

// Returns the first match, not the best one: "ChatColorM" gives ChatColorMenuOption although
// ChatColorMutedName fits too. Null means that no row begins with the name.
template <typename Row, size_t N>
Row* FindRow(Row (&table)[N], std::u16string_view name)
{
    for (Row& row : table)
        if (IsPrefixOfAscii(name, row.name))
            return &row;
    return nullptr;
}

// Compares whole names, for callers that need one definite row and must not land on a neighbour
// through a prefix.
template <typename Row, size_t N>
Row& ExactRow(Row (&table)[N], std::string_view name)
{
    for (Row& row : table)
        if (name == row.name)
            return row;
    // There is no row to refer to here, so an unknown name is treated as a programming error and
    // not as bad input.
    ReportBrokenAssumption();
}

bool EndsWithDollar(std::u16string_view name) { return !name.empty() && name.back() == u'$'; }

AdvancedBoolOption* FindAdvanced(std::u16string_view name)
{
    if (!EndsWithDollar(name))
        return nullptr;
    // The "$" is cut off before the search, so "MouseThread$" and "Mouse$" both reach MouseThread.
    return FindRow(g_advancedOptions, name.substr(0, name.size() - 1));
}

bool Is(std::u16string_view name, std::u16string_view literal) { return name == literal; }

// The enumerator of a row the setter reached by the row's whole name, for the observers; a name
// that only begins a row tells nobody.
template <typename Enum, typename Row, size_t N>
std::optional<Enum> ExactOption(Row (&table)[N], const Row* row, std::u16string_view name)
{
    // A prefix as long as the row name is the whole name, so the length test and the prefix test
    // together make an exact match.
    if (row == nullptr || name.size() != std::char_traits<char>::length(row->name) || !IsPrefixOfAscii(name, row->name))
        return std::nullopt;
    // The distance from the table start is the enumerator's value: Footsteps, the third on/off
    // row, gives 2. The row must therefore point into this same table.
    return static_cast<Enum>(row - table);
}

// Only IsColorOption reads this list. The colour getters and the setter compare the names
// themselves, so a new "%" name has to be added there as well.
const std::array<std::u16string_view, 5> kHueNames = {u"%SpeechHue", u"%EmoteHue", u"%PartyMessageColor",
                                                      u"%GuildChatColor", u"%AllianceChatColor"};

} // namespace

// These spans give write access to the live rows. A value written through them reaches no observer
// and does not raise the advanced change flag.
std::span<BoolOption> BoolOptions() { return g_boolOptions; }
std::span<AdvancedBoolOption> AdvancedBoolOptions() { return g_advancedOptions; }
std::span<ColorOption> ColorOptions() { return g_colorOptions; }
std::span<IntOption> IntOptions() { return g_intOptions; }
std::span<FontOption> FontOptions() { return g_fontOptions; }
std::span<StringOption> StringOptions() { return g_stringOptions; }

// Like the spans, these references bypass the setters and their notices.
AdvancedBoolOption& AdvancedBoolOptionRow(std::string_view name) { return ExactRow(g_advancedOptions, name); }
ColorOption& ColorOptionRow(std::string_view name) { return ExactRow(g_colorOptions, name); }
IntOption& IntOptionRow(std::string_view name) { return ExactRow(g_intOptions, name); }
FontOption& FontOptionRow(std::string_view name) { return ExactRow(g_fontOptions, name); }
StringOption& StringOptionRow(std::string_view name) { return ExactRow(g_stringOptions, name); }

bool IsOptionWord(std::string_view word)
{
    // A blank configuration line yields an empty word, which would match the first row and make
    // the writers drop the line.
    if (word.empty())
        return false;
    std::u16string name = WidenBytes(word);
    if (FindRow(g_boolOptions, name) || FindRow(g_colorOptions, name) || FindRow(g_intOptions, name) ||
        FindRow(g_fontOptions, name) || FindRow(g_stringOptions, name))
        return true;
    // Advanced options are written to the file under their bare names, so the table is searched
    // directly and not through FindAdvanced, which insists on the "$".
    return FindRow(g_advancedOptions, name) != nullptr;
}

bool IsBoolOption(std::u16string_view name)
{
    // The two searches cannot both succeed, because no row name contains a "$".
    return FindRow(g_boolOptions, name) != nullptr || FindAdvanced(name) != nullptr;
}

// An unknown name reads as false, just like an option that is off; IsBoolOption tells the two
// apart.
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
    // The default column is read directly, so an override has no influence on it.
    if (AdvancedBoolOption* row = FindAdvanced(name))
        return row->defaultValue != 0;
    return false;
}

void SetBoolOption(std::u16string_view name, bool value)
{
    if (BoolOption* row = FindRow(g_boolOptions, name)) {
        row->value = value ? 1 : 0;
        // The row already holds the new value when observers are called, so one that reads the
        // option back sees what it was told.
        if (std::optional<BoolOpt> option = ExactOption<BoolOpt>(g_boolOptions, row, name))
            NotifyConfigObservers([&](ConfigObserver& observer) { observer.OnBoolOptionSet(*option, value); });
        return;
    }
    if (AdvancedBoolOption* row = FindAdvanced(name)) {
        // The effective value has to be taken before the override is stored, as it is what the
        // change is measured against.
        uint8_t before = row->Current();
        row->overrideFlag = 1;
        row->overrideValue = value ? 1 : 0;
        // MouseThread starts as 1 without an override: setting it to true stores an override but
        // leaves the flag alone, while setting it to false raises the flag. Switching back later
        // does not lower it.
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
    // No table name starts with "%", so those names have to be recognised before this search.
    return FindRow(g_colorOptions, name) != nullptr;
}

int32_t GetColorOption(std::u16string_view name)
{
    if (Is(name, u"%SpeechHue"))
        return GetSpeechStyle().currentSpeechHue;
    if (Is(name, u"%EmoteHue"))
        return GetSpeechStyle().currentEmoteHue;
    // The three chat colours have no separate store: the "%" name and the plain name read the same
    // row.
    if (Is(name, u"%PartyMessageColor"))
        return OptionRow(ColorOpt::PartyMessageColor).value;
    if (Is(name, u"%GuildChatColor"))
        return OptionRow(ColorOpt::GuildChatColor).value;
    if (Is(name, u"%AllianceChatColor"))
        return OptionRow(ColorOpt::AllianceChatColor).value;
    if (ColorOption* row = FindRow(g_colorOptions, name))
        return row->value;
    return 0;
}

int32_t GetColorOptionDefault(std::u16string_view name)
{
    // Speech and emote hues have no fixed default. Each call draws a new one and advances the
    // random sequence, so a caller that needs the same hue twice must keep it; a draw of 2345
    // gives 346.
    if (Is(name, u"%SpeechHue") || Is(name, u"%EmoteHue"))
        return RandomNext() % 1000 + 1;
    if (Is(name, u"%PartyMessageColor"))
        return OptionRow(ColorOpt::PartyMessageColor).defaultValue;
    if (Is(name, u"%GuildChatColor"))
        return OptionRow(ColorOpt::GuildChatColor).defaultValue;
    if (Is(name, u"%AllianceChatColor"))
        return OptionRow(ColorOpt::AllianceChatColor).defaultValue;
    if (ColorOption* row = FindRow(g_colorOptions, name))
        return row->defaultValue;
    return 0;
}

void SetColorOption(std::u16string_view name, int32_t value)
{
    // Writes the table row and the party speech hue together so that they agree, and returns
    // before any observer is told.
    if (Is(name, u"%PartyMessageColor")) {
        OptionRow(ColorOpt::PartyMessageColor).value = value;
        // The hue is stored in 16 bits while the row keeps the full number.
        GetSpeechStyle().partySpeechHue = static_cast<uint16_t>(value);
        return;
    }
    if (ColorOption* row = FindRow(g_colorOptions, name)) {
        row->value = value;
        if (std::optional<ColorOpt> option = ExactOption<ColorOpt>(g_colorOptions, row, name))
            NotifyConfigObservers([&](ConfigObserver& observer) { observer.OnColorOptionSet(*option, value); });
        return;
    }
    // Reached only by names that match no table row, which here means the remaining "%" names and
    // unknown ones; the latter change nothing.
    SpeechStyle& style = GetSpeechStyle();
    size_t slot = CurrentCharacterSlot();
    if (Is(name, u"%SpeechHue")) {
        style.currentSpeechHue = static_cast<uint16_t>(value);
        // The hue is kept twice, as the one in use and as the one belonging to the current
        // character slot. Both have to be written, or they would disagree.
        style.speechHues[slot] = static_cast<uint16_t>(value);
    } else if (Is(name, u"%EmoteHue")) {
        style.currentEmoteHue = static_cast<uint16_t>(value);
        style.emoteHues[slot] = static_cast<uint16_t>(value);
    } else if (Is(name, u"%GuildChatColor")) {
        OptionRow(ColorOpt::GuildChatColor).value = value;
    } else if (Is(name, u"%AllianceChatColor")) {
        OptionRow(ColorOpt::AllianceChatColor).value = value;
    }
}

// An unknown name gives 0, which is also a regular value of some rows, such as QuestionFlags.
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
    IntOption* row = FindRow(g_intOptions, name);
    if (row == nullptr)
        return;
    // The number is stored as given, without a range check, and before the observers hear of it.
    row->value = value;
    if (std::optional<IntOpt> option = ExactOption<IntOpt>(g_intOptions, row, name))
        NotifyConfigObservers([&](ConfigObserver& observer) { observer.OnIntOptionSet(*option, value); });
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

// An unknown name is ignored without a report, as in SetIntOption.
void SetFontOption(std::u16string_view name, int32_t value)
{
    FontOption* row = FindRow(g_fontOptions, name);
    if (row == nullptr)
        return;
    row->value = value;
    if (std::optional<FontOpt> option = ExactOption<FontOpt>(g_fontOptions, row, name))
        NotifyConfigObservers([&](ConfigObserver& observer) { observer.OnFontOptionSet(*option, value); });
}

// Returns a copy, so the result stays valid when the option is set again; an unknown name gives an
// empty string.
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
    // The text has to begin with one of the names, in either case, and may go on after it: "always
    // up now" gives 1. The length test comes first because a string view need not end in a zero
    // that would stop the comparison.
    for (const auto& entry : kModes) {
        size_t n = std::char_traits<char>::length(entry.text);
        if (text.size() >= n && strncasecmp(text.data(), entry.text, n) == 0)
            return entry.mode;
    }
    // No mode is negative, so -1 marks a text that names none of them.
    return -1;
}

bool ParseWindowSize(std::string_view text, int32_t& width, int32_t& height)
{
    int w = 0, h = 0;
    // The view is copied because sscanf needs a terminated string. Both numbers and the small "x"
    // are required: "800x600" gives 800 and 600, while "800" fails.
    if (std::sscanf(std::string(text).c_str(), "%dx%d", &w, &h) != 2)
        return false;
    // The outputs are written only after both numbers were read, so a caller's defaults survive a
    // failed parse.
    width = w;
    height = h;
    return true;
}

// The resolution check at the end runs after every call, even when the name found no row. With
// "640x480" for the screen and "800x600" for the window it sets the screen to "800x600" through a
// nested call, which then finds nothing more to raise and ends.
void SetStringOption(std::u16string_view name, std::u16string_view value)
{
    std::string narrow = NarrowToBytes(value);
    if (StringOption* row = FindRow(g_stringOptions, name)) {
        // The old text is saved for the observers. They receive these local strings and not the
        // row's own, so the texts they were given hold even if one of them sets the option again.
        std::string previous = std::exchange(row->value, narrow);
        if (std::optional<StringOpt> option = ExactOption<StringOpt>(g_stringOptions, row, name))
            NotifyConfigObservers(
                [&](ConfigObserver& observer) { observer.OnStringOptionSet(*option, narrow, previous); });
    }
    // The full-screen resolution is never below the game window.
    if (strcasecmp(OptionRow(StringOpt::FullScreenRes).value.c_str(), "640x480") == 0 &&
        strcasecmp(OptionRow(StringOpt::GamePlayWindowSize).value.c_str(), "800x600") == 0)
        SetOption(StringOpt::FullScreenRes, u"800x600");
}

// Writes the rows directly, without notices. Advanced and text options keep their values, and
// PartyMessageColor becomes 144, its default, not the 368 it starts with.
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
    // Must follow the reset above, which has just stored 144; this brings back the starting value.
    OptionRow(ColorOpt::PartyMessageColor).value = 368;
    for (AdvancedBoolOption& row : g_advancedOptions) {
        row.value = row.defaultValue;
        // The override has to be cleared as well, since it would otherwise hide the restored
        // value.
        row.overrideFlag = 0;
        row.overrideValue = 0;
    }
    for (StringOption& row : g_stringOptions)
        row.value = row.defaultValue;
    g_advancedChanged = false;
}

// Example: "a::b" becomes "a_b_", as each part between separators is followed by one underscore. A
// name made only of separators becomes empty, so the caller must be ready for that.
void SanitizeFileName(std::string& name)
{
    auto isSeparator = [](char c) {
        return c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
               c == '>' || c == '|' || c == '.';
    };
    bool any = false;
    for (char c : name)
        any = any || isSeparator(c);
    // Names without a separator skip the rebuilding, which would otherwise add an underscore to
    // the end of every name.
    if (any) {
        std::string rebuilt;
        size_t pos = 0;
        while (pos < name.size()) {
            size_t start = pos;
            while (pos < name.size() && !isSeparator(name[pos]))
                ++pos;
            // Separators at the very start leave an empty part, which adds nothing: ".x" becomes
            // "x_".
            if (pos > start) {
                rebuilt.append(name, start, pos - start);
                rebuilt += '_';
            }
            // Skips the whole run, so several separators in a row count as one.
            while (pos < name.size() && isSeparator(name[pos]))
                ++pos;
        }
        name = std::move(rebuilt);
    }
    // Only the last character is looked at: "Tom " becomes "Tom_". A rebuilt name already ends in
    // an underscore unless it is empty.
    if (!name.empty() && name.back() == ' ')
        name.back() = '_';
}

// --- Lookups by enumerator: the row is the enumerator's position in its table.
static_assert(std::size(g_boolOptions) == static_cast<size_t>(BoolOpt::Count));
// The lookups below index without a range check, so a table and an enumeration of different length
// must stop the build.
static_assert(std::size(g_advancedOptions) == static_cast<size_t>(AdvancedOpt::Count));
static_assert(std::size(g_colorOptions) == static_cast<size_t>(ColorOpt::Count));
static_assert(std::size(g_intOptions) == static_cast<size_t>(IntOpt::Count));
static_assert(std::size(g_fontOptions) == static_cast<size_t>(FontOpt::Count));
static_assert(std::size(g_stringOptions) == static_cast<size_t>(StringOpt::Count));

// Count is the table's length and not a row; passing it would reach past the end.
BoolOption& OptionRow(BoolOpt option) { return g_boolOptions[static_cast<size_t>(option)]; }
AdvancedBoolOption& OptionRow(AdvancedOpt option) { return g_advancedOptions[static_cast<size_t>(option)]; }
ColorOption& OptionRow(ColorOpt option) { return g_colorOptions[static_cast<size_t>(option)]; }
IntOption& OptionRow(IntOpt option) { return g_intOptions[static_cast<size_t>(option)]; }
FontOption& OptionRow(FontOpt option) { return g_fontOptions[static_cast<size_t>(option)]; }
StringOption& OptionRow(StringOpt option) { return g_stringOptions[static_cast<size_t>(option)]; }

bool GetOption(BoolOpt option) { return OptionRow(option).value != 0; }
// Goes through Current, so an override wins over the stored value, as it does in the lookup by
// name.
bool GetOption(AdvancedOpt option) { return OptionRow(option).Current() != 0; }
int32_t GetOption(ColorOpt option) { return OptionRow(option).value; }
int32_t GetOption(IntOpt option) { return OptionRow(option).value; }
int32_t GetOption(FontOpt option) { return OptionRow(option).value; }
std::string GetOption(StringOpt option) { return OptionRow(option).value; }

// The setters go through the named ones, which carry the options' effects on other modules.
void SetOption(BoolOpt option, bool value) { SetBoolOption(WidenBytes(OptionRow(option).name), value); }
// The whole name reaches its own row only if no earlier row begins with it, which is why
// ChatColorText stands before ChatColorTextBackground. Being complete, the name also makes the
// setter notify the observers.
void SetOption(ColorOpt option, int32_t value) { SetColorOption(WidenBytes(OptionRow(option).name), value); }
void SetOption(IntOpt option, int32_t value) { SetIntOption(WidenBytes(OptionRow(option).name), value); }
void SetOption(FontOpt option, int32_t value) { SetFontOption(WidenBytes(OptionRow(option).name), value); }
void SetOption(StringOpt option, std::u16string_view value)
{
    SetStringOption(WidenBytes(OptionRow(option).name), value);
}
