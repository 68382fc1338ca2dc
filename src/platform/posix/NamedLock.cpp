#include "platform/Platform.h"

#include <cerrno>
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
    return "/tmp/velmora-" + std::to_string(getuid());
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

bool EnsureRuntimeDirectory()
{
    std::string dir = RuntimeDirectory();
    if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat st{};
        return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
    }
    return false;
}

} // namespace

void SetRuntimeDirectoryForTesting(std::string path) { RuntimeOverride() = std::move(path); }

NamedLock::~NamedLock() { Close(); }

NamedLockResult NamedLock::Create(std::string_view name)
{
    Close();
    if (!EnsureRuntimeDirectory())
        return NamedLockResult::Failed;
    int fd = open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return NamedLockResult::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? NamedLockResult::AlreadyExists : NamedLockResult::Failed;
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
    int fd = open(LockPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

} // namespace platform
