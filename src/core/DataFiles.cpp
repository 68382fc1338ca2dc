#include "core/DataFiles.h"

#include "core/FileManager.h"

#include <cstdio>
#include <string>
#include <system_error>

namespace {

constexpr size_t kMaxNameLength = 255;

std::filesystem::path& DataDirectory()
{
    static std::filesystem::path folder;
    return folder;
}

} // namespace

void SetDataDirectory(const std::filesystem::path& folder) { DataDirectory() = folder; }

const std::filesystem::path& GetDataDirectory() { return DataDirectory(); }

bool IsValidDataFileName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength || name.find('\0') != std::string_view::npos)
        return false;
    // "/x", "\x" and drive-qualified "C:x" all escape the folder the name is joined to.
    if (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::filesystem::path FindDataFile(std::string_view name)
{
    if (!IsValidDataFileName(name))
        return {};
    std::string text(name);
    if (!DataDirectory().empty())
        return ResolveFilePath((DataDirectory() / "").string() + text);
    if (IsFileManagerStarted()) {
        for (int32_t i = 0; i < GetSearchPathCount(); ++i) {
            if (const char* found = FindInSearchPath(GetSearchPath(i), text.c_str()))
                return ResolveFilePath(found);
        }
        return ResolveFilePath(MakeExePath(text.c_str()));
    }
    return ResolveFilePath(text);
}

std::optional<std::vector<uint8_t>> ReadDataFile(std::string_view name, size_t maxSize)
{
    std::filesystem::path path = FindDataFile(name);
    if (path.empty())
        return std::nullopt;
    return ReadWholeFile(path, maxSize);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxSize)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got = 0;
    bool failed = false;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        if (got > maxSize - bytes.size()) {
            failed = true;
            break;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    failed = failed || std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    if (path.empty() || !path.has_filename())
        return false;
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temporary, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}
