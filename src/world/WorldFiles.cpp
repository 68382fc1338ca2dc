/*
 * Turns a bare file name into a path inside one process-wide directory and reads files whole into
 * memory. The two steps are separate: the reader opens exactly the path it is given, so a name has
 * to be resolved first to get the directory and the case matching.
 */
#include "world/WorldFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

std::string& DataDirectory()
{
    static std::string directory;
    return directory;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 can be,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

void SetWorldDataDirectory(const std::string& directory) { DataDirectory() = directory; }

const std::string& GetWorldDataDirectory() { return DataDirectory(); }

std::string WorldDataPath(const std::string& name)
{
    namespace fs = std::filesystem;
    fs::path folder = DataDirectory().empty() ? fs::path(".") : fs::path(DataDirectory());
    fs::path exact = folder / name;
    std::error_code ec;
    if (fs::exists(exact, ec))
        return exact.string();
    // Reached only when the exact spelling is absent. An error opening or stepping the listing
    // sets ec and ends the loop without throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualNoCase(it->path().filename().string(), name))
            return it->path().string();
    }
    return exact.string();
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxSize)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Checked before appending, so a file of exactly maxSize bytes still passes.
        if (bytes.size() + got > maxSize) {
            std::fclose(file);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart and needs the file
    // still open.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return bytes;
}
