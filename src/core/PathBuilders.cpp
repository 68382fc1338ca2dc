// Directory discovery, the search-path list, the two path builders and the case-blind path
// resolution that lets Windows-spelt names find files on this system.
#include "core/FileManager.h"
#include "core/FileManagerLocal.h"
#include "core/Report.h"

#include "platform/FileStamp.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kBuilderCapacity = 1024;
constexpr size_t kJoinedPathLimit = 4092;
constexpr size_t kExeDirectoryLimit = 259;
constexpr size_t kDiscDirectoryCapacity = 1024;

const char kNotInstalled[] =
    "Velmora Online does not appear to be installed correctly on your system. Please re-install "
    "QV by running the setup.exe program located on your QV CD-ROM\n";
const char kNotInstalledValue[] =
    "Velmora Online does not appear to be installed correctly on your system. Please re-install "
    "QV by running the setup.exe program located on your QV CD-ROM.\n";

// Separators appended by this program; names from the data may use either kind.
constexpr char kSeparator = '/';

bool EndsInSeparator(std::string_view text)
{
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(ResolveFilePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The client directory: the "-r" folder, else the setting ExePath. ExePath names the program
// on Windows installs (its folder is kept); a value that is itself a folder is taken whole.
void ReadExeDirectory(FileManagerState& s)
{
    if (!s.commandLineDirectory.empty()) {
        std::string dir = s.commandLineDirectory;
        if (!EndsInSeparator(dir))
            dir += kSeparator;
        if (dir.size() > kExeDirectoryLimit)
            dir.resize(kExeDirectoryLimit);
        s.exeDirectory = dir;
        s.hasExeDirectory = true;
        AddSearchPath(dir);
        return;
    }
    std::optional<std::string> value = platform::ReadSettingValue(kInstallSettingsKey, "ExePath");
    if (!value) {
        // Without a registry the missing key and the missing value are one case; the first
        // text is the one for a machine where nothing was installed.
        ReportFatal("%s", kNotInstalled);
    }
    if (value->find('\0') != std::string::npos)
        ReportFatal("%s", kNotInstalledValue);
    std::string dir = *value;
    if (IsDirectory(dir)) {
        if (!EndsInSeparator(dir))
            dir += kSeparator;
    } else {
        size_t cut = dir.find_last_of("\\/");
        dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
    }
    s.exeDirectory = dir;
    s.hasExeDirectory = true;
}

void ReadDiscDirectory(FileManagerState& s)
{
    s.discDirectory.clear();
    std::optional<std::string> value = platform::ReadSettingValue(kInstallSettingsKey, "InstCDPath");
    if (!value || value->empty())
        return;
    if (value->size() >= kDiscDirectoryCapacity)
        ReportBrokenAssumption();
    s.discDirectory = *value;
    if (!EndsInSeparator(s.discDirectory))
        s.discDirectory += kSeparator;
    s.discDirectory += "client";
    s.discDirectory += kSeparator;
}

bool EqualsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The names of the folders read for case-blind matches. Start-up looks up some two hundred
// misspelt or missing names in the same few folders; each read costs an open and a walk of the
// folder, where checking a kept listing costs one stat. A listing is used while the folder's
// stamp holds the same names, and only when the folder had settled before the read
// (platform/FileStamp.h); a folder that had not is read again each time, as without the kept
// names.
struct FolderListing {
    FileStamp stamp;
    bool trusted = false;
    std::vector<std::string> names; // in the order the folder gives them
};

std::mutex g_listingsMutex;
std::unordered_map<std::string, FolderListing> g_listings;

// Reads folder's names into listing; false when it cannot be read. Called with the listings'
// mutex held.
bool ReadListing(const char* folder, const struct stat& st, FolderListing& listing)
{
    const timespec readAt = FileStamp::ReadClock();
    // The entries are read in blocks into one buffer kept for every read: a folder that keeps
    // changing is read at every miss, and the stream opendir makes allocates a buffer of 32 KB
    // each time.
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    alignas(dirent64) static char buffer[32768];
    listing.names.clear();
    for (;;) {
        const ssize_t got = getdents64(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            listing.names.emplace_back(entry->d_name);
        }
    }
    close(fd);
    listing.stamp = FileStamp::Of(st);
    listing.trusted = listing.stamp.FolderSettled(readAt);
    return true;
}

// The listing of folder (key) as it stands, read again when the folder changed; null when it
// cannot be read. Called with the listings' mutex held.
const FolderListing* CurrentListing(const std::string& key, const struct stat& st)
{
    FolderListing& listing = g_listings[key];
    if (!listing.trusted || !listing.stamp.SameFolderNames(FileStamp::Of(st))) {
        if (!ReadListing(key.c_str(), st, listing)) {
            g_listings.erase(key);
            return nullptr;
        }
    }
    return &listing;
}

// Finds the entry of folder whose name equals component without case (the first the folder
// gives); empty when none.
// known, when given, is the folder's status as just read by the caller.
std::string MatchInFolder(const std::string& folder, const std::string& component, const struct stat* known = nullptr)
{
    static const std::string kWorkingFolder = ".";
    const std::string& key = folder.empty() ? kWorkingFolder : folder;
    const char* path = key.c_str();
    struct stat st {};
    if (known != nullptr)
        st = *known;
    else if (stat(path, &st) != 0)
        return {};
    if (!S_ISDIR(st.st_mode))
        return {};
    std::lock_guard<std::mutex> lock(g_listingsMutex);
    const FolderListing* listing = CurrentListing(key, st);
    if (listing == nullptr)
        return {};
    // Names equal without case have the same length: most names are passed over on that.
    for (const std::string& name : listing->names)
        if (name.size() == component.size() && EqualsNoCase(name.c_str(), component.c_str()))
            return name;
    return {};
}

} // namespace

void SetExeDirectory(std::string_view directory)
{
    FileManagerData().commandLineDirectory = std::string(directory);
}

void InitFileManager()
{
    FileManagerState& s = FileManagerData();
    if (s.initialised)
        return;
    s.openFiles.clear();
    s.openFiles.reserve(64);
    s.searchPaths.clear();
    s.searchPaths.reserve(kMaxSearchPaths + 1);
    s.exeDirectory.clear();
    s.hasExeDirectory = false;
    s.discDirectory.clear();
    s.started = true;

    ReadExeDirectory(s);
    if (!s.hasExeDirectory)
        ReportBrokenAssumption();
    AddSearchPath(s.exeDirectory);

    ReadDiscDirectory(s);
    if (!s.discDirectory.empty())
        AddSearchPath(s.discDirectory);

    AddSearchPath(s.exeDirectory + "tutorial" + kSeparator);
    AddSearchPath(s.discDirectory + "tutorial" + kSeparator);
    s.initialised = true;
}

void ShutdownFileManager()
{
    FileManagerState& s = FileManagerData();
    if (!s.initialised)
        return;
    s.exeDirectory.clear();
    s.hasExeDirectory = false;
    s.discDirectory.clear();
    s.searchPaths.clear();
    s.openFiles.clear();
    s.pathBuffer.clear();
    s.started = false;
    s.initialised = false;
}

bool IsFileManagerStarted() { return FileManagerData().initialised; }

void AddSearchPath(std::string_view path)
{
    EnsureFileManager();
    FileManagerState& s = FileManagerData();
    if (path.size() >= kSearchPathCapacity || static_cast<int32_t>(s.searchPaths.size()) >= kMaxSearchPaths)
        ReportBrokenAssumption();
    s.searchPaths.push_back({std::string(path)});
}

const SearchPathEntry* GetSearchPath(int32_t index)
{
    EnsureFileManager();
    FileManagerState& s = FileManagerData();
    if (index < 0 || index >= static_cast<int32_t>(s.searchPaths.size()))
        return nullptr;
    return &s.searchPaths[static_cast<size_t>(index)];
}

int32_t GetSearchPathCount()
{
    EnsureFileManager();
    return static_cast<int32_t>(FileManagerData().searchPaths.size());
}

const char* FindInSearchPath(const SearchPathEntry* entry, const char* name)
{
    if (entry == nullptr || name == nullptr)
        ReportBrokenAssumption();
    FileManagerState& s = FileManagerData();
    if (entry->path.size() + std::strlen(name) >= kJoinedPathLimit)
        ReportBrokenAssumption();
    s.pathBuffer = entry->path + name;
    return FileExistsNoCase(s.pathBuffer) ? s.pathBuffer.c_str() : nullptr;
}

const char* GetExeDirectory()
{
    EnsureFileManager();
    FileManagerState& s = FileManagerData();
    if (!s.hasExeDirectory)
        ReportBrokenAssumption();
    return s.exeDirectory.c_str();
}

const char* GetDiscDirectory()
{
    EnsureFileManager();
    return FileManagerData().discDirectory.c_str();
}

const char* MakeExePath(const char* name)
{
    static char result[kBuilderCapacity];
    // Joined in place: the data files' paths are built by the hundred at start-up.
    std::string_view folder = GetExeDirectory();
    if (folder.empty())
        folder = "./";
    const std::string_view separator = EndsInSeparator(folder) ? "" : "/";
    const std::string_view file = name == nullptr ? "" : name;
    if (folder.size() + separator.size() + file.size() >= kBuilderCapacity)
        ReportBrokenAssumption();
    char* out = std::copy(folder.begin(), folder.end(), result);
    out = std::copy(separator.begin(), separator.end(), out);
    out = std::copy(file.begin(), file.end(), out);
    *out = '\0';
    return result;
}

const char* MakeDiscPath(const char* name)
{
    static char result[kBuilderCapacity];
    std::string path = GetDiscDirectory();
    if (!path.empty() && !EndsInSeparator(path))
        path += kSeparator;
    path += name == nullptr ? "" : name;
    // Without a disc directory the name stands alone, relative to the working directory, as
    // the relative "tutorial" search path does.
    if (path.empty())
        ReportFatal("No support for this hardware version of the client.\n");
    if (path.size() >= kBuilderCapacity)
        ReportBrokenAssumption();
    std::memcpy(result, path.c_str(), path.size() + 1);
    return result;
}

std::string ResolveFilePath(std::string_view path)
{
    struct stat status {};
    bool spelt = false;
    return ResolveFilePath(path, status, spelt);
}

std::string ResolveFilePath(std::string_view path, struct stat& status, bool& spelt)
{
    spelt = false;
    std::string unixPath(path);
    // Found with the library's search, not a test of every character: most paths have none.
    for (size_t at = unixPath.find('\\'); at != std::string::npos; at = unixPath.find('\\', at + 1))
        unixPath[at] = '/';
    if (unixPath.empty())
        return unixPath;
    if (stat(unixPath.c_str(), &status) == 0) {
        spelt = true;
        return unixPath;
    }
    struct stat st {};

    // Walk the components; keep each one that exists as spelt, else look for it without case.
    std::string resolved = unixPath[0] == '/' ? "/" : "";
    size_t pos = unixPath[0] == '/' ? 1 : 0;
    // The status of the folder the walk starts in, when the search below read it.
    struct stat startFolder {};
    bool startFolderKnown = false;
    // The shortest start of the path as spelt that is known to be missing (so is all below it).
    size_t missingFrom = unixPath.size();
    // Most names that miss lie in a folder, or one below a folder, that exists as spelt (a file
    // missing or misspelt in the data folder): every part up to that folder would be kept as
    // spelt, so the walk starts below it. A doubled separator is left to the walk, which drops it.
    if (unixPath.find("//") == std::string::npos) {
        size_t slash = unixPath.size();
        for (int level = 0; level < 2; ++level) {
            slash = slash > 0 ? unixPath.rfind('/', slash - 1) : std::string::npos;
            if (slash == std::string::npos || slash == 0 || slash + 1 == unixPath.size())
                break;
            // The folder's path in place, cut at the separator for the call.
            unixPath[slash] = '\0';
            const bool exists = stat(unixPath.c_str(), &startFolder) == 0;
            unixPath[slash] = '/';
            if (exists) {
                resolved = unixPath.substr(0, slash + 1);
                pos = slash + 1;
                startFolderKnown = true;
                break;
            }
            missingFrom = slash;
        }
    }
    bool matching = true;
    while (pos <= unixPath.size()) {
        size_t next = unixPath.find('/', pos);
        if (next == std::string::npos)
            next = unixPath.size();
        std::string component = unixPath.substr(pos, next - pos);
        bool last = next == unixPath.size();
        pos = next + 1;
        if (component.empty()) {
            if (last && !resolved.empty() && resolved.back() != '/')
                resolved += '/';
            continue;
        }
        std::string candidate = resolved + component;
        // A start of the path as given that was just found missing is not asked again.
        const bool knownMissing = candidate.size() >= missingFrom && unixPath.compare(0, candidate.size(), candidate) == 0;
        if (matching && component != "." && component != ".." && (knownMissing || stat(candidate.c_str(), &st) != 0)) {
            std::string match = MatchInFolder(resolved, component, startFolderKnown ? &startFolder : nullptr);
            if (match.empty())
                matching = false;
            else
                candidate = resolved + match;
        }
        startFolderKnown = false;
        resolved = candidate;
        if (!last)
            resolved += '/';
    }
    return resolved;
}

bool ResolveNamesInFolder(std::string_view folder, std::span<const char* const> names, std::vector<std::string>& paths)
{
    std::string key(folder);
    std::replace(key.begin(), key.end(), '\\', '/');
    if (key.empty() || key.back() != '/' || key.find("//") != std::string::npos)
        return false;
    for (const char* name : names)
        if (name == nullptr || *name == '\0' || std::strpbrk(name, "/\\") != nullptr || !std::strcmp(name, ".") ||
            !std::strcmp(name, ".."))
            return false;
    struct stat st {};
    if (stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::lock_guard<std::mutex> lock(g_listingsMutex);
    const FolderListing* listing = CurrentListing(key, st);
    if (listing == nullptr)
        return false;
    paths.assign(names.size(), std::string());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        // The name as spelt first, as a look at the path would find it; else the folder's first
        // name equal to it without case.
        const std::string* match = nullptr;
        for (const std::string& entry : listing->names)
            if (entry == name) {
                match = &entry;
                break;
            }
        if (match == nullptr)
            for (const std::string& entry : listing->names)
                if (entry.size() == name.size() && EqualsNoCase(entry.c_str(), names[i])) {
                    match = &entry;
                    break;
                }
        if (match != nullptr)
            paths[i] = key + *match;
    }
    return true;
}

FILE* OpenFileNoCase(std::string_view path, const char* mode)
{
    return std::fopen(ResolveFilePath(path).c_str(), mode);
}

bool FileExistsNoCase(std::string_view path, int64_t* size)
{
    struct stat st {};
    if (stat(ResolveFilePath(path).c_str(), &st) != 0)
        return false;
    if (size != nullptr)
        *size = static_cast<int64_t>(st.st_size);
    return true;
}
