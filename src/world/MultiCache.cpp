// The cache of player house designs and its file "Multicache.dat".
#include "world/Multis.h"

#include "core/ConfigFiles.h"
#include "core/DataFiles.h"
#include "core/Options.h"
#include "core/Report.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <list>

namespace {

constexpr int32_t kFileVersion = 5;
constexpr size_t kMaxLineLength = 255;
// Far above any real cache; a larger file is not one of ours.
constexpr size_t kMaxFileSize = 64u << 20;
constexpr const char* kFileName = "Multicache.dat";

// The list is made on first use and not destroyed at exit, so it stays usable while other statics
// are torn down. The front is the most recently used entry. List nodes do not move, so a pointer
// from Find holds until that entry is erased.
std::list<MultiDesignEntry>& Designs()
{
    static auto* designs = new std::list<MultiDesignEntry>;
    return *designs;
}

// The position is part of the key: a design cached for the same serial at another place does not
// match.
bool AtItemPosition(const MultiDesignEntry& entry, const Item* item)
{
    return entry.serial == item->Serial() && entry.x == item->m_x && entry.y == item->m_y && entry.z == item->m_z;
}

// The position comes from the live item, so a cached design cannot be found while its item is
// unknown.
std::list<MultiDesignEntry>::iterator FindAtItem(uint32_t serial)
{
    auto& designs = Designs();
    const Item* item = FindObjectBySerial(serial);
    if (!item)
        return designs.end();
    return std::find_if(designs.begin(), designs.end(),
                        [&](const MultiDesignEntry& e) { return AtItemPosition(e, item); });
}

void EvictLeastUsed()
{
    auto& designs = Designs();
    if (designs.empty())
        return;
    // The newest tenth of the limit is spared, at least one entry: a limit of 100 spares 10, a
    // limit of 5 spares 1. A design just put in front is therefore not evicted for its low use
    // count.
    auto skip = static_cast<size_t>(std::max(1, static_cast<int32_t>(MultiCache::Limit() * 0.1)));
    // Too few entries to look past the spared ones, which only a direct Evict(kLeastUsed) can
    // meet: TrimToLimit calls with more entries than the limit. The oldest goes.
    if (designs.size() <= skip) {
        designs.pop_back();
        return;
    }
    auto victim = designs.end();
    // With "<=" a tie goes to the entry nearer the back: use counts 3, 1, 1 lose the last one.
    for (auto it = std::next(designs.begin(), static_cast<std::ptrdiff_t>(skip)); it != designs.end(); ++it)
        if (victim == designs.end() || it->useCount <= victim->useCount)
            victim = it;
    designs.erase(victim);
}

// The integers of a line separated by tabs or spaces; false on anything else or too many.
bool ParseIntegers(std::string_view line, int64_t* values, size_t wanted)
{
    size_t count = 0;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
        while (p < end && (*p == '\t' || *p == ' ' || *p == '\r'))
            ++p;
        if (p == end)
            break;
        // Tested before the number is read, so nothing is written past the wanted values and a
        // line with extra text fails.
        if (count == wanted)
            return false;
        auto [next, error] = std::from_chars(p, end, values[count]);
        if (error != std::errc{})
            return false;
        ++count;
        p = next;
    }
    return count == wanted;
}

std::filesystem::path CharacterCachePath()
{
    return HasCharacterFolder() ? std::filesystem::path(CharacterFilePath(kFileName, false)) : std::filesystem::path();
}

} // namespace

// An option of 0 or less still leaves room for one design.
int32_t MultiCache::Limit() { return std::max(1, GetIntOption(u"HouseCacheSize")); }

int32_t MultiCache::Count() { return static_cast<int32_t>(Designs().size()); }

void MultiCache::Clear() { Designs().clear(); }

std::vector<const MultiDesignEntry*> MultiCache::Entries()
{
    std::vector<const MultiDesignEntry*> entries;
    for (const MultiDesignEntry& e : Designs())
        entries.push_back(&e);
    return entries;
}

// The splice relinks the node without copying its components. A caller may edit the entry through
// the pointer, but must not keep it across an eviction or Clear.
MultiDesignEntry* MultiCache::Find(uint32_t serial)
{
    auto& designs = Designs();
    auto it = FindAtItem(serial);
    if (it == designs.end())
        return nullptr;
    if (it->useCount < kMaxDesignUses)
        ++it->useCount;
    designs.splice(designs.begin(), designs, it);
    return &designs.front();
}

// An entry for the same serial and position is not replaced; both stay, and lookups take the one
// nearer the front. An entry added at the back of a full cache can itself be the one evicted.
void MultiCache::Insert(MultiDesignEntry entry, bool atFront)
{
    if (atFront)
        Designs().push_front(std::move(entry));
    else
        Designs().push_back(std::move(entry));
    TrimToLimit();
}

void MultiCache::Evict(uint32_t serial)
{
    if (serial == kLeastUsed) {
        EvictLeastUsed();
        return;
    }
    auto it = FindAtItem(serial);
    if (it != Designs().end())
        Designs().erase(it);
}

void MultiCache::TrimToLimit()
{
    // The limit is at least 1, so the list is not empty here and each pass removes exactly one
    // entry.
    while (Count() > Limit())
        EvictLeastUsed();
}

void MultiCache::Restore(uint32_t serial)
{
    Item* item = FindObjectBySerial(serial);
    MultiDesignEntry* entry = item ? Find(serial) : nullptr;
    if (entry)
        BuildMultiFromComponents(item, entry->components);
}

// Going through Find makes an edit count as a use too. A design that is already full keeps both
// its components and its revision.
void MultiCache::AddComponent(uint32_t serial, const MultiComponent& component)
{
    MultiDesignEntry* entry = Find(serial);
    if (!entry || static_cast<int32_t>(entry->components.size()) >= kMaxDesignComponents)
        return;
    ++entry->revision;
    entry->components.push_back(component);
}

void MultiCache::RemoveComponent(uint32_t serial, const MultiComponent& component)
{
    MultiDesignEntry* entry = Find(serial);
    if (!entry)
        return;
    ++entry->revision;
    auto& components = entry->components;
    // Equality covers graphic, hue and all three offsets; of several equal components one goes.
    auto it = std::find(components.begin(), components.end(), component);
    if (it != components.end())
        components.erase(it);
}

// Each design is a line of seven numbers followed by one line of five per component. The call
// changes the cache: a second call ages the entries a second time, and counts may go below zero.
std::string MultiCache::SaveToText()
{
    std::string text = " ver 5\r\n";
    // Room for the longest line: seven numbers of up to 20 characters, six tabs, the line end and
    // the terminator make 149.
    char line[160];
    for (MultiDesignEntry& e : Designs()) {
        // Designs that are not used again age out.
        --e.useCount;
        std::snprintf(line, sizeof line, "%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\r\n", static_cast<long>(e.serial),
                      static_cast<long>(e.revision), static_cast<long>(e.components.size()), static_cast<long>(e.x),
                      static_cast<long>(e.y), static_cast<long>(e.z), static_cast<long>(e.useCount));
        text += line;
        for (const MultiComponent& c : e.components) {
            std::snprintf(line, sizeof line, "%ld\t%ld\t%ld\t%ld\t%ld\r\n", static_cast<long>(c.graphic),
                          static_cast<long>(c.hue), static_cast<long>(c.dx), static_cast<long>(c.dy),
                          static_cast<long>(c.dz));
            text += line;
        }
    }
    return text;
}

// Reads line by line with one piece of state: remaining is the number of component lines still
// due, and at 0 the next line is taken as a design's header. A design enters the cache only with
// its last component, so one cut off by the end of the text is left out.
void MultiCache::LoadFromText(std::string_view text)
{
    Clear();
    MultiDesignEntry pending;
    int64_t remaining = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.size() > kMaxLineLength)
            line = line.substr(0, kMaxLineLength);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        std::string_view trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (trimmed.starts_with("ver")) {
            int64_t version = 0;
            // "ver 4" ends the reading, and as the first line leaves the cache empty; "ver 5" and
            // higher read on.
            if (ParseIntegers(trimmed.substr(3), &version, 1) && version < kFileVersion)
                break;
            continue;
        }
        if (remaining > 0) {
            int64_t v[5];
            // The damaged design's other lines are then tried as headers and fail, having five
            // numbers instead of seven.
            if (!ParseIntegers(line, v, 5)) {
                // A damaged design is dropped whole.
                remaining = 0;
                continue;
            }
            pending.components.push_back({static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]),
                                          static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3]),
                                          static_cast<int16_t>(v[4])});
            if (--remaining == 0) {
                // Added at the back, so the file's order, most recently used first, is kept.
                Insert(std::move(pending), false);
                pending = {};
            }
            continue;
        }
        int64_t h[7];
        // The component count is checked before it sizes the reservation. A design saved with no
        // components is skipped here.
        if (!ParseIntegers(line, h, 7) || h[2] <= 0 || h[2] > kMaxDesignComponents)
            continue;
        pending = {};
        // Where long has 32 bits, SaveToText prints a high serial as negative; the cast restores
        // it: -2147483648 becomes 0x80000000.
        pending.serial = static_cast<uint32_t>(h[0]);
        pending.revision = static_cast<int32_t>(h[1]);
        pending.x = static_cast<int16_t>(h[3]);
        pending.y = static_cast<int16_t>(h[4]);
        pending.z = static_cast<int16_t>(h[5]);
        pending.useCount = static_cast<int32_t>(std::clamp<int64_t>(h[6], -kMaxDesignUses, kMaxDesignUses));
        pending.components.reserve(static_cast<size_t>(h[2]));
        remaining = h[2];
    }
}

// The text is made once, so the entries age by one use even when the character's folder fails and
// the current folder is tried.
void MultiCache::Save()
{
    std::string text = SaveToText();
    std::filesystem::path path = CharacterCachePath();
    if (!path.empty() && WriteFileAtomically(path, text))
        return;
    if (!WriteFileAtomically(kFileName, text))
        ReportSaveFailure(path.empty() ? std::string(kFileName) : path.string(), errno);
}

void MultiCache::Load()
{
    std::filesystem::path path = CharacterCachePath();
    std::optional<std::string> text;
    if (!path.empty())
        text = ReadTextFile(path, kMaxFileSize);
    if (!text)
        text = ReadTextFile(kFileName, kMaxFileSize);
    // With neither file readable the cache is emptied, so designs loaded earlier do not carry
    // over.
    if (text)
        LoadFromText(*text);
    else
        Clear();
}
