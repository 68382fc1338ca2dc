// The default patch environment on Linux: the user's own processes from /proc, signals, and
// posix_spawn for the starter.
#include "core/FileManager.h"
#include "core/PendingPatch.h"

#include "platform/Platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it hands the child this process's environment.
extern char** environ;

namespace {

constexpr size_t kStarterPathBuffer = 1024;

// Picks the process folders out of /proc: "1234" passes, "self" and an empty name do not.
bool AllDigits(const char* text)
{
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// The executable path of a process of this user, or empty (not ours, gone, or a zombie).
std::string ExecutableOf(int32_t pid)
{
    std::string proc = "/proc/" + std::to_string(pid);
    struct stat st {};
    if (stat(proc.c_str(), &st) != 0 || st.st_uid != getuid())
        return {};
    // readlink writes no terminator, so one byte is held back for the zero added below.
    char target[4096];
    ssize_t n = readlink((proc + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    target[n] = '\0';
    return target;
}

} // namespace

// A path of 1024 bytes or more counts as not set; 1023 is the longest returned.
std::optional<std::string> PatchEnvironment::ReadStartExePath()
{
    std::optional<std::string> value = platform::ReadSettingValue(kInstallSettingsKey, "StartExePath");
    if (value && value->size() >= kStarterPathBuffer)
        return std::nullopt;
    return value;
}

// Calls visit with the pid and the bare file name, "client" for "/opt/qv/client", until it returns
// false. This process itself is skipped, and an unreadable /proc gives no calls.
void PatchEnvironment::EnumerateProcesses(const std::function<bool(int32_t, const std::string&)>& visit)
{
    DIR* dir = opendir("/proc");
    if (dir == nullptr)
        return;
    int32_t self = static_cast<int32_t>(getpid());
    while (dirent* entry = readdir(dir)) {
        if (!AllDigits(entry->d_name))
            continue;
        int32_t pid = static_cast<int32_t>(std::strtol(entry->d_name, nullptr, 10));
        if (pid == self)
            continue;
        std::string exe = ExecutableOf(pid);
        if (exe.empty())
            continue;
        size_t cut = exe.rfind('/');
        if (!visit(pid, cut == std::string::npos ? exe : exe.substr(cut + 1)))
            break;
    }
    closedir(dir);
}

// A zombie has no readable executable link, so it counts as ended though its pid still exists. So
// does a pid that now belongs to another user.
bool PatchEnvironment::HasProcessEnded(int32_t pid) { return ExecutableOf(pid).empty(); }

// The pid > 0 test matters because kill() takes zero and negative numbers as process groups or as
// every process it may signal. SIGKILL cannot be caught, so the target gets no chance to save
// anything.
void PatchEnvironment::TerminateProcess(int32_t pid)
{
    // Only a process of this user that still runs; the list never offers another.
    if (pid > 0 && !ExecutableOf(pid).empty())
        kill(static_cast<pid_t>(pid), SIGKILL);
}

void PatchEnvironment::Sleep(uint32_t milliseconds) { platform::SleepMs(milliseconds); }

// Answers from a named lock, not from a memory mapping.
bool PatchEnvironment::StarterMappingExists() { return platform::NamedLock::IsHeldElsewhere("QvStarterApp"); }

// The folder change happens in the child only, before the program is executed, so this process
// keeps its working directory and a relative path is taken from folder. True means the program was
// started; its exit is not awaited.
bool PatchEnvironment::StartProgram(const std::string& path, const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string argument = path;
    char* argv[] = {argument.data(), nullptr};
    pid_t child = 0;
    int rc = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

PatchEnvironment& DefaultPatchEnvironment()
{
    static PatchEnvironment environment;
    return environment;
}
