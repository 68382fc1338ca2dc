/*
 * Keeps one table of mobile types, indexed by body, and answers lookups from it. Loading reads the
 * file whole, then parses it line by line into entries marked present. The typed queries rest on
 * one accessor, which creates an empty table when none exists, so lookups work before loading and
 * after freeing. Entries not marked present answer with the equipment type and no flags.
 */
#include "world/BodyTables.h"

#include "core/TextLines.h"

#include "core/DataFiles.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct MobTypeEntry {
    uint8_t present = 0;
    int32_t type = kMobEquipment;
    uint32_t flags = 0;
};

std::unique_ptr<MobTypeEntry[]> g_mobTypes;

MobTypeEntry& MobEntry(int32_t body)
{
    if (!g_mobTypes)
        g_mobTypes = std::make_unique<MobTypeEntry[]>(kMobTypesBodies);
    if (body < 0 || body >= kMobTypesBodies)
        body = 0;
    return g_mobTypes[body];
}

bool ReadText(const std::string& path, std::string& out)
{
    auto bytes = ReadWholeFile(path, 16u << 20);
    if (!bytes)
        return false;
    out.assign(bytes->begin(), bytes->end());
    return true;
}

} // namespace

bool MobTypesTable::IsPresent(int32_t body) { return MobEntry(body).present != 0; }

int32_t MobTypesTable::GetType(int32_t body)
{
    const MobTypeEntry& entry = MobEntry(body);
    return entry.present ? entry.type : kMobEquipment;
}

uint32_t MobTypesTable::GetFlags(int32_t body)
{
    const MobTypeEntry& entry = MobEntry(body);
    return entry.present ? entry.flags : 0;
}

void MobTypesTable::GetTypeAndFlags(int32_t body, int32_t& type, uint32_t& flags)
{
    const MobTypeEntry& entry = MobEntry(body);
    type = entry.present ? entry.type : kMobEquipment;
    flags = entry.present ? entry.flags : 0;
}

// A mask of 0 gives false, and all its bits must be set: flags 0x1000 fail mask 0x3000.
bool MobTypesTable::HasFlag(int32_t body, uint32_t mask) { return mask && (GetFlags(body) & mask) == mask; }

bool MobTypesTable::IsHuman(int32_t body) { return IsPresent(body) && GetType(body) == kMobHuman; }

bool MobTypesTable::IsAnimal(int32_t body) { return IsPresent(body) && GetType(body) == kMobAnimal; }

bool MobTypesTable::IsHumanLike(int32_t body)
{
    // Needed first: GetType answers equipment for an absent body, which would pass the test below.
    if (!IsPresent(body))
        return false;
    int32_t type = GetType(body);
    return type == kMobHuman || type == kMobEquipment || HasFlag(body, 0x1000);
}

bool MobTypesTable::IsCreatureLike(int32_t body)
{
    // Bodies up to 399, negative ones too, pass without a table lookup.
    if (body <= 399)
        return true;
    if (!IsPresent(body))
        return false;
    int32_t type = GetType(body);
    return type == kMobAnimal || type == kMobMonster || HasFlag(body, 0x2000);
}

void LoadMobTypesFromText(std::string_view text)
{
    // The lambda indexes g_mobTypes directly, so the table must exist first. Entries of an earlier
    // load stay unless their body is listed again.
    MobEntry(0); // creates the table
    ForEachLine(text, 1023, [](std::string& line) {
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        int body = 0;
        unsigned int flags = 0;
        char word[1024] = {};
        // All three fields are required, the flags in hexadecimal.
        if (std::sscanf(line.c_str(), "%d %1023s %x", &body, word, &flags) < 3)
            return;
        if (body < 1 || body >= kMobTypesBodies)
            return;
        static const char* const kNames[] = {"MONSTER", "SEA_MONSTER", "ANIMAL", "HUMAN", "EQUIPMENT"};
        MobTypeEntry& entry = g_mobTypes[body];
        char first = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        for (int32_t type = 0; type < 5; ++type) {
            // Only the first letter decides, in either case, and the index becomes the type, so
            // kNames must keep MobType's order: "400 human 1000" gives type 3, flags 0x1000.
            if (first == kNames[type][0]) {
                entry.present = 1;
                entry.type = type;
                entry.flags = flags;
                return;
            }
        }
    });
}

bool LoadMobTypesFromFile(const std::string& path)
{
    std::string text;
    if (!ReadText(path, text))
        return false;
    LoadMobTypesFromText(text);
    return true;
}

bool LoadMobTypes() { return LoadMobTypesFromFile(FindDataFile("mobtypes.txt").string()); }

void FreeMobTypes() { g_mobTypes.reset(); }

