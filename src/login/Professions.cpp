/*
 * Turns the text of "prof.txt" into profession records and answers lookups on them by name and by
 * number. LoadProfessions hands the file's bytes to ParseProfessions, which cuts them into lines
 * and passes those between a Begin and an End line to ParseKeywordLine. The records land in one
 * shared list; LinkProfessionParents, which loading does not call, then sets their parent
 * pointers. Those pointers and the ones FindProfession returns point into that list, so they last
 * only until it is refilled or cleared.
 */
#include "login/Professions.h"

#include "core/CheckedMath.h"
#include "core/DataFiles.h"
#include "core/LocalizedText.h"
#include "core/Session.h"
#include "core/WString.h"
#include "net/Socket.h"
#include "ui/Macros.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace {

constexpr size_t kMaxNameLength = 127;
constexpr size_t kLinePiece = 254;

// A name's position is its skill index, so the order is fixed: Alchemy is 0, Magery 25, Ninjitsu
// 53. No name holds a space, because a Skill line is split at spaces before the lookup.
constexpr std::array<const char*, 54> kSkillNames = {
    "Alchemy",      "Anatomy",          "AnimalLore",  "ItemID",          "ArmsLore",     "Parrying",
    "Begging",      "Blacksmith",       "Bowcraft",    "Peacemaking",     "Camping",      "Carpentry",
    "Cartography",  "Cooking",          "DetectHidden", "Enticement",     "EvaluateIntelligence", "Healing",
    "Fishing",      "ForensicEvaluation", "Herding",   "Hiding",          "Provocation",  "Inscription",
    "Lockpicking",  "Magery",           "ResistingSpells", "Tactics",     "Snooping",     "Musicianship",
    "Poisoning",    "Archery",          "SpiritSpeak", "Stealing",        "Tailoring",    "AnimalTaming",
    "TasteIdentification", "Tinkering", "Tracking",    "Veterinary",      "Swordsmanship", "MaceFighting",
    "Fencing",      "Wrestling",        "Lumberjacking", "Mining",        "Meditation",   "Stealth",
    "Disarm",       "Necromancy",       "Focus",       "Chivalry",        "Bushido",      "Ninjitsu",
};

constexpr std::string_view kSetA = " \t\r\n\"";
constexpr std::string_view kSetB = " \t\r\n";
constexpr std::string_view kSetC = " ,.\t\r\n\"";

// The sizes are compared first, which keeps std::equal from reading past the end of b.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// strtok over one line: each call skips the delimiters, takes a word and steps past its end.
class Words {
public:
    explicit Words(std::string_view line) : m_rest(line) {}
    // An empty result means the line is used up. Just one delimiter after the word is dropped; the
    // next call skips the others. With kSetC, "Magery, 50" gives "Magery", leaves " 50" and then
    // gives "50".
    std::string_view Next(std::string_view delimiters)
    {
        size_t start = m_rest.find_first_not_of(delimiters);
        if (start == std::string_view::npos) {
            m_rest = {};
            return {};
        }
        size_t end = m_rest.find_first_of(delimiters, start);
        std::string_view word = m_rest.substr(start, end == std::string_view::npos ? m_rest.size() - start : end - start);
        m_rest = end == std::string_view::npos ? std::string_view{} : m_rest.substr(end + 1);
        return word;
    }

private:
    std::string_view m_rest;
};

int32_t Atoi(std::string_view word) { return AtoiSaturating(std::string(word).c_str()); }
// Record names and child names go through the same cut, so a name over 127 characters still
// matches its entry in a Children list.
std::string Cut(std::string_view text) { return std::string(text.substr(0, kMaxNameLength)); }

void ParseKeywordLine(std::string_view line, ProfessionEntry& record)
{
    Words words(line);
    const std::string_view keyword = words.Next(kSetB);
    if (keyword.empty())
        return;
    if (EqualNoCase(keyword, "Name")) {
        record.name = Cut(words.Next(kSetA));
    } else if (EqualNoCase(keyword, "TrueName")) {
        // Only the quote delimits here, so spaces inside the true name survive: TrueName "Master
        // Smith" gives Master Smith, where Name would keep just the first word.
        record.trueName = Cut(words.Next("\""));
    } else if (EqualNoCase(keyword, "Desc")) {
        record.profession = Atoi(words.Next(kSetA));
    } else if (EqualNoCase(keyword, "NameId")) {
        record.nameTextId = Atoi(words.Next(kSetA));
    } else if (EqualNoCase(keyword, "DescId")) {
        record.descriptionTextId = Atoi(words.Next(kSetA));
    } else if (EqualNoCase(keyword, "TopLevel")) {
        if (EqualNoCase(words.Next(kSetA), "true"))
            record.topLevel = 1;
    } else if (EqualNoCase(keyword, "Gump")) {
        record.buttonArt = Atoi(words.Next(kSetB));
    } else if (EqualNoCase(keyword, "Type")) {
        record.category = EqualNoCase(words.Next(kSetB), "Category") ? 1 : 0;
    } else if (EqualNoCase(keyword, "Children")) {
        for (std::string_view child = words.Next(kSetC); !child.empty(); child = words.Next(kSetC))
            record.children.push_back(Cut(child));
    } else if (EqualNoCase(keyword, "Skill")) {
        const int32_t skill = SkillIndexFromName(words.Next(kSetC));
        const int32_t value = Atoi(words.Next(kSetC));
        record.skills.push_back({static_cast<uint16_t>(skill), static_cast<uint16_t>(value)});
    } else if (EqualNoCase(keyword, "Stat")) {
        const std::string_view stat = words.Next(kSetC);
        const auto value = static_cast<uint16_t>(Atoi(words.Next(kSetC)));
        if (EqualNoCase(stat, "Str"))
            record.strength = value;
        else if (EqualNoCase(stat, "Dex"))
            record.dexterity = value;
        else if (EqualNoCase(stat, "Int"))
            record.intelligence = value;
    }
}

std::vector<ProfessionEntry>& List()
{
    static std::vector<ProfessionEntry> list;
    return list;
}

// A feature of 0 means that the flag bit or edit server mode alone decides. Otherwise the feature
// is required as well: edit server mode stands in for the flag bit, not for the feature.
bool CanTakeExpansionSkill(uint32_t feature, int32_t flagBit)
{
    const bool allowed = HasFeatureFlag(flagBit) || IsEditServerMode();
    return feature == 0 ? allowed : HasFeature(feature) && allowed;
}

} // namespace

// Begin and End are looked for anywhere in a piece and in exact case, unlike the keywords. A
// second Begin drops the record in progress, and a record without an End is not returned. Parents
// are left null.
std::vector<ProfessionEntry> ParseProfessions(std::string_view text)
{
    std::vector<ProfessionEntry> list;
    ProfessionEntry current;
    bool begun = false;
    size_t at = 0;
    while (at < text.size()) {
        // A line is read in pieces of at most 254 characters, each taken as a line.
        size_t end = text.find('\n', at);
        // The newline stays in the piece, so the position moves on even for an empty line. A line
        // of 300 characters, newline included, comes out as pieces of 254 and 46.
        end = end == std::string_view::npos ? text.size() : end + 1;
        end = std::min(end, at + kLinePiece);
        const std::string_view line = text.substr(at, end - at);
        at = end;
        if (line.find("Begin") != std::string_view::npos) {
            current = ProfessionEntry{};
            begun = true;
        } else if (line.find("End") != std::string_view::npos) {
            if (begun)
                list.push_back(current);
            begun = false;
        } else if (begun) {
            ParseKeywordLine(line, current);
        }
    }
    return list;
}

// Stores addresses of elements, so the vector must be complete: adding records later may move them
// and leave the parent pointers dangling. A child name without a record is skipped, and of several
// records with one name just the first is linked.
void LinkProfessionParents(std::vector<ProfessionEntry>& list)
{
    for (const ProfessionEntry& parent : list)
        for (const std::string& child : parent.children)
            for (ProfessionEntry& record : list)
                if (EqualNoCase(record.name, child)) {
                    record.parent = &parent;
                    break;
                }
}

void LinkProfessionParents() { LinkProfessionParents(List()); }

const std::vector<ProfessionEntry>& ProfessionList() { return List(); }

// A filled list is kept. While it is empty, after a missing file or one without records, each call
// reads the file again.
void LoadProfessions()
{
    if (!List().empty())
        return;
    if (std::optional<std::vector<uint8_t>> bytes = ReadDataFile("prof.txt"))
        List() = ParseProfessions(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void ResetProfessions() { List().clear(); }

const ProfessionEntry* FindProfession(std::string_view name)
{
    for (const ProfessionEntry& record : List())
        if (EqualNoCase(record.name, name))
            return &record;
    return nullptr;
}

int32_t SkillIndexFromName(std::string_view name)
{
    for (size_t i = 0; i < kSkillNames.size(); ++i)
        if (EqualNoCase(name, kSkillNames[i]))
            return static_cast<int32_t>(i);
    return -1;
}

bool IsSkillAvailableAtCreation(int32_t skill)
{
    // Only skills the loaded skill table holds are offered.
    if (skill < 0 || skill >= SkillNameTable.count || skill >= kMaxSkillNames)
        return false;
    const std::string_view name = SkillNameTable.entries[skill].name;
    if (EqualNoCase(name, "stealth") || EqualNoCase(name, "remove trap"))
        return false;
    if (EqualNoCase(name, "necromancy") || EqualNoCase(name, "chivalry"))
        return CanTakeExpansionSkill(0x10, 5);
    if (EqualNoCase(name, "focus"))
        return CanTakeExpansionSkill(0, 5);
    if (EqualNoCase(name, "bushido") || EqualNoCase(name, "ninjitsu"))
        return CanTakeExpansionSkill(0x40, 7);
    return true;
}

void GetProfessionNameText(int32_t profession, WString& out)
{
    out = WString();
    if (profession == -1)
        return;
    for (const ProfessionEntry& record : List())
        if (record.profession == profession) {
            GetLocalizedString(out, record.nameTextId, true);
            return;
        }
}

void GetProfessionDescriptionText(int32_t profession, WString& out)
{
    out = WString();
    // Records without a Desc line also carry 0; handling it before the search keeps them from
    // supplying the text.
    if (profession == -1 || profession == 0) {
        GetLocalizedString(out, profession == -1 ? 1061225 : 1061226, true);
        return;
    }
    for (const ProfessionEntry& record : List())
        if (record.profession == profession) {
            GetLocalizedString(out, record.descriptionTextId, true);
            return;
        }
}

// One record shared by all callers, zeroed at first use and changed through the reference.
CreationChoicesRecord& CreationChoices()
{
    static CreationChoicesRecord choices;
    return choices;
}
