// The professions of character creation: the records of "prof.txt" (a tree of categories and
// professions with preset stats and skills), the skill names that file uses, which skills a new
// character may take, the profession texts, and the choices the creation packet reads. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WString;

struct ProfessionSkill {
    uint16_t skill = 0; // 0xFFFF for a name "prof.txt" gave that is not a skill
    uint16_t value = 0;
};

struct ProfessionEntry {
    std::string name;     // at most 127 characters; the key the Children lists use
    std::string trueName; // at most 127 characters
    int32_t profession = 0;
    int32_t nameTextId = 0;
    int32_t descriptionTextId = 0;
    int32_t buttonArt = 0; // the pressed button shows art + 1
    uint8_t category = 0;
    uint8_t topLevel = 0;
    uint16_t strength = 0, dexterity = 0, intelligence = 0;
    std::vector<ProfessionSkill> skills;
    std::vector<std::string> children;
    const ProfessionEntry* parent = nullptr;
};

// Every record of "prof.txt" in file order; filled once.
const std::vector<ProfessionEntry>& ProfessionList();
// Fills the list from "prof.txt" when it is empty (a missing file leaves it empty).
void LoadProfessions();
// The list parsed from a file's bytes, for the loader, tests and the fuzzer.
std::vector<ProfessionEntry> ParseProfessions(std::string_view text);
// Every record named in a Children list gets the first record listing it as its parent.
void LinkProfessionParents(std::vector<ProfessionEntry>& list);
void LinkProfessionParents();
// The first record with the name, compared without regard to case, or null.
const ProfessionEntry* FindProfession(std::string_view name);
// Forgets the list (tests).
// tests only: a test sets up the state directly.
void ResetProfessions();

// The skill index 0 to 53 of a name of "prof.txt" ("Alchemy" ... "Ninjitsu", any case), or -1.
int32_t SkillIndexFromName(std::string_view name);
// Whether a new character may take the skill: never Stealth and Remove Trap; Necromancy and
// Chivalry with the 0x10 feature and flag bit 5 (or an EditServer address), Focus with flag
// bit 5 (or the address), Bushido and Ninjitsu with the 0x40 feature and flag bit 7 (or the
// address). The skill table's names decide.
bool IsSkillAvailableAtCreation(int32_t skill);

// The button label and the tooltip of a profession number (localized texts of the first record
// with that number; -1 and 0 have texts of their own for the tooltip).
void GetProfessionNameText(int32_t profession, WString& out);
void GetProfessionDescriptionText(int32_t profession, WString& out);

// The choices of the character being created, read by the creation packet.
struct CreationChoicesRecord {
    uint8_t gender = 0;
    uint8_t strength = 0, dexterity = 0, intelligence = 0;
    uint8_t skill1 = 0, skill1Value = 0, skill2 = 0, skill2Value = 0, skill3 = 0, skill3Value = 0;
    uint32_t profession = 0;
    uint16_t skinHue = 0, hairStyle = 0, hairHue = 0, facialHairStyle = 0, facialHairHue = 0, shirtHue = 0,
             pantsHue = 0;
    uint8_t startingTown = 0;
};
CreationChoicesRecord& CreationChoices();
