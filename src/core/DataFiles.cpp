#include "core/DataFiles.h"

#include "core/FileManager.h"

#include <cstdio>
#include <unistd.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <cerrno>
#include <string>
#include <system_error>

namespace {

std::function<void()> g_atomicWriteHook;

bool WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteInPlace(const std::filesystem::path& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    return ok;
}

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

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, size_t maxSize)
{
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, maxSize);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.empty() || !path.has_filename())
        return false;
    std::string temp = path.string() + ".tmpXXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        // A folder that refuses new files may still hold a writable file of ours.
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec) && WriteInPlace(path, bytes);
    }
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && g_atomicWriteHook)
        g_atomicWriteHook();
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void SetAtomicWriteHookForTesting(std::function<void()> hook) { g_atomicWriteHook = std::move(hook); }
