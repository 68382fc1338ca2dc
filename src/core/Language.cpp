/*
 * Chooses the language of the client and loads its texts, with all state in one object behind
 * State(). InitLanguage first puts the built-in English record in the list, then the file's
 * records in front of it, then picks a code from the system and lets a configured one replace it.
 * The tables come last because they are loaded by the chosen code. The default and current
 * languages are pointers into the list, so they live only until ShutdownLanguage clears it.
 */
#include "core/Language.h"
#include "core/TranslationServer.h"

#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/DataFiles.h"
#include "core/Iff.h"
#include "core/LocalizedText.h"
#include "core/StringTable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr uint32_t kData = IffTag("DATA"), kLang = IffTag("LANG"), kWin3 = IffTag("WIN3"),
                   kCode = IffTag("CODE");
constexpr int32_t kMaxCodeChunk = 1024;
constexpr uint8_t kDefaultMark = 101;
constexpr const char* kDefaultCode = "enu";

constexpr const char* kStartupTables[] = {"intro",   "gt_0000", "gt_1010", "gt_2000", "gt_2310",
                                          "gt_2400", "gt_5000", "gt_5400", "chat",    "optnqvxj"};

struct LocaleCode {
    const char* locale; // language, or language_TERRITORY
    const char* code;
};

// Windows' abbreviations for the locales a player is likely to run under.
constexpr LocaleCode kLocaleCodes[] = {
    {"en_US", "enu"}, {"en_GB", "eng"}, {"en_AU", "ena"}, {"en_CA", "enc"}, {"en_NZ", "enz"},
    {"en_IE", "eni"}, {"en_ZA", "ens"}, {"en", "enu"},    {"de_AT", "dea"}, {"de_CH", "des"},
    {"de_LU", "del"}, {"de", "deu"},    {"fr_BE", "frb"}, {"fr_CA", "frc"}, {"fr_CH", "frs"},
    {"fr_LU", "frl"}, {"fr", "fra"},    {"es_MX", "esm"}, {"es", "esp"},    {"it_CH", "its"},
    {"it", "ita"},    {"ja", "jpn"},    {"ko", "kor"},    {"zh_TW", "cht"}, {"zh_HK", "zhh"},
    {"zh_SG", "zhi"}, {"zh", "chs"},    {"pt_BR", "ptb"}, {"pt", "ptg"},    {"nl_BE", "nlb"},
    {"nl", "nld"},    {"sv", "sve"},    {"da", "dan"},    {"nb", "nor"},    {"no", "nor"},
    {"nn", "non"},    {"fi", "fin"},    {"pl", "plk"},    {"cs", "csy"},    {"hu", "hun"},
    {"tr", "trk"},    {"ru", "rus"},    {"el", "ell"},    {"is", "isl"},    {"sk", "sky"},
    {"sl", "slv"},    {"uk", "ukr"},    {"he", "heb"},    {"ar", "ara"},    {"th", "tha"}};

struct LanguageState {
    bool initialized = false;
    // A std::list, because the two pointers below must stay valid while more records are pushed to
    // the front.
    std::list<LanguageRecord> list;
    const LanguageRecord* defaultLanguage = nullptr;
    const LanguageRecord* current = nullptr;
    char code[4] = {};
    // Takes the place of the configuration value; ShutdownLanguage leaves it set, so it also holds
    // for the next InitLanguage.
    std::string userCode;
};

LanguageState& State()
{
    static LanguageState state;
    return state;
}

void SetCode(char (&code)[4], std::string_view text)
{
    // Clearing all 4 bytes and writing at most 3 keeps the code terminated; "DEUX" becomes "deu".
    std::memset(code, 0, sizeof code);
    for (size_t i = 0; i < 3 && i < text.size() && text[i] != 0; ++i)
        code[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
}

// Adds a record for each CODE chunk inside the nested forms DATA, LANG and WIN3. Without the file,
// or with other nesting, the list keeps only what it already holds.
void LoadLanguageList()
{
    static const std::string kNames[] = {"language\\langcode.iff", "langcode.iff"};
    size_t which = 0;
    auto bytes = ReadFirstDataFile(kNames, which);
    if (!bytes)
        return;
    IffReader reader(bytes->data(), bytes->size());
    reader.SetName("langcode.iff");
    if (!reader.EnterForm(kData) || !reader.EnterForm(kLang) || !reader.EnterForm(kWin3))
        return;
    // Each pass either moves on by at least the 8 header bytes of a block or leaves the loop, so a
    // damaged file cannot hold it here.
    while (reader.GetBytesLeft() > 0) {
        uint32_t tag = reader.PeekTag();
        if (tag == 0)
            break;
        // Blocks other than CODE are stepped over; one that cannot be entered ends the loading,
        // and the records read so far stay.
        if (!reader.IsChunk(kCode) || reader.IsForm(0) || !reader.EnterChunk(kCode)) {
            if (!reader.SkipBlock())
                break;
            continue;
        }
        // A longer chunk is left out whole, as ExitChunk below moves past it unread. The contents
        // are the code, a little-endian 32-bit mark, the name and the region, with each string
        // ended by a NUL.
        if (reader.GetLastChunkLength() <= kMaxCodeChunk) {
            char text[512];
            LanguageRecord record;
            reader.ReadString(text, sizeof text);
            SetCode(record.code, text);
            int32_t mark = reader.ReadInt32(false);
            // Only the low byte is kept otherwise, so a stored 0x104 becomes 4.
            record.mark = mark == '?' ? 0 : static_cast<uint8_t>(mark);
            reader.ReadString(text, sizeof text);
            record.name = text;
            reader.ReadString(text, sizeof text);
            record.region = text;
            // Pushed to the front, so FindLanguage meets the file's later records first and the
            // built-in English last.
            State().list.push_front(std::move(record));
        }
        reader.ExitChunk(kCode, false);
    }
}

const LanguageRecord* FindLanguage(const char* code)
{
    for (const LanguageRecord& record : State().list)
        if (strcasecmp(record.code, code) == 0)
            return &record;
    return nullptr;
}

void ChooseRecord()
{
    LanguageState& state = State();
    state.current = FindLanguage(state.code);
    if (state.current == nullptr) {
        // The unknown code itself is overwritten, so GetLanguageCode and the table names follow
        // the fallback too. The lookup then succeeds because InitLanguage adds English before any
        // choice is made.
        SetCode(state.code, kDefaultCode);
        state.current = FindLanguage(kDefaultCode);
    }
}

void SelectLanguage()
{
    LanguageState& state = State();
    if (state.code[0] == 0) {
        std::string system = GetSystemLanguageCode();
        SetCode(state.code, system.empty() ? kDefaultCode : system);
    }
    ChooseRecord();
}

void LoadLocalizedTables()
{
    MegaCliloc& table = GetMegaCliloc();
    table.Clear();
    // English goes in first and the chosen language over it, number by number, so a message
    // missing from the translation, or a translation that cannot be opened, still shows the
    // English text.
    table.Load("cliloc.enu");
    if (std::strcmp(State().code, kDefaultCode) != 0)
        table.Load(std::string("cliloc.") + State().code);
    for (const char* name : kStartupTables)
        GetStringTable(name, State().code, name, false, false, false);
}

} // namespace

void InitLanguage()
{
    LanguageState& state = State();
    if (state.initialized)
        return;
    LanguageRecord english;
    SetCode(english.code, kDefaultCode);
    english.mark = kDefaultMark;
    english.name = "English";
    english.region = "United States";
    state.list.push_front(std::move(english));
    // Taken before the file is read, so the default stays this record even when the file brings
    // its own "enu".
    state.defaultLanguage = &state.list.front();
    LoadLanguageList();
    SelectLanguage();
    std::string configured = state.userCode;
    if (configured.empty())
        // Without a configured code the language chosen above stands.
        (void)ReadConfigValue(ConfigKey::UserLanguageCodeString, configured);
    if (!configured.empty()) {
        // Replaces the system's choice for good: with a German system and an unknown configured
        // code the result is "enu", not "deu".
        SetCode(state.code, configured);
        ChooseRecord();
    }
    LoadLocalizedTables();
    // Set only after the tables are loaded; a call made during the loading would not return early.
    state.initialized = true;
}

void ShutdownLanguage()
{
    LanguageState& state = State();
    if (!state.initialized)
        return;
    FreeStringTables();
    TranslationServer::Stop();
    state.list.clear();
    // Both pointers led into the list just cleared.
    state.defaultLanguage = nullptr;
    state.current = nullptr;
    std::memset(state.code, 0, sizeof state.code);
    state.initialized = false;
}

// Before InitLanguage and after ShutdownLanguage this is "enu". Otherwise it points at the state's
// own buffer, whose text changes when a language is chosen again.
const char* GetLanguageCode() { return State().code[0] != 0 ? State().code : kDefaultCode; }
const LanguageRecord* GetCurrentLanguage() { return State().current; }

// The text belongs to a list record and must not be kept past ShutdownLanguage.
const char* GetCurrentLanguageName()
{
    if (const LanguageRecord* record = FindLanguage(State().code))
        return record->name.c_str();
    return State().defaultLanguage ? State().defaultLanguage->name.c_str() : "English";
}

uint8_t GetLanguageMark(const char* code)
{
    LanguageState& state = State();
    if (code == nullptr)
        return state.current ? state.current->mark : 0;
    if (const LanguageRecord* record = FindLanguage(code))
        return record->mark;
    return state.defaultLanguage ? state.defaultLanguage->mark : kDefaultMark;
}

const char* GetDefaultLanguageCode() { return kDefaultCode; }
const std::list<LanguageRecord>& GetLanguageList() { return State().list; }

void SetUserLanguageCodeString(std::string_view code) { State().userCode = std::string(code.substr(0, 3)); }

std::string LanguageCodeFromLocale(std::string_view locale)
{
    // "ll_TT.charset@modifier": the language and territory are all that matter.
    size_t end = locale.find_first_of(".@");
    std::string_view base = locale.substr(0, end);
    if (base.empty() || base == "C" || base == "POSIX")
        return {};
    std::string_view language = base.substr(0, base.find('_'));
    // The whole name is tried before the language alone: "de_AT" gives "dea", while "de_DE" has no
    // entry and falls to "de", which gives "deu". The test for the closing NUL stops "en" from
    // matching "en_US"; the view itself need not be terminated.
    for (const LocaleCode& entry : kLocaleCodes)
        if (strncasecmp(entry.locale, base.data(), base.size()) == 0 && entry.locale[base.size()] == 0)
            return entry.code;
    for (const LocaleCode& entry : kLocaleCodes)
        if (strncasecmp(entry.locale, language.data(), language.size()) == 0 && entry.locale[language.size()] == 0)
            return entry.code;
    return {};
}

std::string GetSystemLanguageCode()
{
    // The POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is not empty decides, even when its locale is unknown: LC_ALL=C
        // gives an empty code without a look at LANG, and SelectLanguage then takes "enu".
        if (value != nullptr && value[0] != 0)
            return LanguageCodeFromLocale(value);
    }
    return {};
}
