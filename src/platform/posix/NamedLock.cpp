#include "platform/Platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string& RuntimeOverride()
{
    static std::string path;
    return path;
}

std::string RuntimeDirectory()
{
    if (!RuntimeOverride().empty())
        return RuntimeOverride();
    // A test run that must not meet a client the user is running names a folder of its own.
    if (const char* own = getenv("VELMORA_RUNTIME_DIR"); own != nullptr && own[0] == '/')
        return own;
    if (const char* xdg = getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/velmora";
    // Without a runtime folder the locks live in the user's own folder: a fixed name in a shared
    // folder such as /tmp could be made first by another local user and would stop the client.
    std::string own = UserConfigDirectory();
    return own.empty() ? std::string() : own + "/run";
}

// Names are fixed texts of the program; anything but letters and digits is dropped so that a
// name can never leave the runtime folder.
std::string LockPath(std::string_view name)
{
    std::string clean;
    for (char c : name)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            clean += c;
    return RuntimeDirectory() + "/" + clean + ".lock";
}

std::string Failure(const std::string& what, const std::string& path, int err)
{
    return what + " \"" + path + "\": " + std::strerror(err);
}

// Makes the runtime folder (the user's alone); the reason when it cannot be used.
std::string EnsureRuntimeDirectory()
{
    std::string dir = RuntimeDirectory();
    if (dir.empty())
        return "no folder for the lock files: neither XDG_RUNTIME_DIR nor HOME is set";
    CreateParentFolders(dir);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return Failure("cannot create the lock folder", dir, errno);
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0)
        return Failure("cannot use the lock folder", dir, errno);
    if (!S_ISDIR(st.st_mode))
        return "the lock folder \"" + dir + "\" is not a folder";
    if (st.st_uid != getuid())
        return "the lock folder \"" + dir + "\" belongs to another user";
    return {};
}

} // namespace

void SetRuntimeDirectoryForTesting(std::string path) { RuntimeOverride() = std::move(path); }

NamedLock::~NamedLock() { Close(); }

NamedLockResult NamedLock::Create(std::string_view name)
{
    Close();
    m_failure = EnsureRuntimeDirectory();
    if (!m_failure.empty())
        return NamedLockResult::Failed;
    std::string path = LockPath(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_failure = Failure("cannot open the lock file", path, errno);
        return NamedLockResult::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK)
            return NamedLockResult::AlreadyExists;
        m_failure = Failure("cannot lock", path, err);
        return NamedLockResult::Failed;
    }
    m_fd = fd;
    return NamedLockResult::Created;
}

void NamedLock::Close()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

bool NamedLock::IsHeldElsewhere(std::string_view name)
{
    if (RuntimeDirectory().empty())
        return false;
    int fd = open(LockPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

} // namespace platform
