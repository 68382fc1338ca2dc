// Macros: a key with a combination of Ctrl, Alt and Shift bound to up to 10 actions (speech,
// walking, windows, skills, spells, targeting, combat and a few settings). The window procedure
// starts the first macro bound to a key pressed; the game tick runs the running macro one action
// per 76 ms step, with delays, waits for a target cursor and retries.
//
// Files: "keynames.txt" names scan codes 0-88, one per line; "macros.txt" (next to the
// character's desktop, else the working folder) holds per macro a key line "<key name> <ctrl>
// <alt> <shift>", its action lines ("+" and UTF-16LE text, or 8-bit text) and a "########" line.
// Lines are read as the client's line reader does (at most 256 bytes kept, every line ending
// accepted); files are written with CR LF through a temporary file and a rename. A line that does
// not parse skips the rest of its macro; nothing in a file can do more than leave macros out.
//
// Also here: the skill name table that macros, the macro editor and the skills gump share.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Gump;

inline constexpr int32_t kMacroActionTypes = 49;
inline constexpr int32_t kMaxMacroActions = 10;
inline constexpr int32_t kMacroLineMax = 256;

struct MacroAction {
    int32_t type = 0; // 1-49, the row of MacroActionNames
    int32_t value = 0;
    std::u16string text;
    bool hasText = false;
};

struct MacroRecord {
    uint32_t virtualKey = 0;
    uint32_t keyData = 0; // the scan code shifted left by 16
    int32_t ctrl = 0, alt = 0, shift = 0;
    int32_t actionCount = 0;
    MacroAction actions[kMaxMacroActions];
};

// Row 0 is "NULL"; rows 1-49 name the action types.
extern const char* const MacroActionNames[kMacroActionTypes + 1];
extern const char* const MacroDirectionNames[8];
extern const char* const MacroGumpNames[18];
// Values 1-3 of "InvokeVirtue" (row 0 unused).
extern const char* const MacroVirtueNames[4];

// The list in file order; replaced by every load, edited by the options gump.
std::vector<MacroRecord>& MacroList();

// Reads "keynames.txt" and "macros.txt", replacing the list; the number of macros read.
int32_t LoadMacros();
// Writes the list; false (reported) when no file could be written.
bool SaveMacros();
// Start-up: the desktop saves the macros with it and reads them back before restoring.
void RegisterMacroFiles();
void FreeMacros();
inline void FreeMacroLists() { FreeMacros(); }

// The file forms, for the loaders, tests and the fuzzer.
void LoadKeyNamesFromText(std::string_view bytes);
void LoadMacrosFromText(std::string_view bytes);
std::string FormatMacrosText();
// The client's line reader over a buffer: the next line from position at (advanced past its
// ending), cut to 254 bytes; false at the end.
bool ReadLine(std::string_view bytes, size_t& at, std::string& line);

bool ParseMacroAction(std::string_view line, MacroAction& out);
std::u16string FormatMacroAction(const MacroAction& action);

// Position in the list of the first macro bound to the key and modifiers, or -1.
int32_t FindMacroForKey(uint32_t virtualKey, bool ctrl, bool alt, bool shift);
void StartMacro(int32_t position);
// Once per 76 ms step of the game tick.
void RunMacroStep();
// Runs one action; 0 asks for a retry.
int32_t ExecuteMacroAction(MacroRecord& macro, int32_t index);

// The macro windows (0-17, MacroGumpNames), through the entries their folders register
// (ui/GumpRegistry.h): Open, and the open window (null when none is, or nobody registered it).
void OpenMacroGump(int32_t kind);
Gump* FindMacroGump(int32_t kind);
// A single click (0x09) on every mobile and corpse shown in the game view.
void RequestAllNames();
// Hand 1 left, 2 right: takes the hand's weapon to the backpack, or wears the one taken before.
void ArmDisarm(int32_t hand);

// The arm/disarm cooldown in 76 ms steps; the game tick counts it down while it is above 0.
extern int32_t MacroWaitCounter;

// The running state (inspection and tests).
struct MacroRunState {
    bool running = false;
    int32_t macro = -1;
    int32_t index = 0;
    int32_t retries = 0;
    int32_t waitForTarget = 0;
    bool delay = false;
    int32_t delayCounter = 0;
    int32_t delayLength = 0;
    uint32_t weaponSerials[3] = {}; // by hand value 1 and 2
};
extern MacroRunState MacroRun;
// tests only: a test sets up the state directly.
void ResetMacroState();

// The last skill and spell the macros replay (-1 none), which the skill and spell windows record,
// and the mobile the "TargetNext" macro chose last (0 none). The last object used and the last
// target are world/ObjectUse.h's, where the object use and the target replies record them.
// tests only: lets a test read what the program keeps.
int32_t GetLastSkill();
void SetLastSkill(int32_t skill);
int32_t GetLastSpell();
void SetLastSpell(int32_t spell);
// tests only: lets a test read what the program keeps.
uint32_t GetNextTargetSerial();

// The skill names of the skills index and data files (start-up, and again with each load).
inline constexpr int32_t kMaxSkillNames = 54;
struct SkillNameEntry {
    char name[80] = {};
    uint8_t used = 0;
};
struct SkillNameTableRecord {
    SkillNameEntry entries[kMaxSkillNames];
    int32_t count = 0;
    uint8_t sortIndex[kMaxSkillNames] = {};
    bool loaded = false;
};
extern SkillNameTableRecord SkillNameTable;
void LoadSkillNames();
// The start-up's step for the macros: the skill name table.
void BuildMacroCommandTable();
