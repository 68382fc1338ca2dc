#include "core/DataFiles.h"
#include "core/WritableDataFiles.h"

#include "core/FileManager.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace {

AtomicWriteObserver* g_atomicWriteObserver = nullptr;

struct SystemFileWriteLayer final : FileWriteLayer {
    int MakeTemporaryFile(std::string& pathTemplate) override { return ::mkstemp(pathTemplate.data()); }
    ssize_t Write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
};

FileWriteLayer& SystemLayer()
{
    static SystemFileWriteLayer layer;
    return layer;
}

FileWriteLayer* g_fileWriteLayer = nullptr;

FileWriteLayer& Layer() { return g_fileWriteLayer != nullptr ? *g_fileWriteLayer : SystemLayer(); }

bool WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = Layer().Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

constexpr size_t kMaxNameLength = 255;

std::filesystem::path& DataDirectory()
{
    static std::filesystem::path folder;
    return folder;
}

// The data folder's path with a separator after it, the start of every name looked up in it.
std::string& DataDirectoryPrefix()
{
    static std::string prefix;
    return prefix;
}

} // namespace

void SetDataDirectory(const std::filesystem::path& folder)
{
    DataDirectory() = folder;
    DataDirectoryPrefix() = folder.empty() ? std::string() : (folder / "").string();
}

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

std::filesystem::path FindDataFile(std::string_view name) { return FindDataFileText(name); }

std::string FindDataFileText(std::string_view name)
{
    struct stat status {};
    bool spelt = false;
    return FindDataFileText(name, status, spelt);
}

std::string FindDataFileText(std::string_view name, struct stat& status, bool& spelt)
{
    spelt = false;
    if (!IsValidDataFileName(name))
        return {};
    if (!DataDirectory().empty()) {
        const std::string& prefix = DataDirectoryPrefix();
        std::string path;
        path.reserve(prefix.size() + name.size());
        path.append(prefix).append(name);
        return ResolveFilePath(path, status, spelt);
    }
    std::string text(name);
    if (IsFileManagerStarted()) {
        for (int32_t i = 0; i < GetSearchPathCount(); ++i) {
            if (const char* found = FindInSearchPath(GetSearchPath(i), text.c_str()))
                return ResolveFilePath(found, status, spelt);
        }
        return ResolveFilePath(MakeExePath(text.c_str()), status, spelt);
    }
    return ResolveFilePath(text, status, spelt);
}

std::optional<std::vector<uint8_t>> ReadDataFile(std::string_view name, size_t maxSize)
{
    std::filesystem::path path = FindDataFile(name);
    if (path.empty())
        return std::nullopt;
    return ReadWholeFile(path, maxSize);
}

namespace {

// The paths ResolveFilePath gives in the data folder for each name, with an empty path for a name
// that names no file there (or is refused): plain names and names in one subfolder, found in the
// listings of the folder and the subfolder. False when the names or the folder need the full
// resolution of each name.
bool FindDataFilesInFolder(std::span<const std::string> names, std::vector<std::string>& paths)
{
    if (DataDirectory().empty())
        return false;
    std::vector<const char*> rootNames;
    std::vector<size_t> rootOf(names.size(), SIZE_MAX), subOf(names.size(), SIZE_MAX);
    std::vector<const char*> subNames;
    std::vector<std::string> leaves(names.size());
    std::string_view subfolder;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (!IsValidDataFileName(name))
            continue;
        const size_t cut = name.find_first_of("\\/");
        if (cut == std::string::npos) {
            rootOf[i] = rootNames.size();
            rootNames.push_back(name.c_str());
            continue;
        }
        const std::string_view folder = std::string_view(name).substr(0, cut);
        leaves[i] = name.substr(cut + 1);
        if (leaves[i].find_first_of("\\/") != std::string::npos || (!subfolder.empty() && folder != subfolder))
            return false;
        subfolder = folder;
        subOf[i] = subNames.size();
        subNames.push_back(leaves[i].c_str());
    }
    const std::string subfolderName(subfolder);
    if (!subNames.empty())
        rootNames.push_back(subfolderName.c_str());
    std::vector<std::string> rootPaths, subPaths;
    if (!ResolveNamesInFolder(DataDirectoryPrefix(), rootNames, rootPaths))
        return false;
    bool subListed = false;
    if (!subNames.empty() && !rootPaths.back().empty()) {
        // A subfolder the listing names but that cannot be listed (a file of that name) is left
        // to the full resolution.
        if (!ResolveNamesInFolder(rootPaths.back() + "/", subNames, subPaths))
            return false;
        subListed = true;
    }
    paths.assign(names.size(), std::string());
    for (size_t i = 0; i < names.size(); ++i) {
        if (rootOf[i] != SIZE_MAX)
            paths[i] = std::move(rootPaths[rootOf[i]]);
        else if (subOf[i] != SIZE_MAX && subListed)
            paths[i] = std::move(subPaths[subOf[i]]);
    }
    return true;
}

} // namespace

std::optional<std::vector<uint8_t>> ReadFirstDataFile(std::span<const std::string> names, size_t& which, size_t maxSize)
{
    std::vector<std::string> paths;
    const bool found = FindDataFilesInFolder(names, paths);
    for (size_t i = 0; i < names.size(); ++i) {
        std::optional<std::vector<uint8_t>> bytes;
        if (!found)
            bytes = ReadDataFile(names[i], maxSize);
        else if (!paths[i].empty())
            bytes = ReadWholeFile(paths[i], maxSize);
        if (bytes) {
            which = i;
            return bytes;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxSize)
{
    // Opened without waiting: a FIFO or a device under a file's name would otherwise block the
    // open or the read for ever. Only regular files are read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Read straight into a buffer of the size the file has now, one byte more to meet its end:
    // a buffer grown block by block copies the bytes again at every growth, which for the data
    // files is most of the start-up. A file that grows meanwhile is still read to its end.
    const auto known = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
    std::vector<uint8_t> bytes(std::min(known, maxSize) + 1);
    size_t used = 0;
    bool failed = false;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(std::max<size_t>(bytes.size() * 2, 65536));
        ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        if (static_cast<size_t>(got) > maxSize - used) {
            failed = true;
            break;
        }
        used += static_cast<size_t>(got);
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    bytes.resize(used);
    return bytes;
}

std::optional<bool> ParseWholeFile(const std::filesystem::path& path, size_t maxSize,
                                   bool (*parse)(const uint8_t* data, size_t size))
{
    // Opened as ReadWholeFile opens: never waiting on a FIFO or a device.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        struct stat st {};
        const bool mappable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
        if (mappable && static_cast<uint64_t>(st.st_size) > maxSize) {
            ::close(fd);
            return std::nullopt;
        }
        void* view = mappable ? ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                              : MAP_FAILED;
        ::close(fd);
        if (view != MAP_FAILED) {
            const bool parsed = parse(static_cast<const uint8_t*>(view), static_cast<size_t>(st.st_size));
            ::munmap(view, static_cast<size_t>(st.st_size));
            return parsed;
        }
    }
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, maxSize);
    if (!bytes)
        return std::nullopt;
    return parse(bytes->data(), bytes->size());
}

bool IsAtomicWriteTempName(std::string_view name)
{
    // "<name>.tmpXXXXXX", the six characters being mkstemp's letters and digits.
    constexpr std::string_view kMark = ".tmp";
    if (name.size() < kMark.size() + 7)
        return false;
    std::string_view tail = name.substr(name.size() - 6);
    for (char c : tail)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return name.substr(name.size() - 6 - kMark.size(), kMark.size()) == kMark;
}

int32_t RemoveLeftoverTempFiles(const std::filesystem::path& folder, int32_t depth)
{
    int32_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Links are never followed: only the folder's own files are ours to remove.
        std::filesystem::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (std::filesystem::is_directory(status)) {
            if (depth > 0)
                removed += RemoveLeftoverTempFiles(it->path(), depth - 1);
        } else if (std::filesystem::is_regular_file(status) && IsAtomicWriteTempName(it->path().filename().string())) {
            if (::unlink(it->path().c_str()) == 0)
                ++removed;
        }
    }
    return removed;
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
    // Never rewritten in place when no temporary file can be made: a truncate followed by a
    // kill or a full disk would leave the old file empty, worse than keeping it unchanged.
    int fd = Layer().MakeTemporaryFile(temp);
    if (fd < 0)
        return false;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && g_atomicWriteObserver != nullptr)
        g_atomicWriteObserver->BeforeRename();
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (ok)
            savedErrno = errno;
        ::unlink(temp.c_str());
        errno = savedErrno;
        return false;
    }
    return true;
}

namespace {
bool g_saveFailureReported = false;
} // namespace

void ReportSaveFailure(std::string_view file, int cause)
{
    if (g_saveFailureReported)
        return;
    g_saveFailureReported = true;
    const char* reason = cause != 0 ? std::strerror(cause) : "the write failed";
    // The callers name their files as they open them, most relative to the user folder.
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(std::filesystem::path(file), error);
    const std::string named = error || whole.empty() ? std::string(file) : whole.lexically_normal().string();
    // Short lines: a message box does not wrap its text.
    const std::string text = "Settings could not be saved.\n\n" + named + ": " + reason +
                             ".\n\nThe files saved before are kept;\nchanges made now last until you quit.";
    // Both backends echo the box on stderr, where a maintainer finds the cause.
    platform::GetBackend().ShowMessageBox(text, "Settings not saved", platform::MessageBoxIcon::Warning);
}

void ResetSaveFailureReportForTesting() { g_saveFailureReported = false; }

void SetAtomicWriteObserver(AtomicWriteObserver* observer) { g_atomicWriteObserver = observer; }

void SetFileWriteLayer(FileWriteLayer* layer) { g_fileWriteLayer = layer; }

bool IsDataFileWritable(std::string_view name)
{
    const std::filesystem::path path = FindDataFile(name);
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
}
