// The terrain and statics difference lists: which blocks of a facet are replaced by records of
// the facet's difference files.
#include "core/FileManager.h"
#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "core/Report.h"

#include <array>
#include <cstdio>
#include <map>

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
    FILE* file = OpenFileNoCase(MakeExePath(name), "rb");
    if (file == nullptr)
        return;
    uint8_t bytes[4];
    for (uint32_t ordinal = 0; ordinal < limit && std::fread(bytes, 1, 4, file) == 4; ++ordinal) {
        uint32_t block = ReadLe32(bytes);
        list[block] = static_cast<int32_t>(ordinal);
    }
    std::fclose(file);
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
