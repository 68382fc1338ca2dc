// The skill tables behind the skills windows: the names and values, the groups with their file
// "skillgrp.mul", the change messages, and using a skill.
#include "gumps/character/SkillGump.h"

#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"

#include "core/Config.h"
#include "core/ConfigFiles.h"
#include "core/Options.h"
#include "core/Report.h"
#include "core/Session.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "ui/Macros.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The first nine slots of the name table; GetSkillTables and ResetSkillNames both loop to 9, so
// the array size and those loops must change together.
constexpr const char* kBuiltInNames[9] = {"Herbalism", "Anatomy",   "Beast Lore",  "Appraisal", "Weapon Lore",
                                          "Parrying",  "Persuasion", "Smithing", "Fletching"};

uint8_t g_skillsRequested = 0;

// Without a character folder the groups are kept in the working directory.
std::string GroupsPath()
{
    return HasCharacterFolder() ? CharacterFilePath("skillgrp.mul", true) : std::string("skillgrp.mul");
}

// Reads a little-endian 32-bit number and moves the position past it. Too few bytes clear ok and
// leave the position alone; ok is never set back to true, so one check can cover several reads.
int32_t ReadInt(std::span<const uint8_t> bytes, size_t& at, bool& ok)
{
    if (at + 4 > bytes.size()) {
        ok = false;
        return 0;
    }
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                           static_cast<uint32_t>(bytes[at + 2]) << 16 |
                                           static_cast<uint32_t>(bytes[at + 3]) << 24);
    at += 4;
    return v;
}

// Appends the low byte first, the order ReadInt expects: 3 becomes 03 00 00 00.
void PutInt(std::string& out, int32_t v)
{
    for (int s = 0; s < 32; s += 8)
        out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> s & 0xFF));
}

} // namespace

// --- Tables ---------------------------------------------------------------------------------

SkillTables& GetSkillTables()
{
    // Built once, at the first call. The arrays start zeroed and the copy stops one byte short, so
    // each name stays terminated.
    static SkillTables tables = [] {
        SkillTables t;
        for (int32_t i = 0; i < 9; ++i)
            std::strncpy(t.names[i], kBuiltInNames[i], sizeof t.names[i] - 1);
        return t;
    }();
    return tables;
}

// Only names and count go back to the start; values, locks and the added-up changes stay.
void ResetSkillNames()
{
    SkillTables& t = GetSkillTables();
    t.count = 9;
    for (auto& name : t.names)
        name[0] = 0;
    for (int32_t i = 0; i < 9; ++i)
        std::strncpy(t.names[i], kBuiltInNames[i], sizeof t.names[i] - 1);
}

SkillGroups& GetSkillGroups()
{
    static SkillGroups groups = [] {
        SkillGroups g;
        std::strcpy(g.names[0], "Miscellaneous");
        return g;
    }();
    return groups;
}

// Works on a local copy and assigns out last, so a false return leaves the caller's groups as they
// were. Bytes after the last skill's group are ignored.
bool ReadSkillGroups(std::span<const uint8_t> bytes, SkillGroups& out)
{
    size_t at = 0;
    bool ok = true;
    int32_t count = ReadInt(bytes, at, ok);
    // A leading -1 marks the UTF-16 form and the real count follows it; otherwise the first number
    // is the count itself.
    const bool wide = count == -1;
    if (wide)
        count = ReadInt(bytes, at, ok);
    // This check also keeps the name loop below inside the fixed array.
    if (!ok || count < 1 || count > kMaxSkillGroups)
        return false;
    SkillGroups groups;
    groups.count = count;
    std::strcpy(groups.names[0], "Miscellaneous");
    // Group 0 has no name in the file, so three groups take 4 + 2 * 17 + 54 * 4 = 254 bytes in the
    // 8-bit form.
    for (int32_t g = 1; g < count; ++g) {
        const size_t size = wide ? 34 : 17;
        if (at + size > bytes.size())
            return false;
        for (size_t i = 0; i < 16; ++i) {
            const uint32_t unit = wide ? (bytes[at + 2 * i] | bytes[at + 2 * i + 1] << 8) : bytes[at + i];
            // A UTF-16 unit above 0xFF does not fit a char and becomes a question mark.
            groups.names[g][i] = static_cast<char>(unit > 0xFF ? '?' : unit);
            if (unit == 0)
                break;
        }
        groups.names[g][16] = 0;
        // Steps over the whole fixed-size field, even when the name ended early.
        at += size;
    }
    for (int32_t& group : groups.groupOfSkill) {
        group = ReadInt(bytes, at, ok);
        if (!ok)
            return false;
        // A group past the count goes to the first group.
        if (group < 0 || group >= count)
            group = 0;
    }
    out = groups;
    return true;
}

std::string WriteSkillGroups(const SkillGroups& groups)
{
    std::string out;
    PutInt(out, groups.count);
    for (int32_t g = 1; g < groups.count; ++g) {
        char name[17] = {};
        // The zeroed 17-byte buffer pads short names and keeps a terminator after 16 characters.
        std::strncpy(name, groups.names[g], 16);
        out.append(name, 17);
    }
    for (int32_t group : groups.groupOfSkill)
        PutInt(out, group);
    return out;
}

void LoadSkillGroups()
{
    ResetSkillNames();
    SkillGroups& groups = GetSkillGroups();
    groups.count = 1;
    std::strcpy(groups.names[0], "Miscellaneous");
    std::ifstream in(GroupsPath(), std::ios::binary);
    // The character's own file wins; the plain one is tried only when that cannot be opened.
    if (!in)
        in.open("skillgrp.mul", std::ios::binary);
    if (!in)
        return;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SkillGroups read;
    if (ReadSkillGroups(bytes, read))
        groups = read;
}

bool SaveSkillGroups()
{
    const std::filesystem::path path = GroupsPath();
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string bytes = WriteSkillGroups(GetSkillGroups());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            ReportMessage("skill groups not saved: %s cannot be written", temporary.string().c_str());
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // Reported before the removal, which overwrites ec.
        ReportMessage("skill groups not saved: %s", ec.message().c_str());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// Must be called before the new value is stored in the table, since the difference is taken
// against the stored one.
void ShowSkillChangeMessage(int32_t skill, int32_t value)
{
    if (skill < 0 || skill >= kSkillCount)
        return;
    SkillTables& t = GetSkillTables();
    const int32_t difference = value - t.values[skill];
    if (difference == 0)
        return;
    // Signed, so a gain of 3 followed by a loss of 3 cancels out. With a limit of 5, gains of 3
    // and then 2 reach it.
    t.changeAccumulator[skill] += difference;
    // Capped at 100 tenths, so a change of 10.0% is told whatever the option says.
    const int32_t limit = std::min(GetOption(IntOpt::SkillReportDiff), 100);
    if (std::abs(t.changeAccumulator[skill]) < limit)
        return;
    t.changeAccumulator[skill] = 0;
    char text[160];
    std::snprintf(text, sizeof text,
                  difference > 0 ? "Your skill in %s has increased by %.1f%%.  It is now %.1f%%."
                                 : "Your skill in %s has decreased by %.1f%%.  It is now %.1f%%.",
                  t.names[skill], std::abs(difference) / 10.0, value / 10.0);
    ShowSystemMessage(88, 3, text);
}

// Compared with zero before narrowing, as 256 cast straight to a byte would become 0.
void SetSkillsRequested(int32_t requested) { g_skillsRequested = static_cast<uint8_t>(requested != 0); }
bool SkillsRequested() { return g_skillsRequested != 0; }

void UseSkill(int32_t skill)
{
    char text[16];
    // Skill 21 gives "21 0".
    std::snprintf(text, sizeof text, "%d %d", skill, 0);
    SendPacket(BuildTextCommand(0x24, text));
    SetLastSkill(skill);
}
