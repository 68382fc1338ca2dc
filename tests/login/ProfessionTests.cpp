// "prof.txt" and the skills a new character may take: records begun and ended by a word anywhere
// in a line, keywords and skill names in any case with commas or spaces, unknown skills, atoi
// values, long lines read in pieces, the parent links, and the feature rules of the skill list.
#include "core/Session.h"
#include "login/Professions.h"
#include "net/Socket.h"
#include "ui/Macros.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProfessionFileTest, RecordsKeywordsAndValues)
{
    const std::string text =
        "Ignored 1\n"
        "xxBeginxx\n"
        "NAME Warrior\n"
        "truename \"The Warrior\"\n"
        "Desc 12abc\n"
        "NameId 1061171\n"
        "DescId x7\n"
        "TopLevel TRUE\n"
        "Gump 5571\n"
        "Type category\n"
        "Children Fighter, Ranger.Healer\n"
        "skill alchemy,50\n"
        "Skill   MAGERY   30\n"
        "Skill Juggling 20\n"
        "Stat str 45\n"
        "STAT Dex, 35\n"
        "Stat Int 200\n"
        "Stat Luck 10\n"
        "over and done: End\n"
        "Begin\n"
        "Name Fighter\n"
        "TrueName \"Ends well\"\n" // holds "End": ends the record here
        "Name Lost\n"
        "Begin\n"
        "Name Ranger\n"
        "Begin\n" // a new record without an end drops the unfinished one
        "Name Healer\n"
        "End\n"
        "End\n";
    std::vector<ProfessionEntry> list = ParseProfessions(text);
    ASSERT_EQ(list.size(), 3u);
    const ProfessionEntry& w = list[0];
    EXPECT_EQ(w.name, "Warrior");
    EXPECT_EQ(w.trueName, "The Warrior");
    EXPECT_EQ(w.profession, 12);
    EXPECT_EQ(w.nameTextId, 1061171);
    EXPECT_EQ(w.descriptionTextId, 0);
    EXPECT_EQ(w.topLevel, 1);
    EXPECT_EQ(w.buttonArt, 5571);
    EXPECT_EQ(w.category, 1);
    EXPECT_EQ(w.children, (std::vector<std::string>{"Fighter", "Ranger", "Healer"}));
    ASSERT_EQ(w.skills.size(), 3u);
    EXPECT_EQ(w.skills[0].skill, 0);
    EXPECT_EQ(w.skills[0].value, 50);
    EXPECT_EQ(w.skills[1].skill, 25);
    EXPECT_EQ(w.skills[1].value, 30);
    EXPECT_EQ(w.skills[2].skill, 0xFFFF);
    EXPECT_EQ(w.strength, 45);
    EXPECT_EQ(w.dexterity, 35);
    EXPECT_EQ(w.intelligence, 200);
    EXPECT_EQ(list[1].name, "Fighter");
    EXPECT_TRUE(list[1].trueName.empty());
    EXPECT_EQ(list[2].name, "Healer");

    LinkProfessionParents(list);
    EXPECT_EQ(list[0].parent, nullptr);
    EXPECT_EQ(list[1].parent, &list[0]);
    EXPECT_EQ(list[2].parent, &list[0]);
}

TEST(ProfessionFileTest, LongLinesAreReadInPiecesAndNamesCut)
{
    // A 300-character name line: its first 254 characters are one line, the rest another (which
    // is not a keyword line); the name itself is cut at 127.
    const std::string longName(300, 'n');
    const std::string text = "Begin\nName " + longName + "\nDesc 3\nEnd\n";
    std::vector<ProfessionEntry> list = ParseProfessions(text);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, std::string(127, 'n'));
    EXPECT_EQ(list[0].profession, 3);
    EXPECT_TRUE(ParseProfessions("Name Orphan\nEnd\n").empty());
}

TEST(ProfessionFileTest, SkillNamesAreMatchedWithoutCase)
{
    struct Case {
        const char* name;
        int32_t index;
    };
    for (Case c : {Case{"Alchemy", 0}, Case{"ALCHEMY", 0}, Case{"evaluateintelligence", 16}, Case{"Ninjitsu", 53},
                   Case{"Stealth", 47}, Case{"Alchem", -1}, Case{"", -1}})
        EXPECT_EQ(SkillIndexFromName(c.name), c.index) << c.name;
}

TEST(ProfessionFileTest, ExpansionSkillsNeedTheirFeatures)
{
    const char* names[] = {"Alchemy", "Stealth", "Remove Trap", "Necromancy", "Focus", "Chivalry", "Bushido", "Ninjitsu"};
    const SkillNameTableRecord saved = SkillNameTable;
    SkillNameTable = {};
    for (size_t i = 0; i < std::size(names); ++i)
        std::strcpy(SkillNameTable.entries[i].name, names[i]);
    SkillNameTable.count = static_cast<int32_t>(std::size(names));
    auto offered = [] {
        std::string s;
        for (int32_t i = 0; i < SkillNameTable.count + 1; ++i)
            s += IsSkillAvailableAtCreation(i) ? '1' : '0';
        return s;
    };
    struct Case {
        uint16_t features;
        uint32_t flags;
        bool editServer;
        const char* expected; // Alchemy, Stealth, Remove Trap, Necro, Focus, Chivalry, Bushido, Ninjitsu, past the table
    };
    for (Case c : {Case{0, 0, false, "100000000"}, Case{0x8000 | 0x10, 0x20, false, "100111000"},
                   Case{0x8000, 0x20, false, "100010000"}, Case{0x8000 | 0x40, 0x80, false, "100000110"},
                   Case{0x8000 | 0x50, 0, true, "100111110"}}) {
        SetEnabledFeatures(c.features);
        SetFeatureFlags(c.flags);
        SetEditServerMode(c.editServer);
        EXPECT_EQ(offered(), c.expected) << std::hex << c.features << " " << c.flags << " " << c.editServer;
    }
    ResetEnabledFeatures();
    SetFeatureFlags(0);
    SetEditServerMode(false);
    SkillNameTable = saved;
}

} // namespace
