/*
 * Turns Windows-style names into paths below a data folder and reads or writes whole files.
 * ReadTextDataFile chains the folder, the resolver and the reader; the writer takes a finished
 * path and does no name matching.
 */
#include "core/TextFiles.h"

#include <cstdio>
#include <string>
#include <strings.h>
#include <system_error>

namespace {

std::filesystem::path& DataDirectory()
{
    static std::filesystem::path folder = ".";
    return folder;
}

} // namespace

void SetTextDataDirectory(const std::filesystem::path& folder) { DataDirectory() = folder; }
const std::filesystem::path& GetTextDataDirectory() { return DataDirectory(); }

std::filesystem::path ResolveTextFile(const std::filesystem::path& folder, std::string_view name)
{
    std::filesystem::path path = folder;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string part(name.substr(start, end - start));
        start = end + 1;
        // Leading, doubled and trailing separators give empty parts, so a name starting with a
        // backslash still lands below the folder.
        if (part.empty())
            continue;
        std::filesystem::path exact = path / part;
        std::error_code ec;
        // An exact match wins over one that differs in case and saves the scan. With no match the
        // part stays as given, and later parts are joined to it.
        if (!std::filesystem::exists(exact, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
                if (strcasecmp(entry.path().filename().c_str(), part.c_str()) == 0) {
                    exact = entry.path();
                    break;
                }
            }
        }
        path = exact;
    }
    return path;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadTextDataFile(std::string_view name)
{
    return ReadWholeFile(ResolveTextFile(GetTextDataDirectory(), name));
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes the last bytes and can fail itself, so it stands first in the condition and
    // runs even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temporary, path, ec);
    if (!ok || ec) {
        // The old file is still in place here; only the temporary one goes.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}
