// Definition files: the line parser, the three table kinds and the ten-table set.
#include "core/DefTables.h"

#include "core/BodyConversion.h"
#include "core/Session.h"

#include "core/FileManager.h"
#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "core/Random.h"

#include <array>
#include <memory>
#include <new>

namespace {

// The order is the table position: LoadDefTables loads name i into g_tables[i], so the entries
// must stay in step with kDefSound and kDefArt, which pick the tables that have their own Insert.
constexpr const char* kDefFileNames[kDefTableCount] = {
    "sound.def", "gump.def", "anim1.def", "anim2.def",   "anim3.def",
    "anim4.def", "art.def",  "texterr.def", "body.def", "corpse.def",
};

// Lines are read in pieces of 254 characters, each taken as a line of its own.
constexpr int kLineBufferSize = 255;
// A sound of this many bytes or fewer is a header without samples.
constexpr int32_t kEmptySoundLength = 40;
constexpr uint16_t kAnimatedBodyLimit = 2048;

// Owns the tables. A slot is null until LoadDefTables fills it and again after UnloadDefTables, so
// a pointer from GetDefTable must not be kept across either call.
std::array<std::unique_ptr<DefTable>, kDefTableCount> g_tables;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A decimal number with optional blanks and sign before it, wrapped to 32 bits as the C
// library's conversions do on the original platform. False when no digit follows.
bool ReadSigned(const char*& p, int32_t& out)
{
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!IsDigit(*p))
        return false;
    // Unsigned arithmetic wraps where signed overflow would be undefined: 4294967295 comes out as
    // -1.
    uint32_t value = 0;
    while (IsDigit(*p))
        value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    out = static_cast<int32_t>(negative ? 0u - value : value);
    return true;
}

// Expects p at a digit and keeps the low 16 bits, so 65537 gives 1.
uint16_t ReadUnsigned16(const char*& p)
{
    uint32_t value = 0;
    while (IsDigit(*p))
        value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    return static_cast<uint16_t>(value);
}

bool HasArtImage(uint16_t artId)
{
    int32_t length = 0, extra = 0;
    return GetMulEntry(kMulArtIdx, kMulArt, artId, &length, &extra) != nullptr;
}

// True for a body below 2048 that an enabled alternate animation set draws itself.
bool ProvidedByAnimSet(uint16_t id)
{
    if (id >= kAnimatedBodyLimit)
        return false;
    // Sets count from 1 but GetBodyConversion is asked with set - 1; an answer of -1 means the set
    // does not convert the body.
    for (int32_t set = 1; set <= 3; ++set)
        if (IsAnimSetEnabled(set) && GetBodyConversion(id, set - 1) != -1)
            return true;
    return false;
}

} // namespace

// Reads an id, a list in braces and a value: "100 {5, 7} 33 # x" gives id 100, ids 5 and 7, value
// 33. The outputs are written only once the whole line has passed, so a refused line leaves them
// untouched; a null output is skipped.
bool ParseDefLine(const char* line, uint16_t* id, std::vector<uint16_t>* ids, int32_t* value)
{
    if (line == nullptr)
        return false;
    const char* p = line;
    int32_t rawId = 0;
    if (!ReadSigned(p, rawId))
        return false;
    while (*p != '\0' && *p != '{')
        ++p;
    if (*p != '{')
        return false;
    ++p;

    std::vector<uint16_t> list;
    // Only a brace closed at once counts as an empty list; the loop below wants at least one
    // number.
    if (*p == '}') {
        ++p;
    } else {
        for (;;) {
            while (*p != '\0' && !IsDigit(*p))
                ++p;
            if (*p == '\0')
                return false;
            list.push_back(ReadUnsigned16(p));
            // Stopping at a digit as well makes two numbers without a comma, as in "{5 7}", refuse
            // the line.
            while (*p != '\0' && *p != ',' && *p != '}' && !IsDigit(*p))
                ++p;
            if (*p == ',') {
                ++p;
                // A comma right before the closing brace is accepted: "{5,}" holds one id.
                if (*p == '}') {
                    ++p;
                    break;
                }
                continue;
            }
            if (*p != '}')
                return false;
            ++p;
            break;
        }
    }

    int32_t hue = 0;
    if (!ReadSigned(p, hue))
        return false;
    while (IsBlank(*p))
        ++p;
    if (*p != '\0' && *p != '#')
        return false;

    // Keeps the low 16 bits, so -1 is stored as 65535.
    if (id != nullptr)
        *id = static_cast<uint16_t>(static_cast<int16_t>(rawId));
    if (ids != nullptr)
        *ids = std::move(list);
    if (value != nullptr)
        *value = hue;
    return true;
}


DefTable::DefTable() { m_entries.reserve(100); }

DefTable::~DefTable() = default;

// A file that cannot be opened leaves the table empty and is not reported; LoadDefTables still
// succeeds.
void DefTable::Load(const char* path)
{
    FILE* stream = path == nullptr ? nullptr : OpenFileNoCase(path, "r");
    if (stream == nullptr)
        return;
    LoadDefStream(stream);
    std::fclose(stream);
}

void DefTable::LoadDefStream(FILE* stream)
{
    char line[kLineBufferSize];
    while (std::fgets(line, sizeof line, stream) != nullptr) {
        uint16_t id = 0;
        DefEntry entry;
        if (!ParseDefLine(line, &id, &entry.ids, &entry.value))
            continue;
        // A body that an enabled animation set provides is dropped, as is a repeated id.
        if (!ProvidedByAnimSet(id) && Find(id) == nullptr)
            Insert(id, std::move(entry));
    }
}

// Asks about the animation sets again, so an entry stored before a set was enabled stops applying
// once that set provides the body. Find and GetValue do not ask.
bool DefTable::IsRemapped(uint16_t id) const
{
    return !ProvidedByAnimSet(id) && m_entries.find(id) != m_entries.end();
}

void DefTable::Insert(uint16_t id, DefEntry entry) { StoreEntry(id, std::move(entry)); }

void DefTable::StoreEntry(uint16_t id, DefEntry entry) { m_entries.emplace(id, std::move(entry)); }

int32_t DefTable::GetValue(uint16_t id) const
{
    const DefEntry* entry = Find(id);
    return entry == nullptr ? 0 : entry->value;
}

const DefEntry* DefTable::Find(uint16_t id) const
{
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

// Stores the definition only when the index has no usable sound: no record, offset -1, or a length
// of at most 40. A length of 41 drops the definition.
void SoundDefTable::Insert(uint16_t id, DefEntry entry)
{
    if (const uint8_t* index = GetMulRecord(kMulSoundIdx, id)) {
        int32_t offset = static_cast<int32_t>(ReadLe32(index));
        int32_t length = static_cast<int32_t>(ReadLe32(index + 4));
        if (offset != -1 && length > kEmptySoundLength)
            return;
    }
    StoreEntry(id, std::move(entry));
}

// An id that has its own image keeps it; its definition is dropped.
void ArtDefTable::Insert(uint16_t id, DefEntry entry)
{
    if (HasArtImage(id))
        return;
    StoreEntry(id, std::move(entry));
}

// Stops at the first table that cannot be allocated; the slots already filled stay filled.
bool LoadDefTables()
{
    for (int32_t position = 0; position < kDefTableCount; ++position) {
        std::unique_ptr<DefTable> table;
        if (position == kDefSound)
            table.reset(new (std::nothrow) SoundDefTable());
        else if (position == kDefArt)
            table.reset(new (std::nothrow) ArtDefTable());
        else
            table.reset(new (std::nothrow) DefTable());
        if (!table)
            return false;
        table->Load(MakeExePath(kDefFileNames[position]));
        g_tables[static_cast<size_t>(position)] = std::move(table);
    }
    return true;
}

void UnloadDefTables()
{
    for (auto& table : g_tables)
        table.reset();
}

DefTable* GetDefTable(int32_t position)
{
    if (position < 0 || position >= kDefTableCount)
        return nullptr;
    return g_tables[static_cast<size_t>(position)].get();
}

// Returns the id unchanged for a null table, an id not remapped or an empty list. Otherwise the
// draw picks by remainder: with three ids, a draw of 10 takes index 1.
uint16_t TranslateId(const DefTable* table, uint16_t id, uint32_t seed)
{
    if (table == nullptr || !table->IsRemapped(id))
        return id;
    const DefEntry* entry = table->Find(id);
    if (entry == nullptr || entry->ids.empty())
        return id;
    // Seeding right before the draw ties the choice to the caller's seed instead of to earlier
    // draws.
    RandomSeed(seed);
    int32_t draw = RandomNext();
    return entry->ids[static_cast<size_t>(draw) % entry->ids.size()];
}
