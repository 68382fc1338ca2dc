/*
 * Keeps a table of three replacement bodies per body, filled from text lines and read through two
 * bounds-checked getters. The table is allocated by the first load and lives until
 * FreeBodyConversion; before and after that the getters answer null or -1.
 */
#include "core/BodyConversion.h"
#include "core/TextLines.h"

#include "core/DataFiles.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr size_t kMaxLineLength = 255;
constexpr size_t kMaxFileSize = 16u << 20;

std::unique_ptr<std::array<int32_t, 3>[]> g_bodyConversion;

// The line "5 100" stores {100, -1, -1} for body 5, while "5" alone is skipped because at least
// one replacement must be read.
void ApplyLine(std::string line)
{
    if (line.size() > kMaxLineLength)
        line.resize(kMaxLineLength);
    if (line.empty() || line[0] == '#')
        return;
    int body = 0;
    int replacement[3] = {-1, -1, -1};
    // A line may name fewer than three replacements; the missing ones stay "none".
    if (std::sscanf(line.c_str(), "%d %d %d %d", &body, &replacement[0], &replacement[1], &replacement[2]) < 2)
        return;
    if (body < 0 || body >= kBodyConversionBodies)
        return;
    // The whole entry is replaced, so a later line for the same body also clears sets it does not
    // name.
    g_bodyConversion[body] = {replacement[0], replacement[1], replacement[2]};
}

} // namespace

void LoadBodyConversionFromText(std::string_view text)
{
    // A second load writes over the existing table; bodies it does not mention keep their earlier
    // entries.
    if (!g_bodyConversion) {
        g_bodyConversion = std::make_unique<std::array<int32_t, 3>[]>(kBodyConversionBodies);
        for (int32_t i = 0; i < kBodyConversionBodies; ++i)
            g_bodyConversion[i] = {-1, -1, -1};
    }
    ForEachLine(text, std::string::npos, [](std::string& line) { ApplyLine(std::move(line)); });
}

bool LoadBodyConversionFromFile(const std::string& path)
{
    std::optional<std::string> text = ReadTextFile(path, kMaxFileSize);
    if (!text)
        return false;
    LoadBodyConversionFromText(*text);
    return true;
}

bool LoadBodyConversion() { return LoadBodyConversionFromFile(FindDataFile("bodyconv.def").string()); }

// Pointers handed out by GetBodyConversions dangle after this.
void FreeBodyConversion() { g_bodyConversion.reset(); }

const int32_t* GetBodyConversions(int32_t body)
{
    if (!g_bodyConversion || body < 0 || body >= kBodyConversionBodies)
        return nullptr;
    return g_bodyConversion[body].data();
}

int32_t GetBodyConversion(int32_t body, int32_t which)
{
    if (!g_bodyConversion || body < 0 || body >= kBodyConversionBodies || which < 0 || which > 2)
        return -1;
    return g_bodyConversion[body][static_cast<size_t>(which)];
}
