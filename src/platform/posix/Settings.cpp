#include "platform/Platform.h"
#include "platform/FileStamp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using Store = std::map<std::string, std::map<std::string, std::string>>;

std::mutex g_settingsMutex;
Store g_overrides;
// Named by the command line before anything else runs; read on the main thread.
std::string g_userFolderOverride;

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string SettingsFile()
{
    if (const char* path = getenv("VELMORA_SETTINGS_FILE"); path != nullptr && path[0] != '\0')
        return path;
    std::string folder = UserConfigDirectory();
    return folder.empty() ? std::string() : folder + "/settings.ini";
}

// The file holds "[key]" lines followed by "name=value" lines. Keys and names compare without
// case, as registry paths do.
Store Parse(std::string_view all)
{
    Store store;
    std::string section;
    // The section's values, looked up at its first value: a section without any is not kept.
    std::map<std::string, std::string>* values = nullptr;
    for (size_t pos = 0; pos < all.size();) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = Lower(line.substr(1, line.size() - 2));
            values = nullptr;
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string_view::npos || section.empty())
            continue;
        if (values == nullptr)
            values = &store[section];
        (*values)[Lower(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    return store;
}

// The store as this process last wrote it, or read it from a file that had settled, with the file
// it came from. Start-up reads and stores a few dozen values one at a time (the system report
// marks each of its stages), and each of them opened, read and parsed the whole file again; a file
// whose stamp is still the one seen holds the same text, and one stat tells. Another program
// replacing the file (a new inode, as every writer of this file does) or editing it in place (a
// new size or modification time) makes the next access read it again.
struct KeptStore {
    bool valid = false;
    std::string path;
    FileStamp stamp;
    Store store;
};
KeptStore g_kept;
// What the last load read from a file that was missing or had not settled.
Store g_unkept;

// The file's store; exists tells whether there is a regular file at path. Called with the
// settings mutex held; the store stays as it is until the next load or write (a look-up reads it
// in place rather than copying every key's values).
const Store& Load(const std::string& path, bool* exists = nullptr)
{
    if (exists != nullptr)
        *exists = false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        g_kept.valid = false;
        g_unkept.clear();
        return g_unkept;
    }
    if (g_kept.valid && g_kept.path == path && g_kept.stamp.SameContents(FileStamp::Of(st))) {
        if (exists != nullptr)
            *exists = true;
        return g_kept.store;
    }
    g_kept.valid = false;
    // Read whole (the file is small), then split into lines. Opened without waiting, and only a
    // regular file is read: anything else (a FIFO would block the read for ever) holds no
    // settings.
    const timespec readAt = FileStamp::ReadClock();
    std::string text;
    bool regular = false;
    if (int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); fd >= 0) {
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            regular = true;
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
    }
    if (exists != nullptr)
        *exists = regular;
    // Kept only when what was read is the whole file as it was measured, and it had settled.
    const FileStamp stamp = FileStamp::Of(st);
    if (regular && text.size() == static_cast<size_t>(st.st_size) && stamp.Settled(readAt)) {
        g_kept = {true, path, stamp, Parse(text)};
        return g_kept.store;
    }
    g_unkept = Parse(text);
    return g_unkept;
}

} // namespace

std::string UserConfigDirectory()
{
    if (!g_userFolderOverride.empty())
        return g_userFolderOverride;
    if (const char* own = getenv("VELMORA_USER_DIR"); own != nullptr && own[0] == '/')
        return own;
    if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/velmora";
    if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/velmora";
    return {};
}

void SetUserConfigDirectory(std::string path) { g_userFolderOverride = std::move(path); }

std::string SettingsFilePath() { return SettingsFile(); }

void CreateParentFolders(const std::string& path)
{
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        mkdir(path.substr(0, pos).c_str(), 0700);
}

std::optional<std::string> ReadSettingValue(std::string_view key, std::string_view name)
{
    std::lock_guard lock(g_settingsMutex);
    std::string k = Lower(key), n = Lower(name);
    if (auto it = g_overrides.find(k); it != g_overrides.end())
        if (auto v = it->second.find(n); v != it->second.end())
            return v->second;
    std::string path = SettingsFile();
    if (path.empty())
        return std::nullopt;
    const Store& store = Load(path);
    if (auto it = store.find(k); it != store.end())
        if (auto v = it->second.find(n); v != it->second.end())
            return v->second;
    return std::nullopt;
}

bool WriteSettingValue(std::string_view key, std::string_view name, std::string_view value, SettingDurability durability)
{
    if (value.find('\n') != std::string_view::npos || value.find('\r') != std::string_view::npos)
        return false;
    std::lock_guard lock(g_settingsMutex);
    std::string path = SettingsFile();
    if (path.empty())
        return false;
    bool exists = false;
    Store store = Load(path, &exists);
    // Start-up stores the same few values on every run; a write that changes nothing would cost
    // a flushed file each.
    auto& values = store[Lower(key)];
    const std::string n = Lower(name);
    if (auto it = values.find(n); it != values.end() && it->second == value && exists)
        return true;
    values[n] = std::string(value);
    std::string text;
    for (const auto& [section, values] : store) {
        text.append(1, '[').append(section).append("]\n");
        for (const auto& [n, v] : values)
            text.append(n).append(1, '=').append(v).append(1, '\n');
    }
    // The temporary name has the shape of the configuration writer's, so that a start after a
    // crash finds and removes it the same way.
    std::string temp = path + ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    // The folders are made the first time only, not tried again at every write.
    if (fd < 0 && errno == ENOENT) {
        CreateParentFolders(path);
        temp = path + ".tmpXXXXXX";
        fd = mkstemp(temp.data());
    }
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              (durability == SettingDurability::ProcessOnly || fsync(fd) == 0);
    // What was written, measured before the file takes the settings' name.
    struct stat written {};
    const bool measured = ok && fstat(fd, &written) == 0;
    ok = close(fd) == 0 && ok;
    g_kept.valid = false;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        // The caller tells the player why: the cause of the failure, not of the clean-up.
        const int cause = errno;
        unlink(temp.c_str());
        errno = cause;
        return false;
    }
    // Kept as a read would find it (a name holding '=' reads back otherwise).
    if (measured)
        g_kept = {true, path, FileStamp::Of(written), Parse(text)};
    return true;
}

void SetSettingOverride(std::string_view key, std::string_view name, std::string_view value)
{
    std::lock_guard lock(g_settingsMutex);
    g_overrides[Lower(key)][Lower(name)] = std::string(value);
}

void ClearSettingOverrides()
{
    std::lock_guard lock(g_settingsMutex);
    g_overrides.clear();
}

} // namespace platform
