// The terrain and statics difference lists: which blocks of a facet are replaced by records of
// the facet's difference files.
#include "core/FileManager.h"
#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "core/Report.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

struct FacetDiffs {
    std::map<uint32_t, int32_t> terrain;
    std::map<uint32_t, int32_t> statics;
    uint32_t terrainLimit = 0;
    uint32_t staticsLimit = 0;
};

std::array<FacetDiffs, kFacetCount> g_facets;

// Terrain drawing asks for the same block many times in a row.
struct MapDiffMemory {
    int32_t facet = -1;
    int64_t block = -1;
    int32_t result = -1;
} g_lastMapDiff;

void CheckFacet(int32_t facet)
{
    if (facet < 0 || facet >= kFacetCount)
        ReportFatal("Facet %d is not a valid facet.\n", facet);
}

void ReadList(const char* pattern, int32_t facet, uint32_t limit, std::map<uint32_t, int32_t>& list)
{
    list.clear();
    // A facet the server gave no differences has nothing to read: its file is not even looked
    // up (start-up loads the lists before any limit is announced).
    if (limit == 0)
        return;
    char name[32];
    std::snprintf(name, sizeof name, pattern, facet);
    // Read in blocks of entries without a stream: a stream's buffer was made for each list at
    // every load, and a read call went through it for each four bytes.
    const int fd = open(ResolveFilePath(MakeExePath(name)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    uint8_t bytes[4096];
    size_t held = 0;
    uint32_t ordinal = 0;
    while (ordinal < limit) {
        const ssize_t got = read(fd, bytes + held, sizeof bytes - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        held += static_cast<size_t>(got);
        size_t at = 0;
        for (; at + 4 <= held && ordinal < limit; at += 4, ++ordinal)
            list[ReadLe32(bytes + at)] = static_cast<int32_t>(ordinal);
        // A part of an entry waits for the rest.
        std::memmove(bytes, bytes + at, held - at);
        held -= at;
    }
    close(fd);
}

int32_t Lookup(const std::map<uint32_t, int32_t>& list, uint32_t block)
{
    auto it = list.find(block);
    return it == list.end() ? -1 : it->second;
}

} // namespace

void SetDiffListLimits(int32_t facet, uint32_t terrainLimit, uint32_t staticsLimit)
{
    CheckFacet(facet);
    g_facets[static_cast<size_t>(facet)].terrainLimit = terrainLimit;
    g_facets[static_cast<size_t>(facet)].staticsLimit = staticsLimit;
}

void LoadDiffLists()
{
    // The remembered answer belongs to the lists being replaced.
    g_lastMapDiff = MapDiffMemory{};
    for (int32_t facet = 0; facet < kFacetCount; ++facet) {
        FacetDiffs& f = g_facets[static_cast<size_t>(facet)];
        ReadList("stadifl%d.mul", facet, f.staticsLimit, f.statics);
    }
    for (int32_t facet = 0; facet < kFacetCount; ++facet) {
        FacetDiffs& f = g_facets[static_cast<size_t>(facet)];
        ReadList("mapdifl%d.mul", facet, f.terrainLimit, f.terrain);
    }
}

int32_t FindMapDiff(uint32_t block, int32_t facet)
{
    CheckFacet(facet);
    if (g_lastMapDiff.facet == facet && g_lastMapDiff.block == static_cast<int64_t>(block))
        return g_lastMapDiff.result;
    int32_t ordinal = Lookup(g_facets[static_cast<size_t>(facet)].terrain, block);
    // A list that names a record past the end of the difference file replaces nothing.
    if (ordinal >= 0 && GetMulRecord(kMulMapDif0 + facet, ordinal) == nullptr)
        ordinal = -1;
    g_lastMapDiff = {facet, static_cast<int64_t>(block), ordinal};
    return ordinal;
}

int32_t FindStaticsDiff(uint32_t block, int32_t facet)
{
    CheckFacet(facet);
    int32_t ordinal = Lookup(g_facets[static_cast<size_t>(facet)].statics, block);
    int32_t indexRow = kMulStaDifI0 + 2 * facet;
    if (ordinal >= 0 &&
        (static_cast<int64_t>(ordinal) + 1) * kMulIndexEntrySize > GetMulFileSize(indexRow))
        ordinal = -1;
    return ordinal;
}
